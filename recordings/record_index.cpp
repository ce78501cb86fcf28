#include "recordings/record_index.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "recordings/mseed.h"

namespace recordings {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = "TWCUTIDX";
constexpr std::uint32_t version = 2;
/// Bytes of the magic, the version and the stamp (five numbers of 8 bytes).
constexpr std::size_t head_size = 8 + 4 + 5 * 8;
constexpr std::size_t checksum_size = 8;
/// The longest record libmseed reads, in bytes.
constexpr std::uint32_t longest_record = 1u << 20;
constexpr std::uint32_t shortest_record = 48;
/// Records between two marks of a packed index.
constexpr std::size_t mark_every = 64;

/// A checksum of bytes, 8 at a time (FNV-1a's constants over words, each
/// word's high bits folded back in): catches flipped and cut bytes, nothing more.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i)
    h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return h;
}

void put_fixed(std::string& out, std::uint64_t v, int bytes = 8) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void put_signed(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  put_varint(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

void put_text(std::string& out, const std::string& text) {
  put_varint(out, text.size());
  out += text;
}

/// Reads what put_* wrote; every read says whether the bytes held it.
class Reader {
public:
  explicit Reader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
  std::size_t left() const { return bytes_.size() - at_; }
  std::size_t at() const { return at_; }

  bool fixed(std::uint64_t& v, int bytes = 8) {
    if (left() < static_cast<std::size_t>(bytes))
      return false;
    v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= std::uint64_t{static_cast<unsigned char>(bytes_[at_++])} << (8 * i);
    return true;
  }
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (left() == 0)
        return false;
      const auto b = static_cast<unsigned char>(bytes_[at_++]);
      if (shift == 63 && b > 1)
        return false;
      v |= std::uint64_t{b & 0x7fu} << shift;
      if (b < 0x80)
        return true;
    }
    return false;
  }
  bool signed_varint(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!varint(u))
      return false;
    v = static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
    return true;
  }
  bool text(std::string& out) {
    std::uint64_t n = 0;
    if (!varint(n) || n > left())
      return false;
    out.assign(bytes_.substr(at_, static_cast<std::size_t>(n)));
    at_ += static_cast<std::size_t>(n);
    return true;
  }

private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

