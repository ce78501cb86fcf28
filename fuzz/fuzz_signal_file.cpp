// Fuzzes Tealwave on a signal file: reading, the full-width view with its
// text items, the panels and spectra, the zoom view and storing the output.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "tealwave/shell/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz_support::work_dir();
  std::filesystem::create_directories(dir + "/data");
  fuzz_support::write_file(dir + "/data/input.sig", reinterpret_cast<const char*>(data), size);
  fuzz_support::write_file(dir + "/data/input.ref", reinterpret_cast<const char*>(data), size);
  // Start screen, the file, its view; an unreadable file gets a message box
  // and the dialog again, which the second file line and cancel answer.
  fuzz_support::run("click 500 300\nfile data/input.sig\nanswer 1\nclick 500 300\n"
                    "click 600 100\ntype int\nclick 100 600\nclick 100 600 right\n"
                    "answer 1\nclick 900 700\n",
                    &tealwave::run);
  return 0;
}
