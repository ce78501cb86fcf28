// Whole sessions of both programs against transcripts recorded once and kept
// under tests/data/transcripts/: every drawing call, console text, dialogue and
// written file must come out byte for byte as recorded.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "session_support.h"

namespace {

namespace fs = std::filesystem;

using session_test::read_all;

/// The first line where two texts differ, as "line N: expected ... got ...".
std::string first_difference(const std::string& expected, const std::string& got) {
  std::istringstream a(expected), b(got);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b)
      return "no difference";
    if (la != lb || more_a != more_b)
      return "line " + std::to_string(n) + ": expected \"" + (more_a ? la : "<end>") +
             "\", got \"" + (more_b ? lb : "<end>") + "\"";
  }
}

TEST(RecordedTranscripts, EverySessionAsRecorded) {
  const fs::path source = TZ_SOURCE_DIR;
  const fs::path scripts = source / "tests/data/transcripts";
  ASSERT_TRUE(fs::exists(fs::path(TZ_REAL_DATA) / "resp"))
      << "real RESP files missing: " << TZ_REAL_DATA;
  const fs::path out = fs::temp_directory_path() / ("tz-transcripts-" + std::to_string(::getpid()));
  const std::string command = "TZ_REAL_DATA='" + std::string(TZ_REAL_DATA) + "' '" +
                              (source / "tools/record_transcripts.sh").string() + "' '" +
                              TZ_SESSION_BIN + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(scripts)) {
    if (entry.path().extension() != ".script")
      continue;
    const std::string name = entry.path().stem().string();
    const std::string expected = read_all(scripts / (name + ".transcript"));
    const std::string got = read_all(out / (name + ".transcript"));
    ASSERT_FALSE(expected.empty()) << name << ": no recorded transcript";
    EXPECT_TRUE(expected == got) << name << ": " << first_difference(expected, got);
    ++compared;
  }
  EXPECT_GE(compared, 1);
  fs::remove_all(out);
}

} // namespace
