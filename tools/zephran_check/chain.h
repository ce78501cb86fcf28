#pragma once
/// \file
/// The whole response chain of a channel epoch at one frequency: every stage
/// evaluated and multiplied with its gain, and the sample rates through the
/// decimation stages.
///
/// A stage's response at f (Hz): Laplace poles and zeros A0 prod(s - z) /
/// prod(s - p) at s = j freq_factor f; digital poles and zeros the same at
/// z = exp(j 2 pi f / rate); digital coefficients and FIR filters
/// sum(b_k z^-k) / sum(a_k z^-k) (FIR: symmetric halves written out in
/// full); a response list interpolated between its rows, the amplitude
/// linearly in log amplitude over log frequency and the phase linearly over
/// frequency (outside its first and last frequency it is not evaluated); a
/// stage with a transfer function of none of these (gain only) counts as 1.
/// The rate of a digital stage is its decimation input rate, or the rate out
/// of the stages before it. Polynomials, analogue coefficients and stages of
/// unknown or other types are not evaluated. The same code evaluates the
/// channels of both formats (RESP and StationXML deliver the same stages).

#include <complex>
#include <limits>
#include <string>

#include "metadata/channel.h"

namespace zephran_check {

/// The response of a stage or of the chain at one frequency.
struct ChainValue {
  /// Why it cannot be evaluated ("stage 3 is a response list"), "" when it can.
  std::string not_evaluated;
  std::complex<double> value; ///< output units per input unit, gains included
};

/// The stage's transfer function at f, without its gain; rate is the sample
/// rate into the stage when it has no decimation of its own (0: none).
ChainValue stage_response(const metadata::Stage& s, double f, double rate);

/// The product of every stage's response and gain at f (Hz).
ChainValue chain_response(const metadata::ChannelEpoch& c, double f);

/// Stage numbers first to last (both included) of a chain; the whole chain
/// by default.
struct StageRange {
  int first = std::numeric_limits<int>::min();
  int last = std::numeric_limits<int>::max();
};

/// The product of the responses and gains at f (Hz) of the stages numbered
/// within range; the stages before it still set the sample rate. Not
/// evaluated when no stage lies within the range.
ChainValue chain_response(const metadata::ChannelEpoch& c, double f, StageRange range);

/// The sample rate after the last decimation stage (its input rate over its
/// factor) and that stage's number; rate 0 when no stage decimates.
struct ChainRate {
  double rate = 0;
  const metadata::Stage* last = nullptr;
};
ChainRate chain_output_rate(const metadata::ChannelEpoch& c);

} // namespace zephran_check
