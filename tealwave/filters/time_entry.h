#pragma once
/// \file
/// The impulse response drawn with the mouse in the filter time panel.

#include "tealwave/state.h"

namespace tealwave {

/// One stroke from left to right into filter_response (pixels above
/// filter_middle), skipped samples interpolated, then rotated by 128 so that
/// the sample under the middle mark is index 0.
void draw_time_filter(State& s);

} // namespace tealwave
