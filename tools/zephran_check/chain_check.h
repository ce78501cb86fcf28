#pragma once
/// \file
/// The checks that lie across a channel epoch's whole response chain (its
/// sensor stage is checked in check.h):
///
/// - chain-vs-sensitivity (error): |chain| at the overall sensitivity's
///   frequency differs from the stated value by more than the tolerance;
/// - chain-not-evaluated (note): a stage cannot be evaluated (a polynomial,
///   analogue coefficients, a response list that does not reach the
///   frequency), so the whole chain is not;
/// - decimation-vs-sample-rate (error): the rate after the last decimation
///   stage is not the channel's sample rate;
/// - sensitivity-above-nyquist (error): the sensitivity's frequency lies
///   above half the channel's sample rate;
/// - sensitivity-not-flat (note): the sensitivity's frequency lies where the
///   response is not flat: |chain| at 0.95 f or at f / 0.95 differs from
///   |chain| at f by more than 1 %;
/// - stage-gain-off (error): a stage other than a checked Laplace sensor
///   stage whose transfer function's amplitude at its own gain frequency is
///   not 1 within the tolerance, so its stated gain is not its response
///   there;
/// - fir-gain-off (error): a FIR stage (or digital coefficients without
///   denominators) whose coefficients do not sum to 1 within the tolerance:
///   its amplitude at 0 Hz is not its stated gain;
/// - stage-units (error): a stage's input units are not the output units of
///   the stage before it (names compared without regard to case, empty names
///   not compared).

#include <string>

#include "metadata/channel.h"
#include "tools/zephran_check/check.h"

namespace zephran_check {

/// Adds the findings of c's whole chain to r and sets r.chain_amplitude,
/// r.chain_phase (degrees) and r.chain_rate. tolerance is the largest accepted relative difference.
void check_chain(ChannelReport& r, const metadata::ChannelEpoch& c, double tolerance);

/// True for the code of a finding check_chain gives.
bool is_chain_code(const std::string& code);

} // namespace zephran_check
