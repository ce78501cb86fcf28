#include "recordings/mseed.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include <libmseed.h>

namespace recordings {
namespace {

/// The last message libmseed printed in this thread (it prints rather than
/// returns its diagnostics); cleared before each call.
std::string& library_message() {
  thread_local std::string text;
  return text;
}

void keep_message(char* text) {
  std::string& m = library_message();
  m = text ? text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
    m.pop_back();
}

void quiet_library() {
  static const bool done = [] {
    ms_loginit(&keep_message, nullptr, &keep_message, nullptr);
    return true;
  }();
  (void)done;
}

/// Owns a record parsed by libmseed.
struct Parsed {
  MSRecord* msr = nullptr;
  ~Parsed() { msr_free(&msr); }
};

std::string at_offset(std::size_t offset) { return "the record at byte " + std::to_string(offset); }

std::string library_says() {
  const std::string& m = library_message();
  return m.empty() ? std::string() : " (" + m + ")";
}

/// Why the record at offset of a file of size bytes cannot be read, from libmseed's return rc.
std::string fault_text(int rc, std::size_t offset, std::size_t size) {
  constexpr std::size_t header_bytes = 48; // the fixed header
  if (rc > 0)
    return at_offset(offset) + " is truncated: the file ends " + std::to_string(rc) +
           " bytes before its end";
  if (rc == MS_NOTSEED && offset > 0 && size - offset < header_bytes)
    return at_offset(offset) + " is truncated: " + std::to_string(size - offset) +
           " bytes are left, fewer than its header needs";
  if (rc == MS_NOTSEED)
    return offset == 0 ? "it is not a recording (neither miniSEED nor SAC)"
                       : "byte " + std::to_string(offset) + " of " + std::to_string(size) +
                             " does not start a miniSEED record (a broken record)";
  if (rc == MS_UNKNOWNFORMAT)
    return at_offset(offset) + " has an unknown encoding" + library_says();
  return at_offset(offset) + " cannot be decoded: " + ms_errorstr(rc) + library_says();
}

/// The decoded samples of a record as doubles into out, or why not.
Result<void> samples_of(const MSRecord& msr, std::size_t offset, std::vector<double>& out) {
  if (msr.numsamples != msr.samplecnt) {
    return base::fail(at_offset(offset) + " decodes to " + std::to_string(msr.numsamples) +
                      " samples, its header says " + std::to_string(msr.samplecnt));
  }
  const auto n = static_cast<std::size_t>(msr.numsamples);
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (msr.sampletype == 'i')
      out[i] = static_cast<const std::int32_t*>(msr.datasamples)[i];
    else if (msr.sampletype == 'f')
      out[i] = static_cast<const float*>(msr.datasamples)[i];
    else if (msr.sampletype == 'd')
      out[i] = static_cast<const double*>(msr.datasamples)[i];
    else {
      return base::fail(at_offset(offset) + " holds text, not samples");
    }
    if (!std::isfinite(out[i])) {
      return base::fail("sample " + std::to_string(i) + " of " + at_offset(offset) +
                        " is not a finite number");
    }
  }
  return {};
}

/// Bytes per sample of the encodings stored sample by sample; 0 for the
/// compressed ones (whose decoders keep to the record) and unknown ones.
int bytes_per_sample(int encoding) {
  switch (encoding) {
  case DE_ASCII:
    return 1;
  case DE_INT16:
  case DE_GEOSCOPE163:
  case DE_GEOSCOPE164:
  case DE_CDSN:
  case DE_SRO:
  case DE_DWWSSN:
    return 2;
  case DE_GEOSCOPE24:
    return 3;
  case DE_INT32:
  case DE_FLOAT32:
    return 4;
  case DE_FLOAT64:
    return 8;
  default:
    return 0;
  }
}

/// A message when the header promises more samples than the data part of the
/// record can hold (libmseed would read past the record).
Result<void> samples_fit(const MSRecord& msr, std::size_t offset) {
  const std::int64_t data_offset = msr.fsdh ? msr.fsdh->data_offset : 0;
  const std::int64_t room = msr.reclen - data_offset;
  const std::int64_t need = msr.samplecnt * bytes_per_sample(msr.encoding);
  if (data_offset >= 48 && room >= 0 && need <= room)
    return {};
  return base::fail(at_offset(offset) + " says it holds " + std::to_string(msr.samplecnt) +
                    " samples, more than its " + std::to_string(std::max<std::int64_t>(room, 0)) +
                    " bytes of data can");
}

/// Bytes read first of each record: its header and blockettes.
constexpr std::size_t probe_bytes = 512;

/// Whether every blockette of a record parsed from its first n bytes lies
/// within them (libmseed followed the chain into bytes not read otherwise).
bool blockettes_within(const MSRecord& msr, std::size_t n) {
  if (!msr.fsdh)
    return false;
  if (!msr.blkts && msr.fsdh->blockette_offset != 0)
    return false;
  for (const BlktLink* b = msr.blkts; b; b = b->next) {
    if (std::size_t{b->blktoffset} + 4 + b->blktdatalen > n)
      return false;
    if (!b->next && b->next_blkt != 0)
      return false;
  }
  return true;
}

/// Parses records at offsets of bytes, through a buffer of one record
/// (libmseed may swap a record's bytes in place).
class RecordReader {
public:
  explicit RecordReader(const Bytes& bytes) : bytes_(bytes) {}

