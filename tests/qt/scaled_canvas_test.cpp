// The canvas at other scales: painted from the drawing operations since the
// last clear, so that a window of any size and device pixel ratio shows it
// sharply; the same picture whether it was kept up to date call by call or
// painted afresh; filled boxes drop what they cover; the three font names
// resolve to the Liberation fonts.
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "platform/canvas/palette.h"
#include "platform/qt/draw_ops.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

using tz_test::count_colour;
using tz_test::ink_box;
using tz_test::same_pixels;

namespace {

constexpr std::uint32_t red = 0xAA0000;

/// Pixels of painted outside device that are neither left as they were
/// (0xFF00FF) nor those of whole.
int painted_elsewhere_wrong(const QImage& painted, const QImage& whole, const QRect& device) {
  int wrong = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) {
      const std::uint32_t p = painted.pixel(x, y) & 0xFFFFFFu;
      if (!device.contains(x, y) && p != 0xFF00FF && p != (whole.pixel(x, y) & 0xFFFFFFu))
        ++wrong;
    }
  return wrong;
}

class ScaledCanvasTest : public testing::Test {
protected:
  void SetUp() override {
    display = std::make_unique<tz_test::PaintedCanvas>();
    renderer = &display->renderer;
    ASSERT_NE(renderer, nullptr);
    display->open_window(200, 150, "scaled");
  }
  /// A little of everything: boxes, lines level and slanted, text.
  void draw_sample() {
    display->set_colour(4);
    display->fill_rectangle(10, 10, 60, 40);
    display->set_colour(0);
    display->set_line_width(2);
    display->draw_rectangle(70, 10, 120, 40);
    display->set_line_width(1);
    display->draw_line(10, 50, 190, 50);
    for (int i = 0; i < 20; ++i)
      display->draw_line(10 + 9 * i, 90 + (i % 2) * 20, 19 + 9 * i, 90 + ((i + 1) % 2) * 20);
    display->set_font("Arial");
    display->set_font_size(12);
    display->draw_text(20, 120, "Sharp 123");
  }

  std::unique_ptr<tz_test::PaintedCanvas> display;
  platform::qt::CanvasRenderer* renderer = nullptr;
};

TEST_F(ScaledCanvasTest, BoxesAndLevelLinesCoverTheDevicePixelsOfTheirCanvasPixels) {
  const struct {
    double scale;
    QRect fill; // device pixels of the filled box 10..60 x 10..40
    QRect line; // of the level line 10..190 at 50, width 1
  } cases[] = {
      {2, QRect(QPoint(20, 20), QPoint(121, 81)), QRect(QPoint(20, 100), QPoint(381, 101))},
      {1.5, QRect(QPoint(15, 15), QPoint(91, 61)), QRect(QPoint(15, 75), QPoint(286, 76))},
      {1.25, QRect(QPoint(13, 13), QPoint(75, 50)), QRect(QPoint(13, 63), QPoint(238, 63))},
  };
  draw_sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const QImage picture = renderer->render(c.scale);
    EXPECT_EQ(picture.size(), QSize(qRound(200 * c.scale), qRound(150 * c.scale)));
    // Every pixel of the box, and none around it.
    EXPECT_EQ(count_colour(picture, red, c.fill), c.fill.width() * c.fill.height());
    EXPECT_EQ(count_colour(picture, red, c.fill.adjusted(-1, -1, 1, 1)),
              c.fill.width() * c.fill.height());
    EXPECT_EQ(ink_box(picture, 0xFFFFFF, c.line.adjusted(-3, -3, 3, 3)), c.line);
    EXPECT_EQ(count_colour(picture, 0, c.line), c.line.width() * c.line.height());
  }
}

