#include "tealwave/filters/recursive.h"

namespace tealwave {

namespace {

constexpr double pi = 3.141592653589793;

/// Denominator terms of a second-order section after the bilinear
/// substitution s = 2 (1 - 1/z) / (1 + 1/z), times (1 + 1/z)^2 / 4:
/// a2 for z^-2, a1 for z^-1, a0 for z^0.
struct SecondOrder {
  double a2 = 0;
  double a1 = 0;
  double a0 = 0;
};

SecondOrder second_order(double omega, double h) {
  const double omega_squared = omega * omega;
  SecondOrder t;
  t.a2 = (1.0 - omega * h) + omega_squared / 4.0;
  t.a1 = omega_squared / 2.0 - 2.0;
  t.a0 = (omega * h + 1.0) + omega_squared / 4.0;
  return t;
}

void first_order_coefficients(State& s, double omega, double old_omega) {
  s.f2 = 0.0;
  s.g2 = 0.0;
  s.g1 = (2.0 - omega) / (2.0 + omega);
  switch (s.filter_type_code) {
  case 11: // lp1: omega / (s + omega)
    s.f0 = omega / (2.0 + omega);
    s.f1 = s.f0;
    return;
  case 12: // hp1: s / (s + omega)
    s.f0 = 2.0 / (2.0 + omega);
    s.f1 = -s.f0;
    return;
  case 13: // he1, le1: (s + omega0) / (s + omega)
    s.f0 = (old_omega + 2.0) / (omega + 2.0);
    s.f1 = (old_omega - 2.0) / (omega + 2.0);
    return;
  default:
    return;
  }
}

void second_order_coefficients(State& s, double omega, double old_omega) {
  const SecondOrder d = second_order(omega, s.damping);
  s.g1 = -d.a1 / d.a0;
  s.g2 = -d.a2 / d.a0;
  switch (s.filter_type_code) {
  case 21: // lp2: omega^2 / (s^2 + 2 h omega s + omega^2)
    s.f0 = (omega * omega / 4.0) / d.a0;
    s.f1 = 2.0 * s.f0;
    s.f2 = s.f0;
    return;
  case 22: // hp2: s^2 / (...)
    s.f0 = 1.0 / d.a0;
    s.f1 = -2.0 * s.f0;
    s.f2 = s.f0;
    return;
  case 23: { // he2, le2: (s^2 + 2 h0 omega0 s + omega0^2) / (...)
    const SecondOrder n = second_order(old_omega, s.old_damping);
    s.f0 = n.a0 / d.a0;
    s.f1 = n.a1 / d.a0;
    s.f2 = n.a2 / d.a0;
    return;
  }
  case 24: // bp2: omega s / (...)
    s.f0 = (omega / 2.0) / d.a0;
    s.f1 = 0.0;
    s.f2 = -s.f0;
    return;
  default:
    return;
  }
}

} // namespace

void compute_recursive_coefficients(State& s) {
  s.f0 = s.f1 = s.f2 = s.g1 = s.g2 = 0.0;
  const double two_pi = 2.0 * pi;
  const double omega = two_pi / s.corner_period;
  const double old_omega = two_pi / s.old_corner_period;

  const int code = s.filter_type_code;
  if (code <= 0) { // dif: first difference
    s.f0 = 1.0;
    s.f1 = -1.0;
  } else if (code == 1) { // int: trapezoidal rule, 1/s
    s.f0 = 0.5;
    s.f1 = 0.5;
    s.g1 = 1.0;
  } else if (code <= 20) {
    first_order_coefficients(s, omega, old_omega);
  } else {
    second_order_coefficients(s, omega, old_omega);
  }

  // The low-pass corner changes keep gain 1 at zero frequency.
  const double r = s.old_corner_period / s.corner_period;
  if (s.filter_type_name == "le1") {
    s.f0 *= r;
    s.f1 *= r;
  } else if (s.filter_type_name == "le2") {
    s.f0 *= r * r;
    s.f1 *= r * r;
    s.f2 *= r * r;
  }
}

void apply_recursion(State& s) {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  for (int n = 0; n <= s.last_index; ++n) {
    const double x = s.work_re[n];
    const double y = s.f0 * x + s.f1 * x1 + s.f2 * x2 + s.g1 * y1 + s.g2 * y2;
    s.work_im[n] = y;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
}

} // namespace tealwave
