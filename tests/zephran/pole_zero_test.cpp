// Classification and listing of zeros and poles: pairs only of neighbours,
// the high-pass pair, the flags, and the columns of the listings.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/pole_zero.h"
#include "zephran/record.h"

namespace zephran {
namespace {

using Roots = std::vector<std::pair<double, double>>;

Record with_roots(const Roots& zeros, const Roots& poles, double freq_factor = two_pi) {
  Record r;
  r.resp_path = "/data/RESPfiles/test";
  r.freq_factor = freq_factor;
  r.nz = static_cast<int>(zeros.size());
  r.np = static_cast<int>(poles.size());
  // The root arrays of Record are filled from index 1, so entry k of the list lands in element k +
  // 1 and element 0 is not set here.
  for (std::size_t k = 0; k < zeros.size(); ++k) {
    r.zero_re[k + 1] = zeros[k].first;
    r.zero_im[k + 1] = zeros[k].second;
  }
  for (std::size_t k = 0; k < poles.size(); ++k) {
    r.pole_re[k + 1] = poles[k].first;
    r.pole_im[k + 1] = poles[k].second;
  }
  return r;
}

/// Runs the interpretation step; returns the console lines.
std::vector<std::string> interpret(Record& r) {
  // The step pauses twice, before it clears the window and after the listing, and each empty line
  // answers one pause. The check for remaining lines shows that both pauses were reached.
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from("type\ntype\n"), {});
  platform::scripted::run_program(
      p, [&](platform::Platform& pl) { interpret_poles_and_zeros(pl, r); });
  EXPECT_EQ(p.remaining_lines(), 0u);
  return p.console_text();
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line)
      return true;
  return false;
}

