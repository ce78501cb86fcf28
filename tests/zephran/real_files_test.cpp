// Whole runs on real RESP files from the shared data folder (skipped where it
// is absent).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zephran_run.h"

namespace zephran::testing {
namespace {

namespace fs = std::filesystem;

// Builds the path without looking whether the file is there; USE_SHARED_RESP makes that check
// before it copies.
fs::path shared_resp(const std::string& name) { return fs::path(TZ_REAL_DATA) / "resp" / name; }

/// Copies the real RESP file into the working directory; fails the test when it is missing.
#define USE_SHARED_RESP(dir, name)                                                                 \
  do {                                                                                             \
    ASSERT_TRUE(fs::exists(shared_resp(name))) << "real data missing: " << shared_resp(name);      \
    (dir).copy_resp(shared_resp(name));                                                            \
  } while (0)

/// Expects the lines of block to stand one after another in the console, the
/// first at its first occurrence.
void expect_block(const RunResult& run, const std::vector<std::string>& block) {
  // A failed ASSERT leaves this helper alone, not the test that called it, so later blocks of the
  // same test are still compared.
  ASSERT_FALSE(block.empty());
  // The first line of a block should be one that does not appear earlier in the console, because
  // the comparison is tied to its first occurrence and does not try another.
  const int first = run.find(block.front());
  ASSERT_GE(first, 0) << "missing: \"" << block.front() << "\"";
  for (std::size_t k = 1; k < block.size(); ++k) {
    const std::size_t at = static_cast<std::size_t>(first) + k;
    // Output that ends inside the block must fail here, before the index is used below.
    ASSERT_LT(at, run.console.size());
    EXPECT_EQ(run.console[at], block[k]) << "line " << k << " of the block";
  }
}

int count(const RunResult& run, const std::string& prefix) {
  // Searching backwards from position 0 can match at the start of the line alone, so this tests
  // for a prefix without scanning the rest.
  return static_cast<int>(std::count_if(run.console.begin(), run.console.end(),
                                        [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(RealFiles, Gs13FiresTheHighPassRule) {
  WorkDir dir;
  const std::string name = "RESP.XX.NS306..SHZ.GS13.1.2180";
  USE_SHARED_RESP(dir, name);
  const RunResult run = run_zephran(run_script(name, "a"));
  ASSERT_EQ(run.status, 0);
  expect_block(run, {
                        " parameters read:",
                        " a0,fnorm,nz,np:  1.070401  5  2  2 ",
                        " poles and zeros given as angular frequencies (rad/s)",
                        " Zeros (re and im parts):",
                        "  0            0 ",
                        "  0            0 ",
                        " Poles (re and im parts):",
                        " -8.443        1.443 ",
                        " -8.443       -1.443 ",
                        " nss,sens,fsens,ncal:    1  22  5  0 ",
                        "",
                        "",
                        " ok?   ",
                        "=== clear_window ===",
                        "",
                        " Interpreting RESP-file: " + (dir.root() / "RESPfiles" / name).string(),
                        " ====================================",
                        "",
                        " Single Zeros:",
                        " Zero # 1 : ",
                        " s                          freq          per",
                        " 0                           0 ",
                        " Zero # 2 : ",
                        " s                          freq          per",
                        " 0                           0 ",
                        "",
                        " Pole Pairs:",
                        " Pair # 1 : ",
                        " sre          +-sim         freq          per           dmp",
                        " -8.443        1.443         1.363         0.734         0.9857 ",
                        "",
                        "",
                        " Pole pair # 1 together with the two zeros at zero frequency is assumed",
                        " to represent the high-pass section of a flat response to velocity.",
                        "",
                        " ok?   ",
                    });
  // Far above the corner the ratio of the section tends to 1, so the asymptotic gain is a0 times
  // the gain setting: 1.070401 * 22 = 23.5488. With answer a, 22 is itself the asymptotic gain,
  // and the sensitivity at 5 Hz follows as 22 / 1.070401 = 20.553.
  expect_block(run, {
                        " the gain at the normalization frequency, 5 Hz, is 22",
                        " the asymptotic high-frequency gain of the high-pass section is 23.5488",
                    });
  // Answer a: the file's 22 is the asymptotic gain.
  expect_block(run, {" The 'sensitivity' in line B058F04 of the RESP file must be set to 20.553"});
  // At 1 Hz, below the corner at 1.363 Hz, the section passes about 0.3544 of the asymptotic 22,
  // which gives the 7.79796 drawn on the plot.
  EXPECT_TRUE(run.called("draw_text 120 720 \"gain at 1 Hz is  7.79796\""));
}

// The file is of type B, so the modulus of a root is its frequency in Hz without a division by 2
// pi: for 138 +- 144i it is 199.449. The damping is the negated real part over the modulus, -138 /
// 199.449 = -0.6919.
TEST(RealFiles, CrlzTypeBWithRightHalfPlaneZeroPairAndItsTwins) {
  WorkDir dir;
  const std::string name = "RESP.NZ.CRLZ.10.HHZ";
  USE_SHARED_RESP(dir, name);
  USE_SHARED_RESP(dir, name + ".mac");
  USE_SHARED_RESP(dir, name + ".windows");
  const RunResult run = run_zephran(run_script(name));
  ASSERT_EQ(run.status, 0);
  EXPECT_GE(run.find(" poles and zeros given as common frequencies (Hz)"), 0);
  // The zeros at +138 +- 144i form a pair: its damping is negative, and the
  // mixed-delay warning belongs to single zeros only.
  expect_block(run, {
                        " Paired Zeros:",
                        " Pair # 1 : ",
                        " sre          +-sim         freq          per           dmp",
                        " 138           144           199.449       0.005        -0.6919 ",
                    });
  EXPECT_EQ(count(run, " >>>>> system is mixed-delay"), 0);

  const std::string heading = " Interpreting RESP-file: ";
  // The heading holds the path of the file, the one thing in which the three runs may differ, so
  // it is cut back to its fixed part. The lines are taken by value, which leaves the console of
  // the first run whole for the next twin.
  auto without_heading = [&](std::vector<std::string> lines) {
    for (std::string& l : lines)
      if (l.rfind(heading, 0) == 0)
        l = heading;
    return lines;
  };
  for (const std::string& twin : std::vector<std::string>{name + ".mac", name + ".windows"}) {
    const RunResult other = run_zephran(run_script(twin));
    // Compares the complete console, echo of the file included, and not just the results.
    EXPECT_EQ(without_heading(other.console), without_heading(run.console)) << twin;
  }
}

TEST(RealFiles, AccelerometerStopsAtItsRightHalfPlanePole) {
  WorkDir dir;
  const std::string name = "RESP.JM.NMIA0.00.HHN";
  USE_SHARED_RESP(dir, name);
  // The script is written out here because this run ends at the error, before the questions that
  // run_script answers. Its one key answers the wait after the message.
  const RunResult run = run_zephran("file RESPfiles/" + name + "\nkey\n");
  // A faulty file ends the program in the ordinary way, so the status is 0 and the error shows in
  // the console alone.
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.console.size(), 5u);
  // The last five lines run from the list of poles to the message. The pole index in it is the
  // file's own, which starts at 0, not the record's slot.
  const std::vector<std::string> tail(run.console.end() - 5, run.console.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                " Poles (re and im parts):",
                "  30300        0 ",
                "",
                " Error in the RESP file. Poles must lie in the left halfplane (Re s<0). STOP.",
                " (pole index 0 in line 27 of " + (dir.root() / "RESPfiles" / name).string() + ")",
            }));
  ASSERT_GE(run.transcript.size(), 2u);
  // The key is awaited after the message and before the end, so the message stays readable until
  // the user answers.
  EXPECT_EQ(run.transcript[run.transcript.size() - 2], "wait_key -> key");
  EXPECT_EQ(run.transcript.back(), "end_program");
}

TEST(RealFiles, Sts2Gen3ListsElevenPoles) {
  WorkDir dir;
  const std::string name = "RESP.XX.NS085..BHZ.STS2_gen3.120.1500";
  USE_SHARED_RESP(dir, name);
  const RunResult run = run_zephran(run_script(name));
  ASSERT_EQ(run.status, 0);
  const int poles = run.find(" Poles (re and im parts):");
  const int sens = run.find(" nss,sens,fsens,ncal:    1  1500  1  0 ");
  ASSERT_GE(poles, 0);
  // The pole list stands between its heading and the nss line, so their distance less one is the
  // number of poles. Were the nss line absent, find would give a negative position and this would
  // fail too.
  EXPECT_EQ(sens - poles - 1, 11);
  // The heading is at poles and the entries follow it, so an offset of 11 reaches the last of
  // them.
  EXPECT_EQ(run.console[static_cast<std::size_t>(poles) + 11], " -255.097      0 ");
  EXPECT_EQ(count(run, " Zero #"), 4);
  // Five single poles and three pairs account for the eleven: 5 + 2 * 3.
  EXPECT_EQ(count(run, " Pole #"), 5);
  EXPECT_EQ(count(run, " Pair #"), 4); // one zero pair, three pole pairs
  EXPECT_GE(run.find(" Pole pair # 1 together with the two zeros at zero frequency is assumed"), 0);
}

TEST(RealFiles, MultiChannelFileReadsOnlyTheFirstStageOfTheFirstChannel) {
  WorkDir dir;
  const std::string name = "RESP.ANMO.IU._.BH_";
  USE_SHARED_RESP(dir, name);
  const RunResult run = run_zephran(run_script(name));
  ASSERT_EQ(run.status, 0);
  // The echo ends with line 46, the first B058F06 line, of 4000 and more.
  const int last_echo = run.find(" parameters read:") - 2;
  ASSERT_GT(last_echo, 0);
  EXPECT_EQ(run.console[static_cast<std::size_t>(last_echo)],
            "B058F06     Number of calibrations:                0");
  EXPECT_EQ(count(run, "B0"), 25);
  // A second station line would mean that the reading had gone on into another channel.
  EXPECT_EQ(count(run, "B050F03"), 1);
  EXPECT_GE(run.find(" nss,sens,fsens,ncal:    1  2148  0.02  0 "), 0);
  EXPECT_GE(run.find(" the normalized response at 0.02 Hz is  1.00006"), 0);
}

} // namespace
} // namespace zephran::testing
