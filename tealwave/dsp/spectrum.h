#pragma once
/// \file
/// Products and amplitudes of spectra held as re/im pairs.

#include "tealwave/dsp/signal.h"

namespace tealwave {

/// A spectrum as two arrays indexed by frequency (0 zero frequency, 128 half
/// the sampling rate, 129..255 the negative frequencies).
struct SpectrumView {
  const Signal& re;
  const Signal& im;
};

/// out = a * b, the complex product at every index 0..255 (the spectrum of
/// the circular convolution of the two sequences).
void multiply_spectra(SpectrumView a, SpectrumView b, Signal& out_re, Signal& out_im);

/// The spectrum of a real sequence from its half 0..128: indices 129..255
/// become the conjugates of 127..1.
void mirror_conjugate(Signal& re, Signal& im);

/// Amplitude sqrt(re^2 + im^2) at indices 0..128 (without overflow for very
/// large spectra); the other indices are 0.
Signal amplitude_spectrum(SpectrumView spectrum);

} // namespace tealwave
