#pragma once
/// \file
/// The proleptic Gregorian calendar in whole days, for dates counted from
/// 1970-01-01 (negative before it).

namespace base {

/// Whether year has a 29th of February.
constexpr bool leap_year(long long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// The days of year: 365 or 366.
constexpr int days_in_year(long long year) { return leap_year(year) ? 366 : 365; }

/// The days of month (1 to 12) of year.
constexpr int days_in_month(long long year, int month) {
  constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

/// Days from 1970-01-01 to the first of January of year (year from 1).
constexpr long long days_to_year(long long year) {
  auto before = [](long long y) {
    const long long p = y - 1;
    return 365 * p + p / 4 - p / 100 + p / 400;
  };
  return before(year) - before(1970);
}

} // namespace base
