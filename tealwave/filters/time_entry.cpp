#include "tealwave/filters/time_entry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"

namespace tealwave {

namespace {

/// A mouse position mapped onto the drawing: the drawn sample under it and
/// its height above filter_middle (pixels, clamped to the plot area).
struct StrokePoint {
  int sample = 0;
  double value = 0;
  int buttons = 0;
};

StrokePoint read_stroke_point(const State& s) {
  auto& p = s.platform;
  p.poll_events();
  const Pointer pointer = read_pointer(p);
  StrokePoint point;
  point.buttons = pointer.buttons;
  point.sample = static_cast<int>(
      std::floor(2.0 * (static_cast<double>(pointer.x - s.time_origin) / s.scale)));
  const int y = std::clamp(pointer.y, s.filter_plot_top, s.filter_plot_bottom);
  point.value = s.filter_middle - y;
  return point;
}

/// The last sample of a signal.
constexpr int last_sample = signal_length - 1;

/// x of drawn sample d (pixels).
double sample_x(const State& s, int d) { return s.time_origin + (s.scale / 2.0) * d; }

} // namespace

void draw_time_filter(State& s) {
  auto& p = s.platform;
  clear_plot_area(s, s.time_left, s.filter_plot_top, s.time_right, s.filter_plot_bottom);
  note_time_panel(s, PanelRow::filter, Signal{}); // until the drawing is taken
  draw_panel_axis(s, s.time_origin, s.filter_middle);
  p.draw_line(s.time_centre, s.filter_plot_top, s.time_centre, s.filter_plot_bottom);

  Signal& drawn = s.filter_response;
  clear_array(drawn);

  const platform::WaitHint hint(p, draw_hint);
  // A stroke starts on one of the drawn samples 0 to 254.
  StrokePoint point;
  do {
    point = read_stroke_point(s);
  } while (point.buttons == 0 || point.sample < 0 || point.sample >= last_sample);

  int j = point.sample;
  drawn[j] = point.value;

  // The stroke only moves right; skipped samples lie on a straight line.
  while (j != last_sample && point.buttons != 0) {
    point = read_stroke_point(s);
    const int i = point.sample;
    if (i <= j || i > last_sample)
      continue;
    drawn[i] = point.value;
    for (int m = j + 1; m < i; ++m)
      drawn[m] = drawn[j] + (static_cast<double>(m - j) / (i - j)) * (drawn[i] - drawn[j]);
    p.draw_line(sample_x(s, j), s.filter_middle - drawn[j], sample_x(s, i),
                s.filter_middle - drawn[i]);
    j = i;
  }

  wait_for_release(p);

  // The sample under the middle mark becomes time zero.
  for (int i = 0; i < half_length; ++i)
    std::swap(drawn[i], drawn[i + half_length]);
}

} // namespace tealwave
