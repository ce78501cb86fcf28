/*
 * Turns calendar dates and ISO texts into a signed count of microseconds, where zero is the start
 * of 1970, and back again. Parsing moves one shared position through small helpers that each
 * consume what they match, then hands the checked fields to from_year_day. Formatting goes the
 * other way by counting off whole years and months.
 */
#include "recordings/time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/calendar.h"

namespace recordings {
namespace {

constexpr std::int64_t per_second = 1000000;
constexpr std::int64_t per_day = 86400 * per_second;

using base::days_in_month;
using base::days_to_year;
using base::leap_year;

/// Reads exactly count digits at pos; false when they are not there.
bool digits(const std::string& s, std::size_t& pos, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++pos) {
    if (pos >= s.size() || s[pos] < '0' || s[pos] > '9')
      return false;
    value = value * 10 + (s[pos] - '0');
  }
  return true;
}

bool expect(const std::string& s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

/// The fraction after a decimal point, in microseconds (at most six digits).
bool fraction(const std::string& s, std::size_t& pos, std::int64_t& micro) {
  micro = 0;
  int count = 0;
  // A seventh digit makes the parse fail; it is neither rounded nor dropped.
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    if (++count > 6)
      return false;
    micro = micro * 10 + (s[pos++] - '0');
  }
  if (count == 0)
    return false;
  // Scales short fractions up: ".5" has one digit, so 5 is multiplied by ten five times to give
  // 500000.
  for (; count < 6; ++count)
    micro *= 10;
  return true;
}

} // namespace

int days_in_year(int year) { return base::days_in_year(year); }

Microseconds rounded_microseconds(double microseconds) {
  constexpr auto bound = static_cast<double>(farthest_time);
  // NaN would fail both comparisons below and reach llround, whose result is then unspecified.
  if (std::isnan(microseconds))
    return 0;
  if (microseconds <= -bound)
    return -farthest_time;
  if (microseconds >= bound)
    return farthest_time;
  return std::llround(microseconds);
}

Microseconds later_by(Microseconds start, Microseconds after) {
  // The sum is formed before it is clamped, so it must itself fit in the integer type.
  return std::clamp(start + after, -farthest_time, farthest_time);
}

Microseconds from_year_day(int year, int day_of_year, int hour, int minute, int second,
                           std::int64_t microsecond) {
  // Checks no ranges, so callers do. A second of 60 carries over: 23:59:60 becomes midnight of the
  // next day.
  const std::int64_t days = days_to_year(year) + day_of_year - 1;
  const std::int64_t seconds = ((static_cast<std::int64_t>(hour) * 60) + minute) * 60 + second;
  return days * per_day + seconds * per_second + microsecond;
}

std::string iso_text(Microseconds t) {
  // Rounds towards the earlier day so that rest is never negative: t = -1 gives day -1 and rest
  // 86399999999, shown as 1969-12-31T23:59:59.999999.
  std::int64_t day = t >= 0 ? t / per_day : -((-t + per_day - 1) / per_day);
  std::int64_t rest = t - day * per_day;
  int year = 1970;
  while (day < 0)
    day += leap_year(--year) ? 366 : 365;
  while (day >= (leap_year(year) ? 366 : 365))
    day -= leap_year(year++) ? 366 : 365;
  int month = 1;
  while (day >= days_in_month(year, month))
    day -= days_in_month(year, month++);
  const std::int64_t micro = rest % per_second;
  rest /= per_second;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lld", year, month,
                static_cast<int>(day) + 1, static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                static_cast<long long>(micro));
  return text;
}

std::optional<Microseconds> parse_iso(const std::string& text) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t micro = 0;
  if (!digits(text, pos, 4, year) || !expect(text, pos, '-') || !digits(text, pos, 2, month) ||
      !expect(text, pos, '-') || !digits(text, pos, 2, day))
    return std::nullopt;
  // The month is tested first because days_in_month is then asked only about months 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return std::nullopt;
  // The time is optional, and a bare date means midnight; seconds, fraction and Z may also be
  // absent.
  if (expect(text, pos, 'T') || expect(text, pos, ' ')) {
    if (!digits(text, pos, 2, hour) || !expect(text, pos, ':') || !digits(text, pos, 2, minute))
      return std::nullopt;
    if (expect(text, pos, ':')) {
      if (!digits(text, pos, 2, second))
        return std::nullopt;
      if (expect(text, pos, '.') && !fraction(text, pos, micro))
        return std::nullopt;
    }
    expect(text, pos, 'Z');
  }
  // Unread text is refused here, including an offset such as "+01:00".
  if (pos != text.size() || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  int day_of_year = day;
  for (int m = 1; m < month; ++m)
    day_of_year += days_in_month(year, m);
  return from_year_day(year, day_of_year, hour, minute, second, micro);
}

} // namespace recordings
