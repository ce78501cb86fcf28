// The response under the pointer: the frequency lines read the values their
// labels give (taken from the drawing itself), the gain and phase are the
// response's at the pointer's frequency whatever its height, nothing outside
// the plot, and the gain's unit from the record's units.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/graph.h"
#include "zephran/graph_readout.h"
#include "zephran/record.h"

namespace zephran {
namespace {

/// A flat response of gain 1500 V per m/s: the graph's level offset is 2.
Record flat_record() {
  Record r;
  r.freq_factor = two_pi;
  r.a0 = 1;
  r.sens_norm = 1500;
  r.in_units = " M/S - Velocity in Meters Per Second";
  r.out_units = " V - Volts";
  return r;
}

struct Label {
  int x = 0, y = 0;
  std::string text;
};

/// The draw_text lines of the graph of r.
std::vector<Label> graph_labels(const Record& r) {
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from("type\n"), {});
  platform::scripted::run_program(p, [&](platform::Platform& pl) { draw_response_graph(pl, r); });
  std::vector<Label> labels;
  for (const std::string& line : p.transcript()) {
    Label l;
    char text[64] = {};
    if (std::sscanf(line.c_str(), "draw_text %d %d \"%63[^\"]\"", &l.x, &l.y, text) == 3) {
      l.text = text;
      labels.push_back(l);
    }
  }
  return labels;
}

/// The part of the words between "name " and the next ",".
std::string field(const std::string& words, const std::string& name) {
  const std::size_t start = words.find(name + " ");
  if (start == std::string::npos)
    return {};
  const std::size_t from = start + name.size() + 1;
  return words.substr(from, words.find(',', from) - from);
}

TEST(GraphReadout, FrequencyLinesReadWhatTheirLabelsSay) {
  const Record r = flat_record();
  const GraphReadout readout(r);
  int frequency_lines = 0;
  for (const Label& l : graph_labels(r)) {
    if (l.y != 660 || l.text == "log f")
      continue;
    const int value = std::atoi(l.text.c_str()); // under its vertical line, 17 pixels left
    const std::string words = readout.describe(l.x + 17, 300);
    ASSERT_EQ(words.rfind("f = ", 0), 0u) << words;
    EXPECT_DOUBLE_EQ(std::stod(words.substr(4)), std::pow(10.0, value)) << words;
    EXPECT_DOUBLE_EQ(std::stod(field(words, "(period")), std::pow(10.0, -value)) << words;
    ++frequency_lines;
  }
  EXPECT_EQ(frequency_lines, 9);
}

/// Two zeros at 0 and a pole pair of 1 Hz, damping 0.707 (rad/s), A0 1 and
/// sensitivity 1500: a seismometer flat to velocity above 1 Hz.
Record seismometer_record() {
  Record r = flat_record();
  r.groups.single_zeros = {0, 0};
  r.groups.pole_pairs = {{-4.44, 4.44}};
  return r;
}

TEST(GraphReadout, TheResponseAtThePointersFrequencyWhateverItsHeight) {
  const Record r = seismometer_record();
  const GraphReadout readout(r);
  const std::complex<double> p(-4.44, 4.44);
  for (double x : {120.0, 330.0, 447.0, 520.0, 568.0, 700.0, 920.0}) {
    const double f = std::pow(10.0, (x - 520) / 100);
    // The response written out: 1500 s^2 / ((s - p)(s - conj p)) at s = 2 pi i f.
    const std::complex<double> s(0, 2 * std::numbers::pi * f);
    const std::complex<double> h = 1500.0 * s * s / ((s - p) * (s - std::conj(p)));
    const std::string top = readout.describe(x, 60);
    EXPECT_EQ(readout.describe(x, 400), top) << x; // the pointer's height does not count
    EXPECT_EQ(readout.describe(x, 650), top) << x;
    const double gain = std::stod(field(top, "gain"));
    EXPECT_NEAR(gain / std::abs(h), 1, 5e-3) << top;
    // The phase in units of pi, the same angle up to whole turns.
    const double phase = std::stod(field(top, "phase"));
    const double turns = (phase - std::arg(h) / std::numbers::pi) / 2;
    EXPECT_NEAR(turns, std::round(turns), 0.005) << top;
  }
}

TEST(GraphReadout, PointsInWords) {
  const Record r = flat_record();
  const GraphReadout readout(r);
  const struct {
    double x, y;
    const char* words;
  } cases[] = {
      {520, 355, "f = 1 Hz (period 1 s), gain 1500 V/(M/S), phase 0.00 \u03c0"},
      {460, 55, "f = 0.251 Hz (period 3.98 s), gain 1500 V/(M/S), phase 0.00 \u03c0"},
      {920, 626, "f = 10000 Hz (period 0.0001 s), gain 1500 V/(M/S), phase 0.00 \u03c0"},
      {120, 655, "f = 0.0001 Hz (period 10000 s), gain 1500 V/(M/S), phase 0.00 \u03c0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(readout.describe(c.x, c.y), c.words);
  const struct {
    const char* what;
    double x, y;
  } outside[] = {{"the level labels", 100, 300},
                 {"the phase labels", 930, 300},
                 {"the frequency labels", 500, 662},
                 {"the station line", 400, 30},
                 {"the units below", 200, 700}};
  for (const auto& o : outside)
    EXPECT_EQ(readout.describe(o.x, o.y), "") << o.what;
}

TEST(GraphReadout, TheGainsUnitFromTheRecordsUnits) {
  const struct {
    const char* in;
    const char* out;
    const char* unit; ///< "" for none
  } cases[] = {
      {" M/S - Velocity", " V - Volts", "V/(M/S)"},
      {"M - Displacement", "COUNTS - Digital Counts", "COUNTS/M"},
      {"", " V - Volts", ""},
  };
  for (const auto& c : cases) {
    Record r = flat_record();
    r.in_units = c.in;
    r.out_units = c.out;
    const std::string gain = field(GraphReadout(r).describe(520, 355), "gain");
    EXPECT_EQ(gain, std::string("1500") + (*c.unit ? " " : "") + c.unit) << c.in;
  }
}

TEST(GraphReadout, TheGraphsQuestionNamesItsAnswers) {
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from(""), {});
  const Record r = flat_record();
  platform::scripted::run_program(p, [&](platform::Platform& pl) { draw_response_graph(pl, r); });
  EXPECT_EQ(p.wait_hint_at_end(), "Type n and press Enter for the next file; Enter alone ends");
  EXPECT_EQ(p.pointer_readout(), nullptr); // registered only while the question waits
}

} // namespace
} // namespace zephran
