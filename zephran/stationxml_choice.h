#pragma once
/// \file
/// A StationXML file chosen in place of a RESP file: its channel epochs are
/// listed, the user picks one whose sensor stage is Laplace poles and zeros
/// (a single usable one is taken without asking), and that stage becomes the
/// RESP lines the reader takes, so the run goes on as for a RESP file.

#include <functional>
#include <string>
#include <vector>

#include "metadata/channel.h"
#include "metadata/stationxml.h"
#include "platform/platform.h"

namespace zephran {

/// Why a channel epoch cannot be evaluated ("stage 1 is polynomial", "stage
/// 1 holds a value that cannot be read (line 25: ...)"), or "" when its
/// sensor stage is Laplace poles and zeros with every value read.
std::string unusable_reason(const metadata::ChannelEpoch& c);

/// Reads the answer to the channel question: empty takes the first usable
/// channel epoch, a number (from 1) a usable one. -1 for any other answer;
/// else the index (from 0) into channels.
int parse_channel_answer(const std::string& answer,
                         const std::vector<metadata::ChannelEpoch>& channels);

/// Reads a StationXML file (or text) from its start, handing each channel
/// epoch to the sink.
using ChannelReading = std::function<metadata::ReadResult(const metadata::ChannelSink&)>;

/// The response graph's title for a channel epoch: "Network: IU   Station:
/// ANMO   Location: 00   Channel: BHZ   2012-03-12T20:28:00 to open" (an
/// empty location code as "--").
std::string channel_title(const metadata::ChannelEpoch& c);

/// The channel epoch chosen from a StationXML file: its sensor stage as RESP
/// lines and the graph's title for it.
struct StationXmlChoice {
  std::vector<std::string> lines;
  std::string title;
};

/// The whole step for a StationXML text read from path: lists the channel
/// epochs when there are several, asks for one when several are usable, and
/// returns the chosen one's sensor stage as RESP lines with its title. Ends
/// the program with a message when the file cannot be read or holds no
/// usable channel epoch.
StationXmlChoice stationxml_resp_lines(platform::Platform& p, const std::string& path,
                                       const std::string& text);

/// The same step over a file of any size read as a stream by read (twice:
/// for the list, then for the chosen epoch).
StationXmlChoice stationxml_resp_lines(platform::Platform& p, const std::string& path,
                                       const ChannelReading& read);

} // namespace zephran
