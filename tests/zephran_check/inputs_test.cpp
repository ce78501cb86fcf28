// What a run takes as its inputs: folders walked whatever a part of them
// refuses, files that cannot be read named with their reason (in the JSON
// too), what is not a regular file refused before it is opened, piped
// standard input read once, and JSON that is UTF-8 whatever the bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/zephran_check/test_files.h"
#include "tools/zephran_check/report.h"
#include "tools/zephran_check/run.h"

namespace {

namespace fs = std::filesystem;
using zephran_check::Format;
using zephran_check::Options;

using zephran_check_test::bytes_of;
const std::string& data = zephran_check_test::real_data;

class CheckInputs : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = zephran_check_test::fresh_folder("zephran_check_inputs");
    fs::permissions(dir_, fs::perms::all); // the user nobody enters it
    station_ = bytes_of(data + "/stationxml/IU_ANMO_00_BHZ.xml");
    ASSERT_FALSE(station_.empty()) << "real data missing: " << data;
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  void write(const fs::path& to, const std::string& text) {
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << text;
    fs::permissions(to, fs::perms::all);
  }
  struct Outcome {
    std::string out, err;
    zephran_check::Summary summary;
  };
  static Outcome run(const std::vector<std::string>& args, Format format) {
    Options o;
    o.format = format;
    o.jobs = 3;
    std::ostringstream out, err;
    Outcome r;
    r.summary = zephran_check::run_check(zephran_check::collect_inputs(args), o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  fs::path dir_;
  std::string station_;
};

// A subfolder and a file that may not be read are listed with the system's
// reason; the folders beside them are still read. A StationXML file whose
// root lies beyond the first 4 kB is taken by its name. As the user nobody.
TEST_F(CheckInputs, AFolderWalkGoesOnPastWhatCannotBeRead) {
  const fs::path tree = dir_ / "tree";
  write(tree / "a" / "one.xml", station_);
  write(tree / "b" / "two.xml", station_);
  write(tree / "c" / "three.xml", station_);
  write(tree / "c" / "RESP.IU.ANMO", bytes_of(data + "/resp/RESP.IU.ANMO..BHZ"));
  std::string late = station_;
  late.insert(late.find("<FDSNStationXML"), "<!-- " + std::string(6000, 'x') + " -->\n");
  write(tree / "c" / "late.stationxml", late);
  fs::permissions(tree / "a", fs::perms::all);
  fs::permissions(tree / "c", fs::perms::all);
  fs::permissions(tree / "b", fs::perms::none);
  fs::permissions(tree / "c" / "RESP.IU.ANMO", fs::perms::none);
  fs::permissions(tree, fs::perms::all);
  const std::string json = (dir_ / "out.json").string();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(10);
    const Outcome r = run({tree.string()}, Format::json);
    std::ofstream(json) << r.out;
    ::_exit(r.summary.exit_status());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string out = bytes_of(json);
  const std::string b = (tree / "b").string(), resp = (tree / "c" / "RESP.IU.ANMO").string();
  EXPECT_NE(out.find("\"unreadable\":[{\"file\":\"" + b + "\",\"message\":\"" + b +
                     ": the folder cannot be read (Permission denied)\"},{\"file\":\"" + resp +
                     "\",\"message\":\"" + resp + ": it may not be read (permission denied)\"}]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"summary\":{\"channels\":3,"), std::string::npos) << out;
  for (const char* file : {"a/one.xml", "c/three.xml", "c/late.stationxml"})
    EXPECT_NE(out.find("{\"file\":\"" + (tree / file).string() + "\""), std::string::npos) << file;
}

// Inputs that cannot be read are named in place, counted, in the JSON's
// list and exit status, and what is not a regular file is never opened: a
// named pipe with no writer would wait for ever.
TEST_F(CheckInputs, InputsThatCannotBeReadAreListedWithTheirReason) {
  write(dir_ / "good.xml", station_);
  write(dir_ / "empty.xml", "");
  write(dir_ / "blank.txt", " \n\t\r\n  ");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.xml").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "pipe.xml", dir_ / "link.xml");
  std::string declared = station_;
  declared.replace(declared.find("ISO-8859-1"), 10, "UTF-16");
  std::string utf16 = "\xFF\xFE"; // little-endian, each character of Latin-1 its code
  for (char c : declared) {
    utf16 += c;
    utf16 += '\0';
  }
  write(dir_ / "wide.xml", utf16);
  // Should a pipe be opened, this writer lets the open return at once (and
  // the read find nothing), so that the test fails instead of waiting.
  std::atomic<bool> over{false};
  std::thread opener([&] {
    while (!over) {
      const int fd = ::open((dir_ / "pipe.xml").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0)
        ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const struct {
    std::string name, message;
  } cases[] = {
      {"absent.xml", "the file does not exist"},
      {"caf\xE9.xml", "the file does not exist"},
      {"empty.xml", "it is empty"},
      {"blank.txt", "it holds nothing but blanks"},
      {"pipe.xml", "it is a named pipe, not a file"},
      {"link.xml", "it is a named pipe, not a file"},
  };
  std::vector<std::string> args;
  for (const auto& c : cases)
    args.push_back((dir_ / c.name).string());
  args.push_back((dir_ / "good.xml").string());
  args.push_back((dir_ / "wide.xml").string());
  const Outcome r = run(args, Format::json);
  over = true;
  opener.join();
  EXPECT_EQ(r.summary.unreadable, std::size(cases));
  EXPECT_EQ(r.summary.channels, 2u); // good.xml and its UTF-16 copy
  EXPECT_EQ(r.summary.exit_status(), 2);
  std::string listed = "\"unreadable\":[";
  for (const auto& c : cases) {
    const std::string path = (dir_ / c.name).string();
    EXPECT_NE(r.err.find("zephran-check: " + path + ": " + c.message + "\n"), std::string::npos)
        << r.err;
    listed += std::string(listed.back() == '[' ? "" : ",") +
              "{\"file\":" + zephran_check::json_string(path) +
              ",\"message\":" + zephran_check::json_string(path + ": " + c.message) + "}";
  }
  EXPECT_NE(r.out.find(listed + "]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"unreadable\":6,\"resp_written\":0,\"resp_not_written\":0,"
                       "\"exit_status\":2}}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("caf\xC3\xA9.xml"), std::string::npos); // Latin-1 as UTF-8
}

// Standard input that is a pipe is read once: its first bytes tell the
// format, and the reader gets all of them.
TEST_F(CheckInputs, PipedStandardInputIsReadOnce) {
  for (const char* name : {"/dev/stdin", "-"}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    std::thread writer([&] {
      std::size_t put = 0;
      while (put < station_.size()) {
        const ssize_t n = ::write(ends[1], station_.data() + put, station_.size() - put);
        if (n <= 0)
          break;
        put += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    std::size_t channels = 0;
    const metadata::ReadResult read =
        zephran_check::read_channels(name, [&](metadata::ChannelEpoch&) { ++channels; });
    writer.join();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_TRUE(read) << name << ": " << read.error().message;
    EXPECT_EQ(channels, 1u) << name;
  }
}

// JSON strings are UTF-8 whatever the bytes of a file name or a RESP text:
// well-formed characters are kept, any other byte is taken as Latin-1.
TEST(JsonText, IsAlwaysUtf8) {
  const struct {
    std::string bytes, json;
  } cases[] = {
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},               // UTF-8 kept
      {"caf\xE9", "\"caf\xC3\xA9\""},                   // Latin-1 é
      {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},             // an overlong "/" is two bytes
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""}, // a surrogate likewise
      {"\xE2\x82\xAC \xF0\x9F\x8C\x8B", "\"\xE2\x82\xAC \xF0\x9F\x8C\x8B\""}, // € and 4 bytes
      {"\xE2\x82", "\"\xC3\xA2\xC2\x82\""},                                   // cut short
      {"a\"b\\c\n\x7F", "\"a\\\"b\\\\c\\u000a\\u007f\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zephran_check::json_string(c.bytes), c.json) << c.bytes;
}

} // namespace
