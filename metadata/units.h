#pragma once
/// \file
/// Unit names as RESP and StationXML files write them: the one reading of a
/// unit's text shared by the readers, Zephran, zephran-check and the
/// recordings. A name is compared without regard to case ("M/S" and "m/s"
/// are one unit); what a unit means is left to those who use it.

#include <string>
#include <string_view>

namespace metadata {

/// Units of a stage or of the sensitivity: the name as written ("M/S",
/// "COUNTS") and its description, both possibly empty.
struct Units {
  std::string name;
  std::string description;
};

/// The units of a RESP units line's value: "M/S - Velocity in Meters Per
/// Second" is the name "M/S" and that description; without " - " all of it
/// is the name (a dash at its end dropped: "COUNTS-" is "COUNTS"). Blanks
/// around either are dropped.
Units read_units(std::string_view written);

/// The short name of a unit's text: the first word of its name ("M/S" of
/// "  M/S - Velocity"), "" for a text of blanks.
std::string unit_symbol(std::string_view written);

/// The name in capitals, the form units are told apart in ("M/S**2").
std::string unit_key(std::string_view name);

/// True when a and b name the same unit (equal but for case).
bool same_unit(std::string_view a, std::string_view b);

/// True when name is digital counts ("COUNTS" or "COUNT", any case).
bool is_counts(std::string_view name);

} // namespace metadata
