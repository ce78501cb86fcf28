// Fuzzes the miniSEED path (format detection, libmseed's decoding, joining
// records into segments), then cuts windows from what it read, and again
// decoding only the records each window needs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recordings/trace.h"
#include "recordings_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto r = recordings::read_recording(bytes))
    fuzz_support::cut_every_way(*r);
  fuzz_support::cut_as_the_tool_does(bytes);
  return 0;
}
