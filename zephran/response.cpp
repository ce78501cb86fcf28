#include "zephran/response.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace zephran {

namespace {

/// x rounded to 6 significant digits (for values too small for
/// round_to_decimals' range of decimals).
double round_significant6(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5e", x);
  return std::strtod(buffer, nullptr);
}

} // namespace

double factor_angle(double x, double y) {
  if (y != 0)
    return std::atan(x / y);
  if (x > 0)
    return -half_pi;
  if (x < 0)
    return half_pi;
  return 0;
}

ResponseValue evaluate_response(const Record& r, double w) {
  double num = 1;
  for (int j = 1; j <= r.nsz; ++j) {
    const double z = r.single_zero_re[j];
    num *= z * z + w * w;
  }
  for (int j = 1; j <= r.npz; ++j) {
    const double re = r.zero_pair_re[j];
    const double im = r.zero_pair_im[j];
    num *= re * re + (im + w) * (im + w);
    num *= re * re + (w - im) * (w - im);
  }
  double den = 1;
  for (int j = 1; j <= r.nsp; ++j) {
    const double p = r.single_pole_re[j];
    den *= p * p + w * w;
  }
  for (int j = 1; j <= r.npp; ++j) {
    const double re = r.pole_pair_re[j];
    const double im = r.pole_pair_im[j];
    den *= re * re + (im + w) * (im + w);
    den *= re * re + (w - im) * (w - im);
  }

  ResponseValue result;
  result.ratio = std::sqrt(num / den);

  double phase = r.phase_offset;
  for (int j = 1; j <= r.nsz; ++j)
    phase -= factor_angle(w, r.single_zero_re[j]);
  for (int j = 1; j <= r.npz; ++j) {
    const double re = r.zero_pair_re[j];
    const double im = r.zero_pair_im[j];
    phase -= factor_angle(im + w, re);
    phase -= factor_angle(w - im, re);
  }
  for (int j = 1; j <= r.nsp; ++j)
    phase += factor_angle(w, r.single_pole_re[j]);
  for (int j = 1; j <= r.npp; ++j) {
    const double re = r.pole_pair_re[j];
    const double im = r.pole_pair_im[j];
    phase += factor_angle(im + w, re);
    phase += factor_angle(w - im, re);
  }
  result.phase = phase;
  return result;
}

std::string format_value(double x) {
  if (!(x > 0) || !std::isfinite(x))
    return platform::decimal_text(x);
  const int e = static_cast<int>(std::floor(std::log10(x)));
  if (e <= 5) {
    const int decimals = 5 - e;
    const double rounded = decimals <= 15 ? platform::round_to_decimals(x, decimals)
                                          : round_significant6(x);
    return platform::decimal_text(rounded);
  }
  const double mantissa = platform::round_to_decimals(x / std::pow(10.0, e), 6);
  return platform::decimal_text(mantissa) + "E" + std::to_string(e);
}

} // namespace zephran