TEST_F(ScaledCanvasTest, TextAndLinesScaleWithThePicture) {
  draw_sample();
  const QRect text_area(15, 115, 150, 30);
  const QRect ink1 = ink_box(renderer->image(), 0xFFFFFF, text_area);
  const QImage twice = renderer->render(2);
  const QRect ink2 = ink_box(twice, 0xFFFFFF, QRect(text_area.topLeft() * 2, text_area.size() * 2));
  ASSERT_FALSE(ink1.isEmpty());
  // Where the text lands at 96 dpi, doubled, within a pixel of antialiasing.
  EXPECT_NEAR(ink2.left(), 2 * ink1.left(), 2);
  EXPECT_NEAR(ink2.top(), 2 * ink1.top(), 2);
  EXPECT_NEAR(ink2.width(), 2 * ink1.width(), 3);
  EXPECT_NEAR(ink2.height(), 2 * ink1.height(), 3);
  // The slanted lines are painted smooth at the device resolution: shades
  // between black and white that the aliased canvas has none of, so the
  // picture is no copy of the canvas scaled up.
  const QRect zigzag(8, 88, 186, 26);
  auto shades = [](const QImage& image, const QRect& area) {
    const int all = area.width() * area.height();
    return all - count_colour(image, 0, area) - count_colour(image, 0xFFFFFF, area);
  };
  EXPECT_EQ(shades(renderer->image(), zigzag), 0);
  EXPECT_GT(shades(twice, QRect(zigzag.topLeft() * 2, zigzag.size() * 2)), 200);
  EXPECT_FALSE(same_pixels(twice, renderer->image().scaled(400, 300)));
}

TEST_F(ScaledCanvasTest, KeptPictureEqualsOnePaintedAfresh) {
  // The canvas image is kept up to date call by call, or, while a window
  // paints the list itself, painted when it is read (after reading it once
  // midway too); whatever the calls did, it must be what painting the list at
  // once gives.
  for (bool by_window : {false, true}) {
    SCOPED_TRACE(by_window ? "painted by a window" : "painted call by call");
    renderer->set_painted_by_window(by_window);
    display->clear_window();
    draw_sample();
    renderer->flush();
    static_cast<void>(renderer->image());
    display->set_colour(15);
    display->fill_rectangle(60, 60, 140, 140); // covers some, cuts others
    display->set_colour(0);
    display->set_font("Courier");
    display->set_font_size(10);
    display->set_console_position(4, 130);
    for (int i = 0; i < 4; ++i)
      display->console_print("line " + std::to_string(i), true); // scrolls at the bottom
    display->begin_input_line();
    display->show_input_line("typed and taken back", 0);
    display->erase_input_line();
    EXPECT_TRUE(same_pixels(renderer->image(), renderer->render(1)));
  }
}

TEST_F(ScaledCanvasTest, AnAreaPaintedAfreshIsThatAreaOfTheWholePicture) {
  // The window paints the areas that changed straight from the list, into
  // pixels that hold anything before; boxes over boxes are filled only where
  // they show. Each area must come out as in the picture painted whole, where
  // it cuts large text and smooth lines too, and nothing outside it changes.
  draw_sample();
  display->set_colour(15);
  display->fill_rectangle(40, 30, 100, 70); // over the boxes and the line
  display->set_colour(2);
  display->fill_rectangle(50, 35, 150, 60); // over that box too
  display->set_colour(0);
  display->set_font("Times New Roman");
  display->set_font_size(80);
  display->draw_text(100, 40, "Wg"); // glyphs beyond the font cache's size, cut below
  const QRect areas[] = {QRect(0, 0, 200, 150), QRect(45, 20, 90, 60), QRect(110, 105, 7, 9),
                         QRect(0, 118, 40, 32), QRect(61, 36, 1, 1),   QRect(170, 2, 30, 20)};
  for (double scale : {1.0, 1.5, 2.0}) {
    const QImage whole = renderer->render(scale);
    for (const QRect& cut : areas) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", area " << cut.x() << "," << cut.y()
                                      << " " << cut.width() << "x" << cut.height());
      const QRect& area = cut;
      QImage painted(whole.size(), QImage::Format_RGB32);
      painted.fill(0xFF00FF);
      {
        QPainter painter(&painted);
        renderer->paint_area(painter, scale, area);
      }
      const QRect device = platform::qt::device_rect(area, scale).intersected(whole.rect());
      EXPECT_TRUE(same_pixels(painted.copy(device), whole.copy(device)));
      // Beyond the area only what the picture shows there (slanted lines
      // that cross its edge are painted whole).
      EXPECT_EQ(painted_elsewhere_wrong(painted, whole, device), 0);
    }
  }
}

