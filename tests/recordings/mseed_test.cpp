// miniSEED through libmseed: the real files as their README describes them,
// every encoding and record length the packer writes, several channels and
// segments, and the faults that refuse a file.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include <libmseed.h>

#include "mseed_packing.h"
#include "recordings/time.h"
#include "recordings/window.h"
#include "recordings_fixture.h"

namespace {

using namespace recordings_test;
using recordings::iso_text;
using recordings::parse_iso;

// What one real file must read as. The length of segment_sizes is the number of segments expected,
// and its entries are their sample counts in order.
struct FileFacts {
  const char* file;
  const char* channel;
  double interval;
  std::vector<std::size_t> segment_sizes;
  const char* start; ///< as the README gives it
};

TEST(MiniSeedFiles, AsTheirReadmeDescribesThem) {
  REQUIRE_WAVEFORMS();
  const FileFacts cases[] = {
      {"IU_ULN_00_LH1_2015-07-18T02.mseed",
       "IU.ULN.00.LH1",
       1.0,
       {10800},
       "2015-07-18T02:27:33.07"},
      {"CH.BALST..LHE.D.2025.314", "CH.BALST..LHE", 1.0, {86343}, "2025-11-10T00:02:53.205"},
      {"BW.BGLD.__.EHE.D.2008.001.first_10_records",
       "BW.BGLD..EHE",
       0.005,
       {4120},
       "2007-12-31T23:59:59.915"},
      {"gaps.mseed", "BW.BGLD..EHE", 0.005, {412, 824, 824, 50668}, "2007-12-31T23:59:59.915"},
      {"test.mseed", "NL.HGN.00.BHZ", 0.025, {11947}, "2003-05-29T02:13:22.0434"},
      {"float64_Float64_bigEndian.mseed", "XX.TEST..BHE", 1.0, {50}, "2004-12-15"},
      {"int32_Steim2_littleEndian.mseed", "XX.TEST..BHE", 1.0, {50}, "2004-12-15"},
  };
  for (const FileFacts& c : cases) {
    const Read r = read(bytes_of(waveforms / c.file));
    ASSERT_TRUE(r.ok) << c.file << ": " << r.error;
    EXPECT_EQ(r.recording.format, "miniSEED");
    ASSERT_EQ(r.recording.traces.size(), 1u) << c.file;
    const recordings::Trace& t = r.recording.traces[0];
    EXPECT_EQ(t.channel, c.channel) << c.file;
    EXPECT_EQ(t.units, "counts");
    ASSERT_EQ(t.segments.size(), c.segment_sizes.size()) << c.file;
    for (std::size_t k = 0; k < t.segments.size(); ++k) {
      EXPECT_EQ(t.segments[k].samples.size(), c.segment_sizes[k]) << c.file << " segment " << k;
      EXPECT_DOUBLE_EQ(t.segments[k].interval, c.interval) << c.file;
    }
    // The README rounds the start to its last digit given.
    EXPECT_NEAR(double(t.segments[0].start - *parse_iso(c.start)), 0.0, 500.0) << c.file;
  }
}

TEST(MiniSeedFiles, EndsAndGapsAsTheReadmeGivesThem) {
  REQUIRE_WAVEFORMS();
  const Read uln = read(bytes_of(waveforms / "IU_ULN_00_LH1_2015-07-18T02.mseed"));
  ASSERT_TRUE(uln.ok) << uln.error;
  const auto& s = uln.recording.traces[0].segments[0];
  // Sample 10799 is the last of 10800. At one sample a second it lies 2:59:59 after the start at
  // 02:27:33.07, which gives 05:27:32.07. The tolerance is half of a hundredth of a second, the
  // last digit given.
  EXPECT_NEAR(double(s.time_of(10799) - *parse_iso("2015-07-18T05:27:32.07")), 0.0, 5000.0);
  const Read gaps = read(bytes_of(waveforms / "gaps.mseed"));
  ASSERT_TRUE(gaps.ok) << gaps.error;
  const auto& g = gaps.recording.traces[0].segments;
  ASSERT_EQ(g.size(), 4u);
  const double expected[] = {2.065, 2.065, 4.125};
  for (std::size_t k = 0; k + 1 < g.size(); ++k) {
    // A gap is measured from the last sample of one segment to the first of the next, so unbroken
    // data would give one interval of 0.005 s, not 0. The 2.065 s expected first is 413 intervals,
    // which means 412 samples are missing.
    const double gap = double(g[k + 1].start - g[k].time_of(double(g[k].samples.size() - 1))) / 1e6;
    EXPECT_NEAR(gap, expected[k], 1e-6) << "gap " << k;
  }
}

// A sine whose frequency rises along the n samples, with a small sawtooth of -3 to 3 added. Every
// value is a whole number, so integer encodings can hold it exactly as long as scale keeps it in
// range: the largest size possible is 1000 * scale + 3.
std::vector<double> ramp(int n, double scale) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    v.push_back(std::round(scale * std::sin(0.05 * i * i / n) * 1000) + (i % 7) - 3);
  return v;
}