/// a + b and a - b in microseconds, wrapping around instead of overflowing:
/// an index read from a file may hold any numbers, and these only have to
/// come back as they were written.
Microseconds wrapping_add(Microseconds a, Microseconds b) {
  return static_cast<Microseconds>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
Microseconds wrapping_sub(Microseconds a, Microseconds b) {
  return static_cast<Microseconds>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

/// The time of sample i of a segment from start at rate (in Hz), as SegmentShape tells it.
Microseconds time_at(Microseconds start, double rate, std::size_t i) {
  return SegmentShape{start, 1.0 / rate, 1}.time_of(static_cast<double>(i));
}

/// Whether late (in microseconds) lies within half a sample interval at rate
/// (in Hz), as the scan rounds it.
bool within_half_sample(Microseconds late, double rate) {
  const Microseconds bound = rounded_microseconds(0.5e6 / rate);
  return late >= -bound && late <= bound;
}

/// Writes a segment's records, each after the one before (end and length
/// are those of the record before, in the file): only its sample count when
/// it starts where that one ended, is as long, and starts where its segment
/// continues; otherwise also the bytes between, its length and how far its
/// start lies from where the segment continues.
void put_segment(std::string& out, const IndexedSegment& s, std::uint64_t& end,
                 std::uint32_t& length) {
  put_signed(out, s.start);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &s.rate, sizeof bits);
  put_fixed(out, bits);
  put_varint(out, s.records.size());
  std::size_t first = 0;
  for (const IndexedRecord& r : s.records) {
    const auto gap = static_cast<std::int64_t>(r.offset - end);
    const Microseconds late = wrapping_sub(r.start, time_at(s.start, s.rate, first));
    const bool plain = gap == 0 && r.length == length && late == 0;
    put_varint(out, (std::uint64_t{r.count} << 1) | (plain ? 1u : 0u));
    if (!plain) {
      put_signed(out, gap);
      put_varint(out, r.length);
      put_signed(out, late);
    }
    end = r.offset + r.length;
    length = r.length;
    first += r.count;
  }
}

/// The failure of an index that fails a check.
base::Failure<std::string> broken(const std::string& why) { return base::fail("the index " + why); }

/// Where decoding stands: after which bytes of the file, and at which sample of the segment.
struct Cursor {
  std::uint64_t end = 0;    ///< the byte after the record before
  std::uint32_t length = 0; ///< the length of the record before
  std::size_t first = 0;    ///< the sample of the segment at which the next record starts
};

/// The next record of segment s from in, or why it is not one a scan of a
/// file of file_size bytes can have found.
Result<IndexedRecord> next_record(Reader& in, const PackedIndex::Segment& s, Cursor& c,
                                  std::uint64_t file_size) {
  std::uint64_t head = 0, length = c.length;
  std::int64_t gap = 0, late = 0;
  if (!in.varint(head))
    return broken("ends within a record");
  if ((head & 1) == 0 && (!in.signed_varint(gap) || !in.varint(length) || !in.signed_varint(late)))
    return broken("ends within a record");
  const std::uint64_t count = head >> 1;
  const std::uint64_t offset = c.end + static_cast<std::uint64_t>(gap);
  if (length < shortest_record || length > longest_record || offset > file_size ||
      length > file_size - offset)
    return broken("names a record outside the file");
  if (count == 0 || count > 2 * length)
    return broken("gives a record a sample count it cannot hold");
  if (!within_half_sample(late, s.rate))
    return broken("puts a record away from where its segment continues");
  const IndexedRecord r{offset, static_cast<std::uint32_t>(length),
                        wrapping_add(time_at(s.start, s.rate, c.first), late),
                        static_cast<std::uint32_t>(count)};
  c = Cursor{offset + length, r.length, c.first + r.count};
  return r;
}

/// Records read so far: where the last one started, and whether each
/// started after the one before it in the file.
struct Walked {
  Microseconds last_start = 0;
  bool in_file_order = true;
};

/// The head of a segment, then its records, checked; marks kept.
Result<void> read_segment(Reader& in, PackedIndex::Segment& s, Cursor& c, Walked& w,
                          std::uint64_t file_size) {
  std::uint64_t bits = 0, n = 0;
  if (!in.signed_varint(s.start) || !in.fixed(bits) || !in.varint(n))
    return broken("ends within a segment");
  std::memcpy(&s.rate, &bits, sizeof bits);
  if (!(s.rate > 0) || !std::isfinite(s.rate) || !std::isfinite(1.0 / s.rate) ||
      std::fabs(static_cast<double>(s.start)) > 1e17)
    return broken("gives a segment an impossible rate or start");
  if (n == 0 || n > in.left())
    return broken("gives a segment an impossible number of records");
  s.records = static_cast<std::size_t>(n);
  s.marks.reserve(s.records / mark_every + 1);
  c.first = 0;
  for (std::size_t r = 0; r < s.records; ++r) {
    if (r % mark_every == 0)
      s.marks.push_back(PackedIndex::Mark{in.at(), c.first, c.end, c.length});
    const std::uint64_t end = c.end;
    const Result<IndexedRecord> record = next_record(in, s, c, file_size);
    if (!record)
      return base::fail(record.error());
    if (r == 0 && record->start != s.start)
      return broken("starts a segment elsewhere than its first record");
    if (record->start < w.last_start)
      return broken("holds segments or records out of time order");
    w.last_start = record->start;
    w.in_file_order = w.in_file_order && record->offset >= end;
  }
  s.count = c.first;
  return {};
}

Result<void> read_trace(Reader& in, PackedIndex::Trace& t, Cursor& c, bool& in_file_order,
                        std::uint64_t file_size) {
  std::uint64_t n = 0;
  if (!in.text(t.channel) || !in.text(t.units) || !in.varint(n))
    return broken("ends within a trace");
  if (t.channel.empty() || t.units != "counts")
    return broken("names a trace the scan cannot have found");
  if (n == 0 || n > in.left() / 10)
    return broken("gives a trace an impossible number of segments");
  t.segments.resize(static_cast<std::size_t>(n));
  Walked w{std::numeric_limits<Microseconds>::min(), true};
  for (PackedIndex::Segment& s : t.segments)
    if (auto read = read_segment(in, s, c, w, file_size); !read)
      return read;
  in_file_order = in_file_order && w.in_file_order;
  return {};
}

/// Whether no two records of the index share a byte of the file.
bool apart(const RecordIndex& index) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (const IndexedTrace& t : index.traces)
    for (const IndexedSegment& s : t.segments)
      for (const IndexedRecord& r : s.records)
        spans.emplace_back(r.offset, r.offset + r.length);
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second)
      return false;
  return true;
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

} // namespace

