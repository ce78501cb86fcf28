// zephran-check's options: numbers are decimal, a count is a whole number, channel
// patterns have four codes, a time is a date, an ignore file is read.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

// A status of -1 means that the command could not be started or did not end by a normal exit, so
// it cannot be mistaken for an exit code.
struct Outcome {
  int status = -1;
  std::string text; ///< standard error
};

Outcome run(const std::string& options) {
  // The order of the redirections matters: standard error goes to the pipe first, then standard
  // output is discarded. The other way round both would be lost. The options are not quoted here,
  // so the shell splits them, and a value with a space needs its own quotes.
  const std::string command = std::string("'") + TZ_ZEPHRAN_CHECK_BIN + "' " + options + " '" +
                              TZ_REAL_DATA + "/stationxml/G_CAN__LHZ.xml' 2>&1 >/dev/null";
  Outcome r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return r;
  char buffer[512];
  std::size_t got = 0;
  // Reads until the end of the stream, so that a long message is complete and the command is not
  // cut off while it writes.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.text.append(buffer, got);
  const int raw = ::pclose(pipe);
  // pclose returns a wait status and not the exit code: an exit with 2 usually arrives as 512 and
  // is unpacked to 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CheckCommandLine, RefusesValuesThatAreNotOfTheirKind) {
  const std::string jobs = "zephran-check: --jobs needs a whole number from 1 to 4096\n";
  const std::string tolerance = "zephran-check: --tolerance needs a number of 0 or more\n";
  const struct {
    const char* options;
    std::string message;
  } refused[] = {
      {"--jobs 2.5", jobs},
      {"--jobs 0x10", jobs},
      {"--jobs 0", jobs},
      {"--jobs 5000", jobs},
      {"--tolerance 0x1p-3", tolerance},
      {"--tolerance inf", tolerance},
      {"--tolerance -0.1", tolerance},
      {"--select IU.ANMO.BHZ",
       "zephran-check: --select \"IU.ANMO.BHZ\" is not NET.STA.LOC.CHA (four codes split by "
       "\".\")\n"},
      {"--select 'IU.AN MO.00.BHZ'", "zephran-check: --select \"IU.AN MO.00.BHZ\" holds \" \"; "
                                     "codes are letters, digits, \"-\", \"_\", \"*\" and \"?\"\n"},
      {"--time 2012-13-01", "zephran-check: --time 2012-13-01: the month is not 01 to 12 (give a "
                            "date and time such as 2012-03-13T00:00:00)\n"},
      {"--ignore /nonexistent/known.txt", "zephran-check: --ignore /nonexistent/known.txt: " +
                                              std::string(R"(the file does not exist)") + "\n"},
      {"--response 1,0", "zephran-check: --response 1,0: \"0\" is not a frequency above 0 Hz\n"},
      {"--response 10:1:5",
       "zephran-check: --response 10:1:5: a log range runs from the lower frequency to the "
       "higher\n"},
      {"--response 1:10:0", "zephran-check: --response 1:10:0: the count of a log range is a "
                            "whole number from 1 to 100000\n"},
      {"--stages 4-2", "zephran-check: --stages \"4-2\" is not a range of stages A-B (stage "
                       "numbers, A up to B) or one stage\n"},
      {"--as speed",
       "zephran-check: --as \"speed\" is none of displacement, velocity and acceleration\n"},
  };
  // The text must match in full, so a refused value may print nothing else on standard error.
  for (const auto& c : refused) {
    const Outcome r = run(c.options);
    EXPECT_EQ(r.status, 2) << c.options;
    EXPECT_EQ(r.text, c.message) << c.options;
  }
  const std::string known = std::string(TZ_TEST_DATA) + "/zephran_check/known_faults.txt";
  // The counterparts of the refusals: 2.0 is still a whole number, and the location code may be
  // "--" or empty. The pattern of four stars is quoted to keep the shell from expanding it.
  for (const std::string& accepted :
       {std::string("--jobs 2"), std::string("--jobs 2.0"), std::string("--tolerance 1e-3"),
        std::string("--select G.CAN.--.LHZ"), std::string("--select '*.*.*.*' --select G.CAN..LH?"),
        std::string("--time 2001,001"), std::string("--time 2012-03-13T00:00:00.5+01:00"),
        std::string("--errors-only"), "--ignore " + known,
        std::string("--response 0.001:100:6 --stages 1-3 --as displacement"),
        std::string("--response 0.1,1 --csv"), std::string("--response 1 --json")}) {
    // Only the exit status is tested; the text is shown to explain a failure.
    const Outcome r = run("--no-progress " + accepted);
    EXPECT_EQ(r.status, 0) << accepted << ": " << r.text;
  }
}

} // namespace
