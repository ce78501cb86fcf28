#pragma once
// Shared by the harnesses: a private working directory and a scripted run.

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/scripted/scripted_platform.h"

namespace fuzz_support {

/// A private working directory, made once per process, that the harness
/// works in (the programs write their files there).
inline const std::string& work_dir() {
  static const std::string dir = [] {
    char name[] = "/tmp/tz-fuzz-XXXXXX";
    const char* made = ::mkdtemp(name);
    if (!made)
      std::abort();
    if (::chdir(made) != 0)
      std::abort();
    return std::string(made);
  }();
  return dir;
}

inline void write_file(const std::string& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

/// Runs a program on the script; any end is fine, a crash or a sanitizer
/// report is the finding.
template <typename Program>
void run(const std::string& script, Program program) {
  platform::scripted::Options options;
  options.screen = {0, 0, 1366, 768};
  options.idle_poll_limit = 20;
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from(script), options);
  (void)platform::scripted::run_program(p, program);
}

} // namespace fuzz_support
