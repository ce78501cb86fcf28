// The impulse response drawn with the mouse in the filter time panel.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/filters/time_entry.h"
#include "tealwave/shell/program.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;

/// The layout values of a desktop of this height.
struct Layout {
  ScriptedPlatform p{Script{}, {}};
  tealwave::State s{p};
  explicit Layout(int height) {
    s.screen_height = height;
    s.scale = std::min(height / 250, 4);
    tealwave::compute_layout(s);
  }
};

/// One drawing on a desktop of the given height; the script holds the mouse.
struct Drawing {
  ScriptedPlatform p;
  tealwave::State s{p};
  int status = -1;

  Drawing(const std::string& script, int height = 1024)
      : p(Script::from(script), {{0, 0, 1280, height}, "", 50}) {
    s.screen_height = height;
    s.scale = std::min(height / 250, 4);
    tealwave::compute_layout(s);
    s.background_colour = tealwave::plot_background;
    s.filter_response.fill(99.0); // cleared by the drawing
    status = platform::scripted::run_program(
        p, [this](platform::Platform&) { tealwave::draw_time_filter(s); });
  }

  /// Indices of the non-zero samples of the response.
  std::vector<int> non_zero() const {
    std::vector<int> found;
    for (int i = 0; i < 256; ++i)
      if (s.filter_response[i] != 0.0)
        found.push_back(i);
    return found;
  }

  /// Lines of the stroke: draw_box lines that are neither vertical nor the axis.
  std::vector<std::string> stroke_lines() const {
    std::vector<std::string> lines;
    const std::string axis = "draw_box " + std::to_string(s.time_origin) + " " +
                             std::to_string(s.filter_middle) + " " +
                             std::to_string(s.time_origin + 128 * s.scale) + " " +
                             std::to_string(s.filter_middle) + " 0";
    for (const std::string& line : p.transcript()) {
      double x1, y1, x2, y2;
      int kind;
      if (std::sscanf(line.c_str(), "draw_box %lf %lf %lf %lf %d", &x1, &y1, &x2, &y2, &kind) ==
              5 &&
          kind == 0 && x1 != x2 && line != axis)
        lines.push_back(line);
    }
    return lines;
  }
};

// Scale 4 (a 1024-pixel-high desktop): drawn sample d lies at x = 76 + 2 d,
// the middle mark (sample 128) at 332, filter_middle at y = 512, the plot
// area from y = 392 to 632.
int x_of(int d) { return 76 + 2 * d; }

TEST(TimeEntry, PreparesThePanelWithAxisAndMiddleMark) {
  Drawing d("click 332 502\n");
  ASSERT_EQ(d.status, 0);
  const auto& t = d.p.transcript();
  const auto clear = std::find(t.begin(), t.end(), "draw_box 72 392 592 632 128");
  const auto mark = std::find(t.begin(), t.end(), "draw_box 332 392 332 632 0");
  ASSERT_NE(clear, t.end());
  ASSERT_NE(mark, t.end());
  EXPECT_LT(clear, mark);
  EXPECT_EQ(*(clear - 1), "set_colour_rgb 0xD0E8E8");
  EXPECT_EQ(*(clear + 1), "set_colour 0");
  EXPECT_NE(std::find(t.begin(), t.end(), "draw_box 76 512 588 512 0"), t.end()); // the axis
}

TEST(TimeEntry, PressWithoutMovingGivesOneSampleAndNoLine) {
  Drawing d("click " + std::to_string(x_of(50)) + " 500\n");
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.non_zero(), std::vector<int>{50 + 128});
  EXPECT_EQ(d.s.filter_response[178], 12.0);
  EXPECT_TRUE(d.stroke_lines().empty());
}

TEST(TimeEntry, StrokeAtTheMiddleMarkIsAPureGain) {
  for (int height : {1024, 768}) {
    // 10 pixels above filter_middle, at the mark (time_centre).
    const Layout probe(height);
    const int x = probe.s.time_centre, y = probe.s.filter_middle - 10;
    Drawing d("press " + std::to_string(x) + " " + std::to_string(y) + "\nrelease\n", height);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.non_zero(), std::vector<int>{0}) << height;
    EXPECT_EQ(d.s.filter_response[0], 10.0) << height;
  }
}

