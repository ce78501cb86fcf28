#pragma once
/// \file
/// What is loaded, in words for the window's title: the signal file and the
/// filter in use.

#include <string>

#include "tealwave/state.h"

namespace tealwave {

/// The recursive filter of the dialogue's last answers, as typed: "lp2
/// (period 20, damping 0.7071)", "dif"; a name that is no filter says so.
std::string recursive_filter_words(const State& s);

/// After a panel's action: notes the filter it made in s.filter_words
/// (reading a signal empties it) and gives the platform "FILE — FILTER" for
/// the window's title.
void show_window_detail(State& s, Panel panel);

} // namespace tealwave
