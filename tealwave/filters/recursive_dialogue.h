#pragma once
/// \file
/// The dialogue in the filter row that picks a recursive filter by name.

#include "tealwave/state.h"

namespace tealwave {

/// Shown beside a console line whose typed corner period is not above 2
/// samples; the same prompt then asks again.
inline constexpr const char* period_refused_text = "period must be above 2 samples";

/// Asks for a type name and its parameters; sets filter_type_name (lower
/// case, blanks kept) and recursive (the catalogue row's code and gain rule,
/// both corner periods pre-warped, samples, and the dampings); erases the
/// filter row. A corner period at or below 2 samples is refused on its line
/// and asked again; a damping may be any finite number.
void select_recursive_filter(State& s);

/// Pre-warped period pi / tan(pi / period) (samples).
double prewarp_period(double period);

} // namespace tealwave
