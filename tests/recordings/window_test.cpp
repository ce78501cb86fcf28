// Cutting the window: which channel, where it starts, the gaps and ends that
// refuse it, the step's low-pass and the text written after the values.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "recordings/lowpass.h"
#include "recordings/signal_text.h"
#include "recordings/window.h"
#include "recordings_fixture.h"
#include "tealwave/shell/signal_file.h"

namespace {

using recordings::iso_text;
using recordings::parse_iso;
using recordings::Recording;
using recordings::Segment;
using recordings::Window;
using recordings::WindowChoice;

// Builds small recordings in memory and checks how recordings::cut_window takes 256 evenly spaced
// values out of them, or the exact message with which it refuses. The helpers make segments from a
// repeating ramp and flatten each result into a plain struct, so that a test can compare start
// time, values or error text directly. The later tests work on the filter coefficients alone, and
// send a cut window through signal_file_text and back through tealwave::parse_signal_text, so that
// writer and reader are held to the same format. Each test builds its own Recording, so the tests
// can run in any order.
Segment segment(const char* start, double interval, std::size_t n, double offset = 0) {
  Segment s{*parse_iso(start), interval, {}};
  // The ramp repeats every 10 samples, so values run from offset to offset + 9 and whole cycles
  // average offset + 4.5. Any sample a test sets far outside that range is the peak.
  for (std::size_t i = 0; i < n; ++i)
    s.samples.push_back(offset + static_cast<double>(i % 10));
  return s;
}

/// One channel with a gap of 5 s after 1000 samples at 10 Hz, then 600 more.
Recording gapped() {
  Recording r;
  r.format = "miniSEED";
  // The first segment's last sample is number 999, at 10:01:39.9, and the next segment starts 5 s
  // after that. Its 600 samples end 59.9 s later, at 10:02:44.8. The expected messages below quote
  // these times, so changing a count or a start here means changing them too.
  r.traces.push_back({"XX.GAP..BHZ",
                      "counts",
                      {segment("2020-05-01T10:00:00", 0.1, 1000, 50),
                       segment("2020-05-01T10:01:44.9", 0.1, 600, 50)}});
  return r;
}

// When ok is false, w is still default-constructed and only error has meaning; when ok is true,
// error is empty.
struct Cut {
  bool ok = false;
  Window w;
  std::string error;
};

Cut cut(const Recording& r, WindowChoice c) {
  Cut out;
  const auto got = recordings::cut_window(r, c);
  out.ok = got.ok();
  if (got)
    out.w = *got;
  else
    out.error = got.error();
  return out;
}

TEST(WindowPlace, StartsAsAskedOrRefusesNamingTheGapOrTheEnd) {
  struct Case {
    const char* start; ///< nullptr: the first samples
    const char* first; ///< the window's first sample, or nullptr when refused
    const char* message;
  };
  // A window of 256 samples at 0.1 s reaches 25.5 s from its first sample to its last. Starting at
  // 10:01:14.4 it ends on 10:01:39.9, the last sample before the gap, and is still accepted.
  // Starts between samples move onto one: 12.34 s becomes 12.3 s.
  const Case cases[] = {
      {nullptr, "2020-05-01T10:00:00.000000", nullptr},
      {"12.34", "2020-05-01T10:00:12.300000", nullptr},
      {"2020-05-01T10:01:00.04", "2020-05-01T10:01:00.000000", nullptr},
      {"2020-05-01T10:01:14.4", "2020-05-01T10:01:14.400000", nullptr}, // ends at the gap
      {"2020-05-01T10:01:20", nullptr,
       "the window from 2020-05-01T10:01:20.000000 to 2020-05-01T10:01:45.500000 crosses the gap "
       "of 5 s between 2020-05-01T10:01:39.900000 and 2020-05-01T10:01:44.900000"},
      {"2020-05-01T10:01:42", nullptr,
       "the start 2020-05-01T10:01:42.000000 lies in the gap between 2020-05-01T10:01:39.900000 "
       "and 2020-05-01T10:01:44.900000"},
      {"2020-05-01T10:01:44.9", "2020-05-01T10:01:44.900000", nullptr},
      {"2020-05-01T10:02:30", nullptr,
       "the window from 2020-05-01T10:02:30.000000 to 2020-05-01T10:02:55.500000 runs past the "
       "end of the data at 2020-05-01T10:02:44.800000 (600 samples from "
       "2020-05-01T10:01:44.900000)"},
      {"-1", nullptr,
       "the start 2020-05-01T09:59:59.000000 lies before the first sample at "
       "2020-05-01T10:00:00.000000"},
      {"2020-05-01T11:00:00", nullptr,
       "the start 2020-05-01T11:00:00.000000 lies past the end of the data at "
       "2020-05-01T10:02:44.800000"},
      {"soon", nullptr,
       "the start \"soon\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of "
       "seconds"},
      // Decimal seconds only: a C library would read these as 16 s, infinity and 2 s.
      {"0x10", nullptr,
       "the start \"0x10\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of "
       "seconds"},
      {"inf", nullptr,
       "the start \"inf\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of "
       "seconds"},
      {" 2", "2020-05-01T10:00:02.000000", nullptr},
  };
  for (const Case& c : cases) {
    WindowChoice choice;
    if (c.start)
      choice.start = c.start;
    const Cut got = cut(gapped(), choice);
    const std::string label = c.start ? c.start : "(first)";
    if (c.first) {
      // A refusal here ends the whole test, because the checks on the window below would otherwise
      // read an empty one.
      ASSERT_TRUE(got.ok) << label << ": " << got.error;
      EXPECT_EQ(iso_text(got.w.start), c.first) << label;
      EXPECT_EQ(got.w.values.size(), 256u);
    } else {
      EXPECT_FALSE(got.ok) << label;
      EXPECT_EQ(got.error, c.message) << label;
    }
  }
}

TEST(WindowPlace, OverlapsAndRateChangesAreNamedForWhatTheyAre) {
  Recording r = gapped();
  // The second segment now starts 1 s before the first one's last sample at 10:01:39.9, so the
  // same kind of join has to be reported as an overlap, not as a gap.
  r.traces[0].segments[1].start = *parse_iso("2020-05-01T10:01:38.9");
  WindowChoice c;
  c.start = "2020-05-01T10:01:20";
  EXPECT_EQ(cut(r, c).error,
            "the window from 2020-05-01T10:01:20.000000 to 2020-05-01T10:01:45.500000 crosses an "
            "overlap of 1 s between 2020-05-01T10:01:39.900000 and 2020-05-01T10:01:38.900000");
  // The start lies exactly one old interval after 10:01:39.9, so no time is missing and only the
  // interval differs. The window's end in the message still counts 255 steps of 0.1 s from the
  // start.
  r.traces[0].segments[1] = segment("2020-05-01T10:01:40", 0.05, 600);
  EXPECT_EQ(cut(r, c).error,
            "the window from 2020-05-01T10:01:20.000000 to 2020-05-01T10:01:45.500000 crosses a "
            "change of the sample interval from 0.1 s to 0.05 s between 2020-05-01T10:01:39.900000 "
            "and 2020-05-01T10:01:40.000000");
}

TEST(WindowPlace, ChannelsAreNamedWhenTheChoiceIsMissingOrWrong) {
  Recording r = gapped();
  r.traces.push_back({"XX.TWO..BHN", "counts", {segment("2020-05-01T10:00:00", 0.1, 400)}});
  r.traces.push_back({"XX.TWO..BHE", "counts", {segment("2020-05-01T10:00:00", 0.1, 400)}});
  EXPECT_EQ(cut(r, {}).error, "it holds 3 channels: XX.GAP..BHZ, XX.TWO..BHN and XX.TWO..BHE; "
                              "choose one with --channel");
  WindowChoice wrong;
  // This name takes its station from one pair of channels and its last code from another, so
  // matching only part of a name would wrongly find something.
  wrong.channel = "XX.TWO..BHZ";
  EXPECT_EQ(cut(r, wrong).error,
            "it has no channel XX.TWO..BHZ; it holds XX.GAP..BHZ, XX.TWO..BHN and XX.TWO..BHE");
  WindowChoice right;
  right.channel = "XX.TWO..BHE";
  const Cut got = cut(r, right);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.w.channel, "XX.TWO..BHE");
}

