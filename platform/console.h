#pragma once
/// \file
/// The console's text rules, shared by both backends and by files written as
/// print lists: the decimal text of a number, rounding to n decimals, and the
/// print zones of a line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"

namespace platform {

/// Width of a print zone in characters.
inline constexpr int print_zone_width = 14;

/// The decimal text of a real: a leading blank for non-negative values or "-",
/// then the shortest digits that show the value rounded to 15 significant
/// digits, without trailing zeros or point (" 0.5", "-12.25", " 3", " 0").
/// Magnitudes below 1E-05 (other than 0) and from 1E+15 on take the exponent
/// form with a signed two-digit exponent (" 1.5E-07", " 2.5E+16").
/// Infinite and NaN values give " inf", "-inf" and " nan".
std::string decimal_text(double value);

/// value with this many decimals (0 to 15, rounded as printf does), without
/// trailing zeros or point, and "0" for a value that rounds to minus zero
/// ("2.5", "-0.125", "3"). For finite values.
std::string trimmed_fixed_text(double value, int decimals);

/// The text a number prints as on the console: decimal_text and one blank.
std::string number_print_text(double value);

/// value rounded to the nearest multiple of 10^-decimals (0 to 15), from the
/// value's exact binary form (ties to even digit, as printf does).
double round_to_decimals(double value, int decimals);

/// The first character column of the print zone after column (0-based).
int next_zone_column(int column);

/// A line built as a console print list: texts and numbers, and the comma
/// separator that moves on to the next print zone.
class PrintLine {
public:
  /// One item of the list, in the order given.
  struct Item {
    enum class Kind { text, number, zone };
    Kind kind = Kind::text;
    std::string text; ///< the text of a Kind::text item
    double value = 0; ///< the number of a Kind::number item
  };

  PrintLine& text(const std::string& s);
  PrintLine& number(double value);
  PrintLine& zone();
  /// The whole line as text (zones filled with blanks).
  const std::string& str() const { return line_; }
  /// The items as given, for a console that prints them one by one.
  const std::vector<Item>& items() const { return items_; }

private:
  std::string line_;
  std::vector<Item> items_;
};

/// Number of characters of a UTF-8 text (for column counting).
int text_columns(const std::string& utf8);

/// Reads a typed number, or a number item of a text, by base::read_number, with the
/// console's one rule of its own: a number nearer to 0 than any double ("1e-999") is 0,
/// with its sign. Fails with not_a_number (the words "inf" and "nan" included) or
/// too_large ("1e999").
base::Result<double, base::NumberFault> read_typed_number(std::string_view text);

} // namespace platform
