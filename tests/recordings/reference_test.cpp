// Windows and samples against an independent decoding (NumPy on the SAC files
// and the 64-bit float miniSEED record, SciPy's zero-phase Butterworth for the
// step and the low-pass), made by tests/data/recordings/make_recording_references.py. The
// windows go through the signal file text and are read back by Tealwave's own
// reader, so they are compared at the precision written.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "recordings/signal_text.h"
#include "recordings/window.h"
#include "recordings_fixture.h"
#include "tealwave/shell/signal_file.h"

namespace {

using namespace recordings_test;

struct Reference {
  std::string name, file, args, start;
  std::vector<double> values;
};

std::vector<Reference> references() {
  std::ifstream in(test_data / "recording_references.txt");
  std::vector<Reference> all;
  std::string word;
  while (in >> word) {
    Reference r;
    std::size_t count = 0;
    in >> r.name >> word >> r.file >> word >> std::ws;
    std::getline(in, r.args);
    in >> word >> r.start >> word >> count;
    r.values.resize(count);
    for (double& v : r.values)
      in >> v;
    all.push_back(r);
  }
  return all;
}

fs::path file_of(const Reference& r) {
  return fs::exists(test_data / r.file) ? test_data / r.file : waveforms / r.file;
}

recordings::WindowChoice choice_of(const std::string& args) {
  recordings::WindowChoice c;
  std::istringstream words(args);
  std::string word;
  while (words >> word) {
    if (word == "--at-peak")
      c.at_peak = true;
    else if (word == "--step")
      words >> c.step;
    else if (word == "--lowpass")
      words >> c.lowpass_hz;
    else if (word == "--start") {
      std::string value;
      words >> value;
      c.start = value;
    }
  }
  return c;
}

double peak_of(const std::vector<double>& v) {
  double p = 0;
  for (double x : v)
    p = std::max(p, std::fabs(x));
  return p;
}

TEST(References, TheTableIsThere) {
  const auto all = references();
  ASSERT_GE(all.size(), 10u) << "recording_references.txt is missing or cut short";
  for (const Reference& r : all)
    EXPECT_FALSE(r.values.empty()) << r.name;
}

TEST(References, WholeTracesEqualTheIndependentDecoding) {
  REQUIRE_WAVEFORMS();
  for (const Reference& r : references()) {
    if (r.args != "samples")
      continue;
    const Read got = read(bytes_of(file_of(r)));
    ASSERT_TRUE(got.ok) << r.name << ": " << got.error;
    ASSERT_EQ(got.recording.traces.size(), 1u) << r.name;
    const auto& segments = got.recording.traces[0].segments;
    ASSERT_EQ(segments.size(), 1u) << r.name;
    EXPECT_EQ(recordings::iso_text(segments[0].start), r.start) << r.name;
    EXPECT_EQ(segments[0].samples, r.values) << r.name; // floats widen exactly
  }
}

TEST(References, WindowsEqualTheIndependentDecodingAsWritten) {
  REQUIRE_WAVEFORMS();
  int compared = 0;
  for (const Reference& r : references()) {
    if (r.args == "samples")
      continue;
    const Read got = read(bytes_of(file_of(r)));
    ASSERT_TRUE(got.ok) << r.name << ": " << got.error;
    const recordings::WindowChoice choice = choice_of(r.args == "-" ? "" : r.args);
    const auto cut = recordings::cut_window(got.recording, choice);
    ASSERT_TRUE(cut) << r.name << ": " << cut.error();
    const recordings::Window& w = *cut;
    EXPECT_EQ(recordings::iso_text(w.start), r.start) << r.name;
    const std::string text = recordings::signal_file_text(w, got.recording.format, r.file, {});
    const auto parsed = tealwave::parse_signal_text(text);
    ASSERT_TRUE(parsed) << r.name << ": " << parsed.error();
    const tealwave::SignalText& back = *parsed;
    EXPECT_EQ(back.text_items.at(1), "start " + r.start + " UTC") << r.name;
    const double peak = peak_of(r.values);
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      const double expected = r.values[i];
      // Nine significant digits written; the low-pass is held to a millionth
      // of the window's peak (it agrees far closer, to the ends of the window).
      const bool filtered = choice.step > 1 || choice.lowpass_hz > 0;
      const double tolerance =
          filtered ? 1e-6 * peak : 5.0001e-9 * std::fabs(expected) + 1e-12 * peak;
      ASSERT_NEAR(back.samples[i], expected, tolerance) << r.name << " value " << i;
    }
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

} // namespace
