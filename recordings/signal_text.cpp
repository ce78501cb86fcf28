#include "recordings/signal_text.h"

#include <cstdio>

namespace recordings {
namespace {

/// v with the given number of significant digits, in the shortest of the
/// plain and the exponent form.
std::string number(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

std::string ordinal(int n) {
  const int tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : n % 10 == 1              ? "st"
                       : n % 10 == 2              ? "nd"
                       : n % 10 == 3              ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

std::string lowpass_line(int order, double corner_hz) {
  return "after a zero-phase Butterworth low-pass of order " + std::to_string(order) + " at " +
         number(corner_hz, 6) + " Hz\n";
}

std::string units_line(const Window& w, const Scaling& s) {
  const std::string mean = number(w.mean, 9);
  if (s.sensitivity == 0)
    return w.units + " minus the mean " + mean;
  return s.units + " at " + number(s.frequency_hz, 6) + " Hz: (counts - " + mean + ") / " +
         number(s.sensitivity, 6);
}

} // namespace

std::string signal_file_text(const Window& w, const std::string& format,
                             const std::string& source_name, const Scaling& scaling) {
  const double divisor = scaling.sensitivity == 0 ? 1.0 : scaling.sensitivity;
  std::string text;
  for (double v : w.values)
    text += number(v / divisor, 9) + "\n";
  text += w.channel + "\n";
  text += "start " + iso_text(w.start) + " UTC\n";
  if (w.at_peak)
    text += "centred on the largest value at " + iso_text(w.peak) + "\n";
  text += "interval " + number(w.interval, 6) + " s";
  if (w.step > 1)
    text += ": every " + ordinal(w.step) + " sample of " + number(w.source_interval, 6) + " s";
  text += "\n";
  if (w.smoothing_hz > 0)
    text += lowpass_line(smoothing_order, w.smoothing_hz);
  if (w.step > 1)
    text += lowpass_line(lowpass_order, w.corner_hz);
  text += units_line(w, scaling) + "\n";
  text += "from " + source_name + " (" + format + ")\n";
  return text;
}

} // namespace recordings
