#pragma once
/// \file
/// A recording read in parts: the bytes of a file or of memory at any offset,
/// and what a reader knows once it has read the headers (the channels and the
/// shapes of their segments), with the samples decoded only where asked for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/files.h"
#include "recordings/time.h"

namespace recordings {

/// What fails here fails with a message for the user; Result<void> says only
/// whether it worked.
template <class T>
using Result = base::Result<T, std::string>;

/// Bytes read at offsets.
class Bytes {
public:
  virtual ~Bytes() = default;
  virtual std::uint64_t size() const = 0;
  /// Copies n bytes from offset into to, or why it cannot.
  virtual Result<void> read(std::uint64_t offset, std::size_t n, char* to) const = 0;
};

/// The bytes of a string, which must outlive them.
class BytesInMemory final : public Bytes {
public:
  explicit BytesInMemory(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Result<void> read(std::uint64_t offset, std::size_t n, char* to) const override;

private:
  const std::string& bytes_;
};

/// The bytes of a regular file, read where they are needed.
class BytesOfFile final : public Bytes {
public:
  /// Opens path, or why the file cannot be read.
  Result<void> open(const std::string& path);
  std::uint64_t size() const override { return file_.size(); }
  Result<void> read(std::uint64_t offset, std::size_t n, char* to) const override;
  /// The stamp of the file opened.
  const platform::FileStamp& stamp() const { return file_.stamp(); }

private:
  platform::ReadableFile file_;
};

/// Evenly spaced samples without a gap, as the headers describe them.
struct SegmentShape {
  Microseconds start = 0; ///< time of the first sample
  double interval = 0;    ///< sample interval in seconds (> 0)
  std::size_t count = 0;  ///< samples (> 0)

  /// Time of sample i (may lie past the last sample).
  Microseconds time_of(double i) const;
  /// Time of the last sample.
  Microseconds last() const { return time_of(static_cast<double>(count - 1)); }
};

/// One channel as the headers describe it.
struct TraceShape {
  std::string channel;                ///< "NET.STA.LOC.CHA" (parts may be empty)
  std::string units;                  ///< of the samples: "counts", "nm/s", "V", ...
  std::vector<SegmentShape> segments; ///< in time order, none empty
};

/// A recording whose headers are read and whose samples are decoded on demand.
class Source {
public:
  virtual ~Source() = default;

  std::string format;             ///< "miniSEED" or "SAC"
  std::vector<TraceShape> traces; ///< one per channel, in the order first met
  /// What could not be read at the end of the file and why; empty when all was read.
  std::string left_out;
  std::uint64_t left_out_from = 0; ///< the first byte left out, when left_out says why
  /// Whether the headers came from a record index rather than a scan of the file.
  bool from_index = false;
  /// Set when the headers came from a record index and a record decoded
  /// through it did not agree with it (or could not be read): whatever was
  /// read from this source is to be thrown away and read again after a scan.
  bool index_disagrees = false;

  /// The sample counts of the pieces segment k of trace t is stored in (its
  /// records), in order: the samples of one piece are decoded together.
  virtual std::vector<std::size_t> pieces(std::size_t t, std::size_t k) const = 0;
  /// Samples from to to - 1 of segment k of trace t into out (its room
  /// reused), or why not (a record that cannot be decoded, a sample that is
  /// not finite).
  virtual Result<void> samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                               std::vector<double>& out) = 0;
};

/// Opens a recording file: reads its headers (the records' of miniSEED, the
/// 632 bytes of SAC) and decides its format from the content as
/// read_recording does; or why not.
Result<std::unique_ptr<Source>> open_recording_file(const std::string& path);

/// The same for bytes in memory, which must outlive the source.
Result<std::unique_ptr<Source>> open_recording(const std::string& bytes);

/// The same for bytes of any kind.
Result<std::unique_ptr<Source>> open_recording(std::unique_ptr<Bytes> bytes);

} // namespace recordings
