/*
 * Checks the RESP reader, which hands each channel epoch to a callback and returns the outcome of
 * the reading separately. Two helpers gather both into one list, from a real file or from text in
 * memory. The expectations separate two levels of trouble: a bad value or table row becomes a
 * fault text on its channel and marks the stage unreadable while reading goes on, whereas an
 * overlong line fails the whole reading. The first two tests need the real files under
 * TZ_REAL_DATA; the others make their own input, and the last writes it to a temporary file to
 * compare chunked reading with reading from memory.
 */
#include "metadata/resp_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using metadata::ChannelEpoch;
using metadata::ReadResult;
using metadata::StageKind;

/// The channels of a real RESP file, and the outcome.
metadata::ChannelList read_file(const std::string& name) {
  // Filled by the callback while the reader runs, so channels delivered before an error stay in
  // the list beside the failed result.
  std::vector<ChannelEpoch> out;
  ReadResult r = metadata::read_resp_file(std::string(TZ_REAL_DATA) + "/resp/" + name,
                                          [&](ChannelEpoch& c) { out.push_back(c); });
  // Both are moved only after the reader has returned, since the callback holds a reference to
  // out.
  return {std::move(out), std::move(r)};
}

/// The channels of RESP text named "t.resp", and the outcome.
metadata::ChannelList read_text(const std::string& text) {
  std::vector<ChannelEpoch> out;
  ReadResult r =
      metadata::read_resp_buffer(text, "t.resp", [&](ChannelEpoch& c) { out.push_back(c); });
  return {std::move(out), std::move(r)};
}

// Looks for the directory alone, not for the single files. The tests assert on it, so absent data
// is a failure and not a skip.
bool shared_present() { return std::filesystem::exists(std::string(TZ_REAL_DATA) + "/resp"); }

// Each block of the file becomes an entry of its own, in file order.
TEST(RespChannels, EveryBlockOfAMultiChannelFile) {
  ASSERT_TRUE(shared_present()) << "real RESP files missing: " << TZ_REAL_DATA;
  const auto [channels, r] = read_file("RESP.ANMO.IU._.BH_");
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(channels.size(), 9u);
  // An id repeats where a channel has two epochs; they are not merged, so an id alone does not
  // identify an entry.
  const std::vector<std::string> ids = {"IU.ANMO.00.BH1", "IU.ANMO.00.BH2", "IU.ANMO.00.BHZ",
                                        "IU.ANMO.10.BH1", "IU.ANMO.10.BH1", "IU.ANMO.10.BH2",
                                        "IU.ANMO.10.BH2", "IU.ANMO.10.BHZ", "IU.ANMO.10.BHZ"};
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(channels[i].id(), ids[i]);
  // Dates stay as the text of the file: year, day of the year, time. Day 219 of 2004 is 6 August.
  EXPECT_EQ(channels[3].start_date, "2004,219,16:00:00");
  EXPECT_EQ(channels[3].end_date, "2007,150,19:50:00");
  const auto& s = *channels[3].sensor_stage();
  EXPECT_EQ(s.kind, StageKind::laplace_rad);
  // Exact comparison of doubles works here because the reader must give the same nearest double as
  // the compiler does for the same decimal text.
  EXPECT_EQ(s.normalization_factor, 7.13670E+07);
  EXPECT_EQ(s.normalization_frequency, 0.1);
  EXPECT_EQ(s.zeros.size(), 2u);
  EXPECT_EQ(s.poles.size(), 5u);
  EXPECT_EQ(s.input.name, "M/S");
  EXPECT_EQ(s.gain_frequency, 0.02);
  // The stage count belongs to the epoch: entry 3 has five stages, entry 0 of the same file six.
  EXPECT_EQ(channels[3].stages.size(), 5u);
  EXPECT_EQ(channels[0].stages.size(), 6u);
  EXPECT_EQ(channels[0].sensitivity.value, 9.00900E+08);
  EXPECT_EQ(channels[0].sensitivity.frequency, 0.02);
}

