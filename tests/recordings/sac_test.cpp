// The SAC reader: the real files in both byte orders, and headers built here
// for every way a file is refused.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <unistd.h>
#include <vector>

#include "recordings/sac.h"
#include "recordings_fixture.h"

namespace {

using namespace recordings_test;

/// A SAC file written field by field, in either byte order.
struct SacFile {
  // The block sizes are fixed by the layout: 70 words of floats, 40 words of integers and 192
  // characters make 280 + 160 + 192 = 632 header bytes. -12345 is SAC's mark for an undefined
  // value, so a field that no test sets reads as absent.
  std::vector<float> floats = std::vector<float>(70, -12345.0f);
  std::vector<std::int32_t> ints = std::vector<std::int32_t>(40, -12345);
  std::string strings = std::string(192, ' ');
  std::vector<float> data;
  bool big_endian = false;

  // Builds a file that the reader accepts, so that a test can change one field and know that this
  // field caused the outcome.
  SacFile() {
    floats[0] = 0.5f; // DELTA
    floats[5] = 2.0f; // B
    // The six integers are year, day of the year, hour, minute, second and millisecond: day 60 of
    // 2010 at 23:59:58.750. With B = 2 s the first sample falls after midnight, which makes the
    // date carry.
    const std::int32_t ref[] = {2010, 60, 23, 59, 58, 750};
    std::copy(std::begin(ref), std::end(ref), ints.begin());
    ints[6] = 6;          // NVHDR
    ints[15] = 1;         // IFTYPE: time series
    ints[16] = 7;         // IDEP: velocity
    ints[35] = 1;         // LEVEN
    put_text(0, "KEV");   // KSTNM
    put_text(24, "01");   // KHOLE
    put_text(160, "HHZ"); // KCMPNM
    put_text(168, "ZZ");  // KNETWK
    // 300 samples of a sine of amplitude 1000; nearly all have a fraction, so a wrong byte order
    // or a lost bit shows up in the comparison.
    for (int i = 0; i < 300; ++i)
      data.push_back(static_cast<float>(std::sin(i * 0.1) * 1e3));
  }
  // Overwrites as many characters as s has and leaves the spaces after it as padding. The text has
  // to end within the 192 characters: beyond them replace would lengthen the block and shift every
  // sample.
  void put_text(std::size_t at, const std::string& s) { strings.replace(at, s.size(), s); }

