// The one number reader and the number formatters, whatever the process locale.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "base/number_text.h"

namespace {

using base::NumberFault;

// One row of the table below. Just one of value and fault is compared, the one ok selects, so the
// other field is filler.
struct ReadCase {
  const char* text;
  bool ok;
  double value;      // when ok
  NumberFault fault; // when not
};

// The whole text must be a number, with blanks and tabs allowed around it. A result that rounds to
// zero is an error unless its digits are all zero: -2e-324 lies below half the smallest denormal
// (about 4.94e-324) and is too_small, while 0.0e-999 is a true 0 and 4.9e-324 rounds to the
// denormal itself.
TEST(ReadNumber, DecimalFormsOnly) {
  const NumberFault none = NumberFault::not_a_number;
  const ReadCase cases[] = {
      {"12.5", true, 12.5, none},
      {" \t-3 ", true, -3, none},
      {"+1.5E-03", true, 0.0015, none},
      {".5", true, 0.5, none},
      {"5.", true, 5, none},
      {"1e-999", false, 0, NumberFault::too_small}, // not 0, but nearer to it than any double
      {"-2e-324", false, 0, NumberFault::too_small},
      {"0.0e-999", true, 0, none},
      {"000e5", true, 0, none},
      {"4.9e-324", true, std::numeric_limits<double>::denorm_min(), none},
      {"0x10", false, 0, NumberFault::not_a_number}, // what strtod reads as 16
      {"0X1p4", false, 0, NumberFault::not_a_number},
      {"inf", false, 0, NumberFault::not_finite},
      {"-Infinity", false, 0, NumberFault::not_finite},
      {"NaN", false, 0, NumberFault::not_finite},
      {"nan(1)", false, 0, NumberFault::not_a_number},
      {"1e999", false, 0, NumberFault::too_large},
      {"-1e400 ", false, 0, NumberFault::too_large},
      {"1e999 x", false, 0, NumberFault::not_a_number},
      {"", false, 0, NumberFault::not_a_number},
      {"-", false, 0, NumberFault::not_a_number},
      {"+-5", false, 0, NumberFault::not_a_number},
      {"1e", false, 0, NumberFault::not_a_number},
      {"1,5", false, 0, NumberFault::not_a_number},
      {"12 5", false, 0, NumberFault::not_a_number},
      {"1\n", false, 0, NumberFault::not_a_number}, // blanks and tabs only
  };
  for (const ReadCase& c : cases) {
    const auto r = base::read_number(c.text);
    // Must be an ASSERT: the lines after it read the value or the error according to c.ok, which
    // is valid only if r agrees with it.
    ASSERT_EQ(r.ok(), c.ok) << '"' << c.text << '"';
    if (c.ok)
      EXPECT_EQ(*r, c.value) << c.text;
    else
      EXPECT_EQ(r.error(), c.fault) << c.text;
  }
}

// The prefix reader stops at the first character that cannot continue the number. An exponent
// letter without digits is left unread, so "1e+x" gives 1 and ends at 1.
TEST(ReadNumber, PrefixEndsWhereTheDecimalFormEnds) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    // Offset from the start of the text, leading blanks included: "  1E" ends at 3, after two
    // blanks and the digit.
    std::size_t end;
  };
  const Case cases[] = {
      {"  1E", true, 1, 3},     {"0x10", true, 0, 1},     {"2.2e1 rest", true, 22, 5},
      {"1e+x", true, 1, 1},     {"1e999 x", false, 0, 5}, // too large, ends after the number
      {"1e-999,", false, 0, 6}, {" . 5", false, 0, 1},    {"inf", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto r = base::read_number_prefix(c.text);
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r->value, c.value) << c.text;
      EXPECT_EQ(r->end, c.end) << c.text;
    } else {
      // A failure carries an end too: past the number when it is only too large or too small, at
      // the offending character when there is none.
      EXPECT_EQ(r.error().end, c.end) << c.text;
    }
  }
  EXPECT_EQ(base::read_number_prefix("1e999").error().fault, NumberFault::too_large);
  EXPECT_EQ(base::read_number_prefix("inf").error().fault, NumberFault::not_finite);
}

// Wholeness is judged by value and not by spelling, so "2.0" and "4e3" pass. The values just
// outside either bound, 0 and 4097, are refused.
TEST(ReadNumber, WholeNumbersWithinBounds) {
  EXPECT_EQ(*base::read_whole_number("2", 1, 4096), 2);
  EXPECT_EQ(*base::read_whole_number("2.0", 1, 4096), 2);
  EXPECT_EQ(*base::read_whole_number("4e3", 1, 4096), 4000);
  EXPECT_EQ(base::read_whole_number("2.5", 1, 4096).error(), NumberFault::not_whole);
  EXPECT_EQ(base::read_whole_number("0", 1, 4096).error(), NumberFault::outside);
  EXPECT_EQ(base::read_whole_number("4097", 1, 4096).error(), NumberFault::outside);
  EXPECT_EQ(base::read_whole_number("0x10", 1, 4096).error(), NumberFault::not_a_number);
  EXPECT_EQ(base::fault_words(NumberFault::not_whole), "is not a whole number");
  EXPECT_EQ(base::fault_words(NumberFault::too_large), "is out of range");
  EXPECT_EQ(base::fault_words(NumberFault::too_small), "is out of range");
}

// As with %g, the exponent form appears once the exponent reaches the precision: 1e7 at 3 digits
// gives 1e+07, while 3.3957e9 at 17 digits is written out.
TEST(NumberText, FormsOfPrintfInTheCLocale) {
  EXPECT_EQ(base::significant(0.125, 6), "0.125");
  EXPECT_EQ(base::significant(1e7, 3), "1e+07");
  EXPECT_EQ(base::significant(3.3957e9, 17), "3395700000");
  EXPECT_EQ(base::significant(1.85, 3, true), "+1.85");
  EXPECT_EQ(base::significant(-100, 3, true), "-100");
  EXPECT_EQ(base::fixed(-1, 2), "-1.00");
  EXPECT_EQ(base::fixed(0.424, 2), "0.42");
  EXPECT_EQ(base::exponent_form(123.45, 5), "1.23450e+02");
  EXPECT_EQ(base::exponent_form(0.0185, 2, true), "+1.85e-02");
  // Three significant digits for small values, but whole digits are not dropped: 1234.4 gives
  // 1234, not 1.23e+03.
  EXPECT_EQ(base::short_number(0.25119), "0.251");
  EXPECT_EQ(base::short_number(1234.4), "1234");
  EXPECT_EQ(base::short_number(-999999), "-999999");
  EXPECT_EQ(base::short_number(1e7), "1e+07");
}

} // namespace
