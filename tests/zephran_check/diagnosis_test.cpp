// The diagnoses of a wrong A0, of a pair that is not the high-pass section and
// of unpaired roots, on the real files and on small RESP files made for each,
// against the NumPy table of tests/data/zephran_check/make_diagnosis_reference.py.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zephran_check/check.h"
#include "tools/zephran_check/run.h"

namespace {

using zephran_check::ChannelReport;
using zephran_check::Finding;
using zephran_check::Level;

const std::string test_data = TZ_TEST_DATA;

std::vector<ChannelReport> check_file(const std::string& path) {
  std::vector<ChannelReport> out;
  const auto result = zephran_check::read_channels(path, [&](metadata::ChannelEpoch& c) {
    out.push_back(zephran_check::check_channel(c, path, zephran_check::default_tolerance));
  });
  EXPECT_TRUE(result) << path << ": " << result.error().message;
  return out;
}

/// A number as the findings write it.
std::string g6(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

/// The number after "to " in a finding's text (the relative difference of a
/// diagnosis), NaN when there is none.
double stated_difference(const std::string& text) {
  const std::size_t at = text.find(", to ") != std::string::npos  ? text.find(", to ") + 5
                         : text.find("(to ") != std::string::npos ? text.find("(to ") + 4
                                                                  : std::string::npos;
  return at == std::string::npos ? NAN : std::strtod(text.c_str() + at, nullptr);
}

const Finding* find_code(const ChannelReport& r, const std::string& code) {
  for (const Finding& f : r.findings)
    if (f.code == code)
      return &f;
  return nullptr;
}

struct Row {
  std::string file;
  std::size_t index = 0;
  std::string code;
  double a0_exact = 0, figure = 0, detail = 0;
};

std::vector<Row> reference_rows() {
  std::ifstream table(test_data + "/zephran_check/diagnosis_reference.csv");
  EXPECT_TRUE(table) << "reference table missing";
  std::vector<Row> rows;
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::stringstream s(line);
    Row r;
    std::string index, a0, figure, detail;
    std::getline(s, r.file, ',');
    std::getline(s, index, ',');
    std::getline(s, r.code, ',');
    std::getline(s, a0, ',');
    std::getline(s, figure, ',');
    std::getline(s, detail, ',');
    r.index = std::stoul(index);
    r.a0_exact = std::stod(a0);
    r.figure = std::stod(figure);
    r.detail = std::stod(detail);
    rows.push_back(r);
  }
  return rows;
}

/// The figures of one diagnosis in its finding's text.
void expect_figures(const Row& row, const ChannelReport& r, const Finding& f) {
  const std::string& t = f.text;
  if (row.code == "fnorm-off") {
    EXPECT_EQ(f.level, Level::error);
    EXPECT_NE(t.find("(B053F08, <NormalizationFrequency>)"), std::string::npos) << t;
    EXPECT_NE(t.find("is exact at " + g6(row.figure) + " Hz"), std::string::npos) << t;
    EXPECT_NE(t.find("the exact A0 is " + g6(row.a0_exact)), std::string::npos) << t;
  } else if (row.code == "a0-reciprocal" || row.code == "a0-unit-factor") {
    EXPECT_EQ(f.level, Level::error);
    EXPECT_NE(t.find("(B053F07, <NormalizationFactor>)"), std::string::npos) << t;
    EXPECT_NE(t.find("the exact " + g6(row.a0_exact)), std::string::npos) << t;
    const double ten = std::log10(row.figure);
    const std::string factor = ten == std::round(ten)
                                   ? "1e" + std::to_string(static_cast<int>(ten)) + " times"
                                   : "= " + g6(row.figure) + " times";
    if (row.code == "a0-unit-factor") {
      EXPECT_NE(t.find(factor), std::string::npos) << t;
    }
  } else if (row.code == "not-high-pass") {
    EXPECT_EQ(f.level, Level::note);
    EXPECT_NE(t.find("(" + g6(row.figure) + " Hz)"), std::string::npos) << t;
    EXPECT_NE(t.find("(" + g6(row.detail) + " and "), std::string::npos) << t;
    EXPECT_FALSE(r.has_high_pass);
    EXPECT_TRUE(std::isnan(r.asymptotic_gain));
  } else if (row.code == "unpaired-root") {
    EXPECT_NE(t.find("is " + g6(row.figure) + " (the stated"), std::string::npos) << t;
    EXPECT_NEAR(r.a0_deviation, row.detail, 1e-9 * std::fabs(row.detail));
  }
  // The difference a diagnosis states is NumPy's to within rounding.
  if (row.code == "fnorm-off" || row.code == "a0-reciprocal" || row.code == "a0-unit-factor") {
    EXPECT_LE(row.detail, 1e-4) << row.file;
    EXPECT_NEAR(stated_difference(t), row.detail, 0.05 * row.detail + 1e-12) << t;
  }
}

TEST(Diagnoses, EachDiagnosedChannelHasItsFindingAndNumPysFigures) {
  const std::vector<Row> rows = reference_rows();
  ASSERT_FALSE(rows.empty());
  std::map<std::string, std::vector<ChannelReport>> reports;
  for (const Row& row : rows) {
    if (!reports.count(row.file))
      reports[row.file] = check_file(test_data + "/" + row.file);
    const auto& channels = reports[row.file];
    ASSERT_LT(row.index, channels.size()) << row.file;
    const ChannelReport& r = channels[row.index];
    SCOPED_TRACE(row.file + " " + std::to_string(row.index) + " " + row.code);
    EXPECT_NEAR(r.a0_exact, row.a0_exact, 1e-9 * row.a0_exact);
    const Finding* f = find_code(r, row.code);
    ASSERT_NE(f, nullptr);
    expect_figures(row, r, *f);
    if (row.code == "a0-off") {
      EXPECT_NEAR(r.a0_deviation, row.figure, 1e-9 * std::fabs(row.figure));
      for (const char* other : {"fnorm-off", "a0-reciprocal", "a0-unit-factor"})
        EXPECT_EQ(find_code(r, other), nullptr) << other;
    }
    if (row.code != "a0-off" && row.code != "not-high-pass" && row.code != "unpaired-root") {
      EXPECT_EQ(find_code(r, "a0-off"), nullptr) << "the diagnosis replaces a0-off";
    }
  }
}

TEST(Diagnoses, AHighPassSectionBelowFnormKeepsItsAsymptoticGain) {
  // STS-2 like fixtures: the pair at 120 s lies below the normalization
  // frequency and every single real pole above it.
  const auto r = check_file(test_data + "/zephran_check/RESP.ZZ.OFF..BHZ");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(find_code(r[0], "not-high-pass"), nullptr);
  ASSERT_TRUE(r[0].has_high_pass);
  EXPECT_NEAR(r[0].hp_period, 1 / (std::hypot(0.037004, 0.037016) / (2 * M_PI)), 1e-9);
  // Damped at 0.707 and far below 1 Hz, the section passes 1 Hz at its full gain.
  EXPECT_NEAR(r[0].asymptotic_gain, r[0].gain_at_fnorm, 1e-6 * r[0].gain_at_fnorm);
}

TEST(Diagnoses, ADiagnosisExplainsADeviationOnlyWhenItIsTenTimesCloser) {
  // No roots: |H| = 1 at every frequency, so the exact A0 is 1 everywhere and
  // its own reciprocal. An A0 of 1.00005, off by 5e-5 beyond a tolerance of
  // 1e-5, is then as near to "exact at 0.02 Hz" and to "the reciprocal": no
  // diagnosis may claim it.
  metadata::ChannelEpoch c;
  c.network = "XX";
  c.station = "FLAT";
  c.channel = "BHZ";
  metadata::Stage s;
  s.number = 1;
  s.kind = metadata::StageKind::laplace_rad;
  s.has_normalization = true;
  s.normalization_factor = 1.00005;
  s.normalization_frequency = 1;
  s.has_gain = true;
  s.gain = 1;
  s.gain_frequency = 0.02;
  c.stages.push_back(s);
  const ChannelReport off = zephran_check::check_channel(c, "f", 1e-5);
  ASSERT_NE(find_code(off, "a0-off"), nullptr);
  EXPECT_EQ(off.findings.size(), 1u) << off.findings.back().code;
  // 1e3 times the exact value is a unit factor, and only that.
  c.stages[0].normalization_factor = 1e3;
  const ChannelReport kilo = zephran_check::check_channel(c, "f", 1e-5);
  ASSERT_EQ(kilo.findings.size(), 1u);
  EXPECT_EQ(kilo.findings[0].code, "a0-unit-factor");
  EXPECT_NE(kilo.findings[0].text.find("is 1e3 times the exact 1 (to 0)"), std::string::npos)
      << kilo.findings[0].text;
}

} // namespace
