#pragma once
/// \file
/// Pole-zero interpretation: sorts the zeros and poles as read into single
/// real roots and neighbouring conjugate pairs, lists each group with its
/// frequency, period and damping, counts the zeros at zero frequency and
/// recognises the high-pass pair of a response flat to velocity.

#include <optional>

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// The pole pair of smallest re^2 + im^2 (below 1e12) among this file's
/// pole pairs: with two zeros at zero frequency, the high-pass section.
struct HighPassPair {
  int pair = 0;  ///< 1-based among the pole pairs
  double re = 0; ///< its stored real part (unit of the poles and zeros)
  double im = 0; ///< its stored imaginary part
};

/// Result of classify_roots.
struct Classification {
  bool ok = true;
  bool zero_unpaired = false; ///< the root without partner is a zero (else a pole)
  int entry = 0;              ///< its entry in the table as read (1-based)
  /// The high-pass pair of these roots; none when no pole pair lies below 1e12.
  std::optional<HighPassPair> high_pass;
};

/// Fills the single and paired tables and their counts from the tables as
/// read, origin_zeros, and hp_pair, hp_re, hp_im when these roots have a
/// high-pass pair (otherwise those keep their values). Stops at the first
/// complex zero or pole without a conjugate right after it.
Classification classify_roots(Record& r);

/// The high-pass rule on classified roots, without printing: sets velocity_hp
/// (two zeros at zero frequency and a high-pass pair of this file), with it
/// hp_w0sq (rad²/s² or Hz², as the roots), and displacement_hp (three zeros at
/// zero frequency and a pole pair).
void apply_high_pass_rule(Record& r, const Classification& c);

/// The whole interpretation step: classification (ending the program on an
/// unpaired complex root), the pause, the heading, the four listings, the
/// high-pass rule and the second pause. Sets velocity_hp (two zeros at zero
/// frequency and a high-pass pair of this file), displacement_hp and, with
/// velocity_hp, hp_w0sq.
void interpret_poles_and_zeros(platform::Platform& p, Record& r);

} // namespace zephran
