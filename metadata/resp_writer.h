#pragma once
/// \file
/// The sensor stage of a channel epoch written as RESP text: the station and
/// channel lines, the pole-zero blockette (B053) and the stage's gain
/// blockette (B058), with every field value where a RESP reader takes it
/// (header values from the 26th character, stage values from the 52nd) and
/// every number in the shortest decimal form that reads back as the same
/// double. Only stages of Laplace poles and zeros (rad/s or Hz) are written.

#include <string>
#include <vector>

#include "metadata/channel.h"

namespace metadata {

/// The lines (without line ends) of the sensor stage as RESP text; empty when
/// the channel has no sensor stage of Laplace poles and zeros, or when a
/// value to be written could not be read (it would be written as a number). A stage
/// without a gain of its own is written with the overall sensitivity when
/// that is given, else with a gain of 1 at the normalization frequency.
std::vector<std::string> sensor_stage_resp_lines(const ChannelEpoch& channel);

/// A file name for the channel epoch: "RESP.NET.STA.LOC.CHA.START", each part
/// with blanks dropped and characters other than letters, digits, "-" and "_"
/// turned into "-" ("RESP.IU.ANMO.00.BHZ.2012-03-12T20-28-00"); the location
/// "??" counts as empty.
std::string resp_file_name(const ChannelEpoch& channel);

} // namespace metadata
