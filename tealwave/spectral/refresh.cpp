#include "tealwave/spectral/refresh.h"

#include "tealwave/shell/panels.h"
#include "tealwave/spectral/transform.h"

namespace tealwave {

void show_filter_spectrum(State& s) {
  copy_array(s.filter_spectrum_re, s.work_re);
  copy_array(s.filter_spectrum_im, s.work_im);
  show_spectrum_panel(s, PanelRow::filter);
}

void show_filter_response(State& s) {
  if (s.phase_choice == 3) {
    copy_array(s.filter_response, s.plot_buffer);
  } else {
    // A zero-phase response is centred on index 0 with its negative times at
    // the top of the array: rotate it so that time zero is in the middle.
    const int half = s.half_count;
    for (int i = 0; i < half; ++i) {
      s.plot_buffer[i + half] = s.filter_response[i];
      s.plot_buffer[i] = s.filter_response[i + half];
    }
  }
  show_time_panel(s, PanelRow::filter);
}

void show_output_spectrum(State& s) {
  copy_array(s.output_spectrum_re, s.work_re);
  copy_array(s.output_spectrum_im, s.work_im);
  show_spectrum_panel(s, PanelRow::output);
}

void show_output_signal(State& s) {
  fourier_transform(s, +1.0);
  copy_array(s.work_re, s.output_signal);
  copy_array(s.work_re, s.plot_buffer);
  show_time_panel(s, PanelRow::output);
}

} // namespace tealwave
