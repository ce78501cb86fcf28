#pragma once
/// \file
/// SAC binary files: a header of 632 bytes (70 floats, 40 integers, 24
/// strings of 8 bytes, one of them 16) then the samples as 32-bit floats, all
/// in the byte order of the machine that wrote them.

#include <cstddef>
#include <memory>
#include <string>

#include "recordings/source.h"
#include "recordings/trace.h"

namespace recordings {

/// Header size of a SAC binary file in bytes.
inline constexpr std::size_t sac_header_bytes = 632;

/// True when the first bytes of a file start like a SAC binary file in either
/// byte order: a whole header with a version between 1 and 20 and a sample
/// count of at least 0.
bool looks_like_sac(const std::string& head);

/// Reads the header of an evenly spaced time series in a SAC binary file: one
/// trace of one segment, channel from KNETWK.KSTNM.KHOLE.KCMPNM, start at the
/// reference time plus B, interval DELTA; the samples are read where they
/// are asked for. Or why not, naming the field.
Result<std::unique_ptr<Source>> open_sac(std::unique_ptr<Bytes> bytes);

/// Reads a whole SAC file's bytes, every sample, or why not.
Result<Recording> read_sac(const std::string& bytes);

} // namespace recordings
