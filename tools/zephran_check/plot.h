#pragma once
/// \file
/// The picture of --plot: one SVG per channel epoch with the amplitude (log
/// over log frequency) and the phase (degrees over log frequency) of the
/// whole chain or the stages asked for, the stated overall sensitivity
/// marked at its frequency (when the whole chain is drawn in the file's
/// units) and the Nyquist frequency of the channel's sample
/// rate (or of the rate at the end of its decimation chain) as a dashed
/// line; axes labelled in Hz, in the output per input units and in degrees.

#include <string>

#include "metadata/channel.h"
#include "tools/zephran_check/response.h"

namespace zephran_check {

/// The frequencies of the picture: 400 evenly spaced in log frequency from
/// 0.001 Hz (or a tenth of the sensitivity's frequency, when lower) up to
/// the Nyquist frequency, or up to 1.5 times the sensitivity's frequency
/// when that lies higher (100 Hz without a rate).
std::vector<double> plot_frequencies(const metadata::ChannelEpoch& c);

/// The SVG document of c's response as request asks (its frequencies are
/// those of plot_frequencies; --as and --stages apply).
std::string response_svg(const metadata::ChannelEpoch& c, const ResponseRequest& request);

/// The file name of c's picture: "NET.STA.LOC.CHA.START.svg", the start ISO
/// 8601 with "-" for ":" ("open" when none), blanks and "/" as "_".
std::string plot_file_name(const metadata::ChannelEpoch& c);

} // namespace zephran_check
