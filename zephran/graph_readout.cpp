#include "zephran/graph_readout.h"

#include <cmath>
#include <cstdio>

#include "zephran/graph.h"

namespace zephran {

std::string unit_symbol(const std::string& units) {
  const std::size_t start = units.find_first_not_of(' ');
  if (start == std::string::npos)
    return {};
  const std::size_t end = units.find(' ', start);
  return units.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

GraphReadout::GraphReadout(int level_offset, const Record& r) : level_offset_(level_offset) {
  const std::string in = unit_symbol(r.in_units);
  const std::string out = unit_symbol(r.out_units);
  if (in.empty() || out.empty())
    return;
  gain_unit_ = out + "/" + (in.find('/') != std::string::npos ? "(" + in + ")" : in);
}

std::string GraphReadout::describe(double x, double y) const {
  if (x < plot_left || x > plot_right || y < plot_top || y > plot_bottom)
    return {};
  const double log_f = (x - x_of_1hz) / pixels_per_decade;
  const double f = std::pow(10.0, log_f);
  const double log_gain = (plot_bottom - y) / pixels_per_decade - level_offset_;
  const double phase = (plot_top - y) / pixels_per_pi + 0.0; // no "-0.00" at the top edge
  char text[200];
  std::snprintf(text, sizeof text, "f = %.4g Hz (period %.4g s), gain %.4g%s%s, phase %.2f \u03c0",
                f, 1.0 / f, std::pow(10.0, log_gain), gain_unit_.empty() ? "" : " ",
                gain_unit_.c_str(), phase);
  return text;
}

} // namespace zephran