std::size_t RecordIndex::records() const {
  std::size_t n = 0;
  for (const IndexedTrace& t : traces)
    for (const IndexedSegment& s : t.segments)
      n += s.records.size();
  return n;
}

void PackedIndex::walk(std::size_t t, std::size_t k, std::size_t from,
                       const std::function<bool(const IndexedRecord&, std::size_t)>& each) const {
  const Segment& s = traces[t].segments[k];
  const auto m = std::upper_bound(s.marks.begin(), s.marks.end(), from,
                                  [](std::size_t f, const Mark& mark) { return f < mark.first; }) -
                 1;
  Reader in(bytes_, m->at);
  Cursor c{m->end, m->length, m->first};
  for (auto r = static_cast<std::size_t>(m - s.marks.begin()) * mark_every; r < s.records; ++r) {
    const std::size_t first = c.first;
    const Result<IndexedRecord> record = next_record(in, s, c, ~std::uint64_t{0});
    if (!record)
      return; // not after the checks of reading
    if (first + record->count > from && !each(*record, first))
      return;
  }
}

RecordIndex PackedIndex::expanded() const {
  RecordIndex index;
  for (std::size_t t = 0; t < traces.size(); ++t) {
    index.traces.push_back(IndexedTrace{traces[t].channel, traces[t].units, {}});
    for (std::size_t k = 0; k < traces[t].segments.size(); ++k) {
      const Segment& s = traces[t].segments[k];
      IndexedSegment out{s.start, s.rate, {}};
      out.records.reserve(s.records);
      walk(t, k, 0, [&](const IndexedRecord& r, std::size_t) {
        out.records.push_back(r);
        return true;
      });
      index.traces.back().segments.push_back(std::move(out));
    }
  }
  return index;
}

std::string encode_index(const RecordIndex& index, const platform::FileStamp& stamp) {
  std::string out(magic);
  put_fixed(out, version, 4);
  for (const std::uint64_t v :
       {stamp.device, stamp.inode, stamp.size, static_cast<std::uint64_t>(stamp.modified_ns),
        static_cast<std::uint64_t>(stamp.changed_ns)})
    put_fixed(out, v);
  put_varint(out, index.traces.size());
  std::uint64_t end = 0;
  std::uint32_t length = 0;
  for (const IndexedTrace& t : index.traces) {
    put_text(out, t.channel);
    put_text(out, t.units);
    put_varint(out, t.segments.size());
    for (const IndexedSegment& s : t.segments)
      put_segment(out, s, end, length);
  }
  put_fixed(out, checksum(out));
  return out;
}

Result<PackedIndex> read_index_body(std::string body, std::uint64_t file_size) {
  PackedIndex index;
  index.bytes_ = std::move(body);
  Reader in(index.bytes_);
  std::uint64_t n = 0;
  if (!in.varint(n) || n == 0 || n > in.left() / 16)
    return broken("gives an impossible number of traces");
  index.traces.resize(static_cast<std::size_t>(n));
  Cursor c;
  bool in_file_order = true;
  for (PackedIndex::Trace& t : index.traces)
    if (auto read = read_trace(in, t, c, in_file_order, file_size); !read)
      return base::fail(read.error());
  if (in.left() != 0)
    return broken("goes on after its last trace");
  for (std::size_t a = 0; a < index.traces.size(); ++a)
    for (std::size_t b = a + 1; b < index.traces.size(); ++b)
      if (index.traces[a].channel == index.traces[b].channel)
        return broken("names a channel twice");
  if (!in_file_order && !apart(index.expanded()))
    return broken("puts two records on the same bytes");
  return index;
}

Result<PackedIndex> read_index(std::string bytes, const platform::FileStamp& stamp) {
  if (bytes.size() < head_size + checksum_size ||
      std::string_view(bytes).substr(0, magic.size()) != magic)
    return broken("is not an index");
  Reader head(std::string_view(bytes).substr(magic.size(), head_size - magic.size()));
  std::uint64_t v = 0;
  if (!head.fixed(v, 4) || v != version)
    return broken("is of another version");
  std::uint64_t found[5] = {};
  for (std::uint64_t& f : found)
    head.fixed(f);
  if (!(platform::FileStamp{found[0], found[1], found[2], static_cast<std::int64_t>(found[3]),
                            static_cast<std::int64_t>(found[4])} == stamp))
    return broken("is of another state of the file");
  const std::size_t signed_size = bytes.size() - checksum_size;
  Reader tail(std::string_view(bytes).substr(signed_size));
  if (!tail.fixed(v) || v != checksum(std::string_view(bytes).substr(0, signed_size)))
    return broken("does not match its checksum");
  bytes.resize(signed_size);
  bytes.erase(0, head_size);
  return read_index_body(std::move(bytes), stamp.size);
}

