/*
 * Cuts a unit's text into name and description with the case kept, and compares names through one
 * upper-case key.
 */
#include "metadata/units.h"

#include <algorithm>
#include <cctype>

#include "metadata/numbers.h"

namespace metadata {

Units read_units(std::string_view written) {
  Units u;
  // The blanks belong to the separator, so a hyphen inside a name does not split it: "A-B - C"
  // gives "A-B" and "C".
  const std::size_t dash = written.find(" - ");
  if (dash == std::string_view::npos) {
    const bool dash_at_end = !written.empty() && written.back() == '-';
    u.name = std::string(trim(dash_at_end ? written.substr(0, written.size() - 1) : written));
  } else {
    u.name = std::string(trim(written.substr(0, dash)));
    u.description = std::string(trim(written.substr(dash + 3)));
  }
  return u;
}

std::string unit_symbol(std::string_view written) {
  const std::string name = read_units(written).name;
  return name.substr(0, name.find_first_of(" \t"));
}

std::string unit_key(std::string_view name) {
  std::string key(name);
  // The unsigned char parameter matters: std::toupper is undefined for negative char values.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

bool same_unit(std::string_view a, std::string_view b) { return unit_key(a) == unit_key(b); }

bool is_counts(std::string_view name) {
  // Nothing is trimmed here, so " COUNTS" does not match.
  const std::string key = unit_key(name);
  return key == "COUNTS" || key == "COUNT";
}

} // namespace metadata
