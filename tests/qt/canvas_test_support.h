#pragma once
// Small helpers for looking at canvas pixels in tests.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

#include "platform/canvas/canvas.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

namespace tz_test {

/// A canvas model painted offscreen by the window's renderer: draw on it as
/// a program's platform would, read the pixels from renderer.
struct PaintedCanvas : platform::canvas::Canvas {
  std::unique_ptr<platform::qt::OffscreenCanvas> offscreen =
      platform::qt::make_offscreen_canvas(*this);
  platform::qt::CanvasRenderer& renderer = platform::qt::renderer_of(*offscreen);

  const QImage& image() { return renderer.image(); }
  bool save_png(const std::string& path) { return offscreen->save_png(path); }
};

/// The pixel's colour as 0xRRGGBB.
inline std::uint32_t rgb_at(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFFu;
}

/// The smallest rectangle holding every pixel that differs from background
/// within area (the whole image by default); empty when none does.
inline QRect ink_box(const QImage& image, std::uint32_t background = 0xFFFFFF,
                     QRect area = QRect()) {
  if (area.isNull())
    area = image.rect();
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (rgb_at(image, x, y) != background)
        box |= QRect(x, y, 1, 1);
  return box;
}

/// Number of pixels of exactly colour rgb within area.
inline int count_colour(const QImage& image, std::uint32_t rgb, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += rgb_at(image, x, y) == rgb ? 1 : 0;
  return n;
}

/// The two images with the same format, for comparing pixels.
inline bool same_pixels(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace tz_test
