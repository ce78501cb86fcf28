#pragma once
/// \file
/// The signal file written from a window: its 256 values, one a line with
/// nine significant digits, then lines saying what they are (shown under the
/// signal when it is read). The lines hold no commas, which would split them.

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

/// The whole file: values, then the channel, the start, the interval (and
/// step), the low-pass, the units and what was removed, and the source.
std::string signal_file_text(const Window& w, const std::string& format,
                             const std::string& source_name, const Scaling& scaling);

} // namespace recordings
