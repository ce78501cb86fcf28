#include "zephran/graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/console.h"
#include "zephran/graph_readout.h"
#include "zephran/response.h"

namespace zephran {

namespace {

// Where the texts stand (canvas pixels, top-left of the text).
constexpr int axis_label_row = 660;       ///< y of "log f" and the frequency labels
constexpr int frequency_label_shift = 17; ///< frequency labels stand left of their line
constexpr int grid_label_rise = 11;       ///< level labels stand above their line
constexpr int level_label_x = 90;
constexpr int phase_label_x = 925;
constexpr int decades_shown = 8; ///< vertical grid lines: decades_shown + 1
constexpr int level_lines = 6;   ///< horizontal grid lines: level_lines + 1
struct TextSpot {
  int x, y;
  const char* text;
};
constexpr TextSpot frequency_title = {136, axis_label_row, "log f"};
constexpr TextSpot amplitude_title[] = {{80, 385, "log"}, {80, 405, " R"}};
constexpr TextSpot phase_title[] = {{phase_label_x, 385, "Phase"}, {phase_label_x, 405, " *PI"}};
constexpr int station_x = 340, station_y = 25;
constexpr int units_y = 693;
constexpr int gain_y = 720;
constexpr int question_x = 460; ///< the question stands on the row of the gain line

// Palette indices and line widths.
constexpr int grid_colour = 0;
constexpr int amplitude_colour = 12;
constexpr int phase_colour = 9;
constexpr int amplitude_width = 3;
constexpr int thin_width = 1;

// Sweeps: coarse for the scale, fine for the curves.
constexpr int coarse_steps_per_decade = 50;
constexpr int fine_steps_per_decade = 100;
constexpr int phase_rows = 4;               ///< the phase and the phase minus 2 pi, 4 pi, 6 pi
constexpr double no_positive_gain = -77777; ///< max_log_gain before any positive gain
constexpr double top_level = 5.45; ///< decades between the top edge and log10 gain 0, less offset

/// floor(v + 0.5) limited to the plot's rows; NaN (no gain) goes to the
/// bottom edge.
int pixel_row(double v) {
  if (std::isnan(v))
    return plot_bottom;
  const double rounded = std::floor(v + 0.5);
  return static_cast<int>(std::clamp(rounded, double{plot_top}, double{plot_bottom}));
}

void draw_line(platform::Platform& p, int x1, int y1, int x2, int y2) {
  p.draw_line(x1, y1, x2, y2);
}

void draw_text(platform::Platform& p, const TextSpot& spot) {
  p.draw_text(spot.x, spot.y, spot.text);
}

void draw_frame(platform::Platform& p, int level_offset) {
  p.set_line_style(0);
  p.set_line_width(thin_width);
  p.set_colour(grid_colour);
  draw_text(p, frequency_title);
  p.set_colour(amplitude_colour);
  for (const TextSpot& spot : amplitude_title)
    draw_text(p, spot);
  p.set_colour(phase_colour);
  for (const TextSpot& spot : phase_title)
    draw_text(p, spot);
  p.set_colour(grid_colour);
  for (int decade = 0; decade <= decades_shown; ++decade) {
    const int x = plot_left + decade * pixels_per_decade;
    draw_line(p, x, plot_top, x, plot_bottom);
    p.draw_text(x - frequency_label_shift, axis_label_row,
                platform::decimal_text(decade - lowest_decade));
  }
  for (int k = 0; k <= level_lines; ++k) {
    const int y = plot_top + k * pixels_per_decade;
    draw_line(p, plot_left, y, plot_right, y);
    p.draw_text(level_label_x, y - grid_label_rise,
                platform::decimal_text(level_lines - k - level_offset));
    p.draw_text(phase_label_x, y - grid_label_rise, platform::decimal_text(-k));
  }
}

/// One point of the fine sweep: x, the amplitude row and the four phase rows.
struct SweepPoint {
  int x = 0;
  int ya = 0;
  std::array<int, phase_rows> yp{};
};

SweepPoint sweep_point(const Record& r, int i, int level_offset) {
  const double log_f = i / double{fine_steps_per_decade} - lowest_decade;
  const double f = std::pow(10.0, log_f);
  const ResponseValue v = evaluate_response(r, r.freq_factor * f);
  const double gain = r.a0 * r.sens_norm * v.ratio;
  SweepPoint point;
  point.x = static_cast<int>(std::floor(pixels_per_decade * log_f + x_of_1hz + 0.5));
  point.ya = pixel_row(plot_bottom - pixels_per_decade * (std::log10(gain) + level_offset));
  const double yp = std::floor(plot_top - pixels_per_pi * v.phase / pi + 0.5);
  for (int row = 0; row < phase_rows; ++row)
    point.yp[static_cast<std::size_t>(row)] = pixel_row(yp + 2.0 * pixels_per_pi * row);
  return point;
}

void draw_segments(platform::Platform& p, const SweepPoint& previous, const SweepPoint& point) {
  if ((point.ya < plot_bottom || previous.ya < plot_bottom) &&
      (point.ya > plot_top || previous.ya > plot_top)) {
    p.set_line_style(0);
    p.set_line_width(amplitude_width);
    p.set_colour(amplitude_colour);
    draw_line(p, previous.x, previous.ya, point.x, point.ya);
  }
  p.set_line_style(0);
  p.set_line_width(thin_width);
  p.set_colour(phase_colour);
  for (std::size_t row = 0; row < phase_rows; ++row)
    draw_line(p, previous.x, previous.yp[row], point.x, point.yp[row]);
}

} // namespace

double gain_at(const Record& r, double f) {
  return r.a0 * r.sens_norm * evaluate_response(r, r.freq_factor * f).ratio;
}

double max_log_gain(const Record& r) {
  double max_log_amp = no_positive_gain;
  const int steps = decades_shown * coarse_steps_per_decade;
  for (int i = 0; i <= steps; ++i) {
    const double log_f = i / double{coarse_steps_per_decade} - lowest_decade;
    const double log_gain = std::log10(gain_at(r, std::pow(10.0, log_f)));
    if (log_gain > max_log_amp)
      max_log_amp = log_gain;
  }
  return max_log_amp;
}

int level_offset_for(double max_log_amp) {
  const double offset = std::floor(top_level - max_log_amp + 0.5);
  // A gain without a finite logarithm leaves the curve on an edge anyway.
  if (!std::isfinite(offset))
    return 0;
  return static_cast<int>(std::clamp(offset, -1e6, 1e6));
}

bool draw_response_graph(platform::Platform& p, const Record& r) {
  const int level_offset = level_offset_for(max_log_gain(r));
  draw_frame(p, level_offset);

  SweepPoint previous;
  const int steps = decades_shown * fine_steps_per_decade;
  for (int i = 0; i <= steps; ++i) {
    const SweepPoint point = sweep_point(r, i, level_offset);
    if (i > 0)
      draw_segments(p, previous, point);
    previous = point;
  }

  p.set_colour(grid_colour);
  if (r.channel_title.empty())
    p.draw_text(station_x, station_y, "Network: " + r.network + "   Station: " + r.station);
  else // longer: from the plot's left edge
    p.draw_text(plot_left, station_y, r.channel_title);
  p.draw_text(plot_left, units_y, "IN: " + r.in_units + ".  OUT: " + r.out_units);
  p.draw_text(plot_left, gain_y, "gain at 1 Hz is " + format_value(r.sens_norm * r.g_1hz));

  p.set_console_position(question_x, gain_y);
  p.console_print(" Type n for next or <cr> for end ", false);
  const GraphReadout readout(r);
  const platform::ReadoutRegistration readout_shown(p, readout);
  const platform::WaitHint hint(p, "Type n and press Enter for the next file; Enter alone ends");
  return !p.console_input().empty();
}

} // namespace zephran
