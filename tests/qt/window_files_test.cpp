// The file services on the window platform: the file layer's, the same as on
// the scripted one, and ended like every other call once the window is closed.
#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;
using tz_test::TestWindow;

// Checks file calls made through the platform interface against real files, first with the window
// open, then after it is closed. Each test builds its own Scratch, whose directory is emptied on
// construction and removed on destruction. The path depends on the process id alone, so two alive
// at once in one process would share, and delete, the same directory.
struct Scratch {
  Scratch() : path(fs::temp_directory_path() / ("tz-window-files-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

TEST(WindowFiles, ReadAndWriteThroughTheFileLayer) {
  TestWindow t;
  Scratch dir;
  platform::Platform& p = *t.platform;
  const std::string out = (dir.path / "quake.OUT").string();
  ASSERT_TRUE(p.write_file(out, "1\n2\n").ok());
  EXPECT_TRUE(p.file_exists(out));
  const platform::FileRead read = p.read_file(out);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->text, "1\n2\n");
  // The file holds 4 bytes, one more than the limit of 3.
  const platform::FileRead limited = p.read_file(out, 3);
  EXPECT_EQ(limited.error().fault, platform::FileFault::too_large);
  // Reading /dev/zero never reaches an end, so the refusal has to come from what the link leads
  // to.
  fs::create_symlink("/dev/zero", dir.path / "zero.sig");
  EXPECT_EQ(p.read_file((dir.path / "zero.sig").string()).error().message,
            "it is a device, not a file");
  // Replaces the whole mode, leaving the owner read permission only.
  fs::permissions(out, fs::perms::owner_read);
  EXPECT_EQ(p.write_file(out, "3\n").error().fault, platform::FileFault::write_protected);
  const std::string before = p.current_directory();
  EXPECT_TRUE(p.change_directory(dir.path.string()));
  EXPECT_EQ(p.current_directory(), dir.path.string());
  // Goes back before dir's destructor removes the directory.
  EXPECT_TRUE(p.change_directory(before));
}

TEST(WindowFiles, EveryFileServiceEndsTheProgramOnceTheWindowIsClosed) {
  TestWindow t;
  Scratch dir;
  platform::Platform& p = *t.platform;
  t.window->close();
  QCoreApplication::processEvents();
  const std::string out = (dir.path / "late.OUT").string();
  EXPECT_THROW(p.write_file(out, "x\n"), platform::ProgramEnd);
  // Asks the filesystem directly, since p.file_exists now throws.
  EXPECT_FALSE(fs::exists(out)); // nothing written after the close
  EXPECT_THROW(p.read_file(out), platform::ProgramEnd);
  EXPECT_THROW(p.file_exists(out), platform::ProgramEnd);
  EXPECT_THROW(p.current_directory(), platform::ProgramEnd);
  EXPECT_THROW(p.change_directory(dir.path.string()), platform::ProgramEnd);
}

} // namespace
