// The dates of channel epochs: RESP's and StationXML's forms read into one
// moment and written as ISO 8601 for the report and in RESP's form for the
// RESP files written.

#include <gtest/gtest.h>

#include <string>

#include "tools/zephran_check/dates.h"

namespace {

using zephran_check::iso_text;
using zephran_check::read_date;
using zephran_check::report_date;
using zephran_check::resp_text;

// Each text is read once, then written in both forms, and both are read again, so an error in a
// reader or a writer shows even where the two forms agree with each other.
TEST(Dates, BothFormsReadIntoTheSameMoment) {
  // Day numbers count from 1 January as 1: day 299 of 1998 is 273 days to the end of September
  // plus 26, so 26 October. An offset is subtracted to reach UTC, which can change the year: 00:30
  // at +01 on 1 January 2016 is 23:30 on day 365 of 2015.
  const struct {
    const char* written;
    const char* iso;
    const char* resp;
  } cases[] = {
      // RESP, with as much of the time as a file gives.
      {"2001,001", "2001-01-01T00:00:00Z", "2001,001,00:00:00"},
      {"2001,001,00:00:00", "2001-01-01T00:00:00Z", "2001,001,00:00:00"},
      {"2006,001,00:00:00.0000", "2006-01-01T00:00:00Z", "2006,001,00:00:00"},
      {"1998,299,20", "1998-10-26T20:00:00Z", "1998,299,20:00:00"},
      {"1995,080,17:16", "1995-03-21T17:16:00Z", "1995,080,17:16:00"},
      {"2007,150,19:50:00", "2007-05-30T19:50:00Z", "2007,150,19:50:00"},
      {"2000,366,23:59:59", "2000-12-31T23:59:59Z", "2000,366,23:59:59"},
      {"2599,365,23:59:59.0000", "2599-12-31T23:59:59Z", "2599,365,23:59:59"},
      {"  1996,131,00:00:00  ", "1996-05-10T00:00:00Z", "1996,131,00:00:00"},
      // StationXML: plain, with a fraction, with Z, with an offset from UTC.
      {"2012-03-12T20:28:00", "2012-03-12T20:28:00Z", "2012,072,20:28:00"},
      {"2012-03-13T00:00:00.0000", "2012-03-13T00:00:00Z", "2012,073,00:00:00"},
      {"2015-05-11T00:00:00.250000Z", "2015-05-11T00:00:00.25Z", "2015,131,00:00:00.2500"},
      {"2015-05-11T00:00:00+00:00", "2015-05-11T00:00:00Z", "2015,131,00:00:00"},
      {"2015-05-11T01:30:00+01:30", "2015-05-11T00:00:00Z", "2015,131,00:00:00"},
      {"2015-05-11T00:00:00-0200", "2015-05-11T02:00:00Z", "2015,131,02:00:00"},
      {"2016-01-01T00:30:00+01", "2015-12-31T23:30:00Z", "2015,365,23:30:00"},
      {"2024-02-29", "2024-02-29T00:00:00Z", "2024,060,00:00:00"},
      {"1900-03-01T00:00:00", "1900-03-01T00:00:00Z", "1900,060,00:00:00"},
      {"1969-12-31T23:59:59", "1969-12-31T23:59:59Z", "1969,365,23:59:59"},
  };
  for (const auto& c : cases) {
    const auto m = read_date(c.written);
    // The message is evaluated only when the assertion fails, so error() is not called on a date
    // that was read.
    ASSERT_TRUE(m) << c.written << ": " << m.error();
    EXPECT_EQ(iso_text(*m), c.iso) << c.written;
    // The two forms treat a fraction differently: .250000 becomes .25 in ISO and .2500 in RESP,
    // and whole seconds carry none in either.
    EXPECT_EQ(resp_text(*m), c.resp) << c.written;
    EXPECT_EQ(report_date(c.written), c.iso) << c.written;
    // Each written form reads back as the same moment.
    for (const std::string& again : {iso_text(*m), resp_text(*m)}) {
      const auto back = read_date(again);
      ASSERT_TRUE(back) << again;
      // Equality is tested through the ordering: neither moment lies before the other.
      EXPECT_FALSE(*back < *m || *m < *back) << again;
    }
  }
}

TEST(Dates, WhatIsNoDateIsSaidSoAndAnOpenEndIsEmpty) {
  // Several entries lie just past a limit: day 366 in 2001 but 367 in the leap year 2000, hour 24,
  // minute 60.
  const char* not_dates[] = {
      "2001",
      "2001,000",
      "2001,366",
      "2000,367",
      "2001-02-29",
      "2001-13-01",
      "2001-01-01T24:00",
      "2001,001,12:60",
      "01-01-2001",
      "2001-01-01T00:00:00 UTC",
      "2001-01-01T00:00:00+25:00",
      "2001,001,00:00:00.",
      "abc",
  };
  for (const char* t : not_dates) {
    EXPECT_FALSE(read_date(t)) << t;
    EXPECT_EQ(report_date(t), t) << "the text as written";
  }
  // An open end gives an empty text, unlike an unreadable date, which is kept as written. Case and
  // surrounding blanks do not matter.
  for (const char* open : {"", "No Ending Time", "  no ending time ", "\t"})
    EXPECT_EQ(report_date(open), "") << "[" << open << "]";
}

TEST(Dates, MomentsAreOrderedByTime) {
  // Fractions must compare by value: .25 comes before .5 although 25 is more than 5. The last
  // entry is 00:30 UTC, so it still follows half a second past midnight.
  const char* ascending[] = {"1969-12-31T23:59:59",      "1970,001",
                             "2001,001,00:00:00",        "2001-01-01T00:00:00.001Z",
                             "2001-01-01T00:00:00.25",   "2001-01-01T00:00:00.5",
                             "2001-01-01T01:00:00+00:30"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto a = read_date(ascending[i]), b = read_date(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(*a < *b) << ascending[i] << " before " << ascending[i + 1];
    EXPECT_FALSE(*b < *a) << ascending[i + 1];
  }
}

} // namespace
