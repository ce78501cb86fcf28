/*
 * Fills the headless state's transform tables during construction.
 */
#include "bench/bench_signals.h"

#include "tealwave/dsp/transform.h"

namespace bench {

// Runs after platform, then state, are constructed.
HeadlessTealwave::HeadlessTealwave() { tealwave::make_transform_tables(state.tables); }

} // namespace bench
