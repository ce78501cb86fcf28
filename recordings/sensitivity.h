#pragma once
/// \file
/// The overall sensitivity of a channel from a StationXML file, to turn
/// counts into ground motion.

#include <string>

#include "recordings/signal_text.h"
#include "recordings/time.h"

namespace recordings {

/// Finds the channel's epoch that holds the time at and takes its overall
/// sensitivity (counts per input unit) and input units; ground motion in
/// metres is given in nanometres (nm, nm/s, nm/s**2). Or a message when the
/// file cannot be read, holds no such channel or epoch, the epoch has no
/// sensitivity, its output is not counts, or its value is zero.
Result<Scaling> find_sensitivity(const std::string& stationxml_path, const std::string& channel,
                                 Microseconds at);

} // namespace recordings
