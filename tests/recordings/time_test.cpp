// Sample times: calendar arithmetic and the ISO text in both directions.
#include <gtest/gtest.h>

#include <cmath>

#include "recordings/time.h"
#include "recordings/trace.h"
#include "recordings/window.h"

namespace {

using recordings::from_year_day;
using recordings::iso_text;
using recordings::parse_iso;

TEST(Times, KnownInstants) {
  // The day counts from 1 within the year, so leap years shift it: day 60 of 2000 is 29 February,
  // while 1900 has no leap day and its day 365 is 31 December.
  struct Case {
    int year, day, hour, minute, second;
    long long micro;
    const char* text;
    long long epoch_seconds; ///< whole seconds since 1970, from the calendar
  };
  const Case cases[] = {
      {1970, 1, 0, 0, 0, 0, "1970-01-01T00:00:00.000000", 0},
      {2015, 199, 2, 27, 33, 69538, "2015-07-18T02:27:33.069538", 1437186453},
      {2000, 60, 12, 0, 0, 1, "2000-02-29T12:00:00.000001", 951825600},
      {1900, 365, 23, 59, 59, 999999, "1900-12-31T23:59:59.999999", -2177452801},
      {2100, 59, 0, 0, 0, 0, "2100-02-28T00:00:00.000000", 4107456000},
      {1981, 88, 10, 38, 14, 0, "1981-03-29T10:38:14.000000", 354710294},
      {2024, 366, 0, 0, 0, 0, "2024-12-31T00:00:00.000000", 1735603200},
  };
  for (const Case& c : cases) {
    const auto t = from_year_day(c.year, c.day, c.hour, c.minute, c.second, c.micro);
    // Microseconds count forward even before 1970: for 1900 the sum is -2177452801000000 + 999999
    // = -2177452800000001, one microsecond before 1901 begins.
    EXPECT_EQ(t, c.epoch_seconds * 1000000 + c.micro) << c.text;
    EXPECT_EQ(iso_text(t), c.text);
    EXPECT_EQ(parse_iso(c.text), t) << c.text;
  }
  // Seconds and microseconds carry over.
  EXPECT_EQ(iso_text(from_year_day(2010, 60, 23, 59, 58, 2750000)), "2010-03-02T00:00:00.750000");
}

TEST(Times, ShorterFormsAndRefusedTexts) {
  EXPECT_EQ(parse_iso("2015-07-18"), parse_iso("2015-07-18T00:00:00.000000"));
  EXPECT_EQ(parse_iso("2015-07-18T02:40"), parse_iso("2015-07-18T02:40:00"));
  // A space may stand for the T, and a closing Z is accepted.
  EXPECT_EQ(parse_iso("2015-07-18 02:40:00.5Z"), parse_iso("2015-07-18T02:40:00.500000"));
  EXPECT_EQ(*parse_iso("2015-07-18T02:40:00.25") - *parse_iso("2015-07-18T02:40:00"), 250000);
  // Among these are a 29 February in a common year, a fraction of seven digits and a point with no
  // digits after it.
  for (const char* bad : {"", "2015", "2015-7-18", "2015-13-01", "2015-02-29", "2015-07-18T25:00",
                          "2015-07-18T02:60", "2015-07-18T02:40:00.1234567", "2015-07-18T02:40:00.",
                          "2015-07-18x", "12.5", "2015-07-18T02:40:00 UTC"})
    EXPECT_FALSE(parse_iso(bad).has_value()) << bad;
}

// A sample interval no recording has (a rate a header can still state) puts
// later samples at the farthest time instead of overflowing; a window cut
// from such a segment starts at its first sample, the nearest to any start.
TEST(Times, FarBeyondAnyRecordingHeldAtTheBound) {
  using recordings::farthest_time;
  using recordings::rounded_microseconds;
  // Halves go away from zero on both sides.
  EXPECT_EQ(rounded_microseconds(2.5), 3);
  EXPECT_EQ(rounded_microseconds(-2.5), -3);
  EXPECT_EQ(rounded_microseconds(1e30), farthest_time);
  EXPECT_EQ(rounded_microseconds(-1e30), -farthest_time);
  // NaN needs its own answer, since converting it to an integer is undefined in C++.
  EXPECT_EQ(rounded_microseconds(NAN), 0);

  // Samples lie 1 microsecond apart from 5 below the bound: sample 3 lands at 2 below it, while
  // sample 10 would pass it by 5 and is held.
  const recordings::SegmentShape shape{farthest_time - 5, 1e-6, 100};
  EXPECT_EQ(shape.time_of(3), farthest_time - 2);
  EXPECT_EQ(shape.time_of(10), farthest_time);
  const recordings::SegmentShape slow{from_year_day(2015, 199, 0, 0, 0, 0), 1e30, 300};
  EXPECT_EQ(slow.time_of(0), slow.start);
  EXPECT_EQ(slow.last(), farthest_time);

  recordings::Recording r;
  r.format = "miniSEED";
  r.traces.push_back({"XX.SLOW..BHZ", "counts", {}});
  r.traces[0].segments.push_back({slow.start, 1e30, std::vector<double>(300, 1.0)});
  // An ISO time, a huge offset in seconds and a zero offset must all pick sample 0, with 256 of
  // the 300 samples cut.
  for (const char* start : {"2015-07-18T00:00:00", "1e11", "0"}) {
    recordings::WindowChoice choice;
    choice.start = start;
    const auto cut = recordings::cut_window(r, choice);
    ASSERT_TRUE(cut) << start << ": " << cut.error();
    EXPECT_EQ(cut->values.size(), 256u) << start;
    EXPECT_EQ(cut->start, slow.start) << start;
  }
}

} // namespace
