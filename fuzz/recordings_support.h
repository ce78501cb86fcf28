#pragma once
// Shared by the recording harnesses: everything the cutting tool does with a
// recording once read, on every channel, so that no path goes untried.
#include <memory>
#include <string>
#include <vector>

#include "recordings/signal_text.h"
#include "recordings/trace.h"
#include "recordings/window.h"

namespace fuzz_support {

/// The windows tried on every channel.
inline std::vector<recordings::WindowChoice> choices_for(const std::string& channel) {
  std::vector<recordings::WindowChoice> choices(5);
  choices[1].at_peak = true;
  choices[2].step = 3;
  choices[3].start = "2.5";
  choices[3].step = 2;
  choices[4].start = "30";
  for (recordings::WindowChoice& c : choices)
    c.channel = channel;
  return choices;
}

inline void cut_every_way(const recordings::Recording& r) {
  for (const recordings::Trace& t : r.traces)
    for (const recordings::WindowChoice& c : choices_for(t.channel))
      if (const auto w = recordings::cut_window(r, c))
        (void)recordings::signal_file_text(*w, r.format, "input", {});
}

/// Cuts every window as the tool does, decoding only what each needs, and
/// stops the run when a window differs from the one cut from the whole
/// recording read at once.
inline void cut_as_the_tool_does(const std::string& bytes) {
  const auto opened = recordings::open_recording(bytes);
  if (!opened)
    return;
  recordings::Source& source = **opened;
  const auto whole = recordings::read_all(source);
  for (const recordings::TraceShape& t : source.traces)
    for (const recordings::WindowChoice& c : choices_for(t.channel)) {
      const auto part = recordings::cut_window(source, c);
      if (!whole)
        continue;
      const auto all = recordings::cut_window(*whole, c);
      if (part.ok() != all.ok() || (part && part->values != all->values) ||
          (!part && part.error() != all.error()))
        __builtin_trap();
    }
}

} // namespace fuzz_support
