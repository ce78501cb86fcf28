#include "tealwave/filters/controller.h"

#include "tealwave/dsp/minimum_delay.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/dsp/spectrum.h"
#include "tealwave/dsp/transform.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/filters/time_entry.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/refresh.h"

namespace tealwave {

namespace {

const char* const confirm_text =
    "Is this what you wanted?|<== NO, try again|YES, Zero Phase|YES, Minimum Delay";

/// Drawn impulse response, confirmed, applied as a circular convolution.
void drawn_filter(State& s) {
  do {
    draw_time_filter(s);
    s.phase_choice =
        phase_of_button(s.platform.message_box(confirm_text, s.freq_left, s.filter_middle));
  } while (s.phase_choice == PhaseChoice::draw_again);

  real_spectrum(s.filter_response, s.filter_spectrum_re, s.filter_spectrum_im, s.tables);
  if (s.phase_choice == PhaseChoice::minimum_delay) {
    make_minimum_delay(s.filter_spectrum_re, s.filter_spectrum_im, s.tables);
    show_filter_spectrum(s);
    // The minimum-delay response starts at index 0; the panel shows it while
    // filter_response keeps the drawing.
    Signal shown{};
    Signal scratch_im{};
    signal_of_spectrum(s.filter_spectrum_re, s.filter_spectrum_im, shown, scratch_im, s.tables);
    show_time_panel(s, PanelRow::filter, shown);
  } else {
    // Zero phase: the drawing itself is the filter and stays on screen.
    note_time_panel(s, PanelRow::filter, centred_response(s.filter_response), half_length);
    show_filter_spectrum(s);
  }

  multiply_spectra({s.input_spectrum_re, s.input_spectrum_im},
                   {s.filter_spectrum_re, s.filter_spectrum_im}, s.output_spectrum_re,
                   s.output_spectrum_im);
  show_output_spectrum(s);
  show_output_signal(s);
}

/// Recursive filter chosen by name, run over the input from rest.
void recursive_filter(State& s) {
  note_row_empty(s, PanelRow::filter); // the dialogue's console covers it
  select_recursive_filter(s);
  s.coefficients = compute_recursive_coefficients(s.recursive);

  Signal impulse{};
  impulse[0] = 1.0;
  apply_recursion(s.coefficients, impulse, s.filter_response);

  // The dialogue covered both filter panels and the line between the columns.
  clear_plot_area(s, s.time_left, s.filter_plot_top, s.time_right, s.filter_plot_bottom);
  clear_plot_area(s, s.freq_left, s.filter_plot_top, s.freq_right, s.filter_plot_bottom);
  s.platform.draw_line(s.column_split, s.frame_top, s.column_split, s.frame_bottom);
  plot_time_panel(s, PanelRow::filter, s.filter_response); // cleared with the row above

  // The filter and output spectra are only shown, not kept.
  Signal re{};
  Signal im{};
  real_spectrum(s.filter_response, re, im, s.tables);
  show_spectrum_panel(s, PanelRow::filter, {re, im});

  apply_recursion(s.coefficients, s.input_signal, s.output_signal);
  show_time_panel(s, PanelRow::output, s.output_signal);

  // Transforms i y instead of y: the same amplitude, which is all that is shown.
  clear_array(re);
  im = s.output_signal;
  fourier_transform(re, im, Direction::forward, s.tables);
  show_spectrum_panel(s, PanelRow::output, {re, im});
}

} // namespace

void filter_action(State& s, EntryMode mode) {
  switch (mode) {
  case EntryMode::drawn_response:
    drawn_filter(s);
    return;
  case EntryMode::recursive:
    recursive_filter(s);
    return;
  case EntryMode::none:
    return;
  }
}

} // namespace tealwave