  // Joins floats, integers, text and samples in the order of the format.
  std::string bytes() const {
    std::string out;
    // Shifts the value instead of copying its memory, so the bytes do not depend on the machine
    // running the test: 6 becomes 06 00 00 00, or 00 00 00 06 when big_endian is set.
    auto word = [&](std::uint32_t w) {
      for (int k = 0; k < 4; ++k)
        out += static_cast<char>(big_endian ? (w >> (24 - 8 * k)) & 0xff : (w >> (8 * k)) & 0xff);
    };
    auto real = [&](float f) {
      std::uint32_t w;
      std::memcpy(&w, &f, 4);
      word(w);
    };
    // NPTS is set in a copy and follows the data, so clearing data gives a consistent file with
    // NPTS 0. A value that a test puts into ints[9] is overwritten here.
    std::vector<std::int32_t> header_ints = ints;
    header_ints[9] = static_cast<std::int32_t>(data.size()); // NPTS
    for (float f : floats)
      real(f);
    for (std::int32_t i : header_ints)
      word(static_cast<std::uint32_t>(i));
    out += strings;
    for (float f : data)
      real(f);
    return out;
  }
};

TEST(SacReader, BuiltFileInBothByteOrders) {
  for (bool big : {false, true}) {
    SacFile f;
    f.big_endian = big;
    const std::string bytes = f.bytes();
    ASSERT_EQ(bytes.size(), recordings::sac_header_bytes + 4 * 300);
    const Read r = read(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.recording.format, "SAC");
    const recordings::Trace& t = r.recording.traces.at(0);
    // The name joins network, station, location and component with dots, here from KNETWK, KSTNM,
    // KHOLE and KCMPNM.
    EXPECT_EQ(t.channel, "ZZ.KEV.01.HHZ");
    EXPECT_EQ(t.units, "nm/s");
    ASSERT_EQ(t.segments.size(), 1u);
    EXPECT_EQ(t.segments[0].interval, 0.5);
    // 2010 day 60 is 1 March; 23:59:58.750 plus B = 2 s crosses midnight.
    EXPECT_EQ(recordings::iso_text(t.segments[0].start), "2010-03-02T00:00:00.750000");
    ASSERT_EQ(t.segments[0].samples.size(), 300u);
    // Equality is exact because every float has an exact double.
    for (std::size_t i = 0; i < 300; ++i)
      ASSERT_EQ(t.segments[0].samples[i], static_cast<double>(f.data[i])) << i;
  }
}

TEST(SacReader, RealFilesInBothByteOrdersAgree) {
  REQUIRE_WAVEFORMS();
  const Read little = read(bytes_of(waveforms / "test.sac"));
  const Read big = read(bytes_of(waveforms / "test.sac.swap"));
  ASSERT_TRUE(little.ok) << little.error;
  ASSERT_TRUE(big.ok) << big.error;
  EXPECT_EQ(little.recording.traces[0].segments[0].samples,
            big.recording.traces[0].segments[0].samples);
  EXPECT_EQ(little.recording.traces[0].channel, big.recording.traces[0].channel);
  const Read cdv = read(bytes_of(waveforms / "seism.sac"));
  ASSERT_TRUE(cdv.ok) << cdv.error;
  const auto& t = cdv.recording.traces[0];
  // The file names no network, so the channel starts with the dot that would follow it.
  EXPECT_EQ(t.channel.substr(0, 5), ".CDV.");
  EXPECT_EQ(t.units, "V");
  EXPECT_EQ(t.segments[0].samples.size(), 1000u);
  EXPECT_NEAR(t.segments[0].interval, 0.01, 1e-9);
  // 1981 day 88 is 29 March; the reference 10:38:14 plus B = 9.46 s.
  EXPECT_NEAR(double(t.segments[0].start - *recordings::parse_iso("1981-03-29T10:38:23.46")), 0, 2);
}

TEST(SacReader, RefusedHeadersSayWhy) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(SacFile&);
    const char* message;
  };
  // Each row changes one thing in a good file. 2100 is divisible by 100 but not by 400, so it is
  // no leap year and has no day 366, while 2000 in HeaderTimesAreTheirDecimals has one.
  const Case cases[] = {
      {"spectrum", [](SacFile& f) { f.ints[15] = 2; }, "it holds no time series (IFTYPE 2)"},
      {"uneven", [](SacFile& f) { f.ints[35] = 0; }, "its samples are not evenly spaced"},
      {"no samples", [](SacFile& f) { f.data.clear(); }, "it holds no samples (NPTS 0)"},
      {"NaN", [](SacFile& f) { f.data[17] = std::numeric_limits<float>::quiet_NaN(); },
       "sample 17 is not a finite number"},
      {"infinite", [](SacFile& f) { f.data[0] = std::numeric_limits<float>::infinity(); },
       "sample 0 is not a finite number"},
      {"bad day", [](SacFile& f) { f.ints[1] = 400; }, "its reference time is not a time"},
      {"day 366 of 2100", [](SacFile& f) { f.ints[0] = 2100, f.ints[1] = 366; },
       "its reference time is not a time (NZYEAR 2100, NZJDAY 366)"},
      {"DELTA 0", [](SacFile& f) { f.floats[0] = 0; },
       "its sample interval DELTA is 0, not a positive number of seconds"},
      {"DELTA negative", [](SacFile& f) { f.floats[0] = -0.01f; },
       "its sample interval DELTA is -0.01, not a positive number of seconds"},
      {"DELTA NaN", [](SacFile& f) { f.floats[0] = std::numeric_limits<float>::quiet_NaN(); },
       "its sample interval DELTA is not a number, not a positive number of seconds"},
      {"bad B", [](SacFile& f) { f.floats[5] = std::numeric_limits<float>::infinity(); },
       "its begin time B is not a number of seconds"},
  };
  for (const Case& c : cases) {
    SacFile f;
    c.change(f);
    const Read r = read(f.bytes());
    EXPECT_FALSE(r.ok) << c.what;
    // rfind from position 0 can match only at the start, so a row may give just the beginning of a
    // message, as "bad day" does.
    EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.what << ": " << r.error;
  }
}

