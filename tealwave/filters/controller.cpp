#include "tealwave/filters/controller.h"

#include "tealwave/filters/recursive.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/filters/time_entry.h"
#include "tealwave/shell/panels.h"
#include "tealwave/spectral/phase.h"
#include "tealwave/spectral/refresh.h"
#include "tealwave/spectral/transform.h"

namespace tealwave {

namespace {

const char* const confirm_text =
    "Is this what you wanted?|<== NO, try again|YES, Zero Phase|YES, Minimum Delay";
constexpr int minimum_delay_button = 3;

/// Drawn impulse response, confirmed, applied as a circular convolution.
void drawn_filter(State& s) {
  do {
    draw_time_filter(s);
    s.phase_choice = s.platform.message_box(confirm_text, s.freq_left, s.filter_middle);
  } while (s.phase_choice <= 1);

  copy_array(s.filter_response, s.work_re);
  clear_array(s.work_im);
  fourier_transform(s, -1.0);

  if (s.phase_choice == minimum_delay_button) {
    make_minimum_delay(s);
    show_spectrum_panel(s, PanelRow::filter);
    copy_array(s.work_re, s.filter_spectrum_re);
    copy_array(s.work_im, s.filter_spectrum_im);
    fourier_transform(s, 1.0);
    copy_array(s.work_re, s.plot_buffer);
    show_time_panel(s, PanelRow::filter);
  } else {
    // Zero phase: the drawing itself is the filter and stays on screen.
    copy_array(s.work_re, s.filter_spectrum_re);
    copy_array(s.work_im, s.filter_spectrum_im);
    show_spectrum_panel(s, PanelRow::filter);
  }

  for (int i = 0; i <= s.last_index; ++i) {
    const double in_re = s.input_spectrum_re[i];
    const double in_im = s.input_spectrum_im[i];
    const double f_re = s.filter_spectrum_re[i];
    const double f_im = s.filter_spectrum_im[i];
    s.output_spectrum_re[i] = in_re * f_re - in_im * f_im;
    s.output_spectrum_im[i] = in_re * f_im + in_im * f_re;
  }
  show_output_spectrum(s);
  show_output_signal(s);
}

/// Recursive filter chosen by name, run over the input from rest.
void recursive_filter(State& s) {
  select_recursive_filter(s);
  compute_recursive_coefficients(s);

  clear_array(s.work_re);
  s.work_re[0] = 1.0;
  apply_recursion(s);
  copy_array(s.work_im, s.filter_response);

  // The dialogue covered both filter panels and the line between the columns.
  clear_plot_area(s, s.time_left, s.filter_plot_top, s.time_right, s.filter_plot_bottom);
  clear_plot_area(s, s.freq_left, s.filter_plot_top, s.freq_right, s.filter_plot_bottom);
  s.platform.draw_box(s.column_split, s.frame_top, s.column_split, s.frame_bottom,
                      platform::box_line);

  copy_array(s.filter_response, s.plot_buffer);
  plot_time_panel(s, PanelRow::filter); // cleared with the row above

  copy_array(s.filter_response, s.work_re);
  clear_array(s.work_im);
  fourier_transform(s, -1.0);
  show_spectrum_panel(s, PanelRow::filter);

  copy_array(s.input_signal, s.work_re);
  apply_recursion(s);
  copy_array(s.work_im, s.output_signal);
  copy_array(s.work_im, s.plot_buffer);
  show_time_panel(s, PanelRow::output);

  // Transforms i y instead of y: the same amplitude, which is all that is shown.
  clear_array(s.work_re);
  fourier_transform(s, -1.0);
  show_spectrum_panel(s, PanelRow::output);
}

} // namespace

void filter_action(State& s) {
  if (s.entry_mode == 1)
    drawn_filter(s);
  else if (s.entry_mode == 2)
    recursive_filter(s);
}

} // namespace tealwave
