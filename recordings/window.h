#pragma once
/// \file
/// The 256 samples of one channel that become a signal file: where the
/// window lies, the low-pass and thinning of --step, and the mean removed.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "recordings/source.h"
#include "recordings/trace.h"

namespace recordings {

/// Number of samples in a window: the length of a signal.
inline constexpr int window_samples = 256;
/// Order of the Butterworth low-pass run before thinning out.
inline constexpr int lowpass_order = 10;
/// The low-pass corner as a fraction of the sampling rate after thinning:
/// below its Nyquist frequency (0.5), so nothing folds back.
inline constexpr double lowpass_corner = 0.4;
/// Order of the Butterworth low-pass that --lowpass asks for: gentle, so that
/// it rings little before a sharp onset.
inline constexpr int smoothing_order = 4;
/// Largest step accepted.
inline constexpr int largest_step = 10000;

/// Where the window lies and how it is sampled.
struct WindowChoice {
  std::string channel;              ///< "NET.STA.LOC.CHA"; empty: the only channel
  std::optional<std::string> start; ///< an ISO time, or seconds after the first sample
  bool at_peak = false;             ///< centred on the largest deviation from the mean
  int step = 1;                     ///< every step-th sample after the low-pass (>= 1)
  double lowpass_hz = 0;            ///< a zero-phase low-pass first, at this corner; 0: none
};

/// A cut window.
struct Window {
  std::string channel;
  std::string units;          ///< of the values, as in the trace
  Microseconds start = 0;     ///< time of the first value
  double interval = 0;        ///< seconds between values (the step times the recording's)
  double source_interval = 0; ///< the recording's sample interval in seconds
  int step = 1;
  double corner_hz = 0;    ///< the low-pass corner in Hz when step > 1
  double smoothing_hz = 0; ///< the corner of the low-pass asked for; 0: none
  bool at_peak = false;
  Microseconds peak = 0;      ///< time of the largest value when at_peak
  double mean = 0;            ///< removed from the values
  std::vector<double> values; ///< window_samples values, mean removed
};

/// Cuts the window out of the recording: from the start, or centred on the
/// sample that lies farthest from its segment's mean (moved inside the
/// segment near its ends), or else from the first sample. The low-pass asked
/// for, then that of the step, run over the segment first. A message when the
/// channel is missing or ambiguous, the start is neither an ISO time nor a
/// decimal number of seconds or lies outside the data, the window crosses a
/// gap or runs past the end, or a record it needs cannot be decoded.
///
/// Only the records the window needs are decoded: those of the window, or
/// with a low-pass those of its segment; --at-peak decodes the channel once
/// for each segment's mean and each record's extremes and then the record of
/// the peak again (with a low-pass it filters each segment whole).
Result<Window> cut_window(Source& source, const WindowChoice& choice);

/// The same for a recording in memory.
Result<Window> cut_window(const Recording& r, const WindowChoice& choice);

} // namespace recordings
