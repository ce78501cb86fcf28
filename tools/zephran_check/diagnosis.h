#pragma once
/// \file
/// What explains a fault of the sensor stage, so that its finding names the
/// field to fix: an A0 that is exact at another frequency of the file (the
/// normalization frequency is wrong), the reciprocal of the exact A0, or the
/// exact A0 times a unit factor ((2 pi)^n of poles and zeros in Hz against
/// rad/s, 1e3, 1e6, 1e9 of a unit prefix); the pair of the velocity rule
/// that is not the high-pass section; the exact A0 of roots that do not pair.
///
/// Units: frequencies in Hz; roots and s-plane values in the stage's unit
/// (rad/s or Hz, see metadata::frequency_factor).

#include <optional>
#include <string>

#include "metadata/channel.h"
#include "tools/zephran_check/check.h"
#include "zephran/stage_values.h"

namespace zephran_check {

/// Largest relative difference at which a stated value counts as the value a
/// diagnosis explains it by (1e-4). A diagnosis also needs a difference at
/// least ten times smaller than the one at the normalization frequency.
inline constexpr double diagnosis_tolerance = 1e-4;

/// The A0 of the sensor stage s is off at its normalization frequency by
/// deviation (a0_stated / a0_exact - 1): the finding that explains it
/// (fnorm-off, a0-reciprocal or a0-unit-factor, each an error naming the
/// field to fix), or none when nothing does. groups are s's classified roots,
/// a0_exact the exact A0 at the normalization frequency.
std::optional<Finding> diagnose_a0(const metadata::ChannelEpoch& c, const metadata::Stage& s,
                                   const zephran::RootGroups& groups, double a0_exact);

/// The note on a pair of the velocity rule that is not the high-pass section
/// (not-high-pass), or none when e has no such doubt.
std::optional<Finding> high_pass_note(const metadata::Stage& s, const zephran::StageEvaluation& e);

/// 1 / |prod(j w - zero) / prod(j w - pole)| of the roots as listed, each on
/// its own, at w = freq_factor * fnorm (fnorm in Hz): the exact A0 of roots
/// that do not pair. NaN when it is not a finite number above 0.
double exact_a0_as_listed(const metadata::Stage& s, double freq_factor, double fnorm);

} // namespace zephran_check
