/*
 * Draws the six-panel display and its curves on the platform canvas. The plotters take no data
 * arguments: callers first fill plot_buffer for a time curve or work_re/work_im for a spectrum,
 * and the panel functions then set plot_x and the vertical reference before calling them. A curve
 * is scaled by its own largest magnitude, so heights in different panels cannot be compared. The
 * plotters set no colour; they draw in the one clear_plot_area leaves selected.
 */
#include "tealwave/shell/panels.h"

#include <algorithm>
#include <cmath>

#include "tealwave/spectral/transform.h"

namespace tealwave {

namespace {

/// Largest absolute value of a signal, from 0.
double largest_magnitude(const Signal& a) {
  // A NaN sample fails the comparison inside max, so it is passed over and m stays a number.
  double m = 0;
  for (double v : a)
    m = std::max(m, std::fabs(v));
  return m;
}

void line(State& s, double x1, double y1, double x2, double y2) {
  s.platform.draw_box(x1, y1, x2, y2, platform::box_line);
}

} // namespace

void clear_plot_area(State& s, int x1, int y1, int x2, int y2) {
  s.platform.set_colour_rgb(s.background_colour);
  s.platform.draw_box(x1, y1, x2, y2, platform::box_filled);
  // Back to the drawing colour: the axis and curve plotted next would otherwise be drawn in the
  // background colour and not be seen.
  s.platform.set_colour(0);
}

namespace {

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
    // The output row is returned after the switch, so that every path through the function returns
    // an extent.
    break;
  }
  return {s.output_plot_top, s.output_plot_bottom};
}

} // namespace

void plot_time_panel(State& s, PanelRow row) {
  const RowExtent e = extent_of(s, row);
  s.plot_x = s.time_origin;
  // Canvas y grows downwards, so the plotters subtract from this line to draw positive samples
  // above it.
  s.plot_base_y = (e.top + e.bottom) / 2;
  plot_time_signal(s);
}

void show_time_panel(State& s, PanelRow row) {
  const RowExtent e = extent_of(s, row);
  clear_plot_area(s, s.time_left, e.top, s.time_right, e.bottom);
  plot_time_panel(s, row);
}

void show_spectrum_panel(State& s, PanelRow row) {
  const RowExtent e = extent_of(s, row);
  clear_plot_area(s, s.freq_left, e.top, s.freq_right, e.bottom);
  s.plot_x = s.freq_origin;
  s.plot_bottom_y = e.bottom;
  plot_spectrum(s);
}

void draw_panel_frame(State& s) {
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

void draw_panel_axis(State& s) {
  const int k = s.scale;
  const double half_k = k / 2.0;
  // 128 k is the width of 256 samples at k/2 as well as of 128 spectrum lines at k, so one axis
  // serves both kinds of panel. A tick thus marks 32 samples or 16 spectrum lines.
  line(s, s.plot_x, s.axis_y, s.plot_x + 128 * k, s.axis_y);
  for (int j = 0; j <= 256; j += 32) {
    const double x = s.plot_x + half_k * j;
    line(s, x, s.axis_y - 2 * k, x, s.axis_y + 2 * k);
  }
}

void plot_time_signal(State& s) {
  const double m = largest_magnitude(s.plot_buffer);
  // Leaves before the division by m. The axis is not drawn either, so a zero signal shows an empty
  // plot area.
  if (!(m > 0))
    return;
  // Together with half_k this puts the peak 25 k from the zero line. With k = 2 and m = 4 the
  // factor is 12.5, and a sample of 4 is drawn 50 pixels above it.
  const double factor = 50.0 / m;
  s.axis_y = s.plot_base_y;
  draw_panel_axis(s);
  const double half_k = s.scale / 2.0;
  for (int i = 1; i <= s.last_index; ++i) {
    line(s, s.plot_x + half_k * (i - 1), s.plot_base_y - half_k * factor * s.plot_buffer[i - 1],
         s.plot_x + half_k * i, s.plot_base_y - half_k * factor * s.plot_buffer[i]);
  }
}

void plot_spectrum(State& s) {
  const int k = s.scale;
  // The axis stands 4 k above the bottom of the plot area, which leaves room for the ticks
  // reaching 2 k below it.
  const int base = s.plot_bottom_y - 4 * k;
  s.axis_y = base;
  draw_panel_axis(s);
  double m = 0;
  for (int i = 0; i <= s.half_count; ++i) {
    // hypot: the same amplitude as the square root of the sum of squares,
    // without overflow for very large spectra.
    s.drawn_amplitude[i] = std::hypot(s.work_re[i], s.work_im[i]);
    m = std::max(m, s.drawn_amplitude[i]);
  }
  // By now the axis is drawn and drawn_amplitude filled, so a zero spectrum still shows its axis
  // and leaves no amplitudes of an earlier plot behind.
  if (!(m > 0))
    return;
  for (int i = 0; i <= s.half_count; ++i) {
    const double x = s.plot_x + k * i;
    // The largest amplitude is 50 k tall; with k = 2, half of it gives a line of 50 pixels.
    line(s, x, base, x, base - 50.0 * k * s.drawn_amplitude[i] / m);
  }
}

void draw_zoom_axis(State& s) {
  const int k = s.scale;
  const double half_k = k / 2.0;
  line(s, s.zoom_left, s.zoom_base_y, s.zoom_left + 256 * k, s.zoom_base_y);
  // Samples are k apart here, twice the panel spacing, so these ticks stand 16 samples apart.
  for (int j = 0; j <= 512; j += 32) {
    const double x = s.zoom_left + half_k * j;
    line(s, x, s.zoom_base_y - 2 * k, x, s.zoom_base_y + 2 * k);
  }
}

void plot_zoom_signal(State& s) {
  const double m = largest_magnitude(s.plot_buffer);
  if (!(m > 0))
    return;
  const double factor = 60.0 / m;
  // Rounds to the nearest whole number, halves upwards: with m = 8 the factor is 7.5, so 3 becomes
  // 23 and -3 becomes -22. The samples themselves are lost, so a caller that needs them again must
  // refill plot_buffer.
  for (double& v : s.plot_buffer)
    v = std::floor(factor * v + 0.5);
  draw_zoom_axis(s);
  const int k = s.scale;
  const double half_k = k / 2.0;
  for (int i = 1; i <= s.last_index; ++i) {
    line(s, s.zoom_left + k * (i - 1), s.zoom_base_y - half_k * s.plot_buffer[i - 1],
         s.zoom_left + k * i, s.zoom_base_y - half_k * s.plot_buffer[i]);
  }
}

void show_input(State& s) {
  copy_array(s.input_signal, s.plot_buffer);
  show_time_panel(s, PanelRow::input);

  // The transform works in work_re/work_im, so input_signal stays as it was. The result is still
  // there when show_spectrum_panel plots it; nothing may overwrite the work arrays in between.
  copy_array(s.input_signal, s.work_re);
  clear_array(s.work_im);
  fourier_transform(s, -1.0);
  copy_array(s.work_re, s.input_spectrum_re);
  copy_array(s.work_im, s.input_spectrum_im);

  show_spectrum_panel(s, PanelRow::input);
}

} // namespace tealwave
