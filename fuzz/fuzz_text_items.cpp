// Fuzzes the item reader of text files: numbers and text items in any order,
// with any line ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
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
    if (++steps > size + 1)
      __builtin_trap(); // every read must make progress
  }
  (void)platform::split_lines(text);
  return 0;
}