  /// The header of the record at offset: libmseed's return, or why the bytes
  /// could not be read.
  Result<int> head(std::uint64_t offset, Parsed& p) {
    const std::uint64_t rest = bytes_.size() - offset;
    if (rest <= probe_bytes)
      return whole_rest(offset, static_cast<std::size_t>(rest), p);
    if (auto filled = fill(offset, probe_bytes); !filled)
      return base::fail(filled.error());
    const int length = ms_detect(buffer_.data(), static_cast<int>(probe_bytes));
    if (length <= 0)
      return whole_rest(offset, static_cast<std::size_t>(std::min<std::uint64_t>(rest, MAXRECLEN)),
                        p);
    if (static_cast<std::uint64_t>(length) > rest)
      return static_cast<int>(static_cast<std::uint64_t>(length) - rest);
    end_at(static_cast<std::size_t>(length));
    library_message().clear();
    int rc = msr_parse(buffer_.data(), length, &p.msr, length, 0, 0);
    // Past its first bytes the buffer holds what was read before: what is
    // decided from there is decided again from the whole record.
    if ((rc != MS_NOERROR || !blockettes_within(*p.msr, probe_bytes)) &&
        static_cast<std::size_t>(length) > probe_bytes) {
      if (auto filled = fill(offset, static_cast<std::size_t>(length)); !filled)
        return base::fail(filled.error());
      rc = msr_parse(buffer_.data(), length, &p.msr, length, 0, 0);
    }
    return rc;
  }

  /// The record of length bytes at offset, its samples decoded when
  /// decode: libmseed's return, or why the bytes could not be read.
  Result<int> full(std::uint64_t offset, int length, Parsed& p, bool decode = true) {
    if (auto filled = fill(offset, static_cast<std::size_t>(length)); !filled)
      return base::fail(filled.error());
    library_message().clear();
    return msr_parse(buffer_.data(), length, &p.msr, length, decode ? 1 : 0, 0);
  }

private:
  /// Reads n bytes from offset into the record buffer (one read a record:
  /// reading ahead would copy every byte of the file, not only the headers).
  Result<void> fill(std::uint64_t offset, std::size_t n) {
    end_at(n);
    return bytes_.read(offset, n, buffer_.data());
  }

  /// Room for a record of n bytes, followed by zero bytes (libmseed may read
  /// a few bytes past a record's end while it follows its blockettes).
  void end_at(std::size_t n) {
    constexpr std::size_t margin = 8;
    if (buffer_.size() < n + margin)
      buffer_.resize(n + margin);
    std::memset(buffer_.data() + n, 0, margin);
  }

  /// The header of a record whose length the first bytes do not tell: found
  /// by libmseed in the n bytes from offset, or all of them for a last record.
  Result<int> whole_rest(std::uint64_t offset, std::size_t n, Parsed& p) {
    if (auto filled = fill(offset, n); !filled)
      return base::fail(filled.error());
    const int size = static_cast<int>(std::min<std::size_t>(n, INT_MAX));
    library_message().clear();
    int rc = msr_parse(buffer_.data(), size, &p.msr, 0, 0, 0);
    if (rc > 0 && ms_detect(buffer_.data(), size) == 0)
      rc = msr_parse(buffer_.data(), size, &p.msr, size, 0, 0);
    return rc;
  }

