/*
 * Holds the fixed table of filter types, each with its name, design code, numerator scaling and
 * the values to ask for. find_filter_type searches the table that filter_catalogue builds;
 * no_filter_type supplies a separate entry outside it.
 */
#include "tealwave/filters/catalogue.h"

namespace tealwave {

namespace {

const Prompt lp1_period{"corner period (samples):   ", AskedValue::corner_period};
const Prompt period{" corner period (samples):   ", AskedValue::corner_period};
const Prompt lp2_damping{" numerical damping h   :", AskedValue::damping};
const Prompt damping{" numerical damping:   ", AskedValue::damping};
const Prompt old_period{" old corner period (samples):   ", AskedValue::old_corner_period};
const Prompt new_period{" new corner period (samples):   ", AskedValue::corner_period};
const Prompt old_damping{" old numerical damping:   ", AskedValue::old_damping};
const Prompt new_damping{" new numerical damping:   ", AskedValue::damping};

} // namespace

const std::vector<FilterType>& filter_catalogue() {
  using enum FilterCode;
  using enum ZeroGain;
  // Built on the first call and constant until the program ends, so pointers to its entries stay
  // valid. le1 and he1 share a design and differ in scaling: for T0' = 20 and T' = 40, le1 has
  // gain 1 at zero frequency and 0.5 at half the sampling rate, he1 has 2 and 1.
  static const std::vector<FilterType> types = {
      {"dif", first_difference, as_designed, {}},
      {"int", integrator, as_designed, {}},
      {"lp1", low_pass_1, as_designed, {lp1_period}},
      {"hp1", high_pass_1, as_designed, {period}},
      {"le1", corner_change_1, period_ratio, {old_period, new_period}},
      {"he1", corner_change_1, as_designed, {old_period, new_period}},
      {"lp2", low_pass_2, as_designed, {period, lp2_damping}},
      {"hp2", high_pass_2, as_designed, {period, damping}},
      {"le2", corner_change_2, period_ratio_sq, {old_period, old_damping, new_period, new_damping}},
      {"he2", corner_change_2, as_designed, {old_period, old_damping, new_period, new_damping}},
      {"bp2", band_pass_2, as_designed, {period, damping}},
  };
  return types;
}

// Needs an exact match and returns null for an unknown name, so callers must test the result.
const FilterType* find_filter_type(const std::string& name) {
  for (const FilterType& type : filter_catalogue())
    if (name == type.name)
      return &type;
  return nullptr;
}

const FilterType& no_filter_type() {
  static const FilterType none{"", FilterCode::corner_change_1, ZeroGain::as_designed, {}};
  return none;
}

} // namespace tealwave
