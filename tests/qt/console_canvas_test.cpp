// The console on the canvas: position, line ends, print zones, numbers and
// scrolling at the bottom.
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "canvas_test_support.h"
#include "platform/console.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

using tz_test::ink_box;
using tz_test::same_pixels;

namespace {

class ConsoleCanvasTest : public testing::Test {
protected:
  void SetUp() override {
    display = std::make_unique<tz_test::PaintedCanvas>();
    renderer = &display->renderer;
    ASSERT_NE(renderer, nullptr);
    display->open_window(400, 300, "console");
    display->set_font("Courier");
    display->set_font_size(10);
  }
  QPointF position() const { return QPointF(display->console_x(), display->console_y()); }
  /// Width of one character of the console's fixed-pitch font.
  double char_width() const { return display->print_zone_pixels() / platform::print_zone_width; }

  std::unique_ptr<tz_test::PaintedCanvas> display;
  platform::qt::CanvasRenderer* renderer = nullptr;
};

TEST_F(ConsoleCanvasTest, StartsAtTheTopLeftAfterClearWindow) {
  display->set_console_position(100, 100);
  display->clear_window();
  EXPECT_EQ(position(),
            QPointF(platform::canvas::console_margin, platform::canvas::console_margin));
  display->console_print("abc", true);
  EXPECT_EQ(position().x(), platform::canvas::console_margin);
}

TEST_F(ConsoleCanvasTest, TextMovesThePositionAndALineEndReturnsToTheMargin) {
  display->set_console_position(30, 20);
  display->console_print("ab", false);
  EXPECT_NEAR(position().x(), 30 + 2 * char_width(), 0.01);
  EXPECT_EQ(position().y(), 20);
  display->console_print("cd", true);
  const int line = display->console_line_height();
  // The next line starts at the console's left edge, not where the
  // position was set.
  EXPECT_EQ(position(), QPointF(platform::canvas::console_margin, 20 + line));
  // One line of 10-point (13.3-pixel) text.
  EXPECT_GE(line, 14);
  EXPECT_LE(line, 20);
  const QRect ink = ink_box(renderer->image());
  EXPECT_GE(ink.left(), 30);
  EXPECT_GE(ink.top(), 20);
  EXPECT_LT(ink.bottom(), 20 + line);
}

TEST_F(ConsoleCanvasTest, ZonesAreFourteenCharactersFromTheMargin) {
  // Courier at 10 points (13 pixels): "0" is 0.6 em wide.
  EXPECT_NEAR(char_width(), 0.6 * 13, 0.05);
  const struct {
    const char* before;
    int zone_column; // column where the next item starts
  } cases[] = {{"", 14},
               {"abc", 14},
               {"abcdefghijklm", 14},
               {"abcdefghijklmn", 28},
               {"abcdefghijklmnopq", 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    display->set_console_position(50, 40);
    display->console_print(c.before, false);
    display->console_print_zone();
    EXPECT_NEAR(position().x(), 50 + c.zone_column * char_width(), 0.01);
  }
}

TEST_F(ConsoleCanvasTest, NumbersPrintAsTheirConsoleText) {
  display->console_print_number(-12.25);
  const double after_number = position().x();
  const QImage printed = renderer->image();

  auto reference = std::make_unique<tz_test::PaintedCanvas>();
  reference->open_window(400, 300, "reference");
  reference->set_font("Courier");
  reference->set_font_size(10);
  reference->console_print("-12.25 ", false);
  EXPECT_TRUE(same_pixels(printed, reference->image()));
  EXPECT_NEAR(after_number, platform::canvas::console_margin + 7 * char_width(), 0.01);
}

TEST_F(ConsoleCanvasTest, ScrollsTheCanvasUpByOneLineAtTheBottom) {
  display->open_window(200, 100, "scroll");
  const int line = display->console_line_height();
  display->set_colour(4);
  display->fill_rectangle(10, 40, 30, 45);
  display->set_colour(0);
  display->set_console_position(4, 100 - line);
  display->console_print("last", true); // the line end alone does not scroll
  EXPECT_EQ(position().y(), 100);
  const QImage before = renderer->image();

  display->console_print("next", false);
  const QImage& after = renderer->image();
  EXPECT_EQ(position().y(), 100 - line);
  // Everything moved up by one line; the bottom line holds only the new text.
  EXPECT_EQ(after.copy(0, 0, 200, 100 - 2 * line), before.copy(0, line, 200, 100 - 2 * line));
  EXPECT_EQ(tz_test::rgb_at(after, 20, 40 - line), 0xAA0000u);
  EXPECT_EQ(tz_test::rgb_at(after, 20, 46 - line), 0xFFFFFFu);
  const QRect bottom_ink = ink_box(after, 0xFFFFFF, QRect(0, 100 - line, 200, line));
  EXPECT_FALSE(bottom_ink.isEmpty());
  EXPECT_EQ(after.copy(0, 100 - 2 * line, 200, line), before.copy(0, 100 - line, 200, line));
}

TEST_F(ConsoleCanvasTest, ALongListingKeepsItsLastLinesOnTheCanvas) {
  display->open_window(200, 100, "listing");
  const int line = display->console_line_height();
  for (int i = 0; i < 40; ++i) {
    display->console_print("line", false);
    display->console_print_number(i);
    display->console_print("", true);
    EXPECT_LE(position().y(), 100);
  }
  // The last line printed stands in the bottom line of the canvas.
  EXPECT_FALSE(ink_box(renderer->image(), 0xFFFFFF, QRect(0, 100 - line, 200, line)).isEmpty());
}

TEST_F(ConsoleCanvasTest, ScrollingKeepsTheTopLineWhole) {
  // A canvas whose height is no whole number of lines below the margin: the
  // console scrolls by whole lines, and a line leaving at the top goes as a
  // whole, so the top rows never show the cut-off foot of a line.
  const int line = display->console_line_height();
  const int height = platform::canvas::console_margin + 6 * line + line / 2;
  display->open_window(200, height, "scroll");
  for (int i = 0; i < 40; ++i)
    display->console_print("Hg|#= line " + std::to_string(i), true);
  const QImage& canvas = renderer->image();
  EXPECT_TRUE(
      ink_box(canvas, 0xFFFFFF, QRect(0, 0, 200, platform::canvas::console_margin)).isEmpty());
  const QRect ink = ink_box(canvas);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.top(), platform::canvas::console_margin + line);
}

} // namespace