// Only neighbours pair, and a pair uses up both roots: in -5, -1 + 2i, -1 - 2i, -7 the two ends
// stay single. velocity_hp needs exactly two zeros at 0 and displacement_hp exactly three, each
// with a high-pass pair; four zeros set neither. The pair -1e6 +- 1i has |p|^2 = 1e12 + 1, so it
// counts in npp but cannot be the high-pass pair.
TEST(PoleZero, ClassificationCountsAndFlags) {
  const Roots hp = {{-1, 1}, {-1, -1}};
  struct Case {
    const char* name;
    Roots zeros, poles;
    std::size_t nsz, npz, nsp, npp;
    int origin_zeros;
    bool velocity_hp, displacement_hp;
  } const cases[] = {
      {"two zeros at 0 are singles", {{0, 0}, {0, 0}}, hp, 2, 0, 0, 1, 2, true, false},
      {"equal real zeros stay single, equal real poles pair",
       {{-1, 0}, {-1, 0}},
       {{-2, 0}, {-2, 0}},
       2,
       0,
       0,
       1,
       0,
       false,
       false},
      {"conjugate zeros in either order",
       {{-1, -2}, {-1, 2}, {-3, 4}, {-3, -4}},
       hp,
       0,
       2,
       0,
       1,
       0,
       false,
       false},
      {"two zeros at 0 without a pole pair",
       {{0, 0}, {0, 0}},
       {{-1, 0}},
       2,
       0,
       1,
       0,
       2,
       false,
       false},
      {"one zero at 0", {{0, 0}}, hp, 1, 0, 0, 1, 1, false, false},
      {"three zeros at 0", {{0, 0}, {0, 0}, {0, 0}}, hp, 3, 0, 0, 1, 3, false, true},
      {"four zeros at 0", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, hp, 4, 0, 0, 1, 4, false, false},
      {"-0 equals 0", {{0, 0}, {-0.0, 0}}, {{-1, 0.5}, {-1, -0.5}}, 2, 0, 0, 1, 2, true, false},
      {"poles: single, pair, single",
       {},
       {{-5, 0}, {-1, 2}, {-1, -2}, {-7, 0}},
       0,
       0,
       2,
       1,
       0,
       false,
       false},
      // No pair below 1e12 is chosen: the high-pass values would be stale.
      {"two zeros at 0, only a pair at 1e12",
       {{0, 0}, {0, 0}},
       {{-1e6, 1}, {-1e6, -1}},
       2,
       0,
       0,
       1,
       2,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = with_roots(c.zeros, c.poles);
    interpret(r);
    EXPECT_EQ(r.groups.single_zeros.size(), c.nsz);
    EXPECT_EQ(r.groups.zero_pairs.size(), c.npz);
    EXPECT_EQ(r.groups.single_poles.size(), c.nsp);
    EXPECT_EQ(r.groups.pole_pairs.size(), c.npp);
    EXPECT_EQ(r.groups.origin_zeros, c.origin_zeros);
    EXPECT_EQ(r.velocity_hp, c.velocity_hp);
    EXPECT_EQ(r.displacement_hp, c.displacement_hp);
  }
}

// The stored im has the sign of whichever root came second, so the order of the input decides it:
// +2 for these zeros, -4 for these poles. Code that uses a pair must not rely on that sign.
TEST(PoleZero, PairsKeepTheirSecondMember) {
  Record r = with_roots({{-1, -2}, {-1, 2}}, {{-3, 4}, {-3, -4}});
  ASSERT_TRUE(classify_roots(r).ok);
  EXPECT_EQ(r.groups.zero_pairs[0].re, -1);
  EXPECT_EQ(r.groups.zero_pairs[0].im, 2);
  EXPECT_EQ(r.groups.pole_pairs[0].im, -4);
}

// Pairs are numbered from 1 in input order and ranked by |p|^2. The first row gives 25, 2 and 2,
// so pair 2 wins over the later equal one. In the third row the single pole 0.5 is smaller than
// both pairs, yet only pairs compete.
TEST(PoleZero, HighPassPairIsTheSmallestFirstOnATie) {
  struct Case {
    Roots poles;
    int hp_pair;
  } const cases[] = {
      {{{-3, 4}, {-3, -4}, {-1, 1}, {-1, -1}, {-1, -1}, {-1, 1}}, 2},
      {{{-3, 4}, {-3, -4}, {-2, 0}, {-2, 0}}, 2}, // |p|^2 4 < 25
      {{{-1, 0}, {-1, 0}, {-6, 1}, {-6, -1}, {0.5, 0}}, 1},
      {{{-1e6, 0}, {-1e6, 0}}, 7}, // 1e12 is never chosen
  };
  for (const Case& c : cases) {
    Record r = with_roots({}, c.poles);
    // A marker that no row can produce by a choice: when it survives, as in the last row, hp_pair
    // was left as it was.
    r.hp_pair = 7;
    ASSERT_TRUE(classify_roots(r).ok);
    EXPECT_EQ(r.hp_pair, c.hp_pair);
  }
  // The second pair has 0.36 + 0.64 = 1 against 25 for the first, and the console names it by the
  // same number as hp_pair.
  Record r = with_roots({{0, 0}, {0, 0}}, {{-3, 4}, {-3, -4}, {-0.6, 0.8}, {-0.6, -0.8}});
  const std::vector<std::string> console = interpret(r);
  EXPECT_TRUE(
      has(console, " Pole pair # 2 together with the two zeros at zero frequency is assumed"));
  EXPECT_DOUBLE_EQ(r.hp_w0sq, 1.0);
}

// The frequency is -re for a single root and the modulus for a pair; the period is its reciprocal
// and is left out at 0. The pair 30 +- 40i has modulus 50, period 0.02 and damping -30 / 50 =
// -0.6. The zero at +2 gets a negative frequency and the mixed-delay question.
TEST(PoleZero, ListingColumns) {
  // "h": frequencies are the roots themselves; "r": divided by 2 pi.
  Record hz = with_roots({{2, 0}, {0, 0}, {30, 40}, {30, -40}}, {{-4, 0}, {-4, 0}, {-0.5, 0}}, 1);
  const std::vector<std::string> lines = interpret(hz);
  for (const char* line : {
           " Single Zeros:",
           " Zero # 1 : ",
           " s                          freq          per",
           " 2                          -2            -0.5 ",
           " >>>>> system is mixed-delay - is this OK or a typing error?",
           " 0                           0 ",
           " Paired Zeros:",
           " sre          +-sim         freq          per           dmp",
           " 30            40            50            0.02         -0.6 ",
           " Single Poles:",
           " s1                         freq          per",
           "-0.5                         0.5           2 ",
           " Pole Pairs:",
           " -4            0             4             0.25          1 ", // -0 prints as 0
           " Interpreting RESP-file: /data/RESPfiles/test",
       })
    EXPECT_TRUE(has(lines, line)) << line;

  // 3 / (2 pi) is 0.477 and its reciprocal 2.094.
  Record rad = with_roots({}, {{-3, 0}});
  EXPECT_TRUE(has(interpret(rad), "-3                           0.477         2.094 "));
}

TEST(PoleZero, PausesClearAndHeadingInOrder) {
  Record r = with_roots({}, {{-1, 0}});
  const std::vector<std::string> lines = interpret(r);
  // The whole console is compared, so order and blank lines count. Groups without members print no
  // heading: with one real pole only the single poles appear.
  const std::vector<std::string> expected = {
      "",
      " ok?   ",
      "=== clear_window ===",
      "",
      " Interpreting RESP-file: /data/RESPfiles/test",
      " ====================================",
      "",
      " Single Poles:",
      " Pole # 1 : ",
      " s1                         freq          per",
      "-1                           0.159         6.283 ",
      "",
      "",
      " ok?   ",
  };
  EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace zephran
