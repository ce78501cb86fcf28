#pragma once
/// \file
/// miniSEED 2 files, decoded by libmseed: records of any length and every
/// encoding the library decodes, several channels, gaps between records.
/// The headers of all records are read first (only their first bytes when
/// they state their length); a record's samples are decoded only when asked for.

#include <cstdint>
#include <memory>
#include <string>

#include "recordings/record_index.h"
#include "recordings/source.h"
#include "recordings/trace.h"

namespace recordings {

/// True when the first bytes of a file start with a miniSEED record header.
bool looks_like_mseed(const std::string& head);

/// How the headers of a file are read. A large file is cut into chunks
/// read side by side by several threads, each from the first record it
/// finds in its chunk; a chunk counts only where its first record starts
/// exactly where the records before it end, and is read again from there by
/// one thread otherwise (a header found inside a record's data, a record
/// longer than a chunk, a fault): whatever the plan, what is read is what
/// one thread reading the records one after the other from byte 0 reads.
struct ScanPlan {
  /// Files of fewer bytes are read by one thread (below it threads save
  /// nothing measurable: 1 and 2 MB files within 0.2 ms of one thread).
  std::uint64_t parallel_from = std::uint64_t{4} << 20;
  /// Bytes per chunk; 0: the file shared evenly among the threads.
  std::uint64_t chunk_bytes = 0;
  /// Threads at most, this one included; 0: the machine's cores, at most 8.
  unsigned threads = 0;
};

/// Reads every data record's header: one trace per channel, a new segment
/// wherever a record does not start within half a sample interval of where
/// the previous one ended (or its rate differs). Records without samples or
/// without a sample rate (state of health, logs) are passed over. Reading
/// stops at the first record that cannot be read: what lies before it is kept
/// and Source::left_out says from which byte on and why; a fault in the first
/// record, or one before any samples, is a message naming it instead.
Result<std::unique_ptr<Source>> open_mseed(std::unique_ptr<Bytes> bytes, const ScanPlan& plan = {});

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
