#pragma once
/// \file
/// miniSEED 2 files, decoded by libmseed: records of any length and every
/// encoding the library decodes, several channels, gaps between records.
/// The headers of all records are read first (only their first bytes when
/// they state their length); a record's samples are decoded only when asked for.

#include <memory>
#include <string>

#include "recordings/record_index.h"
#include "recordings/source.h"
#include "recordings/trace.h"

namespace recordings {

/// True when the first bytes of a file start with a miniSEED record header.
bool looks_like_mseed(const std::string& head);

/// Reads every data record's header: one trace per channel, a new segment
/// wherever a record does not start within half a sample interval of where
/// the previous one ended (or its rate differs). Records without samples or
/// without a sample rate (state of health, logs) are passed over. Reading
/// stops at the first record that cannot be read: what lies before it is kept
/// and Source::left_out says from which byte on and why; a fault in the first
/// record, or one before any samples, is a message naming it instead.
Result<std::unique_ptr<Source>> open_mseed(std::unique_ptr<Bytes> bytes);

/// A miniSEED source whose headers come from a record index instead of a
/// scan. Each record it decodes is checked against the index first (its
/// length, start time, sample count, rate and channel); on any difference,
/// or any fault of the record, samples() fails and Source::index_disagrees
/// is set.
std::unique_ptr<Source> open_mseed_indexed(std::unique_ptr<Bytes> bytes, PackedIndex index);

/// The record index of a source that open_mseed made by a scan; nullopt for any other.
std::optional<RecordIndex> record_index_of(const Source& source);

/// Reads a whole file's bytes, every record decoded, or a message naming the
/// byte offset of the first bad record.
Result<Recording> read_mseed(const std::string& bytes);

} // namespace recordings
