// The canvas renderer: shapes, colours, text and the console land on the
// expected pixels of the canvas image.
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "canvas_test_support.h"
#include "platform/canvas/palette.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

using tz_test::count_colour;
using tz_test::ink_box;
using tz_test::rgb_at;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

// Gives each test a fresh 200 by 150 canvas. Drawing goes to display, the canvas model, and the
// pixels are read back through renderer.
class CanvasTest : public testing::Test {
protected:
  void SetUp() override {
    display = std::make_unique<tz_test::PaintedCanvas>();
    renderer = &display->renderer;
    display->open_window(200, 150, "test");
  }
  const QImage& image() const { return renderer->image(); }

  std::unique_ptr<tz_test::PaintedCanvas> display;
  // Points into the object display owns, so it must be set again if display is ever replaced.
  platform::qt::CanvasRenderer* renderer = nullptr;
};

TEST_F(CanvasTest, OpenWindowSizesAndClearsTheCanvas) {
  // Ink is put down first, so that the empty ink box below proves the canvas was cleared and not
  // merely resized.
  display->fill_rectangle(0, 0, 50, 50);
  display->open_window(320, 240, "other");
  EXPECT_EQ(image().size(), QSize(320, 240));
  EXPECT_TRUE(ink_box(image()).isEmpty());
}

TEST_F(CanvasTest, ClearWindowWorksBeforeOpenWindow) {
  // A separate canvas is needed because SetUp has already opened a window on the shared one.
  auto fresh = std::make_unique<tz_test::PaintedCanvas>();
  fresh->clear_window();
  const QImage& canvas = fresh->image();
  EXPECT_EQ(canvas.size(),
            QSize(platform::canvas::default_canvas_width, platform::canvas::default_canvas_height));
  EXPECT_EQ(rgb_at(canvas, 10, 10), white);
}

TEST_F(CanvasTest, PaletteColoursLandOnTheCanvas) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    display->set_colour(i);
    // Each colour gets its own ten-pixel column and is sampled near the middle, away from the
    // edges. Index 15 spans x 150 to 159, still inside the 200-pixel canvas.
    display->fill_rectangle(i * 10, 0, i * 10 + 9, 9);
    EXPECT_EQ(rgb_at(image(), i * 10 + 5, 5), expected[i]) << "palette index " << i;
  }
}

TEST_F(CanvasTest, PackedColoursHaveRedInTheLowByte) {
  // 0x123456 holds blue 0x12, green 0x34 and red 0x56, so it reads back as 0x563412. Grey or
  // symmetric values would not show swapped channels.
  const struct {
    std::uint32_t packed;
    std::uint32_t rgb;
  } cases[] = {
      {0xD0E8E8, 0xE8E8D0}, {0x0000FF, 0xFF0000}, {0xFF0000, 0x0000FF}, {0x123456, 0x563412}};
  for (const auto& c : cases) {
    display->set_colour_rgb(c.packed);
    display->fill_rectangle(20, 20, 30, 30);
    EXPECT_EQ(rgb_at(image(), 25, 25), c.rgb) << std::hex << c.packed;
  }
}

