// The headers of a miniSEED file read in chunks by several threads give what
// one thread reading record after record from byte 0 gives: the traces and
// segments, the record index, what is left out at the end and why, every
// sample, or the message that refuses the file. Chunks are made small here so
// that small files cross many chunk boundaries.
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include <libmseed.h>

#include "mseed_packing.h"
#include "recordings/mseed.h"
#include "recordings/record_index.h"
#include "recordings_fixture.h"

namespace {

using namespace recordings_test;
using recordings::ScanPlan;

/// What one thread reading every record in turn reads.
const ScanPlan one_thread{0, 0, 1};

/// Everything a scan decides, as text.
std::string scanned(const std::string& bytes, const ScanPlan& plan) {
  auto opened = recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(bytes), plan);
  if (!opened)
    return "refused: " + opened.error() + "\n";
  recordings::Source& source = **opened;
  std::ostringstream out;
  out.precision(17);
  out << source.format << ", left out from byte " << source.left_out_from << ": " << source.left_out
      << "\n";
  for (std::size_t t = 0; t < source.traces.size(); ++t) {
    const recordings::TraceShape& trace = source.traces[t];
    out << trace.channel << " in " << trace.units << "\n";
    for (std::size_t k = 0; k < trace.segments.size(); ++k) {
      const recordings::SegmentShape& s = trace.segments[k];
      out << " segment " << s.start << " every " << s.interval << " s, " << s.count
          << " samples in pieces of";
      for (std::size_t n : source.pieces(t, k))
        out << " " << n;
      out << "\n";
    }
  }
  if (const auto index = recordings::record_index_of(source))
    for (const recordings::IndexedTrace& t : index->traces)
      for (const recordings::IndexedSegment& s : t.segments)
        for (const recordings::IndexedRecord& r : s.records)
          out << " record at " << r.offset << ", " << r.length << " bytes, " << r.start << ", "
              << r.count << " samples\n";
  const auto all = recordings::read_all(source);
  if (!all)
    return out.str() + "samples: " + all.error() + "\n";
  for (const recordings::Trace& t : all->traces)
    for (const recordings::Segment& s : t.segments)
      for (double v : s.samples)
        out << " " << v;
  return out.str() + "\n";
}

/// Chunks from a few bytes (most hold no record start) to about a third of
/// the file, by two and by five threads, and the file shared evenly.
std::vector<ScanPlan> chunked_plans(std::size_t size) {
  std::vector<ScanPlan> plans;
  for (std::uint64_t chunk :
       {std::uint64_t{7}, std::uint64_t{48}, std::uint64_t{100}, std::uint64_t{256},
        std::uint64_t{511}, std::uint64_t{512}, std::uint64_t{513}, std::uint64_t{1000},
        std::uint64_t{1024}, std::uint64_t{2048}, std::uint64_t{4096}, std::uint64_t{5000},
        std::uint64_t{size / 3 + 1}})
    for (unsigned threads : {2u, 5u})
      plans.push_back(ScanPlan{0, chunk, threads});
  plans.push_back(ScanPlan{0, 0, 3});
  return plans;
}

/// Checks every chunked plan against one thread; returns what one thread read.
std::string expect_as_one_thread(const std::string& what, const std::string& bytes) {
  const std::string sequential = scanned(bytes, one_thread);
  for (const ScanPlan& plan : chunked_plans(bytes.size()))
    EXPECT_EQ(scanned(bytes, plan), sequential)
        << what << ": chunks of " << plan.chunk_bytes << " bytes, " << plan.threads << " threads";
  return sequential;
}

std::vector<double> wave(int n, int phase) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] = std::round(900 * std::sin(0.05 * i + phase) + (i * 37) % 11);
  return v;
}

/// Records of one channel of station ST at 10 Hz, from start.
std::string records(const char* channel, const char* start, int length, int samples,
                    int encoding = DE_STEIM2, int phase = 0) {
  return pack("ST", channel, start, 10.0, encoding, length, wave(samples, phase));
}

std::vector<std::string> split(const std::string& bytes, std::size_t length) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < bytes.size(); at += length)
    parts.push_back(bytes.substr(at, length));
  return parts;
}

