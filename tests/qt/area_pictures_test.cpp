// Pictures of painted areas, kept for a display list that comes back: what
// is copied into the window must be what painting the list gives, whichever
// list, scale and place came before, and the pictures stay within their
// bound.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "platform/qt/area_pictures.h"
#include "platform/qt/draw_ops.h"

using tz_test::same_pixels;

namespace {

class AreaPicturesTest : public testing::Test {
protected:
  void SetUp() override {
    display = std::make_unique<tz_test::PaintedCanvas>();
    renderer = &display->renderer;
    display->open_window(200, 150, "pictures");
  }
  /// One of a few canvases, as a program draws a view: boxes, a curve of
  /// width 2, text. Views 1 and 2 differ from view 0 by one operation each.
  void draw_view(int view) {
    display->clear_window();
    display->set_colour(view == 3 ? 2 : 4);
    display->fill_rectangle(10, 10, 90, 60);
    display->set_colour(0);
    display->set_line_width(2);
    for (int i = 0; i < 30; ++i) {
      const int lift = view == 1 && i == 12 ? 1 : 0; // one segment a pixel higher
      display->draw_line(5 + 6 * i, 100 + (i * 37) % 40 - lift, 11 + 6 * i,
                         100 + ((i + 1) * 37) % 40);
    }
    display->set_line_width(1);
    display->set_font("Arial");
    display->set_font_size(12);
    display->draw_text(20, 70, view == 2 ? "Output 124" : "Output 123");
    if (view == 3)
      display->draw_rectangle(120, 20, 190, 80);
  }
  /// Paints areas of the current list into device at origin and checks
  /// them against the list painted whole.
  void paint_and_check(QImage& device, QPoint origin, double scale,
                       const std::vector<QRect>& areas) {
    renderer->flush();
    renderer->paint_areas_into(device, origin, scale, areas);
    const QImage whole = renderer->render(scale);
    for (const QRect& area : areas) {
      SCOPED_TRACE(testing::Message() << "area " << area.x() << "," << area.y() << " "
                                      << area.width() << "x" << area.height());
      const QRect on_canvas = platform::qt::device_rect(area, scale).intersected(whole.rect());
      EXPECT_TRUE(same_pixels(device.copy(on_canvas.translated(origin)), whole.copy(on_canvas)));
    }
  }

  std::unique_ptr<tz_test::PaintedCanvas> display;
  platform::qt::CanvasRenderer* renderer = nullptr;
};

TEST_F(AreaPicturesTest, ACanvasThatComesBackIsCopiedAsPaintingItGives) {
  const std::vector<QRect> areas = {QRect(0, 0, 200, 150), QRect(15, 60, 60, 20),
                                    QRect(40, 95, 50, 50), QRect(110, 10, 90, 80)};
  const struct {
    double scale;
    QPoint origin;
  } places[] = {{1.0, {3, 5}}, {1.0, {0, 0}}, {1.5, {2, 1}}, {2.0, {0, 4}}};
  // The views in an order that brings each back, and the near copies of
  // view 0 between them: a picture of one must never stand for another.
  const int views[] = {0, 3, 0, 3, 0, 1, 0, 2, 3, 2, 1, 0};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << "scale " << place.scale << ", origin " << place.origin.x()
                                    << "," << place.origin.y());
    const std::size_t copies_before = renderer->area_pictures().copies();
    QImage device(renderer->scaled_canvas_size(place.scale) + QSize(8, 8), QImage::Format_RGB32);
    device.fill(0xFF00FF);
    for (int view : views) {
      SCOPED_TRACE(testing::Message() << "view " << view);
      draw_view(view);
      paint_and_check(device, place.origin, place.scale, areas);
    }
    EXPECT_GT(renderer->area_pictures().copies(), copies_before);
    EXPECT_LE(renderer->area_pictures().kept_bytes(), platform::qt::most_kept_picture_bytes);
  }
}

TEST(AreaPictures, StayWithinTheirBoundAndKeepNoPictureOfMostOfIt) {
  // Each list painted twice, so that its pictures are kept; a picture over
  // a quarter of the bound is never kept.
  const std::size_t bound = 64 * 1024;
  platform::qt::AreaPictures pictures(bound);
  QImage image(200, 200, QImage::Format_RGB32);
  pictures.follow(1, QPoint(0, 0), image.format());
  std::vector<std::vector<platform::canvas::Op>> lists;
  for (int n = 0; n < 12; ++n)
    lists.push_back({platform::canvas::make_fill(platform::canvas::Rect{0, 0, n, n}, 0x102030)});
  for (int round = 0; round < 2; ++round)
    for (std::size_t n = 0; n < lists.size(); ++n) {
      image.fill(static_cast<uint>(0x010101 * (n + 1)));
      pictures.begin(lists[n]);
      for (int k = 0; k < 4; ++k) {
        const QRect area(k * 40, 0, 40, 40); // 6400 bytes
        if (!pictures.copy_into(image, area, area))
          pictures.painted(image, area, area);
      }
      pictures.painted(image, QRect(0, 0, 200, 100), QRect(0, 0, 200, 100)); // 80000 bytes
      EXPECT_LE(pictures.kept_bytes(), bound);
    }
  EXPECT_GT(pictures.kept_count(), 0u);
  // A list kept is copied as it was painted, another colour for each list.
  QImage copied(200, 200, QImage::Format_RGB32);
  copied.fill(0xFFFFFF);
  bool found = false;
  for (std::size_t n = 0; n < lists.size() && !found; ++n) {
    pictures.begin(lists[n]);
    if (pictures.copy_into(copied, QRect(40, 0, 40, 40), QRect(40, 0, 40, 40))) {
      found = true;
      EXPECT_EQ(copied.pixel(40, 0) & 0xFFFFFFu, 0x010101u * (n + 1));
      EXPECT_EQ(copied.pixel(79, 39) & 0xFFFFFFu, 0x010101u * (n + 1));
      EXPECT_EQ(copied.pixel(80, 39) & 0xFFFFFFu, 0xFFFFFFu);
      EXPECT_EQ(copied.pixel(40, 40) & 0xFFFFFFu, 0xFFFFFFu);
    }
  }
  EXPECT_TRUE(found);
}

} // namespace
