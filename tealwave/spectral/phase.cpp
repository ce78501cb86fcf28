#include "tealwave/spectral/phase.h"

#include <algorithm>
#include <cmath>

#include "tealwave/spectral/transform.h"

namespace tealwave {

void make_minimum_delay(State& s) {
  const int n = s.sample_count;
  const int half = s.half_count;
  auto& re = s.work_re;
  auto& im = s.work_im;

  // Power and its largest value.
  double m = 0;
  for (int k = 0; k <= half; ++k) {
    re[k] = re[k] * re[k] + im[k] * im[k];
    m = std::max(m, re[k]);
  }
  // Without any power there is no phase to find: the filter is zero, as the
  // zero-phase choice gives for the same amplitude.
  if (!(m > 0)) {
    clear_array(re);
    clear_array(im);
    return;
  }
  const double floor_power = m * minimum_delay_floor;

  // Log power, real and even.
  re[0] = std::log(std::max(re[0], floor_power));
  im[0] = 0;
  for (int k = 1; k <= half; ++k) {
    re[k] = std::log(std::max(re[k], floor_power));
    re[n - k] = re[k];
    im[k] = 0;
    im[n - k] = 0;
  }

  // Cepstrum, folded onto positive times. The factors 1/2, 1, 1/2, 0 on the
  // log power are the usual 1, 2, 1, 0 on the log amplitude.
  fourier_transform(s, +1.0);
  re[0] /= 2;
  im[0] /= 2;
  re[half] /= 2;
  im[half] /= 2;
  for (int k = half + 1; k < n; ++k) {
    re[k] = 0;
    im[k] = 0;
  }

  // Back to log amplitude (real part) and minimum phase (imaginary part).
  fourier_transform(s, -1.0);
  for (int k = 0; k < n; ++k) {
    const double e = std::exp(re[k]);
    const double phi = im[k];
    re[k] = e * std::cos(phi);
    im[k] = e * std::sin(phi);
  }
}

void build_spectrum_filter(State& s) {
  const int n = s.sample_count;
  for (int i = 1; i <= s.half_count; ++i)
    s.drawn_amplitude[n - i] = s.drawn_amplitude[i];

  copy_array(s.drawn_amplitude, s.work_re);
  clear_array(s.work_im);
  if (s.phase_choice == 3)
    make_minimum_delay(s);

  copy_array(s.work_re, s.filter_spectrum_re);
  copy_array(s.work_im, s.filter_spectrum_im);
  fourier_transform(s, +1.0);
  copy_array(s.work_re, s.filter_response);
}

} // namespace tealwave