/// A record of 4096 bytes whose samples (32-bit integers) are, from its byte
/// 1024 on, six whole records of another channel: a header inside data at
/// each 512th byte, chained to the record's end.
std::string record_holding_records() {
  std::string outer = records("BHZ", "2020-01-01T00:00:00", 4096, (4096 - 64) / 4, DE_INT32);
  EXPECT_EQ(outer.size(), 4096u);
  const std::string inner = records("FAK", "2021-01-01T00:00:00", 512, 3000);
  for (std::size_t k = 0; k < 6; ++k)
    outer.replace(1024 + 512 * k, 512, inner.substr(512 * k, 512));
  return outer;
}

TEST(ChunkedScan, EveryRealRecordingReadsAsByOneThread) {
  REQUIRE_WAVEFORMS();
  int files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(waveforms)) {
    if (e.path().extension() == ".md")
      continue;
    expect_as_one_thread(e.path().filename().string(), bytes_of(e.path()));
    ++files;
  }
  EXPECT_GE(files, 10);
}

TEST(ChunkedScan, GeneratedFilesReadAsByOneThread) {
  const std::string z = records("BHZ", "2020-01-01T00:00:00", 512, 4000);
  const std::string n = records("BHN", "2020-01-01T00:00:00", 512, 4000, DE_STEIM2, 1);
  const std::vector<std::string> zs = split(z, 512), ns = split(n, 512);
  ASSERT_GE(zs.size(), 8u);
  std::string interleaved, reversed;
  for (std::size_t i = 0; i < zs.size(); ++i)
    interleaved += zs[i] + (i < ns.size() ? ns[i] : "");
  for (std::size_t i = zs.size(); i-- > 0;)
    if (i != zs.size() / 2) // and a gap
      reversed += zs[i];
  const std::string mixed = records("BHZ", "2020-01-01T00:00:00", 256, 700) +
                            records("BHZ", "2020-01-01T00:01:10", 4096, 9000, DE_INT32) +
                            records("BHN", "2020-01-01T00:00:00", 1024, 3000) +
                            records("BHZ", "2020-01-01T00:16:10", 512, 900);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t traces;
  } cases[] = {
      {"two channels, record by record", interleaved, 2},
      {"records out of order, one missing", reversed, 1},
      {"records of 256, 512, 1024 and 4096 bytes", mixed, 2},
      {"headers inside a record's data", z.substr(0, 2048) + record_holding_records() + n, 2},
      {"the same at the start", record_holding_records() + z, 1},
  };
  for (const auto& c : cases) {
    const std::string sequential = expect_as_one_thread(c.what, c.bytes);
    EXPECT_EQ(sequential.rfind("miniSEED, left out from byte 0: \n", 0), 0u) // nothing left out
        << c.what << ": " << sequential.substr(0, 200);
    EXPECT_EQ(sequential.find("FAK"), std::string::npos) << c.what;
    auto opened = recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(c.bytes));
    ASSERT_TRUE(opened) << c.what;
    EXPECT_EQ((*opened)->traces.size(), c.traces) << c.what;
  }
  // The headers inside the data are found where a chunk begins: libmseed
  // takes them for records.
  const std::string inner = record_holding_records();
  EXPECT_EQ(ms_detect(inner.data() + 1024, 512), 512);
}

/// Bytes that count the reads made of them, by whichever thread.
class CountedBytes final : public recordings::Bytes {
public:
  CountedBytes(const std::string& bytes, std::atomic<std::size_t>& reads)
      : bytes_(bytes), reads_(reads) {}
  std::uint64_t size() const override { return bytes_.size(); }
  recordings::Result<void> read(std::uint64_t offset, std::size_t n, char* to) const override {
    ++reads_;
    return bytes_.read(offset, n, to);
  }

private:
  recordings::BytesInMemory bytes_;
  std::atomic<std::size_t>& reads_;
};

TEST(ChunkedScan, TheThreadsChunksAreKeptNotReadAgain) {
  // 2000 records of 4096 bytes, in order: every chunk continues the one before,
  // so the calling thread reads nothing again; one thread reads record by record.
  const std::string whole = records("BHZ", "2020-01-01T00:00:00", 4096, 1008 * 2000, DE_INT32);
  const auto reads_of = [&whole](const ScanPlan& plan) {
    std::atomic<std::size_t> reads{0};
    auto opened = recordings::open_mseed(std::make_unique<CountedBytes>(whole, reads), plan);
    EXPECT_TRUE(opened);
    return reads.load();
  };
  const std::size_t one = reads_of(one_thread); // a read a record
  EXPECT_GT(one, 1900u);
  EXPECT_LT(reads_of(ScanPlan{0, 0, 4}), one / 8); // blocks of 64 KiB, a few a chunk
}

