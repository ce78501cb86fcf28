// The 256-point transform against FFTW's transform of the same length and
// layout, measured in the same run.
//
// Every variant transforms in place, as fourier_transform does. A transform
// applied to its own output grows (forward, x16 in rms) or shrinks (inverse)
// the values, so the input is restored every restore_period iterations; the
// restore costs about 1/64 of a 4 kB copy per iteration in every variant.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <complex>

#include "bench/bench_signals.h"
#include "tealwave/dsp/transform.h"

namespace {

constexpr int n_points = tealwave::signal_length;
constexpr int restore_period = 64;

/// Signal and spectrum of the test signal as work arrays.
struct Inputs {
  tealwave::Signal time_re = bench::test_signal();
  tealwave::Signal time_im{};
  tealwave::Signal freq_re{};
  tealwave::Signal freq_im{};
  Inputs() {
    bench::HeadlessTealwave h;
    freq_re = time_re;
    freq_im = time_im;
    tealwave::fourier_transform(freq_re, freq_im, tealwave::Direction::forward, h.state.tables);
  }
};

const Inputs& inputs() {
  static const Inputs in;
  return in;
}

void run_tealwave(benchmark::State& bs, tealwave::Direction direction) {
  bench::HeadlessTealwave h;
  tealwave::State& s = h.state;
  const bool forward = direction == tealwave::Direction::forward;
  const tealwave::Signal& re0 = forward ? inputs().time_re : inputs().freq_re;
  const tealwave::Signal& im0 = forward ? inputs().time_im : inputs().freq_im;
  tealwave::Signal work_re{}, work_im{};
  int count = 0;
  for (auto _ : bs) {
    if (count-- == 0) {
      work_re = re0;
      work_im = im0;
      count = restore_period - 1;
    }
    tealwave::fourier_transform(work_re, work_im, direction, s.tables);
    benchmark::DoNotOptimize(work_re.data());
    benchmark::DoNotOptimize(work_im.data());
    benchmark::ClobberMemory();
  }
  bs.SetItemsProcessed(bs.iterations() * n_points);
}

void BM_fourier_transform_forward(benchmark::State& bs) {
  run_tealwave(bs, tealwave::Direction::forward);
}
void BM_fourier_transform_inverse(benchmark::State& bs) {
  run_tealwave(bs, tealwave::Direction::inverse);
}

/// Split real and imaginary arrays (the layout of work_re/work_im), planned
/// once with FFTW_PATIENT for an in-place transform. The inverse is planned
/// with real and imaginary parts exchanged (FFTW's way to the opposite sign)
/// and followed by the 1/256 scaling that fourier_transform applies, so both
/// compute the same result.
struct SplitPlan {
  double* re = nullptr;
  double* im = nullptr;
  fftw_plan forward = nullptr;
  fftw_plan inverse = nullptr;
  SplitPlan() {
    re = fftw_alloc_real(n_points);
    im = fftw_alloc_real(n_points);
    fftw_iodim dim{n_points, 1, 1};
    forward = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_PATIENT);
    inverse = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, im, re, im, re, FFTW_PATIENT);
  }
};

SplitPlan& split_plan() {
  static SplitPlan p; // planned once, outside every timed loop
  return p;
}

void run_fftw_split(benchmark::State& bs, bool inverse) {
  SplitPlan& p = split_plan();
  const tealwave::Signal& re0 = inverse ? inputs().freq_re : inputs().time_re;
  const tealwave::Signal& im0 = inverse ? inputs().freq_im : inputs().time_im;
  int count = 0;
  for (auto _ : bs) {
    if (count-- == 0) {
      std::copy(re0.begin(), re0.end(), p.re);
      std::copy(im0.begin(), im0.end(), p.im);
      count = restore_period - 1;
    }
    if (inverse) {
      fftw_execute(p.inverse);
      const double c = 1.0 / n_points;
      for (int i = 0; i < n_points; ++i) {
        p.re[i] *= c;
        p.im[i] *= c;
      }
    } else {
      fftw_execute(p.forward);
    }
    benchmark::DoNotOptimize(p.re);
    benchmark::DoNotOptimize(p.im);
    benchmark::ClobberMemory();
  }
  bs.SetItemsProcessed(bs.iterations() * n_points);
}

void BM_fftw_split_forward(benchmark::State& bs) { run_fftw_split(bs, false); }
void BM_fftw_split_inverse(benchmark::State& bs) { run_fftw_split(bs, true); }

/// FFTW's own interleaved complex layout, in place, FFTW_PATIENT: its best
/// case, for reference.
void BM_fftw_interleaved_forward(benchmark::State& bs) {
  static fftw_complex* data = fftw_alloc_complex(n_points);
  static const fftw_plan plan = fftw_plan_dft_1d(n_points, data, data, FFTW_FORWARD, FFTW_PATIENT);
  const Inputs& in = inputs();
  int count = 0;
  for (auto _ : bs) {
    if (count-- == 0) {
      for (int i = 0; i < n_points; ++i) {
        data[i][0] = in.time_re[i];
        data[i][1] = in.time_im[i];
      }
      count = restore_period - 1;
    }
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  bs.SetItemsProcessed(bs.iterations() * n_points);
}

/// The check that the FFTW plan computes the same transform: the largest
/// difference between the two forward spectra, reported as a counter.
void BM_fftw_split_agreement(benchmark::State& bs) {
  SplitPlan& p = split_plan();
  double worst = 0;
  for (auto _ : bs) {
    std::copy(inputs().time_re.begin(), inputs().time_re.end(), p.re);
    std::copy(inputs().time_im.begin(), inputs().time_im.end(), p.im);
    fftw_execute(p.forward);
    worst = 0;
    for (int i = 0; i < n_points; ++i)
      worst = std::max(worst, std::abs(std::complex<double>(p.re[i] - inputs().freq_re[i],
                                                            p.im[i] - inputs().freq_im[i])));
  }
  bs.counters["max_difference"] = worst;
  if (!(worst < 1e-9))
    bs.SkipWithError("FFTW and fourier_transform disagree");
}

} // namespace

BENCHMARK(BM_fourier_transform_forward);
BENCHMARK(BM_fourier_transform_inverse);
BENCHMARK(BM_fftw_split_forward);
BENCHMARK(BM_fftw_split_inverse);
BENCHMARK(BM_fftw_interleaved_forward);
BENCHMARK(BM_fftw_split_agreement)->Iterations(1);