TEST(WindowValues, MeanRemovedAndPeakCentredOrKeptInside) {
  Recording r;
  r.format = "SAC";
  Segment s = segment("2001-01-01T00:00:00", 0.01, 2000, 1e6);
  // The deviation counts by size, not sign: about 504 below the mean here beats about 396 above it
  // at sample 1990.
  s.samples[900] = 1e6 - 500; // the largest deviation from the mean
  s.samples[1990] = 1e6 + 400;
  r.traces.push_back({"..X.", "V", {s}});
  WindowChoice peak;
  peak.at_peak = true;
  Cut got = cut(r, peak);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(iso_text(got.w.start), "2001-01-01T00:00:07.720000"); // 900 - 128 samples
  EXPECT_EQ(iso_text(got.w.peak), "2001-01-01T00:00:09.000000");
  double sum = 0;
  for (double v : got.w.values)
    sum += v;
  EXPECT_NEAR(sum, 0, 1e-6);
  // The peak sits at index 128, with 128 values before it and 127 after, and holds the sample less
  // the window's mean.
  EXPECT_NEAR(got.w.values[128], -500 - (got.w.mean - 1e6), 1e-6);
  // Near the end the window moves inside: its last sample is the last one.
  r.traces[0].segments[0].samples[1990] = 1e6 + 900;
  // Sample 1990 now deviates most. Centring on it would start at 1862 and need samples up to 2117,
  // but the last one is 1999.
  got = cut(r, peak);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(iso_text(got.w.start), "2001-01-01T00:00:17.440000"); // 1744 = 2000 - 256
}

