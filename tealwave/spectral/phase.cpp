/*
 * Mirrors the drawn half spectrum, gives it the chosen phase and transforms it into the impulse
 * response.
 */
#include "tealwave/spectral/phase.h"

#include "tealwave/dsp/minimum_delay.h"
#include "tealwave/dsp/transform.h"

namespace tealwave {

void build_spectrum_filter(State& s, Signal drawn) {
  // Index 1 is copied to 255 and 127 to 129; 128 maps onto itself and 0 has no partner.
  for (int i = 1; i <= half_length; ++i)
    drawn[signal_length - i] = drawn[i];

  s.filter_spectrum_re = drawn;
  clear_array(s.filter_spectrum_im);
  if (s.phase_choice == PhaseChoice::minimum_delay)
    make_minimum_delay(s.filter_spectrum_re, s.filter_spectrum_im, s.tables);

  Signal scratch_im{};
  signal_of_spectrum(s.filter_spectrum_re, s.filter_spectrum_im, s.filter_response, scratch_im,
                     s.tables);
}

} // namespace tealwave
