/*
 * Turns an analogue filter section into five recursion coefficients and runs them over a signal.
 * compute_recursive_coefficients converts the corner periods to angular frequencies, passes
 * first-order and second-order designs to separate helpers, then scales the numerator if the
 * design asks for it. apply_recursion takes the result and keeps the filter's past values in local
 * variables, so separate calls share no state.
 */
#include "tealwave/dsp/recursive.h"

#include <numbers>

namespace tealwave {

namespace {

/// Denominator terms of a second-order section after the bilinear
/// substitution s = 2 (1 - 1/z) / (1 + 1/z), times (1 + 1/z)^2 / 4:
/// a2 for z^-2, a1 for z^-1, a0 for z^0.
struct SecondOrder {
  double a2 = 0;
  double a1 = 0;
  double a0 = 0;
};

// With omega = 1 and h = 0.5 the terms are a2 = 0.75, a1 = -1.5 and a0 = 1.75. Their sum is omega
// squared, which gives the second-order low-pass its gain of 1 at zero frequency.
SecondOrder second_order(double omega, double h) {
  const double omega_squared = omega * omega;
  SecondOrder t;
  t.a2 = (1.0 - omega * h) + omega_squared / 4.0;
  t.a1 = omega_squared / 2.0 - 2.0;
  t.a0 = (omega * h + 1.0) + omega_squared / 4.0;
  return t;
}

void first_order(RecursiveCoefficients& c, FilterCode code, double omega, double old_omega) {
  c.g1 = (2.0 - omega) / (2.0 + omega);
  switch (code) {
  case FilterCode::low_pass_1:
    c.f0 = omega / (2.0 + omega);
    c.f1 = c.f0;
    return;
  case FilterCode::high_pass_1:
    c.f0 = 2.0 / (2.0 + omega);
    c.f1 = -c.f0;
    return;
  case FilterCode::corner_change_1:
    c.f0 = (old_omega + 2.0) / (omega + 2.0);
    c.f1 = (old_omega - 2.0) / (omega + 2.0);
    return;
  default:
    return;
  }
}

void second_order(RecursiveCoefficients& c, const RecursiveDesign& d, double omega,
                  double old_omega) {
  const SecondOrder den = second_order(omega, d.damping);
  // Dividing by a0 makes the factor of y[n] one; the sign flips because the recursion adds the
  // past outputs.
  c.g1 = -den.a1 / den.a0;
  c.g2 = -den.a2 / den.a0;
  switch (d.code) {
  case FilterCode::low_pass_2:
    c.f0 = (omega * omega / 4.0) / den.a0;
    c.f1 = 2.0 * c.f0;
    c.f2 = c.f0;
    return;
  case FilterCode::high_pass_2:
    c.f0 = 1.0 / den.a0;
    c.f1 = -2.0 * c.f0;
    c.f2 = c.f0;
    return;
  case FilterCode::corner_change_2: {
    const SecondOrder num = second_order(old_omega, d.old_damping);
    c.f0 = num.a0 / den.a0;
    c.f1 = num.a1 / den.a0;
    c.f2 = num.a2 / den.a0;
    return;
  }
  case FilterCode::band_pass_2:
    c.f0 = (omega / 2.0) / den.a0;
    c.f1 = 0.0;
    c.f2 = -c.f0;
    return;
  default:
    return;
  }
}

} // namespace

RecursiveCoefficients compute_recursive_coefficients(const RecursiveDesign& d) {
  RecursiveCoefficients c;
  const double two_pi = 2.0 * std::numbers::pi;
  const double omega = two_pi / d.corner_period;
  const double old_omega = two_pi / d.old_corner_period;

  switch (d.code) {
  case FilterCode::first_difference:
    c.f0 = 1.0;
    c.f1 = -1.0;
    break;
  case FilterCode::integrator:
    c.f0 = 0.5;
    c.f1 = 0.5;
    // Full feedback makes a running sum: the input 1, 1, 1 gives 0.5, 1.5, 2.5.
    c.g1 = 1.0;
    break;
  case FilterCode::low_pass_1:
  case FilterCode::high_pass_1:
  case FilterCode::corner_change_1:
    first_order(c, d.code, omega, old_omega);
    break;
  default:
    second_order(c, d, omega, old_omega);
    break;
  }

  // A first-order corner change has gain omega0 / omega at zero frequency: T0' = 20 and T' = 40
  // give 2, which r = 0.5 cancels. In second order the gain is 4 and r * r = 0.25.
  const double r = d.old_corner_period / d.corner_period;
  if (d.zero_gain == ZeroGain::period_ratio) {
    c.f0 *= r;
    c.f1 *= r;
  } else if (d.zero_gain == ZeroGain::period_ratio_sq) {
    c.f0 *= r * r;
    c.f1 *= r * r;
    c.f2 *= r * r;
  }
  return c;
}

void apply_recursion(const RecursiveCoefficients& c, const Signal& x_in, Signal& y_out) {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  for (int n = 0; n < signal_length; ++n) {
    const double x = x_in[n];
    const double y = c.f0 * x + c.f1 * x1 + c.f2 * x2 + c.g1 * y1 + c.g2 * y2;
    y_out[n] = y;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
}

} // namespace tealwave
