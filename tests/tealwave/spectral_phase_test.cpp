/*
 * Checks two spectral steps on 256-point signals: giving a spectrum minimum-delay phase, and
 * turning a drawn amplitude spectrum into a filter. The first is compared with reference cases
 * read from a text file and with inputs whose result is known in closed form. The second is driven
 * through the shared state: a test sets the phase choice, builds the filter, then inspects the
 * spectrum and response left in that state.
 */
#include <cmath>
#include <complex>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

#include "fixture.h"
#include "tealwave/dsp/minimum_delay.h"
#include "tealwave/spectral/phase.h"

namespace {

using tealwave::Signal;
using tealwave_test::Scene;

struct MinimumDelayCase {
  Signal in_re{}, in_im{}, out_re{}, out_im{};
};

std::map<std::string, MinimumDelayCase> load_reference() {
  std::ifstream in(std::string(TZ_TEST_DATA) + "/tealwave/minimum_delay_reference.txt");
  std::map<std::string, MinimumDelayCase> cases;
  MinimumDelayCase* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "case") {
      std::string name;
      words >> name;
      // Map nodes stay put when later cases are inserted, so this pointer remains valid until the
      // next case line replaces it.
      current = &cases[name];
      continue;
    }
    int k = 0;
    double re = 0, im = 0;
    words >> k >> re >> im;
    // Values before the first case line, or with an index outside 0 to 255, are dropped rather
    // than written out of bounds.
    if (!current || k < 0 || k > 255)
      continue;
    (tag == "in" ? current->in_re : current->out_re)[k] = re;
    (tag == "in" ? current->in_im : current->out_im)[k] = im;
  }
  return cases;
}

struct MinimumDelay : ::testing::Test {
  Scene scene;
  // Bound to a member of scene, so scene has to be declared first.
  tealwave::State& s = scene.s;
  Signal work_re{}; ///< the spectrum made minimum delay in place
  Signal work_im{};
  void run(const Signal& re, const Signal& im) {
    work_re = re;
    work_im = im;
    tealwave::make_minimum_delay(work_re, work_im, s.tables);
  }
};

TEST_F(MinimumDelay, AgreesWithTheCepstralReference) {
  const auto cases = load_reference();
  // A file that cannot be opened gives an empty map; without this count the loop below would pass
  // having checked nothing.
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& [name, c] : cases) {
    run(c.in_re, c.in_im);
    double worst = 0;
    for (int k = 0; k < 256; ++k) {
      const std::complex<double> got(work_re[k], work_im[k]);
      const std::complex<double> want(c.out_re[k], c.out_im[k]);
      // The error is relative to each bin, so weak bins are held to the same precision as strong
      // ones.
      worst = std::max(worst, std::abs(got - want) / std::abs(want));
    }
    EXPECT_LT(worst, 1e-9) << name;
  }
}

TEST_F(MinimumDelay, FlatAmplitudeIsAScaledImpulse) {
  Signal flat;
  flat.fill(2.5);
  run(flat, Signal{});
  for (int k = 0; k < 256; ++k) {
    // The logarithm of a constant amplitude is constant, which leaves no phase to add: 2.5 stays
    // real in each bin.
    EXPECT_NEAR(work_re[k], 2.5, 1e-12) << k;
    EXPECT_NEAR(work_im[k], 0, 1e-12) << k;
  }
}

TEST_F(MinimumDelay, BandKeepsItsAmplitudeOverTheFloor) {
  Signal band{};
  for (int k = 20; k <= 60; ++k)
    band[k] = 100;
  run(band, Signal{});
  for (int k = 0; k < 256; ++k) {
    const bool in_band = (k >= 20 && k <= 60) || (k >= 196 && k <= 236);
    const double amplitude = std::hypot(work_re[k], work_im[k]);
    // Empty bins are raised to 1e-5 of the peak power: 100 * sqrt(1e-5) is about 0.316.
    EXPECT_NEAR(amplitude, in_band ? 100 : 100 * std::sqrt(1e-5), 1e-9) << k;
  }
  // Conjugate symmetric: the inverse transform is real.
  for (int k = 1; k < 128; ++k) {
    // Bins 0 and 128 are their own mirrors, so the loop leaves them out.
    EXPECT_NEAR(work_re[256 - k], work_re[k], 1e-9) << k;
    EXPECT_NEAR(work_im[256 - k], -work_im[k], 1e-9) << k;
  }
  // Works in place: the spectrum is gone afterwards, so the checks on it come first.
  tealwave::fourier_transform(work_re, work_im, tealwave::Direction::inverse, s.tables);
  double largest_im = 0;
  for (double v : work_im)
    largest_im = std::max(largest_im, std::fabs(v));
  EXPECT_LT(largest_im, 1e-10);
}

