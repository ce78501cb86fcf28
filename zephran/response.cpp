#include "zephran/response.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/number_text.h"
#include "platform/console.h"

namespace zephran {

namespace {

/// x rounded to 6 significant digits (for values too small for
/// round_to_decimals' range of decimals).
double round_significant6(double x) {
  return base::read_number(base::exponent_form(x, 5)).value_or(x);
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

namespace {

/// A product of squared factor magnitudes a^2 + b^2, kept as a mantissa
/// times a power of two so that no partial product overflows or underflows.
/// The mantissa is the plain product until a step would leave the normal
/// range; then both are scaled by powers of two, which is exact. So wherever
/// the plain product stays in the normal range of a double, each step rounds
/// exactly as the plain product would.
class SquaredNormProduct {
public:
  /// Multiplies by a^2 + b^2.
  void multiply(double a, double b) {
    double factor = a * a + b * b;
    if (!in_range(factor) && !(a == 0 && b == 0)) {
      if (!std::isfinite(a) || !std::isfinite(b)) {
        mantissa_ = std::numeric_limits<double>::quiet_NaN();
        return;
      }
      // Both parts scaled by the same power of two: a^2 + b^2 in [1, 8).
      const int k = std::ilogb(std::max(std::fabs(a), std::fabs(b)));
      const double as = std::ldexp(a, -k);
      const double bs = std::ldexp(b, -k);
      factor = as * as + bs * bs;
      exponent_ += 2 * k;
    }
    const double product = mantissa_ * factor;
    if (in_range(product) || mantissa_ == 0 || factor == 0) {
      mantissa_ = product;
      return;
    }
    int factor_exponent = 0;
    int mantissa_exponent = 0;
    const double factor_fraction = std::frexp(factor, &factor_exponent);
    mantissa_ = std::frexp(mantissa_, &mantissa_exponent) * factor_fraction;
    exponent_ += factor_exponent + mantissa_exponent;
  }

  /// sqrt(num / den), rounded as the plain quotient and root would be;
  /// inf or 0 only where the result lies beyond the range of a double.
  friend double sqrt_ratio(const SquaredNormProduct& num, const SquaredNormProduct& den) {
    const double plain = num.mantissa_ / den.mantissa_;
    if (num.exponent_ == den.exponent_ && (in_range(plain) || !(plain > 0)))
      return std::sqrt(plain); // also 0, inf and NaN when a factor made them so
    int num_exponent = 0;
    int den_exponent = 0;
    double quotient = std::frexp(num.mantissa_, &num_exponent) /
                      std::frexp(den.mantissa_, &den_exponent); // in (0.5, 2)
    if (!std::isfinite(quotient) || quotient == 0)
      return std::sqrt(quotient);
    long exponent = static_cast<long>(num.exponent_) - den.exponent_ + num_exponent - den_exponent;
    if (exponent % 2 != 0) {
      quotient *= 2;
      --exponent;
    }
    const long half = std::clamp(exponent / 2, -4000L, 4000L);
    return std::ldexp(std::sqrt(quotient), static_cast<int>(half));
  }

private:
  /// Finite and not below the smallest normal double.
  static bool in_range(double v) {
    return std::isfinite(v) && v >= std::numeric_limits<double>::min();
  }

  double mantissa_ = 1;
  int exponent_ = 0;
};

/// Multiplies the product by the squared distances of j w from the single
/// roots re and from both members of the pairs (re, +-im).
void multiply_factors(SquaredNormProduct& product, const std::vector<double>& single,
                      const std::vector<Root>& pairs, double w) {
  for (const double re : single)
    product.multiply(re, w);
  for (const Root& p : pairs) {
    product.multiply(p.re, p.im + w);
    product.multiply(p.re, w - p.im);
  }
}

/// Adds sign times the angle term of each single root and of both members
/// of each pair to phase, one term after the other.
void add_angles(double& phase, double sign, const std::vector<double>& single,
                const std::vector<Root>& pairs, double w) {
  for (const double re : single)
    phase += sign * factor_angle(w, re);
  for (const Root& p : pairs) {
    phase += sign * factor_angle(p.im + w, p.re);
    phase += sign * factor_angle(w - p.im, p.re);
  }
}

} // namespace

ResponseValue evaluate_response(const RootGroups& g, double w, double phase_offset) {
  SquaredNormProduct num, den;
  multiply_factors(num, g.single_zeros, g.zero_pairs, w);
  multiply_factors(den, g.single_poles, g.pole_pairs, w);
  ResponseValue result;
  result.ratio = sqrt_ratio(num, den);
  result.phase = phase_offset;
  add_angles(result.phase, -1, g.single_zeros, g.zero_pairs, w);
  add_angles(result.phase, 1, g.single_poles, g.pole_pairs, w);
  return result;
}

ResponseValue evaluate_response(const Record& r, double w) {
  return evaluate_response(r.groups, w, r.phase_offset);
}

std::string format_value(double x) {
  if (!(x > 0) || !std::isfinite(x))
    return platform::decimal_text(x);
  const int e = static_cast<int>(std::floor(std::log10(x)));
  if (e <= 5) {
    const int decimals = 5 - e;
    const double rounded =
        decimals <= 15 ? platform::round_to_decimals(x, decimals) : round_significant6(x);
    return platform::decimal_text(rounded);
  }
  const double mantissa = platform::round_to_decimals(x / std::pow(10.0, e), 6);
  return platform::decimal_text(mantissa) + "E" + std::to_string(e);
}

} // namespace zephran
