#pragma once
/// \file
/// The controller of the drawn impulse response and the recursive filters.

#include "tealwave/state.h"

namespace tealwave {

/// The filter entered in a mode. EntryMode::drawn_response: impulse response
/// drawn with the mouse, confirmed as zero phase or minimum delay, applied in
/// the frequency domain. EntryMode::recursive: a recursive filter chosen by
/// name, run over the input from rest. Redraws the filter and output panels.
/// EntryMode::none does nothing.
void filter_action(State& s, EntryMode mode);

} // namespace tealwave