// Each encoding is packed at each record length, and the records must join again into a single
// segment. The 1500 samples last 15 s and start 1.5 s before the end of a leap day, so the record
// times also cross from 29 February into March.
TEST(MiniSeedEncodings, EveryEncodingAndRecordLengthDecodesToTheSamples) {
  const int encodings[] = {DE_INT16, DE_INT32, DE_FLOAT32, DE_FLOAT64, DE_STEIM1, DE_STEIM2};
  const int lengths[] = {128, 256, 512, 4096, 8192};
  for (int encoding : encodings)
    for (int length : lengths) {
      // Scale 20 keeps the samples within 20003, inside the 32767 of a 16-bit integer. Scale 3000
      // reaches at most 3000003, which a 32-bit float still holds exactly, so the samples can be
      // compared for equality below.
      const std::vector<double> values = ramp(1500, encoding == DE_INT16 ? 20 : 3000);
      const std::string bytes =
          pack("ENC", "HHZ", "2020-02-29T23:59:58.5", 100, encoding, length, values);
      const Read r = read(bytes);
      ASSERT_TRUE(r.ok) << "encoding " << encoding << " length " << length << ": " << r.error;
      ASSERT_EQ(r.recording.traces.size(), 1u);
      const auto& segs = r.recording.traces[0].segments;
      ASSERT_EQ(segs.size(), 1u) << "encoding " << encoding << " length " << length;
      EXPECT_EQ(segs[0].samples, values) << "encoding " << encoding << " length " << length;
      EXPECT_EQ(iso_text(segs[0].start), "2020-02-29T23:59:58.500000");
    }
}

TEST(MiniSeedChannels, SeveralChannelsAndSegmentsInOneFile) {
  // Two channels, their records interleaved; the second has a gap of 10 s.
  const std::string a1 =
      pack("AAA", "BHZ", "2021-01-01T00:00:00", 20, DE_STEIM2, 512, ramp(400, 500));
  const std::string b1 =
      pack("BBB", "BHN", "2021-01-01T00:00:00", 40, DE_INT32, 256, ramp(300, 50));
  const std::string a2 =
      pack("AAA", "BHZ", "2021-01-01T00:00:20", 20, DE_STEIM1, 1024, ramp(100, 9));
  const std::string b2 =
      pack("BBB", "BHN", "2021-01-01T00:00:17.5", 40, DE_INT32, 256, ramp(50, 5));
  // The last records of the first channel come after all those of the second, and they differ from
  // its earlier ones in encoding and record length. They must still continue its segment, because
  // only channel and time decide that here.
  const Read r = read(a1 + b1 + b2 + a2);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.recording.traces.size(), 2u);
  const auto& a = r.recording.traces[0];
  const auto& b = r.recording.traces[1];
  EXPECT_EQ(a.channel, "XX.AAA..BHZ");
  EXPECT_EQ(b.channel, "XX.BBB..BHN");
  ASSERT_EQ(a.segments.size(), 1u); // 400 samples at 20 Hz end where the next record starts
  EXPECT_EQ(a.segments[0].samples.size(), 500u);
  ASSERT_EQ(b.segments.size(), 2u); // 300 samples at 40 Hz end at 7.5 s
  EXPECT_EQ(b.segments[0].samples.size(), 300u);
  EXPECT_EQ(iso_text(b.segments[1].start), "2021-01-01T00:00:17.500000");
}