TEST(RespChannels, LineEndingsTypesAndStageZero) {
  ASSERT_TRUE(shared_present()) << "real RESP files missing: " << TZ_REAL_DATA;
  // The three line-ending forms of one file give the same channel.
  for (const char* name :
       {"RESP.NZ.CRLZ.10.HHZ", "RESP.NZ.CRLZ.10.HHZ.mac", "RESP.NZ.CRLZ.10.HHZ.windows"}) {
    // Taken by value, so the channels outlive the temporary list that read_file returns.
    const auto c = read_file(name).channels;
    ASSERT_EQ(c.size(), 1u) << name;
    EXPECT_EQ(c[0].id(), "NZ.CRLZ.10.HHZ");
    const auto& s = *c[0].sensor_stage();
    EXPECT_EQ(s.kind, StageKind::laplace_hz) << name;
    ASSERT_EQ(s.zeros.size(), 4u);
    EXPECT_EQ(s.zeros[2].re, 138.0);
    EXPECT_EQ(c[0].stages.size(), 6u);
  }
  // A pole-zero blockette numbered 0 is the only stage; its gain is the B058 of stage 0.
  const auto wr0 = read_file("RESP.BN.WR0..SHZ").channels;
  ASSERT_EQ(wr0.size(), 1u);
  ASSERT_EQ(wr0[0].stages.size(), 1u);
  // The number is the sequence number the file states, not the position in stages: here number 0
  // sits at index 0, elsewhere stage 1 does.
  EXPECT_EQ(wr0[0].sensor_stage()->number, 0);
  EXPECT_EQ(wr0[0].sensor_stage()->normalization_factor, 5.3443E-06);
  // The single stage 0 gain is used twice, as the gain of this stage and as the overall
  // sensitivity of the channel.
  EXPECT_TRUE(wr0[0].sensor_stage()->has_gain);
  EXPECT_TRUE(wr0[0].sensitivity.present);
  // No stage 0 at all: no overall sensitivity.
  const auto jm = read_file("RESP.JM.NMIA0.00.HHN").channels;
  ASSERT_EQ(jm.size(), 1u);
  // Absence is told by the flag, so a reader of the sensitivity must look at present before using
  // value.
  EXPECT_FALSE(jm[0].sensitivity.present);
  EXPECT_EQ(jm[0].sensor_stage()->input.name, "M/S**2");
  // Values at column 53 and a bare type letter.
  const auto d6 = read_file("6D6-Trillium-250sps.resp").channels;
  ASSERT_EQ(d6.size(), 1u);
  EXPECT_EQ(d6[0].sensor_stage()->normalization_factor, 8.184E+11);
  EXPECT_EQ(d6[0].sensor_stage()->kind, StageKind::laplace_rad);
}

// Rows of a root table may come in any order, since the index in the row decides the place. Values
// that cannot be read leave the reading successful and are recorded with the line they stand on.
TEST(RespChannels, RootsPlacedByIndexAndFaultsKept) {
  const std::string text = "B050F03     Station:     ABC\n"
                           "B052F03     Location:    \n"
                           "B052F04     Channel:     BHZ\n"
                           "B053F03     Transfer function type:                A [Laplace]\n"
                           "B053F04     Stage sequence number:                 1\n"
                           "B053F07     A0 normalization factor:               x1.0\n"
                           "B053F08     Normalization frequency:               1.0\n"
                           "B053F09     Number of zeroes:                      2\n"
                           "B053F14     Number of poles:                       0\n"
                           "B053F10-13    1  -2.0E+00  0.0E+00  0 0\n"
                           "B053F10-13    0  -1.0E+00  0.0E+00  0 0\n"
                           "B053F10-13    5  -9.0E+00  0.0E+00  0 0\n"
                           "B058F03     Stage sequence number:                 1\n"
                           "B058F04     Sensitivity:                           NaN\n"
                           "B058F05     Frequency of sensitivity:              1.0 HZ\n";
  const auto [c, r] = read_text(text);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(c.size(), 1u);
  const auto& s = *c[0].sensor_stage();
  ASSERT_EQ(s.zeros.size(), 2u);
  // The rows are listed as 1, 0, 5: index 0 holds -1.0 and index 1 holds -2.0, whatever their
  // order in the text.
  EXPECT_EQ(s.zeros[0].re, -1.0);
  EXPECT_EQ(s.zeros[1].re, -2.0);
  EXPECT_EQ(s.listed_zeros, 3); // the row of index 5 is counted, not placed
  EXPECT_TRUE(s.unreadable);
  // An unreadable number becomes NaN, not 0 or a default. NaN is unequal to itself, hence isnan
  // and not EXPECT_EQ.
  EXPECT_TRUE(std::isnan(s.normalization_factor));
  EXPECT_TRUE(std::isnan(s.gain));
  // The list must match exactly, so the surplus row of index 5 adds no fault text; it shows only
  // in listed_zeros, 3 against 2. The word NaN in the file counts as no number.
  EXPECT_EQ(c[0].faults, (std::vector<std::string>{
                             "line 6: the A0 normalization factor holds no number: \"x1.0\"",
                             "line 14: the sensitivity holds no number: \"NaN\""}));

  // An index beyond the table is a fault of its stage; the reading goes on.
  const auto [bad, bad_read] = read_text("B053F03     Transfer function type:  A\n"
                                         "B053F04     Stage sequence number:  1\n"
                                         "B053F09     Number of zeroes:       1\n"
                                         "B053F10-13    100000  -2.0E+00  0.0E+00  0 0\n");
  // The reading succeeds although the index is refused. Unlike index 5 above, which is merely
  // beyond the stated count, 100000 is outside what the table can ever hold and gets a fault text.
  ASSERT_TRUE(bad_read) << bad_read.error().message;
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_TRUE(bad[0].sensor_stage()->unreadable);
  EXPECT_EQ(bad[0].faults, (std::vector<std::string>{"line 4: the zero index 100000 lies outside "
                                                     "the table (indices 0 to 98)"}));
  // One character over the limit ends the reading with an error, even in a comment line. The
  // message has the form name:line, while channel faults begin with "line N:".
  const ReadResult long_line = read_text("B050F03     Station:     ABC\r\n" +
                                         std::string(metadata::max_resp_line_length + 1, '#'))
                                   .result;
  ASSERT_FALSE(long_line);
  EXPECT_EQ(long_line.error().message, "t.resp:2: the line is longer than 4096 characters");
  EXPECT_TRUE(metadata::looks_like_resp("#\n# comment\nB050F03     Station: ABC\n"));
  EXPECT_FALSE(metadata::looks_like_resp("<?xml version=\"1.0\"?>"));
  EXPECT_TRUE(metadata::looks_like_resp(std::string(5000, '#'))); // a long comment box
  // The first line that is not a comment decides: a genuine RESP line after "hello" does not help.
  EXPECT_FALSE(metadata::looks_like_resp("hello\nB050F03     Station: ABC\n"));
  EXPECT_FALSE(metadata::looks_like_resp(""));
}

