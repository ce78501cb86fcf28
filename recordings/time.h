#pragma once
/// \file
/// Times of samples: microseconds since 1970-01-01T00:00:00 UTC (leap
/// seconds not counted), their ISO 8601 text, and its parsing.

#include <cstdint>
#include <optional>
#include <string>

namespace recordings {

/// A point in time in microseconds since 1970-01-01T00:00:00 UTC.
using Microseconds = std::int64_t;

/// Times are held within this many microseconds of 1970 (some 126,000
/// years, beyond any recording's), so that the sum or difference of two
/// never overflows.
inline constexpr Microseconds farthest_time = 4'000'000'000'000'000'000;

/// A number of microseconds, rounded to the nearest whole one; held at
/// -farthest_time or farthest_time beyond them, 0 when it is not a number.
Microseconds rounded_microseconds(double microseconds);

/// start + after, held within farthest_time of 1970 (both in microseconds,
/// each within it).
Microseconds later_by(Microseconds start, Microseconds after);

/// Microseconds from a calendar date given as year and day of the year (1 is
/// 1 January) and a time of day; second may exceed 59 and microsecond 999999
/// (they carry over).
Microseconds from_year_day(int year, int day_of_year, int hour, int minute, int second,
                           std::int64_t microsecond);

/// Days in a year of the Gregorian calendar: 365 or 366.
int days_in_year(int year);

/// "YYYY-MM-DDTHH:MM:SS.ffffff" (always six decimals).
std::string iso_text(Microseconds t);

/// Parses "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS" or with a
/// fraction of up to six decimals (a blank may stand for the T, a final Z is
/// allowed); nothing when the text is not such a time.
std::optional<Microseconds> parse_iso(const std::string& text);

} // namespace recordings
