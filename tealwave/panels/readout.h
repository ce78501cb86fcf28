#pragma once
/// \file
/// The pointer's position in the units of the plot under it, for the
/// window's status line: the panels (time panels in samples and the panel's
/// peak, spectrum panels in cycles per sample and the peak) and the output
/// view's three bands. Computed from the layout the drawing uses
/// (panels.cpp): a time sample i at time_origin + i k / 2, the peak 25 k
/// above the row's middle; a spectrum line i at freq_origin + i k, the peak
/// 50 k above the base line 4 k over the row's bottom; a band's sample i at
/// zoom_left + i k, the peak 30 k above the band's base line.

#include <string>

#include "platform/platform.h"
#include "tealwave/state.h"

namespace tealwave {

/// What the panels show at canvas position (x, y) in words; "" outside the
/// six plot areas.
std::string describe_panels(const State& s, double x, double y);

/// What the output view shows at (x, y) in words, the band named first
/// ("output: sample 12 (of 256), value 0.5 of the peak"); "" outside the
/// three bands.
std::string describe_bands(const State& s, double x, double y);

/// The readout of the panels, or of the output view while it is shown.
class PanelReadout final : public platform::PointerReadout {
public:
  /// bands: the output view's bands rather than the panels.
  PanelReadout(const State& s, bool bands) : state_(s), bands_(bands) {}
  std::string describe(double x, double y) const override;

private:
  const State& state_;
  bool bands_;
};

} // namespace tealwave