/// A channel of every kind of stage RESP has: poles and zeros (stage 1), a
/// FIR split over two blockettes (2, odd symmetry), coefficients with
/// denominators (3), a response list (4), a polynomial (5); decimation and
/// gain for stage 2, the overall sensitivity as stage 0.
const char* const every_stage =
    "B050F03     Station:     ABC\n"
    "B050F16     Network:     XX\n"
    "B052F03     Location:    00\n"
    "B052F04     Channel:     BHZ\n"
    "B052F18     Sample rate:                           2.0000E+01\n"
    "B053F03     Transfer function type:                B\n"
    "B053F04     Stage sequence number:                 1\n"
    "B053F05     Response in units lookup:              M/S - Velocity\n"
    "B053F06     Response out units lookup:             V - Volts\n"
    "B053F07     A0 normalization factor:               1.0\n"
    "B053F08     Normalization frequency:               1.0\n"
    "B053F09     Number of zeroes:                      0\n"
    "B053F14     Number of poles:                       0\n"
    "B061F03     Stage sequence number:                 2\n"
    "B061F05     Symmetry type:                         B\n"
    "B061F06     Response in units lookup:              V - Volts\n"
    "B061F07     Response out units lookup:             COUNTS - Digital Counts\n"
    "B061F08     Number of numerators:                  2\n"
    "B061F09       0  1.000000E-01\n"
    "B061F09       1  2.000000E-01\n"
    "B061F03     Stage sequence number:                 2\n"
    "B061F05     Symmetry type:                         B\n"
    "B061F08     Number of numerators:                  1\n"
    "B061F09       0  4.000000E-01\n"
    "B057F03     Stage sequence number:                 2\n"
    "B057F04     Input sample rate:                     4.000000E+01\n"
    "B057F05     Decimation factor:                     2\n"
    "B058F03     Stage sequence number:                 2\n"
    "B058F04     Sensitivity:                           4.0E+05\n"
    "B058F05     Frequency of sensitivity:              0.0 HZ\n"
    "B054F03     Transfer function type:                D\n"
    "B054F04     Stage sequence number:                 3\n"
    "B054F07     Number of numerators:                  1\n"
    "B054F08-09    0  5.000000E-01  0.000000E+00\n"
    "B054F10     Number of denominators:                2\n"
    "B054F11-12    0  1.000000E+00  0.000000E+00\n"
    "B054F11-12    1 -5.000000E-01  0.000000E+00\n"
    "B055F03     Stage sequence number:                 4\n"
    "B055F06     Number of responses listed:            2\n"
    "B055F07-11    0  1.0E-01  2.0E+00  0.0E+00  -9.0E+01  0.0E+00\n"
    "B055F07-11    1  1.0E+01  8.0E+00  0.0E+00   9.0E+01  0.0E+00\n"
    "B062F03     Transfer function type:                P\n"
    "B062F04     Stage sequence number:                 5\n"
    "B058F03     Stage sequence number:                 0\n"
    "B058F04     Sensitivity:                           1.0E+05\n"
    "B058F05     Frequency of sensitivity:              1.0 HZ\n";

