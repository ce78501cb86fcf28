#pragma once
/// \file
/// The record index of a miniSEED file: what a scan of all its headers found
/// (channels, segments, and each segment's records with their byte offsets,
/// lengths, start times and sample counts), written compactly so that a later
/// run over the same, unchanged file can skip the scan. An index is kept in
/// the user's cache folder, one file per recording, named from its device and
/// inode and valid only while the file's stamp (size and times included) is
/// the one it was made from.
///
/// An index is input like any other: reading one checks every offset and
/// count against the file's size, the counts against the segments, the
/// segments' order and the records' times; a source made from it checks each
/// record it decodes against it (Source::index_disagrees).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "recordings/source.h"

namespace recordings {

/// One data record as the index holds it.
struct IndexedRecord {
  std::uint64_t offset = 0; ///< of its first byte in the file
  std::uint32_t length = 0; ///< in bytes
  Microseconds start = 0;   ///< time of its first sample
  std::uint32_t count = 0;  ///< samples (> 0)
  bool operator==(const IndexedRecord&) const = default;
};

/// A segment: its shape and its records, in time order.
struct IndexedSegment {
  Microseconds start = 0; ///< time of the first sample (that of the first record)
  double rate = 0;        ///< sample rate in Hz of its first record; interval = 1 / rate
  std::vector<IndexedRecord> records;
  bool operator==(const IndexedSegment&) const = default;
};

/// A channel and its segments in time order.
struct IndexedTrace {
  std::string channel; ///< "NET.STA.LOC.CHA"
  std::string units;   ///< of the samples
  std::vector<IndexedSegment> segments;
  bool operator==(const IndexedTrace&) const = default;
};

/// What a scan of a file's headers found, one trace per channel in the order first met.
struct RecordIndex {
  std::vector<IndexedTrace> traces;
  /// Number of data records.
  std::size_t records() const;
  bool operator==(const RecordIndex&) const = default;
};

/// Files of fewer data records than this are not indexed: their scan costs
/// about as much as reading and checking an index (about 1 us a record).
inline constexpr std::size_t smallest_indexed = 2000;

/// An index read and checked but kept in its encoded form (a few bytes a
/// record): the shapes of its traces, and in each segment the place of every
/// 64th record, from which the records are decoded as they are walked.
class PackedIndex {
public:
  /// Where the records after a mark are decoded from.
  struct Mark {
    std::size_t at = 0;       ///< byte of the encoded form
    std::size_t first = 0;    ///< the segment's sample at which the next record starts
    std::uint64_t end = 0;    ///< the byte of the file after the record before
    std::uint32_t length = 0; ///< the length of the record before, in bytes
  };
  /// A segment: its shape and the marks of its records.
  struct Segment {
    Microseconds start = 0; ///< time of the first sample
    double rate = 0;        ///< sample rate in Hz
    std::size_t records = 0;
    std::size_t count = 0; ///< samples
    std::vector<Mark> marks;
  };
  /// A channel and its segments in time order.
  struct Trace {
    std::string channel;
    std::string units;
    std::vector<Segment> segments;
  };

  std::vector<Trace> traces;

  /// Calls each(record, index of its first sample in the segment) for the
  /// records of segment k of trace t, from the one that holds sample from
  /// on, while each returns true.
  void walk(std::size_t t, std::size_t k, std::size_t from,
            const std::function<bool(const IndexedRecord&, std::size_t)>& each) const;
  /// Every record, as a RecordIndex.
  RecordIndex expanded() const;

private:
  friend Result<PackedIndex> read_index_body(std::string body, std::uint64_t file_size);
  std::string bytes_; ///< the encoded traces
};

/// The bytes of the index for a file of that stamp: a magic and version, the
/// stamp, the index, a checksum.
std::string encode_index(const RecordIndex& index, const platform::FileStamp& stamp);

/// The index in bytes, if they are one for a file of exactly that stamp and
/// pass every check; or why not.
Result<PackedIndex> read_index(std::string bytes, const platform::FileStamp& stamp);

/// The index part of encoded bytes (what follows the stamp, without the
/// checksum) for a file of file_size bytes, checked; or why not.
Result<PackedIndex> read_index_body(std::string body, std::uint64_t file_size);

/// read_index, every record expanded.
Result<RecordIndex> decode_index(std::string_view bytes, const platform::FileStamp& stamp);

/// The folder of record indexes, bounded in size: the oldest indexes (by
/// their last use) are removed when a new one would exceed the bound.
/// Nothing here fails loudly: an index that cannot be read, written or
/// removed is as if there were none.
class IndexCache {
public:
  /// The cache in folder (made, mode 0700, when an index is first kept),
  /// holding at most bound bytes of indexes.
  explicit IndexCache(std::string folder, std::uint64_t bound = std::uint64_t{64} << 20);

  /// $XDG_CACHE_HOME/tealwave-cut, else $HOME/.cache/tealwave-cut; empty
  /// when neither is set to an absolute path.
  static std::string default_folder();

  const std::string& folder() const { return folder_; }
  /// Where the index of a file of that stamp is kept.
  std::string path_of(const platform::FileStamp& stamp) const;
  /// The index kept for a file of that stamp, when one is there and passes
  /// every check (marked as used now); nullopt otherwise.
  std::optional<PackedIndex> load(const platform::FileStamp& stamp) const;
  /// Keeps the index (a temporary file in the folder, renamed into place),
  /// then removes the oldest others while the folder holds more than the
  /// bound. An index larger than the bound is not kept.
  void store(const RecordIndex& index, const platform::FileStamp& stamp) const;
  /// Removes the index kept for a file of that stamp's device and inode.
  void drop(const platform::FileStamp& stamp) const;
  /// Removes the index kept for the file at path, if it can be opened.
  void drop(const std::string& path) const;

private:
  void trim(const std::string& kept) const;

  std::string folder_;
  std::uint64_t bound_;
};

/// Opens a recording file as open_recording_file does. With a cache: a
/// miniSEED file whose index is kept there is opened from the index without
/// a scan; after a scan that read the whole file without fault, a file of
/// at least smallest_indexed records gets its index kept.
Result<std::unique_ptr<Source>> open_recording_file(const std::string& path,
                                                    const IndexCache* cache);

} // namespace recordings
