/*
 * Turns a pointer position into a line of text by undoing the graph's x scale and evaluating the
 * response afresh at that frequency. The constructor prepares the gain's unit once, and describe
 * reuses it for each position.
 */
#include "zephran/graph_readout.h"

#include <cmath>
#include <cstdio>

#include "zephran/graph.h"
#include "zephran/response.h"

namespace zephran {

std::string unit_symbol(const std::string& units) {
  const std::size_t start = units.find_first_not_of(' ');
  if (start == std::string::npos)
    return {};
  const std::size_t end = units.find(' ', start);
  return units.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

GraphReadout::GraphReadout(const Record& r) : record_(r) {
  const std::string in = unit_symbol(r.in_units);
  const std::string out = unit_symbol(r.out_units);
  // With either unit missing, gain_unit_ stays empty and describe shows the bare number.
  if (in.empty() || out.empty())
    return;
  // An input unit that is itself a quotient is bracketed: "V" and "M/S" give "V/(M/S)", while "V"
  // and "M" give "V/M".
  gain_unit_ = out + "/" + (in.find('/') != std::string::npos ? "(" + in + ")" : in);
}

namespace {

/// Three significant digits, whole numbers from 1000 to a million written
/// out ("0.251", "4", "1234", "1e+07").
std::string number_words(double v) {
  char text[32];
  // In this range "%.3g" would turn 1234 into "1.23e+03".
  if (std::fabs(v) >= 1000 && std::fabs(v) < 1e6)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

} // namespace

std::string GraphReadout::describe(double x, double y) const {
  if (x < plot_left || x > plot_right || y < plot_top || y > plot_bottom)
    return {};
  // Inverse of the x computed in sweep_point: x = 460 gives 10^(-60 / 100), about 0.251 Hz.
  const double f = std::pow(10.0, (x - x_of_1hz) / pixels_per_decade);
  const Record& r = record_;
  const double gain = gain_at(r, f);
  double phase = evaluate_response(r, r.freq_factor * f).phase / pi;
  if (std::fabs(phase) < 0.005)
    phase = 0; // no "-0.00"
  char phase_text[32];
  std::snprintf(phase_text, sizeof phase_text, "%.2f", phase);
  return "f = " + number_words(f) + " Hz (period " + number_words(1 / f) + " s), gain " +
         number_words(gain) + (gain_unit_.empty() ? "" : " " + gain_unit_) + ", phase " +
         phase_text + " \u03c0";
}

} // namespace zephran
