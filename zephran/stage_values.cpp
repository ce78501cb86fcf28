/*
 * Computes the normalization of a pole-zero stage from its roots, without state between calls.
 * evaluate_stage runs the steps in the order they depend on each other: the roots are sorted into
 * singles and conjugate pairs, the counts of zeros at the origin and the lowest pole pair decide
 * the high-pass rule, the rule's pair is tested for doubts, and the gains are computed last. An
 * unpaired complex root ends the work after the sorting, and a doubt only withholds the high-pass
 * factor.
 */
#include "zephran/stage_values.h"

#include <algorithm>
#include <cmath>

namespace zephran {

namespace {

/// A pole pair is a high-pass candidate only below this squared magnitude.
constexpr double high_pass_limit = 1e12;

/// Sorts the zeros into g; returns the index of an unpaired complex zero, or -1.
int classify_zeros(std::span<const Root> zeros, double freq_factor, RootGroups& g) {
  const std::size_t n = zeros.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Root& z = zeros[k];
    // The test for a nonzero imaginary part keeps equal real zeros single. Without it two zeros at
    // the origin would become a pair, origin_zeros would stay 0, and the high-pass rules could not
    // apply.
    if (k + 1 < n && zeros[k + 1].re == z.re && z.im != 0 && zeros[k + 1].im == -z.im) {
      g.zero_pairs.push_back(zeros[k + 1]);
      ++k;
      continue;
    }
    if (z.im != 0)
      return static_cast<int>(k);
    g.single_zeros.push_back(z.re);
    if (-z.re / freq_factor == 0)
      ++g.origin_zeros;
  }
  return -1;
}

/// Sorts the poles into c (index of an unpaired complex pole, the high-pass
/// pair).
void classify_poles(std::span<const Root> poles, Classification& c) {
  RootGroups& g = c.groups;
  double smallest = high_pass_limit;
  const std::size_t n = poles.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Equal real poles do pass this test, as 0 equals -0: two poles at -0.5 form a pair of squared
    // magnitude 0.25.
    if (k + 1 < n && poles[k + 1].re == poles[k].re && poles[k + 1].im == -poles[k].im) {
      const Root& second = poles[k + 1];
      g.pole_pairs.push_back(second);
      const double m2 = second.re * second.re + second.im * second.im;
      // The strict comparison keeps the first of equally small pairs. With pairs -3 +- 4i (25) and
      // then -1 +- 1i (2), the second replaces the first and pair becomes 2.
      if (m2 < smallest) {
        smallest = m2;
        c.high_pass = HighPassPair{static_cast<int>(g.pole_pairs.size()), second.re, second.im};
      }
      ++k;
      continue;
    }
    if (poles[k].im != 0) {
      c.ok = false;
      c.index = static_cast<int>(k);
      return;
    }
    g.single_poles.push_back(poles[k].re);
  }
}

} // namespace

Classification classify_roots(std::span<const Root> zeros, std::span<const Root> poles,
                              double freq_factor) {
  Classification c;
  if (const int unpaired = classify_zeros(zeros, freq_factor, c.groups); unpaired >= 0) {
    c.ok = false;
    c.zero_unpaired = true;
    c.index = unpaired;
    return c;
  }
  classify_poles(poles, c);
  // A pair may have been recorded before the unpaired pole was met; it is dropped because a later
  // pair could have been smaller.
  if (!c.ok)
    c.high_pass.reset();
  return c;
}

HighPassRule high_pass_rule(const Classification& c) {
  HighPassRule rule;
  rule.velocity = c.groups.origin_zeros == 2 && c.high_pass.has_value();
  if (rule.velocity)
    rule.w0sq = c.high_pass->re * c.high_pass->re + c.high_pass->im * c.high_pass->im;
  // Any pole pair will do here, even one above the high-pass limit, and w0sq stays 0 unless the
  // velocity rule holds.
  rule.displacement = c.groups.origin_zeros == 3 && !c.groups.pole_pairs.empty();
  return rule;
}

HighPassDoubt high_pass_doubt(const Classification& c, const HighPassRule& rule, double freq_factor,
                              double fnorm) {
  HighPassDoubt d;
  if (!rule.velocity)
    return d;
  // Corner and single poles are brought to Hz, since fnorm is in Hz. For w0sq = 4 and freq_factor
  // = 2 the corner is 1 Hz, and a pole at -1 (0.5 Hz) is listed as lying below it.
  d.corner = std::sqrt(rule.w0sq) / freq_factor;
  d.above_fnorm = d.corner > std::fabs(fnorm);
  for (const double re : c.groups.single_poles) {
    const double f = std::fabs(re) / freq_factor;
    if (f < d.corner) {
      d.low_poles.push_back(f);
      d.low_roots.push_back(re);
    }
  }
  return d;
}

double high_pass_factor(double w0sq, double re, double w) {
  const double w2 = w * w;
  const double d = w0sq - w2;
  const double direct = std::sqrt((d * d + 4 * w2 * re * re) / (w2 * w2));
  // At w = 1e80 the fourth power overflows and the quotient is not finite, while the form below
  // gives about 1.
  if (std::isfinite(direct))
    return direct;
  // The same magnitude with every term divided by w^2 before it is squared,
  // for w whose fourth power lies beyond the range of a double.
  return std::hypot(w0sq / w2 - 1, 2 * re / w);
}

Normalization normalize(const RootGroups& g, const NormalizationInput& in) {
  Normalization n;
  // The lower bound keeps w above 0 when fnorm is 0; at w = 0 a zero at the origin would make the
  // ratio 0 and A0 infinite.
  n.w_norm = std::max(in.freq_factor * in.fnorm, min_evaluation_w);
  n.g_norm = evaluate_response(g, n.w_norm).ratio;
  n.a0_exact = 1 / n.g_norm;
  if (in.high_pass_re_w0sq)
    n.hp_factor =
        high_pass_factor(in.high_pass_re_w0sq->second, in.high_pass_re_w0sq->first, n.w_norm);
  const double w_sens = std::max(in.freq_factor * in.fsens, min_evaluation_w);
  n.g_sens = n.a0_exact * evaluate_response(g, w_sens).ratio;
  n.g_1hz = n.a0_exact * evaluate_response(g, in.freq_factor).ratio;
  return n;
}

StageEvaluation evaluate_stage(const PoleZeroStage& stage) {
  StageEvaluation e;
  e.classification = classify_roots(stage.zeros, stage.poles, stage.freq_factor);
  if (!e.classification.ok)
    return e;
  e.high_pass = high_pass_rule(e.classification);
  e.doubt = high_pass_doubt(e.classification, e.high_pass, stage.freq_factor, stage.fnorm);
  NormalizationInput in{stage.freq_factor, stage.fnorm, stage.fsens, std::nullopt};
  if (e.high_pass.velocity && !e.doubt.any())
    in.high_pass_re_w0sq = std::pair{e.classification.high_pass->re, e.high_pass.w0sq};
  e.normalization = normalize(e.classification.groups, in);
  return e;
}

} // namespace zephran
