#pragma once
/// \file
/// Pole-zero interpretation: sorts the zeros and poles as read into single
/// real roots and neighbouring conjugate pairs, lists each group with its
/// frequency, period and damping, counts the zeros at zero frequency and
/// recognises the high-pass pair of a response flat to velocity.

#include <vector>

#include "platform/platform.h"
#include "zephran/record.h"
#include "zephran/stage_values.h"

namespace zephran {

/// The zeros (entries 1 to nz) and poles (1 to np) of r's tables as read,
/// in table order.
std::vector<Root> zeros_as_read(const Record& r);
std::vector<Root> poles_as_read(const Record& r);

/// classify_roots of stage_values.h on r's roots as read: sets r.groups, and
/// hp_pair, hp_re, hp_im when these roots have a high-pass pair (otherwise
/// those keep their values).
Classification classify_roots(Record& r);

/// The high-pass rule of stage_values.h, into r: velocity_hp, with it
/// hp_w0sq and hp_doubt (over r.freq_factor and r.fnorm), and displacement_hp.
void apply_high_pass_rule(Record& r, const Classification& c);

/// The whole interpretation step: classification (ending the program on an
/// unpaired complex root), the pause, the heading, the four listings, the
/// high-pass rule and the second pause. Sets velocity_hp (two zeros at zero
/// frequency and a high-pass pair of this file), displacement_hp and, with
/// velocity_hp, hp_w0sq.
void interpret_poles_and_zeros(platform::Platform& p, Record& r);

} // namespace zephran
