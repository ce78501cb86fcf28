// The response functions: factor angles, the six-digit number text, and the
// pole-zero evaluation on hand-made tables.
#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "zephran/record.h"
#include "zephran/response.h"

namespace zephran {
namespace {

TEST(FactorAngle, EdgesAndQuadrants) {
  struct Case {
    double x, y, expected;
  } const cases[] = {
      {0, 0, 0},        {1, 0, -half_pi},       {-1, 0, half_pi},
      {-0.0, 0, 0},     {1, -1, -pi / 4},       {1, 1, pi / 4},
      {-2, -2, pi / 4}, {3, -1e-300, -half_pi}, {1e300, -1, -half_pi},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(factor_angle(c.x, c.y), c.expected) << c.x << ", " << c.y;
  EXPECT_EQ(factor_angle(1, 0), -1.5707963267948966);
}

TEST(FormatValue, SixSignificantDigits) {
  struct Case {
    double x;
    const char* text;
  } const cases[] = {
      {629000000, " 6.29E8"},     // exponent digits right after the E
      {123456789, " 1.234568E8"}, // seven digits in the exponent form
      {0.02, " 0.02"},
      {1234.5678, " 1234.57"},
      {1, " 1"},
      {9999999.8, " 10E6"}, // the mantissa rounds up to 10
      {1e6, " 1E6"},
      {123456.7, " 123457"}, // e = 5 takes the plain form
      {12345.678, " 12345.7"},
      {0.0123456789, " 0.0123457"},
      {1.070401038, " 1.0704"},        // 1.07040 without its trailing zero
      {1.23456789e-7, " 1.23457E-07"}, // the decimal text's own exponent form
      {3.4684e17, " 3.4684E17"},
      {1e-12, " 1E-12"},
      {0, " 0"}, // not positive: the plain decimal text
      {-0.0, " 0"},
      {-3.5, "-3.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_value(c.x), c.text) << c.x;
}

/// A record with the classified tables filled directly.
Record tables(std::initializer_list<double> single_zeros,
              std::initializer_list<std::pair<double, double>> zero_pairs,
              std::initializer_list<double> single_poles,
              std::initializer_list<std::pair<double, double>> pole_pairs) {
  Record r;
  r.groups.single_zeros = single_zeros;
  for (auto [re, im] : zero_pairs)
    r.groups.zero_pairs.push_back({re, im});
  r.groups.single_poles = single_poles;
  for (auto [re, im] : pole_pairs)
    r.groups.pole_pairs.push_back({re, im});
  return r;
}

TEST(EvaluateResponse, MatchesTheComplexProduct) {
  // zeros 0, -3, -1 +- 2i; poles -0.5, -2 +- 5i, evaluated as a complex product.
  const Record r = tables({0, -3}, {{-1, 2}}, {-0.5}, {{-2, -5}});
  for (double w : {0.01, 0.7, 1.0, 4.9, 60.0, -2.0}) {
    const std::complex<double> s(0, w);
    const std::complex<double> h =
        s * (s + 3.0) * (s - std::complex<double>(-1, 2)) * (s - std::complex<double>(-1, -2)) /
        ((s + 0.5) * (s - std::complex<double>(-2, 5)) * (s - std::complex<double>(-2, -5)));
    const ResponseValue v = evaluate_response(r, w);
    EXPECT_NEAR(v.ratio, std::abs(h), 1e-13 * std::abs(h)) << w;
    // Left-half-plane roots: the phase is the argument of h up to 2 pi.
    const double turns = (v.phase - std::arg(h)) / (2 * pi);
    EXPECT_NEAR(turns, std::round(turns), 1e-12) << w;
  }
  // A zero at 0 adds pi/2 for w > 0; at w = 0 it makes the ratio 0 and adds nothing.
  const Record origin = tables({0}, {}, {-1}, {});
  EXPECT_DOUBLE_EQ(evaluate_response(origin, 1).phase, half_pi - pi / 4);
  EXPECT_EQ(evaluate_response(origin, 0).ratio, 0);
  EXPECT_EQ(evaluate_response(origin, 0).phase, 0);
}

TEST(EvaluateResponse, PhaseOffsetAndRightHalfPlaneZero) {
  Record r = tables({-1}, {}, {-2}, {});
  const double base = evaluate_response(r, 3).phase;
  r.phase_offset = pi;
  EXPECT_DOUBLE_EQ(evaluate_response(r, 3).phase, base + pi);
  EXPECT_DOUBLE_EQ(evaluate_response(r, 3).ratio, std::sqrt(10.0 / 13.0));

  // A single zero at +1 gives -atan(w / 1): its factor's true argument minus pi.
  const Record rhp = tables({1}, {}, {}, {});
  const double w = 0.5;
  EXPECT_DOUBLE_EQ(evaluate_response(rhp, w).phase, -std::atan(w));
  EXPECT_NEAR(evaluate_response(rhp, w).phase + pi, std::arg(std::complex<double>(-1, w)), 1e-15);
}

} // namespace
} // namespace zephran
