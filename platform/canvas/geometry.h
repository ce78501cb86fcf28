#pragma once
/// \file
/// Whole canvas pixels: a point and a rectangle that includes both of its
/// corners, and the rounding of program coordinates to them.

#include <algorithm>

namespace platform::canvas {

/// Program coordinates are clamped to this magnitude before rounding.
inline constexpr double coordinate_limit = 1.0e6;

/// A coordinate rounded to the nearest whole pixel (halves up), clamped to
/// coordinate_limit.
int whole_pixel(double v);

/// A pixel of the canvas.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// The pixels from (left, top) to (right, bottom), both included; empty when
/// right < left or bottom < top (the default is empty).
struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  /// The rectangle of width by height pixels from (left, top).
  static Rect sized(int left, int top, int width, int height) {
    return Rect{left, top, left + width - 1, top + height - 1};
  }
  /// The smallest rectangle holding both pixels.
  static Rect spanning(Point a, Point b) {
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  bool empty() const { return right < left || bottom < top; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  bool contains(Point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  /// True for a non-empty r inside this one (an empty r is inside nothing).
  bool contains(const Rect& r) const {
    return !r.empty() && !empty() && r.left >= left && r.right <= right && r.top >= top &&
           r.bottom <= bottom;
  }
  /// True when both share a pixel.
  bool intersects(const Rect& r) const {
    return !empty() && !r.empty() && left <= r.right && r.left <= right && top <= r.bottom &&
           r.top <= bottom;
  }
  Rect intersected(const Rect& r) const {
    return Rect{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                std::min(bottom, r.bottom)};
  }
  /// The smallest rectangle holding both (an empty one adds nothing).
  Rect united(const Rect& r) const {
    if (empty())
      return r;
    if (r.empty())
      return *this;
    return Rect{std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
  }
  Rect translated(int dx, int dy) const {
    return Rect{left + dx, top + dy, right + dx, bottom + dy};
  }
  Rect adjusted(int dl, int dt, int dr, int db) const {
    return Rect{left + dl, top + dt, right + dr, bottom + db};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace platform::canvas