TEST(WindowStep, ThinsOutAfterALowPassThatKeepsSlowSignals) {
  // A slow sine (period 200 samples) plus a fast one (period 3 samples) that
  // would fold back after taking every 4th sample.
  Recording r;
  Segment s{*parse_iso("2022-02-22T22:22:22"), 0.02, {}};
  for (int i = 0; i < 4000; ++i)
    s.samples.push_back(7 + std::sin(2 * std::numbers::pi * i / 200.0) +
                        0.5 * std::sin(2 * std::numbers::pi * i / 3.0));
  r.traces.push_back({"XX.STP..HHZ", "counts", {s}});
  WindowChoice c;
  c.step = 4;
  c.start = "20";
  const Cut got = cut(r, c);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_DOUBLE_EQ(got.w.interval, 0.08);
  // Every 4th sample of 0.02 s gives 0.08 s, whose Nyquist frequency is 6.25 Hz; the corner is 0.8
  // of that. Unfiltered, the 16.7 Hz sine would fold to about 4.2 Hz, below the corner, where no
  // later filter could separate it.
  EXPECT_NEAR(got.w.corner_hz, 5.0, 1e-12);
  for (int k = 0; k < 256; ++k) {
    // The start of 20 s is sample 1000 at 0.02 s, and each value of the window lies 4 samples
    // further on.
    const int i = 1000 + 4 * k;
    const double slow = std::sin(2 * std::numbers::pi * i / 200.0);
    // Adding the mean back and taking off the constant 7 leaves the slow sine. The tolerance also
    // checks the timing: a shift by one sample would change it by up to 0.03.
    ASSERT_NEAR(got.w.values[static_cast<std::size_t>(k)] + got.w.mean - 7, slow, 2e-3) << k;
  }
  c.step = 0;
  EXPECT_FALSE(cut(r, c).ok);
  // The low-pass asked for, alone, at 5 Hz: the fast sine (16.7 Hz) goes.
  c.step = 1;
  c.lowpass_hz = 5;
  const Cut smooth = cut(r, c);
  ASSERT_TRUE(smooth.ok) << smooth.error;
  EXPECT_DOUBLE_EQ(smooth.w.interval, 0.02);
  for (int k = 0; k < 256; ++k) {
    const double slow = std::sin(2 * std::numbers::pi * (1000 + k) / 200.0);
    ASSERT_NEAR(smooth.w.values[static_cast<std::size_t>(k)] + smooth.w.mean - 7, slow, 2e-3) << k;
  }
  c.lowpass_hz = 25; // the Nyquist frequency
  EXPECT_EQ(cut(r, c).error,
            "the low-pass corner must lie above 0 and below the Nyquist frequency of 25 Hz");
}

TEST(Lowpass, ButterworthGainAtZeroTheCornerAndTheNyquistFrequency) {
  for (int order : {1, 2, 5, 10})
    for (double corner : {0.02, 0.2, 0.8}) {
      const auto sections = recordings::butterworth_lowpass(order, corner);
      // Each section is of second order at most, so an odd order needs one more: order 5 gives 3
      // sections.
      EXPECT_EQ(sections.size(), static_cast<std::size_t>((order + 1) / 2));
      auto gain = [&](double f) { // f as a fraction of the Nyquist frequency
        // This is the delay by one sample, so b1 and a1 multiply z and b2 and a2 its square. The
        // gain of the cascade is the product over its sections.
        const std::complex<double> z = std::polar(1.0, -std::numbers::pi * f);
        std::complex<double> h = 1;
        for (const auto& q : sections)
          h *= (q.b0 + q.b1 * z + q.b2 * z * z) / (1.0 + q.a1 * z + q.a2 * z * z);
        return std::abs(h);
      };
      EXPECT_NEAR(gain(0), 1, 1e-12) << order << " " << corner;
      EXPECT_NEAR(gain(corner), std::sqrt(0.5), 1e-9) << order << " " << corner;
      EXPECT_NEAR(gain(1), 0, 1e-9) << order << " " << corner;
    }
  // A constant passes the zero-phase filter unchanged, ends included.
  std::vector<double> x(300, 42.5);
  // A filter started from rest would climb from 0 at the ends, which this tolerance would catch.
  recordings::filter_zero_phase(recordings::butterworth_lowpass(10, 0.1), x);
  for (double v : x)
    ASSERT_NEAR(v, 42.5, 1e-9);
}

