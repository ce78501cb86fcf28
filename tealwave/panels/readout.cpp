/*
 * Turns a pointer position into one line of text. The height picks a row or is checked against the
 * frame, the horizontal position is rounded to an index, and the value comes from the curve kept
 * in s.shown at that index. A failed step ends in an empty string. The State is only read, so the
 * text follows the layout and curves as they are at the call.
 */
#include "tealwave/panels/readout.h"

#include <cmath>
#include <string>

#include "base/number_text.h"
#include "tealwave/panels/panels.h"

namespace tealwave {

namespace {

using base::significant;

/// A sample value as the readout shows it: four significant digits, never "-0".
std::string value_words(double v) { return significant(v == 0 ? 0.0 : v, 4); }

/// "sample 12 (of 256)", then the time from time zero where it is not the
/// sample's index, and in seconds where the signal file states its interval
/// (", t = 12 samples = 6 s", ", t = 6 s").
std::string sample_words(const State& s, int sample, int zero_sample) {
  std::string words =
      "sample " + std::to_string(sample) + " (of " + std::to_string(signal_length) + ")";
  // Negative before time zero: with zero_sample 128 and an interval of 0.5, sample 12 gives ", t =
  // -116 samples = -58 s".
  const int time = sample - zero_sample;
  const bool seconds = s.sample_interval > 0;
  if (zero_sample != 0)
    words += ", t = " + std::to_string(time) + " samples";
  if (seconds)
    words += std::string(zero_sample != 0 ? " = " : ", t = ") +
             significant(time * s.sample_interval, 6) + " s";
  return words;
}

struct RowArea {
  PanelRow row;
  int top;
  int bottom;
};

/// The row whose plot area holds y, or false.
bool row_at(const State& s, double y, RowArea& area) {
  // Both edges belong to a plot area; if two areas met, the upper row would win.
  const RowArea rows[] = {
      {PanelRow::input, s.input_plot_top, s.input_plot_bottom},
      {PanelRow::filter, s.filter_plot_top, s.filter_plot_bottom},
      {PanelRow::output, s.output_plot_top, s.output_plot_bottom},
  };
  for (const RowArea& r : rows) {
    if (y >= r.top && y <= r.bottom) {
      area = r;
      return true;
    }
  }
  return false;
}

/// The nearest whole index of a position on an axis starting at origin with
/// step pixels an index; false outside 0..last.
bool index_at(double x, double origin, double step, int last, int& index) {
  // Floor after adding a half rounds halves up, also below zero: origin 10, step 2 and x 13 give
  // 1.5, so index 2. The index is written even when the result is false, and step must not be
  // zero.
  index = static_cast<int>(std::floor((x - origin) / step + 0.5));
  return index >= 0 && index <= last;
}

const ShownCurve& time_curve(const State& s, PanelRow row) {
  return s.shown.time[static_cast<std::size_t>(row)];
}

const ShownCurve& spectrum_curve(const State& s, PanelRow row) {
  return s.shown.spectrum[static_cast<std::size_t>(row)];
}

std::string time_words(const State& s, double x, PanelRow row) {
  const ShownCurve& curve = time_curve(s, row);
  int sample = 0;
  // Dividing by 2.0 keeps the half pixel of an odd scale: scale 3 puts samples 1.5 pixels apart.
  if (!curve.drawn || x < s.time_left || x > s.time_right ||
      !index_at(x, s.time_origin, s.scale / 2.0, signal_length - 1, sample))
    return {};
  return sample_words(s, sample, curve.zero_sample) + ", value " +
         value_words(curve.values[static_cast<std::size_t>(sample)]);
}

std::string spectrum_words(const State& s, double x, PanelRow row) {
  const ShownCurve& curve = spectrum_curve(s, row);
  int line = 0;
  if (!curve.drawn || x < s.freq_left || x > s.freq_right ||
      !index_at(x, s.freq_origin, s.scale, half_length, line))
    return {};
  const double frequency = static_cast<double>(line) / signal_length;
  const double dt = s.sample_interval;
  std::string words = "frequency " + significant(frequency, 4) + " cycles/sample";
  if (dt > 0)
    words += " = " + significant(frequency / dt, 4) + " Hz";
  if (line == 0) {
    words += " (constant)";
  } else {
    words += " (period " + significant(1.0 / frequency, 3) + " samples";
    if (dt > 0)
      words += " = " + significant(dt / frequency, 3) + " s";
    words += ")";
  }
  return words + ", amplitude " + value_words(curve.values[static_cast<std::size_t>(line)]);
}

} // namespace

std::string describe_panels(const State& s, double x, double y) {
  RowArea area{};
  // A scale of zero would make the index step zero, so it is refused before any position is used.
  if (s.scale <= 0 || !row_at(s, y, area))
    return {};
  if (x <= s.column_split)
    return time_words(s, x, area.row);
  return spectrum_words(s, x, area.row);
}

std::string describe_bands(const State& s, double x, double y) {
  const int k = s.scale;
  int sample = 0;
  // The right edge lies one step past the last sample; from half a step beyond sample 255 the
  // index rounds to 256 and index_at refuses it.
  if (k <= 0 || y < s.frame_top || y > s.frame_bottom || x < s.zoom_left ||
      x > s.zoom_left + 256 * k || !index_at(x, s.zoom_left, k, signal_length - 1, sample))
    return {};
  // Indexed by band number, so the order must match s.shown.band and each band needs a name.
  const char* const names[] = {"input", "output", "reference"};
  std::string values;
  for (std::size_t band = 0; band < s.shown.band.size(); ++band) {
    const ShownCurve& curve = s.shown.band[band];
    if (!curve.drawn)
      continue;
    values += std::string(values.empty() ? ": " : ", ") + names[band] + " " +
              value_words(curve.values[static_cast<std::size_t>(sample)]);
  }
  if (values.empty())
    return {};
  return sample_words(s, sample, 0) + values;
}

std::string PanelReadout::describe(double x, double y) const {
  return bands_ ? describe_bands(state_, x, y) : describe_panels(state_, x, y);
}

} // namespace tealwave
