/*
 * Compares number printing, rounding, zone layout and number reading with exact expected results.
 * The tables hold one case per row, and the loops print the offending input when a row fails. The
 * tests call the functions directly and share no state.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/console.h"

namespace {

TEST(DecimalText, Table) {
  struct Case {
    double value;
    const char* text;
  };
  // Neighbouring rows mark where the notation changes: 1e-5 is still written as 0.00001 while
  // 9.99e-6 takes an exponent, and 999999999999999 keeps its 15 digits while 1e15 becomes 1E+15.
  const Case cases[] = {
      {0.5, " 0.5"},
      {-12.25, "-12.25"},
      {3, " 3"},
      {0, " 0"},
      {-0.0, " 0"},
      {1.070401, " 1.070401"},
      {1.5e-7, " 1.5E-07"},
      {2.5e16, " 2.5E+16"},
      {1e-5, " 0.00001"},
      {9.99e-6, " 9.99E-06"},
      {1e15, " 1E+15"},
      {999999999999999.0, " 999999999999999"},
      {0.1 + 0.2, " 0.3"}, // 15 significant digits hide the binary tail
      {-346840000000000000.0, "-3.4684E+17"},
      {123456.789, " 123456.789"},
      {0.001234, " 0.001234"},
      {9.9999999999999982, " 10"},
      {6.283185307179586, " 6.28318530717959"},
      {std::numeric_limits<double>::infinity(), " inf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::decimal_text(c.value), c.text) << c.value;
}

TEST(NumberPrintText, AddsOneBlank) {
  EXPECT_EQ(platform::number_print_text(2), " 2 ");
  EXPECT_EQ(platform::number_print_text(-0.25), "-0.25 ");
}

TEST(RoundToDecimals, Table) {
  EXPECT_DOUBLE_EQ(platform::round_to_decimals(0.12345, 3), 0.123);
  EXPECT_DOUBLE_EQ(platform::round_to_decimals(0.0000001, 3), 0.0);
  // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the lost minus sign is checked through the
  // sign bit.
  EXPECT_FALSE(std::signbit(platform::round_to_decimals(-0.0001, 3)));
  EXPECT_DOUBLE_EQ(platform::round_to_decimals(1234.5678, 2), 1234.57);
  EXPECT_DOUBLE_EQ(platform::round_to_decimals(-2.71828, 4), -2.7183);
  EXPECT_DOUBLE_EQ(platform::round_to_decimals(0.02, 7), 0.02);
}

TEST(PrintLine, ZonesAreFourteenCharacters) {
  platform::PrintLine line;
  line.text("frequency").zone().text("amplitude").zone().text("phase in rad");
  EXPECT_EQ(line.str(), "frequency     amplitude     phase in rad");

  platform::PrintLine numbers;
  // Counted from 0, "-1" starts at column 14; the first zone() after it moves on to 28 and the
  // second to 42, where "x" stands.
  numbers.number(0.5).zone().number(-1).zone().zone().text("x");
  EXPECT_EQ(numbers.str(), " 0.5          -1                          x");

  // An item that fills its zone moves the next one a whole zone on.
  platform::PrintLine full;
  full.text("abcdefghijklmn").zone().text("y");
  EXPECT_EQ(full.str(), "abcdefghijklmn              y");
}

TEST(TypedNumber, DecimalFormsAndTheConsolesRuleForTinyNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;            // when ok
    base::NumberFault fault; // when not
  };
  using F = base::NumberFault;
  // Fills the fault field of the rows that succeed; the loop does not compare it for them.
  const F none = F::not_a_number;
  const Case cases[] = {
      {"12.5", true, 12.5, none},
      {"  -3 ", true, -3, none},
      {"+1.5E-03", true, 0.0015, none},
      {"2e5", true, 2e5, none},
      {".5", true, 0.5, none},
      {"5.", true, 5, none},
      {"1e-999", true, 0, none},
      {"-1e-999", true, -0.0, none},
      {"abc", false, 0, F::not_a_number},
      {"", false, 0, F::not_a_number},
      {"1e", false, 0, F::not_a_number},
      {"1.2.3", false, 0, F::not_a_number},
      {"12 5", false, 0, F::not_a_number},
      {"0x10", false, 0, F::not_a_number},
      {"nan", false, 0, F::not_a_number},
      {"inf", false, 0, F::not_a_number},
      {"1e999", false, 0, F::too_large},
      {"-1e400", false, 0, F::too_large},
      {"-", false, 0, F::not_a_number},
  };
  for (const Case& c : cases) {
    const auto v = platform::read_typed_number(c.text);
    // An ASSERT, because the lines below read either the value or the error, and only the matching
    // one exists.
    ASSERT_EQ(v.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;
      // "-1e-999" underflows to -0.0, which compares equal to 0, so only the sign bit shows that
      // the minus was kept.
      EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
    } else {
      EXPECT_EQ(v.error(), c.fault) << c.text;
    }
  }
}

} // namespace