TEST_F(ScaledCanvasTest, SlantedLinesCutByAnAreaComeOutAsPaintedWhole) {
  // Qt clips a slanted line's outline to the painter's clip before filling
  // it: a line of width 2 cut at an area's edge came out a pixel different
  // here and there, and the window showed pixels the picture has not.
  display->open_window(240, 160, "cut lines");
  display->set_colour(0);
  display->set_line_width(2);
  for (int i = 0; i < 40; ++i)
    display->draw_line(5 + 5 * i, 20 + (i * 37) % 120, 10 + 5 * i, 20 + ((i + 1) * 37) % 120);
  display->set_colour(4);
  display->set_line_width(3);
  display->draw_line(0, 159, 239, 0);
  for (double scale : {1.0, 1.014, 1.5, 2.0}) {
    const QImage whole = renderer->render(scale);
    for (int k = 0; k < 24; ++k) {
      const QRect area(7 * k % 200, 11 * k % 130, 13 + k % 5 * 7, 9 + k % 4 * 11);
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", area " << area.x() << ","
                                      << area.y() << " " << area.width() << "x" << area.height());
      QImage painted = whole.copy();
      {
        QPainter painter(&painted);
        painter.fillRect(platform::qt::device_rect(area, scale), QColor(0xFF00FF));
        renderer->paint_area(painter, scale, area);
      }
      EXPECT_TRUE(same_pixels(painted, whole));
    }
    // Several areas at once, painted within the region of them all.
    const std::vector<QRect> areas = {QRect(3, 5, 40, 30), QRect(30, 20, 25, 60),
                                      QRect(120, 90, 50, 9), QRect(200, 2, 30, 150)};
    QImage painted = whole.copy();
    {
      QPainter painter(&painted);
      for (const QRect& area : areas)
        painter.fillRect(platform::qt::device_rect(area, scale), QColor(0xFF00FF));
      renderer->paint_areas(painter, scale, areas);
    }
    EXPECT_TRUE(same_pixels(painted, whole)) << "scale " << scale;
  }
}

TEST_F(ScaledCanvasTest, BeyondTheChangedPixelsAnAreaIsPaintedOverWhatItShowsAsPaintedWhole) {
  // Told which pixels changed, the window fills the background and the boxes
  // only there and where what lies over them needs them afresh, and paints
  // what else reaches its joined rectangle over the pixels it shows: text
  // blended over itself, or a line painted again over the box that covers
  // it, would show pixels the picture has not.
  draw_sample();
  display->set_colour(2);
  display->set_line_width(2);
  display->draw_line(130, 60, 190, 140);
  display->set_colour(14);
  display->fill_rectangle(150, 80, 175, 100); // over part of the line
  display->set_colour(0);
  display->draw_text(152, 84, "on");
  const double scales[] = {1.0, 1.014, 1.5, 2.0, 3.0};
  std::vector<QImage> before;
  for (double scale : scales)
    before.push_back(renderer->render(scale));
  // Drawn within changed only: a box over the zigzag and the text, text on
  // it, a slanted line and an outline.
  const QRegion changed = QRegion(14, 56, 40, 80) + QRegion(54, 56, 44, 80);
  display->set_colour(15);
  display->fill_rectangle(30, 100, 80, 130);
  display->set_colour(0);
  display->draw_text(34, 104, "New 45");
  display->set_colour(1);
  display->set_line_width(2);
  display->draw_line(20, 62, 60, 132);
  display->draw_rectangle(66, 60, 90, 90);
  for (std::size_t k = 0; k < std::size(scales); ++k) {
    SCOPED_TRACE(testing::Message() << "scale " << scales[k]);
    QImage painted = before[k].copy();
    {
      QPainter painter(&painted);
      renderer->paint_areas(painter, scales[k], {QRect(0, 0, 200, 150)}, &changed);
    }
    EXPECT_TRUE(same_pixels(painted, renderer->render(scales[k])));
  }
}