// Blockettes are joined to stages by their stated sequence number, and each kind must come out
// with its own fields filled.
TEST(RespChannels, EveryKindOfStageIsRead) {
  const auto [c, r] = read_text(every_stage);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(c.size(), 1u);
  // front() on an empty vector would be undefined, but the streamed message is evaluated only when
  // the expectation fails, and then there is a fault to show.
  EXPECT_TRUE(c[0].faults.empty()) << c[0].faults.front();
  // Five, not six: the gain numbered 0 goes to the overall sensitivity and makes no stage.
  ASSERT_EQ(c[0].stages.size(), 5u);
  const auto& pz = c[0].stages[0];
  EXPECT_EQ(pz.kind, StageKind::laplace_hz);
  const auto& fir = c[0].stages[1];
  EXPECT_EQ(fir.kind, StageKind::fir);
  // The letter in the file is turned into a word: B gives ODD, and C gives EVEN in the next test.
  EXPECT_EQ(fir.symmetry, "ODD");
  // The second blockette numbers its rows from 0 again, yet its 0.4 is appended at index 2 and
  // does not replace 0.1.
  EXPECT_EQ(fir.numerators, (std::vector<double>{0.1, 0.2, 0.4})); // the second blockette continues
  // Only the first blockette names the units, and the second must not clear them. The name is the
  // part before the dash, "V" of "V - Volts".
  EXPECT_EQ(fir.input.name, "V");
  EXPECT_EQ(fir.output.name, "COUNTS");
  EXPECT_TRUE(fir.has_decimation);
  EXPECT_EQ(fir.decimation_input_rate, 40);
  EXPECT_EQ(fir.decimation_factor, 2);
  EXPECT_EQ(fir.gain, 4e5);
  EXPECT_EQ(fir.gain_frequency, 0);
  const auto& iir = c[0].stages[2];
  EXPECT_EQ(iir.kind, StageKind::coefficients);
  EXPECT_EQ(iir.transfer_type, "D");
  EXPECT_EQ(iir.numerators, (std::vector<double>{0.5}));
  EXPECT_EQ(iir.denominators, (std::vector<double>{1.0, -0.5}));
  const auto& list = c[0].stages[3];
  EXPECT_EQ(list.kind, StageKind::response_list);
  ASSERT_EQ(list.response_list.size(), 2u);
  EXPECT_EQ(list.response_list[1].frequency, 10);
  EXPECT_EQ(list.response_list[1].amplitude, 8);
  // After the index a row holds frequency, amplitude, amplitude error, phase and phase error, so
  // the phase is the fourth value: -90 in row 0.
  EXPECT_EQ(list.response_list[0].phase, -90);
  // The blockette gives no coefficients at all, which is still accepted without a fault.
  EXPECT_EQ(c[0].stages[4].kind, StageKind::polynomial);
  EXPECT_EQ(c[0].sensitivity.value, 1e5);
  EXPECT_EQ(c[0].sample_rate, 20);
}

