// Closing the window at every wait of a whole Tealwave session ends the
// program cleanly: exit status 0, the close is the last thing that happened,
// and no file is left behind but one stored whole before the close.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/shell/program.h"

namespace {

namespace fs = std::filesystem;
using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;

// One wait of the session and the steps that lead to it. The wait text labels failures and also
// becomes the test's name, so no two cases may share it.
struct CloseCase {
  const char* wait;
  // "close" is appended directly, so a non-empty script must end with a newline; an empty one
  // closes at the first wait.
  const char* script;            // the steps before the close
  // Null means that the folder may hold nothing but data afterwards.
  const char* written = nullptr; // a file stored whole before the close
};

// Each case runs inside its own fresh folder, which is also the working directory, so stray output
// shows up there.
class EndsFromEveryWait : public ::testing::TestWithParam<CloseCase> {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tz-ends-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    fs::copy_file(fs::path(TZ_SOURCE_DIR) / "examples/data/quake.sig", dir_ / "data/quake.sig");
    std::ofstream(dir_ / "data/short.sig") << "1\n2\n3\n";
    // Remembered before the switch, so that TearDown can go back.
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the folder before deleting it; otherwise the process would stand in a removed
    // directory and the next SetUp could not read its current path.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

TEST_P(EndsFromEveryWait, ClosingEndsTheProgram) {
  const CloseCase& c = GetParam();
  ScriptedPlatform p(Script::from(std::string(c.script) + "close\n"),
                     {{0, 0, 1366, 768}, dir_.string(), 50});
  EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0) << c.wait;
  ASSERT_FALSE(p.transcript().empty());
  EXPECT_EQ(p.transcript().back(), "window_closed") << c.wait;
  // Zero shows that the close was reached and consumed; a program that ended at an earlier step
  // would leave lines unread.
  EXPECT_EQ(p.remaining_lines(), 0u) << c.wait;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    // The null test comes first because a std::string must not be compared with a null pointer.
    if (c.written && name == c.written) {
      std::ifstream in(entry.path());
      int lines = 0;
      for (std::string line; std::getline(in, line);)
        ++lines;
      // A file cut off by the close would have fewer lines.
      EXPECT_EQ(lines, 256) << c.wait;
      continue;
    }
    // Hidden entries are listed too, so a leftover temporary file also fails here.
    EXPECT_EQ(name, "data") << c.wait << ": left " << entry.path();
  }
}

// Later scripts extend earlier ones: the first click opens the file dialog, the file line answers
// it, the second click leaves the full-width view, and the next one picks a panel. Scripts ending
// in "mouse ... 1" or "press" close with the button still down.
INSTANTIATE_TEST_SUITE_P(
    Waits, EndsFromEveryWait,
    ::testing::Values(
        CloseCase{"start screen", ""}, CloseCase{"first file dialog", "click 500 300\n"},
        CloseCase{"bad file message", "click 500 300\nfile data/short.sig\n"},
        CloseCase{"full-width view", "click 500 300\nfile data/quake.sig\n"},
        CloseCase{"main loop click", "click 500 300\nfile data/quake.sig\nclick 500 300\n"},
        CloseCase{"recursive filter name", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                           "click 600 100\n"},
        CloseCase{"corner period", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                   "click 600 100\ntype lp1\n"},
        CloseCase{"spectrum press", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                    "click 600 300\n"},
        CloseCase{"spectrum drag", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                   "click 600 300\nmouse 560 300 1\nmouse 580 320 1\n"},
        CloseCase{"drawn spectrum confirmation",
                  "click 500 300\nfile data/quake.sig\nclick 500 300\nclick 600 300\n"
                  "drag 560 300 700 400 10\n"},
        CloseCase{"impulse response drag", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                           "click 100 300\nmouse 200 320 1\nmouse 220 320 1\n"},
        CloseCase{"impulse response confirmation",
                  "click 500 300\nfile data/quake.sig\nclick 500 300\nclick 100 300\n"
                  "drag 200 320 300 320 10\n"},
        CloseCase{"output view", "click 500 300\nfile data/quake.sig\nclick 500 300\n"
                                 "click 100 600\n"},
        CloseCase{"output view button held",
                  "click 500 300\nfile data/quake.sig\n"
                  "click 500 300\nclick 100 600\npress 100 600 right\n",
                  "quake.OUT"},
        CloseCase{"file dialog from panel 1", "click 500 300\nfile data/quake.sig\n"
                                              "click 500 300\nclick 100 100\n"}),
    [](const ::testing::TestParamInfo<CloseCase>& param_info) {
      // GoogleTest wants names of letters, digits and underscores: "full-width view" becomes
      // "full_width_view".
      std::string name = param_info.param.wait;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

} // namespace
