#include "tealwave/panels/panels.h"

#include <algorithm>
#include <cmath>

namespace tealwave {

namespace {

void line(const State& s, double x1, double y1, double x2, double y2) {
  s.platform.draw_line(x1, y1, x2, y2);
}

/// A curve and its largest magnitude m, both multiplied by the same power of
/// two so that m lies in [0.5, 1). The scaling is exact (a sample it would
/// push below the normal numbers lies far below a pixel), so every plot
/// coordinate comes out as for the curve itself, while factors such as 50 / m
/// and products such as 50 k x stay finite for the tiniest and the largest
/// curves. A curve with a magnitude that is not finite is left as it is.
struct UnitCurve {
  Signal curve{};
  double peak = 0; ///< 0 for a zero curve
};

UnitCurve unit_curve(const Signal& curve) {
  UnitCurve u;
  for (double v : curve)
    u.peak = std::max(u.peak, std::fabs(v));
  u.curve = curve;
  if (!(u.peak > 0) || !std::isfinite(u.peak))
    return u;
  int exponent = 0;
  u.peak = std::frexp(u.peak, &exponent);
  for (double& v : u.curve)
    v = std::ldexp(v, -exponent);
  return u;
}

/// Top and bottom of the plot areas of a row (pixels).
struct RowExtent {
  int top;
  int bottom;
};

RowExtent extent_of(const State& s, PanelRow row) {
  switch (row) {
  case PanelRow::input:
    return {s.input_plot_top, s.input_plot_bottom};
  case PanelRow::filter:
    return {s.filter_plot_top, s.filter_plot_bottom};
  case PanelRow::output:
    break;
  }
  return {s.output_plot_top, s.output_plot_bottom};
}

std::size_t row_index(PanelRow row) { return static_cast<std::size_t>(row); }

/// A curve as a plot shows it: nothing when the plotters draw no curve (a
/// zero curve).
ShownCurve shown_curve(const Signal& curve, int zero_sample) {
  const UnitCurve u = unit_curve(curve);
  if (!(u.peak > 0))
    return {};
  return {true, curve, zero_sample};
}

} // namespace

void clear_plot_area(const State& s, int x1, int y1, int x2, int y2) {
  s.platform.set_colour_rgb(s.background_colour);
  s.platform.fill_rectangle(x1, y1, x2, y2);
  s.platform.set_colour(0);
}

int band_base_y(const State& s, PanelRow row) {
  const RowExtent e = extent_of(s, row);
  return (e.top + e.bottom) / 2 - measure::band_rise * s.scale;
}

void draw_full_width_frame(State& s) {
  s.shown = {};
  s.platform.clear_window();
  s.platform.draw_rectangle(s.frame_left, s.frame_top, s.frame_right, s.frame_bottom);
}

void show_band(State& s, const std::string& label, const Signal& curve, PanelRow row) {
  const int base_y = band_base_y(s, row);
  s.platform.draw_text(s.time_left, base_y - 8, label);
  plot_zoom_signal(s, curve, base_y);
  s.shown.band[row_index(row)] = shown_curve(curve, 0);
}

void note_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample) {
  s.shown.time[row_index(row)] = shown_curve(curve, zero_sample);
}

void note_row_empty(State& s, PanelRow row) {
  s.shown.time[row_index(row)] = {};
  s.shown.spectrum[row_index(row)] = {};
}

void plot_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample) {
  const RowExtent e = extent_of(s, row);
  plot_time_signal(s, curve, s.time_origin, (e.top + e.bottom) / 2);
  note_time_panel(s, row, curve, zero_sample);
}

void show_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample) {
  const RowExtent e = extent_of(s, row);
  clear_plot_area(s, s.time_left, e.top, s.time_right, e.bottom);
  plot_time_panel(s, row, curve, zero_sample);
}

void show_spectrum_panel(State& s, PanelRow row, SpectrumView spectrum) {
  const RowExtent e = extent_of(s, row);
  clear_plot_area(s, s.freq_left, e.top, s.freq_right, e.bottom);
  plot_spectrum(s, spectrum, s.freq_origin, e.bottom);
  s.shown.spectrum[row_index(row)] = shown_curve(amplitude_spectrum(spectrum), 0);
}

