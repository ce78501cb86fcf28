#pragma once
/// \file
/// Coefficients of the eleven recursive filters and the recursion.

#include "tealwave/state.h"

namespace tealwave {

/// f0, f1, f2, g1, g2 from filter_type_code (by ranges: 0 or less the first
/// difference, 1 the integrator, up to 20 first order, above 20 second
/// order), the pre-warped corner_period and old_corner_period (samples),
/// damping and old_damping; then "le1" scales f0, f1 and "le2" f0, f1, f2 by
/// the period ratio (squared) so that their gain at zero frequency is 1.
void compute_recursive_coefficients(State& s);

/// y[n] = f0 x[n] + f1 x[n-1] + f2 x[n-2] + g1 y[n-1] + g2 y[n-2] from rest,
/// x = work_re, y written to work_im; work_re unchanged.
void apply_recursion(State& s);

} // namespace tealwave
