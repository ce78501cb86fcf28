// Responses at the edges of the range of numbers: pole-zero products whose
// plain partial products overflow or underflow, against NumPy's sums of
// logarithms (tests/data/zephran/extreme_reference.txt, made by
// make_extreme_reference.py beside it), in the evaluation and in whole runs;
// and the entries that cannot be computed at all, which are named instead
// of printed.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zephran/record.h"
#include "zephran/response.h"
#include "zephran_run.h"

namespace zephran::testing {
namespace {

using Roots = std::vector<std::pair<double, double>>;

/// The roots of one case: singles (re) and pairs (re, im), zeros and poles.
struct RootLists {
  std::vector<double> single_zeros, single_poles;
  Roots zero_pairs, pole_pairs;
};

struct ExtremeCase {
  std::string name;
  bool run = false; ///< a whole run (fnorm, sens, f) or an evaluation (w)
  double w = 0, fnorm = 0, sens = 0, f = 0;
  double log10_expected = 0; ///< of the ratio, or of the amplitude of a run
  RootLists roots;
};

std::vector<double> read_singles(std::istringstream& in) {
  std::vector<double> out;
  for (std::string count; in >> count && count != ";";) {
    if (count == "-")
      continue;
    std::string times;
    double value = 0;
    in >> times >> value;
    out.insert(out.end(), static_cast<std::size_t>(std::stoi(count)), value);
  }
  return out;
}

Roots read_pairs(std::istringstream& in) {
  Roots out;
  for (std::string count; in >> count && count != ";";) {
    if (count == "-")
      continue;
    std::string times;
    double re = 0, im = 0;
    in >> times >> re >> im;
    out.insert(out.end(), static_cast<std::size_t>(std::stoi(count)), {re, im});
  }
  return out;
}

std::vector<ExtremeCase> load_cases() {
  std::ifstream in(std::filesystem::path(TZ_TEST_DATA) / "zephran" / "extreme_reference.txt");
  std::vector<ExtremeCase> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    ExtremeCase c;
    std::string first, separator;
    items >> first;
    c.run = first == "run";
    if (c.run)
      items >> c.name >> c.fnorm >> c.sens >> c.f;
    else
      c.name = first, items >> c.w;
    items >> c.log10_expected >> separator;
    c.roots.single_zeros = read_singles(items);
    c.roots.zero_pairs = read_pairs(items);
    c.roots.single_poles = read_singles(items);
    c.roots.pole_pairs = read_pairs(items);
    cases.push_back(c);
  }
  return cases;
}

/// A record with the classified tables of the case.
Record classified(const RootLists& roots) {
  Record r;
  r.groups.single_zeros = roots.single_zeros;
  for (auto [re, im] : roots.zero_pairs)
    r.groups.zero_pairs.push_back({re, im});
  r.groups.single_poles = roots.single_poles;
  for (auto [re, im] : roots.pole_pairs)
    r.groups.pole_pairs.push_back({re, im});
  return r;
}

/// The RESP text of a case in Hz: each pair written as its two members.
FirstStage stage_of(const ExtremeCase& c) {
  FirstStage s;
  s.type = "B [Analog (Hz)]";
  s.fnorm = s.fsens = c.fnorm;
  s.sens = c.sens;
  for (double z : c.roots.single_zeros)
    s.zeros.push_back({z, 0});
  for (auto [re, im] : c.roots.zero_pairs) {
    s.zeros.push_back({re, im});
    s.zeros.push_back({re, -im});
  }
  for (double p : c.roots.single_poles)
    s.poles.push_back({p, 0});
  for (auto [re, im] : c.roots.pole_pairs) {
    s.poles.push_back({re, im});
    s.poles.push_back({re, -im});
  }
  return s;
}

bool shows_no_number_fault(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.find(" nan") != std::string::npos || line.find(" inf") != std::string::npos ||
        line.find("-inf") != std::string::npos)
      return false;
  return true;
}

TEST(ExtremeValues, RatiosBeyondThePlainProducts) {
  const std::vector<ExtremeCase> cases = load_cases();
  ASSERT_FALSE(cases.empty()) << "extreme_reference.txt is missing";
  for (const ExtremeCase& c : cases) {
    if (c.run)
      continue;
    SCOPED_TRACE(c.name);
    const double ratio = evaluate_response(classified(c.roots), c.w).ratio;
    ASSERT_TRUE(std::isfinite(ratio) && ratio > 0) << ratio;
    EXPECT_NEAR(std::log10(ratio), c.log10_expected, 1e-12);
  }
}

TEST(ExtremeValues, WholeRunsListTheResponse) {
  for (const ExtremeCase& c : load_cases()) {
    if (!c.run)
      continue;
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.write("RESPfiles/x", resp_text(stage_of(c)));
    std::ostringstream f;
    f.precision(17);
    f << c.f << "\n";
    dir.write("frequencies.lst", f.str());
    const RunResult run = run_zephran(run_script("x"));
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(shows_no_number_fault(run.console));
    EXPECT_TRUE(shows_no_number_fault(run.transcript)); // the graph's texts too
    const std::vector<std::string> list = lines_of(dir.read("response.lst"));
    ASSERT_EQ(list.size(), 2u);
    std::istringstream items(list[1]);
    std::string frequency, amplitude;
    items >> frequency >> amplitude;
    // Six significant digits: within 5e-6 of the value.
    EXPECT_NEAR(std::log10(std::stod(amplitude)), c.log10_expected, 3e-6) << list[1];
  }
}