void draw_panel_frame(State& s) {
  s.shown = {};
  auto& p = s.platform;
  const int k = s.scale;
  p.clear_window();

  const int title_y = s.frame_top + s.label_gap + 3 * k;
  p.draw_text(s.time_left + 40 * k, title_y, "time domain");
  p.draw_text(s.freq_left + 40 * k, title_y, "frequency domain");

  for (int y : {s.frame_top, s.input_row_top, s.filter_row_top, s.output_row_top, s.frame_bottom})
    line(s, s.frame_left, y, s.frame_right, y);
  for (int x : {s.frame_left, s.column_split, s.frame_right})
    line(s, x, s.frame_top, x, s.frame_bottom);

  struct Label {
    int x;
    int y;
    const char* text;
  };
  const int time_x = s.time_left + s.label_indent;
  const int freq_x = s.freq_left + s.label_indent;
  const Label labels[] = {
      {time_x, s.input_plot_bottom + s.label_gap,
       "input in(t)                         click: read"},
      {freq_x, s.input_plot_bottom + s.label_gap,
       "input sp. IN(w)         click: recursive filter"},
      {time_x, s.filter_plot_bottom + s.label_gap,
       "filter f(t)             click: enter with mouse"},
      {freq_x, s.filter_plot_bottom + s.label_gap,
       "filter sp. F(w)        click: enter with mouse"},
      {time_x, s.output_plot_bottom + s.label_gap,
       "output out(t)                       click: zoom"},
      {freq_x, s.output_plot_bottom + s.label_gap,
       "output sp. OUT(w)                   click:  end"},
  };
  for (const Label& label : labels)
    p.draw_text(label.x, label.y, label.text);
}

void draw_panel_axis(const State& s, int x, int axis_y) {
  const int k = s.scale;
  const double half_k = k / 2.0;
  line(s, x, axis_y, x + 128 * k, axis_y);
  for (int j = 0; j <= 256; j += 32) {
    const double tick_x = x + half_k * j;
    line(s, tick_x, axis_y - 2 * k, tick_x, axis_y + 2 * k);
  }
}

void plot_time_signal(const State& s, const Signal& curve, int x, int base_y) {
  const UnitCurve u = unit_curve(curve);
  if (!(u.peak > 0))
    return;
  // Half pixels a unit times the peak's height over the largest magnitude.
  const double factor = 2.0 * measure::time_peak / u.peak;
  draw_panel_axis(s, x, base_y);
  const double half_k = s.scale / 2.0;
  for (int i = 1; i < signal_length; ++i) {
    line(s, x + half_k * (i - 1), base_y - half_k * factor * u.curve[i - 1], x + half_k * i,
         base_y - half_k * factor * u.curve[i]);
  }
}

void plot_spectrum(const State& s, SpectrumView spectrum, int x, int bottom_y) {
  const int k = s.scale;
  const int base = bottom_y - measure::spectrum_base * k;
  draw_panel_axis(s, x, base);
  const UnitCurve u = unit_curve(amplitude_spectrum(spectrum));
  if (!(u.peak > 0))
    return;
  for (int i = 0; i <= half_length; ++i) {
    const double line_x = x + k * i;
    line(s, line_x, base, line_x, base - double{measure::spectrum_peak} * k * u.curve[i] / u.peak);
  }
}

void draw_zoom_axis(const State& s, int base_y) {
  const int k = s.scale;
  const double half_k = k / 2.0;
  line(s, s.zoom_left, base_y, s.zoom_left + 256 * k, base_y);
  for (int j = 0; j <= 512; j += 32) {
    const double x = s.zoom_left + half_k * j;
    line(s, x, base_y - 2 * k, x, base_y + 2 * k);
  }
}

namespace {

/// zoom_levels, and whether there is a curve to draw at all.
bool levels_of(const Signal& curve, Signal& levels) {
  UnitCurve u = unit_curve(curve);
  levels = Signal{};
  if (!(u.peak > 0))
    return false;
  const double factor = 2.0 * measure::band_peak / u.peak;
  for (int i = 0; i < signal_length; ++i)
    levels[i] = std::floor(factor * u.curve[i] + 0.5);
  return true;
}

} // namespace

Signal zoom_levels(const Signal& curve) {
  Signal levels;
  levels_of(curve, levels);
  return levels;
}

void plot_zoom_signal(const State& s, const Signal& curve, int base_y) {
  Signal levels;
  if (!levels_of(curve, levels))
    return;
  draw_zoom_axis(s, base_y);
  const int k = s.scale;
  const double half_k = k / 2.0;
  for (int i = 1; i < signal_length; ++i) {
    line(s, s.zoom_left + k * (i - 1), base_y - half_k * levels[i - 1], s.zoom_left + k * i,
         base_y - half_k * levels[i]);
  }
}

} // namespace tealwave
