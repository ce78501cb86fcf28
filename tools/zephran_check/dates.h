#pragma once
/// \file
/// The dates of channel epochs as the report writes them. StationXML writes
/// ISO 8601 ("2012-03-12T20:28:00", "2006-01-01T00:00:00.0000",
/// "2015-05-11T00:00:00+00:00"), RESP its own form ("2001,001",
/// "2007,150,19:50:00", "No Ending Time"). Both are read into one moment in
/// UTC and written back as ISO 8601 with seconds and "Z"
/// ("2001-01-01T00:00:00Z", a fraction of a second only when not zero), or
/// in RESP's form for the RESP files written ("2001,001,00:00:00").

#include <string>
#include <string_view>

#include "base/result.h"

namespace zephran_check {

/// One moment in UTC.
struct Moment {
  long long seconds = 0; ///< seconds since 1970-01-01T00:00:00Z
  std::string fraction;  ///< digits of the fraction of a second, trailing zeros dropped
};

/// Orders moments by time.
bool operator<(const Moment& a, const Moment& b);

/// Reads a date as written, blanks around it ignored. ISO 8601:
/// "YYYY-MM-DD", then optionally "T" (or a blank) and "HH", ":MM", ":SS",
/// ".fraction", then optionally "Z" or an offset "+HH:MM", "-HHMM", "+HH".
/// RESP: "YYYY,DDD" (day of the year, from 1), then optionally ",HH", ":MM",
/// ":SS", ".fraction". The error says what is wrong, without the text.
base::Result<Moment, std::string> read_date(std::string_view text);

/// Whether a date as written means an open end: empty, or RESP's "No
/// Ending Time" (any case, blanks around it).
bool open_date(std::string_view text);

/// "YYYY-MM-DDTHH:MM:SSZ", with ".fraction" before the "Z" when there is one.
std::string iso_text(const Moment& m);

/// "YYYY,DDD,HH:MM:SS", with ".fraction" (four digits at least) when there
/// is one.
std::string resp_text(const Moment& m);

/// A date as written in the report's form: iso_text of the moment, "" for an
/// open end, and the text as written when it is not a date.
std::string report_date(std::string_view text);

} // namespace zephran_check
