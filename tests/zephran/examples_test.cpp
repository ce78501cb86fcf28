// Whole runs on the example RESP files: each one shows what it was written
// to show, and its list file is written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "zephran_run.h"

namespace zephran::testing {
namespace {

namespace fs = std::filesystem;

struct ExampleCase {
  const char* file;
  const char* answer;   ///< to the sensitivity question
  const char* expected; ///< a console line the file is there to show
};

class ExampleFiles : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleFiles, RunToTheListFile) {
  const ExampleCase& c = GetParam();
  WorkDir dir;
  dir.copy_resp(fs::path(TZ_SOURCE_DIR) / "examples/RESPfiles" / c.file);
  dir.write("frequencies.lst", "0.01\n1\n10\n");
  const RunResult run = run_zephran(run_script(c.file, c.answer));
  ASSERT_EQ(run.status, 0);
  EXPECT_GE(run.find(c.expected), 0) << c.file << ": missing \"" << c.expected << "\"";
  EXPECT_GE(run.find("          Response was stored in file response.lst"), 0) << c.file;
  EXPECT_EQ(lines_of(dir.read("response.lst")).size(), 4u) << c.file;
  EXPECT_TRUE(run.called("end_program")) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleFiles,
    ::testing::Values(
        ExampleCase{"RESP.XX.STS2..BHZ", "a", " the normalized response at 1 Hz is  1"},
        ExampleCase{"RESP.XX.STS2H..BHZ", "", " poles and zeros given as common frequencies (Hz)"},
        ExampleCase{"RESP.XX.CMG3T..BHZ", "n", " the normalized response at 1 Hz is  1.02"},
        ExampleCase{"RESP.XX.TR120..BHZ", "s",
                    " Negative sensitivity will be expressed by the phase"},
        ExampleCase{"RESP.XX.L4C..EHZ", "",
                    " to represent the high-pass section of a flat response to velocity."},
        ExampleCase{"RESP.XX.L4CD..EHZ", "",
                    " ground velocity, the RESP file should be modified as follows:"}),
    [](const ::testing::TestParamInfo<ExampleCase>& param_info) {
      std::string name = param_info.param.file;
      for (char& ch : name)
        if (ch == '.')
          ch = '_';
      return name;
    });

} // namespace
} // namespace zephran::testing
