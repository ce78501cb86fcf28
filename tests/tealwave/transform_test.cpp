/*
 * Checks the in-place 256-point Fourier transform against spectra known in closed form, a stored
 * reference and the symmetry of real signals. Each test gets newly built tables from SetUp, fills
 * the two work arrays, transforms them and reads the result from the same arrays, so input needed
 * later must be kept in a separate Signal. The forward direction is expected unscaled; the inverse
 * must undo it alone, factor 1/256 included.
 */
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

#include "tealwave/dsp/transform.h"

namespace {

/// The tables and the pair of arrays a transform works on.
struct Arrays {
  tealwave::TransformTables tables;
  tealwave::Signal work_re{};
  tealwave::Signal work_im{};
};

struct TransformTest : ::testing::Test {
  Arrays s;
  void SetUp() override { tealwave::make_transform_tables(s.tables); }
  void load_real(const tealwave::Signal& x) {
    s.work_re = x;
    // The transform leaves its imaginary result here, so a second load within one test has to
    // clear it.
    s.work_im.fill(0.0);
  }
};

TEST_F(TransformTest, BitReverseTable) {
  EXPECT_EQ(s.tables.bit_reverse_table[0], 0);
  // Index 1 is 00000001 in eight bits and reads 10000000 = 128 backwards; 3 is 00000011 and gives
  // 11000000 = 192.
  EXPECT_EQ(s.tables.bit_reverse_table[1], 128);
  EXPECT_EQ(s.tables.bit_reverse_table[2], 64);
  EXPECT_EQ(s.tables.bit_reverse_table[3], 192);
  EXPECT_EQ(s.tables.bit_reverse_table[128], 1);
  EXPECT_EQ(s.tables.bit_reverse_table[255], 255);
  for (int i = 0; i < 256; ++i) {
    const int r = s.tables.bit_reverse_table[i];
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 256);
    // Reversing twice gives the index back, which also shows that no value occurs twice in the
    // table.
    EXPECT_EQ(s.tables.bit_reverse_table[r], i) << i;
  }
}

TEST_F(TransformTest, TablesHoldCosineAndSine) {
  EXPECT_DOUBLE_EQ(s.tables.cos_table[0], 1.0);
  // A full turn spans 256 entries, so 64 is a quarter turn, 128 a half and 192 three quarters.
  EXPECT_DOUBLE_EQ(s.tables.sin_table[64], 1.0);
  EXPECT_NEAR(s.tables.cos_table[128], -1.0, 1e-15);
  EXPECT_NEAR(s.tables.sin_table[192], -1.0, 1e-15);
}

TEST_F(TransformTest, ImpulseConstantAndCosine) {
  tealwave::Signal x{};
  x[0] = 1.0;
  load_real(x);
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(s.work_re[k], 1.0, 1e-14) << k;
    EXPECT_NEAR(s.work_im[k], 0.0, 1e-14) << k;
  }

  x.fill(1.0);
  load_real(x);
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  EXPECT_NEAR(s.work_re[0], 256.0, 1e-12);
  for (int k = 1; k < 256; ++k) {
    EXPECT_NEAR(s.work_re[k], 0.0, 1e-12) << k;
    EXPECT_NEAR(s.work_im[k], 0.0, 1e-12) << k;
  }

  for (int n = 0; n < 256; ++n)
    x[n] = std::cos(2 * M_PI * n * 5 / 256.0);
  load_real(x);
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  for (int k = 0; k < 256; ++k) {
    // Five whole cycles split evenly between bin 5 and its mirror 256 - 5 = 251, each with 256 / 2
    // = 128.
    const double expected = (k == 5 || k == 251) ? 128.0 : 0.0;
    EXPECT_NEAR(s.work_re[k], expected, 1e-11) << k;
    EXPECT_NEAR(s.work_im[k], 0.0, 1e-11) << k;
  }
}

TEST_F(TransformTest, AgreesWithNumpyAndRoundTrips) {
  std::ifstream in(std::string(TZ_TEST_DATA) + "/tealwave/transform_reference.txt");
  ASSERT_TRUE(in) << "missing fixture";
  tealwave::Signal x_re{}, x_im{}, X_re{}, X_im{};
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(in >> x_re[i] >> x_im[i] >> X_re[i] >> X_im[i]);
  // Rounding errors grow with the largest bin, so the tolerance does too; a bin near 0 could not
  // meet one relative to itself.
  double peak = 0;
  for (int k = 0; k < 256; ++k)
    peak = std::max(peak, std::hypot(X_re[k], X_im[k]));

  s.work_re = x_re;
  s.work_im = x_im;
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(s.work_re[k], X_re[k], 1e-12 * peak) << k;
    EXPECT_NEAR(s.work_im[k], X_im[k], 1e-12 * peak) << k;
  }

  // Inverse of the spectrum gives the input back, imaginary parts included.
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::inverse, s.tables);
  for (int n = 0; n < 256; ++n) {
    EXPECT_NEAR(s.work_re[n], x_re[n], 1e-14) << n;
    EXPECT_NEAR(s.work_im[n], x_im[n], 1e-14) << n;
  }

  // Inverse then forward gives the spectrum back.
  s.work_re = X_re;
  s.work_im = X_im;
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::inverse, s.tables);
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(s.work_re[k], X_re[k], 1e-12 * peak) << k;
    EXPECT_NEAR(s.work_im[k], X_im[k], 1e-12 * peak) << k;
  }
}

TEST_F(TransformTest, RealSignalHasConjugateSymmetricSpectrum) {
  tealwave::Signal x{};
  for (int n = 0; n < 256; ++n)
    x[n] = std::sin(0.37 * n * n) + 0.01 * n;
  load_real(x);
  tealwave::fourier_transform(s.work_re, s.work_im, tealwave::Direction::forward, s.tables);
  // Bins 0 and 128 are their own mirrors, so their imaginary parts must vanish; the loop pairs the
  // others, from 1 with 255 to 127 with 129.
  EXPECT_NEAR(s.work_im[0], 0.0, 1e-12);
  EXPECT_NEAR(s.work_im[128], 0.0, 1e-12);
  for (int k = 1; k < 128; ++k) {
    EXPECT_NEAR(s.work_re[256 - k], s.work_re[k], 1e-12) << k;
    EXPECT_NEAR(s.work_im[256 - k], -s.work_im[k], 1e-12) << k;
  }
}

} // namespace
