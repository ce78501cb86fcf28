// The RESP reader: numbers at the start of a field, the fields and columns
// of the keys, zeros and poles placed by their index, and what the reader
// prints and decides after its loop.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "platform/console.h"
#include "platform/scripted/scripted_platform.h"
#include "zephran/record.h"
#include "zephran/resp_reader.h"
#include "zephran_run.h"

namespace zephran {
namespace {

using testing::resp_field;
using testing::resp_root;

// The tests climb from one number to a whole file. Numbers are read from the start of a text,
// single lines go through parse_resp_line into a ParsedResp, merge_parsed_file carries that into a
// Record, parse_resp takes one response out of a list of lines, and read_resp_file does the full
// job with its printout. ParsedResp holds what one file gave, together with line numbers, while
// the Record lives on and keeps older values. Signs survive parsing and merging; they are dropped
// only in the last stage.
TEST(Reader, NumberAtStart) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    std::size_t end;
  } const cases[] = {
      {"  1.5E+03 HZ", true, 1500, 9},
      {"+8.60830E+04", true, 86083, 12},
      {"\t-.5", true, -0.5, 4},
      {"1.", true, 1, 2},
      {"2.2e1", true, 22, 5},
      {"1E", true, 1, 1}, // an E without digits is not an exponent
      {"1e+x", true, 1, 1},
      {"0.000000e+00  0.1", true, 0, 12},
      {"1e-999", false, 0, 6}, // nearer to 0 than any double
      {"0.0e999", true, 0, 7},
      {"1e999", false, 0, 5},
      {"123456789012345678901234567890e300", false, 0, 34},
      {"abc", false, 0, 0},
      {"", false, 0, 0},
      {" . 5", false, 0, 0},
      {"-", false, 0, 0},
      {"+e5", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The end is an offset into the text just past the number, leading blanks included: two blanks
    // and the seven characters of 1.5E+03 give 9.
    const auto r = base::read_number_prefix(c.text);
    // Fatal, because the checks below read either the value or the error, and only one of them
    // exists.
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r->value, c.value) << c.text;
      EXPECT_EQ(r->end, c.end) << c.text;
    } else if (c.end != 0) { // out of range: the number's end all the same
      EXPECT_EQ(r.error().end, c.end) << c.text;
    }
  }
}

/// Parses one line into the file's fresh value and merges it into the record.
base::Result<void, std::string> store_resp_line(const std::string& line, int line_number, Record& r,
                                                ParsedResp& parsed) {
  // A line that fails to parse returns here, before the merge, so it leaves the record untouched.
  if (auto read = parse_resp_line(line, line_number, parsed); !read)
    return read;
  // The whole of parsed is merged again after each line. It gathers the lines of one file, so
  // callers must pass the same object throughout; a fresh one would clear the line numbers of
  // earlier roots.
  merge_parsed_file(parsed, r);
  return {};
}

