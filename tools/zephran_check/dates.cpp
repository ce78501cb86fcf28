/*
 * Turns two date notations, ISO 8601 and the year and day-of-year form of RESP, into a Moment and
 * back. read_date trims the text, takes the year, lets the next character choose the notation and
 * refuses leftovers; both readers draw on one Scanner that moves forward through the text. A
 * Moment holds whole seconds in UTC plus the fraction as text without trailing zeros, a form that
 * operator< and the writers rely on. Failures come back as sentences in the result.
 */
#include "tools/zephran_check/dates.h"

#include <cctype>
#include <cstdio>

#include "base/calendar.h"

namespace zephran_check {
namespace {

constexpr long long seconds_per_day = 86400;

using base::days_in_month;
using base::days_to_year;

/// The text of a date read from its start.
class Scanner {
public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }
  /// Takes c when it is next.
  bool take(char c) {
    if (at_end() || text_[pos_] != c)
      return false;
    ++pos_;
    return true;
  }
  /// Reads exactly n digits as a number; false (nothing taken) otherwise.
  bool digits(std::size_t n, int& value) {
    // pos_ does not pass the end, so the subtraction cannot wrap. The value is written only after
    // n digits have been seen, and with n up to 4 here v stays far below overflow.
    if (text_.size() - pos_ < n)
      return false;
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = text_[pos_ + k];
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return false;
      v = v * 10 + (c - '0');
    }
    pos_ += n;
    value = v;
    return true;
  }
  /// Reads one or more digits as text, trailing zeros dropped.
  bool fraction(std::string& out) {
    const std::size_t first = pos_;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
    if (pos_ == first)
      return false;
    out = std::string(text_.substr(first, pos_ - first));
    // Makes equal fractions equal texts: .5 and .500 both give "5", and .000 gives the same empty
    // text as no fraction.
    while (!out.empty() && out.back() == '0')
      out.pop_back();
    return true;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

using DateResult = base::Result<Moment, std::string>;

/// The time of day after the date: HH, then optionally :MM, :SS and .fraction
/// (or ,fraction in ISO); seconds of the day into seconds.
base::Result<void, std::string> time_of_day(Scanner& s, bool iso, long long& seconds,
                                            std::string& fraction) {
  int hour = 0, minute = 0, second = 0;
  if (!s.digits(2, hour) || hour > 23)
    return base::fail(std::string("the hour is not 00 to 23"));
  if (s.take(':') && (!s.digits(2, minute) || minute > 59))
    return base::fail(std::string("the minute is not 00 to 59"));
  // 60 admits a leap second, which counts as the start of the next minute: 23:59:60 gives 86400,
  // the next day's midnight.
  if (s.take(':') && (!s.digits(2, second) || second > 60))
    return base::fail(std::string("the second is not 00 to 60"));
  if ((s.take('.') || (iso && s.take(','))) && !s.fraction(fraction))
    return base::fail(std::string("no digits after the seconds' point"));
  seconds = hour * 3600LL + minute * 60LL + second;
  return {};
}

/// An ISO offset from UTC after the time ("Z", "+HH:MM", "-HHMM", "+HH") in
/// seconds to subtract.
base::Result<void, std::string> utc_offset(Scanner& s, long long& offset) {
  if (s.take('Z'))
    return {};
  const bool plus = s.take('+');
  if (!plus && !s.take('-'))
    return {};
  int hours = 0, minutes = 0;
  if (!s.digits(2, hours) || hours > 23)
    return base::fail(std::string("the offset from UTC is not +HH:MM"));
  const bool colon = s.take(':');
  // Minutes may be left out only at the end of the text and without a colon: +02 passes, while
  // "+02:" and +021 fail.
  if ((colon || !s.at_end()) && (!s.digits(2, minutes) || minutes > 59))
    return base::fail(std::string("the offset from UTC is not +HH:MM"));
  // An offset ahead of UTC is positive and the caller subtracts it: 12:00+02:00 gives 7200 and
  // becomes 10:00 UTC.
  offset = (plus ? 1 : -1) * (hours * 3600LL + minutes * 60LL);
  return {};
}

DateResult iso_date(Scanner& s, int year) {
  int month = 0, day = 0;
  if (!s.take('-') || !s.digits(2, month) || month < 1 || month > 12)
    return base::fail(std::string("the month is not 01 to 12"));
  if (!s.take('-') || !s.digits(2, day) || day < 1 || day > days_in_month(year, month))
    return base::fail(std::string("the day is not one of its month"));
  long long days = days_to_year(year) + day - 1;
  for (int m = 1; m < month; ++m)
    days += days_in_month(year, m);
  Moment moment;
  long long seconds = 0, offset = 0;
  if (s.take('T') || s.take(' ')) {
    if (auto t = time_of_day(s, true, seconds, moment.fraction); !t)
      return base::fail(t.error());
    if (auto o = utc_offset(s, offset); !o)
      return base::fail(o.error());
  }
  moment.seconds = days * seconds_per_day + seconds - offset;
  return moment;
}

// The comma after the year is already taken. No offset is read in this notation, so an appended Z
// is left over and read_date refuses it.
DateResult resp_date(Scanner& s, int year) {
  int day = 0;
  if (!s.digits(3, day) || day < 1 || day > base::days_in_year(year))
    return base::fail(std::string("the day of the year is not 001 to 365 (366)"));
  Moment moment;
  long long seconds = 0;
  if (s.take(',')) {
    if (auto t = time_of_day(s, false, seconds, moment.fraction); !t)
      return base::fail(t.error());
  }
  moment.seconds = (days_to_year(year) + day - 1) * seconds_per_day + seconds;
  return moment;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// Year, day of the year (from 0) and second of the day of a moment.
struct Parts {
  long long year = 0;
  int day_of_year = 0;
  long long second_of_day = 0;
};

Parts parts(const Moment& m) {
  // Division rounds toward zero, so a moment before the epoch needs the correction below: -1 s
  // gives day 0 and second -1, then day -1 and second 86399.
  long long days = m.seconds / seconds_per_day;
  long long second = m.seconds % seconds_per_day;
  if (second < 0) {
    second += seconds_per_day;
    --days;
  }
  // 146097 days make 400 Gregorian years. The estimate can be a year off and the loops settle it:
  // day 365 gives 1970, and the first loop moves it to 1971.
  long long year = 1970 + days * 400 / 146097;
  while (days_to_year(year + 1) <= days)
    ++year;
  while (days_to_year(year) > days)
    --year;
  return {year, static_cast<int>(days - days_to_year(year)), second};
}

// An empty fraction gives no point even when digits are asked for. With at_least 4, "5" becomes
// .5000; longer fractions are not cut.
std::string fraction_text(const Moment& m, std::size_t at_least) {
  if (m.fraction.empty())
    return "";
  std::string f = m.fraction;
  if (f.size() < at_least)
    f.append(at_least - f.size(), '0');
  return "." + f;
}

} // namespace

bool operator<(const Moment& a, const Moment& b) {
  // With trailing zeros gone, text order is numeric order: "05" comes before "5", and "5" before
  // "51".
  if (a.seconds != b.seconds)
    return a.seconds < b.seconds;
  return a.fraction < b.fraction; // digits after the point compare as text
}

DateResult read_date(std::string_view text) {
  Scanner s(trimmed(text));
  int year = 0;
  if (!s.digits(4, year) || year < 1)
    return base::fail(std::string("it does not begin with a year of four digits"));
  DateResult moment = s.take(',') ? resp_date(s, year) : iso_date(s, year);
  if (moment && !s.at_end())
    return base::fail(std::string("more follows the date"));
  return moment;
}

bool open_date(std::string_view text) {
  const std::string_view t = trimmed(text);
  constexpr std::string_view no_end = "no ending time";
  if (t.size() != no_end.size())
    return t.empty();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(t[i])) != no_end[i])
      return false;
  return true;
}

