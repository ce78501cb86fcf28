#pragma once
/// \file
/// Zero-phase and minimum-delay filters from a drawn amplitude.

#include "tealwave/state.h"

namespace tealwave {

/// Turns the drawn amplitude (heights in pixels at frequency indices 0..128,
/// mirrored onto 129..255 here) into filter_spectrum_re/im and
/// filter_response: the amplitude itself as a real spectrum (zero phase) or,
/// for phase_choice minimum delay, the minimum-delay spectrum of the same
/// amplitude.
void build_spectrum_filter(State& s, Signal drawn);

} // namespace tealwave