  const Bytes& bytes_;
  std::vector<char> buffer_; ///< one record, which libmseed may change
};

/// A data record as its header describes it.
struct Head {
  std::uint64_t offset = 0;
  int length = 0;
  Microseconds start = 0;
  double rate = 0;
  std::size_t count = 0;
};

/// A segment's records, in time order, and where each one's samples begin.
struct SegmentRecords {
  double rate = 0; ///< sample rate in Hz of its first record
  std::vector<IndexedRecord> heads;
  std::vector<std::size_t> first; ///< index in the segment of each record's first sample
};

/// Joins the records of one channel, in time order, into segments.
void join(std::vector<Head>& heads, std::vector<SegmentShape>& shapes,
          std::vector<SegmentRecords>& records) {
  const auto earlier = [](const Head& a, const Head& b) { return a.start < b.start; };
  if (!std::is_sorted(heads.begin(), heads.end(), earlier))
    std::stable_sort(heads.begin(), heads.end(), earlier);
  double rate = 0;
  for (std::size_t r = 0; r < heads.size(); ++r) {
    const Head& h = heads[r];
    bool joins = false;
    if (!shapes.empty() && std::fabs(1.0 - h.rate / rate) < 1e-4) {
      const SegmentShape& last = shapes.back();
      joins = std::llabs(h.start - last.time_of(static_cast<double>(last.count))) <=
              rounded_microseconds(0.5e6 / rate);
    }
    if (!joins) {
      if (!records.empty()) { // the segment's room, kept for its records only
        records.back().heads.shrink_to_fit();
        records.back().first.shrink_to_fit();
      }
      rate = h.rate;
      shapes.push_back(SegmentShape{h.start, 1.0 / h.rate, 0});
      const bool first_segment = records.empty();
      records.emplace_back();
      records.back().rate = h.rate;
      // Room for the rest of the channel at its first segment, most often its
      // only one; later segments grow as they go, so that a file of many gaps
      // does not reserve the rest again at each.
      if (first_segment) {
        records.back().heads.reserve(heads.size() - r);
        records.back().first.reserve(heads.size() - r);
      }
    }
    records.back().heads.push_back(IndexedRecord{h.offset, static_cast<std::uint32_t>(h.length),
                                                 h.start, static_cast<std::uint32_t>(h.count)});
    records.back().first.push_back(shapes.back().count);
    shapes.back().count += h.count;
  }
}

bool blank_padding(const Bytes& bytes, std::uint64_t from) {
  char chunk[4096];
  for (std::uint64_t at = from; at < bytes.size(); at += sizeof chunk) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, bytes.size() - at));
    if (!bytes.read(at, n, chunk))
      return false;
    if (!std::all_of(chunk, chunk + n, [](char c) { return c == '\0' || c == ' '; }))
      return false;
  }
  return true;
}

std::string channel_of(const MSRecord& m) {
  return std::string(m.network) + "." + m.station + "." + m.location + "." + m.channel;
}

