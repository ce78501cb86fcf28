#pragma once
/// \file
/// Zephran's numbers as values: a pole-zero stage in, its classified roots,
/// its high-pass rule and its normalization out (the exact A0, the gains at
/// the frequency of sensitivity and at 1 Hz, the high-pass pair and its
/// factor). Pure functions without a platform or a record: the program
/// (pole_zero.*, normalization.*) and zephran-check call the same ones.
///
/// Units: roots and s-plane values w in the unit of the stage's poles and
/// zeros (rad/s or Hz, w = freq_factor * f for a frequency f in Hz, see
/// metadata::frequency_factor); frequencies in Hz.

#include <optional>
#include <span>
#include <vector>

#include "metadata/channel.h"

namespace zephran {

using metadata::Root;

/// Smallest s-plane value the normalization and sensitivity are evaluated at.
inline constexpr double min_evaluation_w = 1e-24;

/// The roots sorted as Zephran lists them: single real roots and pairs of
/// neighbouring conjugates. A pair holds its second member as written.
struct RootGroups {
  std::vector<double> single_zeros; ///< real parts of the single zeros
  std::vector<Root> zero_pairs;
  std::vector<double> single_poles; ///< real parts of the single poles
  std::vector<Root> pole_pairs;
  int origin_zeros = 0; ///< single zeros at zero frequency
};

/// The pole pair of smallest re^2 + im^2 (below 1e12): with two zeros at
/// zero frequency, the high-pass section.
struct HighPassPair {
  int pair = 0;  ///< its number among the pole pairs, from 1 (as listed)
  double re = 0; ///< its stored real part
  double im = 0; ///< its stored imaginary part
};

/// The roots classified.
struct Classification {
  bool ok = true;
  bool zero_unpaired = false; ///< the root without partner is a zero (else a pole)
  int index = 0;              ///< its index among the zeros or poles (from 0)
  RootGroups groups;          ///< complete when ok
  /// The high-pass pair of these roots; none when no pole pair lies below 1e12.
  std::optional<HighPassPair> high_pass;
};

/// Sorts zeros and poles (in file order) into groups. A complex root pairs
/// with the next one when that is its exact conjugate (equal real parts,
/// opposite imaginary parts); two equal real poles form a pair, two equal
/// real zeros stay single. Stops at the first complex root without such a
/// neighbour (ok false).
Classification classify_roots(std::span<const Root> zeros, std::span<const Root> poles,
                              double freq_factor);

/// The high-pass rule on classified roots.
struct HighPassRule {
  bool velocity = false;     ///< two zeros at zero frequency and a high-pass pair
  bool displacement = false; ///< three zeros at zero frequency and a pole pair
  double w0sq = 0;           ///< re^2 + im^2 of the high-pass pair (with velocity)
};
HighPassRule high_pass_rule(const Classification& c);

/// Why the pair of the velocity rule is not the high-pass section of a flat
/// response to velocity: its corner lies above the normalization frequency,
/// or single real poles lie below its corner (those make the long-period
/// corner, and above them the pair is a low-pass section).
struct HighPassDoubt {
  double corner = 0;             ///< Hz, of the pair: sqrt(w0sq) / freq_factor
  bool above_fnorm = false;      ///< corner above the normalization frequency
  std::vector<double> low_poles; ///< Hz, the single real poles below the corner, as listed
  std::vector<double> low_roots; ///< their stored real parts, in the stage's unit
  bool any() const { return above_fnorm || !low_poles.empty(); }
};

/// The doubts about the velocity rule's pair (none without rule.velocity).
/// fnorm in Hz.
HighPassDoubt high_pass_doubt(const Classification& c, const HighPassRule& rule, double freq_factor,
                              double fnorm);

/// Magnitude and phase of the pole-zero product at one s-plane value.
struct ResponseValue {
  double ratio = 0; ///< |prod(j w - zero)| / |prod(j w - pole)|
  double phase = 0; ///< radians, phase_offset included, not reduced
};

/// The pole-zero product of the groups at w. Each pair counts with both
/// members. For roots in the left half plane the phase is that of the
/// response; a single zero in the right half plane contributes its factor's
/// argument minus or plus pi.
ResponseValue evaluate_response(const RootGroups& g, double w, double phase_offset = 0);

/// Gain of the high-pass section s^2 / (s^2 - 2 re s + w0sq) at s = j w,
/// inverted: its asymptotic gain over its gain at w. Finite for every w
/// above 0.
double high_pass_factor(double w0sq, double re, double w);

/// The normalization of classified roots.
struct Normalization {
  double w_norm = 0;    ///< s-plane value of the normalization frequency, at least 1e-24
  double g_norm = 0;    ///< pole-zero ratio at w_norm
  double a0_exact = 0;  ///< 1 / g_norm
  double hp_factor = 0; ///< asymptotic gain of the high-pass section over its gain at fnorm
  double g_sens = 0;    ///< normalized response at the frequency of sensitivity
  double g_1hz = 0;     ///< normalized response at 1 Hz
};

/// What the normalization needs besides the roots.
struct NormalizationInput {
  double freq_factor = 1;
  double fnorm = 0; ///< Hz, at least 0
  double fsens = 0; ///< Hz, at least 0
  /// The high-pass section (velocity rule only): its pair's real part and w0sq.
  std::optional<std::pair<double, double>> high_pass_re_w0sq;
};

/// The exact A0 and the gains; hp_factor only with a high-pass section (else 0).
Normalization normalize(const RootGroups& g, const NormalizationInput& in);

/// A pole-zero stage as any reader gives it.
struct PoleZeroStage {
  std::span<const Root> zeros, poles; ///< in file order
  double freq_factor = 1;             ///< metadata::frequency_factor of its kind
  double fnorm = 0;                   ///< normalization frequency (Hz, at least 0)
  double fsens = 0;                   ///< frequency of the stage's gain (Hz, at least 0)
};

/// Everything Zephran computes for a stage.
struct StageEvaluation {
  Classification classification;
  HighPassRule high_pass;
  HighPassDoubt doubt;         ///< with a doubt, no high-pass factor
  Normalization normalization; ///< only when classification.ok
};
StageEvaluation evaluate_stage(const PoleZeroStage& stage);

} // namespace zephran
