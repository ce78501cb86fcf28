/*
 * Multiplies, mirrors and measures spectra kept as separate real and imaginary arrays.
 */
#include "tealwave/dsp/spectrum.h"

#include <cmath>

namespace tealwave {

void multiply_spectra(SpectrumView a, SpectrumView b, Signal& out_re, Signal& out_im) {
  for (int i = 0; i < signal_length; ++i) {
    // Both parts are computed before either is stored, so an output array may also be an input.
    const double re = a.re[i] * b.re[i] - a.im[i] * b.im[i];
    const double im = a.re[i] * b.im[i] + a.im[i] * b.re[i];
    out_re[i] = re;
    out_im[i] = im;
  }
}

void mirror_conjugate(Signal& re, Signal& im) {
  // Indices 0 and 128 are their own mirror images and stay untouched.
  for (int k = 1; k < half_length; ++k) {
    re[signal_length - k] = re[k];
    im[signal_length - k] = -im[k];
  }
}

Signal amplitude_spectrum(SpectrumView spectrum) {
  Signal amplitude{};
  for (int i = 0; i <= half_length; ++i)
    amplitude[i] = std::hypot(spectrum.re[i], spectrum.im[i]);
  return amplitude;
}

} // namespace tealwave
