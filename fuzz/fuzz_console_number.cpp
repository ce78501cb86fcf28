// Fuzzes the reading of a typed number and the number text printed back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double value = 0;
  if (platform::parse_number(text, value) != platform::NumberParse::ok)
    return 0;
  if (!std::isfinite(value))
    __builtin_trap();
  // The printed text reads back as the value rounded to 15 digits.
  const std::string printed = platform::decimal_text(value);
  double again = 0;
  if (platform::parse_number(printed, again) != platform::NumberParse::ok)
    __builtin_trap();
  if (std::fabs(again - value) > 1e-14 * std::fabs(value))
    __builtin_trap();
  (void)platform::round_to_decimals(value, 3);
  (void)platform::round_to_decimals(value, 6);
  return 0;
}
