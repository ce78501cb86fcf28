/*
 * Opens a recording from a file or from memory and, on request, decodes it whole. Both origins are
 * wrapped as Bytes and meet in open_bytes, which picks the reader from the content and hands the
 * bytes over to it. read_all then copies the source's description and asks it for the samples of
 * each segment in turn.
 */
#include "recordings/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "recordings/mseed.h"
#include "recordings/sac.h"

namespace recordings {
namespace {

/// Bytes read to decide the format.
constexpr std::size_t head_bytes = 65536;

std::unique_ptr<Source> open_bytes(std::unique_ptr<Bytes> bytes, std::string& error) {
  if (bytes->size() == 0) {
    error = "it is empty";
    return nullptr;
  }
  // The minimum is taken in 64 bits before narrowing, so a huge file's size is not cut short
  // first.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(bytes->size(), head_bytes)),
                   '\0');
  if (!bytes->read(0, head.size(), head.data(), error))
    return nullptr;
  if (looks_like_mseed(head))
    return open_mseed(std::move(bytes), error);
  if (looks_like_sac(head))
    return open_sac(std::move(bytes), error);
  error = "it is not a recording (neither miniSEED nor SAC)";
  return nullptr;
}

} // namespace

// Rounds once, from the start, so errors do not add up: at 1/3 s, sample 3 falls on 1000000, not 3
// * 333333.
Microseconds Segment::time_of(double i) const { return start + std::llround(i * interval * 1e6); }

Microseconds SegmentShape::time_of(double i) const {
  return start + std::llround(i * interval * 1e6);
}

bool BytesInMemory::read(std::uint64_t offset, std::size_t n, char* to, std::string& error) const {
  // Compares by subtraction because offset + n could wrap around. With 100 bytes, 20 from offset
  // 90 fail, as only 10 remain.
  if (offset > bytes_.size() || n > bytes_.size() - offset) {
    error = "it ends before byte " + std::to_string(offset + n);
    return false;
  }
  std::memcpy(to, bytes_.data() + offset, n);
  return true;
}

bool BytesOfFile::open(const std::string& path, std::string& error) {
  const platform::FileResult opened = file_.open(path);
  if (!opened.ok)
    error = opened.error;
  return opened.ok;
}

std::unique_ptr<Source> open_recording(const std::string& bytes, std::string& error) {
  return open_bytes(std::make_unique<BytesInMemory>(bytes), error);
}

std::unique_ptr<Source> open_recording_file(const std::string& path, std::string& error) {
  auto file = std::make_unique<BytesOfFile>();
  if (!file->open(path, error))
    return nullptr;
  return open_bytes(std::move(file), error);
}

// On failure, out keeps the traces finished so far but not the current one. An unreadable end
// noted in left_out does not count as failure.
bool read_all(Source& source, Recording& out, std::string& error) {
  out = Recording{};
  out.format = source.format;
  out.left_out = source.left_out;
  out.left_out_from = source.left_out_from;
  for (std::size_t t = 0; t < source.traces.size(); ++t) {
    const TraceShape& shape = source.traces[t];
    Trace trace{shape.channel, shape.units, {}};
    for (std::size_t k = 0; k < shape.segments.size(); ++k) {
      const SegmentShape& s = shape.segments[k];
      trace.segments.push_back(Segment{s.start, s.interval, {}});
      if (!source.samples(t, k, 0, s.count, trace.segments.back().samples, error))
        return false;
    }
    out.traces.push_back(std::move(trace));
  }
  return true;
}

bool read_recording(const std::string& bytes, Recording& out, std::string& error) {
  const std::unique_ptr<Source> source = open_recording(bytes, error);
  // A null source has already set the error.
  return source && read_all(*source, out, error);
}

bool read_recording_file(const std::string& path, Recording& out, std::string& error) {
  const std::unique_ptr<Source> source = open_recording_file(path, error);
  return source && read_all(*source, out, error);
}

} // namespace recordings
