#include "tealwave/panels/refresh.h"

#include "tealwave/dsp/transform.h"
#include "tealwave/panels/panels.h"

namespace tealwave {

Signal centred_response(const Signal& response) {
  Signal centred{};
  for (int i = 0; i < half_length; ++i) {
    centred[i + half_length] = response[i];
    centred[i] = response[i + half_length];
  }
  return centred;
}

void show_input(State& s) {
  show_time_panel(s, PanelRow::input, s.input_signal);
  real_spectrum(s.input_signal, s.input_spectrum_re, s.input_spectrum_im, s.tables);
  show_spectrum_panel(s, PanelRow::input, {s.input_spectrum_re, s.input_spectrum_im});
}

void show_filter_spectrum(State& s) {
  show_spectrum_panel(s, PanelRow::filter, {s.filter_spectrum_re, s.filter_spectrum_im});
}

void show_filter_response(State& s) {
  if (s.phase_choice == PhaseChoice::minimum_delay) {
    show_time_panel(s, PanelRow::filter, s.filter_response);
    return;
  }
  // A zero-phase response is centred on index 0 with its negative times at
  // the top of the array: rotate it so that time zero is in the middle.
  show_time_panel(s, PanelRow::filter, centred_response(s.filter_response), half_length);
}

void show_output_spectrum(State& s) {
  show_spectrum_panel(s, PanelRow::output, {s.output_spectrum_re, s.output_spectrum_im});
}

void show_output_signal(State& s) {
  Signal scratch_im{};
  signal_of_spectrum(s.output_spectrum_re, s.output_spectrum_im, s.output_signal, scratch_im,
                     s.tables);
  show_time_panel(s, PanelRow::output, s.output_signal);
}

} // namespace tealwave
