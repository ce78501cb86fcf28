#pragma once
// Shared by the recordings tests: the real files and reading them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recordings/trace.h"

namespace recordings_test {

namespace fs = std::filesystem;

inline const fs::path waveforms = fs::path(TZ_REAL_DATA) / "waveforms";
inline const fs::path test_data = fs::path(TZ_TEST_DATA) / "recordings";

/// The bytes of a file; empty when it cannot be read.
inline std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// What a shell command printed (standard output) and its exit status.
struct Output {
  int status = -1;
  std::string text;
};

inline Output run(const std::string& command) {
  Output out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.text.append(buffer, got);
  const int raw = ::pclose(pipe);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

/// Reads a recording from its bytes; the message on failure.
struct Read {
  bool ok = false;
  recordings::Recording recording;
  std::string error;
};

inline Read read(const std::string& bytes) {
  Read r;
  auto read = recordings::read_recording(bytes);
  r.ok = read.ok();
  if (read)
    r.recording = std::move(*read);
  else
    r.error = read.error();
  return r;
}

/// A folder of its own for each test of tealwave-cut, removed afterwards,
/// with the tool's cache in it.
class ToolFolder : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("tz-" + std::string(test->test_suite_name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// The tool run in dir with arguments already quoted for the shell, its
  /// cache in dir; standard output and error together.
  Output run_tool(const std::string& args) const {
    return run("cd '" + dir.string() + "' && XDG_CACHE_HOME='" + dir.string() +
               "/cache' HOME=/nonexistent '" + TZ_CUT_BIN + "' " + args + " 2>&1");
  }
};

} // namespace recordings_test

/// Fails a test when the real recordings are missing.
#define REQUIRE_WAVEFORMS()                                                                        \
  ASSERT_TRUE(std::filesystem::exists(recordings_test::waveforms / "README.md"))                   \
      << "the real recordings are missing: " << recordings_test::waveforms
