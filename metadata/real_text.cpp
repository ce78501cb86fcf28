#include "metadata/real_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace metadata {

namespace {

/// value with this many digits after the point, with an exponent or plain.
std::string printed(bool with_exponent, int precision, double value) {
  char buffer[512];
  const int n = with_exponent ? std::snprintf(buffer, sizeof buffer, "%.*e", precision, value)
                              : std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

std::string shortest_real_text(double value) {
  if (value == 0)
    return std::signbit(value) ? "-0" : "0";
  // The fewest significant digits that read back as the same double.
  std::string scientific;
  for (int digits = 1; digits <= 17; ++digits) {
    scientific = printed(true, digits - 1, value);
    if (std::strtod(scientific.c_str(), nullptr) == value)
      break;
  }
  const std::size_t e = scientific.find('e');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  const std::size_t point = scientific.find('.');
  const int digits = static_cast<int>(point == std::string::npos ? 1 : e - point);
  // The same digits in plain notation: as many decimals as they reach below
  // the point (none for an integer, whose digits are then exact).
  const int decimals = digits - 1 - exponent;
  const std::string plain = printed(false, decimals > 0 ? decimals : 0, value);
  return plain.size() <= scientific.size() ? plain : scientific;
}

} // namespace metadata
