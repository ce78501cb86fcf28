#pragma once
/// \file
/// Fixed test signals and a state without a window, shared by the benchmarks.

#include <cmath>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/state.h"

namespace bench {

/// A state on a scripted platform with an empty script and its transform
/// tables filled, as start-up leaves them. The platform outlives the state.
struct HeadlessTealwave {
  platform::scripted::ScriptedPlatform platform{platform::scripted::Script{}, {}};
  tealwave::State state{platform};
  HeadlessTealwave();
};

/// A 256-sample test signal: two sines and a decaying burst, values of order 1.
inline tealwave::Signal test_signal() {
  tealwave::Signal x{};
  for (int n = 0; n < tealwave::signal_length; ++n) {
    const double t = static_cast<double>(n);
    x[n] = std::sin(0.05 * t) + 0.4 * std::cos(0.9 * t + 0.3) +
           (n >= 40 ? 2.0 * std::exp(-(t - 40.0) / 25.0) * std::sin(0.6 * t) : 0.0);
  }
  return x;
}

} // namespace bench