TEST(TimeEntry, SamplesLeftOfTheMarkBecomeNegativeTimes) {
  // From drawn sample 100 to 160, one sample per step, 32 pixels up.
  Drawing d("drag " + std::to_string(x_of(100)) + " 480 " + std::to_string(x_of(160)) +
            " 480 60\n");
  ASSERT_EQ(d.status, 0);
  std::vector<int> expected;
  for (int i = 0; i <= 32; ++i)
    expected.push_back(i);
  for (int i = 228; i <= 255; ++i)
    expected.push_back(i);
  EXPECT_EQ(d.non_zero(), expected);
  for (int i : expected)
    EXPECT_EQ(d.s.filter_response[i], 32.0) << i;
  EXPECT_EQ(d.stroke_lines().size(), 60u);
}

TEST(TimeEntry, SkippedSamplesAreInterpolated) {
  // A jump from drawn sample 10 at value 0 to sample 14 at value 8.
  Drawing d("mouse " + std::to_string(x_of(10)) + " 512 1\nmouse " + std::to_string(x_of(14)) +
            " 504 1\nrelease\n");
  ASSERT_EQ(d.status, 0);
  const double expected[] = {0, 2, 4, 6, 8};
  for (int m = 0; m < 5; ++m)
    EXPECT_EQ(d.s.filter_response[138 + m], expected[m]) << 10 + m;
  EXPECT_EQ(d.non_zero(), (std::vector<int>{139, 140, 141, 142}));
  EXPECT_EQ(d.stroke_lines(), std::vector<std::string>{"draw_box 96 512 104 504 0"});
}

TEST(TimeEntry, StrokeOnlyMovesRightAndCountsTheReleasePosition) {
  Drawing d("mouse " + std::to_string(x_of(50)) + " 500 1\n" + // 12
            "mouse " + std::to_string(x_of(60)) + " 490 1\n" + // 22
            "mouse " + std::to_string(x_of(55)) + " 400 1\n" + // left: ignored
            "mouse " + std::to_string(x_of(60)) + " 392 1\n" + // at it: ignored
            "mouse " + std::to_string(x_of(70)) + " 502 0\n"); // the release counts: 10
  ASSERT_EQ(d.status, 0);
  const tealwave::Signal& r = d.s.filter_response;
  EXPECT_EQ(r[50 + 128], 12.0);
  EXPECT_EQ(r[55 + 128], 17.0);
  EXPECT_EQ(r[60 + 128], 22.0);
  EXPECT_EQ(r[65 + 128], 16.0);
  EXPECT_EQ(r[70 + 128], 10.0);
  EXPECT_EQ(d.non_zero().size(), 21u);
  EXPECT_EQ(d.stroke_lines().size(), 2u);
}

TEST(TimeEntry, HeightsAreClampedToThePlotArea) {
  for (int height : {1024, 768}) {
    const Layout probe(height);
    const int k = probe.s.scale;
    const int x = probe.s.time_origin + 10 * k; // drawn sample 20
    Drawing d("mouse " + std::to_string(x) + " 0 1\nmouse " + std::to_string(x + k) +
                  " 2000 1\nmouse " + std::to_string(x + 2 * k) + " 2000 0\n",
              height);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.s.filter_response[20 + 128], 30.0 * k) << height;
    EXPECT_EQ(d.s.filter_response[21 + 128], 0.0) << height;
    EXPECT_EQ(d.s.filter_response[22 + 128], -30.0 * k) << height;
    EXPECT_EQ(d.s.filter_response[24 + 128], -30.0 * k) << height;
  }
}

TEST(TimeEntry, OddScaleMapsHalfPixelSamples) {
  // Scale 3: samples 1.5 pixels apart from time_origin 57; drawn as reals.
  Drawing d("mouse 249 384 1\nmouse 250 384 1\nmouse 251 374 1\nrelease\n", 768);
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.non_zero(), std::vector<int>{1});
  EXPECT_EQ(d.s.filter_response[1], 10.0);
  EXPECT_EQ(d.stroke_lines(), std::vector<std::string>{"draw_box 249 384 250.5 374 0"});
}

TEST(TimeEntry, StartRules) {
  // Left of time_origin, at drawn sample 255, or without a button: no start.
  // A stroke from 254 reaches 255 and ends there while the button is held.
  Drawing d("mouse 70 500 1\nmouse 70 500 0\n"
            "mouse 586 500 1\nmouse 586 500 0\n"
            "mouse 300 500 0\n"
            "mouse 584 500 1\nmouse 586 480 1\nmouse 600 400 1\nmouse 600 400 0\n");
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.non_zero(), (std::vector<int>{126, 127}));
  EXPECT_EQ(d.s.filter_response[126], 12.0);
  EXPECT_EQ(d.s.filter_response[127], 32.0);
  EXPECT_EQ(d.p.remaining_lines(), 0u);
  EXPECT_EQ(d.p.transcript().back(), "mouse 600 400 0");
}

} // namespace
