#pragma once
/// \file
/// The signal file written from a window: its 256 values, one a line with
/// nine significant digits, then lines saying what they are (shown under the
/// signal when it is read). The lines hold no commas, which would split them,
/// and no line ends or other control bytes: those of codes, units and file
/// names become ";" and "?".

#include <string>

#include "recordings/window.h"

namespace recordings {

/// Physical units of the values: counts divided by the channel's overall
/// sensitivity.
struct Scaling {
  double sensitivity = 0;  ///< counts per unit; 0 keeps counts
  std::string units;       ///< the input units, e.g. "m/s"
  double frequency_hz = 0; ///< where the sensitivity holds
};

/// The largest magnitude a value of a signal file may have: with nine
/// significant digits it still reads back as a finite number.
inline constexpr double largest_signal_value = 1e300;

/// Whether every value of the window, divided by the sensitivity, is a
/// finite number of at most largest_signal_value: false after a low-pass
/// that diverged or a sensitivity too small to divide by.
bool values_fit(const Window& w, const Scaling& scaling);

/// The whole file: values, then the channel, the start, the interval (and
/// step), the low-pass, the units and what was removed, and the source.
std::string signal_file_text(const Window& w, const std::string& format,
                             const std::string& source_name, const Scaling& scaling);

} // namespace recordings
