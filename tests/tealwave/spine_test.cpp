/*
 * Checks the geometry of the screen and the way clicks become panels. The layout test sets a
 * screen height, derives the scale and calls compute_layout; the others play scripted clicks
 * through the platform and look at the recorded calls or at the panel chosen. The last test runs a
 * whole session up to the click that ends it.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/shell/program.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;
using tealwave::Panel;

// The integer division makes the scale the number of whole 250s in the height, at most 4: 768
// gives 3, and 1440 gives 4 instead of 5. The layout depends on the scale, so it is computed last.
tealwave::State layout_for(ScriptedPlatform& p, int height) {
  tealwave::State s(p);
  s.screen_height = height;
  s.scale = std::min(height / 250, 4);
  tealwave::compute_layout(s);
  return s;
}

TEST(Layout, EdgeCasesOfTheScale) {
  ScriptedPlatform p(Script{}, {});
  struct Case {
    int height, scale, frame_left, column_split, frame_right, frame_bottom;
  };
  // The frame starts at half of what the scaled 250 leaves over, (768 - 3 * 250) / 2 = 9, and
  // measures 320 by 240 units of the scale: 9 + 960 = 969 and 9 + 720 = 729. Height 500 leaves
  // nothing over, so its frame starts at 0.
  const Case cases[] = {
      {768, 3, 9, 489, 969, 729},   {1440, 4, 220, 860, 1500, 1180}, {1024, 4, 12, 652, 1292, 972},
      {480, 1, 115, 275, 435, 355}, {500, 2, 0, 320, 640, 480},      {600, 2, 50, 370, 690, 530},
  };
  for (const Case& c : cases) {
    const tealwave::State s = layout_for(p, c.height);
    EXPECT_EQ(s.scale, c.scale) << c.height;
    EXPECT_EQ(s.frame_left, c.frame_left) << c.height;
    EXPECT_EQ(s.frame_top, c.frame_left) << c.height;
    EXPECT_EQ(s.column_split, c.column_split) << c.height;
    EXPECT_EQ(s.frame_right, c.frame_right) << c.height;
    EXPECT_EQ(s.frame_bottom, c.frame_bottom) << c.height;
  }
  const tealwave::State s = layout_for(p, 768);
  const int L = 9, k = 3;
  EXPECT_EQ(s.time_origin, L + 16 * k);
  EXPECT_EQ(s.zoom_left, L + 45 * k);
  EXPECT_EQ(s.time_centre, L + 80 * k);
  EXPECT_EQ(s.freq_origin, L + 176 * k);
  EXPECT_EQ(s.freq_right, L + 305 * k);
  EXPECT_EQ(s.filter_plot_top, L + 95 * k);
  EXPECT_EQ(s.filter_middle, L + 125 * k);
  EXPECT_EQ(s.output_plot_top, L + 170 * k);
  EXPECT_EQ(s.output_plot_bottom, L + 230 * k);
}

TEST(StartScreen, TitleAndFrameAtScaleThree) {
  ScriptedPlatform p(Script::from("click 500 300\n"), {{0, 0, 1366, 768}, "", 50});
  platform::scripted::run_program(p, &tealwave::run);
  const auto& t = p.transcript();
  auto has = [&](const std::string& line) {
    return std::find(t.begin(), t.end(), line) != t.end();
  };
  EXPECT_TRUE(has("draw_text 114 69 \"TEALWAVE\""));
  EXPECT_TRUE(has("draw_box 9 9 969 729 64"));
  EXPECT_TRUE(has("set_font_size 72"));
  EXPECT_TRUE(has("open_window 978 738 \"Tealwave\""));
  // The click waits for the release after a pause of 165.
  const auto press = std::find(t.begin(), t.end(), "mouse 500 300 1");
  ASSERT_NE(press, t.end());
  EXPECT_EQ(*(press + 1), "pause 165");
  EXPECT_EQ(*(press + 2), "mouse 500 300 0");
}

TEST(StartScreen, FontAndLineWidthByScale) {
  struct Case {
    int height;
    const char* font_size;
    bool thin;
  };
  // These heights give the scales 4, 3, 2 and 1; the line width is set to 1 only for the last two.
  const Case cases[] = {{1024, "set_font_size 12", false},
                        {768, "set_font_size 10", false},
                        {600, "set_font_size 8", true},
                        {480, "set_font_size 4", true}};
  for (const Case& c : cases) {
    ScriptedPlatform p(Script::from("click 500 300\n"), {{0, 0, 1280, c.height}, "", 50});
    platform::scripted::run_program(p, &tealwave::run);
    const auto& t = p.transcript();
    // This finds the release, not the press: the font calls follow directly once the button is up.
    const auto press = std::find(t.begin(), t.end(), "mouse 500 300 0");
    ASSERT_NE(press, t.end());
    EXPECT_EQ(*(press + 1), "set_font \"Arial\"");
    EXPECT_EQ(*(press + 2), c.font_size) << c.height;
    EXPECT_EQ(*(press + 3) == "set_line_width 1", c.thin) << c.height;
  }
}

TEST(StartScreen, TooSmallDesktopEndsAfterTheClick) {
  // 240 / 250 is 0, so no scale fits. The program still waits for the click and then ends with
  // status 0, before a font size is set.
  ScriptedPlatform p(Script::from("click 100 100\n"), {{0, 0, 300, 240}, "", 50});
  EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0);
  const auto& t = p.transcript();
  EXPECT_EQ(t.back(), "end_program");
  EXPECT_EQ(*(t.end() - 2), "set_font \"Arial\"");
}

// wait_panel_click and the dispatch, on a scale-3 layout (frame_left 9).
struct PanelClick : ::testing::Test {
  /// The panel a click chose, or nothing when the click was not taken.
  std::optional<Panel> choice_for(double x, double y) {
    ScriptedPlatform p(Script::from("click " + std::to_string(x) + " " + std::to_string(y) + "\n"),
                       {{0, 0, 1366, 768}, "", 50});
    const tealwave::State s = layout_for(p, 768);
    // Assigned only if wait_panel_click returns. When a press is ignored the script runs out
    // instead and this stays empty, which differs from Panel::none, a click that was taken but
    // lies on no panel.
    std::optional<Panel> chosen;
    platform::scripted::run_program(
        p, [&](platform::Platform&) { chosen = tealwave::wait_panel_click(s); });
    return chosen;
  }
};

TEST_F(PanelClick, MapsPositionsToPanels) {
  using enum Panel;
  // The choice counts along the rows, two panels to a row, so (978, 300) in row 1 and column 978 /
  // 489 = 2 is number 1 + 2 * 1 + 2 = 5, output_signal. At (978, 600) the sum is 7 and no panel is
  // left.
  struct Case {
    double x, y;
    Panel choice;
  };
  // Rows are 75 k apart from input_row_top 54, columns column_split 489
  // apart from 0; a click right of the canvas counts a column further on.
  const Case cases[] = {
      {100, 100, input_signal},
      {600, 100, input_spectrum},
      {100, 300, filter_response},
      {600, 300, filter_spectrum},
      {100, 600, output_signal},
      {900, 700, output_spectrum},
      {488, 100, input_signal},
      {489, 100, input_spectrum},
      {600, 30, none},
      {100, 30, none},
      {100, 729, none},
      {977, 100, input_spectrum},
      {978, 100, filter_response},
      {978, 300, output_signal},
      {978, 600, none},
      {10, 10, none},
      {100, 278, input_signal},
      {100, 279, filter_response},
      {100, 503, filter_response},
      {100, 504, output_signal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choice_for(c.x, c.y), c.choice) << c.x << "," << c.y;
    ScriptedPlatform p(Script{}, {});
    EXPECT_EQ(tealwave::panel_at(layout_for(p, 768), static_cast<int>(c.x), static_cast<int>(c.y)),
              c.choice)
        << c.x << "," << c.y;
  }
}

TEST_F(PanelClick, PressOnTheFrameEdgeIsIgnored) {
  // A press on frame_left or frame_top is not taken: the loop waits on.
  EXPECT_EQ(choice_for(9, 100), std::nullopt);
  EXPECT_EQ(choice_for(100, 9), std::nullopt);
}

TEST(MainLoop, PanelSixEndsAndOtherClicksDoNothing) {
  // Start screen, the first file and its full-width view, then the header
  // band, the left edge, and panel 6.
  const std::string signal = std::string(TZ_SOURCE_DIR) + "/examples/data/quake.sig";
  ScriptedPlatform p(Script::from("click 500 300\nfile " + signal +
                                  "\nclick 500 300\nclick 600 30\nclick 9 300\nclick 900 700\n"),
                     {{0, 0, 1366, 768}, "", 50});
  EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0);
  EXPECT_EQ(p.transcript().back(), "end_program");
  // No lines left over means that the clicks without effect were read too and the session ended on
  // the last one, not earlier.
  EXPECT_EQ(p.remaining_lines(), 0u);
}

} // namespace