/// Cuts a window as the tool does, from the bytes through a source.
struct SourceCut {
  // Stays false both when the bytes cannot be opened and when the window cannot be cut; error then
  // holds the message and w is left as constructed.
  bool ok = false;
  recordings::Window w;
  std::string error;
};

// The window is cut from the opened source itself, not from a recording with all its samples read.
// That lets the tests below see which records a window touches, and compare the result with a cut
// from the whole recording.
SourceCut cut_source(const std::string& bytes, const recordings::WindowChoice& c) {
  SourceCut out;
  const auto source = recordings::open_recording(bytes);
  if (!source) {
    out.error = source.error();
    return out;
  }
  const auto cut = recordings::cut_window(**source, c);
  out.ok = cut.ok();
  if (cut)
    out.w = *cut;
  else
    out.error = cut.error();
  return out;
}

// start is given either as seconds from the beginning, such as "200", or as an ISO time; both
// forms are used below. A step above 1 brings in the low-pass.
recordings::WindowChoice starting(const char* start, int step = 1) {
  recordings::WindowChoice c;
  c.start = start;
  c.step = step;
  return c;
}

TEST(MiniSeedWindows, OnlyTheRecordsTheWindowNeedsAreDecoded) {
  // 57 samples to a record of 512 bytes; sample 2500 (in record 43) is not a number.
  std::vector<double> values = ramp(3000, 3000);
  const std::string good = pack("WIN", "BHZ", "2022-05-01", 10, DE_FLOAT64, 512, values);
  // The two files differ in this sample alone, so the good one supplies the window the bad one
  // should give wherever the bad record is not needed.
  values[2500] = std::numeric_limits<double>::quiet_NaN();
  const std::string bad = pack("WIN", "BHZ", "2022-05-01", 10, DE_FLOAT64, 512, values);
  const Read whole = read(bad);
  ASSERT_FALSE(whole.ok);
  // 43 records of 57 samples end before sample 2451, so sample 2500 is number 49 of record 43,
  // which starts at byte 43 * 512 = 22016.
  EXPECT_EQ(whole.error, "sample 49 of the record at byte 22016 is not a finite number");
  struct Case {
    const char* what;
    recordings::WindowChoice choice;
    bool cut; ///< false: refused with the message of the bad record
  };
  recordings::WindowChoice peak;
  peak.at_peak = true;
  // Record 43 holds samples 2451 to 2507, which at 10 Hz is 245.1 s to 250.7 s. A start at 251 s
  // is therefore just past it, and one at 240 s is 51 samples before it. The low-pass and the peak
  // search need samples far outside the window itself, so they meet the bad record wherever the
  // window lies.
  const Case cases[] = {
      {"the first samples", {}, true},
      {"a window that ends before the record", starting("200"), true},
      {"a window that begins after it", starting("251"), true},
      {"a window over it", starting("240"), false},
      {"a low-pass over its segment", starting("0", 2), false},
      {"the peak of the whole channel", peak, false},
  };
  for (const Case& c : cases) {
    const SourceCut got = cut_source(bad, c.choice);
    const SourceCut want = cut_source(good, c.choice);
    // The good file must give a window in every case, so a refusal of the bad one can only come
    // from its one changed sample.
    ASSERT_TRUE(want.ok) << c.what << ": " << want.error;
    EXPECT_EQ(got.ok, c.cut) << c.what << ": " << got.error;
    if (c.cut)
      EXPECT_EQ(got.w.values, want.w.values) << c.what;
    else
      EXPECT_EQ(got.error, whole.error) << c.what;
  }
}

