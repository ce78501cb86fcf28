// Pictures of painted areas, kept for a display list that comes back: what
// is copied into the window must be what painting the list gives, whichever
// list, scale and place came before, and the pictures stay within their
// bound.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "platform/canvas/damage.h"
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
  // Areas within the canvas, along its edges and corners, and reaching
  // beyond it.
  const std::vector<QRect> areas = {
      QRect(0, 0, 200, 150), QRect(15, 60, 60, 20), QRect(40, 95, 50, 50), QRect(110, 10, 90, 80),
      QRect(193, 141, 7, 9), QRect(0, 149, 200, 1), QRect(199, 0, 1, 150), QRect(180, 130, 40, 40)};
  const struct {
    double scale;
    QPoint origin;
  } places[] = {{1.0, {3, 5}}, {1.0, {0, 0}}, {1.5, {2, 1}}, {2.0, {0, 4}}, {3.0, {7, 0}}};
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

/// An image of w by h pixels in format, row after row of runs: each run's
/// length drawn from 1 to longest and its colour from colours (the same
/// colour may follow itself, and a run may go on into the next row).
QImage runs_image(int w, int h, QImage::Format format, int longest,
                  const std::vector<std::uint32_t>& colours, unsigned seed) {
  QImage image(w, h, format);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(1, longest);
  std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
  int left = 0;
  std::uint32_t colour = 0;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x, --left) {
      if (left == 0) {
        left = length(random);
        colour = colours[pick(random)];
      }
      row[x] = colour;
    }
  }
  return image;
}

/// An image whose every pixel differs from both its neighbours in a row.
QImage all_different_image(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = 0xFF000000u | static_cast<std::uint32_t>(y * 4099 + x * 7 + 1);
  }
  return image;
}

/// The first pixel of to within within that differs from what expected
/// holds there (expected's pixel at the same place less shift), or from
/// outside elsewhere; empty when there is none.
std::string first_difference(const QImage& to, const QRect& within, const QImage& expected,
                             QPoint shift, std::uint32_t outside) {
  for (int y = 0; y < to.height(); ++y)
    for (int x = 0; x < to.width(); ++x) {
      const std::uint32_t got = reinterpret_cast<const std::uint32_t*>(to.constScanLine(y))[x];
      const bool in = within.contains(x, y);
      const std::uint32_t want = in ? reinterpret_cast<const std::uint32_t*>(
                                          expected.constScanLine(y - shift.y()))[x - shift.x()]
                                    : outside;
      if (got != want)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) +
               (in ? " inside" : " outside") + ": " + std::to_string(got) + " instead of " +
               std::to_string(want);
    }
  return {};
}

