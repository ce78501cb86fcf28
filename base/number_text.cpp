#include "base/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace base {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The C locale, for conversions that must not follow the process locale.
locale_t c_locale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

/// Sets the C locale for the calling thread while it lives.
class CLocaleScope {
public:
  CLocaleScope() : previous_(uselocale(c_locale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
  locale_t previous_;
};

/// Whether t, a sign in front allowed, is one of the words for a value that is not finite.
bool is_non_finite_word(std::string_view t) {
  if (!t.empty() && (t.front() == '+' || t.front() == '-'))
    t.remove_prefix(1);
  std::string lower;
  for (char c : t)
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

/// Whether the mantissa of a number in the decimal form has a digit other than 0.
bool has_nonzero_digit(std::string_view number) {
  for (char c : number) {
    if (c == 'e' || c == 'E')
      return false;
    if (c >= '1' && c <= '9')
      return true;
  }
  return false;
}

/// The end of the decimal form that starts at i (after the blanks), or i when there is none.
std::size_t form_end(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  auto skip_digits = [&] {
    const std::size_t from = i;
    while (i < n && is_digit(text[i]))
      ++i;
    return i - from;
  };
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    ++i;
  std::size_t digits = skip_digits();
  if (i < n && text[i] == '.') {
    ++i;
    digits += skip_digits();
  }
  if (digits == 0)
    return start;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t mantissa_end = i;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (skip_digits() == 0)
      i = mantissa_end; // an "E" without digits is not part of the number
  }
  return i;
}

enum class Form { significant, signed_significant, fixed, exponent, signed_exponent };

/// v printed in the C locale with a literal format of printf.
std::string printed(Form form, int precision, double v) {
  const CLocaleScope c;
  char text[400];
  switch (form) {
  case Form::significant:
    std::snprintf(text, sizeof text, "%.*g", precision, v);
    break;
  case Form::signed_significant:
    std::snprintf(text, sizeof text, "%+.*g", precision, v);
    break;
  case Form::fixed:
    std::snprintf(text, sizeof text, "%.*f", precision, v);
    break;
  case Form::exponent:
    std::snprintf(text, sizeof text, "%.*e", precision, v);
    break;
  case Form::signed_exponent:
    std::snprintf(text, sizeof text, "%+.*e", precision, v);
    break;
  }
  return text;
}

} // namespace

std::string_view fault_words(NumberFault fault) {
  switch (fault) {
  case NumberFault::not_a_number:
    return "is not a number";
  case NumberFault::not_finite:
    return "is not a finite number";
  case NumberFault::too_large:
  case NumberFault::too_small:
    return "is out of range";
  case NumberFault::not_whole:
    return "is not a whole number";
  case NumberFault::outside:
    return "is outside its bounds";
  }
  return "is not a number";
}

Result<NumberPrefix, PrefixFault> read_number_prefix(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start]))
    ++start;
  const std::size_t end = form_end(text, start);
  if (end == start) {
    std::size_t word_end = start;
    while (word_end < text.size() && !is_blank(text[word_end]))
      ++word_end;
    if (is_non_finite_word(text.substr(start, word_end - start)))
      return fail(PrefixFault{NumberFault::not_finite, start});
    return fail(PrefixFault{NumberFault::not_a_number, start});
  }
  // Only the checked decimal form reaches the conversion, in the C locale.
  const std::string number(text.substr(start, end - start));
  const double value = strtod_l(number.c_str(), nullptr, c_locale());
  if (!std::isfinite(value))
    return fail(PrefixFault{NumberFault::too_large, end});
  if (value == 0 && has_nonzero_digit(number))
    return fail(PrefixFault{NumberFault::too_small, end});
  return NumberPrefix{value, end};
}

Result<double, NumberFault> read_number(std::string_view text) {
  const auto prefix = read_number_prefix(text);
  const bool out_of_range = !prefix && (prefix.error().fault == NumberFault::too_large ||
                                        prefix.error().fault == NumberFault::too_small);
  if (!prefix && !out_of_range)
    return fail(prefix.error().fault);
  // A number out of range is that only when nothing but blanks follows it.
  for (std::size_t i = prefix ? prefix->end : prefix.error().end; i < text.size(); ++i)
    if (!is_blank(text[i]))
      return fail(NumberFault::not_a_number);
  if (!prefix)
    return fail(prefix.error().fault);
  return prefix->value;
}

Result<long long, NumberFault> read_whole_number(std::string_view text, long long low,
                                                 long long high) {
  const auto number = read_number(text);
  if (!number)
    return fail(number.error());
  const double v = *number;
  if (v != std::floor(v))
    return fail(NumberFault::not_whole);
  if (v < static_cast<double>(low) || v > static_cast<double>(high))
    return fail(NumberFault::outside);
  return static_cast<long long>(v);
}

std::string significant(double v, int digits, bool with_sign) {
  return printed(with_sign ? Form::signed_significant : Form::significant, digits, v);
}

std::string fixed(double v, int decimals) { return printed(Form::fixed, decimals, v); }

std::string exponent_form(double v, int decimals, bool with_sign) {
  return printed(with_sign ? Form::signed_exponent : Form::exponent, decimals, v);
}

std::string short_number(double v) {
  if (std::fabs(v) >= 1000 && std::fabs(v) < 1e6)
    return fixed(v, 0);
  return significant(v, 3);
}

} // namespace base
