#pragma once
/// \file
/// What a recording holds once read: channels, each a list of segments of
/// evenly spaced samples separated by gaps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recordings/source.h"
#include "recordings/time.h"

namespace recordings {

/// Evenly spaced samples without a gap.
struct Segment {
  Microseconds start = 0;      ///< time of the first sample
  double interval = 0;         ///< sample interval in seconds (> 0)
  std::vector<double> samples; ///< in the recording's units (counts for miniSEED)

  /// Time of sample i (may lie past the last sample).
  Microseconds time_of(double i) const;
  /// Time just after the last sample: the start plus the count times the interval.
  Microseconds end() const { return time_of(static_cast<double>(samples.size())); }
};

/// One channel of a recording.
struct Trace {
  std::string channel;           ///< "NET.STA.LOC.CHA" (parts may be empty)
  std::string units;             ///< of the samples: "counts", "nm/s", "V", ...
  std::vector<Segment> segments; ///< in time order, none empty
};

/// A whole recording file.
struct Recording {
  std::string format;        ///< "miniSEED" or "SAC"
  std::vector<Trace> traces; ///< one per channel, in the order first met
  /// What could not be read at the end of the file and why; empty when all was read.
  std::string left_out;
  std::uint64_t left_out_from = 0; ///< the first byte left out, when left_out says why
};

/// Reads every sample of a source, or why not (a record that cannot be
/// decoded, a sample that is not finite).
Result<Recording> read_all(Source& source);

/// Reads a whole recording file (a regular file) as read_recording does, or
/// why not (why the file cannot be read, or what is wrong with its content).
Result<Recording> read_recording_file(const std::string& path);

/// Reads a recording from a file's bytes, deciding its format from the
/// content (SAC binary in either byte order, miniSEED 2), or says what is
/// wrong (not a recording, a truncated record, an unknown encoding, samples
/// that are not finite).
Result<Recording> read_recording(const std::string& bytes);

} // namespace recordings
