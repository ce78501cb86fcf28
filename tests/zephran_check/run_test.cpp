// Whole runs: inputs found in folders, input order kept whatever the number
// of jobs, the three output forms, the exit status, and RESP files written
// for Zephran and read back by its own line reader.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "tools/zephran_check/report.h"
#include "tools/zephran_check/run.h"
#include "zephran/resp_reader.h"

namespace {

namespace fs = std::filesystem;
using zephran_check::Format;
using zephran_check::Options;
using zephran_check::run_check;

// Runs the checker from collected inputs to output text, messages and summary, on copies of real
// metadata laid out in a temporary folder. Most tests prepare files there, call the fixture's run
// and compare exact counts, so a change to the shared data or to what counts as an error shows up
// here. Written RESP files are parsed again and compared with the StationXML they came from, or
// made to fail in several ways. The last two tests use the shared and example folders directly.
const std::string data = TZ_REAL_DATA;

class CheckRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(data + "/stationxml")) << "real data missing: " << data;
    dir_ = fs::temp_directory_path() / ("zephran_check_run_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // Both levels are made here because copy_file and an output stream do not create missing
    // folders.
    fs::create_directories(dir_ / "inventory" / "deeper");
  }
  void TearDown() override {
    // dir_ is still empty when SetUp stopped at the missing data.
    if (!dir_.empty())
      fs::remove_all(dir_);
  }
  void copy(const std::string& shared, const fs::path& to) {
    fs::copy_file(data + "/" + shared, to);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before a run opens the file.
  void write(const fs::path& to, const std::string& text) { std::ofstream(to) << text; }

  struct Outcome {
    std::string out, err;
    zephran_check::Summary summary;
  };
  // Takes the same path as a whole run: the arguments, files or folders, go through collect_inputs
  // first, and the report and the messages are kept apart.
  Outcome run(const std::vector<std::string>& args, Options o) {
    const auto files = zephran_check::collect_inputs(args);
    std::ostringstream out, err;
    Outcome r;
    r.summary = run_check(files, o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  fs::path dir_;
};

TEST_F(CheckRun, FoldersRecursivelyInOrderWhateverTheJobs) {
  copy("stationxml/IU_ANMO_BH.xml", dir_ / "inventory" / "a.xml");
  copy("resp/RESP.ANMO.IU._.BH_", dir_ / "inventory" / "deeper" / "RESP.ANMO");
  copy("stationxml/AU.MEEK.xml", dir_ / "inventory" / "deeper" / "z.xml");
  write(dir_ / "inventory" / "notes.txt", "not metadata\n");
  Options o;
  o.format = Format::csv;
  o.jobs = 1;
  const Outcome one = run({(dir_ / "inventory").string()}, o);
  o.jobs = 4;
  const Outcome four = run({(dir_ / "inventory").string()}, o);
  // The whole text is compared, so with four jobs the rows must come out in input order, not in
  // the order in which files are finished.
  EXPECT_EQ(one.out, four.out);
  // Nine from a.xml, nine from the RESP file and one from z.xml.
  EXPECT_EQ(one.summary.channels, 19u);
  EXPECT_EQ(one.summary.files, 3u); // notes.txt is left out
  // Rows in path order: a.xml, deeper/RESP.ANMO, deeper/z.xml.
  const std::size_t a = one.out.find("a.xml,IU.ANMO.00.BH1");
  const std::size_t r = one.out.find("RESP.ANMO,IU.ANMO.00.BH1");
  const std::size_t z = one.out.find("z.xml,AU.MEEK");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(r, std::string::npos);
  ASSERT_NE(z, std::string::npos);
  EXPECT_LT(a, r);
  EXPECT_LT(r, z);
  // IU_ANMO_BH's four, the six IU.ANMO.10 chains of the RESP file, AU.MEEK.
  EXPECT_EQ(one.summary.with_errors, 11u);
  EXPECT_EQ(one.summary.exit_status(), 1);
  EXPECT_EQ(one.err, "19 channel epochs read, 11 with errors, 6 with notes, 0 not checkable\n");
}

TEST_F(CheckRun, UnreadableInputsAreNamedAndTheOthersStillChecked) {
  copy("stationxml/IU_ANMO_00_BHZ.xml", dir_ / "good.xml");
  std::ifstream in(data + "/stationxml/IU_ANMO_BH.xml");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Half of the bytes leaves complete channels before the cut, so one file yields both report rows
  // and an error message.
  write(dir_ / "truncated.xml", text.substr(0, text.size() / 2));
  write(dir_ / "other.txt", "hello\n");
  Options o;
  // The truncated file comes first and the good one after it, which shows that a failed input does
  // not stop the run.
  const Outcome r = run({(dir_ / "truncated.xml").string(), (dir_ / "good.xml").string(),
                         (dir_ / "other.txt").string(), (dir_ / "absent.xml").string()},
                        o);
  // Errors in the channels read (1) and inputs that could not be read (2).
  EXPECT_EQ(r.summary.exit_status(), 3);
  // The truncated file, the text file and the absent one. The truncated file counts here although
  // some of its channels are reported.
  EXPECT_EQ(r.summary.unreadable, 3u);
  EXPECT_NE(r.err.find((dir_ / "truncated.xml").string() + ":"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("truncated file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("other.txt: neither StationXML nor RESP"), std::string::npos) << r.err;
  // The channels read before the truncation and the good file are reported.
  EXPECT_NE(r.out.find("IU.ANMO.00.BH1"), std::string::npos);
  EXPECT_NE(r.out.find("# " + (dir_ / "good.xml").string() + "\nIU.ANMO.00.BHZ"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("inputs could not be read"), std::string::npos);
}

TEST_F(CheckRun, JsonHoldsEveryChannelAndTheSummary) {
  copy("stationxml/IU_ANMO_BH.xml", dir_ / "a.xml");
  copy("stationxml/polynomial_response.xml", dir_ / "b.xml");
  Options o;
  o.format = Format::json;
  o.jobs = 2;
  const Outcome r = run({(dir_ / "a.xml").string(), (dir_ / "b.xml").string()}, o);
  // rfind with position 0 can only match at the very start, so this tests the beginning of the
  // document without searching the rest.
  EXPECT_EQ(r.out.rfind("{\"schema\":\"zephran-check-report/1\",\"version\":\"" +
                            std::string(zephran_check::version()) + "\",\"channels\":[\n{\"file\":",
                        0),
            0u)
      << r.out.substr(0, 120);
  std::size_t objects = 0;
  for (std::size_t p = r.out.find("{\"file\":"); p != std::string::npos;
       p = r.out.find("{\"file\":", p + 1)) {
    ++objects;
  }
  EXPECT_EQ(objects, 10u);
  // An empty entry between two channels would leave a line that starts with a second comma, which
  // is not valid JSON.
  EXPECT_EQ(r.out.find(",\n,"), std::string::npos);
  EXPECT_NE(r.out.find("\"code\":\"a0-off\""), std::string::npos);
  EXPECT_NE(r.out.find("\"type\":\"polynomial\",\"checkable\":false"), std::string::npos);
  // Four of the five channels with errors are from a.xml. The fifth is the polynomial channel,
  // which also counts as not checkable, so these counts overlap and do not add up to the number of
  // channels.
  EXPECT_NE(r.out.find("\"summary\":{\"channels\":10,\"with_errors\":5,\"with_notes\":4,"
                       "\"not_checkable\":1,\"unreadable\":0,\"resp_written\":0,"
                       "\"resp_not_written\":0,\"exit_status\":1}}"),
            std::string::npos)
      << r.out.substr(r.out.size() - 200);
}

TEST_F(CheckRun, WrittenRespFilesAreReadByZephranWithTheSameValues) {
  copy("stationxml/IU_ANMO_BH.xml", dir_ / "a.xml");
  copy("stationxml/G_CAN__LHZ.xml", dir_ / "b.xml");
  Options o;
  o.write_resp_dir = (dir_ / "resp").string();
  fs::create_directories(o.write_resp_dir);
  const Outcome r = run({(dir_ / "a.xml").string(), (dir_ / "b.xml").string()}, o);
  EXPECT_EQ(r.summary.resp_written, 10u);
  // The file name is made of network, station, location, channel and start date. Colons in the
  // date become hyphens, and so does the dot before a fraction of a second, as the "-0000" below
  // shows. An empty location leaves two dots in a row.
  const fs::path bhz = dir_ / "resp" / "RESP.IU.ANMO.10.BHZ.2014-08-12T00-00-00";
  ASSERT_TRUE(fs::exists(bhz));
  ASSERT_TRUE(fs::exists(dir_ / "resp" / "RESP.G.CAN..LHZ.1989-06-02T00-00-00-0000"));

  const auto [channels, read] = metadata::read_stationxml_channels((dir_ / "a.xml").string());
  ASSERT_TRUE(read) << read.error().message;
  // Index 8 must be the 10.BHZ epoch whose RESP file is opened here, so the comparison depends on
  // the order of channels in the StationXML file.
  const metadata::Stage& s = *channels[8].sensor_stage();
  std::ifstream in(bhz, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> lines = zephran::resp_lines(text);
  for (const std::string& line : lines)
    EXPECT_TRUE(zephran::check_resp_line(line)) << line;
  const auto parse = zephran::parse_resp(lines);
  ASSERT_TRUE(parse) << parse.error().what;
  EXPECT_TRUE(parse->resp.stage_ended());
  zephran::Record rec;
  zephran::merge_parsed_file(parse->resp, rec);
  EXPECT_NE(rec.response_type.find('A'), std::string::npos);
  // Compared exactly, not within a tolerance: the writer has to print enough digits for each
  // double to survive the way through text.
  EXPECT_EQ(rec.a0, s.normalization_factor);
  EXPECT_EQ(rec.fnorm, s.normalization_frequency);
  // The counts must be right before the loop, which runs to rec.np and uses it to index the poles
  // of the StationXML stage.
  ASSERT_EQ(rec.nz, 6);
  ASSERT_EQ(rec.np, 11);
  for (int k = 0; k < rec.np; ++k) {
    // The record's pole arrays start at 1 and the stage's at 0, so pole k of the stage is entry k
    // + 1 of the record.
    EXPECT_EQ(rec.pole_re[k + 1], s.poles[k].re);
    EXPECT_EQ(rec.pole_im[k + 1], s.poles[k].im);
  }
  EXPECT_EQ(rec.sens, s.gain);
  EXPECT_EQ(rec.fsens, s.gain_frequency);
  // The reader keeps the blank in front of a text value, so the expected texts begin with one.
  EXPECT_EQ(rec.in_units, " M/S - Velocity in Meters Per Second");
  EXPECT_EQ(rec.network, " IU");
  EXPECT_EQ(rec.station, " ANMO");
}

// RESP files go through the file layer's writer: each one that cannot be
// written is named with its reason, only those written are counted, and
// the run ends with exit status 2. A write-protected file behind a symbolic
// link keeps its text, even for root.
TEST_F(CheckRun, RespFilesThatCannotBeWrittenAreNamedAndNotCounted) {
  std::ifstream in(data + "/stationxml/IU_ANMO_00_BHZ.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Works on a copy of the text and replaces only the first match, so each file differs from the
  // original in one place. The check names a pattern that is no longer in the data before replace
  // throws on it.
  auto variant = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos);
    return t.replace(at, from.size(), to);
  };
  write(dir_ / "a.xml", text);
  // The channel code becomes part of the RESP file name, and 300 characters are more than the 255
  // bytes Linux file systems usually allow for one name.
  write(dir_ / "long.xml", variant("code=\"BHZ\"", "code=\"" + std::string(300, 'Z') + "\""));
  // Location 10 gives this channel a file name of its own, the one the symbolic link below already
  // occupies.
  write(dir_ / "linked.xml", variant("locationCode=\"00\"", "locationCode=\"10\""));
  write(dir_ / "protected", "KEEP\n");
  ::chmod((dir_ / "protected").c_str(), 0444);
  fs::create_directories(dir_ / "resp");
  fs::create_symlink(dir_ / "protected", dir_ / "resp" / "RESP.IU.ANMO.10.BHZ.2012-03-12T20-28-00");
  Options o;
  o.write_resp_dir = (dir_ / "resp").string();
  const Outcome r = run(
      {(dir_ / "a.xml").string(), (dir_ / "long.xml").string(), (dir_ / "linked.xml").string()}, o);
  EXPECT_EQ(r.summary.resp_written, 1u);
  EXPECT_EQ(r.summary.resp_failed, 2u);
  // Only the 2 for files not written; this channel has no errors of its own that would add 1.
  EXPECT_EQ(r.summary.exit_status(), 2);
  EXPECT_TRUE(fs::exists(dir_ / "resp" / "RESP.IU.ANMO.00.BHZ.2012-03-12T20-28-00"));
  const std::string long_name = (dir_ / "resp").string() + "/RESP.IU.ANMO.00." +
                                std::string(300, 'Z') + ".2012-03-12T20-28-00";
  EXPECT_NE(r.err.find("zephran-check: " + long_name + ": cannot create a file in " +
                       (dir_ / "resp").string() + " (File name too long)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(
      r.err.find("RESP.IU.ANMO.10.BHZ.2012-03-12T20-28-00: it is write-protected, mode 0444\n"),
      std::string::npos)
      << r.err;
  // Reads the target itself and not the link, which shows that nothing was written through it.
  std::ifstream kept(dir_ / "protected");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
            "KEEP\n");
  EXPECT_NE(r.out.find("; 1 RESP file written, 2 could not be written\n"), std::string::npos)
      << r.out;
}

// A folder the user may not write: every file is refused with the system's
// reason, none counted. Run as the user nobody when the tests run as root.
TEST_F(CheckRun, RespFilesIntoAReadOnlyFolderAreAllReported) {
  // After the change of user the child needs to enter this folder and read the copy. Without these
  // rights the run would fail on its input before it came to writing.
  fs::permissions(dir_, fs::perms::all);
  copy("stationxml/IU_ANMO_BH.xml", dir_ / "a.xml");
  fs::permissions(dir_ / "a.xml", fs::perms::all);
  fs::create_directories(dir_ / "resp");
  // Entries can be looked up but not created. The owner bits count when the tests run as an
  // ordinary user, the bits for others when the child has become nobody.
  fs::permissions(dir_ / "resp", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  Options o;
  o.write_resp_dir = (dir_ / "resp").string();
  // Only the child gives up root, which it could not get back; the parent keeps its rights and can
  // still remove the folder.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first, because after setuid the process may no longer change it.
    // Exit code 10 tells a failed change of user from a wrong result, which gives 1.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(10);
    const Outcome r = run({(dir_ / "a.xml").string()}, o);
    // The child reports through its exit code alone, since a failed expectation in it would not
    // reach the parent. It must find nine refused files, one for each channel epoch, and status 3:
    // 1 for errors in the channels plus 2 for the files. Leaving by _exit skips the test
    // framework's own shutdown in the copied process.
    const bool named = r.err.find("(Permission denied)") != std::string::npos;
    ::_exit(r.summary.resp_written == 0 && r.summary.resp_failed == 9 && named &&
                    r.summary.exit_status() == 3
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED is asked first, so a child ended by a signal also fails the test.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_empty(dir_ / "resp"));
}

} // namespace

namespace {

TEST(CheckOutput, JsonAndCsvOfAllSharedFilesParse) {
  ASSERT_TRUE(fs::exists(data + "/stationxml")) << "real data missing: " << data;
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 (packaging/packages-test.txt) missing";
  const fs::path dir =
      fs::temp_directory_path() / ("zephran_check_out_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto files = zephran_check::collect_inputs({data + "/stationxml", data + "/resp"});
  for (Format f : {Format::json, Format::csv}) {
    Options o;
    o.format = f;
    // Declared inside the loop, so each file is flushed and closed at the end of its pass, before
    // Python opens it.
    std::ofstream out(dir / (f == Format::json ? "out.json" : "out.csv"));
    std::ostringstream err;
    const auto s = run_check(files, o, out, err);
    EXPECT_EQ(s.channels, 77u);
  }
  // The JSON is one document whose channels match its summary; every CSV row has
  // the fields of the heading.
  const std::string script =
      "import csv, json, sys\n"
      "d = json.load(open(sys.argv[1] + '/out.json'))\n"
      "assert len(d['channels']) == d['summary']['channels'] == 77, d['summary']\n"
      "assert d['summary']['exit_status'] == 1 and d['unreadable'] == []\n"
      "assert all(c['a0_exact'] is None or c['a0_exact'] > 0 for c in d['channels'])\n"
      "rows = list(csv.reader(open(sys.argv[1] + '/out.csv')))\n"
      "assert len(rows) == 78 and all(len(r) == len(rows[0]) for r in rows), len(rows)\n";
  std::ofstream(dir / "check.py") << script;
  const std::string command =
      "/usr/bin/python3 " + (dir / "check.py").string() + " " + dir.string();
  EXPECT_EQ(std::system(command.c_str()), 0);
  fs::remove_all(dir);
}

} // namespace

namespace {

TEST(CheckOutput, TheExampleInventoriesShowWhatTheirReadmeSays) {
  // These inventories come from the source tree, not from the real data folder, so this test does
  // not need TZ_REAL_DATA.
  const std::string examples = std::string(TZ_SOURCE_DIR) + "/examples/stationxml";
  const auto files = zephran_check::collect_inputs({examples});
  ASSERT_EQ(files.size(), 5u);
  Options o;
  o.format = Format::csv;
  std::ostringstream out, err;
  const auto s = run_check(files, o, out, err);
  // IU.ANMO 00.BH1 and three 10.BH* epochs, TM.SKLT, OP.AAA BHE, the decimation chain
  // of the polynomial channel; its polynomial stage is not checked.
  EXPECT_EQ(s.with_errors, 7u);
  EXPECT_EQ(s.not_checkable, 1u);
  EXPECT_EQ(s.channels, 14u);
  EXPECT_NE(out.str().find("sensitivity-vs-gains"), std::string::npos);
}

} // namespace