TEST(MiniSeedWindows, CutFromTheRecordsAsFromTheWholeRecording) {
  // Records out of time order; two deviations of either sign and about the
  // same size, far apart.
  std::vector<double> values = ramp(4000, 3);
  values[1234] = 90000;
  // Mirrors sample 1234 about the mean, which is taken while this sample still has its old value.
  // Storing the new value then lowers the mean by a little over 20, so the two deviations end up
  // close but not equal.
  values[3210] = 2 * std::round(std::accumulate(values.begin(), values.end(), 0.0) / 4000) - 90000;
  const std::string early = pack("ORD", "BHZ", "2022-05-01", 20, DE_STEIM2, 512,
                                 std::vector<double>(values.begin(), values.begin() + 2000));
  const std::string late = pack("ORD", "BHZ", "2022-05-01T00:01:40", 20, DE_STEIM2, 512,
                                std::vector<double>(values.begin() + 2000, values.end()));
  // The later half comes first in the file. Its start, 100 s after the other, is where 2000
  // samples at 20 Hz end, so the reader must put the halves in time order to get the one segment
  // required below.
  const std::string bytes = late + early;
  const Read whole = read(bytes);
  ASSERT_TRUE(whole.ok) << whole.error;
  ASSERT_EQ(whole.recording.traces[0].segments.size(), 1u);
  recordings::WindowChoice peak;
  peak.at_peak = true;
  recordings::WindowChoice smooth = starting("2022-05-01T00:01:30", 3);
  smooth.lowpass_hz = 2;
  // The starts lie around the join of the halves: 99.95 s is sample 1999, the last of the early
  // half, and 100 s is sample 2000, the first of the late one. The smoothed window starts 200
  // samples before the join.
  for (const recordings::WindowChoice& c :
       {recordings::WindowChoice{}, starting("99.95"), starting("100", 4), peak, smooth}) {
    const SourceCut got = cut_source(bytes, c);
    const auto cut = recordings::cut_window(whole.recording, c);
    ASSERT_TRUE(cut) << cut.error();
    const recordings::Window& want = *cut;
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.w.start, want.start);
    EXPECT_EQ(got.w.peak, want.peak);
    EXPECT_EQ(got.w.values, want.values);
  }
  const std::string at_peak = iso_text(cut_source(bytes, peak).w.peak);
  EXPECT_TRUE(at_peak == "2022-05-01T00:01:01.700000" || at_peak == "2022-05-01T00:02:40.500000")
      << at_peak; // sample 1234 or 3210 at 20 Hz
}

/// A copy of bytes with a change.
std::string changed(std::string bytes, std::size_t at, const std::string& with) {
  // A change that would run past the end is dropped whole, so the size never changes and the
  // offsets of later records stay valid.
  if (at + with.size() <= bytes.size())
    bytes.replace(at, with.size(), with);
  return bytes;
}

