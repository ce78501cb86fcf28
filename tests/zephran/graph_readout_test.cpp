// The pointer over the response graph in its units: the labelled grid lines
// read the values their labels give (taken from the drawing itself), points
// between them the values of the axes' scales, nothing outside the plot, and
// the gain's unit from the record's units.
#include <cmath>
#include <cstdio>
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

TEST(GraphReadout, GridLinesReadWhatTheirLabelsSay) {
  const Record r = flat_record();
  const GraphReadout readout(level_offset_for(max_log_gain(r)), r);
  int frequency_lines = 0, level_lines = 0, phase_lines = 0;
  for (const Label& l : graph_labels(r)) {
    const int value = std::atoi(l.text.c_str());
    if (l.y == 660 && l.text != "log f") { // under its vertical line, 17 pixels left
      const std::string words = readout.describe(l.x + 17, 300);
      ASSERT_EQ(words.rfind("f = ", 0), 0u) << words;
      EXPECT_DOUBLE_EQ(std::stod(words.substr(4)), std::pow(10.0, value)) << words;
      EXPECT_DOUBLE_EQ(std::stod(field(words, "(period")), std::pow(10.0, -value)) << words;
      ++frequency_lines;
    } else if (l.x == 90) { // above its level line, 11 pixels up
      const std::string gain = field(readout.describe(500, l.y + 11), "gain");
      EXPECT_DOUBLE_EQ(std::stod(gain), std::pow(10.0, value)) << gain;
      EXPECT_EQ(gain.substr(gain.find(' ') + 1), "V/(M/S)");
      ++level_lines;
    } else if (l.x == 925 && l.text != "Phase" && l.text != " *PI") {
      EXPECT_EQ(field(readout.describe(500, l.y + 11), "phase"),
                std::to_string(value) + ".00 \u03c0");
      ++phase_lines;
    }
  }
  EXPECT_EQ(frequency_lines, 9);
  EXPECT_EQ(level_lines, 7);
  EXPECT_EQ(phase_lines, 7);
}

TEST(GraphReadout, PointsInWords) {
  const Record r = flat_record();
  const GraphReadout readout(2, r);
  const struct {
    double x, y;
    const char* words;
  } cases[] = {
      {520, 355, "f = 1 Hz (period 1 s), gain 10 V/(M/S), phase -3.00 \u03c0"},
      {460, 55, "f = 0.251 Hz (period 3.98 s), gain 10000 V/(M/S), phase 0.00 \u03c0"},
      {920, 626, "f = 10000 Hz (period 0.0001 s), gain 0.0195 V/(M/S), phase -5.71 \u03c0"},
      {120, 655, "f = 0.0001 Hz (period 10000 s), gain 0.01 V/(M/S), phase -6.00 \u03c0"},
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
    const std::string gain = field(GraphReadout(2, r).describe(520, 355), "gain");
    EXPECT_EQ(gain, std::string("10") + (*c.unit ? " " : "") + c.unit) << c.in;
  }
  EXPECT_EQ(unit_symbol("  M/S**2 - Acceleration"), "M/S**2");
  EXPECT_EQ(unit_symbol("   "), "");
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
