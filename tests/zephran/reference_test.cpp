// Zephran against SciPy: the exact A0, the gain at the normalization
// frequency and every line of response.lst, for real RESP files and a
// fixture of our own (tests/data/zephran/reference.txt, made by
// make_reference.py beside it).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/normalization.h"
#include "zephran/pole_zero.h"
#include "zephran/record.h"
#include "zephran/resp_reader.h"
#include "zephran/response.h"
#include "zephran_run.h"

namespace zephran::testing {
namespace {

namespace fs = std::filesystem;

const fs::path data_dir = fs::path(TZ_TEST_DATA) / "zephran";

struct Point {
  double f = 0, amplitude = 0, phase = 0;
};

// One file with one answer to the normalization question, and the values expected for that pair.
// The same file can stand in several cases with different answers.
struct ReferenceCase {
  std::string name, where, file, answer;
  double a0_exact = 0, w_norm = 0, sens_norm = 0;
  std::vector<Point> points;

  fs::path path() const {
    // Any value of where other than "real" leads to the fixtures in data_dir.
    return where == "real" ? fs::path(TZ_REAL_DATA) / "resp" / file : data_dir / file;
  }
};

// Each line begins with a tag. A "case" line opens a new case and the other known tags fill the
// latest one, so they must come after a case line: back() on an empty vector is undefined. If the
// file cannot be opened, the list is empty, which the tests catch by the number of cases they have
// seen.
std::vector<ReferenceCase> load_reference() {
  std::ifstream in(data_dir / "reference.txt");
  std::vector<ReferenceCase> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    std::string tag;
    items >> tag;
    if (tag == "case") {
      cases.emplace_back();
      items >> cases.back().name >> cases.back().where >> cases.back().file >> cases.back().answer;
    } else if (tag == "a0_exact") {
      items >> cases.back().a0_exact;
    } else if (tag == "w_norm") {
      items >> cases.back().w_norm;
    } else if (tag == "sens_norm") {
      items >> cases.back().sens_norm;
    } else if (tag == "point") {
      Point p;
      items >> p.f >> p.amplitude >> p.phase;
      cases.back().points.push_back(p);
    }
  }
  return cases;
}

/// Half a unit in the sixth significant digit of x.
double half_unit_of_six_digits(double x) {
  // For 23.5488 the logarithm rounds down to 1, the sixth digit is worth 10^(1 - 5) = 0.0001, and
  // the result is 0.00005. For 0 the result would be 0, so a zero amplitude is compared on its own
  // below.
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 5);
}

/// A record after reading, interpretation and normalization of a file.
Record evaluated(const fs::path& path, const std::string& answer) {
  // The third entry carries the answer on the normalization; the others just move the program on.
  platform::scripted::ScriptedPlatform p(
      platform::scripted::Script::from("type\ntype\ntype " + answer + "\ntype\n"), {});
  Record r;
  r.resp_path = path.string();
  // The order matters: the later steps work on what the earlier ones have left in the record.
  platform::scripted::run_program(p, [&](platform::Platform& pl) {
    read_resp_file(pl, r);
    interpret_poles_and_zeros(pl, r);
    normalize_and_ask(pl, r);
  });
  // Leftover entries would mean that fewer questions were asked than expected, and that the answer
  // may have gone to the wrong one.
  EXPECT_EQ(p.remaining_lines(), 0u);
  return r;
}