TEST(SignalText, ValuesThenLinesThatTealwaveReads) {
  WindowChoice c;
  c.step = 5;
  c.at_peak = true;
  Recording r = gapped();
  // With a step of 5 the window spans 1275 samples, more than the 600 that gapped() puts here, so
  // the segment is replaced by a longer one.
  r.traces[0].segments[1] = segment("2020-05-01T10:01:44.9", 0.1, 2000, 50);
  // Sample 1500 lies 150 s after 10:01:44.9, at 10:04:14.9. Centring would start at 1500 - 640 =
  // 860 and end at 2135, past the last sample 1999, so the start moves back to 724.
  r.traces[0].segments[1].samples[1500] = 1e4;
  const Cut got = cut(r, c);
  ASSERT_TRUE(got.ok) << got.error;
  recordings::Scaling in_velocity{2.5e9, "m/s", 0.02};
  const std::string text =
      recordings::signal_file_text(got.w, "miniSEED", "gapped.mseed", in_velocity);
  const auto parsed = tealwave::parse_signal_text(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const tealwave::SignalText& back = *parsed;
  char mean[32];
  // The expected line must print the mean with the same nine digits as the writer, since the lines
  // are compared as whole strings.
  std::snprintf(mean, sizeof mean, "%.9g", got.w.mean);
  const std::vector<std::string> lines = {
      "XX.GAP..BHZ",
      "start 2020-05-01T10:02:57.300000 UTC", // moved inside: 724 + 1275 is the last sample
      "centred on the largest value at 2020-05-01T10:04:14.900000",
      "interval 0.5 s: every 5th sample of 0.1 s",
      "after a zero-phase Butterworth low-pass of order 10 at 0.8 Hz",
      "m/s at 0.02 Hz: (counts - " + std::string(mean) + ") / 2.5e+09",
      "from gapped.mseed (miniSEED)"};
  EXPECT_EQ(back.text_items, lines);
  EXPECT_GT(got.w.mean, 50); // the samples lie between 50 and 59, the peak far above
  EXPECT_LE(back.text_items.size(), static_cast<std::size_t>(tealwave::most_text_lines));
  // The file holds values divided by 2.5e9, so they are multiplied back. The tolerance is
  // relative, so small values must keep their digits as well as the peak.
  for (int k = 0; k < 256; ++k)
    ASSERT_NEAR(back.samples[static_cast<std::size_t>(k)] * 2.5e9,
                got.w.values[static_cast<std::size_t>(k)],
                1e-8 * std::fabs(got.w.values[static_cast<std::size_t>(k)]));
}

// Codes, units and file names with commas, line ends or other control bytes
// are written so that each stays one text line of its own: a comma becomes
// ";", a control byte "?".
TEST(SignalText, LinesHoldNoCommasOrControlBytes) {
  Recording r = gapped();
  r.traces[0].channel = "XX.G,AP..B\nHZ";
  r.traces[0].units = "counts,\r\x01raw";
  const Cut got = cut(r, WindowChoice{});
  ASSERT_TRUE(got.ok) << got.error;
  const std::string text = recordings::signal_file_text(got.w, "mini,SEED", "a,b\n\x7F.mseed", {});
  const auto parsed = tealwave::parse_signal_text(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const tealwave::SignalText& back = *parsed;
  // Without a peak, a step or a low-pass, five lines remain: channel, start, interval, units and
  // source. The count is asserted first because the checks below index into the list.
  ASSERT_EQ(back.text_items.size(), 5u) << text.substr(text.find("XX."));
  EXPECT_EQ(back.text_items[0], "XX.G;AP..B?HZ");
  // Only the beginning is compared, as the mean's digits follow it. The comma, carriage return and
  // control byte are each replaced one for one.
  EXPECT_EQ(back.text_items[3].rfind("counts;??raw minus the mean ", 0), 0u) << back.text_items[3];
  EXPECT_EQ(back.text_items[4], "from a;b??.mseed (mini;SEED)");
}

} // namespace
