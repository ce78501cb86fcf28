// The response graph: the amplitude scale, the frame and labels at their
// pixels, the amplitude curve that stops at the edges, the four phase rows,
// the text lines and the question.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/graph.h"
#include "zephran/record.h"

namespace zephran {
namespace {

TEST(Graph, LevelOffset) {
  struct Case {
    double max_log_amp;
    int level_offset;
  } const cases[] = {
      {0, 5}, {std::log10(1500.0), 2}, {0.949, 5}, {0.951, 4}, {-0.049, 5}, {-0.051, 6}, {9.5, -4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(level_offset_for(c.max_log_amp), c.level_offset) << c.max_log_amp;

  Record flat; // no roots: the gain is a0 * sens_norm everywhere
  flat.freq_factor = two_pi;
  flat.a0 = 1;
  flat.sens_norm = 1;
  EXPECT_EQ(level_offset_for(max_log_gain(flat)), 5);
  flat.sens_norm = 1500;
  EXPECT_EQ(level_offset_for(max_log_gain(flat)), 2);
  flat.sens_norm = 0; // no positive gain: log10 is -inf and raises nothing
  EXPECT_EQ(max_log_gain(flat), -77777);
}

/// Two zeros at 0 and a pole pair at 1 Hz (rad/s): flat to velocity above
/// 1 Hz, falling by two decades a decade below.
Record velocity_record() {
  Record r;
  r.freq_factor = two_pi;
  r.groups.single_zeros = {0, 0};
  r.groups.pole_pairs = {{-4.44, -4.44}};
  r.a0 = 1;
  r.sens_norm = 1500;
  r.g_1hz = 0.5;
  r.station = " ST01";
  r.network = " TZ";
  r.in_units = " M/S - Velocity";
  r.out_units = " V - Volts";
  return r;
}

struct Segment {
  int colour = 0, width = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Drawing {
  std::vector<std::string> transcript;
  std::vector<Segment> segments;
  bool next_file = false;

  bool has(const std::string& line) const {
    for (const std::string& l : transcript)
      if (l == line)
        return true;
    return false;
  }
  std::vector<Segment> of_colour(int colour) const {
    std::vector<Segment> out;
    for (const Segment& s : segments)
      if (s.colour == colour)
        out.push_back(s);
    return out;
  }
};

Drawing draw(const Record& r, const std::string& answer = "") {
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from("type " + answer + "\n"),
                                         {});
  Drawing d;
  platform::scripted::run_program(
      p, [&](platform::Platform& pl) { d.next_file = draw_response_graph(pl, r); });
  d.transcript = p.transcript();
  int colour = -1, width = -1;
  for (const std::string& line : d.transcript) {
    Segment s;
    int kind = -1;
    if (std::sscanf(line.c_str(), "set_colour %d", &colour) == 1 ||
        std::sscanf(line.c_str(), "set_line_width %d", &width) == 1)
      continue;
    if (std::sscanf(line.c_str(), "draw_box %lf %lf %lf %lf %d", &s.x1, &s.y1, &s.x2, &s.y2,
                    &kind) == 5 &&
        kind == 0) {
      s.colour = colour;
      s.width = width;
      d.segments.push_back(s);
    }
  }
  return d;
}

TEST(Graph, FrameLabelsAndTexts) {
  const Drawing d = draw(velocity_record()); // largest gain 1500: level_offset 2
  for (const char* line : {
           "draw_text 136 660 \"log f\"",
           "draw_text 80 385 \"log\"",
           "draw_text 80 405 \" R\"",
           "draw_text 925 385 \"Phase\"",
           "draw_text 925 405 \" *PI\"",
           "draw_box 120 55 120 655 0",
           "draw_box 920 55 920 655 0",
           "draw_text 103 660 \"-4\"",
           "draw_text 503 660 \" 0\"",
           "draw_text 903 660 \" 4\"",
           "draw_box 120 55 920 55 0",
           "draw_box 120 655 920 655 0",
           "draw_text 90 44 \" 4\"",  // 6 - level_offset at the top line
           "draw_text 90 644 \"-2\"", // -level_offset at the bottom line
           "draw_text 925 44 \" 0\"",
           "draw_text 925 644 \"-6\"",
           "draw_text 340 25 \"Network:  TZ   Station:  ST01\"",
           "draw_text 120 693 \"IN:  M/S - Velocity.  OUT:  V - Volts\"",
           "draw_text 120 720 \"gain at 1 Hz is  750\"",
           "set_console_position 460 720",
           "console_print \" Type n for next or <cr> for end \"",
       })
    EXPECT_TRUE(d.has(line)) << line;
  // Nine vertical and seven horizontal grid lines in black, width 1.
  int grid = 0;
  for (const Segment& s : d.of_colour(0)) {
    EXPECT_EQ(s.width, 1);
    ++grid;
  }
  EXPECT_EQ(grid, 16);
}

TEST(Graph, AmplitudeCurveStopsAtTheEdges) {
  const Drawing d = draw(velocity_record());
  const std::vector<Segment> amplitude = d.of_colour(12);
  ASSERT_FALSE(amplitude.empty());
  EXPECT_LT(amplitude.size(), 800u); // the part below the bottom edge is not drawn
  for (const Segment& s : amplitude) {
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.x2, s.x1 + 1);
    EXPECT_GE(std::min(s.y1, s.y2), 55);
    EXPECT_LE(std::max(s.y1, s.y2), 655);
    EXPECT_FALSE(s.y1 == 655 && s.y2 == 655);
    EXPECT_FALSE(s.y1 == 55 && s.y2 == 55);
  }
  // The curve comes up from the bottom edge and runs to the right end.
  EXPECT_EQ(amplitude.front().y1, 655);
  EXPECT_GT(amplitude.front().y2, 55);
  EXPECT_EQ(amplitude.back().x2, 920);
  // Flat at 1500 above the corner: log10 1500 + 2 decades -> y = 655 - 517.6.
  EXPECT_EQ(amplitude.back().y2, 137);

  // A resonance that only the fine sweep meets rises above the top edge:
  // it is drawn to the edge, not beyond.
  Record peak;
  peak.freq_factor = two_pi;
  peak.groups.pole_pairs = {{-1e-7, two_pi * std::pow(10.0, 0.01)}}; // between two coarse points
  peak.a0 = 1;
  peak.sens_norm = 1;
  const std::vector<Segment> tip = draw(peak).of_colour(12);
  int at_top = 0;
  for (const Segment& s : tip) {
    EXPECT_GE(std::min(s.y1, s.y2), 55);
    at_top += s.y1 == 55 || s.y2 == 55;
  }
  EXPECT_EQ(at_top, 2);
}

TEST(Graph, FourPhaseRows) {
  const Record r = velocity_record();
  const Drawing d = draw(r);
  const std::vector<Segment> phase = d.of_colour(9);
  ASSERT_EQ(phase.size(), 4u * 800u);
  // At 0.0001 Hz the two zeros at 0 give almost +pi: above the area, so the
  // first row runs along the top edge and the row shifted by -2 pi is at 155.
  EXPECT_EQ(phase[0].y1, 55);
  EXPECT_EQ(phase[1].y1, 155);
  EXPECT_EQ(phase[2].y1, 355);
  EXPECT_EQ(phase[3].y1, 555);
  for (const Segment& s : phase) {
    EXPECT_EQ(s.width, 1);
    EXPECT_GE(std::min(s.y1, s.y2), 55);
    EXPECT_LE(std::max(s.y1, s.y2), 655);
  }
  // At 10000 Hz the phase is near 0: the first row at the top line.
  EXPECT_EQ(phase[phase.size() - 4].y2, 55);

  Record negative = r; // a negative sensitivity: pi more, 100 pixels higher
  negative.phase_offset = pi;
  const std::vector<Segment> shifted = draw(negative).of_colour(9);
  ASSERT_EQ(shifted.size(), phase.size());
  EXPECT_EQ(shifted[1].y1, 55);
  EXPECT_EQ(shifted[2].y1, 255);
  EXPECT_EQ(shifted[3].y1, 455);
  EXPECT_EQ(shifted[3].y2, phase[3].y2 - 100);
}

TEST(Graph, AnyTextAsksForTheNextFile) {
  const Record r = velocity_record();
  EXPECT_FALSE(draw(r, "").next_file);
  EXPECT_TRUE(draw(r, "n").next_file);
  EXPECT_TRUE(draw(r, "y").next_file);
}

} // namespace
} // namespace zephran