// Each case breaks one thing in a FIR table and must yield exactly one fault, with the rest of the
// stage kept.
TEST(RespChannels, TableFaultsAreFaultsOfTheirStage) {
  struct Case {
    const char* name;
    std::string text;
    std::string fault;
  };
  const std::string head = "B052F04     Channel:     BHZ\n"
                           "B061F03     Stage sequence number:                 2\n"
                           "B061F05     Symmetry type:                         C\n"
                           "B061F08     Number of numerators:                  2\n";
  const std::vector<Case> cases = {
      {"a row beyond the count", head + "B061F09       0  0.5\nB061F09       2  0.5\n",
       "line 6: coefficient 2 lies beyond the stated number of coefficients (2)"},
      {"fewer rows than stated", head + "B061F09       0  0.5\n",
       "line 4: stage 2: 1 of the 2 coefficients stated are listed"},
      {"a row that is no number", head + "B061F09       0  x\nB061F09       1  0.5\n",
       "line 5: the value of coefficient 0 holds no number: \"x\""},
      {"a decimation factor of 0",
       head + "B061F09       0  0.5\nB061F09       1  0.5\n"
              "B057F03     Stage sequence number:                 2\n"
              "B057F05     Decimation factor:                     0\n",
       "line 8: the decimation factor is 0; it must lie between 1 and 1000000000"},
  };
  for (const Case& k : cases) {
    const auto [c, r] = read_text(k.text);
    ASSERT_TRUE(r.ok()) << k.name;
    ASSERT_EQ(c.size(), 1u) << k.name;
    // Comparing whole vectors also rules out follow-on faults caused by the first one.
    EXPECT_EQ(c[0].faults, std::vector<std::string>{k.fault}) << k.name;
    ASSERT_EQ(c[0].stages.size(), 1u) << k.name;
    EXPECT_TRUE(c[0].stages[0].unreadable) << k.name;
    // The symmetry was read before the fault and has to survive it.
    EXPECT_EQ(c[0].stages[0].symmetry, "EVEN") << k.name;
  }
  // Counts alone take no memory; rows beyond the channel's limit of values are refused.
  std::string many = "B052F04     Channel:     BHZ\n";
  // Each stage states a million values but gives only the last row, so placing that one row
  // stretches the table to its full size.
  for (int n = 1; n <= 3; ++n)
    many += "B061F03     Stage sequence number:                 " + std::to_string(n) +
            "\nB061F08     Number of numerators:                  1000000\n"
            "B061F09     999999  0.5\n";
  const auto [c, r] = read_text(many);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(c.size(), 1u);
  ASSERT_EQ(c[0].stages.size(), 3u);
  // A single table of exactly 1000000 values is still within the channel's limit.
  EXPECT_EQ(c[0].stages[0].numerators.size(), 1000000u);
  EXPECT_TRUE(c[0].stages[1].numerators.empty());
  EXPECT_EQ(c[0].faults[0], "line 7: the tables of the channel hold more than 1000000 values");
}

} // namespace

namespace {

TEST(RespChannels, AFileReadInChunksGivesTheLinesOfTheWholeText) {
  // Comment lines up to a CRLF whose CR is the last byte of the first chunk
  // (65536 bytes), then one channel with a faulty value: its line number
  // shows that the CRLF counted once.
  std::string text;
  // Counts the lines written before the channel, from which the expected line number of the fault
  // is worked out.
  int lines = 0;
  // Each padding line is 16 bytes, so the loop stops at 65440 bytes after 4090 lines and leaves
  // room for one filler line.
  while (text.size() < 65536 - 100) {
    text += "# padding line\r\n";
    ++lines;
  }
  // The filler is 1 + 94 + 2 bytes, which puts the CR at index 65535 and the LF at 65536, the
  // first byte of the next chunk.
  text += "#" + std::string(65536 - text.size() - 2, '-') + "\r\n";
  ++lines;
  ASSERT_EQ(text[65535], '\r');
  // The channel mixes a lone CR, an LF and CRLF, each of which must count as one line end.
  text += "B050F03     Station:     ABC\rB052F04     Channel:     BHZ\n"
          "B053F03     Transfer function type:                A\r\n"
          "B053F04     Stage sequence number:                 1\r\n"
          "B053F07     A0 normalization factor:               bad\r\n";
  const auto path = std::filesystem::temp_directory_path() / "resp_chunks_test.resp";
  {
    // Binary mode keeps the CR and LF bytes as they are, and the block closes the file so that its
    // content is written out before it is read.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  std::vector<ChannelEpoch> from_file, from_buffer;
  const ReadResult a =
      metadata::read_resp_file(path.string(), [&](ChannelEpoch& c) { from_file.push_back(c); });
  // The same bytes read from memory serve as the reference for the chunked reading.
  const ReadResult b = metadata::read_resp_buffer(
      text, path.string(), [&](ChannelEpoch& c) { from_buffer.push_back(c); });
  // Removed before the assertions, since a failing ASSERT leaves the test at once and would leave
  // the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_EQ(from_file.size(), 1u);
  ASSERT_EQ(from_buffer.size(), 1u);
  // Network and location are not given, so their places in the id stay empty between the dots.
  EXPECT_EQ(from_file[0].id(), ".ABC..BHZ");
  ASSERT_EQ(from_file[0].faults.size(), 1u);
  EXPECT_EQ(from_file[0].faults, from_buffer[0].faults);
  EXPECT_EQ(from_file[0].faults[0].rfind("line " + std::to_string(lines + 5) + ":", 0), 0u)
      << from_file[0].faults[0];
}

} // namespace