TEST(MiniSeedFaults, EachRefusedWithItsMessage) {
  REQUIRE_WAVEFORMS();
  const std::string test = bytes_of(waveforms / "test.mseed");
  const std::string f64 = bytes_of(waveforms / "float64_Float64_bigEndian.mseed");
  // Two records of 256 bytes: the offsets in the cases below count on this layout.
  ASSERT_EQ(f64.size(), 512u);
  // A quiet NaN as a big-endian double. The length is given because the text holds zero bytes, at
  // which a plain C string would end.
  const std::string nan("\x7f\xf8\0\0\0\0\0\0", 8);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Byte 30 of a record's header starts its sample count, two bytes long and big-endian here:
  // 0x7219 is 29209, while 200 bytes of data hold only 25 doubles. Sample 3 starts at byte 56 + 8
  // * 3 = 80. The cut to 4000 bytes falls inside the first record of test.mseed, which is 4096
  // bytes long.
  const Case cases[] = {
      {"not.mseed", bytes_of(waveforms / "not.mseed"),
       "it is not a recording (neither miniSEED nor SAC)"},
      {"a first record cut", test.substr(0, 4000), "the record at byte 0 is truncated"},
      {"no record at the start", "XXXXXXXX" + test, "it is not a recording"},
      // Blockette 1000 of the second record (at 256 + 48) names encoding 99.
      {"unknown encoding", changed(f64, 256 + 48 + 4, "\x63"),
       "the record at byte 256 has an unknown encoding"},
      // The data of the first record start at byte 56.
      {"a NaN sample", changed(f64, 56 + 8 * 3, nan),
       "sample 3 of the record at byte 0 is not a finite number"},
      // More samples than the record holds: the library would read past it.
      {"too many samples", changed(f64, 30, "\x72\x19"),
       "the record at byte 0 says it holds 29209 samples, more than its 200 bytes of data can"},
      // Both records without samples (as state-of-health records are).
      {"no samples",
       changed(changed(f64, 30, std::string(2, '\0')), 256 + 30, std::string(2, '\0')),
       "it holds no samples of any channel"},
      {"an empty file", "", "it is empty"},
      {"text", "2015-07-18 02:27:33 a list of times\n", "it is not a recording"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    // Only the start of the error is compared, so a case may give just the first words of its
    // message.
    EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.what << ": " << r.error;
  }
}

// An unknown encoding in a second record refuses the whole file in the test above. Here the second
// record is cut or has no readable header, and the samples before it are kept.
TEST(MiniSeedFaults, ARecordThatCannotBeReadLeavesOutTheRestOnly) {
  REQUIRE_WAVEFORMS();
  const std::string test = bytes_of(waveforms / "test.mseed");
  ASSERT_EQ(test.size(), 8192u);
  struct Case {
    const char* what;
    std::string bytes;
    const char* left_out;
  };
  // The counts follow from the first record's 4096 bytes. Cut to 6000 bytes, the file has 6000 -
  // 4096 = 1904 left over and ends 8192 - 6000 = 2192 short of the second record's end. With the
  // bad record in between it is 4096 + 4096 + 8192 = 16384 bytes long, of which 12288 are left
  // out.
  const Case cases[] = {
      {"brokenlastrecord.mseed", bytes_of(waveforms / "brokenlastrecord.mseed"),
       "its last 2206 bytes, from byte 4096, were left out: byte 4096 of 6302 does not start a "
       "miniSEED record (a broken record)"},
      {"a cut record", test.substr(0, 6000),
       "its last 1904 bytes, from byte 4096, were left out: the record at byte 4096 is "
       "truncated: the file ends 2192 bytes before its end"},
      {"a cut header", test.substr(0, 4096 + 30),
       "its last 30 bytes, from byte 4096, were left out: the record at byte 4096 is truncated: "
       "30 bytes are left, fewer than its header needs"},
      // Good records after a bad one are left out too: where the next one starts is unknown.
      {"a bad record between good ones", test.substr(0, 4096) + std::string(4096, 'x') + test,
       "its last 12288 bytes, from byte 4096, were left out: byte 4096 of 16384 does not start "
       "a miniSEED record (a broken record)"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.bytes);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.recording.left_out, c.left_out) << c.what;
    EXPECT_EQ(r.recording.left_out_from, 4096u) << c.what;
    ASSERT_EQ(r.recording.traces.size(), 1u) << c.what;
    ASSERT_EQ(r.recording.traces[0].segments.size(), 1u) << c.what;
    // The first record of test.mseed and nothing more.
    EXPECT_EQ(r.recording.traces[0].segments[0].samples.size(), 5980u) << c.what;
  }
  // The uncut file leaves nothing out, so the messages above come from the changes made to it.
  EXPECT_EQ(read(test).recording.left_out, "");
}

TEST(MiniSeedFaults, BlankPaddingAfterTheLastRecordIsPassedOver) {
  REQUIRE_WAVEFORMS();
  const Read r = read(bytes_of(waveforms / "test.mseed") + std::string(512, '\0'));
  ASSERT_TRUE(r.ok) << r.error;
  // The same count as for the file without padding: the zero bytes neither refuse it nor cost it a
  // sample.
  EXPECT_EQ(r.recording.traces[0].segments[0].samples.size(), 11947u);
}

} // namespace
