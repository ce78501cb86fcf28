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

} // namespace tz_test
