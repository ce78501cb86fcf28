#pragma once
/// \file
/// The eleven recursive filter types: the name typed, the section built,
/// how its numerator is scaled, and the values asked for, in order.

#include <string>
#include <vector>

#include "tealwave/dsp/recursive.h"

namespace tealwave {

/// Which value of the design a prompt reads.
enum class AskedValue { corner_period, old_corner_period, damping, old_damping };

/// One line of the dialogue: the text before the typed number and the value
/// it sets.
struct Prompt {
  const char* text;
  AskedValue value;
};

/// One row of the catalogue.
struct FilterType {
  const char* name;
  FilterCode code;
  ZeroGain zero_gain;
  std::vector<Prompt> prompts;
};

/// The corner periods a type starts from before its prompts (samples).
inline constexpr double default_corner_period = 12.0;

/// The rows, in the order of the type prompt.
const std::vector<FilterType>& filter_catalogue();

/// The row of a name (exact match, lower case), nullptr for none.
const FilterType* find_filter_type(const std::string& name);

/// What a name outside the catalogue gets: the first-order corner change
/// from the default period to itself, the identity filter (its impulse
/// response is a unit impulse, so the output equals the input).
const FilterType& no_filter_type();

} // namespace tealwave
