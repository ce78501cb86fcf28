#pragma once
/// \file
/// A streaming StationXML reader. The file is parsed in chunks as it is read
/// (no tree of the whole document is built); each channel epoch is handed to
/// a callback as soon as its closing tag is seen and then dropped, so memory
/// is bounded by the largest channel, not by the file.
///
/// Accepted: the StationXML namespace "http://www.fdsn.org/xml/station/1"
/// with schema versions 1.0, 1.1, 1.2 and 2.0 (elements not known here, and
/// elements of other namespaces, are skipped). The file is recognised by its
/// content (its root element), never by its name.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "metadata/channel.h"

namespace metadata {

/// The StationXML namespace.
inline constexpr std::string_view stationxml_namespace = "http://www.fdsn.org/xml/station/1";

/// Largest text (bytes) of one element that is kept; more is a read error.
inline constexpr std::size_t max_element_text = 1 << 20;
/// Deepest nesting of elements accepted (StationXML itself needs about 12).
inline constexpr std::size_t max_element_depth = 100;
/// Longest markup (a start tag with its attributes, a comment, ...) in bytes
/// accepted: the parser holds all of it at once.
inline constexpr std::size_t max_markup_bytes = std::size_t{1} << 20;
/// Largest number of zeros, of poles, or of stages in one channel.
inline constexpr std::size_t max_channel_items = 100000;

/// What a whole file or buffer gave.
struct ReadSummary {
  std::string schema_version; ///< as written on the root element (StationXML; "" for RESP)
  std::size_t channels = 0;   ///< channel epochs delivered
};

/// Why reading stopped.
struct ReadFault {
  /// "NAME:LINE:COLUMN: what" (line and column from 1), or "NAME: what" when
  /// no position applies.
  std::string message;
  int line = 0;             ///< line of the fault, 0 when none
  int column = 0;           ///< column of the fault, 0 when none
  std::size_t channels = 0; ///< channel epochs delivered before the fault
};

/// The outcome of reading one file or buffer.
using ReadResult = base::Result<ReadSummary, ReadFault>;

/// The outcome of a reading that gave summary and stopped at fault, if any
/// (the fault then counts the channels of the summary).
ReadResult read_outcome(const ReadSummary& summary, const std::optional<ReadFault>& fault);

/// Receives each channel epoch; the value may be moved from.
using ChannelSink = std::function<void(ChannelEpoch&)>;

/// True when the first bytes of a file (a few hundred are enough; a byte
/// order mark, the XML declaration, comments and blanks may come first) open
/// a StationXML root element, with or without a namespace prefix.
bool looks_like_stationxml(std::string_view head);

/// Reads a StationXML file, calling sink for each channel epoch in file
/// order. name is used in messages (normally the path). Channels delivered
/// before a fault stay delivered.
ReadResult read_stationxml_file(const std::string& path, const ChannelSink& sink);

/// The same for a document held in memory.
ReadResult read_stationxml_buffer(std::string_view data, const std::string& name,
                                  const ChannelSink& sink);

/// The channel epochs of a file, with the outcome of the reading.
struct ChannelList {
  std::vector<ChannelEpoch> channels; ///< those delivered, before any fault
  ReadResult result;
};

/// A source of a document's bytes in chunks: fills at most size bytes of
/// buffer and returns how many, 0 at the end; when the bytes cannot be read
/// it sets error (why, without the name) and returns 0.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size, std::string& error)>;

/// The same for a document read from a source chunk by chunk (a pipe, a
/// decompressed file): memory does not grow with its size. A fault of the
/// source ends the reading with "NAME: read error: why".
ReadResult read_stationxml_stream(const ByteSource& source, const std::string& name,
                                  const ChannelSink& sink);

/// Convenience for small files: all channel epochs of a file in a vector.
ChannelList read_stationxml_channels(const std::string& path);

} // namespace metadata
