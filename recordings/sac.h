#pragma once
/// \file
/// SAC binary files: a header of 632 bytes (70 floats, 40 integers, 24
/// strings of 8 bytes, one of them 16) then the samples as 32-bit floats, all
/// in the byte order of the machine that wrote them.

#include <cstddef>
#include <string>

#include "recordings/trace.h"

namespace recordings {

/// Header size of a SAC binary file in bytes.
inline constexpr std::size_t sac_header_bytes = 632;

/// True when bytes start like a SAC binary file in either byte order: a whole
/// header with a version between 1 and 20, a sample count of at least 0 and
/// a positive sample interval.
bool looks_like_sac(const std::string& bytes);

/// Reads an evenly spaced time series from a SAC binary file into one trace
/// of one segment: channel from KNETWK.KSTNM.KHOLE.KCMPNM, start at the
/// reference time plus B, interval DELTA. False with a message otherwise.
bool read_sac(const std::string& bytes, Recording& out, std::string& error);

} // namespace recordings