TEST(Reader, FieldsComeFromTheirColumns) {
  Record r;
  ParsedResp state;
  const std::vector<std::string> lines = {
      "B050F03     Station:     NS306",
      "B050F16     Network:     XX",
      resp_field("B053F03     Transfer function type:", "A [Laplace Transform (Rad/sec)]"),
      resp_field("B053F05     Response in units lookup:", "M/S - Velocity  "),
      resp_field("B053F06     Response out units lookup:", "V - Volts"),
      resp_field("B053F07     A0 normalization factor:", "-2.5E+03"),
      resp_field("B053F08     Normalization frequency:", "1"),
      resp_field("B053F09     Number of zeroes:", "3.0E+00"), // whole, written as a real
      resp_field("B053F14     Number of poles:", "1"),
      resp_root("B053F10-13", "1", 0.5, -0.25),
      resp_root("B053F10-13", "0", -1, 0),
      "B053F15-18     0  +0.00000E+00  -7.00000E+00  +0.00000E+00", // index at 16
      resp_field("b053f07     lower case is no key:", "99"),
      "B053",
      resp_field("B058F03     Stage sequence number:", "1"),
      resp_field("B058F04     Sensitivity:", "-1.5e3"),
      resp_field("B058F05     Frequency of sensitivity:", "2.000000E+00 HZ"),
  };
  int n = 0;
  for (const std::string& line : lines) {
    // Line numbers count from 1, hence the increment before the call. The checks on line numbers
    // below depend on the order of the list.
    const auto stored = store_resp_line(line, ++n, r, state);
    ASSERT_TRUE(stored) << line << ": " << stored.error();
  }
  // The blank in front of the value is part of the stored text.
  EXPECT_EQ(r.station, " NS306");
  EXPECT_EQ(r.network, " XX");
  // The type keeps three characters, the leading blank among them, and drops the description in
  // brackets.
  EXPECT_EQ(r.response_type, " A ");
  EXPECT_EQ(state.response_type.line, 3);
  EXPECT_EQ(r.in_units, " M/S - Velocity  ");
  EXPECT_EQ(r.out_units, " V - Volts");
  // The sign is still there at this point. The value also shows that the lower-case b053f07 line
  // with 99 was passed over.
  EXPECT_EQ(r.a0, -2500);
  EXPECT_EQ(r.fnorm, 1);
  // This is the count stated in the file, not the number of zero lines stored, which is two here.
  EXPECT_EQ(r.nz, 3);
  EXPECT_EQ(r.np, 1);
  // Entries follow the indices, not the order of the lines.
  EXPECT_EQ(r.zero_re[1], -1);
  // The tables start at 1 while the file counts from 0, so index 1 lands in entry 2.
  EXPECT_EQ(r.zero_re[2], 0.5);
  EXPECT_EQ(r.zero_im[2], -0.25);
  EXPECT_EQ(r.zero_line[1], 11);
  EXPECT_EQ(r.zero_line[2], 10);
  EXPECT_EQ(r.pole_im[1], -7);
  EXPECT_EQ(r.sens, -1500);
  // The number ends before the unit, so the trailing HZ does no harm.
  EXPECT_EQ(r.fsens, 2);
  // The sensitivity lines alone do not end the stage; the B058F06 line does.
  EXPECT_FALSE(state.stage_ended());
  ASSERT_TRUE(
      store_resp_line(resp_field("B058F06     Number of calibrations:", "0"), 18, r, state).ok());
  EXPECT_TRUE(state.stage_ended());
  // The largest index and count the tables take.
  EXPECT_TRUE(store_resp_line(resp_root("B053F15-18", "98", -1, 0), 19, r, state).ok());
  // Index 98 goes to entry 99 by the same shift of one.
  EXPECT_EQ(r.pole_re[99], -1);
  EXPECT_TRUE(store_resp_line(resp_field("B053F14     Number of poles:", "99"), 20, r, state).ok());
  // A coefficient stage gives its type too.
  EXPECT_TRUE(store_resp_line(resp_field("B054F03     Response type:", "D"), 21, r, state).ok());
  // The later key replaces the type that B053F03 gave.
  EXPECT_EQ(r.response_type, " D");
}

TEST(Parser, ReadsOneResponseAfterAnotherWithoutARecord) {
  testing::FirstStage first;
  first.zeros = {{0, 0}};
  first.poles = {{-1, 2}, {-1, -2}};
  testing::FirstStage second;
  second.type = "B [Analog (Hz)]";
  second.a0 = 7;
  second.poles = {{-3, 0}};
  const std::string one = testing::resp_text(first);
  const std::vector<std::string> lines =
      resp_lines("\xEF\xBB\xBF" + one + "#\tsecond channel\n" + testing::resp_text(second));
  EXPECT_EQ(lines.front(), "#\t\t<< test response >>"); // the byte-order mark is dropped

  const auto parsed_a = parse_resp(lines);
  ASSERT_TRUE(parsed_a) << parsed_a.error().what;
  const RespParse& a = *parsed_a;
  const std::size_t first_length = testing::lines_of(one).size();
  // The end is an index into lines, counted from 0, and can be passed on as the start of the next
  // reading.
  EXPECT_EQ(a.end, first_length); // just after its B058F06 line
  EXPECT_TRUE(a.resp.stage_ended());
  EXPECT_EQ(a.resp.response_type.value, " A ");
  EXPECT_EQ(a.resp.station.value, " TEST");
  ASSERT_EQ(a.resp.poles.size(), 2u);
  // Here the index is still the file's own; the shift to tables starting at 1 happens in the
  // merge.
  EXPECT_EQ(a.resp.poles[1].index, 1);
  EXPECT_EQ(a.resp.poles[1].im, -2);
  EXPECT_EQ(a.resp.poles[1].line, 14);
  EXPECT_EQ(a.resp.a0.line, 8);
  EXPECT_FALSE(a.resp.channel.present());

  // Reading resumes where the first response ended and fills a new value, so the zero of the first
  // response must not show up in the second.
  const auto parsed_b = parse_resp(lines, a.end);
  ASSERT_TRUE(parsed_b) << parsed_b.error().what;
  const RespParse& b = *parsed_b;
  EXPECT_EQ(b.end, lines.size());
  EXPECT_EQ(b.resp.a0.value, 7);
  EXPECT_EQ(b.resp.a0.line, static_cast<int>(first_length) + 9); // counted from the text's start
  EXPECT_EQ(b.resp.response_type.value, " B ");
  EXPECT_TRUE(b.resp.zeros.empty());
  ASSERT_EQ(b.resp.poles.size(), 1u);
  EXPECT_EQ(b.resp.poles[0].re, -3);

  // Past the last response only blanks remain; a faulty line stops the reading at it.
  const auto after = parse_resp(lines, b.end);
  ASSERT_FALSE(after);
  // Lines count from 1, so 0 says that the failure belongs to no particular line.
  EXPECT_EQ(after.error().line, 0);
  std::vector<std::string> faulty = lines;
  faulty[3] = "B053F03\x01";
  const auto stopped = parse_resp(faulty);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().line, 4);
  EXPECT_FALSE(stopped.error().line_is_text);
  EXPECT_EQ(stopped.error().end, 3u); // lines 1 to 3 are shown, not the faulty one
}

