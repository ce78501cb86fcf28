#pragma once
/// \file
/// The response graph: amplitude (log10 of the gain) and phase (in units of
/// pi, with copies shifted by 2 pi, 4 pi and 6 pi) from 0.0001 Hz to 10000 Hz,
/// in a fixed pixel layout of the 1000 x 760 canvas, with the station, the
/// units and the gain at 1 Hz, and the question for the next file.

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// Plot area (canvas pixels): x 120 to 920 (log10 f from -4 to 4, 100 pixels
/// a decade), y 55 to 655.
inline constexpr int plot_left = 120;
inline constexpr int plot_right = 920;
inline constexpr int plot_top = 55;
inline constexpr int plot_bottom = 655;
/// Pixels per decade on both logarithmic axes, and per pi on the phase axis.
inline constexpr int pixels_per_decade = 100;
inline constexpr int pixels_per_pi = 100;
/// x of 1 Hz (log10 f = 0); the axis runs from 10^-lowest_decade Hz at plot_left.
inline constexpr int x_of_1hz = 520;
inline constexpr int lowest_decade = 4;
static_assert(x_of_1hz - lowest_decade * pixels_per_decade == plot_left);

/// Gain in output units per input unit at f (Hz): a0 * sens_norm * ratio.
double gain_at(const Record& r, double f);

/// The largest log10 gain of the coarse sweep (401 frequencies, 0.02 decades
/// apart); -77777 when no gain is positive.
double max_log_gain(const Record& r);

/// Decades added to log10 gain so that the largest gain lies 5 to 105 pixels
/// below the top edge: floor(5.45 - max_log_amp + 0.5).
int level_offset_for(double max_log_amp);

/// Draws the whole graph on the cleared window and asks " Type n for next or
/// <cr> for end " at (460, 720). True when the answer asks for the next file
/// (any non-empty text).
bool draw_response_graph(platform::Platform& p, const Record& r);

} // namespace zephran
