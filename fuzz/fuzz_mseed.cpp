// Fuzzes the miniSEED path (format detection, libmseed's decoding, joining
// records into segments), then cuts windows from what it read, and again
// decoding only the records each window needs. The headers are read once by
// one thread and once in small chunks by several threads: the run stops when
// the two differ in anything (the message, the traces and segments, what is
// left out, the record index).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "recordings/mseed.h"
#include "recordings/record_index.h"
#include "recordings/trace.h"
#include "recordings_support.h"

namespace {

using recordings::ScanPlan;

bool same_shapes(const recordings::Source& a, const recordings::Source& b) {
  if (a.format != b.format || a.left_out != b.left_out || a.left_out_from != b.left_out_from ||
      a.traces.size() != b.traces.size() ||
      recordings::record_index_of(a) != recordings::record_index_of(b))
    return false;
  for (std::size_t t = 0; t < a.traces.size(); ++t) {
    const recordings::TraceShape& x = a.traces[t];
    const recordings::TraceShape& y = b.traces[t];
    if (x.channel != y.channel || x.units != y.units || x.segments.size() != y.segments.size())
      return false;
    for (std::size_t k = 0; k < x.segments.size(); ++k)
      if (x.segments[k].start != y.segments[k].start ||
          x.segments[k].interval != y.segments[k].interval ||
          x.segments[k].count != y.segments[k].count || a.pieces(t, k) != b.pieces(t, k))
        return false;
  }
  return true;
}

/// Reads the headers by one thread and in chunks of a size the input's last
/// byte chooses (from 16 to 1036 bytes) by three threads.
void scan_both_ways(const std::string& bytes) {
  if (bytes.empty())
    return;
  const ScanPlan one{0, 0, 1};
  const ScanPlan chunked{0, 16 + 4 * static_cast<std::uint64_t>(std::uint8_t(bytes.back())), 3};
  const auto a = recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(bytes), one);
  const auto b =
      recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(bytes), chunked);
  if (a.ok() != b.ok() || (!a && a.error() != b.error()) || (a && !same_shapes(**a, **b)))
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto r = recordings::read_recording(bytes))
    fuzz_support::cut_every_way(*r);
  fuzz_support::cut_as_the_tool_does(bytes);
  scan_both_ways(bytes);
  return 0;
}
