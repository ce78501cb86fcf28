// zephran-check's options: numbers are decimal, and a count is a whole number.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
  int status = -1;
  std::string text; ///< standard error
};

Outcome run(const std::string& options) {
  const std::string command = std::string("'") + TZ_ZEPHRAN_CHECK_BIN + "' " + options + " '" +
                              TZ_REAL_DATA + "/stationxml/G_CAN__LHZ.xml' 2>&1 >/dev/null";
  Outcome r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return r;
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.text.append(buffer, got);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CheckCommandLine, RefusesNumbersThatAreNotOfTheirKind) {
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
  };
  for (const auto& c : refused) {
    const Outcome r = run(c.options);
    EXPECT_EQ(r.status, 2) << c.options;
    EXPECT_EQ(r.text, c.message) << c.options;
  }
  for (const char* accepted : {"--jobs 2", "--jobs 2.0", "--tolerance 1e-3"}) {
    const Outcome r = run(std::string("--no-progress ") + accepted);
    EXPECT_EQ(r.status, 0) << accepted << ": " << r.text;
  }
}

} // namespace
