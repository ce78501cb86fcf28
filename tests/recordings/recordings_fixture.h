#pragma once
// Shared by the recordings tests: the real files and reading them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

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

} // namespace recordings_test

/// Fails a test when the real recordings are missing.
#define REQUIRE_WAVEFORMS()                                                                        \
  ASSERT_TRUE(std::filesystem::exists(recordings_test::waveforms / "README.md"))                   \
      << "the real recordings are missing: " << recordings_test::waveforms
