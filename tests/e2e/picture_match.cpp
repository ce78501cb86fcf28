// picture_match CANVAS DRAWN: compares a picture that a renderer drew with
// smooth edges (an SVG file rendered) with the canvas it was saved from
// (hard edges), both PNG of one size. Prints "largest L beyond B of N": the
// largest difference of a colour channel (0 to 255) after both are averaged
// over 3 by 3 pixels, and how many of the N pixels differ by more than 80 so.
// A line of one pixel missing or moved by one differs by 85 along its length,
// a wider one by 170; a smoothed edge, a rounded line end and the rounded tip
// of a peak differ by less, or on a few pixels.
//
// Exit status: 0 compared, 1 a picture cannot be read or the sizes differ.

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "../qt/svg_compare.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture_match CANVAS.png DRAWN.png\n");
    return 1;
  }
  const QImage canvas(QString::fromLocal8Bit(argv[1]));
  const QImage drawn(QString::fromLocal8Bit(argv[2]));
  if (canvas.isNull() || drawn.isNull() || canvas.size() != drawn.size()) {
    std::fprintf(stderr, "picture_match: cannot compare %s with %s\n", argv[1], argv[2]);
    return 1;
  }
  const tz_test::PictureDifference d = tz_test::compare_pictures(canvas, drawn, true, 80);
  std::printf("largest %d beyond %ld of %lld\n", d.largest, d.beyond,
              static_cast<long long>(canvas.width()) * canvas.height());
  return 0;
}