/// The header of the record at offset of a file of size bytes and its
/// length; a data record's channel and head when it carries a series. Or why
/// it cannot be read.
Result<void> read_head(RecordReader& reader, Parsed& p, std::uint64_t size, std::uint64_t offset,
                       std::string& channel, Head& head) {
  const Result<int> rc = reader.head(offset, p);
  if (!rc)
    return base::fail(rc.error());
  if (*rc != MS_NOERROR)
    return base::fail(
        fault_text(*rc, static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
  head = Head{offset, p.msr->reclen, 0, 0, 0};
  channel.clear();
  const double rate = msr_samprate(p.msr);
  if (p.msr->samplecnt <= 0 || !(rate > 0) || !std::isfinite(rate))
    return {};
  if (auto fit = samples_fit(*p.msr, static_cast<std::size_t>(offset)); !fit)
    return fit;
  channel = channel_of(*p.msr);
  head.start = p.msr->starttime;
  head.rate = rate;
  head.count = static_cast<std::size_t>(p.msr->samplecnt);
  return {};
}

/// The records a scan of a stretch of a file read, one after the other.
struct Scanned {
  std::uint64_t from = 0;             ///< the byte the first record starts at
  std::uint64_t end = 0;              ///< the byte after the last record read
  bool found = false;                 ///< a record to start from was found
  std::vector<Head> heads;            ///< the data records, in file order
  std::vector<std::uint32_t> channel; ///< of each data record, an index into channels
  std::vector<std::string> channels;  ///< in the order first met

  void add(const std::string& name, const Head& head) {
    if (channels.empty() || channels[channel.back()] != name) {
      auto known = std::find(channels.begin(), channels.end(), name);
      if (known == channels.end())
        known = channels.insert(known, name);
      channel.push_back(static_cast<std::uint32_t>(known - channels.begin()));
    } else {
      channel.push_back(channel.back());
    }
    heads.push_back(head);
  }
};

/// Reads the headers of the records from out.end on, one after the other,
/// while they start before until; or why the record at out.end cannot be read.
Result<void> scan_stretch(RecordReader& reader, std::uint64_t size, std::uint64_t until,
                          Scanned& out) {
  Parsed p;
  std::string channel;
  while (out.end < until && out.end < size) {
    Head head;
    if (auto read = read_head(reader, p, size, out.end, channel, head); !read)
      return read;
    if (out.heads.capacity() == 0 && !channel.empty()) // room for records of this length
      out.heads.reserve(static_cast<std::size_t>((until - out.end) / std::max(head.length, 1) + 1));
    out.end += static_cast<std::uint64_t>(head.length);
    if (!channel.empty())
      out.add(channel, head);
  }
  return {};
}

/// The first byte from from on, before until, at which libmseed finds the
/// header of a record that states its length; nullopt when there is none.
std::optional<std::uint64_t> first_record(const Bytes& bytes, std::uint64_t from,
                                          std::uint64_t until) {
  const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(65536, until - from));
  std::vector<char> buffer(block + probe_bytes);
  for (std::uint64_t at = from; at < until; at += block) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes.size() - at));
    if (!bytes.read(at, n, buffer.data()))
      return std::nullopt;
    const auto tries = static_cast<std::size_t>(std::min<std::uint64_t>(block, until - at));
    for (std::size_t i = 0; i < tries && n - i >= 48; ++i) {
      const auto probe = static_cast<int>(std::min(n - i, probe_bytes));
      if (ms_detect(buffer.data() + i, probe) > 0)
        return at + i;
    }
  }
  return std::nullopt;
}

/// The threads a scan may use: the machine's cores, at most 8.
unsigned scan_threads(const ScanPlan& plan) {
  if (plan.threads > 0)
    return plan.threads;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

/// Bytes read through a block of them read ahead, for a scan that reads the
/// header of every record of a stretch: one read a block instead of one a
/// record (the reads of threads side by side contend in the kernel for the
/// one open file). A read the block cannot serve is passed on as it is.
class ReadAhead final : public Bytes {
public:
  ReadAhead(const Bytes& bytes, std::size_t block) : bytes_(bytes), block_(block) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Result<void> read(std::uint64_t offset, std::size_t n, char* to) const override {
    const bool within = offset >= at_ && offset - at_ + n <= filled_;
    if (!within && n <= block_.size()) {
      at_ = offset;
      filled_ = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), size() - offset));
      if (!bytes_.read(at_, filled_, block_.data()))
        filled_ = 0;
    }
    if (offset < at_ || offset - at_ + n > filled_)
      return bytes_.read(offset, n, to);
    std::memcpy(to, block_.data() + (offset - at_), n);
    return {};
  }

private:
  const Bytes& bytes_;
  mutable std::vector<char> block_;
  mutable std::uint64_t at_ = 0;
  mutable std::size_t filled_ = 0;
};

/// Bytes a scanning thread reads ahead at a time (from 16 KiB to 256 KiB the
/// same within a run's spread on 320 MB; 512, one read a record, 30 % slower).
constexpr std::size_t read_ahead_bytes = 65536;

/// Stretches of a file scanned side by side: chunk i covers the records
/// that start from byte i * chunk on, up to the next chunk. Each thread takes
/// the next chunk not taken, finds the first record in it (the first chunk's
/// is at byte 0) and reads headers to the chunk's end or to a record it
/// cannot read. Whether a chunk continues the one before is decided later.
class ChunkScan {
public:
  ChunkScan(const Bytes& bytes, std::uint64_t chunk)
      : bytes_(bytes), chunk_(chunk), scanned_((bytes.size() + chunk - 1) / chunk) {}