TEST_F(ScaledCanvasTest, AreasPaintedOneAfterAnotherWithOnePainterComeOutAsPaintedAlone) {
  // A repaint of several rectangles paints them one after another with the
  // window's one painter: what one area set up (the clip of console text cut
  // at its box, the area's own bounds) must not keep the next from painting,
  // the background where no box lies least of all (a typed line's old caret
  // beyond the clipped text stayed on the screen).
  draw_sample();
  display->set_colour(15);
  display->fill_rectangle(20, 60, 120, 80);
  display->set_colour(0);
  display->set_console_position(30, 62);
  display->console_print(std::string(60, 'x'), false); // cut at the box's right edge
  const QRect areas[] = {QRect(25, 62, 95, 14), QRect(150, 62, 3, 14), QRect(160, 62, 3, 14),
                         QRect(175, 0, 20, 30), QRect(2, 100, 10, 10)};
  for (double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const QImage whole = renderer->render(scale);
    QImage painted(whole.size(), QImage::Format_RGB32);
    painted.fill(0xFF00FF);
    {
      QPainter painter(&painted);
      for (const QRect& area : areas)
        renderer->paint_area(painter, scale, area);
    }
    for (const QRect& area : areas) {
      SCOPED_TRACE(testing::Message() << "area " << area.x() << "," << area.y());
      const QRect device = platform::qt::device_rect(area, scale).intersected(whole.rect());
      EXPECT_TRUE(same_pixels(painted.copy(device), whole.copy(device)));
    }
  }
}

TEST_F(ScaledCanvasTest, AFilledBoxDropsTheOperationsItCovers) {
  draw_sample();
  const std::size_t drawn = renderer->operation_count();
  EXPECT_GT(drawn, 20u);
  display->set_colour(15);
  display->fill_rectangle(0, 0, 125, 45); // the two boxes
  EXPECT_EQ(renderer->operation_count(), drawn - 2 + 1);
  display->fill_rectangle(0, 0, 199, 149); // everything
  EXPECT_EQ(renderer->operation_count(), 1u);
  display->clear_window();
  EXPECT_EQ(renderer->operation_count(), 0u);
}

TEST_F(ScaledCanvasTest, WhatALinePaintsLiesWithinWhatABoxMustCoverToDropIt) {
  // A box drops the lines that lie within what they paint (Op::painted), not
  // within their reach: at every scale no pixel of a line, its caps and its
  // joins may lie outside. Chains turn sharply (the joins reach farthest).
  const std::vector<std::vector<QPoint>> chains = {
      {{60, 40}, {62, 10}},           {{60, 40}, {61, 39}},
      {{60, 40}, {90, 41}},           {{60, 40}, {80, 60}},
      {{60, 40}, {62, 80}, {64, 40}}, {{60, 40}, {100, 42}, {60, 44}, {100, 46}},
      {{60, 40}, {70, 70}, {80, 40}},
  };
  for (int width = 1; width <= 3; ++width)
    for (const auto& chain : chains) {
      SCOPED_TRACE(testing::Message()
                   << "width " << width << ", chain from " << chain[1].x() << "," << chain[1].y());
      display->clear_window();
      display->set_colour(0);
      display->set_line_width(width);
      platform::canvas::Rect painted;
      for (std::size_t i = 1; i < chain.size(); ++i) {
        display->draw_line(chain[i - 1].x(), chain[i - 1].y(), chain[i].x(), chain[i].y());
        painted = painted.united(display->ops().back().painted());
      }
      for (double scale : {1.0, 1.014, 1.5, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const QImage image = renderer->render(scale);
        const QRect ink = ink_box(image);
        ASSERT_FALSE(ink.isEmpty());
        const platform::canvas::Rect d = platform::canvas::device_rect(painted, scale);
        const QRect within(QPoint(d.left, d.top), QPoint(d.right, d.bottom));
        EXPECT_TRUE(within.contains(ink)) << "ink " << ink.left() << "," << ink.top() << " to "
                                          << ink.right() << "," << ink.bottom();
      }
    }
}

TEST_F(ScaledCanvasTest, ConsoleTextStaysInTheFilledBoxItIsPrintedIn) {
  display->open_window(300, 100, "console area");
  display->set_colour(15);
  display->fill_rectangle(20, 20, 120, 60);
  display->set_colour(0);
  display->set_console_position(30, 30);
  display->console_print(std::string(200, 'x'), false);
  const QRect ink = ink_box(renderer->image());
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right(), 120);
  EXPECT_GE(ink.left(), 30);
  // Outside any box, the console uses the whole canvas.
  display->clear_window();
  display->set_console_position(30, 30);
  display->console_print(std::string(200, 'x'), false);
  EXPECT_EQ(ink_box(renderer->image()).right(), 299);
}