Result<RecordIndex> decode_index(std::string_view bytes, const platform::FileStamp& stamp) {
  Result<PackedIndex> packed = read_index(std::string(bytes), stamp);
  if (!packed)
    return base::fail(packed.error());
  return packed->expanded();
}

IndexCache::IndexCache(std::string folder, std::uint64_t bound)
    : folder_(std::move(folder)), bound_(bound) {}

std::string IndexCache::default_folder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/')
    return std::string(xdg) + "/tealwave-cut";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return std::string(home) + "/.cache/tealwave-cut";
  return {};
}

std::string IndexCache::path_of(const platform::FileStamp& stamp) const {
  std::string key;
  put_fixed(key, stamp.device);
  put_fixed(key, stamp.inode);
  const std::uint64_t h = checksum(key);
  static const char digits[] = "0123456789abcdef";
  std::string name;
  for (int shift = 60; shift >= 0; shift -= 4)
    name.push_back(digits[(h >> shift) & 0xf]);
  return folder_ + "/" + name + ".idx";
}

std::optional<PackedIndex> IndexCache::load(const platform::FileStamp& stamp) const {
  if (folder_.empty())
    return std::nullopt;
  const std::string path = path_of(stamp);
  platform::FileRead read = platform::read_binary_file(path, bound_);
  if (!read)
    return std::nullopt;
  Result<PackedIndex> index = read_index(std::move(read->text), stamp);
  if (!index)
    return std::nullopt;
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
  return std::move(*index);
}

void IndexCache::store(const RecordIndex& index, const platform::FileStamp& stamp) const {
  if (folder_.empty())
    return;
  const std::string bytes = encode_index(index, stamp);
  if (bytes.size() > bound_)
    return;
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    if (!fs::create_directories(folder_, ec) || ec)
      return;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  const std::string path = path_of(stamp);
  if (!platform::write_text_file(path, bytes))
    return;
  trim(path);
}

void IndexCache::trim(const std::string& kept) const {
  struct Entry {
    fs::file_time_type used;
    std::uint64_t size;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e) || e)
      continue;
    const std::uint64_t size = it->file_size(e);
    const fs::file_time_type used = it->last_write_time(e);
    if (e)
      continue;
    total += size;
    entries.push_back(Entry{used, size, it->path()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : entries) {
    if (total <= bound_)
      break;
    if (e.path == fs::path(kept))
      continue;
    std::error_code removed;
    if (fs::remove(e.path, removed))
      total -= e.size;
  }
}

void IndexCache::drop(const platform::FileStamp& stamp) const {
  if (folder_.empty())
    return;
  std::error_code ec;
  fs::remove(path_of(stamp), ec);
}

void IndexCache::drop(const std::string& path) const {
  BytesOfFile file;
  if (file.open(path))
    drop(file.stamp());
}

Result<std::unique_ptr<Source>> open_recording_file(const std::string& path,
                                                    const IndexCache* cache) {
  if (!cache)
    return open_recording_file(path);
  auto file = std::make_unique<BytesOfFile>();
  if (auto opened = file->open(path); !opened)
    return base::fail(opened.error());
  const platform::FileStamp stamp = file->stamp();
  if (std::optional<PackedIndex> index = cache->load(stamp))
    return open_mseed_indexed(std::move(file), std::move(*index));
  Result<std::unique_ptr<Source>> source = open_recording(std::move(file));
  if (!source)
    return source;
  // A file written within the last second may still be written to within the
  // same tick of its clock, its times unchanged: it is left unindexed.
  constexpr std::int64_t settled_ns = 1000000000;
  if (now_ns() - stamp.modified_ns < settled_ns)
    return source;
  if (std::optional<RecordIndex> index = record_index_of(**source);
      index && index->records() >= smallest_indexed)
    cache->store(*index, stamp);
  return source;
}

} // namespace recordings
