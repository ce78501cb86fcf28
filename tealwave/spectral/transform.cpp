/*
 * Transforms 256 complex samples in place, in eight butterfly stages followed by a reordering. The
 * cosines, sines and output order come from tables, so make_transform_tables must have run first,
 * with sample_count at 256.
 */
#include "tealwave/spectral/transform.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace tealwave {

void make_transform_tables(State& s) {
  const int n_count = s.sample_count;
  const double w = 6.283185307179586 / n_count;
  for (int i = 0; i < n_count; ++i) {
    s.cos_table[i] = std::cos(static_cast<double>(i) * w);
    s.sin_table[i] = std::sin(static_cast<double>(i) * w);
    // Reverses the bits of i: the highest place value is taken off r while the lowest is added to
    // j. For i = 6 of 256, the 4 adds 32 and the 2 adds 64, so j = 96.
    int j = 0;
    int n = n_count;
    int r = i;
    for (int b = 1; b <= n_count / 2; b *= 2) {
      n /= 2;
      if (r >= n) {
        r -= n;
        j += b;
      }
    }
    s.bit_reverse_table[i] = j;
  }
}

void fourier_transform(State& s, double direction) {
  // The length is fixed (signal_length = 2^sample_exponent), so the loop
  // bounds are constants and the twiddle index wraps with a mask; the
  // results are those of the general loops.
  constexpr int n = signal_length;
  constexpr int exponent = 8;
  static_assert(n == 1 << exponent, "the transform length is a power of two");
  double* re = s.work_re.data();
  double* im = s.work_im.data();
  const double* cos_t = s.cos_table.data();
  const double* sin_t = s.sin_table.data();
  const bool inverse = direction > 0;

  int groups = 1;
  for (int stage = 1; stage <= exponent; ++stage) {
    const int step = inverse ? groups : -groups;
    const int span = n / groups;
    const int half = span / 2;
    for (int j = 0; j < half; ++j) {
      // Adding n before the mask keeps a backward index inside the table: step -2 with j = 3 gives
      // 250, the conjugate of entry 6.
      const int t = (step * j + n) & (n - 1);
      const double c = cos_t[t];
      const double si = sin_t[t];
      for (int g = 0; g < groups; ++g) {
        const int p = j + g * span;
        const int q = p + half;
        // Both differences are taken before re[p] and im[p] are overwritten with the sums.
        const double d_re = re[p] - re[q];
        const double d_im = im[p] - im[q];
        re[p] += re[q];
        im[p] += im[q];
        re[q] = c * d_re - si * d_im;
        im[q] = si * d_re + c * d_im;
      }
    }
    groups *= 2;
  }

  const std::int32_t* reverse = s.bit_reverse_table.data();
  for (int i = 0; i < n; ++i) {
    const int r = reverse[i];
    // Swaps each pair once; without this test the second visit would swap it back.
    if (r > i) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }

  if (direction == 1.0) {
    const double c = 1.0 / n;
    for (int i = 0; i < n; ++i) {
      re[i] *= c;
      im[i] *= c;
    }
  }
}

} // namespace tealwave
