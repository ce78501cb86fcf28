/*
 * Opens a recording from memory or from a file, chooses its reader by the leading bytes, and can
 * decode all its samples into a Recording. Both kinds of input are wrapped as Bytes and meet in
 * one open_recording, which hands them over to the reader chosen. The read functions open a source
 * the same way and then pass it to read_all.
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

} // namespace

Result<std::unique_ptr<Source>> open_recording(std::unique_ptr<Bytes> bytes) {
  if (bytes->size() == 0)
    return base::fail("it is empty");
  // The head is cut to the input's size, so a 512-byte input is read as 512 bytes and not refused
  // for being short.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(bytes->size(), head_bytes)),
                   '\0');
  if (auto read = bytes->read(0, head.size(), head.data()); !read)
    return base::fail(read.error());
  // miniSEED is tried first, so a head that passes both tests is opened as miniSEED.
  if (looks_like_mseed(head))
    return open_mseed(std::move(bytes));
  if (looks_like_sac(head))
    return open_sac(std::move(bytes));
  return base::fail("it is not a recording (neither miniSEED nor SAC)");
}

Microseconds Segment::time_of(double i) const {
  // Rounded once from the segment's start, so rounding does not build up with i: sample 3 at 0.01
  // s lies 30000 microseconds after it.
  return later_by(start, rounded_microseconds(i * interval * 1e6));
}

Microseconds SegmentShape::time_of(double i) const {
  return later_by(start, rounded_microseconds(i * interval * 1e6));
}

Result<void> BytesInMemory::read(std::uint64_t offset, std::size_t n, char* to) const {
  // Comparing n with what remains avoids a sum that could wrap; the first test keeps the
  // subtraction from going below zero. Of 10 bytes, offset 8 allows n = 2 but not 3.
  if (offset > bytes_.size() || n > bytes_.size() - offset)
    return base::fail("it ends before byte " + std::to_string(offset + n));
  std::memcpy(to, bytes_.data() + offset, n);
  return {};
}

Result<void> BytesOfFile::open(const std::string& path) {
  if (const platform::FileDone opened = file_.open(path); !opened)
    return base::fail(opened.error().message);
  return {};
}

Result<void> BytesOfFile::read(std::uint64_t offset, std::size_t n, char* to) const {
  if (const platform::FileDone read = file_.read_at(offset, n, to); !read)
    return base::fail(read.error().message);
  return {};
}

Result<std::unique_ptr<Source>> open_recording(const std::string& bytes) {
  return open_recording(std::make_unique<BytesInMemory>(bytes));
}

Result<std::unique_ptr<Source>> open_recording_file(const std::string& path) {
  auto file = std::make_unique<BytesOfFile>();
  if (auto opened = file->open(path); !opened)
    return base::fail(opened.error());
  return open_recording(std::move(file));
}

Result<Recording> read_all(Source& source) {
  Recording out;
  out.format = source.format;
  // An unread end is not a failure here: its reason travels with the samples.
  out.left_out = source.left_out;
  out.left_out_from = source.left_out_from;
  for (std::size_t t = 0; t < source.traces.size(); ++t) {
    const TraceShape& shape = source.traces[t];
    Trace trace{shape.channel, shape.units, {}};
    for (std::size_t k = 0; k < shape.segments.size(); ++k) {
      const SegmentShape& s = shape.segments[k];
      trace.segments.push_back(Segment{s.start, s.interval, {}});
      // One failed segment discards everything decoded so far.
      if (auto read = source.samples(t, k, 0, s.count, trace.segments.back().samples); !read)
        return base::fail(read.error());
    }
    out.traces.push_back(std::move(trace));
  }
  return out;
}

Result<Recording> read_recording(const std::string& bytes) {
  auto source = open_recording(bytes);
  if (!source)
    return base::fail(source.error());
  return read_all(**source);
}

Result<Recording> read_recording_file(const std::string& path) {
  auto source = open_recording_file(path);
  if (!source)
    return base::fail(source.error());
  return read_all(**source);
}

} // namespace recordings
