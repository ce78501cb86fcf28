#pragma once
/// \file
/// Numbers read from text and written as text, the same everywhere and whatever the
/// process locale: the point is always ".", and only plain decimal numbers are numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

/// Why a text is not a number.
enum class NumberFault {
  not_a_number, ///< not of the decimal form (hexadecimal, "1,5", "abc", "")
  not_finite,   ///< one of the words "inf", "infinity" or "nan" (any case, signed)
  too_large,    ///< of the form, but beyond the largest double ("1e999")
  too_small,    ///< of the form, not zero, but nearer to 0 than the smallest double ("1e-999")
  not_whole,    ///< a number, but with a fraction where a whole number is asked for ("2.5")
  outside,      ///< a whole number outside the bounds asked for
};

/// The fault in words, to follow a name: "is not a number", "is not a finite number",
/// "is out of range" (too large or too small), "is not a whole number", "is outside its
/// bounds".
std::string_view fault_words(NumberFault fault);

/// The number at the start of a text and the position just after it.
struct NumberPrefix {
  double value = 0;
  std::size_t end = 0;
};

/// Why there is no number at the start of a text, and where the decimal form ends: after
/// a number too large or too small, at the start of the text (after the blanks) otherwise.
struct PrefixFault {
  NumberFault fault = NumberFault::not_a_number;
  std::size_t end = 0;
};

/// Reads the decimal number at the start of text: blanks and tabs skipped, an optional
/// sign, digits with an optional point (at least one digit: "5", "5.", ".5"), an
/// optional exponent ("e" or "E", an optional sign, digits). The longest text of that form
/// is taken ("1E" is the number 1 followed by "E", "0x10" the number 0 followed by "x10");
/// what follows is not looked at. A value between the smallest double and the smallest
/// subnormal reads as the nearest subnormal; one nearer to 0 is too small.
Result<NumberPrefix, PrefixFault> read_number_prefix(std::string_view text);

/// Reads the whole of text as a decimal number (read_number_prefix), with blanks and
/// tabs only around it. Hexadecimal, "inf", "nan" and whatever else a C library's
/// conversion also accepts are refused.
Result<double, NumberFault> read_number(std::string_view text);

/// Reads the whole of text as a whole number from low to high: a decimal number
/// (read_number) without a fraction ("2", "2.0", "2e1"; not "2.5").
Result<long long, NumberFault> read_whole_number(std::string_view text, long long low,
                                                 long long high);

/// v with at most digits significant digits, in the shorter of the plain and the
/// exponent form, a sign in front when with_sign ("0.125", "85.3", "1e+07", "+1.85";
/// printf's %.*g, %+.*g).
std::string significant(double v, int digits, bool with_sign = false);

/// v with decimals digits after the point ("0.42", "-1.00"; printf's %.*f).
std::string fixed(double v, int decimals);

/// v in exponent form with decimals digits after the point, a sign in front when
/// with_sign ("1.23450e+02", "+1.85e-02"; printf's %.*e, %+.*e).
std::string exponent_form(double v, int decimals, bool with_sign = false);

/// v in few words: three significant digits, but whole numbers from 1000 to a million
/// written out ("0.251", "4", "1234", "1e+07").
std::string short_number(double v);

} // namespace base