TEST(Parser, TheRecordKeepsWhatAFileDoesNotGive) {
  Record r;
  r.a0 = 5;
  r.station = "old";
  r.zero_re[3] = 9;
  // Stands for a line number left by an earlier file, which the merge has to clear.
  r.zero_line[3] = 40;
  ParsedResp parsed;
  parsed.a0 = {2, 1};
  // The members are index, real part, imaginary part and line; index 0 goes to entry 1.
  parsed.zeros.push_back({0, -1, 0.5, 7});
  merge_parsed_file(parsed, r);
  EXPECT_EQ(r.a0, 2);
  EXPECT_EQ(r.station, "old");
  EXPECT_EQ(r.zero_re[1], -1);
  EXPECT_EQ(r.zero_im[1], 0.5);
  EXPECT_EQ(r.zero_line[1], 7);
  EXPECT_EQ(r.zero_re[3], 9);   // the entry stays
  EXPECT_EQ(r.zero_line[3], 0); // but no line of this file gave it
}

struct ReadResult {
  Record record;
  std::vector<std::string> console;
};

// Writes the text to a file and runs read_resp_file on it under an empty script, so the reader
// must get by without input. Each call starts from a new Record, and nothing carries over between
// readings.
ReadResult read_text(const std::string& text) {
  testing::WorkDir dir;
  dir.write("RESPfiles/t", text);
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from(""), {});
  ReadResult result;
  result.record.resp_path = (dir.root() / "RESPfiles" / "t").string();
  platform::scripted::run_program(
      p, [&](platform::Platform& pl) { read_resp_file(pl, result.record); });
  result.console = p.console_text();
  return result;
}

TEST(Reader, AfterTheLoop) {
  testing::FirstStage stage;
  stage.type = "B [Analog (Hz)]";
  stage.a0 = -2.5;
  stage.fnorm = -3;
  stage.fsens = -4;
  stage.sens = 0;
  stage.zeros = {{0, 0}};
  stage.poles = {{-1, 0}};
  const ReadResult got = read_text(testing::resp_text(stage));
  // Fatal, because end() - 12 below needs at least twelve lines.
  ASSERT_GE(got.console.size(), 12u);
  // The tail begins with the last line of the file as echoed, which shows that the summary follows
  // it directly.
  const std::vector<std::string> tail(got.console.end() - 12, got.console.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      resp_field("B058F06     Number of calibrations:", "0"),
                      "",
                      " parameters read:",
                      " a0,fnorm,nz,np:  2.5  3  1  1 ", // absolute values already
                      " poles and zeros given as common frequencies (Hz)",
                      " Zeros (re and im parts):",
                      "  0            0 ",
                      " Poles (re and im parts):",
                      " -1            0 ",
                      " nss,sens,fsens,ncal:    1  0  4  0 ",
                      " Negative sensitivity will be expressed by the phase", // also for 0
                      "",
                  }));
  // The unit comes from the first letter of the type: B gives h and a factor of 1, A gives r and 2
  // pi.
  EXPECT_EQ(got.record.unit_flag, "h");
  EXPECT_EQ(got.record.freq_factor, 1);
  EXPECT_EQ(got.record.phase_offset, pi);
  EXPECT_EQ(got.record.a0, 2.5);
  EXPECT_EQ(got.record.fnorm, 3);
  EXPECT_EQ(got.record.fsens, 4);

  stage.type = "A";
  stage.sens = -7;
  const ReadResult rad = read_text(testing::resp_text(stage));
  EXPECT_EQ(rad.record.unit_flag, "r");
  EXPECT_EQ(rad.record.freq_factor, two_pi);
  // The record keeps the magnitude, and the lost sign lives on as a phase offset of pi.
  EXPECT_EQ(rad.record.sens, 7);
  EXPECT_EQ(rad.record.phase_offset, pi);
  stage.sens = 7;
  // With -7 and 0 above, this fixes the boundary: only a sensitivity above zero leaves the phase
  // alone.
  EXPECT_EQ(read_text(testing::resp_text(stage)).record.phase_offset, 0);
}

} // namespace
} // namespace zephran