// The header's floats are taken as the decimals they were written as: a
// begin time of 23.96 s and an interval of 0.01 s, not the floats nearest to
// them (23.9599990845 s, 0.00999999978 s). Day 366 of a leap year is read.
TEST(SacReader, HeaderTimesAreTheirDecimals) {
  SacFile f;
  f.floats[0] = 0.01f;
  f.floats[5] = 23.96f;
  f.ints[0] = 2000;
  f.ints[1] = 366;
  const Read r = read(f.bytes());
  ASSERT_TRUE(r.ok) << r.error;
  const recordings::Segment& seg = r.recording.traces.at(0).segments.at(0);
  // 2000-12-31T23:59:58.750 (day 366) and 23.96 s.
  EXPECT_EQ(recordings::iso_text(seg.start), "2001-01-01T00:00:22.710000");
  // Exact on purpose: the float 0.01f widened to double differs from 0.01 and would fail here.
  EXPECT_EQ(seg.interval, 0.01);
}

TEST(SacReader, TruncatedAndForeignFiles) {
  const std::string whole = SacFile().bytes();
  // 632 header bytes and 300 samples of 4 bytes make 1832; three fewer leave 1829, which cuts into
  // the last sample.
  const Read cut = read(whole.substr(0, whole.size() - 3));
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.error, "it is truncated: NPTS 300 needs 1832 bytes, the file has 1829");
  // A header cut short and an implausible version are not SAC at all (a
  // zero interval is SAC with a fault of DELTA: RefusedHeadersSayWhy).
  SacFile version;
  version.ints[6] = 999;
  for (const std::string& bytes : {whole.substr(0, 600), version.bytes()}) {
    const Read r = read(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "it is not a recording (neither miniSEED nor SAC)");
  }
}

// read_sac itself, without the format's choice: bytes too short for a
// header, or a header of no plausible version, are not SAC.
TEST(SacReader, ReadSacSaysWhatIsNotSac) {
  SacFile version;
  version.ints[6] = 999;
  for (const std::string& bytes : {SacFile().bytes().substr(0, 600), version.bytes()}) {
    const auto r = recordings::read_sac(bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "it is not a SAC file");
  }
  const auto whole = recordings::read_sac(SacFile().bytes());
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->format, "SAC");
}

TEST(SacReader, AFileStartingWithTheBytesOfAByteOrderMarkIsReadWhole) {
  // DELTA's little-endian bytes EF BB BF 3F are those of a UTF-8 byte-order mark.
  SacFile f;
  const unsigned char bom_delta[4] = {0xEF, 0xBB, 0xBF, 0x3F};
  std::memcpy(&f.floats[0], bom_delta, 4);
  const fs::path path =
      fs::temp_directory_path() / ("tz-bom-" + std::to_string(::getpid()) + ".sac");
  std::ofstream(path, std::ios::binary) << f.bytes();
  const auto read = recordings::read_recording_file(path.string());
  ASSERT_TRUE(read) << read.error();
  const recordings::Recording& r = *read;
  ASSERT_EQ(r.traces.size(), 1u);
  EXPECT_NEAR(r.traces[0].segments[0].interval, static_cast<double>(f.floats[0]), 1e-6);
  EXPECT_EQ(r.traces[0].segments[0].samples.size(), 300u);
  fs::remove(path);
}

TEST(SacReader, UndefinedNamesAndReferenceTime) {
  SacFile f;
  f.strings = std::string(192, ' ');
  for (std::size_t at : {0u, 24u, 160u, 168u})
    f.put_text(at, "-12345");
  // Only the six reference time fields become undefined; NVHDR at index 6 has to stay 6 for the
  // file to count as SAC. Without a reference time the count starts at 1970, and B = 2 s gives the
  // expected start.
  std::fill(f.ints.begin(), f.ints.begin() + 6, -12345);
  f.ints[16] = -12345;
  const Read r = read(f.bytes());
  ASSERT_TRUE(r.ok) << r.error;
  // Four undefined names leave only the three dots between them.
  EXPECT_EQ(r.recording.traces[0].channel, "...");
  EXPECT_EQ(r.recording.traces[0].units, "units of the file");
  EXPECT_EQ(recordings::iso_text(r.recording.traces[0].segments[0].start),
            "1970-01-01T00:00:02.000000");
}

} // namespace