TEST_F(MinimumDelay, IgnoresTheUpperHalfAndUsesBothParts) {
  Signal re{}, im{};
  for (int k = 0; k <= 128; ++k) {
    re[k] = 1 + std::cos(0.07 * k);
    im[k] = 0.5 * std::sin(0.11 * k);
  }
  run(re, im);
  // Copied because the second run overwrites the work arrays.
  const Signal from_complex_re = work_re, from_complex_im = work_im;

  // The same amplitudes as a real spectrum, with garbage above 128.
  Signal amp{};
  for (int k = 0; k <= 128; ++k)
    amp[k] = std::hypot(re[k], im[k]);
  for (int k = 129; k < 256; ++k)
    amp[k] = 1e6 * k;
  Signal junk_im{};
  junk_im[200] = -7;
  run(amp, junk_im);
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(work_re[k], from_complex_re[k], 1e-12) << k;
    EXPECT_NEAR(work_im[k], from_complex_im[k], 1e-12) << k;
  }
}

TEST_F(MinimumDelay, ZeroAmplitudeGivesTheZeroFilter) {
  Signal re{}, im{};
  re[200] = 5; // above 128: not read
  run(re, im);
  for (int k = 0; k < 256; ++k) {
    // Exact comparison also catches a NaN, which the logarithm of a zero amplitude could otherwise
    // bring in.
    ASSERT_EQ(work_re[k], 0) << k;
    ASSERT_EQ(work_im[k], 0) << k;
  }
}

struct SpectrumFilter : ::testing::Test {
  Scene scene;
  tealwave::State& s = scene.s;
  Signal drawn{};
  void SetUp() override {
    for (int k = 20; k <= 60; ++k)
      drawn[k] = 100;
    drawn[128] = 7;
    drawn[200] = 55; // overwritten by the mirror
  }
};

TEST_F(SpectrumFilter, ZeroPhaseIsRealAndItsResponseEven) {
  s.phase_choice = tealwave::PhaseChoice::zero_phase;
  tealwave::build_spectrum_filter(s, drawn);
  for (int k = 0; k < 256; ++k) {
    const int m = k == 0 ? 0 : 256 - k;
    // For k = 200 the mirror is 56, inside the band, so 100 is expected and not the 55 drawn
    // there.
    const double want = (m >= 20 && m <= 60) || (k >= 20 && k <= 60) ? 100 : (k == 128 ? 7 : 0);
    EXPECT_EQ(s.filter_spectrum_re[k], want) << k;
    EXPECT_EQ(s.filter_spectrum_im[k], 0) << k;
  }
  for (int n = 1; n < 256; ++n)
    EXPECT_NEAR(s.filter_response[n], s.filter_response[256 - n], 1e-12) << n;
  // The response's spectrum is the drawn amplitude.
  Signal re{};
  Signal im{};
  tealwave::real_spectrum(s.filter_response, re, im, s.tables);
  for (int k = 0; k < 256; ++k)
    EXPECT_NEAR(re[k], s.filter_spectrum_re[k], 1e-10) << k;
}

TEST_F(SpectrumFilter, MinimumDelayStartsAtTimeZeroAndIsNotSymmetric) {
  // Must be set before the build, which takes its phase from the state.
  s.phase_choice = tealwave::PhaseChoice::minimum_delay;
  tealwave::build_spectrum_filter(s, drawn);
  double asymmetry = 0, energy_first_half = 0, energy = 0;
  for (int n = 0; n < 256; ++n) {
    // Sample 0 has no partner; its mirror index, 256, would lie past the end.
    if (n > 0)
      asymmetry = std::max(asymmetry, std::fabs(s.filter_response[n] - s.filter_response[256 - n]));
    energy += s.filter_response[n] * s.filter_response[n];
    // Sums samples 0 to 63, the first quarter of the response.
    if (n < 64)
      energy_first_half += s.filter_response[n] * s.filter_response[n];
  }
  EXPECT_GT(asymmetry, 1.0);
  EXPECT_GT(energy_first_half, 0.9 * energy); // gathered early
  for (int k = 20; k <= 60; ++k)
    EXPECT_NEAR(std::hypot(s.filter_spectrum_re[k], s.filter_spectrum_im[k]), 100, 1e-9) << k;
}

} // namespace
