// Result<T, E>: one of a value and an error, for every operation that can fail.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "base/result.h"

namespace {

base::Result<int, std::string> halve(int n) {
  if (n % 2 != 0)
    return base::fail("odd: " + std::to_string(n));
  return n / 2;
}

base::Result<void, std::string> check_even(int n) {
  const auto half = halve(n);
  if (!half)
    return base::fail(half.error());
  return {};
}

TEST(Result, HoldsTheValueOrTheError) {
  const auto even = halve(8);
  ASSERT_TRUE(even.ok());
  EXPECT_EQ(*even, 4);
  EXPECT_EQ(even.value_or(-1), 4);
  const auto odd = halve(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "odd: 7");
  EXPECT_EQ(odd.value_or(-1), -1);
  EXPECT_TRUE(check_even(2));
  EXPECT_EQ(check_even(3).error(), "odd: 3");
}

TEST(Result, AValueOfTheErrorsTypeIsAValue) {
  // With T and E alike only fail() makes a failure.
  base::Result<std::string, std::string> name = std::string("ulaanbaatar");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->size(), 11u);
  base::Result<std::string, std::string> missing = base::fail(std::string("no name"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no name");
}

TEST(Result, MoveOnlyValuesAreMovedOut) {
  base::Result<std::unique_ptr<int>, std::string> r = std::make_unique<int>(5);
  ASSERT_TRUE(r);
  const std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 5);
}

} // namespace
