#include "metadata/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace metadata {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

namespace {

// Only digits, one point, a sign in front and an exponent are numbers here:
// the words "nan" and "inf" that from_chars also accepts are told apart so
// that the message can say which it is.
bool is_non_finite_word(std::string_view t) {
  if (!t.empty() && (t.front() == '+' || t.front() == '-'))
    t.remove_prefix(1);
  std::string lower;
  for (char c : t)
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

} // namespace

bool parse_real(std::string_view text, double& value, std::string& why) {
  std::string_view t = trim(text);
  if (is_non_finite_word(t)) {
    why = "is not a finite number";
    return false;
  }
  if (!t.empty() && t.front() == '+')
    t.remove_prefix(1);
  if (t.empty() || t.front() == '+') {
    why = "is not a number";
    return false;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range) {
    why = "is out of range";
    return false;
  }
  if (ec != std::errc() || end != t.data() + t.size()) {
    why = "is not a number";
    return false;
  }
  if (!std::isfinite(v)) {
    why = "is not a finite number";
    return false;
  }
  value = v;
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
