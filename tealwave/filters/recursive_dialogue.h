#pragma once
/// \file
/// The dialogue in the filter row that picks a recursive filter by name.

#include "tealwave/state.h"

namespace tealwave {

/// Asks for a type name and its parameters; sets filter_type_name (lower
/// case), filter_type_code, corner_period, old_corner_period (both
/// pre-warped), damping and old_damping; erases the filter row.
void select_recursive_filter(State& s);

/// Pre-warped period pi / tan(pi / period) (samples).
double prewarp_period(double period);

} // namespace tealwave
