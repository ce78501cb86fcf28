#include "tealwave/spectral/spectrum_entry.h"

#include <algorithm>
#include <cmath>

#include "tealwave/shell/panels.h"
#include "tealwave/spectral/phase.h"
#include "tealwave/spectral/refresh.h"

namespace tealwave {

namespace {

constexpr const char* confirmation_text =
    "Is this what you wanted?|NO, try again ==>|YES, Zero Phase|YES, Minimum Delay";

int nearest_pixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

/// Reads the mouse into mouse_x, mouse_y (whole pixels) and returns the buttons.
int read_position(State& s) {
  const platform::MouseReading m = s.platform.read_mouse();
  s.mouse_x = nearest_pixel(m.x);
  s.mouse_y = nearest_pixel(m.y);
  return m.buttons;
}

/// Frequency column under mouse_x (may lie outside 0..128).
int column_at(const State& s) {
  return static_cast<int>(
      std::floor(static_cast<double>(s.mouse_x - s.freq_origin) / s.scale));
}

/// The pointer height clamped to the filter spectrum panel: from
/// filter_plot_top down to the base line.
double clamped_height(const State& s, int base_line) {
  return std::max(s.filter_plot_top, std::min(s.mouse_y, base_line));
}

} // namespace

void draw_spectrum_filter(State& s) {
  auto& p = s.platform;
  const int base_line = s.filter_plot_bottom - 4 * s.scale;
  copy_array(s.input_spectrum_re, s.work_re);
  copy_array(s.input_spectrum_im, s.work_im);

  for (;;) {
    // The input spectrum as a guide.
    show_spectrum_panel(s, PanelRow::filter);
    clear_array(s.drawn_amplitude);

    // The press: a column left of 128 with a button down.
    int c = 0;
    for (;;) {
      p.poll_events();
      const int buttons = read_position(s);
      c = column_at(s);
      if (c >= 0 && c < s.half_count && buttons > 0)
        break;
    }
    const int start = c;
    int last = c;
    s.drawn_amplitude[c] = clamped_height(s, base_line);

    // The drag: only moves to the right, up to column 128, draw.
    for (;;) {
      p.poll_events();
      const int buttons = read_position(s);
      if (last == s.half_count || buttons == 0)
        break;
      c = column_at(s);
      if (c <= last || c > s.half_count)
        continue;
      s.drawn_amplitude[c] = clamped_height(s, base_line);
      const double from = s.drawn_amplitude[last];
      const double to = s.drawn_amplitude[c];
      for (int i = last + 1; i < c; ++i)
        s.drawn_amplitude[i] =
            from + static_cast<double>(i - last) / static_cast<double>(c - last) * (to - from);
      p.draw_box(s.freq_origin + last * s.scale, from, s.freq_origin + c * s.scale, to,
                 platform::box_line);
      last = c;
    }
    do {
      p.poll_events();
    } while (p.mouse_buttons() != 0);

    // Screen y to height above the base line.
    for (int i = start; i <= last; ++i)
      s.drawn_amplitude[i] = base_line - s.drawn_amplitude[i];

    s.phase_choice = p.message_box(confirmation_text, s.time_centre - 40, s.filter_middle - 20);
    if (s.phase_choice > 1)
      break;
  }
  build_spectrum_filter(s);
}

void enter_spectrum_filter(State& s) {
  draw_spectrum_filter(s);

  const int n = s.sample_count;
  const int half = s.half_count;
  for (int k : {0, half}) {
    s.output_spectrum_re[k] = s.input_spectrum_re[k] * s.filter_spectrum_re[k];
    s.output_spectrum_im[k] = s.input_spectrum_im[k] * s.filter_spectrum_re[k];
  }
  for (int k = 1; k < half; ++k) {
    const double in_re = s.input_spectrum_re[k];
    const double in_im = s.input_spectrum_im[k];
    const double f_re = s.filter_spectrum_re[k];
    const double f_im = s.filter_spectrum_im[k];
    const double re = in_re * f_re - in_im * f_im;
    const double im = in_im * f_re + in_re * f_im;
    s.output_spectrum_re[k] = re;
    s.output_spectrum_im[k] = im;
    s.output_spectrum_re[n - k] = re;
    s.output_spectrum_im[n - k] = -im;
  }

  show_filter_spectrum(s);
  show_filter_response(s);
  show_output_spectrum(s);
  show_output_signal(s);
}

} // namespace tealwave
