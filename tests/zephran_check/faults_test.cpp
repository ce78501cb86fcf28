// Values that cannot be taken as they stand: Zephran and zephran-check read
// RESP text through one reader and state the same fault; an unreadable value
// is a finding of its own from which nothing is computed; counts, zero
// sensitivities, negative frequencies and unknown transfer types are named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "metadata/resp_channels.h"
#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "platform/scripted/scripted_platform.h"
#include "tools/zephran_check/chain_check.h"
#include "tools/zephran_check/check.h"
#include "tools/zephran_check/report.h"
#include "zephran/program.h"
#include "zephran/stationxml_choice.h"

namespace {

namespace fs = std::filesystem;
using metadata::ChannelEpoch;
using zephran_check::ChannelReport;

/// A field line with its value from the 52nd character, as real files write it.
std::string field(const std::string& key_and_label, const std::string& value) {
  std::string line = key_and_label;
  // resize pads a short label with blanks and would cut one longer than 51 characters, so the
  // value starts in the same column either way.
  line.resize(51, ' ');
  return line + value + "\n";
}

// 17 significant digits bring a double back unchanged when it is read, so the A0 written into a
// test file keeps its full precision.
std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

/// One channel: zeros 0, 0 and poles -4.44 +- 4.44i (rad/s), A0 exact at
/// 1 Hz, gain 1500 at 1 Hz, and the overall sensitivity in stage 0.
/// Line 12 is the number of poles, line 15 the first pole, line 17 the
/// stage's gain.
std::string resp_channel() {
  const double w = 2 * M_PI;
  // At s = iw the response without A0 is w * w divided by the distances from iw to the two poles,
  // and A0 is the inverse of that. With w = 6.283 the distances are about 4.807 and 11.606, so A0
  // is about 1.413.
  const double a0 = std::hypot(-4.44, w - 4.44) * std::hypot(-4.44, w + 4.44) / (w * w);
  // The order of the lines matters: the expected faults name line numbers, and B058F04 stands
  // first for the gain of stage 1 and last for the overall sensitivity of stage 0, which is how
  // replaced() tells them apart.
  return "B050F03     Station:     TEST\n"
         "B050F16     Network:     XX\n"
         "B052F03     Location:    \n"
         "B052F04     Channel:     BHZ\n" +
         field("B053F03     Transfer function type:", "A [Laplace Transform (Rad/sec)]") +
         field("B053F04     Stage sequence number:", "1") +
         field("B053F05     Response in units lookup:", "M/S - Velocity") +
         field("B053F06     Response out units lookup:", "V - Volts") +
         field("B053F07     A0 normalization factor:", number(a0)) +
         field("B053F08     Normalization frequency:", "1") +
         field("B053F09     Number of zeroes:", "2") + field("B053F14     Number of poles:", "2") +
         "B053F10-13     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n"
         "B053F10-13     1  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n"
         "B053F15-18     0 -4.44000E+00  4.44000E+00  0.00000E+00  0.00000E+00\n"
         "B053F15-18     1 -4.44000E+00 -4.44000E+00  0.00000E+00  0.00000E+00\n" +
         field("B058F03     Stage sequence number:", "1") +
         field("B058F04     Sensitivity:", "1500") +
         field("B058F05     Frequency of sensitivity:", "1 HZ") +
         field("B058F06     Number of calibrations:", "0") +
         field("B058F03     Stage sequence number:", "0") +
         field("B058F04     Sensitivity:", "1500") +
         field("B058F05     Frequency of sensitivity:", "1 HZ") +
         field("B058F06     Number of calibrations:", "0");
}

/// The text with its first (or last) line that starts with start replaced
/// by line (a whole line with its line end).
std::string replaced(std::string text, const std::string& start, const std::string& line,
                     bool last = false) {
  // The leading newline ties the match to the start of a line, so the same letters inside a line
  // are not taken. The very first line of the text cannot be found this way.
  const std::string mark = "\n" + start;
  const std::size_t found = last ? text.rfind(mark) : text.find(mark);
  // A start that matches nothing throws, since returning the text unchanged would let a case run
  // on a file without its fault.
  if (found == std::string::npos)
    throw std::logic_error("no line " + start);
  // end is the position behind the line's own newline, so the text must end with a line end. The
  // newline before the line is kept, and line may hold several lines, which inserts rather than
  // replaces.
  const std::size_t end = text.find('\n', found + 1) + 1;
  return text.replace(found + 1, end - found - 1, line);
}

std::vector<ChannelEpoch> resp_channels(const std::string& text) {
  std::vector<ChannelEpoch> out;
  // Each channel is copied out of the callback, so the list can be used after the reading has
  // ended. A failed reading is reported, and the channels gathered until then are still returned.
  const metadata::ReadResult r =
      metadata::read_resp_buffer(text, "t.resp", [&](ChannelEpoch& c) { out.push_back(c); });
  EXPECT_TRUE(r) << r.error().message;
  return out;
}

ChannelReport check_first(const std::vector<ChannelEpoch>& channels) {
  // front() on an empty vector is undefined, so a reading without channels is turned into an
  // exception, which the test framework reports as a failure.
  if (channels.empty())
    throw std::logic_error("no channel");
  // The sample channel's A0 is exact to rounding, far inside this tolerance of 1e-3, so a finding
  // comes from the value a case has changed.
  return zephran_check::check_channel(channels.front(), "t", 1e-3);
}

/// The codes of the sensor stage's findings (those of the whole chain are
/// the chain tests').
std::vector<std::string> codes(const ChannelReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    if (!zephran_check::is_chain_code(f.code))
      out.push_back(f.code);
  return out;
}

/// Every text the check shows of a channel: no number may come out as nan
/// or inf.
void expect_only_numbers(const ChannelReport& r) {
  // The same channel is shown in all three output forms, because each does its own formatting. The
  // search is for plain letters, so a name holding "inf" would fail here too.
  for (const std::string& text :
       {zephran_check::table_row(r), zephran_check::csv_row(r), zephran_check::json_object(r)}) {
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
}

/// A working directory with RESPfiles/ for one Zephran run.
class ZephranDir {
public:
  // The old working directory is saved before it is changed below. The process id in the folder
  // name keeps test processes running at once apart, and remove_all clears what an earlier run
  // with the same id may have left.
  ZephranDir() : previous_(fs::current_path()) {
    root_ = fs::temp_directory_path() / ("zephran_faults_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "RESPfiles");
    fs::current_path(root_);
  }
  ~ZephranDir() {
    std::error_code ec;
    // The working directory is restored before the folder is removed, so the process does not
    // stand in a deleted directory. The overloads with an error code do not throw for file system
    // errors, and an exception leaving a destructor would end the program.
    fs::current_path(previous_, ec);
    fs::remove_all(root_, ec);
  }
  // A copy would remove the folder and change the working directory a second time when destroyed.
  ZephranDir(const ZephranDir&) = delete;
  ZephranDir& operator=(const ZephranDir&) = delete;

  /// Zephran's console text for the file, up to the key after its message.
  std::vector<std::string> run(const std::string& name, const std::string& text) {
    // Opening the file empties it, so one ZephranDir can run several texts under the same name.
    // The temporary stream is closed before Zephran starts.
    std::ofstream(root_ / "RESPfiles" / name, std::ios::binary) << text;
    platform::scripted::Options options;
    options.base_dir = root_.string();
    // The script names the file relative to the working directory set by the constructor and then
    // gives a single key.
    platform::scripted::ScriptedPlatform p(
        platform::scripted::Script::from("file RESPfiles/" + name + "\nkey\n"), options);
    platform::scripted::run_program(p, &zephran::run);
    return p.console_text();
  }

private:
  fs::path previous_;
  fs::path root_;
};

struct SameFault {
  const char* name;
  std::string text;
  std::string fault; ///< "line L: what"
};

std::vector<SameFault> same_fault_cases() {
  const std::string c = resp_channel();
  return {
      {"a count with a fraction",
       replaced(c, "B053F14", field("B053F14     Number of poles:", "4.6")),
       "line 12: the number of poles is 4.6, which is not a whole number"},
      {"a count of zeros with a fraction",
       replaced(c, "B053F09", field("B053F09     Number of zeroes:", "1.5")),
       "line 11: the number of zeros is 1.5, which is not a whole number"},
      {"an index with a fraction",
       replaced(c, "B053F15-18     0",
                "B053F15-18   0.5 -4.44000E+00  4.44000E+00  0.00000E+00  0.00000E+00\n"),
       "line 15: the pole index is 0.5, which is not a whole number"},
      {"a count beyond the limit",
       replaced(c, "B053F14", field("B053F14     Number of poles:", "100")),
       "line 12: the number of poles is 100; it must lie between 0 and 99"},
      {"an index beyond the table",
       replaced(c, "B053F15-18     1",
                "B053F15-18    99 -4.44000E+00 -4.44000E+00  0.00000E+00  0.00000E+00\n"),
       "line 16: the pole index 99 lies outside the table (indices 0 to 98)"},
      {"a value that is no number",
       replaced(c, "B053F07", field("B053F07     A0 normalization factor:", "abc")),
       "line 9: the A0 normalization factor holds no number: \"abc\""},
  };
}

TEST(OneRespReader, ZephranAndTheCheckStateTheSameFault) {
  // One directory serves every case: the file "bad" is overwritten by each run.
  ZephranDir dir;
  for (const SameFault& c : same_fault_cases()) {
    SCOPED_TRACE(c.name);
    // Zephran stops with the fault and its line.
    const std::vector<std::string> console = dir.run("bad", c.text);
    const std::string what = c.fault.substr(c.fault.find(':') + 2);
    const std::string line = c.fault.substr(0, c.fault.find(':'));
    // A whole console line must match, with its leading blank and its closing STOP, not just a
    // part of it.
    EXPECT_NE(std::find(console.begin(), console.end(), " " + line + ": " + what + ". STOP."),
              console.end())
        << console.back();
    // zephran-check states the same fault and computes nothing from it.
    const std::vector<ChannelEpoch> channels = resp_channels(c.text);
    const ChannelReport r = check_first(channels);
    // Exactly one code is expected: a finding about A0 or the sensitivity beside it would mean
    // something was computed from the bad value.
    EXPECT_EQ(codes(r), std::vector<std::string>{"unreadable-value"});
    // EXPECT_EQ above does not stop the test, so an empty list of findings is guarded against
    // before its first element is read.
    EXPECT_EQ(r.findings.empty() ? "" : r.findings[0].text, c.fault);
    // NaN is the report's mark for an A0 that was not computed.
    EXPECT_TRUE(std::isnan(r.a0_exact));
    EXPECT_TRUE(metadata::sensor_stage_resp_lines(channels.front()).empty());
  }
}

TEST(OneRespReader, AWholeCountWrittenAsARealIsTheCount) {
  const std::string text =
      replaced(resp_channel(), "B053F14", field("B053F14     Number of poles:", "2.00000E+00"));
  // The rule concerns the value, not its spelling: 2.00000E+00 is whole and counts as 2, while 4.6
  // is refused.
  const ChannelReport r = check_first(resp_channels(text));
  EXPECT_EQ(codes(r), std::vector<std::string>{});
  EXPECT_EQ(r.poles, 2);
  EXPECT_NEAR(r.a0_deviation, 0, 1e-12);
}

/// A StationXML channel like resp_channel(), one element a line, with the
/// text of one element replaced: "A0" (line 17), "FN" (line 18), "PRE" (the
/// first pole's real part, line 22) or "TYPE".
std::string stationxml_channel(const std::string& which, const std::string& text) {
  const double w = 2 * M_PI;
  const double a0 = std::hypot(-4.44, w - 4.44) * std::hypot(-4.44, w + 4.44) / (w * w);
  // Only the element named by which gets the given text. A name that matches none of the four
  // leaves the channel as it is, without an error.
  auto value = [&](const std::string& name, const std::string& normal) {
    return name == which ? text : normal;
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.1\">\n"
         "<Source>test</Source>\n"
         "<Created>2020-01-01T00:00:00</Created>\n"
         "<Network code=\"XX\">\n"
         "<Station code=\"TEST\">\n"
         "<Latitude>0</Latitude>\n"
         "<Longitude>0</Longitude>\n"
         "<Elevation>0</Elevation>\n"
         "<Channel code=\"BHZ\" locationCode=\"\" startDate=\"2020-01-01T00:00:00\">\n"
         "<Response>\n"
         "<Stage number=\"1\">\n"
         "<PolesZeros>\n"
         "<InputUnits><Name>M/S</Name></InputUnits>\n"
         "<OutputUnits><Name>V</Name></OutputUnits>\n"
         "<PzTransferFunctionType>" +
         value("TYPE", "LAPLACE (RADIANS/SECOND)") +
         "</PzTransferFunctionType>\n"
         "<NormalizationFactor>" +
         value("A0", number(a0)) +
         "</NormalizationFactor>\n"
         "<NormalizationFrequency>" +
         value("FN", "1") +
         "</NormalizationFrequency>\n"
         "<Zero number=\"0\"><Real>0</Real><Imaginary>0</Imaginary></Zero>\n"
         "<Zero number=\"1\"><Real>0</Real><Imaginary>0</Imaginary></Zero>\n"
         "<Pole number=\"0\">\n"
         "<Real>" +
         value("PRE", "-4.44") +
         "</Real>\n"
         "<Imaginary>4.44</Imaginary>\n"
         "</Pole>\n"
         "<Pole number=\"1\"><Real>-4.44</Real><Imaginary>-4.44</Imaginary></Pole>\n"
         "</PolesZeros>\n"
         "<StageGain><Value>1500</Value><Frequency>1</Frequency></StageGain>\n"
         "</Stage>\n"
         "</Response>\n"
         "</Channel>\n"
         "</Station>\n"
         "</Network>\n"
         "</FDSNStationXML>\n";
}

TEST(UnreadableValues, AreFindingsOfTheirOwnAndNothingIsComputedFromThem) {
  struct Case {
    const char* name;
    std::string element;
    std::string fault;
    bool a0_stated; ///< the stated A0 is still a number
  };
  // Only a bad A0 takes the stated A0 away. With a bad pole or frequency it is still a number and
  // is reported, though the exact A0 is not.
  const std::vector<Case> cases = {
      {"a pole of NaN", "PRE", "line 22: <Real> \"NaN\" is not a finite number", true},
      {"a normalization frequency of NaN", "FN",
       "line 18: <NormalizationFrequency> \"NaN\" is not a finite number", true},
      {"an A0 of NaN", "A0", "line 17: <NormalizationFactor> \"NaN\" is not a finite number",
       false},
  };
  ZephranDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // C's number parsing accepts "NaN" as a value, so a successful conversion alone does not show
    // that the number can be used.
    const std::string xml = stationxml_channel(c.element, "NaN");
    std::vector<ChannelEpoch> channels;
    // The reading as a whole must succeed: one bad value spoils its channel's figures, not the
    // file.
    ASSERT_TRUE(metadata::read_stationxml_buffer(xml, "t.xml", [&](ChannelEpoch& ch) {
                  channels.push_back(ch);
                }).ok());
    const ChannelReport r = check_first(channels);
    EXPECT_EQ(codes(r), std::vector<std::string>{"unreadable-value"});
    EXPECT_EQ(r.findings.empty() ? "" : r.findings[0].text, c.fault);
    const std::string json = zephran_check::json_object(r);
    // JSON has no NaN, so figures that were not computed are written as null.
    EXPECT_NE(json.find("\"a0_exact\":null,\"a0_deviation\":null"), std::string::npos) << json;
    // The left side is true when the stated A0 is not null, which must agree with the case's flag.
    EXPECT_EQ(json.find("\"a0_stated\":null") == std::string::npos, c.a0_stated) << json;
    expect_only_numbers(r);
    EXPECT_TRUE(metadata::sensor_stage_resp_lines(channels.front()).empty());
    // Zephran names the StationXML line, not a line of RESP text made from it.
    EXPECT_EQ(zephran::unusable_reason(channels.front()),
              "stage 1 holds a value that cannot be read (" + c.fault + ")");
    // Zephran gets the same StationXML text, and its console must carry the fault exactly once:
    // neither dropped nor repeated.
    const std::vector<std::string> console = dir.run("t.xml", xml);
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [&](const std::string& l) { return l.find(c.fault) != l.npos; }),
              1);
  }
}

TEST(ContradictoryValues, EachIsNamedAndNothingPrintsAsNan) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> codes;
    std::string first_text; ///< the first finding's text
    bool computed;          ///< A0 was computed
  };
  const std::string c = resp_channel();
  const std::string poles_listed =
      "B053F15-18     2 -1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n"
      "B053F15-18     3 -2.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n"
      "B053F15-18     4 -3.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n";
  // The match is the first B058F03, that of stage 1. Its line is put back behind the three extra
  // poles, so the list grows to five while the stated count stays 2.
  const std::string five_poles =
      replaced(c, "B058F03", poles_listed + field("B058F03     Stage sequence number:", "1"));
  // The cut also drops the gain and the sensitivity, yet the missing pole is the one finding
  // expected.
  const std::string truncated = c.substr(0, c.find("B053F15-18     1"));
  std::string zero_gains = replaced(c, "B058F04", field("B058F04     Sensitivity:", "0"));
  // The last match is the overall sensitivity. Without true the stage gain would be replaced twice
  // and the sensitivity would stay 1500, which is the case of a stage gain of 0 below.
  zero_gains = replaced(zero_gains, "B058F04", field("B058F04     Sensitivity:", "0"), true);
  // A wrong count or an unknown type leaves the response undefined, so A0 is not computed. A
  // negative normalization frequency still allows it: with roots in conjugate pairs |H| at -1 Hz
  // equals |H| at 1 Hz, so no deviation is reported beside the sign.
  const std::vector<Case> cases = {
      {"two poles stated, five listed",
       five_poles,
       {"count-mismatch"},
       "stage 1 states 2 poles but lists 5",
       false},
      {"a file cut after its first pole",
       truncated,
       {"count-mismatch"},
       "stage 1 states 2 poles but lists 1",
       false},
      {"sensitivity 0 with gains 0",
       zero_gains,
       {"zero-sensitivity"},
       "the overall sensitivity is 0",
       true},
      {"a stage gain of 0",
       replaced(c, "B058F04", field("B058F04     Sensitivity:", "0")),
       {"sensitivity-vs-gains"},
       "the overall sensitivity 1500 differs from the product 0 of the stage gains at 1 Hz: a "
       "stage gain is 0",
       true},
      {"a negative normalization frequency",
       replaced(c, "B053F08", field("B053F08     Normalization frequency:", "-1")),
       {"negative-frequency"},
       "the normalization frequency -1 Hz is negative",
       true},
      {"a negative gain frequency",
       replaced(c, "B058F05", field("B058F05     Frequency of sensitivity:", "-1 HZ")),
       {"negative-frequency"},
       "the gain frequency of stage 1 -1 Hz is negative",
       true},
      {"an unknown transfer function type",
       replaced(c, "B053F03", field("B053F03     Transfer function type:", "mango")),
       {"unknown-transfer-type", "not-laplace"},
       "stage 1 has the transfer function type \"mango\", which has no known meaning",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ChannelReport r = check_first(resp_channels(k.text));
    // The codes are compared in order, so a case with two findings also fixes which comes first,
    // and first_text belongs to that one.
    EXPECT_EQ(codes(r), k.codes);
    EXPECT_EQ(r.findings.empty() ? "" : r.findings[0].text, k.first_text);
    EXPECT_EQ(std::isfinite(r.a0_exact), k.computed);
    // The high-pass section stands or falls with A0: neither is reported when the roots cannot be
    // relied on.
    EXPECT_EQ(r.has_high_pass, k.computed);
    // Gains and sensitivities of 0 invite a division by zero, so the cases that compute are
    // checked for nan and inf as well.
    expect_only_numbers(r);
  }
}

TEST(ContradictoryValues, AnUnknownTransferTypeInStationXmlIsNoAnalogStage) {
  const std::string xml = stationxml_channel("TYPE", "BANANA");
  std::vector<ChannelEpoch> channels;
  // An unknown type does not fail the reading. It is kept with the channel and becomes a finding
  // only in the check.
  ASSERT_TRUE(metadata::read_stationxml_buffer(xml, "t.xml", [&](ChannelEpoch& ch) {
                channels.push_back(ch);
              }).ok());
  const ChannelReport r = check_first(channels);
  EXPECT_EQ(r.stage_kind, "unknown type");
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(codes(r), (std::vector<std::string>{"unknown-transfer-type", "not-laplace"}));
}

} // namespace