/// The same calls to the canvas and to a list of every operation as drawn
/// (no copy dropped), so that the pictures of both can be compared.
struct DrawnTwice {
  tz_test::PaintedCanvas& display;
  std::vector<platform::canvas::Op> all;

  void line(int colour, int width, int x1, int y1, int x2, int y2) {
    display.set_colour(colour);
    display.set_line_width(width);
    display.draw_line(x1, y1, x2, y2);
    all.push_back(
        platform::canvas::make_line({x1, y1}, {x2, y2}, platform::palette_rgb(colour), width));
    all.back().clip = display.area();
  }
  void box(int colour, int x1, int y1, int x2, int y2) {
    display.set_colour(colour);
    display.fill_rectangle(x1, y1, x2, y2);
    all.push_back(platform::canvas::make_fill(platform::canvas::Rect{x1, y1, x2, y2},
                                              platform::palette_rgb(colour)));
    all.back().clip = display.area();
  }
  /// What Tealwave's recursive filter does beside the column split: both
  /// panels cleared, the split drawn again, curves that start beyond the
  /// boxes' edges.
  void panels_again(int round) {
    box(15, 5, 5, 98, 140);
    box(15, 102, 5, 195, 140);
    line(0, 2, 100, 0, 100, 149);
    line(8, 1, 5, 72, 195, 72);
    for (int i = 0; i < 9; ++i)
      line(round % 3, 2, 3 + 10 * i, 70 + (i % 2) * 20 - round, 13 + 10 * i,
           70 + ((i + 1) % 2) * 20 - round);
  }
  QImage all_painted(double scale) const {
    QImage image(display.renderer.scaled_canvas_size(scale), QImage::Format_RGB32);
    image.fill(platform::qt::to_qcolor(platform::canvas::background_rgb()));
    QPainter painter(&image);
    platform::qt::paint_ops(painter, scale, all, 0, all.size());
    return image;
  }
};

