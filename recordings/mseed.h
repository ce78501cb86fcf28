#pragma once
/// \file
/// miniSEED 2 files, decoded by libmseed: records of any length and every
/// encoding the library decodes, several channels, gaps between records.

#include <string>

#include "recordings/trace.h"

namespace recordings {

/// True when bytes start with a miniSEED record header.
bool looks_like_mseed(const std::string& bytes);

/// Reads every data record: one trace per channel, a new segment wherever a
/// record does not start within half a sample interval of where the previous
/// one ended (or its rate differs). Records without samples or without a
/// sample rate (state of health, logs) are passed over. False with a message
/// naming the byte offset of the first bad record otherwise.
bool read_mseed(const std::string& bytes, Recording& out, std::string& error);

} // namespace recordings
