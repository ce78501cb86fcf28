/*
 * Turns a pointer position into one line of text: the constructor settles the gain's unit once,
 * and describe evaluates the referenced record's response afresh on every call.
 */
#include "zephran/graph_readout.h"

#include <cmath>

#include "base/number_text.h"
#include "metadata/units.h"
#include "zephran/graph.h"
#include "zephran/response.h"

namespace zephran {

GraphReadout::GraphReadout(const Record& r) : record_(r) {
  const std::string in = metadata::unit_symbol(r.in_units);
  const std::string out = metadata::unit_symbol(r.out_units);
  if (in.empty() || out.empty())
    return;
  // A compound input is bracketed so that the quotient stays unambiguous: V/(M/S), not V/M/S.
  gain_unit_ = out + "/" + (in.find('/') != std::string::npos ? "(" + in + ")" : in);
}

std::string GraphReadout::describe(double x, double y) const {
  if (x < plot_left || x > plot_right || y < plot_top || y > plot_bottom)
    return {};
  // x is a double, so the division keeps fractions: x = 320 gives 10^-2 = 0.01 Hz.
  const double f = std::pow(10.0, (x - x_of_1hz) / pixels_per_decade);
  const Record& r = record_;
  const double gain = gain_at(r, f);
  double phase = evaluate_response(r, r.freq_factor * f).phase / pi;
  if (std::fabs(phase) < 0.005)
    phase = 0; // no "-0.00"
  using base::short_number;
  return "f = " + short_number(f) + " Hz (period " + short_number(1 / f) + " s), gain " +
         short_number(gain) + (gain_unit_.empty() ? "" : " " + gain_unit_) + ", phase " +
         base::fixed(phase, 2) + " \u03c0";
}

} // namespace zephran
