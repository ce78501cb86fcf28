// Fuzzes Zephran on a RESP file: reading, checks, classification,
// normalization, the graph and the list file, all answers given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "zephran/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz_support::work_dir();
  std::filesystem::create_directories(dir + "/RESPfiles");
  fuzz_support::write_file(dir + "/RESPfiles/input", reinterpret_cast<const char*>(data), size);
  fuzz_support::write_file(dir + "/frequencies.lst", "0.01\n1\n100\n", 12);
  std::string script = "file RESPfiles/input\n";
  for (int i = 0; i < 12; ++i)
    script += "type\n";
  script += "key\n";
  fuzz_support::run(script, &zephran::run);
  return 0;
}