TEST(RunPicture, PutsBackExactlyThePixelsItWasMadeOf) {
  const std::uint32_t few[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF3050A0u};
  const std::vector<std::uint32_t> palette(std::begin(few), std::end(few));
  const int shortest = platform::qt::RunPicture::shortest_fill;
  const struct {
    const char* name;
    QImage image;
    QRect rect;
    QPoint at; // in a target of 64 by 48 pixels
  } cases[] = {
      {"uniform", runs_image(40, 30, QImage::Format_RGB32, 100000, {0xFF102030u}, 1),
       QRect(0, 0, 40, 30), QPoint(3, 2)},
      {"uniform, one pixel", runs_image(5, 5, QImage::Format_RGB32, 1, {0xFF102030u}, 1),
       QRect(4, 4, 1, 1), QPoint(63, 47)},
      {"all different", all_different_image(37, 23), QRect(0, 0, 37, 23), QPoint(27, 25)},
      {"all different, one column", all_different_image(37, 23), QRect(36, 0, 1, 23), QPoint(0, 0)},
      {"runs just shorter and longer than a fill",
       runs_image(61, 19, QImage::Format_RGB32, shortest + 1, palette, 7), QRect(0, 0, 61, 19),
       QPoint(1, 1)},
      {"short runs of few colours", runs_image(45, 33, QImage::Format_RGB32, 3, palette, 11),
       QRect(2, 3, 41, 29), QPoint(0, 15)},
      {"long runs across rows", runs_image(50, 40, QImage::Format_RGB32, 200, palette, 5),
       QRect(1, 0, 49, 40), QPoint(15, 8)},
      {"mixed, premultiplied with alpha",
       runs_image(64, 48, QImage::Format_ARGB32_Premultiplied, 3 * shortest,
                  {0x00000000u, 0x80402010u, 0xFFFFFFFFu, 0x7F7F7F7Fu}, 3),
       QRect(0, 0, 64, 48), QPoint(0, 0)},
      {"mixed, one row at the bottom edge",
       runs_image(64, 48, QImage::Format_RGB32, 2 * shortest, palette, 9), QRect(0, 47, 64, 1),
       QPoint(0, 47)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = platform::qt::RunPicture::of(c.image, c.rect);
    ASSERT_EQ(picture.size(), c.rect.size());
    QImage target(64, 48, c.image.format());
    const std::uint32_t outside = 0xFFFF00FFu;
    target.fill(outside);
    picture.paint_into(target, c.at);
    EXPECT_EQ(first_difference(target, QRect(c.at, c.rect.size()), c.image, c.at - c.rect.topLeft(),
                               outside),
              "");
  }
}

TEST(RunPicture, KeepsRunsOfOneColourAsFillsAndOtherPixelsAsThey) {
  const int shortest = platform::qt::RunPicture::shortest_fill;
  using platform::qt::RunPicture;
  const RunPicture uniform = RunPicture::of(
      runs_image(300, 200, QImage::Format_RGB32, 100000, {0xFF102030u}, 1), QRect(0, 0, 300, 200));
  EXPECT_EQ(uniform.filled_pixels(), 300u * 200u);
  EXPECT_LE(uniform.bytes(), 200u * 2 * sizeof(std::uint32_t)); // a colour and a length a row
  const RunPicture different = RunPicture::of(all_different_image(300, 200), QRect(0, 0, 300, 200));
  EXPECT_EQ(different.filled_pixels(), 0u);
  EXPECT_LE(different.bytes(), 200u * 301 * sizeof(std::uint32_t));
  // A row of a run one pixel shorter than a fill, then one as long.
  QImage row(2 * shortest - 1, 1, QImage::Format_RGB32);
  auto* pixels = reinterpret_cast<std::uint32_t*>(row.scanLine(0));
  for (int x = 0; x < row.width(); ++x)
    pixels[x] = x < shortest - 1 ? 0xFF111111u : 0xFF222222u;
  const RunPicture runs = RunPicture::of(row, row.rect());
  EXPECT_EQ(runs.filled_pixels(), static_cast<std::size_t>(shortest));
  // A picture is given up once it grows past the bytes allowed, and kept
  // whole within them.
  EXPECT_TRUE(
      RunPicture::of(all_different_image(300, 200), QRect(0, 0, 300, 200), different.bytes() - 1)
          .size()
          .isEmpty());
  const RunPicture within =
      RunPicture::of(all_different_image(300, 200), QRect(0, 0, 300, 200), different.bytes());
  EXPECT_EQ(within.size(), QSize(300, 200));
  EXPECT_EQ(within.bytes(), different.bytes());
  // Nothing of another format or outside the image is kept.
  EXPECT_TRUE(
      RunPicture::of(QImage(8, 8, QImage::Format_RGB16), QRect(0, 0, 8, 8)).size().isEmpty());
  EXPECT_TRUE(RunPicture::of(row, QRect(1, 0, row.width(), 1)).size().isEmpty());
}

/// Pictures of one area each for lists of one fill each, painted twice so
/// that their pictures are kept.
class KeptPictures : public testing::Test {
protected:
  static constexpr int side = 32;
  void SetUp() override {
    for (int n = 0; n < 12; ++n)
      lists.push_back({platform::canvas::make_fill(platform::canvas::Rect{0, 0, n, n}, 0x102030)});
    image = all_different_image(200, 200);
  }
  /// Bytes of one such picture and its list.
  static std::size_t one_picture_bytes() {
    return platform::qt::RunPicture::of(all_different_image(200, 200), area).bytes() +
           sizeof(platform::canvas::Op);
  }
  void keep(platform::qt::AreaPictures& pictures, std::size_t n) {
    for (int twice = 0; twice < 2; ++twice) {
      pictures.begin(lists[n], platform::canvas::list_key(lists[n]));
      if (!pictures.copy_into(image, area, area))
        pictures.painted(image, area, area);
    }
  }
  bool copied(platform::qt::AreaPictures& pictures, std::size_t n) {
    pictures.begin(lists[n], platform::canvas::list_key(lists[n]));
    QImage to(200, 200, QImage::Format_RGB32);
    to.fill(0xFFFFFFFFu);
    return pictures.copy_into(to, area, area) && to.copy(area) == image.copy(area);
  }
  /// Repaints of a list no picture is kept of.
  void wait_repaints(platform::qt::AreaPictures& pictures, int repaints) {
    const std::vector<platform::canvas::Op> none;
    for (int i = 0; i < repaints; ++i)
      pictures.begin(none, platform::canvas::list_key(none));
  }

  static inline const QRect area{4, 4, side, side};
  std::vector<std::vector<platform::canvas::Op>> lists;
  QImage image;
};

TEST_F(KeptPictures, TheLeastRecentlyUsedGoFirstAndNoneUsedLately) {
  const std::size_t one = one_picture_bytes();
  platform::qt::AreaPictures pictures(6 * one + one / 2); // room for six
  pictures.follow(1, QPoint(0, 0), image.format());
  for (std::size_t n = 0; n < 6; ++n)
    keep(pictures, n);
  EXPECT_EQ(pictures.kept_count(), 6u);
  EXPECT_EQ(pictures.kept_bytes(), 6 * one);
  // All used lately: a seventh is not kept, and none goes for it.
  keep(pictures, 6);
  EXPECT_EQ(pictures.kept_count(), 6u);
  EXPECT_FALSE(copied(pictures, 6));
  // Long after, list 0 used again: the next new one pushes out list 1's.
  wait_repaints(pictures, 100);
  EXPECT_TRUE(copied(pictures, 0));
  wait_repaints(pictures, 100);
  keep(pictures, 7);
  EXPECT_EQ(pictures.kept_count(), 6u);
  EXPECT_EQ(pictures.kept_bytes(), 6 * one);
  for (std::size_t n : {0u, 2u, 3u, 4u, 5u, 7u})
    EXPECT_TRUE(copied(pictures, n)) << "list " << n;
  EXPECT_FALSE(copied(pictures, 1));
}

TEST_F(KeptPictures, StayWithinTheirBoundAndKeepNoPictureOfMostOfIt) {
  // A picture over a quarter of the bound is never kept.
  const std::size_t bound = 64 * 1024;
  platform::qt::AreaPictures pictures(bound);
  pictures.follow(1, QPoint(0, 0), image.format());
  const QRect most(0, 0, 200, 100); // 80000 bytes of pixels all different
  for (int round = 0; round < 3; ++round)
    for (std::size_t n = 0; n < lists.size(); ++n) {
      pictures.begin(lists[n], platform::canvas::list_key(lists[n]));
      for (int k = 0; k < 4; ++k) {
        const QRect small(k * 40, 100, 40, 40); // 6400 bytes and a little more
        if (!pictures.copy_into(image, small, small))
          pictures.painted(image, small, small);
      }
      EXPECT_FALSE(pictures.copy_into(image, most, most));
      pictures.painted(image, most, most);
      EXPECT_LE(pictures.kept_bytes(), bound);
      wait_repaints(pictures, 70);
    }
  EXPECT_GT(pictures.kept_count(), 0u);
  // The list painted last has its small areas kept, not its large one.
  pictures.begin(lists.back(), platform::canvas::list_key(lists.back()));
  EXPECT_TRUE(pictures.copy_into(image, QRect(0, 100, 40, 40), QRect(0, 100, 40, 40)));
  EXPECT_FALSE(pictures.copy_into(image, most, most));
}

} // namespace
