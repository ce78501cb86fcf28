#include "recordings/signal_text.h"

#include <cmath>

#include "base/number_text.h"

namespace recordings {
namespace {

/// v with the given number of significant digits, in the shortest of the
/// plain and the exponent form.
std::string number(double v, int digits) { return base::significant(v, digits); }

/// A text for a line of the file: a comma would split the line into two
/// text items, and a line end or other control byte would break it, so
/// commas become semicolons and control bytes question marks.
std::string line_text(std::string s) {
  for (char& c : s) {
    if (c == ',')
      c = ';';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  }
  return s;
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
    return line_text(w.units) + " minus the mean " + mean;
  return line_text(s.units) + " at " + number(s.frequency_hz, 6) + " Hz: (counts - " + mean +
         ") / " + number(s.sensitivity, 6);
}

} // namespace

bool values_fit(const Window& w, const Scaling& scaling) {
  const double divisor = scaling.sensitivity == 0 ? 1.0 : scaling.sensitivity;
  for (double v : w.values)
    if (!(std::fabs(v / divisor) <= largest_signal_value))
      return false;
  return true;
}

std::string signal_file_text(const Window& w, const std::string& format,
                             const std::string& source_name, const Scaling& scaling) {
  const double divisor = scaling.sensitivity == 0 ? 1.0 : scaling.sensitivity;
  std::string text;
  for (double v : w.values)
    text += number(v / divisor, 9) + "\n";
  text += line_text(w.channel) + "\n";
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
  text += "from " + line_text(source_name) + " (" + line_text(format) + ")\n";
  return text;
}

} // namespace recordings
