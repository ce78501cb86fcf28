#include "tealwave/dsp/minimum_delay.h"

#include <algorithm>
#include <cmath>

namespace tealwave {

void make_minimum_delay(Signal& re, Signal& im, const TransformTables& tables) {
  constexpr int n = signal_length;
  constexpr int half = half_length;

  // Power and its largest value.
  double m = 0;
  for (int k = 0; k <= half; ++k) {
    re[k] = re[k] * re[k] + im[k] * im[k];
    m = std::max(m, re[k]);
  }
  // Without any power there is no phase to find: the filter is zero, as the
  // zero-phase choice gives for the same amplitude.
  if (!(m > 0)) {
    re.fill(0.0);
    im.fill(0.0);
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
  fourier_transform(re, im, Direction::inverse, tables);
  re[0] /= 2;
  im[0] /= 2;
  re[half] /= 2;
  im[half] /= 2;
  for (int k = half + 1; k < n; ++k) {
    re[k] = 0;
    im[k] = 0;
  }

  // Back to log amplitude (real part) and minimum phase (imaginary part).
  fourier_transform(re, im, Direction::forward, tables);
  for (int k = 0; k < n; ++k) {
    const double e = std::exp(re[k]);
    const double phi = im[k];
    re[k] = e * std::cos(phi);
    im[k] = e * std::sin(phi);
  }
}

} // namespace tealwave