TEST_F(ScaledCanvasTest, LineCopiesDroppedLeaveThePictureAsDrawnAtEveryScale) {
  const struct {
    const char* what;
    std::function<void(DrawnTwice&)> draw;
    bool copies_go; ///< false: every line stays (a fault would show as a change)
  } cases[] = {
      {"panels cleared beside the split, five times",
       [](DrawnTwice& d) {
         for (int round = 0; round < 5; ++round)
           d.panels_again(round);
       },
       true},
      {"level and upright lines of widths 1 to 3 again over other lines",
       [](DrawnTwice& d) {
         for (int k = 0; k < 3; ++k) {
           d.line(0, 3, 20, 20, 20, 120);
           d.line(4, 1, 10, 50, 150, 50);
           d.line(2, 2, 30, 30, 30, 30);
           d.line(1 + k, 3, 10, 45, 150, 55); // a slanted one across them
         }
       },
       true},
      {"slanted lines again: two copies paint darker edges once smoothed",
       [](DrawnTwice& d) {
         for (int k = 0; k < 3; ++k) {
           d.line(0, 2, 10, 10, 150, 60);
           d.line(4, 1, 10, 100, 150, 100);
         }
       },
       true},
      {"without the copy the slanted lines around it would be one stroke",
       [](DrawnTwice& d) {
         d.line(0, 2, 10, 10, 60, 60);
         d.line(4, 1, 100, 100, 150, 100);
         d.line(0, 2, 60, 60, 110, 12);
         d.line(4, 1, 100, 100, 150, 100);
       },
       false},
      {"the copy ends where a slanted line of its colour starts",
       [](DrawnTwice& d) {
         d.line(0, 2, 60, 60, 60, 60);
         d.line(0, 2, 60, 60, 110, 12);
         d.line(4, 1, 100, 100, 150, 100);
         d.line(0, 2, 60, 60, 60, 60);
       },
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    display->clear_window();
    DrawnTwice d{*display, {}};
    k.draw(d);
    if (k.copies_go)
      EXPECT_LT(display->ops().size(), d.all.size());
    else
      EXPECT_EQ(display->ops().size(), d.all.size());
    for (double scale : {1.0, 1.5, 2.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale);
      EXPECT_TRUE(same_pixels(renderer->render(scale), d.all_painted(scale)));
    }
  }
}

TEST_F(ScaledCanvasTest, AWindowPaintingOnlyTheComparedChangesShowsTheLinesDrawnAgain) {
  // The window repaints the areas the canvas names after comparing its list
  // with the list last shown; a copy dropped from either must not leave a
  // pixel shown that the list no longer paints.
  renderer->set_painted_by_window(true);
  std::vector<QRect> changed;
  renderer->set_change_handler([&changed](const QRect& r) { changed.push_back(r); });
  for (double scale : {1.0, 1.5, 2.0, 4.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    QImage device(renderer->scaled_canvas_size(scale), QImage::Format_RGB32);
    device.fill(0xFF00FF);
    display->open_window(200, 150, "compared"); // the window paints it all
    DrawnTwice d{*display, {}};
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      if (round == 4) {
        d.box(15, 0, 0, 199, 149); // everything, and the split over it
        d.line(0, 2, 100, 0, 100, 149);
      } else if (round == 5) {
        // The split again, then all of it under a box like the one below
        // the split shown: only the split shown differs.
        d.line(0, 2, 100, 0, 100, 149);
        d.box(15, 0, 0, 199, 149);
      } else {
        d.panels_again(round);
      }
      if (round % 2 == 1)
        d.box(15, 90, 20, 110, 30); // cuts the split: the copy below it goes
      changed.clear();
      renderer->flush();
      renderer->paint_areas_into(device, QPoint(0, 0), scale, changed);
      EXPECT_TRUE(same_pixels(device, renderer->render(scale)));
      EXPECT_TRUE(same_pixels(device, d.all_painted(scale)));
    }
  }
}

TEST(FontNames, ResolveToTheLiberationFontsWhateverElseIsInstalled) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {{"Times New Roman", "Liberation Serif"},
               {"Arial", "Liberation Sans"},
               {"Courier", "Liberation Mono"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QFont font = platform::qt::face_font(platform::canvas::face_of(c.name),
                                               platform::canvas::pixel_size_of_points(10));
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QString::fromLatin1(c.family));
    EXPECT_TRUE(info.exactMatch());
    // And the text drawn under the program's name is that font's.
    auto by_name = std::make_unique<tz_test::PaintedCanvas>();
    auto by_family = std::make_unique<tz_test::PaintedCanvas>();
    for (auto* d : {by_name.get(), by_family.get()}) {
      d->open_window(300, 60, "font");
      d->set_font(d == by_name.get() ? c.name : c.family);
      d->set_font_size(20);
      d->draw_text(5, 5, "Hamburgefonstiv");
    }
    EXPECT_TRUE(same_pixels(by_name->image(), by_family->image()));
  }
}

} // namespace
