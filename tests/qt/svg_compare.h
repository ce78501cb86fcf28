#pragma once
// Comparing a picture that a renderer drew with smooth edges (an SVG file
// rendered) with the canvas, whose boxes and lines have hard edges.

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace tz_test {

inline int channel(QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); }

/// The mean of channel k over the 3 by 3 pixels around (x, y), inside image.
inline int smoothed(const QImage& image, int x, int y, int k) {
  int sum = 0, n = 0;
  for (int py = std::max(0, y - 1); py <= std::min(image.height() - 1, y + 1); ++py)
    for (int px = std::max(0, x - 1); px <= std::min(image.width() - 1, x + 1); ++px) {
      sum += channel(image.pixel(px, py), k);
      ++n;
    }
  return sum / n;
}

/// The largest difference of the colour channels (0 to 255) at (x, y), of
/// the pixels themselves or, averaged, after both pictures are averaged over
/// 3 by 3 pixels: then a shape missing, moved or of another colour shows, an
/// edge drawn smooth instead of hard hardly.
inline int difference_at(const QImage& a, const QImage& b, int x, int y, bool averaged) {
  int largest = 0;
  for (int k = 0; k < 3; ++k)
    largest = std::max(largest,
                       averaged ? std::abs(smoothed(a, x, y, k) - smoothed(b, x, y, k))
                                : std::abs(channel(a.pixel(x, y), k) - channel(b.pixel(x, y), k)));
  return largest;
}

/// How two pictures of one size differ.
struct PictureDifference {
  int largest = 0; ///< the largest difference_at over the picture
  long beyond = 0; ///< pixels whose difference_at is above the limit given
};

inline PictureDifference compare_pictures(const QImage& a_image, const QImage& b_image,
                                          bool averaged, int limit = 255) {
  const QImage a = a_image.convertToFormat(QImage::Format_RGB32);
  const QImage b = b_image.convertToFormat(QImage::Format_RGB32);
  PictureDifference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int here = difference_at(a, b, x, y, averaged);
      d.largest = std::max(d.largest, here);
      d.beyond += here > limit ? 1 : 0;
    }
  return d;
}

/// A picture drawn smooth against the canvas it shows. Within smoothing
/// when
///   - fine (the canvas painted at a whole multiple of its size, from the same
///     drawing operations) averaged down to the canvas size and drawn differ
///     by less than 64 of 255 in every channel of every pixel, and
///   - after canvas and drawn are averaged over 3 by 3 pixels, no channel
///     differs by more than 160 (a line two pixels wide missing differs by
///     170), nor by more than 80 on more than one pixel in 1000 (a line of one
///     pixel missing differs by 85 all along it; the canvas's hard line ends
///     and sharp tips are drawn rounded, a few pixels each).
struct SmoothedMatch {
  int from_fine = 0;          ///< largest difference from fine averaged down
  PictureDifference averaged; ///< against the canvas, beyond 80
  long long pixels = 0;
  bool within_smoothing() const {
    return from_fine < 64 && averaged.largest <= 160 && averaged.beyond * 1000 <= pixels;
  }
};

inline SmoothedMatch match_smoothed(const QImage& canvas, const QImage& drawn, const QImage& fine) {
  SmoothedMatch m;
  const QImage smooth = fine.scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  m.from_fine = compare_pictures(smooth, drawn, false).largest;
  m.averaged = compare_pictures(canvas, drawn, true, 80);
  m.pixels = static_cast<long long>(canvas.width()) * canvas.height();
  return m;
}

} // namespace tz_test
