/*
 * Computes the 256-point transform and its inverse from precomputed tables. make_transform_tables
 * must run first, since default tables hold only zeros. fourier_transform works through eight
 * butterfly stages, reorders the result and scales the inverse; real_spectrum and
 * signal_of_spectrum copy their input into the output arrays and transform it there.
 */
#include "tealwave/dsp/transform.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace tealwave {

void make_transform_tables(TransformTables& tables) {
  constexpr int n_count = signal_length;
  const double w = 2.0 * std::numbers::pi / n_count;
  for (int i = 0; i < n_count; ++i) {
    tables.cos_table[i] = std::cos(static_cast<double>(i) * w);
    tables.sin_table[i] = std::sin(static_cast<double>(i) * w);
    // Takes the bits of i from the highest down while b climbs from the lowest: i = 6 gives up 4
    // and 2, which add 32 and 64, so j = 96.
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
    tables.bit_reverse_table[i] = j;
  }
}

void fourier_transform(Signal& re_array, Signal& im_array, Direction direction,
                       const TransformTables& tables) {
  // The length is fixed (2^8), so the loop bounds are constants and the
  // twiddle index wraps with a mask; the results are those of the general
  // loops.
  constexpr int n = signal_length;
  constexpr int exponent = 8;
  static_assert(n == 1 << exponent, "the transform length is a power of two");
  double* re = re_array.data();
  double* im = im_array.data();
  const double* cos_t = tables.cos_table.data();
  const double* sin_t = tables.sin_table.data();
  const bool inverse = direction == Direction::inverse;

  int groups = 1;
  for (int stage = 1; stage <= exponent; ++stage) {
    const int step = inverse ? groups : -groups;
    const int span = n / groups;
    const int half = span / 2;
    for (int j = 0; j < half; ++j) {
      // Adding n keeps the index positive in the forward direction, where step is negative: in the
      // first stage j = 1 gives 255, the conjugate of entry 1.
      const int t = (step * j + n) & (n - 1);
      const double c = cos_t[t];
      const double si = sin_t[t];
      for (int g = 0; g < groups; ++g) {
        const int p = j + g * span;
        const int q = p + half;
        // The differences must be taken before the sums overwrite element p.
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

  const std::int32_t* reverse = tables.bit_reverse_table.data();
  for (int i = 0; i < n; ++i) {
    const int r = reverse[i];
    // Swapping only when r > i exchanges each pair once; a second swap would undo it.
    if (r > i) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }

  if (inverse) {
    const double c = 1.0 / n;
    for (int i = 0; i < n; ++i) {
      re[i] *= c;
      im[i] *= c;
    }
  }
}

void real_spectrum(const Signal& signal, Signal& re, Signal& im, const TransformTables& tables) {
  re = signal;
  im.fill(0.0);
  fourier_transform(re, im, Direction::forward, tables);
}

void signal_of_spectrum(const Signal& re, const Signal& im, Signal& signal, Signal& scratch_im,
                        const TransformTables& tables) {
  // This writes signal before im is read, so the two must be different arrays.
  signal = re;
  scratch_im = im;
  fourier_transform(signal, scratch_im, Direction::inverse, tables);
}

} // namespace tealwave
