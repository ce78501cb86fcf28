// Tealwave's filter constructions without a window: the minimum-delay
// spectrum, one run of the recursion, and the numerical steps of a whole
// recursive filter action.

#include <benchmark/benchmark.h>

#include "bench/bench_signals.h"
#include "tealwave/dsp/minimum_delay.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/dsp/transform.h"
#include "tealwave/filters/recursive_dialogue.h"

namespace {

using tealwave::State;

/// A second-order low-pass with corner period 20 samples and damping 0.7, as
/// the dialogue leaves it (periods pre-warped), with its coefficients.
void choose_lp2(State& s) {
  s.filter_type_name = "lp2";
  s.recursive.code = tealwave::FilterCode::low_pass_2;
  s.recursive.corner_period = tealwave::prewarp_period(20.0);
  s.recursive.old_corner_period = tealwave::prewarp_period(12.0);
  s.recursive.damping = 0.7;
  s.recursive.old_damping = 0.7;
  s.coefficients = tealwave::compute_recursive_coefficients(s.recursive);
}

/// The spectrum of a drawn impulse response (a two-sided wavelet), as the
/// drawn entry hands it to make_minimum_delay.
void drawn_response_spectrum(const State& s, tealwave::Signal& re, tealwave::Signal& im) {
  tealwave::clear_array(re);
  tealwave::clear_array(im);
  const double wavelet[] = {12, 30, 55, 80, 55, 30, 12, -10, -25, -10};
  for (int i = 0; i < 10; ++i)
    re[(i - 4 + tealwave::signal_length) % tealwave::signal_length] = wavelet[i];
  tealwave::fourier_transform(re, im, tealwave::Direction::forward, s.tables);
}

void BM_make_minimum_delay(benchmark::State& bs) {
  bench::HeadlessTealwave h;
  State& s = h.state;
  tealwave::Signal re{}, im{};
  drawn_response_spectrum(s, re, im);
  tealwave::Signal work_re{}, work_im{};
  for (auto _ : bs) {
    work_re = re; // the caller's copy into its work arrays
    work_im = im;
    tealwave::make_minimum_delay(work_re, work_im, s.tables);
    benchmark::DoNotOptimize(work_re.data());
    benchmark::DoNotOptimize(work_im.data());
    benchmark::ClobberMemory();
  }
}

void BM_apply_recursion(benchmark::State& bs) {
  bench::HeadlessTealwave h;
  State& s = h.state;
  choose_lp2(s);
  const tealwave::Signal in = bench::test_signal();
  tealwave::Signal out{};
  for (auto _ : bs) {
    tealwave::apply_recursion(s.coefficients, in, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bs.SetItemsProcessed(bs.iterations() * tealwave::signal_length);
}

/// What a recursive filter action computes once the dialogue has answered,
/// without drawing: coefficients, impulse response, its spectrum, the
/// recursion over the input and the spectrum of the output, in the order and
/// through arrays as the controller uses them. The plots are left out.
void BM_recursive_filter_action_numerics(benchmark::State& bs) {
  bench::HeadlessTealwave h;
  State& s = h.state;
  s.input_signal = bench::test_signal();
  choose_lp2(s);
  tealwave::Signal work_re{}, work_im{};
  for (auto _ : bs) {
    s.coefficients = tealwave::compute_recursive_coefficients(s.recursive);
    tealwave::Signal impulse{};
    impulse[0] = 1.0;
    tealwave::apply_recursion(s.coefficients, impulse, s.filter_response);
    tealwave::real_spectrum(s.filter_response, work_re, work_im, s.tables);
    tealwave::apply_recursion(s.coefficients, s.input_signal, s.output_signal);
    tealwave::clear_array(work_re);
    work_im = s.output_signal;
    tealwave::fourier_transform(work_re, work_im, tealwave::Direction::forward, s.tables);
    benchmark::DoNotOptimize(work_re.data());
    benchmark::DoNotOptimize(s.output_signal.data());
    benchmark::ClobberMemory();
  }
}

} // namespace

BENCHMARK(BM_make_minimum_delay);
BENCHMARK(BM_apply_recursion);
BENCHMARK(BM_recursive_filter_action_numerics);
