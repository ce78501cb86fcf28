#include "metadata/numbers.h"

#include <charconv>
#include <system_error>

#include "base/number_text.h"

namespace metadata {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool parse_real(std::string_view text, double& value, std::string& why) {
  const auto number = base::read_number(trim(text));
  if (!number) {
    why = base::fault_words(number.error());
    return false;
  }
  value = *number;
  return true;
}

std::string exact_text(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc())
    return "0";
  return std::string(buffer, end);
}

} // namespace metadata
