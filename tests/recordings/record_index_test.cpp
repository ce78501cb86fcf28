// The record index of miniSEED files: what a source made from it cuts, what
// its reader refuses, the cache folder and its bound, and tealwave-cut with
// the index against tealwave-cut without it.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libmseed.h>

#include "mseed_packing.h"
#include "recordings/mseed.h"
#include "recordings/record_index.h"
#include "recordings/window.h"
#include "recordings_fixture.h"

namespace {

using namespace recordings_test;
using recordings::IndexCache;
using recordings::RecordIndex;
using recordings::WindowChoice;

/// Records of one channel packed by libmseed: count samples from start at
/// 50 Hz in records of 512 bytes, Steim-2 (about 400 samples each) or
/// another encoding.
std::string pack_channel(const char* station, const char* start, int count, double scale,
                         int encoding = DE_STEIM2) {
  std::vector<std::int32_t> samples;
  // The slow wave has a period of about 628 samples; the small one rises from standstill to 0.74
  // rad a sample, about 5.9 Hz at 50 Hz, so no two stretches look alike. Since 0.37 * i is
  // evaluated first, the product is a double; i * i alone would overflow an int for the 700,000
  // samples used below.
  for (int i = 0; i < count; ++i)
    samples.push_back(static_cast<std::int32_t>(
        std::lround(scale * std::sin(0.01 * i) + 40 * std::sin(0.37 * i * i / count)) + i % 5));
  return pack(station, "HHZ", start, 50, encoding, 512, {samples.begin(), samples.end()});
}

/// A long recording: one channel of about 3,000 records with a gap of 60 s.
std::string long_recording(double scale = 3000) {
  // 700,000 samples at 50 Hz last 14,000 s, so the first stretch has its last sample at
  // 08:59:26.98 and the second begins at 09:00:00. That one lasts 10,000 s and has its last sample
  // at 11:46:39.98. The start times in tool_options and in the test of broken indexes are worked
  // out from these numbers, so change them together.
  return pack_channel("LONG", "2022-03-04T05:06:07", 700000, scale) +
         pack_channel("LONG", "2022-03-04T09:00:00", 500000, scale);
}

/// Two channels of about 1,500 records each, their records one after the other.
std::string two_channels() {
  // Both channels cover the same time and differ in scale, so a cut from the wrong one shows in
  // its values and not in its start.
  return pack_channel("ONE", "2022-03-04T05:06:07", 600000, 2000) +
         pack_channel("TWO", "2022-03-04T05:06:07", 600000, 900);
}

// Truncates an existing file and writes into it rather than putting a new one in its place, so a
// recording written twice keeps its inode and differs in its stamp only by size and times.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Sets the time of a file's last change of content, seconds_ago before now.
void age(const fs::path& path, int seconds_ago) {
  // A recording just written gets no index, so a test that expects one calls this after its last
  // write. It alters the file's stamp: take stamps and index paths afterwards.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

// Reads the stamp through the same class the reader opens files with. EXPECT rather than ASSERT,
// because gtest's ASSERT macros return void and do not compile in a function that returns a value.
platform::FileStamp stamp_of(const fs::path& path) {
  recordings::BytesOfFile file;
  EXPECT_TRUE(file.open(path.string()));
  return file.stamp();
}

/// The index a scan of a file finds.
RecordIndex scanned_index(const fs::path& path) {
  // Opened without a cache, so the records are always found by scanning. On failure the test is
  // marked failed and an empty index returned, so the caller goes on without dereferencing
  // nothing.
  auto source = recordings::open_recording_file(path.string());
  EXPECT_TRUE(source) << path;
  if (!source)
    return {};
  std::optional<RecordIndex> index = recordings::record_index_of(**source);
  EXPECT_TRUE(index) << path;
  return index ? *index : RecordIndex{};
}

/// A window as text (or the message): what a run of the tool would write of it.
std::string cut_text(recordings::Source& source, const WindowChoice& choice) {
  // A refusal becomes text too, so two sources must agree on the message as well as on the
  // samples.
  const auto w = recordings::cut_window(source, choice);
  if (!w)
    return "error: " + w.error();
  std::string text = w->channel + " " + std::to_string(w->start) + " " + std::to_string(w->peak) +
                     " " + std::to_string(w->mean) + "\n";
  // Seventeen significant digits tell any two finite doubles apart, so equal text means equal
  // samples, not merely close ones.
  for (double v : w->values) {
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.17g\n", v);
    text += digits;
  }
  return text;
}

// The first choice keeps every default. The ones with a step or a low-pass go through the filter,
// and the last must end in the same error from either source.
std::vector<WindowChoice> choices() {
  std::vector<WindowChoice> all(6);
  all[1].at_peak = true;
  all[2].start = "3.5";
  all[3].step = 3;
  all[3].start = "1";
  all[4].lowpass_hz = 0.01;
  all[4].at_peak = true;
  all[5].start = "1e6"; // past the end
  return all;
}

// Takes each real file through the whole path: scan, index, encoded bytes, index read back, then
// cuts from a source built on it. Every cut is compared with the same cut from the scanned source.
TEST(RecordIndexRealFiles, ASourceFromTheIndexCutsWhatTheScanCuts) {
  REQUIRE_WAVEFORMS();
  const fs::path examples = fs::path(TZ_SOURCE_DIR) / "examples" / "recordings";
  std::vector<fs::path> files;
  for (const fs::path& folder : {waveforms, examples})
    for (const auto& entry : fs::directory_iterator(folder))
      if (recordings::looks_like_mseed(bytes_of(entry.path()).substr(0, 4096)))
        files.push_back(entry.path());
  // Guards against passing on nothing: with a wrong folder or a failing format check the loop
  // below would have no files to compare.
  ASSERT_GE(files.size(), 8u);
  for (const fs::path& file : files) {
    auto scanned = recordings::open_recording_file(file.string());
    ASSERT_TRUE(scanned) << file;
    const std::optional<RecordIndex> index = recordings::record_index_of(**scanned);
    if (!(*scanned)->left_out.empty()) {
      EXPECT_FALSE(index) << file << ": a file read with a fault gets no index";
      continue;
    }
    ASSERT_TRUE(index) << file;
    // The same stamp goes into encoding and reading; read_index refuses an index whose stamp is
    // not the one it is given.
    const platform::FileStamp stamp = stamp_of(file);
    const std::string encoded = recordings::encode_index(*index, stamp);
    const auto back = recordings::read_index(encoded, stamp);
    ASSERT_TRUE(back) << file << ": " << back.error();
    // What is read back is held in another form than RecordIndex; expanded() turns it into one
    // again, so the comparison covers each field of each record.
    EXPECT_EQ(back->expanded(), *index) << file;
    for (const WindowChoice& choice : choices())
      for (const std::string& channel : {std::string(), (*scanned)->traces.back().channel}) {
        // An empty channel leaves the choice to the cut, which refuses a recording of several
        // channels; naming the last trace makes the cut reach records that may lie far into the
        // file.
        WindowChoice c = choice;
        c.channel = channel;
        // The source takes ownership of the opened file, so each cut opens it anew and starts from
        // a source nothing has been read through.
        auto bytes = std::make_unique<recordings::BytesOfFile>();
        ASSERT_TRUE(bytes->open(file.string()));
        auto indexed = recordings::open_mseed_indexed(std::move(bytes), *back);
        EXPECT_EQ(cut_text(*indexed, c), cut_text(**scanned, c)) << file << " " << channel;
        // Looked at after the cut, so a disagreement met while cutting counts as well.
        EXPECT_FALSE(indexed->index_disagrees) << file;
      }
  }
}

/// A folder of its own for each test, with a long recording in it.
class IndexFolder : public ToolFolder {
protected:
  // cache must be the folder the tool itself works out: run_tool sets XDG_CACHE_HOME to dir/cache
  // and the tool adds tealwave-cut. With another path the tests would look for indexes, or plant
  // them, where the tool never looks.
  fs::path recording, cache;
  void SetUp() override {
    // The base class makes dir and has to run first; the paths and the recording are built on it.
    ToolFolder::SetUp();
    recording = dir / "long.mseed";
    cache = dir / "cache" / "tealwave-cut";
    write_file(recording, long_recording());
    age(recording, 3600);
  }

  /// The tool run in dir over file with args, the cache in dir; what it
  /// printed, its status, and the signal file it wrote.
  std::string cut(const fs::path& file, const std::string& args) const {
    // Without this a run that fails before writing would be credited with the signal file of the
    // run before. A missing file reads as empty text.
    fs::remove(dir / "out.sig");
    const Output out = run_tool("'" + file.string() + "' -o out.sig " + args);
    return out.text + "exit " + std::to_string(out.status) + "\n" + bytes_of(dir / "out.sig");
  }
  // The name follows from the file's stamp, so ask for it only once the file has its final content
  // and time.
  fs::path index_path(const fs::path& file) const {
    return IndexCache(cache.string()).path_of(stamp_of(file));
  }
};

// Each start is set against the ends of long_recording. A window of 256 samples lasts 5.12 s: from
// 11:46:34.88 it ends on the last sample, 11:46:39.98, and 0.02 s later it no longer fits. From
// 08:59:25 only 100 samples remain before the gap. The last option names a channel the recording
// does not have, to compare the refusals.
const char* const tool_options[] = {
    "",
    "--at-peak",
    "--start 2022-03-04T07:00:00 --step 4",
    "--start 2022-03-04T08:59:25",    // crosses the gap
    "--start 2022-03-04T11:46:34.88", // the last 256 samples of the file
    "--start 2022-03-04T11:46:34.9",  // one sample past the end
    "--lowpass 2 --start 2022-03-04T10:00:00",
    "--channel XX.NONE..HHZ",
};

// Three runs for each set of options: without the index, then one that scans and writes it, then
// one that finds it. All must agree in printed text, exit status and signal file.
TEST_F(IndexFolder, TheToolWritesTheSameWithTheIndexAsWithout) {
  for (const char* options : tool_options) {
    const std::string without = cut(recording, std::string(options) + " --no-index");
    EXPECT_FALSE(fs::exists(cache)) << "--no-index wrote an index";
    const std::string writing = cut(recording, options);
    ASSERT_TRUE(fs::exists(index_path(recording))) << options;
    const std::string with = cut(recording, options);
    EXPECT_EQ(writing, without) << options;
    EXPECT_EQ(with, without) << options;
    // Every round has to start without a cache, or the check that --no-index writes nothing would
    // find the folder of the round before.
    fs::remove_all(cache);
  }
  // A recording of two channels: refused without --channel, with the list.
  const fs::path two = dir / "two.mseed";
  write_file(two, two_channels());
  age(two, 3600);
  for (const char* options : {"", "--channel XX.TWO..HHZ --at-peak"}) {
    const std::string without = cut(two, std::string(options) + " --no-index");
    // The same line twice on purpose: in the first round the first run finds no index yet and the
    // second can use the one kept. The refusal that lists the channels must read the same both
    // ways.
    EXPECT_EQ(cut(two, options), without) << options;
    EXPECT_EQ(cut(two, options), without) << options;
  }
  EXPECT_TRUE(fs::exists(index_path(two)));
  // The folder is for its owner alone, mode 0700, whatever the umask of the process.
  EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
}

// Uses the library directly, because from_index tells where the records came from, which the
// output of the tool does not show.
TEST_F(IndexFolder, ASecondOpeningUsesTheIndexKept) {
  const IndexCache kept(cache.string());
  auto first = recordings::open_recording_file(recording.string(), &kept);
  ASSERT_TRUE(first);
  EXPECT_FALSE((*first)->from_index);
  auto second = recordings::open_recording_file(recording.string(), &kept);
  ASSERT_TRUE(second);
  EXPECT_TRUE((*second)->from_index);
  EXPECT_EQ(cut_text(**second, WindowChoice{}), cut_text(**first, WindowChoice{}));
  // Neither a small file nor one just written is indexed.
  const fs::path small = dir / "small.mseed", fresh = dir / "fresh.mseed";
  // 20,000 samples make about 50 records, against some 3,000 in the long recording. This file is
  // aged and the other is long, so each lacks an index for one reason only.
  write_file(small, pack_channel("SMALL", "2022-03-04T05:06:07", 20000, 100));
  age(small, 3600);
  write_file(fresh, long_recording());
  for (const fs::path& file : {small, fresh}) {
    ASSERT_TRUE(recordings::open_recording_file(file.string(), &kept));
    EXPECT_FALSE(fs::exists(kept.path_of(stamp_of(file)))) << file;
  }
}

TEST_F(IndexFolder, AnIndexOfTheFileBeforeItWasRewrittenIsNotUsed) {
  // 32-bit samples: a file of the same size whatever the samples.
  write_file(recording, pack_channel("LONG", "2022-03-04T05:06:07", 300000, 100, DE_INT32));
  age(recording, 3600);
  const std::string options = "--start 2022-03-04T06:00:00";
  const std::uint64_t size = fs::file_size(recording);
  // Run only for its side effect, the index it leaves in the cache; the next check makes sure
  // there is one to go stale.
  cut(recording, options);
  const IndexCache kept(cache.string());
  ASSERT_TRUE(kept.load(stamp_of(recording)));
  // Rewritten in place: the same size, the samples 2 s later, another time of change.
  write_file(recording, pack_channel("LONG", "2022-03-04T05:06:09", 300000, 90, DE_INT32));
  ASSERT_EQ(fs::file_size(recording), size);
  // 1800 s rather than 3600 s, so the time of change differs from the indexed one while the file
  // is still old enough to be indexed again.
  age(recording, 1800);
  EXPECT_FALSE(kept.load(stamp_of(recording)));
  auto opened = recordings::open_recording_file(recording.string(), &kept);
  ASSERT_TRUE(opened);
  EXPECT_FALSE((*opened)->from_index);
  EXPECT_EQ(cut(recording, options), cut(recording, options + " --no-index"));
  EXPECT_TRUE(kept.load(stamp_of(recording))) << "the rewritten file is indexed again";
  // Shorter now, its time of change set back as it was: the index is of the longer file.
  const auto was = fs::last_write_time(recording);
  // Cut at a multiple of 512 bytes, so the shorter file ends with a whole record and is a sound
  // recording in itself.
  write_file(recording, bytes_of(recording).substr(0, 512 * 2100));
  fs::last_write_time(recording, was);
  EXPECT_FALSE(kept.load(stamp_of(recording)));
  EXPECT_EQ(cut(recording, options), cut(recording, options + " --no-index"));
}

/// The index of the long recording changed by change, encoded for its stamp.
std::string changed_index(const fs::path& file,
                          const std::function<void(RecordIndex&, const fs::path&)>& change) {
  // Scans anew for every change, so the edits of one case never carry over into the next.
  RecordIndex index = scanned_index(file);
  change(index, file);
  return recordings::encode_index(index, stamp_of(file));
}

/// The index of the long recording broken in every way the table names:
/// bytes flipped or cut, and indexes changed and encoded again (a valid
/// checksum over what a scan cannot have found, or over records that are
/// not where the index says).
std::vector<std::pair<const char*, std::string>> broken_indexes(const fs::path& recording) {
  const RecordIndex good = scanned_index(recording);
  const std::string bytes = recordings::encode_index(good, stamp_of(recording));
  // Flips bits in a copy. The mask is not zero, so the byte always differs from what it was.
  auto flipped = [&](std::size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x5a);
    return b;
  };
  // The return type is spelled out as a reference; a plain lambda would return a copy and the
  // edits would never reach the index.
  auto records = [](RecordIndex& i, std::size_t k) -> std::vector<recordings::IndexedRecord>& {
    return i.traces[0].segments[k].records;
  };
  const std::uint64_t size = fs::file_size(recording);
  const std::vector<std::pair<const char*, std::string>> broken = {
      {"magic", flipped(0)},
      {"version", flipped(9)},
      {"stamp", flipped(20)},
      {"a byte of the records", flipped(bytes.size() / 2)},
      {"the checksum", flipped(bytes.size() - 1)},
      {"truncated", bytes.substr(0, bytes.size() / 3)},
      {"only its head", bytes.substr(0, 52)},
      {"empty", ""},
      {"an offset out of range",
       changed_index(recording,
                     [&](RecordIndex& i, auto&) { records(i, 1).back().offset = size; })},
      {"a count one larger, the last record",
       changed_index(recording, [&](RecordIndex& i, auto&) { records(i, 1).back().count += 1; })},
      {"a count one smaller, the first record",
       changed_index(recording, [&](RecordIndex& i, auto&) { records(i, 0).front().count -= 1; })},
      {"two records' offsets swapped", changed_index(recording,
                                                     [&](RecordIndex& i, auto&) {
                                                       // Both records keep valid places, and their times
                                                       // and counts still follow on, so the index agrees
                                                       // with itself. Only the records read from the file
                                                       // can show that the two are exchanged.
                                                       std::swap(records(i, 0)[10].offset,
                                                                 records(i, 0)[11].offset);
                                                     })},
      {"another channel",
       changed_index(recording,
                     [](RecordIndex& i, auto&) { i.traces[0].channel = "XX.LONG..HHN"; })},
      {"the segments swapped", changed_index(recording,
                                             [](RecordIndex& i, auto&) {
                                               std::swap(i.traces[0].segments[0],
                                                         i.traces[0].segments[1]);
                                             })},
      {"the gap closed", changed_index(recording,
                                       [&](RecordIndex& i, auto&) {
                                         // a and b belong to different segments, so growing a
                                         // leaves b valid. The second segment may go only after
                                         // the copy, as b refers into it.
                                         auto& a = records(i, 0);
                                         const auto& b = records(i, 1);
                                         a.insert(a.end(), b.begin(), b.end());
                                         i.traces[0].segments.pop_back();
                                       })},
  };
  return broken;
}

// The options are picked to hit the changes: a last record with one sample too many would make the
// window from 11:46:34.9 seem to fit, and HHN exists only in the index with the altered channel.
// The answer must be that of the scan each time.
TEST_F(IndexFolder, ABrokenIndexGivesWhatTheScanGives) {
  for (const auto& [what, index] : broken_indexes(recording))
    for (const char* options : {"", "--at-peak", "--start 2022-03-04T11:46:34.9",
                                "--start 2022-03-04T07:00:00", "--channel XX.LONG..HHN"}) {
      const std::string without = cut(recording, std::string(options) + " --no-index");
      fs::create_directories(cache);
      // Planted again before every run, since a run that rejects the index may write a good one in
      // its place.
      write_file(index_path(recording), index);
      EXPECT_EQ(cut(recording, options), without) << what << " " << options;
    }
}

TEST(RecordIndexReader, RefusesWhatTheScanCannotHaveFound) {
  // Times are in microseconds: 400 samples at 50 Hz last 8 s, so each record starts 8,000,000
  // after the one before. The three records fill bytes 0 to 1536 of a file the stamp gives as 4096
  // long.
  recordings::IndexedSegment seg{1'000'000, 50, {}};
  for (std::uint64_t r = 0; r < 3; ++r)
    seg.records.push_back(
        {r * 512, 512, 1'000'000 + static_cast<std::int64_t>(r) * 8'000'000, 400});
  const RecordIndex good{{{"XX.A..HHZ", "counts", {seg}}}};
  const platform::FileStamp stamp{1, 2, 4096, 3, 4};
  // The unchanged index has to be accepted, or the refusals below would prove nothing about the
  // changes.
  ASSERT_TRUE(recordings::decode_index(recordings::encode_index(good, stamp), stamp));
  struct Case {
    const char* what;
    std::function<void(RecordIndex&)> change;
  };
  auto records = [](RecordIndex & i) -> auto& { return i.traces[0].segments[0].records; };
  // Each case breaks one rule of the good index. An offset of 3996 puts the record's end at 4508,
  // past 4096; 256 lies inside the first record; a start 20,000 later is off by just one sample,
  // and so is a count of 399, which ends the record 0.02 s before the next begins.
  const Case cases[] = {
      {"a record past the end", [&](RecordIndex& i) { records(i)[2].offset = 4096 - 100; }},
      {"records on the same bytes", [&](RecordIndex& i) { records(i)[1].offset = 256; }},
      {"a record too short", [&](RecordIndex& i) { records(i)[1].length = 40; }},
      {"no samples", [&](RecordIndex& i) { records(i)[1].count = 0; }},
      {"more samples than bytes", [&](RecordIndex& i) { records(i)[1].count = 5000; }},
      {"a record late", [&](RecordIndex& i) { records(i)[2].start += 20'000; }},
      {"a count that does not meet the next record",
       [&](RecordIndex& i) { records(i)[0].count = 399; }},
      {"no rate", [](RecordIndex& i) { i.traces[0].segments[0].rate = 0; }},
      {"a rate that is not a number", [](RecordIndex& i) { i.traces[0].segments[0].rate = NAN; }},
      {"no channel", [](RecordIndex& i) { i.traces[0].channel.clear(); }},
      {"other units", [](RecordIndex& i) { i.traces[0].units = "nm/s"; }},
      {"a segment without records", [&](RecordIndex& i) { records(i).clear(); }},
      {"no trace", [](RecordIndex& i) { i.traces.clear(); }},
      {"a channel twice", [](RecordIndex& i) { i.traces.push_back(i.traces[0]); }},
      {"segments out of order",
       [](RecordIndex& i) {
         // The copy is moved 100 s back and 1536 bytes on, behind the three records there and
         // still within 4096 bytes. Its bytes and its own times are in order, so only its place
         // after a later segment is wrong.
         recordings::IndexedSegment earlier = i.traces[0].segments[0];
         earlier.start -= 100'000'000;
         for (auto& r : earlier.records) {
           r.start -= 100'000'000;
           r.offset += 1536;
         }
         i.traces[0].segments.push_back(earlier);
       }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case; the encoding gives it a valid checksum, so the refusal has to
    // come from the content.
    RecordIndex bad = good;
    c.change(bad);
    EXPECT_FALSE(recordings::decode_index(recordings::encode_index(bad, stamp), stamp)) << c.what;
  }
  // Every other stamp.
  const std::function<void(platform::FileStamp&)> other_stamps[] = {
      [](auto& s) { ++s.device; },      [](auto& s) { ++s.inode; },      [](auto& s) { ++s.size; },
      [](auto& s) { ++s.modified_ns; }, [](auto& s) { ++s.changed_ns; },
  };
  // One field at a time, so a field left out of the comparison would show up by its number.
  for (std::size_t field = 0; field < std::size(other_stamps); ++field) {
    platform::FileStamp other = stamp;
    other_stamps[field](other);
    EXPECT_FALSE(recordings::decode_index(recordings::encode_index(good, stamp), other)) << field;
  }
}

TEST(RecordIndexCache, KeepsTheFolderWithinItsBound) {
  // The process id keeps test runs at the same time apart; the folder is cleared first in case an
  // earlier run left one of the same name.
  const fs::path dir = fs::temp_directory_path() / ("tz-index-bound-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  recordings::IndexedSegment seg{0, 100, {}};
  for (std::uint32_t r = 0; r < 1000; ++r)
    seg.records.push_back({r * 4096ull, 4096, static_cast<std::int64_t>(r) * 10'000'000, 1000});
  const RecordIndex index{{{"XX.A..HHZ", "counts", {seg}}}};
  const std::size_t one = recordings::encode_index(index, {}).size();
  // Room for three indexes and a half: a fourth always exceeds the bound, and a few bytes more or
  // less do not matter.
  const IndexCache bounded((dir / "cut").string(), 3 * one + one / 2);
  std::vector<platform::FileStamp> stamps;
  for (std::uint64_t inode = 1; inode <= 6; ++inode) {
    // The size is that of the 1000 records of 4096 bytes, so the index fits its stamp. Only the
    // inode differs, which is enough to give each index a file of its own.
    stamps.push_back(platform::FileStamp{7, inode, 1000 * 4096ull, 1, 2});
    bounded.store(index, stamps.back());
    ASSERT_TRUE(fs::exists(bounded.path_of(stamps.back()))) << inode;
    // Times set by hand, as files written within moments of each other may not differ in theirs.
    // The first is 99 s old, the second 98 s. Loading the first after the second store makes it
    // the newest, so the fourth store should drop the second, the fifth the third and the sixth
    // the fourth.
    age(bounded.path_of(stamps.back()), 100 - static_cast<int>(inode)); // older first
    if (inode == 2) {
      ASSERT_TRUE(bounded.load(stamps[0])); // used now: the newest
    }
  }
  std::uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(dir / "cut"))
    total += entry.file_size();
  EXPECT_LE(total, 3 * one + one / 2);
  EXPECT_TRUE(bounded.load(stamps[5]));
  EXPECT_TRUE(bounded.load(stamps[0])) << "the index used last was removed";
  EXPECT_FALSE(bounded.load(stamps[1])) << "the oldest was kept";
  EXPECT_EQ(fs::status(dir / "cut").permissions(), fs::perms::owner_all);
  // An index larger than the bound is not kept; a folder that cannot be made is no error.
  const IndexCache tiny((dir / "tiny").string(), one - 1);
  tiny.store(index, stamps[0]);
  EXPECT_FALSE(fs::exists(tiny.path_of(stamps[0])));
  // A plain file as the parent, so the folder cannot be made, even by a user whom permissions
  // would not stop.
  write_file(dir / "file", "not a folder");
  const IndexCache blocked((dir / "file" / "cut").string());
  blocked.store(index, stamps[0]);
  EXPECT_FALSE(blocked.load(stamps[0]));
  fs::remove_all(dir);
}

TEST(RecordIndexCache, FolderFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  // An absolute XDG_CACHE_HOME wins. One that is unset, empty or relative falls back to .cache
  // under HOME, and without an absolute HOME the folder is empty.
  const Case cases[] = {
      {"/x/cache", "/home/u", "/x/cache/tealwave-cut"},
      {nullptr, "/home/u", "/home/u/.cache/tealwave-cut"},
      {"relative", "/home/u", "/home/u/.cache/tealwave-cut"},
      {nullptr, nullptr, ""},
      {"", "relative", ""},
  };
  // Copied into strings, because setenv and unsetenv may invalidate what getenv returned. The
  // checks in the loop are EXPECT, so a failing case still reaches the lines that put the values
  // back.
  const std::string xdg = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(IndexCache::default_folder(), c.folder) << (c.xdg ? c.xdg : "-");
  }
  ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
}

TEST_F(IndexFolder, ACacheThatCannotBeWrittenChangesNothing) {
  // XDG_CACHE_HOME then names a plain file, under which no folder can be made. The text compared
  // includes standard error, so even a warning about the cache would fail the test.
  write_file(dir / "cache", "a file where the folder would be");
  const std::string without = cut(recording, "--at-peak --no-index");
  EXPECT_EQ(cut(recording, "--at-peak"), without);
}

} // namespace
