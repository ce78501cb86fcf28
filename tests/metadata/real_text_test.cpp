// The shortest text of a double that stands in for to_chars where the
// standard library lacks it: a table of the cases where the two notations are
// told apart, and, where the library has it, agreement with the library's own
// on many values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <system_error>
#if !defined(TZ_NO_FLOAT_TO_CHARS)
#include <charconv>
#endif

#include "metadata/real_text.h"

namespace {

using metadata::shortest_real_text;

TEST(RealText, WritesTheShortestTextAsToCharsDoes) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {0.02, "0.02"},
      {123.456, "123.456"},
      {100, "100"},
      {123456, "123456"},
      {3.27508e9, "3275080000"},
      {1e15, "1e+15"},
      {1e21, "1e+21"},
      {1e23, "1e+23"},
      {12345678901234567890.0, "12345678901234567168"},
      {1e-7, "1e-07"},
      {1.5e-5, "1.5e-05"},
      {-2.5e-3, "-0.0025"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(shortest_real_text(value), text) << text;
}

#if !defined(TZ_NO_FLOAT_TO_CHARS)
// Doubles from random bit patterns (all magnitudes) and from short decimal
// texts (the kind metadata holds): written as the library writes them.
TEST(RealText, AgreesWithTheLibraryOnManyValues) {
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 50000; ++i) {
    std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
      continue;
    if (i % 2 == 1) // a few digits at some power of ten
      value = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) /
              std::pow(10.0, static_cast<double>(bits % 23) - 8);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    ASSERT_EQ(ec, std::errc{});
    const std::string expected(buffer, end);
    ASSERT_EQ(shortest_real_text(value), expected);
  }
}
#endif

} // namespace
