// Inputs compressed with gzip, told by their content, and standard input as
// "-", whatever it is: a pipe, a redirected file, gzip or not, RESP or
// StationXML.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zephran_check/test_files.h"
#include "tools/zephran_check/run.h"

namespace {

namespace fs = std::filesystem;

using zephran_check_test::bytes_of;
const std::string& data = zephran_check_test::real_data;

// Each test starts from plain copies of one StationXML file and one RESP file in a fresh folder
// and makes its compressed inputs from them. What is expected comes from reading the plain copies,
// so no channel count of the real data is written down here.
class Compressed : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so absent data shows as this one
    // message and not as a row of failed reads.
    ASSERT_TRUE(fs::exists(data + "/stationxml")) << "real data missing: " << data;
    dir_ = zephran_check_test::fresh_folder("zephran_check_gzip");
    fs::create_directories(dir_ / "folder");
    station_ = (dir_ / "station.xml").string();
    resp_ = (dir_ / "RESP.ANMO").string();
    fs::copy_file(data + "/stationxml/IU_ANMO_BH.xml", station_);
    fs::copy_file(data + "/resp/RESP.ANMO.IU._.BH_", resp_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Runs a shell command; its exit status.
  static int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: exit code 1 usually arrives as 256. A
    // shell ended by a signal has no exit code and gives -1, which no expected status equals.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  /// path compressed with gzip into to (the name not stored).
  static void gzip(const std::string& path, const fs::path& to) {
    // The single quotes keep blanks in a path together. ASSERT_EQ needs a function returning void,
    // and its failure leaves only this helper, not the test that called it.
    ASSERT_EQ(shell("gzip -n -c '" + path + "' > '" + to.string() + "'"), 0);
  }
  struct Read {
    std::size_t channels = 0;
    std::string fault; ///< the reading's message, empty when it ended well
  };
  static Read read(const fs::path& p) {
    Read r;
    // The count rises as each channel is handed over, so channels met before a fault stay counted
    // beside the message.
    const metadata::ReadResult result =
        zephran_check::read_channels(p.string(), [&](metadata::ChannelEpoch&) { ++r.channels; });
    if (!result)
      r.fault = result.error().message;
    return r;
  }
  void write(const fs::path& to, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(to, std::ios::binary) << text;
  }

  fs::path dir_;
  std::string station_, resp_;
};

TEST_F(Compressed, GzipIsToldByItsContentAndReadAsAStream) {
  gzip(station_, dir_ / "station.gz");
  gzip(resp_, dir_ / "resp.gz");
  // gzip files joined end to end form a valid gzip file. A reader that stopped after the first
  // member would count the channels once, not twice.
  ASSERT_EQ(shell("cat '" + (dir_ / "resp.gz").string() + "' '" + (dir_ / "resp.gz").string() +
                  "' > '" + (dir_ / "twice.gz").string() + "'"),
            0);
  const std::string gz = bytes_of(dir_ / "station.gz");
  write(dir_ / "truncated.gz", gz.substr(0, gz.size() / 2));
  // The first 10 bytes are the whole gzip header, since -n stores no name, so the filler lands in
  // the compressed data. Its first 'x' (0x78) opens a stored block whose length 0x7878 and check
  // 0x7878 are not complements, which makes the data invalid.
  write(dir_ / "corrupt.gz", gz.substr(0, 10) + std::string(200, 'x'));
  ASSERT_EQ(shell("printf 'hello\\n' | gzip -n > '" + (dir_ / "text.gz").string() + "'"), 0);
  const Read plain = read(station_), plain_resp = read(resp_);
  ASSERT_EQ(plain.fault + plain_resp.fault, "");
  const struct {
    const char* name;
    std::size_t channels;
    const char* fault; ///< what the message holds, "" when read
  } cases[] = {
      {"station.gz", plain.channels, ""},
      {"resp.gz", plain_resp.channels, ""},
      {"twice.gz", 2 * plain_resp.channels, ""}, // two members, one after the other
      {"truncated.gz", 0, "truncated"},
      {"corrupt.gz", 0, "the compressed data cannot be read"},
      {"text.gz", 0, "neither StationXML nor RESP"},
  };
  for (const auto& c : cases) {
    const Read r = read(dir_ / c.name);
    // Both sides are true for a file that must be read and false for one that must fail, so a
    // missing fault is caught as well as an unexpected one.
    EXPECT_EQ(r.fault.empty(), std::string(c.fault).empty()) << c.name << ": " << r.fault;
    if (*c.fault != '\0') {
      EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
      // rfind from position 0 matches only at the start: the message must open with the path and a
      // colon.
      EXPECT_EQ(r.fault.rfind((dir_ / c.name).string() + ":", 0), 0u) << r.fault;
    } else {
      EXPECT_EQ(r.channels, c.channels) << c.name;
    }
  }
}

// A gzip file in a folder is taken like the file it holds; the report is the
// same as for the plain file.
TEST_F(Compressed, AGzipFileInAFolderIsTaken) {
  gzip(station_, dir_ / "folder" / "a.xml.gz");
  gzip(resp_, dir_ / "folder" / "b");
  // This one is valid gzip around text that is neither format, so the folder must yield two
  // inputs, not three.
  ASSERT_EQ(shell("printf 'hello\\n' | gzip -n > '" + (dir_ / "folder" / "c.gz").string() + "'"),
            0);
  const auto found = zephran_check::collect_inputs({(dir_ / "folder").string()});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, (dir_ / "folder" / "a.xml.gz").string());
  EXPECT_EQ(found[1].path, (dir_ / "folder" / "b").string());
  zephran_check::Options o;
  o.format = zephran_check::Format::csv;
  std::ostringstream compressed, plain, err;
  run_check(found, o, compressed, err);
  // The plain files are given in the order the folder yields their compressed forms, because the
  // two reports are compared as whole texts.
  run_check(zephran_check::collect_inputs({station_, resp_}), o, plain, err);
  std::string expected = plain.str();
  for (const auto& [from, to] : {std::pair{station_, (dir_ / "folder" / "a.xml.gz").string()},
                                 std::pair{resp_, (dir_ / "folder" / "b").string()}}) {
    // The search resumes behind the inserted path, so replaced text is not searched again.
    for (std::size_t at = expected.find(from); at != std::string::npos;
         at = expected.find(from, at + to.size()))
      expected.replace(at, from.size(), to);
  }
  EXPECT_EQ(compressed.str(), expected);
}

