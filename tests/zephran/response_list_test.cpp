// The list file: reading frequencies.lst, the lines of response.lst, the
// messages, and a failed write that keeps the earlier list.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/record.h"
#include "zephran/response_list.h"
#include "zephran_run.h"

namespace zephran::testing {
namespace {

namespace fs = std::filesystem;

TEST(ResponseList, ReadsFrequencies) {
  struct Case {
    const char* text;
    std::vector<double> frequencies;
    const char* error;
  } const cases[] = {
      {"1\n2.5\n", {1, 2.5}, ""},
      {"", {}, ""},
      {"\n\n0.01\n\n", {0.01}, ""}, // empty lines give no frequency
      {"1e-2\r\n-3\r\n+4E+1", {0.01, -3, 40}, ""},
      {"1, 2 3\t4\n", {1, 2, 3, 4}, ""}, // items as the numeric reading takes them
      {"1\n2\nabc\n", {}, "line 3 holds \"abc\", which is not a number"},
      {"1\n5 Hz\n", {}, "line 2 holds \"Hz\", which is not a number"},
      {"1\r2\r1e999\r", {}, "line 3 holds \"1e999\", a number too large for a frequency"},
  };
  for (const Case& c : cases) {
    const auto list = parse_frequencies(c.text);
    ASSERT_EQ(list.ok(), c.error[0] == 0) << c.text;
    if (list)
      EXPECT_EQ(*list, c.frequencies) << c.text;
    else
      EXPECT_EQ(list.error(), c.error) << c.text;
  }
}

/// A record without roots: the gain is a0 * sens_norm at every frequency.
Record flat(double gain, double phase_offset = 0) {
  Record r;
  r.freq_factor = two_pi;
  r.a0 = 1;
  r.sens_norm = gain;
  r.phase_offset = phase_offset;
  return r;
}

// Fields start at multiples of 14 columns, each number with a sign column before it and a blank
// after it. " 1234567.123457 " takes 16 characters and runs past column 14, so the amplitude moves
// on to column 28.
TEST(ResponseList, LinesInPrintZones) {
  Record r = flat(629000000);
  EXPECT_EQ(response_list_text(r, {1, 4e-7, 1234567.1234567}),
            "frequency     amplitude     phase in rad\n"
            " 1             6.29E8        0 \n"
            " 0             6.29E8        0 \n"                 // below 0.0000005 Hz: 0
            " 1234567.123457              6.29E8        0 \n"); // a long field moves on a zone
  // A pole at -1 rad/s: negative frequencies keep the amplitude and turn the phase.
  r = flat(2, pi);
  r.a0 = two_pi; // normalized at 0 Hz
  // The pole lies at 1 Hz, since the frequency factor is two_pi. At 1 Hz the pole term is sqrt(2)
  // times its value at 0, so the gain 2 falls to 1.41421 and the phase turns by pi/4.
  r.groups.single_poles = {-two_pi};
  const std::vector<std::string> lines = lines_of(response_list_text(r, {1, -1}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], " 1             1.41421       2.356194 "); // pi - pi/4
  EXPECT_EQ(lines[2], "-1             1.41421       3.926991 "); // pi + pi/4, not reduced
}

/// Runs the list step with start_dir = dir, from another current directory.
RunResult write_list(const WorkDir& dir, const Record& base) {
  // Works on a copy, so the caller's record does not receive the start directory.
  Record r = base;
  r.start_dir = dir.root().string();
  // The step has to go back to start_dir by itself; otherwise it would look for frequencies.lst in
  // RESPfiles. The check after the run confirms that it did.
  fs::current_path(dir.root() / "RESPfiles"); // where a file selection may have left it
  platform::scripted::Options options;
  options.base_dir = dir.root().string();
  // The single entry answers the closing ok? question.
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from("type\n"), options);
  RunResult run;
  run.status = platform::scripted::run_program(
      p, [&](platform::Platform& pl) { write_response_list(pl, r); });
  run.console = p.console_text();
  run.transcript = p.transcript();
  EXPECT_EQ(fs::current_path(), dir.root());
  return run;
}

// Each case begins with an earlier list in a working directory of its own. A missing or faulty
// frequencies.lst must leave that list alone, while an empty one is valid and gives a list with
// just the header.
TEST(ResponseList, MessagesAndFiles) {
  const std::string old_list = "an earlier list\n";
  struct Case {
    const char* name;
    bool with_frequencies;
    std::string frequencies;
    std::vector<std::string> message;
    std::string list; ///< response.lst afterwards
  } const cases[] = {
      {"no frequencies.lst",
       false,
       "",
       {"", "          No file frequencies.lst was found"},
       old_list},
      {"empty frequencies.lst",
       true,
       "",
       {"", "          Response was stored in file response.lst"},
       "frequency     amplitude     phase in rad\n"},
      {"an empty line at the end",
       true,
       "2\n\n",
       {"", "          Response was stored in file response.lst"},
       "frequency     amplitude     phase in rad\n 2             5             0 \n"},
      {"a word",
       true,
       "1\nten\n3\n",
       {"", "          Error in frequencies.lst: line 2 holds \"ten\", which is not a number",
        "          response.lst was not written"},
       old_list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.write("response.lst", old_list);
    if (c.with_frequencies)
      dir.write("frequencies.lst", c.frequencies);
    const RunResult run = write_list(dir, flat(5));
    std::vector<std::string> expected = c.message;
    expected.push_back("          ok? ");
    // Compares the whole console, so an extra message fails as well as a missing one.
    EXPECT_EQ(run.console, expected);
    EXPECT_EQ(dir.read("response.lst"), c.list);
    // The change of directory has to be the first action, before a file is opened by its relative
    // name.
    EXPECT_EQ(run.transcript.front(), "change_directory \"" + dir.root().string() + "\"");
  }
}

TEST(ResponseList, FailedWriteKeepsTheEarlierList) {
  WorkDir dir;
  dir.write("frequencies.lst", "1\n");
  // A directory with a file in it stands where the list should go, so putting the new list in
  // place fails.
  fs::create_directory(dir.root() / "response.lst"); // cannot be replaced by a file
  dir.write("response.lst/kept", "x");
  const RunResult run = write_list(dir, flat(5));
  ASSERT_EQ(run.console.size(), 4u);
  // The reason in the parentheses comes from the system and varies, so the comparison ends at the
  // bracket.
  EXPECT_EQ(
      run.console[1].rfind("          Response could not be stored in file response.lst (", 0), 0u)
      << run.console[1];
  EXPECT_EQ(run.console[2], "          an earlier response.lst is left as it was");
  EXPECT_EQ(dir.read("response.lst/kept"), "x");
  // The text looked for has a dot on both sides, so it matches a temporary name built around
  // response.lst but not the plain name itself.
  for (const auto& entry : fs::directory_iterator(dir.root()))
    EXPECT_EQ(entry.path().filename().string().find(".response.lst."), std::string::npos)
        << "temporary file left: " << entry.path();
}

TEST(ResponseList, HundredThousandFrequencies) {
  WorkDir dir;
  std::string text;
  for (int i = 1; i <= 100000; ++i)
    text += std::to_string(i * 0.001) + "\n";
  dir.write("frequencies.lst", text);
  Record r = flat(1);
  r.a0 = two_pi;
  r.groups.single_poles = {-two_pi};
  const RunResult run = write_list(dir, r);
  EXPECT_EQ(run.console[1], "          Response was stored in file response.lst");
  const std::vector<std::string> lines = lines_of(dir.read("response.lst"));
  ASSERT_EQ(lines.size(), 100001u);
  // 100 Hz over a pole at 1 Hz: gain 1 / sqrt(1 + 100^2), phase -atan(100).
  EXPECT_EQ(lines.back(), " 100           0.0099995    -1.560797 ");
}

} // namespace
} // namespace zephran::testing
