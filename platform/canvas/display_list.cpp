/*
 * Builds the canvas's drawing operations and works out which pixels they cover. The make functions
 * set geometry and bounds but leave clip empty, so an operation reaches no pixel until a clip is
 * set. After that reach() and painted() cut to the clip, and shift_up moves it along with the
 * geometry.
 */
#include "platform/canvas/display_list.h"

#include <cmath>

namespace platform::canvas {

namespace {

/// Extra room around a slanted line for its square caps (pixels).
constexpr int slanted_cap_room = 2;
/// Room kept around a text's box for antialiasing (pixels).
constexpr int text_room = 2;

int device_coordinate(int canvas_coordinate, double scale) {
  return static_cast<int>(std::lround(canvas_coordinate * scale));
}

} // namespace

int whole_pixel(double v) {
  // Clamping first keeps the cast within int; the floor takes halves up on both sides of zero: 2.5
  // gives 3, -2.5 gives -2.
  return static_cast<int>(std::floor(std::clamp(v, -coordinate_limit, coordinate_limit) + 0.5));
}

void Op::shift_up(int dy, const Rect& within) {
  box = box.translated(0, -dy);
  a.y -= dy;
  b.y -= dy;
  baseline.y -= dy;
  bounds = bounds.translated(0, -dy);
  // Cut after the move, so what one shift cuts off stays cut at later ones; bounds may run outside
  // within.
  clip = clip.translated(0, -dy).intersected(within);
}

Rect Op::painted() const {
  if (kind != Kind::line)
    return reach();
  const Rect pixels = straight_line_pixels(a, b, width);
  return (straight() ? pixels : pixels.adjusted(-width, -width, width, width)).intersected(clip);
}

Rect straight_line_pixels(Point a, Point b, int width) {
  // An even width has its extra pixel before the centre: width 2 gives 1 and 0, width 3 gives 1
  // and 1.
  const int before = width / 2;
  const int after = (width - 1) / 2;
  return Rect::spanning(a, b).adjusted(-before, -before, after, after);
}

Rect device_rect(const Rect& r, double scale) {
  if (scale == 1.0)
    return r;
  // Right and bottom are the next pixel's start less one: at scale 1.5 pixel 0 becomes 0 to 1,
  // pixel 1 becomes 2 to 2.
  return Rect{device_coordinate(r.left, scale), device_coordinate(r.top, scale),
              device_coordinate(r.right + 1, scale) - 1,
              device_coordinate(r.bottom + 1, scale) - 1};
}

int scaled_length(int canvas_pixels, double scale) {
  return std::max(1, static_cast<int>(std::lround(canvas_pixels * scale)));
}

Op make_fill(const Rect& box, Rgb colour) {
  Op op;
  op.kind = Op::Kind::fill;
  op.colour = colour;
  op.box = box;
  op.bounds = box;
  return op;
}

Op make_outline(const Rect& box, Rgb colour, int width) {
  Op op = make_fill(box, colour);
  op.kind = Op::Kind::outline;
  op.width = width;
  op.bounds = box.adjusted(-width, -width, width, width);
  return op;
}

Op make_line(Point a, Point b, Rgb colour, int width) {
  Op op;
  op.kind = Op::Kind::line;
  op.colour = colour;
  op.width = width;
  op.a = a;
  op.b = b;
  // Slanted room exceeds the width by which painted() grows the line, so that area stays within
  // bounds.
  const int room = op.straight() ? 1 : slanted_cap_room + width;
  op.bounds = straight_line_pixels(a, b, width).adjusted(-room, -room, room, room);
  return op;
}

Op make_text(Point baseline, std::shared_ptr<const TextRun> text, Rgb colour) {
  Op op;
  op.kind = Op::Kind::text;
  op.colour = colour;
  op.baseline = baseline;
  // The run's box, out to whole pixels.
  const double top = baseline.y - text->ascent;
  const double bottom = baseline.y + text->descent;
  const double right = baseline.x + text->advance;
  op.bounds = Rect{baseline.x, static_cast<int>(std::floor(top)),
                   static_cast<int>(std::ceil(right)) - 1, static_cast<int>(std::ceil(bottom)) - 1}
                  .adjusted(-text_room, -text_room, text_room, text_room);
  // Moved last, since the lengths above are read through text, which must not be null.
  op.text = std::move(text);
  return op;
}

Op make_picture(const Rect& canvas_area, std::shared_ptr<const BackendData> picture) {
  Op op = make_fill(canvas_area, 0);
  op.kind = Op::Kind::picture;
  op.picture = std::move(picture);
  return op;
}

} // namespace platform::canvas
