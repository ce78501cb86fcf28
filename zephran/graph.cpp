#include "zephran/graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/console.h"
#include "zephran/response.h"

namespace zephran {

namespace {

/// floor(v + 0.5) limited to the plot's rows; NaN (no gain) goes to the
/// bottom edge.
int pixel_row(double v) {
  if (std::isnan(v))
    return plot_bottom;
  const double rounded = std::floor(v + 0.5);
  return static_cast<int>(std::clamp(rounded, double{plot_top}, double{plot_bottom}));
}

void draw_line(platform::Platform& p, int x1, int y1, int x2, int y2) {
  p.draw_box(x1, y1, x2, y2, platform::box_line);
}

void draw_frame(platform::Platform& p, int level_offset) {
  p.set_line_style(0);
  p.set_line_width(1);
  p.set_colour(0);
  p.draw_text(136, 660, "log f");
  p.set_colour(12);
  p.draw_text(80, 385, "log");
  p.draw_text(80, 405, " R");
  p.set_colour(9);
  p.draw_text(925, 385, "Phase");
  p.draw_text(925, 405, " *PI");
  p.set_colour(0);
  for (int i = 20; i <= 820; i += 100) {
    draw_line(p, i + 100, plot_top, i + 100, plot_bottom);
    p.draw_text(i + 83, 660, platform::decimal_text((i - 420) / 100.0));
  }
  for (int i = 10; i <= 610; i += 100) {
    draw_line(p, plot_left, i + 45, plot_right, i + 45);
    const double decades = (610 - i) / 100.0;
    p.draw_text(90, i + 34, platform::decimal_text(std::floor(decades - level_offset + 0.5)));
    p.draw_text(925, i + 34, platform::decimal_text(std::floor(decades + 0.5) - 6));
  }
}

/// One point of the fine sweep: x, the amplitude row and the four phase rows.
struct SweepPoint {
  int x = 0;
  int ya = 0;
  std::array<int, 4> yp{};
};

SweepPoint sweep_point(const Record& r, int i, int level_offset) {
  const double log_f = i / 100.0 - 4;
  const double f = std::pow(10.0, log_f);
  const ResponseValue v = evaluate_response(r, r.freq_factor * f);
  const double gain = r.a0 * r.sens_norm * v.ratio;
  SweepPoint point;
  point.x = static_cast<int>(std::floor(100 * log_f + 520 + 0.5));
  point.ya = pixel_row(655 - 100 * (std::log10(gain) + level_offset));
  const double yp = std::floor(55 - 100 * v.phase / pi + 0.5);
  for (int row = 0; row < 4; ++row)
    point.yp[static_cast<std::size_t>(row)] = pixel_row(yp + 200.0 * row);
  return point;
}

} // namespace

double gain_at(const Record& r, double f) {
  return r.a0 * r.sens_norm * evaluate_response(r, r.freq_factor * f).ratio;
}

double max_log_gain(const Record& r) {
  double max_log_amp = -77777;
  for (int i = 0; i <= 400; ++i) {
    const double log_gain = std::log10(gain_at(r, std::pow(10.0, i / 50.0 - 4)));
    if (log_gain > max_log_amp)
      max_log_amp = log_gain;
  }
  return max_log_amp;
}

int level_offset_for(double max_log_amp) {
  const double offset = std::floor(5.45 - max_log_amp + 0.5);
  // A gain without a finite logarithm leaves the curve on an edge anyway.
  if (!std::isfinite(offset))
    return 0;
  return static_cast<int>(std::clamp(offset, -1e6, 1e6));
}

bool draw_response_graph(platform::Platform& p, const Record& r) {
  const int level_offset = level_offset_for(max_log_gain(r));
  draw_frame(p, level_offset);

  SweepPoint previous;
  for (int i = 0; i <= 800; ++i) {
    const SweepPoint point = sweep_point(r, i, level_offset);
    if (i > 0) {
      if ((point.ya < plot_bottom || previous.ya < plot_bottom) &&
          (point.ya > plot_top || previous.ya > plot_top)) {
        p.set_line_style(0);
        p.set_line_width(3);
        p.set_colour(12);
        draw_line(p, previous.x, previous.ya, point.x, point.ya);
      }
      p.set_line_style(0);
      p.set_line_width(1);
      p.set_colour(9);
      for (std::size_t row = 0; row < 4; ++row)
        draw_line(p, previous.x, previous.yp[row], point.x, point.yp[row]);
    }
    previous = point;
  }

  p.set_colour(0);
  p.draw_text(340, 25, "Network: " + r.network + "   Station: " + r.station);
  p.draw_text(120, 693, "IN: " + r.in_units + ".  OUT: " + r.out_units);
  p.draw_text(120, 720, "gain at 1 Hz is " + format_value(r.sens_norm * r.g_1hz));

  p.set_console_position(460, 720);
  p.console_print(" Type n for next or <cr> for end ", false);
  return !p.console_input().empty();
}

} // namespace zephran