  /// Scans every chunk with up to threads threads, this one included.
  std::vector<Scanned> run(unsigned threads) {
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads && i < scanned_.size(); ++i) {
      try {
        helpers.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break; // fewer threads do the same work
      }
    }
    work();
    for (std::thread& t : helpers)
      t.join();
    return std::move(scanned_);
  }

  /// The byte before which chunk i's records start.
  std::uint64_t until(std::size_t i) const { return std::min(bytes_.size(), (i + 1) * chunk_); }

private:
  void work() {
    ReadAhead ahead(bytes_, read_ahead_bytes);
    RecordReader reader(ahead);
    for (std::size_t i = next_++; i < scanned_.size(); i = next_++) {
      Scanned& s = scanned_[i];
      const std::optional<std::uint64_t> first =
          i == 0 ? std::optional<std::uint64_t>(0) : first_record(bytes_, i * chunk_, until(i));
      if (!first)
        continue;
      s.found = true;
      s.from = s.end = *first;
      // A fault ends the chunk; its message is made again by the thread that joins them.
      (void)scan_stretch(reader, bytes_.size(), until(i), s);
    }
  }

  const Bytes& bytes_;
  std::uint64_t chunk_;
  std::vector<Scanned> scanned_;
  std::atomic<std::size_t> next_{0};
};

/// A miniSEED file whose headers are read.
class MseedSource final : public Source {
public:
  explicit MseedSource(std::unique_ptr<Bytes> bytes) : bytes_(std::move(bytes)), reader_(*bytes_) {}

  /// Reads every header as plan says, or says why nothing can be used.
  Result<void> index(const ScanPlan& plan);
  /// Takes the headers from a record index instead.
  void take(PackedIndex&& index);
  /// What index() found, as a record index (nullopt when the source came from one).
  std::optional<RecordIndex> record_index() const;

  std::vector<std::size_t> pieces(std::size_t t, std::size_t k) const override {
    std::vector<std::size_t> counts;
    for_records(t, k, 0, [&](const IndexedRecord& h, std::size_t) {
      counts.push_back(h.count);
      return true;
    });
    return counts;
  }

  Result<void> samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                       std::vector<double>& out) override;

private:
  /// Calls each(record, index of its first sample) for the records of
  /// segment k of trace t from the one that holds sample from on, while each
  /// returns true.
  void for_records(std::size_t t, std::size_t k, std::size_t from,
                   const std::function<bool(const IndexedRecord&, std::size_t)>& each) const;
  /// Samples from to to - 1 of the segment that lie in record h (at sample
  /// first of its segment, of trace t, rate in Hz) appended to out.
  Result<void> decode_record(const IndexedRecord& h, std::size_t first, double rate, std::size_t t,
                             std::size_t from, std::size_t to, std::vector<double>& out);
  /// The samples of records as samples() gives them.
  Result<void> decode(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                      std::vector<double>& out);
  /// Why the record h of trace t is not what the index says, if it is not.
  Result<void> check_indexed(const IndexedRecord& h, double rate, std::size_t t);
  /// Moves the data records of scanned, in their order, to the lists of
  /// their channels (order: the channels in the order first met); a list
  /// is given room for as many records as room says of its channel.
  static void take(Scanned& scanned, const std::map<std::string, std::size_t>& room,
                   std::map<std::string, std::vector<Head>>& by_channel,
                   std::vector<std::string>& order);
  /// Gathers the heads of each channel into traces of segments.
  void assemble(std::map<std::string, std::vector<Head>>& by_channel,
                const std::vector<std::string>& order);

  std::unique_ptr<Bytes> bytes_;
  RecordReader reader_;
  std::vector<std::vector<SegmentRecords>> records_; ///< per trace, per segment
  std::vector<double> decoded_;
  bool indexed_ = false; ///< the headers came from a record index
  PackedIndex packed_;   ///< that index
};

void MseedSource::assemble(std::map<std::string, std::vector<Head>>& by_channel,
                           const std::vector<std::string>& order) {
  for (const std::string& channel : order) {
    traces.push_back(TraceShape{channel, "counts", {}});
    records_.emplace_back();
    join(by_channel[channel], traces.back().segments, records_.back());
  }
}

