// Fuzzes the reader of record indexes: the whole encoded form (its stamp
// taken from its own head, so that the checks behind it are reached), and
// the index part alone over a file made of the input itself (padded with
// zeros to 64 KiB), from which the windows are then cut through a source
// made from what was read. An index
// that reads must encode to bytes that read back to the same index.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "recordings/mseed.h"
#include "recordings/record_index.h"
#include "recordings_support.h"

namespace {

/// The stamp an encoded index names in its head (the bytes after the magic
/// and the version), or zeros where the input is shorter.
platform::FileStamp stamp_in(const std::string& bytes) {
  std::uint64_t v[5] = {};
  for (int i = 0; i < 5; ++i)
    for (int b = 0; b < 8; ++b) {
      const std::size_t at = 12 + 8 * static_cast<std::size_t>(i) + static_cast<std::size_t>(b);
      if (at < bytes.size())
        v[i] |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * b);
    }
  return platform::FileStamp{v[0], v[1], v[2], static_cast<std::int64_t>(v[3]),
                             static_cast<std::int64_t>(v[4])};
}

void cut_through(const std::string& file, recordings::PackedIndex index) {
  auto source = recordings::open_mseed_indexed(std::make_unique<recordings::BytesInMemory>(file),
                                               std::move(index));
  for (const recordings::TraceShape& t : source->traces)
    for (const recordings::WindowChoice& c : fuzz_support::choices_for(t.channel))
      (void)recordings::cut_window(*source, c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const platform::FileStamp stamp = stamp_in(bytes);
  if (const auto whole = recordings::decode_index(bytes, stamp)) {
    const auto again = recordings::decode_index(recordings::encode_index(*whole, stamp), stamp);
    if (!again || !(*again == *whole))
      __builtin_trap();
  }
  std::string file = bytes;
  if (file.size() < 65536)
    file.resize(65536, '\0');
  auto index = recordings::read_index_body(bytes, file.size());
  if (!index)
    return 0;
  const recordings::RecordIndex records = index->expanded();
  const platform::FileStamp own{0, 0, file.size(), 0, 0};
  const auto again = recordings::decode_index(recordings::encode_index(records, own), own);
  if (!again || !(*again == records))
    __builtin_trap();
  cut_through(file, std::move(*index));
  return 0;
}
