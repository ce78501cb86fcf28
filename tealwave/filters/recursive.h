#pragma once
/// \file
/// Coefficients of the eleven recursive filters and the recursion.

#include "tealwave/state.h"

namespace tealwave {

/// f0, f1, f2, g1, g2 from filter_type_code, filter_type_name and the
/// (pre-warped) periods and dampings.
void compute_recursive_coefficients(State& s);

/// y[n] = f0 x[n] + f1 x[n-1] + f2 x[n-2] + g1 y[n-1] + g2 y[n-2] from rest,
/// x = work_re, y written to work_im; work_re unchanged.
void apply_recursion(State& s);

} // namespace tealwave
