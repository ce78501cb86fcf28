#pragma once
/// \file
/// The low-pass that runs before a recording is thinned out: a digital
/// Butterworth filter in second-order sections, applied forward and backward
/// so that it shifts nothing in time.

#include <vector>

namespace recordings {

/// One second-order section: y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct Section {
  double b0, b1, b2, a1, a2;
};

/// A digital Butterworth low-pass of the given order (>= 1) and corner
/// (a fraction of the Nyquist frequency, 0 < corner < 1), from the analogue
/// prototype by the bilinear transform with the corner prewarped. Each
/// section has a gain of exactly 1 at zero frequency; an odd order ends in a
/// first-order section (b2 = a2 = 0).
std::vector<Section> butterworth_lowpass(int order, double corner);

/// Filters x in place forward, then backward (the squared amplitude, no
/// phase). Each end is first extended by its odd mirror image of
/// 3 (2 sections + 1) samples (fewer when x is short), and each pass starts
/// in the steady state of its first value, so that a constant passes
/// unchanged and the ends ring little.
void filter_zero_phase(const std::vector<Section>& sections, std::vector<double>& x);

} // namespace recordings