// "-" reads standard input whatever it is, and tells its form by its bytes.
TEST_F(Compressed, StandardInputIsAnyOfThem) {
  gzip(station_, dir_ / "station.gz");
  gzip(resp_, dir_ / "resp.gz");
  const std::string bin = "'" + std::string(TZ_ZEPHRAN_CHECK_BIN) + "' --no-progress --csv ";
  const fs::path out = dir_ / "out.csv";
  /// The rows of a run without their file field, and its exit status.
  auto rows = [&](const std::string& command) {
    const int status = shell(command + " > '" + out.string() + "' 2>/dev/null");
    std::string text = bytes_of(out), kept = "exit " + std::to_string(status) + "\n";
    std::istringstream in(text);
    // The file field differs between a path and "-", so it is cut: "-,IU,ANMO" becomes "IU,ANMO".
    // A line without a comma stays whole, since npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
      kept += line.substr(line.find(',') + 1) + "\n";
    return kept;
  };
  const std::string station_rows = rows(bin + "'" + station_ + "'");
  const std::string resp_rows = rows(bin + "'" + resp_ + "'");
  ASSERT_EQ(station_rows.rfind("exit 1\n", 0), 0u) << station_rows; // IU.ANMO's A0 faults
  // The size floors keep two nearly empty outputs from passing as equal.
  ASSERT_GT(station_rows.size(), 1000u);
  ASSERT_GT(resp_rows.size(), 1000u);
  const struct {
    std::string command;
    const std::string& rows;
  } cases[] = {
      {bin + "- < '" + station_ + "'", station_rows},
      {"cat '" + station_ + "' | " + bin + "-", station_rows},
      {bin + "- < '" + (dir_ / "station.gz").string() + "'", station_rows},
      {"cat '" + (dir_ / "station.gz").string() + "' | " + bin + "-", station_rows},
      {"cat '" + resp_ + "' | " + bin + "-", resp_rows},
      {bin + "- < '" + (dir_ / "resp.gz").string() + "'", resp_rows},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows(c.command), c.rows) << c.command;
    // out still holds the output of the rows() call just above, as each call overwrites it. The
    // newline in the pattern ties "-" to the start of a row.
    EXPECT_NE(bytes_of(out).find("\n-,"), std::string::npos) << "the file is named \"-\"";
  }
}

} // namespace
