#pragma once
/// \file
/// Every channel block of a RESP file as channel epochs: a block begins with
/// its station lines (B050) or, when those are not repeated, with its channel
/// lines (B052) after the stages of the block before. Stages are gathered by
/// their stage sequence number from the pole-zero (B053), coefficient
/// (B054), response list (B055), FIR (B061), polynomial (B062), decimation
/// (B057) and gain (B058) blockettes; the B058 of stage 0 is the overall
/// sensitivity. Coefficient, FIR and response list rows are placed by their
/// index in tables of their stated counts; a row beyond the count, or a
/// table with fewer rows than stated, is a fault of its stage. Memory
/// follows the rows listed, not the counts: a channel's tables hold at most
/// max_resp_table_count values, a row beyond that is a fault. FIR
/// symmetry codes A, B and C are delivered as "NONE", "ODD" and "EVEN".
/// Carriage returns, line feeds or both end a line.

#include <cstddef>
#include <string>
#include <string_view>

#include "metadata/channel.h"
#include "metadata/resp_fields.h"
#include "metadata/stationxml.h"

namespace metadata {

/// True when the first bytes of a file look like RESP text: a line whose
/// first characters are a blockette key such as "B050F03" or "B053F03",
/// with only comment ("#") and blank lines before it, or only comment lines.
bool looks_like_resp(std::string_view head);

/// Reads all channel blocks of RESP text held in memory; name is used in
/// messages. Every field is read by the rules of resp_fields.h. A value that
/// cannot be read (not a number, a count that is not whole or beyond its
/// limit, an index beyond the table) is recorded in the channel's faults as
/// "line L: what", the value is NaN and its stage is marked unreadable; the
/// channel is still delivered. A line longer than max_resp_line_length stops
/// the reading.
ReadResult read_resp_buffer(std::string_view text, const std::string& name,
                            const ChannelSink& sink);

/// The same for a file, read in chunks: memory does not grow with its size.
ReadResult read_resp_file(const std::string& path, const ChannelSink& sink);

/// The same for text read from a source chunk by chunk (stationxml.h): memory
/// does not grow with its size. A fault of the source ends the reading with
/// "NAME: read error: why".
ReadResult read_resp_stream(const ByteSource& source, const std::string& name,
                            const ChannelSink& sink);

} // namespace metadata
