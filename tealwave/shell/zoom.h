#pragma once
/// \file
/// The output view: input, output and reference at full width.

#include "tealwave/state.h"

namespace tealwave {

/// The action of the output time panel: shows the three bands, stores the
/// output on a right click, then returns to the panels (input panels filled).
void show_zoom(State& s);

} // namespace tealwave