void MseedSource::take(Scanned& scanned, const std::map<std::string, std::size_t>& room,
                       std::map<std::string, std::vector<Head>>& by_channel,
                       std::vector<std::string>& order) {
  std::vector<std::vector<Head>*> lists;
  for (const std::string& channel : scanned.channels) {
    std::vector<Head>& list = by_channel[channel];
    if (const auto r = room.find(channel); r != room.end() && list.capacity() < r->second)
      list.reserve(r->second);
    lists.push_back(&list);
  }
  for (std::size_t r = 0; r < scanned.heads.size(); ++r) {
    std::vector<Head>& list = *lists[scanned.channel[r]];
    if (list.empty())
      order.push_back(scanned.channels[scanned.channel[r]]);
    list.push_back(scanned.heads[r]);
  }
  scanned = Scanned{};
}

/// The data records of each channel the chunks hold, as room to keep them.
std::map<std::string, std::size_t> room_for(const std::vector<Scanned>& chunks) {
  std::map<std::string, std::size_t> room;
  for (const Scanned& c : chunks) {
    std::vector<std::size_t> counts(c.channels.size());
    for (std::uint32_t k : c.channel)
      ++counts[k];
    for (std::size_t k = 0; k < counts.size(); ++k)
      room[c.channels[k]] += counts[k];
  }
  return room;
}

Result<void> MseedSource::index(const ScanPlan& plan) {
  format = "miniSEED";
  const std::uint64_t size = bytes_->size();
  const unsigned threads = scan_threads(plan);
  std::uint64_t chunk = plan.chunk_bytes ? plan.chunk_bytes : (size + threads - 1) / threads;
  if (threads == 1 || size < plan.parallel_from)
    chunk = std::max<std::uint64_t>(size, 1);
  ChunkScan scan(*bytes_, chunk);
  std::vector<Scanned> chunks(1);
  if (chunk < size) {
    // libmseed reads its settings from the environment at its first parse:
    // that parse is this thread's, before any other thread parses.
    Parsed first;
    (void)reader_.head(0, first);
    chunks = scan.run(threads);
  }
  const std::map<std::string, std::size_t> room = room_for(chunks);
  std::map<std::string, std::vector<Head>> by_channel;
  std::vector<std::string> order;
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < chunks.size() && offset < size; ++i) {
    // A chunk whose first record is where the records before it end holds
    // what a scan from byte 0 finds there; else it is scanned again from there.
    if (chunks[i].found && chunks[i].from == offset) {
      offset = chunks[i].end;
      take(chunks[i], room, by_channel, order);
    }
    Scanned again;
    again.from = again.end = offset;
    const Result<void> read = scan_stretch(reader_, size, scan.until(i), again);
    offset = again.end;
    take(again, room, by_channel, order);
    if (read)
      continue;
    if (offset > 0 && blank_padding(*bytes_, offset))
      break;
    if (offset == 0 || by_channel.empty())
      return read;
    left_out = "its last " + std::to_string(size - offset) + " bytes, from byte " +
               std::to_string(offset) + ", were left out: " + read.error();
    left_out_from = offset;
    break;
  }
  assemble(by_channel, order);
  if (traces.empty())
    return base::fail("it holds no samples of any channel");
  return {};
}

void MseedSource::take(PackedIndex&& index) {
  format = "miniSEED";
  indexed_ = true;
  from_index = true;
  packed_ = std::move(index);
  for (const PackedIndex::Trace& it : packed_.traces) {
    traces.push_back(TraceShape{it.channel, it.units, {}});
    for (const PackedIndex::Segment& is : it.segments)
      traces.back().segments.push_back(SegmentShape{is.start, 1.0 / is.rate, is.count});
  }
}

void MseedSource::for_records(
    std::size_t t, std::size_t k, std::size_t from,
    const std::function<bool(const IndexedRecord&, std::size_t)>& each) const {
  if (indexed_) {
    packed_.walk(t, k, from, each);
    return;
  }
  const SegmentRecords& seg = records_[t][k];
  auto r = static_cast<std::size_t>(std::upper_bound(seg.first.begin(), seg.first.end(), from) -
                                    seg.first.begin());
  for (r = r == 0 ? 0 : r - 1; r < seg.heads.size(); ++r)
    if (!each(seg.heads[r], seg.first[r]))
      return;
}

