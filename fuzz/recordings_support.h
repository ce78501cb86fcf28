#pragma once
// Shared by the recording harnesses: everything the cutting tool does with a
// recording once read, on every channel, so that no path goes untried.
#include <string>

#include "recordings/signal_text.h"
#include "recordings/trace.h"
#include "recordings/window.h"

namespace fuzz_support {

inline void cut_every_way(const recordings::Recording& r) {
  for (const recordings::Trace& t : r.traces) {
    recordings::WindowChoice choices[4];
    choices[1].at_peak = true;
    choices[2].step = 3;
    choices[3].start = "2.5";
    choices[3].step = 2;
    for (recordings::WindowChoice& c : choices) {
      c.channel = t.channel;
      if (const auto w = recordings::cut_window(r, c))
        (void)recordings::signal_file_text(*w, r.format, "input", {});
    }
  }
}

} // namespace fuzz_support
