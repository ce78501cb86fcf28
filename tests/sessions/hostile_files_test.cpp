// Both programs, run by the session tool, on files a hostile user prepares:
// endless and huge inputs, pipes, loops of links, folders that are files,
// byte-order marks, write-protected and private outputs, names near the
// limit. Each must get its message at once (a run that hangs is ended by
// `timeout` and fails), and the files must be as the message says.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session_support.h"

namespace {

namespace fs = std::filesystem;

using session_test::read_all;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

/// A working copy of the examples' committed files, removed at the end.
class HostileFiles : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tz-hostile-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    work_ = root_ / "work";
    const std::string copy = std::string(TZ_SOURCE_DIR) + "/tools/copy_examples.sh '" +
                             TZ_SOURCE_DIR + "/examples' '" + work_.string() + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0) << copy;
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ec))
      ::chmod(entry.path().c_str(), 0700);
    fs::remove_all(root_, ec);
  }

  struct Run {
    int status = -1;
    std::string out;
    std::string err;
  };

  /// session PROGRAM - ARGS in the working copy, the script on its input,
  /// ended after 30 s should it hang.
  Run session(const std::string& program, const std::string& script,
              const std::string& args = "--screen 1366x768") {
    const fs::path in = root_ / "script.txt", out = root_ / "out.txt", err = root_ / "err.txt";
    std::ofstream(in, std::ios::binary) << script;
    const std::string command = "QT_QPA_PLATFORM=offscreen timeout 30 '" +
                                std::string(TZ_SESSION_BIN) + "' " + program + " - --dir '" +
                                work_.string() + "' " + args + " < '" + in.string() + "' > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    Run run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read_all(out);
    run.err = read_all(err);
    return run;
  }

  /// A sparse file of that size.
  void sparse(const fs::path& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

  /// Zephran on the STS-2 example to its end: the list of frequencies is
  /// read and response.lst written.
  Run zephran_to_the_end() {
    std::string script = "file RESPfiles/RESP.XX.STS2..BHZ\n";
    for (int i = 0; i < 12; ++i)
      script += "type\n";
    return session("zephran", script, "--console");
  }

  /// Tealwave storing the output of the step signal filtered by "int".
  Run tealwave_storing(const std::string& signal_name) {
    return session("tealwave", "click 500 300\nfile data/" + signal_name +
                                   "\nclick 500 300\nclick 600 100\ntype int\n"
                                   "click 100 600\npress 100 600 right\nanswer 1\nrelease\n");
  }

  fs::path root_;
  fs::path work_;
};

TEST_F(HostileFiles, TealwaveSaysWhyASignalFileCannotBeUsed) {
  const fs::path data = work_ / "data";
  fs::create_symlink("/dev/zero", data / "zero.sig");
  ASSERT_EQ(::mkfifo((data / "fifo.sig").c_str(), 0644), 0);
  sparse(data / "sparse.sig", 3'000'000'000);
  fs::create_symlink(data / "loop2.sig", data / "loop.sig");
  fs::create_symlink(data / "loop.sig", data / "loop2.sig");
  std::ofstream(work_ / "notdir") << "a file\n";
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"data/zero.sig", "it is a device, not a file"},
      {"data/fifo.sig", "it is a named pipe, not a file"},
      {"data/sparse.sig", "it is 3000000000 bytes long, far more than a signal file of 256 "
                          "numbers needs (at most 1048576 bytes are read)"},
      {"data/loop.sig", "its path runs through too many symbolic links (a loop of links)"},
      {"notdir/quake.sig", "a part of its path is not a folder"},
  };
  for (const auto& c : cases) {
    const Run run = session("tealwave", "click 500 300\nfile " + c.path + "\nanswer 1\ncancel\n");
    EXPECT_EQ(run.status, 0) << c.path;
    const std::string box = "\"Cannot use the signal file " + (work_ / c.path).string() + ": " +
                            c.reason + ".|OK\" -> 1\n";
    EXPECT_NE(run.out.find(box), std::string::npos) << c.path << "\n" << run.out.substr(0, 2000);
  }
}

