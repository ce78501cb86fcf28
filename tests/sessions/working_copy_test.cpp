// Where the programs run from the source tree: `make run` and `make
// run-zephran` start them in a working copy of the examples under the build
// folder, made on the first run and kept afterwards, and every copy of the
// examples (runs, tests, pictures) takes only the committed files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "session_support.h"

namespace {

namespace fs = std::filesystem;
using session_test::read_all;

/// Output of a shell command run in the source tree.
std::string output_of(const std::string& command) {
  const std::string in_tree = "cd '" + std::string(TZ_SOURCE_DIR) + "' && " + command;
  std::string out;
  FILE* pipe = ::popen(in_tree.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

class WorkingCopy : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tz-working-copy-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(WorkingCopy, RunTargetsStartTheProgramsInACopyUnderTheBuildFolder) {
  const std::string build = (root_ / "build").string();
  for (const char* target : {"run", "run-zephran"}) {
    const std::string program = std::string(target) == "run" ? "tealwave" : "zephran";
    const std::string commands =
        output_of("make -n -s " + std::string(target) + " BUILD_DIR='" + build + "' 2>/dev/null");
    EXPECT_NE(commands.find("\ncd " + build + "/examples && " + build + "/bin/" + program + "\n"),
              std::string::npos)
        << commands;
    EXPECT_EQ(commands.find("cd examples"), std::string::npos) << commands;
  }
  // Made on the first run from the committed examples, kept as the programs left it.
  ASSERT_EQ(std::system(("make -s -C '" + std::string(TZ_SOURCE_DIR) + "' work-dir BUILD_DIR='" +
                         build + "' > /dev/null")
                            .c_str()),
            0);
  const fs::path copy = fs::path(build) / "examples";
  EXPECT_EQ(read_all(copy / "data" / "quake.sig"),
            read_all(fs::path(TZ_SOURCE_DIR) / "examples" / "data" / "quake.sig"));
  std::ofstream(copy / "quake.OUT") << "written by a run\n";
  ASSERT_EQ(std::system(("make -s -C '" + std::string(TZ_SOURCE_DIR) + "' work-dir BUILD_DIR='" +
                         build + "' > /dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(read_all(copy / "quake.OUT"), "written by a run\n");
}

// What a run left beside the examples (outputs, Ctrl+S pictures, a hidden
// temporary file) is not copied: in a checkout only what git holds is taken,
// outside one such leftovers are left out.
TEST_F(WorkingCopy, CopiesOfTheExamplesTakeOnlyTheirFiles) {
  if (std::system("command -v git > /dev/null") != 0)
    GTEST_SKIP() << "git is not installed: a checkout cannot be made";
  const fs::path source = fs::path(TZ_SOURCE_DIR) / "examples";
  const fs::path loose = root_ / "loose" / "examples";
  const fs::path checkout = root_ / "checkout" / "examples";
  for (const fs::path& folder : {loose, checkout}) {
    fs::create_directories(folder.parent_path());
    fs::copy(source, folder, fs::copy_options::recursive);
  }
  ASSERT_EQ(std::system(("cd '" + checkout.string() +
                         "' && git init -q .. && git add . && git rm -q --cached frequencies.lst")
                            .c_str()),
            0);
  const char* leftovers[] = {"quake.OUT", "zephran-20260101-120000.png",
                             "tealwave-20260101-120000.png", ".quake.OUT.a1B2c3"};
  for (const fs::path& folder : {loose, checkout})
    for (const char* name : leftovers)
      std::ofstream(folder / name) << "left by a run\n";
  const std::string tool = std::string(TZ_SOURCE_DIR) + "/tools/copy_examples.sh";
  for (const fs::path& folder : {loose, checkout}) {
    const fs::path copy = folder.parent_path() / "copy";
    ASSERT_EQ(
        std::system(("'" + tool + "' '" + folder.string() + "' '" + copy.string() + "'").c_str()),
        0);
    EXPECT_EQ(read_all(copy / "data" / "quake.sig"), read_all(source / "data" / "quake.sig"));
    for (const char* name : leftovers)
      EXPECT_FALSE(fs::exists(copy / name)) << copy << " " << name;
  }
  // Outside a checkout every example is taken; in one, only what git holds.
  EXPECT_TRUE(fs::exists(root_ / "loose" / "copy" / "frequencies.lst"));
  EXPECT_FALSE(fs::exists(root_ / "checkout" / "copy" / "frequencies.lst"));
}

} // namespace
