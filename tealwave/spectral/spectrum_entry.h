#pragma once
/// \file
/// The filter drawn as an amplitude spectrum with the mouse.

#include "tealwave/state.h"

namespace tealwave {

/// The action of the filter spectrum panel: drawing, confirmation, filter,
/// output, and the four filter and output panels redrawn.
void enter_spectrum_filter(State& s);
/// The drawing over the input spectrum as a guide, and its confirmation box;
/// sets phase_choice and, through build_spectrum_filter, the filter arrays.
void draw_spectrum_filter(State& s);

} // namespace tealwave
