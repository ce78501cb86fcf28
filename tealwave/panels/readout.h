#pragma once
/// \file
/// What the plot under the pointer shows, for the window's status line:
/// the value of the curve drawn there at the pointer's sample or frequency
/// line (s.shown, noted by the panel plotters), with the sample or the
/// frequency in cycles per sample, and in seconds and Hz where the signal
/// file states its sample interval; nothing over a plot that shows no curve.
/// The positions are those the drawing uses (panels.cpp): a time sample i
/// at time_origin + i k / 2, a spectrum line i at freq_origin + i k, a
/// band's sample i at zoom_left + i k. The pointer's height does not count.

#include <string>

#include "platform/platform.h"
#include "tealwave/state.h"

namespace tealwave {

/// What the panel under canvas position (x, y) shows there, in words
/// ("sample 12 (of 256), t = 12 s, value 0.5"); "" outside the six plot
/// areas and over a panel that shows no curve.
std::string describe_panels(const State& s, double x, double y);

/// What the full-width view shows at the pointer's sample, every band drawn
/// named with its value ("sample 12 (of 256): input 1.5, output 0.25"); ""
/// outside the bands' width or the frame, or when no band is drawn.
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