TEST(ChunkedScan, BrokenEndsAndRefusalsAsByOneThread) {
  const std::string z = records("BHZ", "2020-01-01T00:00:00", 512, 6000);
  std::string silent = z.substr(0, 512); // a first record without samples
  silent.replace(30, 2, std::string(2, '\0'));
  const struct {
    const char* what;
    std::string bytes;
    const char* expected; ///< the start of what one thread reads
  } cases[] = {
      {"a cut last record", z.substr(0, z.size() - 300), "miniSEED, left out from byte "},
      {"a cut last header", z.substr(0, z.size() - 512 + 30), "miniSEED, left out from byte "},
      {"broken bytes between records",
       z.substr(0, 512 * 5) + std::string(512, 'x') + z.substr(512 * 5),
       "miniSEED, left out from byte 2560: its last"},
      {"blank padding", z + std::string(3000, '\0'), "miniSEED, left out from byte 0: \n"},
      {"broken bytes before the first record", std::string(10, 'x') + z,
       "refused: it is not a recording"},
      {"a fault before any samples", silent + std::string(100, 'x') + z, "refused: byte 512 of"},
  };
  for (const auto& c : cases) {
    const std::string sequential = expect_as_one_thread(c.what, c.bytes);
    EXPECT_EQ(sequential.rfind(c.expected, 0), 0u) << c.what << ": " << sequential.substr(0, 200);
  }
}

/// The tool on a file large enough for its threads: what it says of a broken
/// end and the index it keeps are what one thread reads.
class ChunkedScanTool : public ToolFolder {
protected:
  /// Writes bytes to name in dir, last changed an hour ago (old enough to be indexed).
  fs::path file(const char* name, const std::string& bytes) const {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return path;
  }
  Output cut(const fs::path& input) const {
    return run_tool("'" + input.string() + "' --start 100 -o out.sig --replace");
  }
};

TEST_F(ChunkedScanTool, ABrokenEndAndTheIndexAsByOneThread) {
  // 2100 records of 4096 bytes of 32-bit samples (8.6 MB): read by threads, and indexed.
  const std::string whole = records("BHZ", "2020-01-01T00:00:00", 4096, 1008 * 2090, DE_INT32) +
                            records("BHN", "2020-01-01T00:00:00", 4096, 1008 * 10, DE_INT32);
  ASSERT_GT(whole.size(), ScanPlan{}.parallel_from);
  const std::string broken = whole.substr(0, whole.size() - 5000);
  auto one =
      recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(broken), one_thread);
  ASSERT_TRUE(one);
  ASSERT_FALSE((*one)->left_out.empty());
  const fs::path broken_file = file("broken.mseed", broken);
  const Output said = cut(broken_file);
  EXPECT_EQ(said.status, 2) << said.text; // several channels, none chosen
  EXPECT_EQ(
      said.text.rfind("tealwave-cut: " + broken_file.string() + ": " + (*one)->left_out + "\n", 0),
      0u)
      << said.text;

  auto clean =
      recordings::open_mseed(std::make_unique<recordings::BytesInMemory>(whole), one_thread);
  ASSERT_TRUE(clean);
  const auto index = recordings::record_index_of(**clean);
  ASSERT_TRUE(index);
  const fs::path clean_file = file("clean.mseed", whole);
  recordings::BytesOfFile opened;
  ASSERT_TRUE(opened.open(clean_file.string()));
  const Output refused = cut(clean_file);
  EXPECT_EQ(refused.status, 2) << refused.text;
  const recordings::IndexCache cache((dir / "cache" / "tealwave-cut").string());
  ASSERT_GE(index->records(), recordings::smallest_indexed);
  const std::string kept = bytes_of(cache.path_of(opened.stamp()));
  EXPECT_GT(kept.size(), 0u);
  EXPECT_TRUE(kept == recordings::encode_index(*index, opened.stamp())); // byte for byte
}

} // namespace
