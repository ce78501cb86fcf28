// The number formats of the report: six significant digits in the table, a
// signed deviation with three, the high-pass pair with four, "-" for what is
// not a number or does not apply, and every digit in the CSV and JSON.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zephran_check/report.h"

namespace {

using zephran_check::ChannelReport;

// Builds one report by hand, with every number set, and compares how the table row, the CSV row
// and the JSON object print it. The test keeps this report unchanged and blanks fields in a copy,
// so printed numbers and missing values are seen on the same channel. The table is compared word
// by word; CSV and JSON are parsed back into doubles.
ChannelReport report() {
  ChannelReport r;
  r.file = "a.xml";
  r.id = "XX.ABC.00.BHZ";
  r.start_date = "2020-01-01T00:00:00.0000";
  r.end_date = "";
  r.stage_kind = "Laplace (rad/s)";
  r.checkable = true;
  r.zeros = 2;
  r.poles = 5;
  r.a0_stated = 70738;
  r.a0_exact = 78052.6123456;
  r.a0_deviation = r.a0_stated / r.a0_exact - 1;
  r.fnorm = 0.02;
  r.has_gain = true;
  r.gain = 1952.1;
  r.gain_frequency = 0.02;
  r.gain_response = 0.99999999999999989;
  // One double step above 1952.1: the table still shows 1952.1, but a CSV or JSON number cut to 15
  // digits would read back as a different value.
  r.gain_at_fnorm = 1952.1000000000001;
  r.gain_kind = "both frequencies";
  r.has_high_pass = true;
  r.hp_period = 0.17070486921771086;
  r.hp_damping = 0.6764989581241444;
  return r;
}

// Splitting at runs of blanks keeps column widths out of the comparison. A cell with blanks inside
// becomes several words, so "Laplace (rad/s)" counts as two.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;)
    out.push_back(w);
  return out;
}

TEST(ReportFormats, TableCellsCsvAndJsonNumbers) {
  const ChannelReport r = report();
  EXPECT_EQ(words(zephran_check::table_row(r)),
            (std::vector<std::string>{"XX.ABC.00.BHZ", "2020-01-01T00:00:00Z", "open", "Laplace",
                                      "(rad/s)", "2/5", "70738", "78052.6", "-9.37e-02", "0.02",
                                      "1952.1", "0.02", "1952.1", "both", "frequencies", "T=0.1707",
                                      "s", "h=0.6765"}));
  // The copy keeps its zeros, poles, stated A0 and gain, so the dashes for those must come from
  // the cleared flags, not from NaN.
  ChannelReport none = r;
  none.checkable = false;
  none.has_gain = false;
  none.has_high_pass = false;
  none.a0_exact = none.a0_deviation = none.gain_at_fnorm = std::nan("");
  none.gain_kind.clear();
  EXPECT_EQ(
      words(zephran_check::table_row(none)),
      (std::vector<std::string>{"XX.ABC.00.BHZ", "2020-01-01T00:00:00Z", "open", "Laplace",
                                "(rad/s)", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));
  // CSV and JSON: each number reads back as the same double.
  std::vector<std::string> fields;
  std::istringstream csv(zephran_check::csv_row(r));
  for (std::string f; std::getline(csv, f, ',');)
    fields.push_back(f);
  ASSERT_GE(fields.size(), 21u);
  const struct {
    std::size_t field;
    const char* key;
    double value;
  } numbers[] = {{10, "a0_exact", r.a0_exact}, {11, "a0_deviation", r.a0_deviation},
                 {13, "gain", r.gain},         {16, "gain_at_fnorm", r.gain_at_fnorm},
                 {18, "period", r.hp_period},  {19, "damping", r.hp_damping}};
  const std::string json = zephran_check::json_object(r);
  for (const auto& n : numbers) {
    EXPECT_EQ(std::stod(fields[n.field]), n.value) << n.key << ": " << fields[n.field];
    // The closing quote and colon keep "gain" from matching "gain_at_fnorm". The 3 added below
    // skips both quotes and the colon, and stod stops at the text after the number.
    const std::size_t at = json.find(std::string("\"") + n.key + "\":");
    ASSERT_NE(at, std::string::npos) << n.key;
    EXPECT_EQ(std::stod(json.substr(at + std::strlen(n.key) + 3)), n.value) << n.key;
  }
  EXPECT_NE(zephran_check::json_object(none).find("\"a0_exact\":null"), std::string::npos);
}

} // namespace