std::optional<RecordIndex> MseedSource::record_index() const {
  if (indexed_)
    return std::nullopt;
  RecordIndex index;
  for (std::size_t t = 0; t < traces.size(); ++t) {
    index.traces.push_back(IndexedTrace{traces[t].channel, traces[t].units, {}});
    for (std::size_t k = 0; k < traces[t].segments.size(); ++k) {
      const SegmentRecords& seg = records_[t][k];
      index.traces.back().segments.push_back(
          IndexedSegment{traces[t].segments[k].start, seg.rate, seg.heads});
    }
  }
  return index;
}

Result<void> MseedSource::check_indexed(const IndexedRecord& h, double rate, std::size_t t) {
  Parsed p;
  const Result<int> rc = reader_.full(h.offset, static_cast<int>(h.length), p, false);
  const std::string at = at_offset(static_cast<std::size_t>(h.offset));
  if (!rc)
    return base::fail(rc.error());
  if (*rc != MS_NOERROR)
    return base::fail(at + " cannot be read as the index says");
  const MSRecord& m = *p.msr;
  if (m.reclen != std::int32_t(h.length) || m.starttime != h.start ||
      m.samplecnt != std::int64_t(h.count) ||
      !(std::fabs(1.0 - msr_samprate(p.msr) / rate) < 1e-4) || channel_of(m) != traces[t].channel)
    return base::fail(at + " is not the record the index says");
  return samples_fit(m, static_cast<std::size_t>(h.offset));
}

Result<void> MseedSource::samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                                  std::vector<double>& out) {
  Result<void> decoded = decode(t, k, from, to, out);
  if (!decoded && indexed_)
    index_disagrees = true;
  return decoded;
}

Result<void> MseedSource::decode(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                                 std::vector<double>& out) {
  out.clear();
  const double rate = indexed_ ? packed_.traces[t].segments[k].rate : records_[t][k].rate;
  Result<void> done;
  for_records(t, k, from, [&](const IndexedRecord& h, std::size_t first) {
    if (first >= to)
      return false;
    done = decode_record(h, first, rate, t, from, to, out);
    return done.ok();
  });
  return done;
}

Result<void> MseedSource::decode_record(const IndexedRecord& h, std::size_t first, double rate,
                                        std::size_t t, std::size_t from, std::size_t to,
                                        std::vector<double>& out) {
  if (indexed_)
    if (auto agrees = check_indexed(h, rate, t); !agrees)
      return agrees;
  Parsed p;
  const Result<int> rc = reader_.full(h.offset, static_cast<int>(h.length), p);
  if (!rc)
    return base::fail(rc.error());
  const auto at = static_cast<std::size_t>(h.offset);
  if (*rc != MS_NOERROR)
    return base::fail(fault_text(*rc, at, static_cast<std::size_t>(bytes_->size())));
  if (auto decoded = samples_of(*p.msr, at, decoded_); !decoded)
    return decoded;
  const std::size_t a = std::max(from, first) - first;
  const std::size_t b = std::min(to, first + h.count) - first;
  out.insert(out.end(), decoded_.begin() + static_cast<std::ptrdiff_t>(a),
             decoded_.begin() + static_cast<std::ptrdiff_t>(b));
  return {};
}

} // namespace

bool looks_like_mseed(const std::string& head) {
  quiet_library();
  const int size = static_cast<int>(std::min<std::size_t>(head.size(), INT_MAX));
  return size >= 48 && ms_detect(head.data(), size) >= 0;
}

Result<std::unique_ptr<Source>> open_mseed(std::unique_ptr<Bytes> bytes, const ScanPlan& plan) {
  quiet_library();
  auto source = std::make_unique<MseedSource>(std::move(bytes));
  if (auto indexed = source->index(plan); !indexed)
    return base::fail(indexed.error());
  return std::unique_ptr<Source>(std::move(source));
}

std::unique_ptr<Source> open_mseed_indexed(std::unique_ptr<Bytes> bytes, PackedIndex index) {
  quiet_library();
  auto source = std::make_unique<MseedSource>(std::move(bytes));
  source->take(std::move(index));
  return source;
}

std::optional<RecordIndex> record_index_of(const Source& source) {
  const auto* mseed = dynamic_cast<const MseedSource*>(&source);
  if (!mseed || !source.left_out.empty())
    return std::nullopt;
  return mseed->record_index();
}

Result<Recording> read_mseed(const std::string& bytes) {
  auto source = open_mseed(std::make_unique<BytesInMemory>(bytes));
  if (!source)
    return base::fail(source.error());
  return read_all(**source);
}

} // namespace recordings
