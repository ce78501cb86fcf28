#include "platform/console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/number_text.h"
#include "platform/text.h"

namespace platform {

namespace {

/// Removes the trailing zeros of a decimal fraction, and the point when no
/// digit is left after it ("2.500" to "2.5", "3.000" to "3"); a text without
/// a point is left as it is.
void strip_fraction_zeros(std::string& digits) {
  if (digits.find('.') == std::string::npos)
    return;
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
  if (!digits.empty() && digits.back() == '.')
    digits.pop_back();
}

} // namespace

std::string trimmed_fixed_text(double value, int decimals) {
  std::string text = base::fixed(value, decimals);
  strip_fraction_zeros(text);
  if (text == "-0")
    text = "0";
  return text;
}

std::string decimal_text(double value) {
  if (std::isnan(value))
    return " nan";
  if (std::isinf(value))
    return value > 0 ? " inf" : "-inf";
  if (value == 0)
    return " 0";

  const char* sign = value < 0 ? "-" : " ";
  const double magnitude = std::fabs(value);

  // 15 significant digits in exponent form settle both the digits and the
  // decimal exponent after rounding (9.999999999999999 becomes 1E+01).
  const std::string text = base::exponent_form(magnitude, 14);
  const std::size_t e_pos = text.find('e');
  std::string mantissa(text.substr(0, e_pos));
  const int exponent = std::atoi(text.c_str() + e_pos + 1);

  if (exponent < -5 || exponent >= 15) {
    strip_fraction_zeros(mantissa);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return sign + mantissa + exp_text;
  }

  // Plain form: place the 15 digits around the point.
  std::string digits;
  for (char c : mantissa)
    if (c != '.')
      digits += c;
  std::string plain;
  if (exponent >= 0) {
    plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  strip_fraction_zeros(plain);
  return sign + plain;
}

std::string number_print_text(double value) { return decimal_text(value) + " "; }

double round_to_decimals(double value, int decimals) {
  if (!std::isfinite(value))
    return value;
  const double rounded = base::read_number(base::fixed(value, decimals)).value_or(value);
  return rounded == 0 ? 0.0 : rounded; // no negative zero
}

int next_zone_column(int column) { return (column / print_zone_width + 1) * print_zone_width; }

int text_columns(const std::string& utf8) {
  int count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80)
      ++count;
  return count;
}

PrintLine& PrintLine::text(const std::string& s) {
  line_ += s;
  items_.push_back({Item::Kind::text, s, 0});
  return *this;
}

PrintLine& PrintLine::number(double value) {
  line_ += number_print_text(value);
  items_.push_back({Item::Kind::number, {}, value});
  return *this;
}

PrintLine& PrintLine::zone() {
  const int column = text_columns(line_);
  line_.append(static_cast<std::size_t>(next_zone_column(column) - column), ' ');
  items_.push_back({Item::Kind::zone, {}, 0});
  return *this;
}

namespace {

/// A typed number nearer to 0 than any double is 0, with its sign.
double signed_zero(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '-' ? -0.0 : 0.0;
}

} // namespace

base::Result<double, base::NumberFault> read_typed_number(std::string_view text) {
  const auto number = base::read_number(text);
  if (number)
    return *number;
  switch (number.error()) {
  case base::NumberFault::too_small:
    return signed_zero(text);
  case base::NumberFault::too_large:
    return base::fail(base::NumberFault::too_large);
  default:
    return base::fail(base::NumberFault::not_a_number);
  }
}

} // namespace platform
