#pragma once
/// \file
/// Every channel block of a RESP file as channel epochs: a block begins with
/// its station lines (B050) or, when those are not repeated, with its channel
/// lines (B052) after the stages of the block before. Stages are gathered by
/// their stage sequence number from the pole-zero (B053), coefficient
/// (B054), response list (B055), FIR (B061), polynomial (B062) and gain
/// (B058) blockettes; the B058 of stage 0 is the overall sensitivity.
/// Carriage returns, line feeds or both end a line.

#include <cstddef>
#include <string>
#include <string_view>

#include "metadata/channel.h"
#include "metadata/stationxml.h"

namespace metadata {

/// Largest zero or pole index accepted in a RESP file.
inline constexpr int max_resp_root_index = 9999;
/// Longest line (characters) accepted in a RESP file; real files stay below 200.
inline constexpr std::size_t max_resp_line = 1 << 16;

/// True when the first bytes of a file look like RESP text: a line whose
/// first characters are a blockette key such as "B050F03" or "B053F03",
/// with only comment ("#") and blank lines before it, or only comment lines.
bool looks_like_resp(std::string_view head);

/// Reads all channel blocks of RESP text held in memory; name is used in
/// messages. A value that is not a number is recorded in the channel's
/// faults; an index beyond max_resp_root_index stops the reading.
ReadResult read_resp_buffer(std::string_view text, const std::string& name,
                            const ChannelSink& sink);

/// The same for a file, read in chunks: memory does not grow with its size.
ReadResult read_resp_file(const std::string& path, const ChannelSink& sink);

} // namespace metadata