TEST_F(HostileFiles, ZephranSaysWhyARespFileCannotBeRead) {
  const fs::path resp = work_ / "RESPfiles";
  fs::create_symlink("/dev/zero", resp / "zero");
  ASSERT_EQ(::mkfifo((resp / "fifo").c_str(), 0644), 0);
  sparse(resp / "huge", 1'073'741'824);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"zero", "it is a device, not a file"},
      {"fifo", "it is a named pipe, not a file"},
      {"huge", "it is 1073741824 bytes long; at most 16777216 bytes are read"},
  };
  for (const auto& c : cases) {
    const Run run =
        session("zephran", std::string("file RESPfiles/") + c.name + "\nkey\n", "--console");
    EXPECT_EQ(run.status, 0) << c.name;
    const std::string line = " (" + std::string(c.reason) + "). STOP.";
    EXPECT_NE(run.out.find(line), std::string::npos) << c.name << "\n" << run.out;
  }
}

TEST_F(HostileFiles, ZephranSaysWhyTheFrequencyListCannotBeRead) {
  const fs::path list = work_ / "frequencies.lst";
  using Make = void (*)(const fs::path&);
  const struct {
    Make make;
    const char* line;
  } cases[] = {
      {[](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "The file frequencies.lst cannot be read (it is a device, not a file)"},
      {[](const fs::path& p) { ::mkfifo(p.c_str(), 0644); },
       "The file frequencies.lst cannot be read (it is a named pipe, not a file)"},
      {[](const fs::path& p) { fs::create_directory(p); },
       "The file frequencies.lst cannot be read (it is a directory, not a file)"},
      {[](const fs::path&) {}, "No file frequencies.lst was found"},
  };
  for (const auto& c : cases) {
    fs::remove_all(list);
    c.make(list);
    const Run run = zephran_to_the_end();
    EXPECT_EQ(run.status, 0) << c.line;
    EXPECT_NE(run.out.find("          " + std::string(c.line) + "\n"), std::string::npos)
        << run.out.substr(run.out.size() - 400);
  }
}

// A working folder whose path is longer than the system takes (over 4096
// characters, reached folder by folder): the programs say so, where the
// file used to be said not to exist.
TEST_F(HostileFiles, AWorkingFolderWithAPathTooLongIsNamedAsSuch) {
  std::string steps = "cd '" + root_.string() + "'";
  const std::string name(240, 'd');
  for (std::size_t length = root_.native().size(); length <= 4096; length += name.size() + 1)
    steps += " && mkdir -p " + name + " && cd " + name;
  steps += " && '" + std::string(TZ_SOURCE_DIR) + "/tools/copy_examples.sh' '" + TZ_SOURCE_DIR +
           "/examples' .";
  auto run_there = [&](const std::string& program, const std::string& script,
                       const std::string& args) {
    std::ofstream(root_ / "deep-script.txt") << script;
    const std::string command = steps + " && QT_QPA_PLATFORM=offscreen timeout 30 '" +
                                TZ_SESSION_BIN + "' " + program + " - " + args + " < '" +
                                (root_ / "deep-script.txt").string() + "' > '" +
                                (root_ / "deep-out.txt").string() + "' 2> /dev/null";
    // bash: its cd follows a path of any length, folder by folder.
    EXPECT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0) << program;
    return read_all(root_ / "deep-out.txt");
  };
  const std::string zephran =
      run_there("zephran", "file RESPfiles/RESP.XX.STS2..BHZ\nkey\n", "--console");
  EXPECT_NE(zephran.find("\n (its path is too long for the system). STOP.\n"), std::string::npos)
      << zephran.substr(zephran.size() > 300 ? zephran.size() - 300 : 0);
  const std::string tealwave =
      run_there("tealwave", "click 500 300\nfile data/quake.sig\nanswer 1\ncancel\n", "");
  EXPECT_NE(tealwave.find("/data/quake.sig: its path is too long for the system.|OK\" -> 1\n"),
            std::string::npos)
      << tealwave.substr(tealwave.size() > 300 ? tealwave.size() - 300 : 0);
}

