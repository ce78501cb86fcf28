#include "recordings/lowpass.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace recordings {
namespace {

/// One pass through the sections in transposed direct form II, starting in
/// the steady state for a constant input equal to x's first value.
void one_pass(const std::vector<Section>& sections, std::vector<double>& x) {
  if (x.empty())
    return;
  for (const Section& s : sections) {
    // Steady state for the constant c: every section passes it unchanged.
    const double c = x.front();
    const double gain = (s.b0 + s.b1 + s.b2) / (1.0 + s.a1 + s.a2);
    double z2 = (s.b2 - s.a2 * gain) * c;
    double z1 = (s.b1 - s.a1 * gain) * c + z2;
    for (double& v : x) {
      const double in = v;
      const double out = s.b0 * in + z1;
      z1 = s.b1 * in - s.a1 * out + z2;
      z2 = s.b2 * in - s.a2 * out;
      v = out;
    }
  }
}

} // namespace

std::vector<Section> butterworth_lowpass(int order, double corner) {
  std::vector<Section> sections;
  // Analogue corner for the bilinear transform at a sampling rate of 2
  // (the Nyquist frequency is 1).
  const double warped = 4.0 * std::tan(std::numbers::pi * corner / 2.0);
  for (int k = 0; k < order / 2; ++k) {
    const double angle = std::numbers::pi * (2.0 * k + 1.0) / (2.0 * order);
    const std::complex<double> pole =
        warped * std::complex<double>(-std::sin(angle), std::cos(angle));
    const std::complex<double> z = (4.0 + pole) / (4.0 - pole);
    const double a1 = -2.0 * z.real();
    const double a2 = std::norm(z);
    const double g = (1.0 + a1 + a2) / 4.0;
    sections.push_back({g, 2.0 * g, g, a1, a2});
  }
  if (order % 2 == 1) {
    const double z = (4.0 - warped) / (4.0 + warped);
    const double g = (1.0 - z) / 2.0;
    sections.push_back({g, g, 0.0, -z, 0.0});
  }
  return sections;
}

void filter_zero_phase(const std::vector<Section>& sections, std::vector<double>& x) {
  const std::size_t n = x.size();
  if (n < 2)
    return;
  const std::size_t pad = std::min<std::size_t>(3 * (2 * sections.size() + 1), n - 1);
  std::vector<double> y;
  y.reserve(n + 2 * pad);
  for (std::size_t i = pad; i >= 1; --i)
    y.push_back(2.0 * x.front() - x[i]);
  y.insert(y.end(), x.begin(), x.end());
  for (std::size_t i = 1; i <= pad; ++i)
    y.push_back(2.0 * x.back() - x[n - 1 - i]);
  one_pass(sections, y);
  std::reverse(y.begin(), y.end());
  one_pass(sections, y);
  std::reverse(y.begin(), y.end());
  std::copy(y.begin() + static_cast<std::ptrdiff_t>(pad),
            y.begin() + static_cast<std::ptrdiff_t>(pad + n), x.begin());
}

} // namespace recordings