TEST(Reference, FullPrecisionAgreesWithScipy) {
  const std::vector<ReferenceCase> cases = load_reference();
  ASSERT_GE(cases.size(), 6u);
  double worst_amplitude = 0, worst_phase = 0, worst_a0 = 0;
  int checked = 0;
  for (const ReferenceCase& c : cases) {
    // A missing file fails the test but lets the remaining cases run.
    if (!fs::exists(c.path())) {
      ADD_FAILURE() << "real data file missing: " << c.path();
      continue;
    }
    SCOPED_TRACE(c.name + " " + c.answer);
    const Record r = evaluated(c.path(), c.answer);
    worst_a0 = std::max(worst_a0, std::fabs(r.a0_exact / c.a0_exact - 1));
    EXPECT_NEAR(r.a0_exact, c.a0_exact, 1e-12 * c.a0_exact);
    // Tighter than the other bounds: 1e-15 is a few units in the last place of a double, room for
    // the rounding of a unit conversion and little more.
    EXPECT_NEAR(r.w_norm, c.w_norm, 1e-15 * c.w_norm);
    EXPECT_NEAR(r.sens_norm, c.sens_norm, 1e-12 * c.sens_norm);
    for (const Point& pt : c.points) {
      const ResponseValue v = evaluate_response(r, r.freq_factor * pt.f);
      // The ratio lacks both a0 and the gain, so they are multiplied in here to match the
      // reference amplitude.
      const double amplitude = r.a0 * r.sens_norm * v.ratio;
      // The tolerance scales with the amplitude, so a reference of 0 asks for exactly 0.
      EXPECT_NEAR(amplitude, pt.amplitude, 1e-12 * pt.amplitude) << "f = " << pt.f;
      EXPECT_NEAR(v.phase, pt.phase, 1e-12) << "f = " << pt.f;
      // A zero reference has no relative difference; the division is skipped. The worst values are
      // printed for information and decide nothing.
      if (pt.amplitude > 0)
        worst_amplitude = std::max(worst_amplitude, std::fabs(amplitude / pt.amplitude - 1));
      worst_phase = std::max(worst_phase, std::fabs(v.phase - pt.phase));
    }
    ++checked;
  }
  std::cout << "cases " << checked << ", largest relative difference: a0 " << worst_a0
            << ", amplitude " << worst_amplitude << "; phase difference " << worst_phase
            << " rad\n";
  EXPECT_GT(checked, 0);
}

TEST(Reference, PrintedA0AndResponseListAgreeToTheirDigits) {
  int checked = 0;
  for (const ReferenceCase& c : load_reference()) {
    if (!fs::exists(c.path())) {
      ADD_FAILURE() << "real data file missing: " << c.path();
      continue;
    }
    SCOPED_TRACE(c.name + " " + c.answer);
    WorkDir dir;
    dir.copy_resp(c.path());
    fs::copy_file(data_dir / "frequencies.lst", dir.root() / "frequencies.lst");
    const RunResult run = run_zephran(run_script(c.file, c.answer));
    ASSERT_EQ(run.status, 0);

    const std::string a0_label =
        " The exact value can be calculated from the poles and zeros and is  A0 = ";
    const auto a0_line = std::find_if(run.console.begin(), run.console.end(),
                                      [&](auto& l) { return l.rfind(a0_label, 0) == 0; });
    ASSERT_NE(a0_line, run.console.end());
    // strtod skips blanks after the label and stops at the end of the number, so whatever follows
    // it does no harm.
    const double printed_a0 = std::strtod(a0_line->c_str() + a0_label.size(), nullptr);
    // Correct rounding to six digits is off by at most half a unit; the factor leaves room for the
    // binary rounding of the comparison itself.
    EXPECT_LE(std::fabs(printed_a0 - c.a0_exact), half_unit_of_six_digits(c.a0_exact) * 1.000001)
        << *a0_line;

    const std::vector<std::string> lines = lines_of(dir.read("response.lst"));
    // One header line, then one line per point. Points and lines are matched by position, so
    // frequencies.lst must hold the reference frequencies in the same order.
    ASSERT_EQ(lines.size(), c.points.size() + 1);
    EXPECT_EQ(lines[0], "frequency     amplitude     phase in rad");
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      const Point& pt = c.points[k];
      std::istringstream fields(lines[k + 1]);
      std::string f, amplitude, phase, extra;
      fields >> f >> amplitude >> phase;
      EXPECT_FALSE(fields >> extra) << lines[k + 1];
      // The list gives frequencies to six decimals, so the reference is rounded the same way
      // before comparing.
      EXPECT_DOUBLE_EQ(std::strtod(f.c_str(), nullptr), std::round(pt.f * 1e6) / 1e6);
      const double a = std::strtod(amplitude.c_str(), nullptr);
      if (pt.amplitude == 0)
        EXPECT_EQ(amplitude, "0") << lines[k + 1];
      else
        EXPECT_LE(std::fabs(a - pt.amplitude), half_unit_of_six_digits(pt.amplitude) * 1.000001)
            << lines[k + 1];
      // The phase has six decimals whatever its size, so its bound is a fixed half unit, 5e-7,
      // plus a little slack.
      EXPECT_LE(std::fabs(std::strtod(phase.c_str(), nullptr) - pt.phase), 5.000001e-7)
          << lines[k + 1];
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

} // namespace
} // namespace zephran::testing
