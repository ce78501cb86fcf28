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
  numbers.number(0.5).zone().number(-1).zone().zone().text("x");
  EXPECT_EQ(numbers.str(), " 0.5          -1                          x");

  // An item that fills its zone moves the next one a whole zone on.
  platform::PrintLine full;
  full.text("abcdefghijklmn").zone().text("y");
  EXPECT_EQ(full.str(), "abcdefghijklmn              y");
}

TEST(ParseNumber, AcceptsDecimalForms) {
  struct Case {
    const char* text;
    platform::NumberParse result;
    double value;
  };
  using P = platform::NumberParse;
  const Case cases[] = {
      {"12.5", P::ok, 12.5},         {"  -3 ", P::ok, -3},         {"+1.5E-03", P::ok, 0.0015},
      {"2e5", P::ok, 2e5},           {".5", P::ok, 0.5},           {"5.", P::ok, 5},
      {"abc", P::not_a_number, 0},   {"", P::not_a_number, 0},     {"1e", P::not_a_number, 0},
      {"1.2.3", P::not_a_number, 0}, {"12 5", P::not_a_number, 0}, {"0x10", P::not_a_number, 0},
      {"nan", P::not_a_number, 0},   {"inf", P::not_a_number, 0},  {"1e999", P::not_finite, 0},
      {"-1e400", P::not_finite, 0},  {"-", P::not_a_number, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(platform::parse_number(c.text, v), c.result) << c.text;
    if (c.result == P::ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

} // namespace