/// The last lines of a run that ended with a message.
std::vector<std::string> tail(const RunResult& run, std::size_t n) {
  if (run.console.size() < n)
    return run.console;
  return {run.console.end() - static_cast<long>(n), run.console.end()};
}

TEST(ExtremeValues, EntriesThatCannotBeComputedAreNamed) {
  FirstStage far_poles; // |H| at 5 Hz is about 1e-600: A0 would be infinite
  far_poles.type = "B";
  far_poles.fnorm = far_poles.fsens = 5;
  far_poles.zeros = {{0, 0}, {0, 0}};
  far_poles.poles = {{-7e300, 7e300}, {-7e300, -7e300}};
  FirstStage huge_sensitivity; // the gain at fsens = 1000 Hz is 2.24e308
  huge_sensitivity.type = "B";
  huge_sensitivity.fsens = 1000;
  huge_sensitivity.sens = 1e308;
  huge_sensitivity.zeros = {{0, 0}, {0, 0}};
  huge_sensitivity.poles = {{-1, 1}, {-1, -1}};
  struct Case {
    const char* name;
    FirstStage stage;
    std::string script;
    std::vector<std::string> message;
  } const cases[] = {
      {"A0 from poles at 7e300",
       far_poles,
       "file RESPfiles/x\ntype\ntype\nkey\n",
       {"",
        " The normalization factor A0 (line B053F07) cannot be computed: the response at "
        "the normalization frequency",
        " 5 Hz lies beyond the range of numbers. STOP."}},
      {"the sensitivity of 1e308 at 1000 Hz, given at fnorm",
       huge_sensitivity,
       "file RESPfiles/x\ntype\ntype\ntype n\nkey\n",
       {"",
        " The sensitivity (line B058F04) cannot be computed: the response at the frequency "
        "of sensitivity",
        " 1000 Hz lies beyond the range of numbers. STOP."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.write("RESPfiles/x", resp_text(c.stage));
    dir.write("frequencies.lst", "1\n");
    const RunResult run = run_zephran(c.script);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(tail(run, c.message.size()), c.message);
    EXPECT_TRUE(shows_no_number_fault(run.console));
    EXPECT_EQ(run.transcript.back(), "end_program");
    EXPECT_EQ(dir.read("response.lst"), "");
  }
}

TEST(ExtremeValues, ANormalizationFrequencyOf1e300IsEvaluated) {
  // At 1e300 Hz the L4C's response is flat: A0 = 1, the high-pass factor 1.
  FirstStage s;
  s.type = "B";
  s.fnorm = 1e300;
  s.fsens = 5;
  s.sens = 276;
  s.zeros = {{0, 0}, {0, 0}};
  s.poles = {{-0.707, 0.7072135}, {-0.707, -0.7072135}};
  WorkDir dir;
  dir.write("RESPfiles/x", resp_text(s));
  dir.write("frequencies.lst", "5\n");
  const RunResult run = run_zephran(run_script("x", "a"));
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(shows_no_number_fault(run.console));
  EXPECT_GE(run.find(" The exact value can be calculated from the poles and zeros and is  A0 =  1"),
            0);
  EXPECT_GE(run.find(" the gain at the normalization frequency, 1E+300 Hz, is 276"), 0);
  EXPECT_EQ(lines_of(dir.read("response.lst")).size(), 2u);
}

TEST(ExtremeValues, AListFrequencyBeyondTheRangeIsNamed) {
  // 99 zeros at 0 and the L4C poles: the gain at 10 kHz is about 1e322.
  FirstStage s;
  s.type = "B";
  s.fnorm = s.fsens = 5;
  s.sens = 276;
  s.zeros.assign(99, {0, 0});
  s.poles = {{-0.707, 0.7072135}, {-0.707, -0.7072135}};
  for (const char* list : {"1\n10000\n", "1e308\n"}) {
    SCOPED_TRACE(list);
    WorkDir dir;
    dir.write("RESPfiles/x", resp_text(s));
    dir.write("frequencies.lst", list);
    dir.write("response.lst", "earlier list\n");
    const RunResult run = run_zephran(run_script("x"));
    ASSERT_EQ(run.status, 0);
    const std::string frequency = std::string(list) == "1e308\n" ? " 1E+308 " : " 10000 ";
    EXPECT_EQ(tail(run, 3), (std::vector<std::string>{
                                "          The response at" + frequency +
                                    "Hz (frequencies.lst) lies beyond the range of numbers",
                                "          response.lst was not written", "          ok? "}));
    EXPECT_EQ(dir.read("response.lst"), "earlier list\n");
  }
}

} // namespace
} // namespace zephran::testing
