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

/// After the action of a filter panel (the input spectrum, the filter
/// response or the filter spectrum): the filter it made, in words, becomes
/// s.filter_words. Other panels leave it.
void note_filter(State& s, Panel panel);

/// What the screen shows besides the input signal.
enum class Shown { signal, signal_and_filter };

/// Gives the platform the window's title for what the screen shows: the
/// signal file's name, and " — " and s.filter_words when the filter is shown
/// too (its panels or the filtered output) and there is one.
void show_window_detail(const State& s, Shown shown);

} // namespace tealwave
