// The session tool as a user runs it: command line, exit statuses, the two
// kinds of output, written files and the picture.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "session_support.h"

namespace {

namespace fs = std::filesystem;

struct SessionRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs the session tool with arguments (already quoted for the shell) and a
/// script on its standard input.
SessionRun session(const std::string& args, const std::string& script) {
  const fs::path base =
      fs::temp_directory_path() / ("tz-session-" + std::to_string(::getpid()) + ".txt");
  const fs::path out_file = base.string() + ".out", err_file = base.string() + ".err";
  std::ofstream(base) << script;
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + TZ_SESSION_BIN + " " +
                              args + " < " + base.string() + " > " + out_file.string() + " 2> " +
                              err_file.string();
  SessionRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = session_test::read_all(out_file);
  run.err = session_test::read_all(err_file);
  for (const fs::path& file : {base, out_file, err_file})
    fs::remove(file);
  return run;
}

/// A working copy of the examples' committed files, made once: what a run
/// left in examples/ never reaches these tests.
const std::string examples = [] {
  const fs::path copy =
      fs::temp_directory_path() / ("tz-session-" + std::to_string(::getpid())) / "examples";
  fs::remove_all(copy);
  const std::string command = std::string(TZ_SOURCE_DIR) + "/tools/copy_examples.sh '" +
                              TZ_SOURCE_DIR + "/examples' '" + copy.string() + "'";
  if (std::system(command.c_str()) != 0)
    std::abort();
  std::atexit([] {
    fs::remove_all(fs::temp_directory_path() / ("tz-session-" + std::to_string(::getpid())));
  });
  return copy.string();
}();

TEST(SessionTool, ExitStatuses) {
  struct Case {
    const char* args;
    const char* script;
    int status;
  };
  const Case cases[] = {
      {"", "", 2},                                  // no program, no script
      {"nosuch -", "", 2},                          // unknown program
      {"tealwave - --screen 12", "", 2},            // bad screen
      {"tealwave - --screen 1366x0", "", 2},        // no height
      {"tealwave - --bogus", "", 2},                // unknown option
      {"tealwave /nonexistent/script", "", 2},      // script that cannot be read
      {"tealwave -", "click here there\n", 2},      // line that cannot be parsed
      {"tealwave -", "", 0},                        // script ran out at the start screen
      {"tealwave -", "type lp1\n", 3},              // a click was wanted
      {"tealwave -", "click 500 300\ncancel\n", 0}, // no file selected: the program ends
      {"zephran -", "cancel\n", 0},
      {"zephran -", "click 1 1\n", 3}, // a file was wanted
  };
  for (const Case& c : cases) {
    const SessionRun run = session(c.args + std::string(" --dir ") + examples, c.script);
    EXPECT_EQ(run.status, c.status) << c.args << " / " << c.script;
  }
}

TEST(SessionTool, HelpPrintsTheUsage) {
  for (const char* args : {"--help", "-h", "tealwave - --help"}) {
    const SessionRun run = session(args, "");
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.out.rfind("usage: session tealwave|zephran SCRIPT", 0), 0u) << args << run.out;
    EXPECT_EQ(run.err, "") << args;
  }
}

// An answer must name a button of the box shown: the run stops with status 2,
// the script line is named, and the transcript ends with the box.
TEST(SessionTool, RefusesAnAnswerTheBoxDoesNotHave) {
  for (const char* answer : {"0", "-1", "4", "99", "2"}) {
    const SessionRun run =
        session("tealwave - --screen 1366x768 --dir " + examples,
                std::string("click 500 300\nfile data/nosuch.sig\n# the box has only OK\nanswer ") +
                    answer + "\ncancel\n");
    EXPECT_EQ(run.status, 2) << answer;
    EXPECT_EQ(run.err, "session: script -, line 4: answer " + std::string(answer) +
                           ", but the box has only button 1\n");
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(last.rfind("message_box 209 364 \"Cannot use the signal file ", 0), 0u) << last;
    EXPECT_EQ(last.substr(last.size() - 5), "|OK\"\n") << last;
  }
  const SessionRun fine = session("tealwave - --screen 1366x768 --dir " + examples,
                                  "click 500 300\nfile data/nosuch.sig\nanswer 1\ncancel\n");
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.err, "");
}

TEST(SessionTool, TranscriptOfTheStartScreenAtScaleThree) {
  const SessionRun run = session("tealwave - --screen 1366x768 --dir " + examples,
                                 "click 500 300\nfile data/quake.sig\nclick 500 300\nclick 600 30\n"
                                 "click 9 300\nclick 900 700\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("clear_window\nscreen_size -> 0 0 1366 768\n", 0), 0u) << run.out;
  for (const char* line : {"draw_text 114 69 \"TEALWAVE\"\n", "draw_box 9 9 969 729 64\n",
                           "select_file \"data\\\\*.sig\" -> \""})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  EXPECT_NE(run.out.find("/examples/data/quake.sig\"\n"), std::string::npos);
  const std::string tail = "mouse 900 700 1\nmouse 900 700 0\nend_program\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

TEST(SessionTool, ConsoleTextOfACancelledZephran) {
  const SessionRun run = session("zephran - --console --dir " + examples, "cancel\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("\n ZEPHRAN evaluates a SEED-format RESP file", 0), 0u) << run.out;
  const std::string tail = " Ctrl+S saves the window with the response graph as a PNG picture in "
                           "the working directory.\n\n\nno file selected\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

TEST(SessionTool, StoresTheOutputRelativeToTheDirectoryAndDrawsAPicture) {
  const fs::path dir = fs::temp_directory_path() / ("tz-session-dir-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::copy_file(examples + "/data/step.sig", dir / "data/step.sig");
  const fs::path png = dir / "picture.png";
  const SessionRun run =
      session("tealwave - --screen 1366x768 --dir " + dir.string() + " --png " + png.string(),
              "click 500 300\nfile data/step.sig\nclick 500 300\nclick 600 100\n"
              "type int\nclick 100 600\nclick 100 600 right\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nwrite_file \"step.OUT\"\n"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(dir / "step.OUT"));

  // A PNG of the canvas, 978 by 738 at this screen.
  std::ifstream in(png, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_TRUE(in) << "no picture";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 978);
  EXPECT_EQ(be32(20), 738);
  fs::remove_all(dir);
}

} // namespace
