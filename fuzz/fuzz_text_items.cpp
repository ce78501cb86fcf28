// Fuzzes the item reader of text files (numbers and text items in any order,
// with any line ends) and the file layer's bounded reading of the same bytes:
// a file of the input is read with a limit taken from the input, and the
// inputs no text can express, a named pipe and an endless device, are read
// once per run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/files.h"

namespace {

void read_items(const std::string& text) {
  platform::TextItemReader reader(text);
  std::size_t steps = 0;
  while (!reader.at_end()) {
    double value = 0;
    std::string item;
    // Alternate between the two kinds of reading, as a signal file does.
    if (steps % 3 == 2)
      (void)reader.next_text_item();
    else
      (void)reader.next_number(value, item);
    if (++steps > text.size() + 1)
      __builtin_trap(); // every read must make progress
  }
  (void)platform::split_lines(text);
}

/// A pipe without a writer and an endless device are refused at once,
/// without waiting and without reading.
void read_what_is_no_file() {
  const std::string& dir = fuzz_support::work_dir();
  const std::string fifo = dir + "/fifo.sig", zero = dir + "/zero.sig";
  if (::mkfifo(fifo.c_str(), 0600) != 0 || ::symlink("/dev/zero", zero.c_str()) != 0)
    __builtin_trap();
  for (const std::string& path : {fifo, zero}) {
    const platform::FileRead r = platform::read_text_file(path, 1 << 20);
    if (r.ok() || r.error().fault != platform::FileFault::not_regular)
      __builtin_trap();
  }
}

/// The bytes as a file, read with a limit from none to a little over their size.
void read_as_file(const std::string& bytes) {
  const std::string path = fuzz_support::work_dir() + "/input.txt";
  fuzz_support::write_file(path, bytes.data(), bytes.size());
  const std::size_t limit =
      bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 2);
  const platform::FileRead r = platform::read_text_file(path, limit);
  if (bytes.size() > limit) {
    if (r.ok() || r.error().fault != platform::FileFault::too_large ||
        r.error().size != bytes.size())
      __builtin_trap();
    return;
  }
  const std::size_t mark = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (!r.ok() || r->text != bytes.substr(mark))
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool special_files_read = (read_what_is_no_file(), true);
  (void)special_files_read;
  const std::string text(reinterpret_cast<const char*>(data), size);
  read_items(text);
  read_as_file(text);
  return 0;
}