TEST_F(CanvasTest, LinesAndBoxesCoverTheExpectedPixels) {
  using Draw = void (platform::canvas::Canvas::*)(double, double, double, double);
  // The three drawing calls share one signature, so member pointers let a single loop run them
  // all.
  constexpr Draw line = &platform::canvas::Canvas::draw_line;
  constexpr Draw outline = &platform::canvas::Canvas::draw_rectangle;
  constexpr Draw filled = &platform::canvas::Canvas::fill_rectangle;
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    Draw draw;
    int width;
    // Both end points are drawn, so a line from 10 to 30 is 21 pixels wide, not 20.
    QRect ink;    // every pixel that is drawn lies in here
    QRect solid;  // and every pixel in here is drawn
    QRect hollow; // and none in here (outline interior)
  };
  // A width of 3 adds one pixel on each side, also past the ends: 10 to 30 becomes 9 to 31, 23
  // pixels. For width 2 the ink reaches row 9 but solid starts at row 10, so row 9 need not be
  // fully covered. Reals are rounded: 10.4 to 10 and 20.5 to 21, which makes 12 columns.
  const Case cases[] = {
      {"horizontal line", 10, 20, 30, 20, line, 1, QRect(10, 20, 21, 1), QRect(10, 20, 21, 1),
       QRect()},
      {"line drawn backwards", 30, 20, 10, 20, line, 1, QRect(10, 20, 21, 1), QRect(10, 20, 21, 1),
       QRect()},
      {"vertical line, width 2", 15, 10, 15, 40, line, 2, QRect(14, 9, 2, 32), QRect(14, 10, 2, 31),
       QRect()},
      {"horizontal line, width 3", 10, 20, 30, 20, line, 3, QRect(9, 19, 23, 3),
       QRect(9, 19, 23, 3), QRect()},
      {"reals round to the nearest pixel", 10.4, 20.6, 20.5, 20.6, line, 1, QRect(10, 21, 12, 1),
       QRect(10, 21, 12, 1), QRect()},
      {"outline", 10, 10, 30, 40, outline, 1, QRect(10, 10, 21, 31), QRect(),
       QRect(11, 11, 19, 29)},
      {"outline, width 3", 10, 10, 30, 40, outline, 3, QRect(9, 9, 23, 33), QRect(),
       QRect(12, 12, 17, 27)},
      {"filled box given by its far corner first", 30, 40, 10, 10, filled, 1, QRect(10, 10, 21, 31),
       QRect(10, 10, 21, 31), QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ink left from the previous case would widen the ink box, so the canvas is cleared each time.
    display->clear_window();
    display->set_colour(4);
    display->set_line_width(c.width);
    ((*display).*(c.draw))(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(ink_box(image()), c.ink);
    // A default QRect is null and means this case has no such check.
    if (!c.solid.isNull()) {
      // A count equal to the area proves there are no gaps and no blended pixels, since only the
      // exact colour counts.
      EXPECT_EQ(count_colour(image(), 0xAA0000, c.solid), c.solid.width() * c.solid.height());
    }
    if (!c.hollow.isNull()) {
      EXPECT_EQ(count_colour(image(), white, c.hollow), c.hollow.width() * c.hollow.height());
    }
  }
}

// The ink box of an outline would still be right if an edge had gaps, so each edge is counted
// here. Corners belong to two edges and are counted in both.
TEST_F(CanvasTest, OutlineEdgesAreComplete) {
  display->set_colour(0);
  display->draw_rectangle(10, 10, 30, 40);
  EXPECT_EQ(count_colour(image(), 0, QRect(10, 10, 21, 1)), 21); // top
  EXPECT_EQ(count_colour(image(), 0, QRect(10, 40, 21, 1)), 21); // bottom
  EXPECT_EQ(count_colour(image(), 0, QRect(10, 10, 1, 31)), 31); // left
  EXPECT_EQ(count_colour(image(), 0, QRect(30, 10, 1, 31)), 31); // right
}

TEST_F(CanvasTest, DiagonalLineHitsEveryPixelOfTheDiagonal) {
  display->set_colour(0);
  display->draw_line(10, 10, 20, 20);
  for (int i = 10; i <= 20; ++i)
    EXPECT_EQ(rgb_at(image(), i, i), 0u) << i;
  // Eleven points lie on the diagonal from 10 to 20, so a total of 11 means no further black pixel
  // beside it.
  EXPECT_EQ(count_colour(image(), 0, image().rect()), 11);
}

TEST_F(CanvasTest, TextSitsWithItsTopLeftCornerAtThePoint) {
  display->open_window(400, 200, "text");
  for (const char* family : {"Times New Roman", "Arial", "Courier"}) {
    SCOPED_TRACE(family);
    display->clear_window();
    display->set_font(family);
    display->set_font_size(30); // 40 pixels
    display->draw_text(50, 30, "H");
    const QRect ink = ink_box(image());
    ASSERT_FALSE(ink.isEmpty());
    // A capital H stands on the baseline, which lies one ascent below y, and
    // is about 0.65 to 0.72 of the 40-pixel em high.
    const QFontMetricsF metrics(platform::qt::face_font(platform::canvas::face_of(family),
                                                        platform::canvas::pixel_size_of_points(30)),
                                &image());
    // QRect's bottom is the last inked row, so the baseline is one below it.
    EXPECT_NEAR(ink.bottom() + 1, 30 + metrics.ascent(), 1.5);
    EXPECT_GE(ink.height(), 25);
    EXPECT_LE(ink.height(), 30);
    // A glyph may start a little to the right of its origin, by an amount that depends on the
    // font, but must not reach left of it.
    EXPECT_GE(ink.left(), 50);
    EXPECT_LE(ink.left(), 56);
    EXPECT_GT(ink.top(), 30);
  }
}

TEST_F(CanvasTest, CourierIsFixedPitchAndArialIsNot) {
  display->open_window(400, 100, "pitch");
  // Returns the last inked column of text drawn at x 10, which stands for the text's width as the
  // start is fixed.
  auto right_edge = [&](const char* family, const char* text) {
    display->clear_window();
    display->set_font(family);
    display->set_font_size(12);
    display->draw_text(10, 10, text);
    return ink_box(image()).right();
  };
  // Equal advances still leave a few pixels of difference, because the ink of i and m fills its
  // cell differently.
  EXPECT_NEAR(right_edge("Courier", "iiiiiiiiii"), right_edge("Courier", "mmmmmmmmmm"), 4);
  EXPECT_GT(right_edge("Arial", "mmmmmmmmmm") - right_edge("Arial", "iiiiiiiiii"), 40);
}

TEST_F(CanvasTest, TextOfSizeZeroOrLessDrawsNothing) {
  for (int size : {0, -3}) {
    display->set_font_size(size);
    display->draw_text(20, 20, "nothing");
  }
  EXPECT_TRUE(ink_box(image()).isEmpty());
}

TEST_F(CanvasTest, SavePngWritesTheCanvas) {
  QTemporaryDir dir;
  display->set_colour(9);
  display->fill_rectangle(5, 5, 60, 40);
  const std::string path = dir.filePath("canvas.png").toStdString();
  ASSERT_TRUE(display->save_png(path));
  // The image read from the file may have another pixel format, so same_pixels converts both
  // before comparing.
  EXPECT_TRUE(tz_test::same_pixels(QImage(QString::fromStdString(path)), image()));
  // The folder does not exist, so saving must report failure through its result.
  EXPECT_FALSE(display->save_png(dir.filePath("missing/canvas.png").toStdString()));
}

} // namespace
