#pragma once
/// \file
/// Pole-zero interpretation: sorts the zeros and poles as read into single
/// real roots and neighbouring conjugate pairs, lists each group with its
/// frequency, period and damping, counts the zeros at zero frequency and
/// recognises the high-pass pair of a response flat to velocity.

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// Result of classify_roots.
struct Classification {
  bool ok = true;
  bool zero_unpaired = false; ///< the root without partner is a zero (else a pole)
  int entry = 0;              ///< its entry in the table as read (1-based)
  bool hp_chosen = false;     ///< this file's roots set hp_pair, hp_re and hp_im
};

/// Fills the single and paired tables and their counts from the tables as
/// read, and hp_pair, hp_re, hp_im (the pole pair of smallest re^2 + im^2
/// below 1e12). Stops at the first complex zero or pole without a conjugate
/// right after it.
Classification classify_roots(Record& r);

/// The whole interpretation step: classification (ending the program on an
/// unpaired complex root), the pause, the heading, the four listings, the
/// high-pass rule and the second pause. Sets origin_zeros, velocity_hp,
/// displacement_hp and, with velocity_hp, hp_w0sq.
void interpret_poles_and_zeros(platform::Platform& p, Record& r);

} // namespace zephran
