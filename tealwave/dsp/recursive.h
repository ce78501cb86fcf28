#pragma once
/// \file
/// One recursive section of at most second order: its coefficients from an
/// analogue design by the bilinear transform, and the recursion.

#include "tealwave/dsp/signal.h"

namespace tealwave {

/// The analogue section a recursive filter is built from (the value is the
/// filter's type code: up to 20 first order, above 20 second order).
enum class FilterCode : int {
  first_difference = 0, ///< no bilinear design: 1 - 1/z
  integrator = 1,       ///< 1/s, the trapezoidal rule
  low_pass_1 = 11,      ///< omega / (s + omega)
  high_pass_1 = 12,     ///< s / (s + omega)
  corner_change_1 = 13, ///< (s + omega0) / (s + omega)
  low_pass_2 = 21,      ///< omega^2 / (s^2 + 2 h omega s + omega^2)
  high_pass_2 = 22,     ///< s^2 / (...)
  corner_change_2 = 23, ///< (s^2 + 2 h0 omega0 s + omega0^2) / (...)
  band_pass_2 = 24,     ///< omega s / (...)
};

/// How the numerator is scaled after the design.
enum class ZeroGain {
  as_designed,  ///< unchanged
  period_ratio, ///< f0, f1 times T0'/T': a first-order corner change with gain 1 at zero frequency
  period_ratio_sq, ///< f0, f1, f2 times (T0'/T')^2: the same for second order
};

/// A recursive filter as the dialogue leaves it.
struct RecursiveDesign {
  FilterCode code = FilterCode::first_difference;
  ZeroGain zero_gain = ZeroGain::as_designed;
  double corner_period = 0;     ///< T', samples, pre-warped
  double old_corner_period = 0; ///< T0', samples, pre-warped
  double damping = 0;           ///< h, fraction of critical
  double old_damping = 0;       ///< h0
};

/// y[n] = f0 x[n] + f1 x[n-1] + f2 x[n-2] + g1 y[n-1] + g2 y[n-2].
struct RecursiveCoefficients {
  double f0 = 0, f1 = 0, f2 = 0, g1 = 0, g2 = 0;
};

/// The five coefficients of a design; omega = 2 pi / T' (and omega0 =
/// 2 pi / T0') in radians per sample.
RecursiveCoefficients compute_recursive_coefficients(const RecursiveDesign& design);

/// Runs the recursion over x from rest (x and y zero before index 0) into y;
/// x and y may not be the same array.
void apply_recursion(const RecursiveCoefficients& c, const Signal& x, Signal& y);

} // namespace tealwave
