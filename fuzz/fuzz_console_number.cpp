// Fuzzes the one number reader (through the console's reading of a typed number) and the
// number texts printed back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/number_text.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The number at the start ends inside the text, and a whole-text read agrees with it.
  const auto prefix = base::read_number_prefix(text);
  const std::size_t end = prefix ? prefix->end : prefix.error().end;
  if (end > text.size())
    __builtin_trap();
  const auto whole = base::read_number(text);
  if (whole && (!prefix || prefix->value != *whole))
    __builtin_trap();
  const auto typed = platform::read_typed_number(text);
  if (!typed)
    return 0;
  const double value = *typed;
  if (whole && *whole != value)
    __builtin_trap();
  // What the formatters print reads back.
  if (!base::read_number(base::significant(value, 17)) || !base::read_number(base::fixed(value, 2)))
    __builtin_trap();
  if (!std::isfinite(value))
    __builtin_trap();
  // The printed text reads back as the value rounded to 15 digits.
  const std::string printed = platform::decimal_text(value);
  const auto read_back = platform::read_typed_number(printed);
  if (!read_back)
    __builtin_trap();
  const double again = *read_back;
  if (std::fabs(again - value) > 1e-14 * std::fabs(value))
    __builtin_trap();
  (void)platform::round_to_decimals(value, 3);
  (void)platform::round_to_decimals(value, 6);
  return 0;
}