std::string iso_text(const Moment& m) {
  const Parts p = parts(m);
  int month = 1, day = p.day_of_year;
  // day counts from 0. In a common year day 59 loses 31, then 28, and ends at 0 in month 3,
  // printed as 1 March.
  while (day >= days_in_month(p.year, month))
    day -= days_in_month(p.year, month++);
  char b[64];
  std::snprintf(b, sizeof b, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", p.year, month, day + 1,
                p.second_of_day / 3600, p.second_of_day / 60 % 60, p.second_of_day % 60);
  return b + fraction_text(m, 0) + "Z";
}

std::string resp_text(const Moment& m) {
  const Parts p = parts(m);
  char b[64];
  std::snprintf(b, sizeof b, "%04lld,%03d,%02lld:%02lld:%02lld", p.year, p.day_of_year + 1,
                p.second_of_day / 3600, p.second_of_day / 60 % 60, p.second_of_day % 60);
  return b + fraction_text(m, 4);
}

// An open date gives an empty text, and an unreadable one comes back trimmed but otherwise
// unchanged, so the report still shows what was stated.
std::string report_date(std::string_view text) {
  if (open_date(text))
    return "";
  const DateResult m = read_date(text);
  return m ? iso_text(*m) : std::string(trimmed(text));
}

} // namespace zephran_check