// A byte-order mark at the start of a signal file or frequencies.lst is no
// part of their first item: they read as without it.
TEST_F(HostileFiles, AByteOrderMarkIsAcceptedInEveryTextFile) {
  const std::string quake = read_all(work_ / "data" / "quake.sig");
  std::ofstream(work_ / "data" / "bom.sig", std::ios::binary) << "\xEF\xBB\xBF" << quake;
  const Run plain = session("tealwave", "click 500 300\nfile data/quake.sig\n");
  const Run marked = session("tealwave", "click 500 300\nfile data/bom.sig\n");
  EXPECT_EQ(marked.out.find("message_box"), std::string::npos) << marked.out.substr(0, 2000);
  const std::string continue_line = "\"continue? (click)\"\n";
  EXPECT_NE(marked.out.find(continue_line), std::string::npos);
  // Everything after the dialogue's line is drawn as for the file without the mark.
  auto after_dialogue = [](const std::string& out) { return out.substr(out.find(".sig\"\n")); };
  EXPECT_EQ(after_dialogue(marked.out), after_dialogue(plain.out));

  const Run without = zephran_to_the_end();
  ASSERT_NE(without.out.find("Response was stored in file response.lst"), std::string::npos);
  const std::string list = read_all(work_ / "response.lst");
  const std::string frequencies = read_all(work_ / "frequencies.lst");
  std::ofstream(work_ / "frequencies.lst", std::ios::binary) << "\xEF\xBB\xBF" << frequencies;
  fs::remove(work_ / "response.lst");
  const Run with = zephran_to_the_end();
  EXPECT_NE(with.out.find("Response was stored in file response.lst"), std::string::npos)
      << with.out.substr(with.out.size() - 500);
  EXPECT_EQ(read_all(work_ / "response.lst"), list);
}

TEST_F(HostileFiles, WriteProtectedOutputsAreKeptAndReplacedOnesKeepTheirMode) {
  const fs::path output = work_ / "step.OUT";
  std::ofstream(output) << "OLD\n";
  ::chmod(output.c_str(), 0444);
  const Run refused = tealwave_storing("step.sig");
  EXPECT_NE(refused.out.find("write_file \"step.OUT\" failed \"it is write-protected, mode 0444\""),
            std::string::npos)
      << refused.out.substr(refused.out.size() - 1500);
  EXPECT_NE(refused.out.find("\"The output could not be stored as step.OUT: it is "
                             "write-protected, mode 0444. A file of that name is left as it "
                             "was.|OK\" -> 1"),
            std::string::npos);
  EXPECT_EQ(read_all(output), "OLD\n");
  EXPECT_EQ(mode_of(output), 0444u);

  ::chmod(output.c_str(), 0600);
  const Run replaced = tealwave_storing("step.sig");
  EXPECT_NE(replaced.out.find("\nwrite_file \"step.OUT\"\n"), std::string::npos);
  EXPECT_NE(read_all(output), "OLD\n");
  EXPECT_EQ(mode_of(output), 0600u);

  const fs::path list = work_ / "response.lst";
  std::ofstream(list) << "an older list\n";
  ::chmod(list.c_str(), 0444);
  const std::string before = read_all(list);
  const Run kept = zephran_to_the_end();
  EXPECT_NE(kept.out.find("Response could not be stored in file response.lst (it is "
                          "write-protected, mode 0444)"),
            std::string::npos)
      << kept.out.substr(kept.out.size() - 500);
  EXPECT_EQ(read_all(list), before);
  ::chmod(list.c_str(), 0600);
  const Run written = zephran_to_the_end();
  EXPECT_NE(written.out.find("Response was stored in file response.lst"), std::string::npos);
  EXPECT_EQ(mode_of(list), 0600u);
}

// An input name of 248 to 255 characters gives an output name of the same
// length, which fits the folder: it is stored, and nothing hidden is left.
TEST_F(HostileFiles, OutputsWithNamesNearTheLimitAreStored) {
  const std::string step = read_all(work_ / "data" / "step.sig");
  for (std::size_t length : {248u, 251u, 255u}) {
    const std::string stem(length - 4, 's');
    std::ofstream(work_ / "data" / (stem + ".sig")) << step;
    const Run run = tealwave_storing(stem + ".sig");
    EXPECT_NE(run.out.find("\nwrite_file \"" + stem + ".OUT\"\n"), std::string::npos)
        << length << "\n"
        << run.out.substr(run.out.size() - 800);
    const std::string stored = read_all(work_ / (stem + ".OUT"));
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 256) << length;
    for (const auto& entry : fs::directory_iterator(work_))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

} // namespace
