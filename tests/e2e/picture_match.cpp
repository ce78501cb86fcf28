// picture_match CANVAS DRAWN FINE: compares a picture that a renderer drew
// with smooth edges (an SVG file rendered), DRAWN, with the canvas it was
// saved from, CANVAS (hard edges, both PNG of one size), and with FINE, the
// same canvas painted at a whole multiple of its size. Prints the measures
// and ends the line with "within smoothing" or "differs" (the rule is
// tz_test::SmoothedMatch, shared with the unit tests).
//
// Exit status: 0 compared, 1 a picture cannot be read or the sizes differ.

#include <QImage>
#include <cstdio>

#include "../qt/svg_compare.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picture_match CANVAS.png DRAWN.png FINE.png\n");
    return 1;
  }
  const QImage canvas(QString::fromLocal8Bit(argv[1]));
  const QImage drawn(QString::fromLocal8Bit(argv[2]));
  const QImage fine(QString::fromLocal8Bit(argv[3]));
  if (canvas.isNull() || drawn.isNull() || fine.isNull() || canvas.size() != drawn.size()) {
    std::fprintf(stderr, "picture_match: cannot compare %s, %s and %s\n", argv[1], argv[2],
                 argv[3]);
    return 1;
  }
  const tz_test::SmoothedMatch m = tz_test::match_smoothed(canvas, drawn, fine);
  std::printf("fine %d, averaged %d, beyond 80 on %ld of %lld pixels: %s\n", m.from_fine,
              m.averaged.largest, m.averaged.beyond, m.pixels,
              m.within_smoothing() ? "within smoothing" : "differs");
  return 0;
}
