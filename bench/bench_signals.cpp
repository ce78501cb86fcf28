#include "bench/bench_signals.h"

#include "tealwave/spectral/transform.h"

namespace bench {

HeadlessTealwave::HeadlessTealwave() { tealwave::make_transform_tables(state); }

} // namespace bench
