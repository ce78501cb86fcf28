// Fuzzes the SAC reader, then cuts windows from what it read, and again
// reading only the samples each window needs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recordings/sac.h"
#include "recordings_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)recordings::looks_like_sac(bytes);
  if (const auto r = recordings::read_sac(bytes))
    fuzz_support::cut_every_way(*r);
  fuzz_support::cut_as_the_tool_does(bytes);
  return 0;
}
