#include "tealwave/panels/readout.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tealwave/panels/panels.h"

namespace tealwave {

namespace {

/// v with two decimals ("0.42", "-1.00").
std::string fixed2(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

/// v with at most digits significant digits ("0.125", "85.3").
std::string significant(double v, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

std::string sample_words(int sample, double value) {
  return "sample " + std::to_string(sample) + " (of " + std::to_string(signal_length) +
         "), value " + fixed2(value);
}

struct RowArea {
  PanelRow row;
  int top;
  int bottom;
};

/// The row whose plot area holds y, or false.
bool row_at(const State& s, double y, RowArea& area) {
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
  index = static_cast<int>(std::floor((x - origin) / step + 0.5));
  return index >= 0 && index <= last;
}

std::string time_words(const State& s, double x, double y, const RowArea& area) {
  int sample = 0;
  if (x < s.time_left || x > s.time_right ||
      !index_at(x, s.time_origin, s.scale / 2.0, signal_length - 1, sample))
    return {};
  const double middle = (area.top + area.bottom) / 2;
  const double value = (middle - y) / (double{measure::time_peak} * s.scale);
  return sample_words(sample, value) + " of the panel's peak";
}

std::string spectrum_words(const State& s, double x, double y, const RowArea& area) {
  int line = 0;
  if (x < s.freq_left || x > s.freq_right ||
      !index_at(x, s.freq_origin, s.scale, half_length, line))
    return {};
  const double base = area.bottom - measure::spectrum_base * s.scale;
  const double amplitude = (base - y) / (double{measure::spectrum_peak} * s.scale);
  const double frequency = static_cast<double>(line) / signal_length;
  const std::string period =
      line == 0 ? " (constant)" : " = period " + significant(1.0 / frequency, 3) + " samples";
  return "frequency " + significant(frequency, 4) + " cycles/sample" + period + ", amplitude " +
         fixed2(amplitude) + " of the peak";
}

} // namespace

std::string describe_panels(const State& s, double x, double y) {
  RowArea area{};
  if (s.scale <= 0 || !row_at(s, y, area))
    return {};
  if (x <= s.column_split)
    return time_words(s, x, y, area);
  return spectrum_words(s, x, y, area);
}

std::string describe_bands(const State& s, double x, double y) {
  const int k = s.scale;
  int sample = 0;
  if (k <= 0 || x < s.zoom_left || x > s.zoom_left + 256 * k ||
      !index_at(x, s.zoom_left, k, signal_length - 1, sample))
    return {};
  struct Band {
    const char* name;
    PanelRow row;
  };
  const Band bands[] = {
      {"input", PanelRow::input}, {"output", PanelRow::filter}, {"reference", PanelRow::output}};
  for (const Band& band : bands) {
    const double base = band_base_y(s, band.row);
    const double value = (base - y) / (double{measure::band_peak} * k);
    if (std::fabs(value) <= 1)
      return std::string(band.name) + ": " + sample_words(sample, value) + " of the peak";
  }
  return {};
}

std::string PanelReadout::describe(double x, double y) const {
  return bands_ ? describe_bands(state_, x, y) : describe_panels(state_, x, y);
}

} // namespace tealwave
