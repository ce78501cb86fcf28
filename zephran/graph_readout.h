#pragma once
/// \file
/// The pointer over the response graph in its units, for the window's status
/// line: the frequency from x (100 pixels a decade, 1 Hz at x_of_1hz), the
/// gain from y on the amplitude axis (100 pixels a decade, shifted by the
/// graph's level offset) and the phase from y on the phase axis (0 at the
/// top edge, minus pi every 100 pixels down).

#include <string>

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// The short name of a unit as a RESP file gives it: "M/S" of
/// "M/S - Velocity in Meters Per Second".
std::string unit_symbol(const std::string& units);

class GraphReadout final : public platform::PointerReadout {
public:
  /// level_offset: the decades the drawing added to log10 gain
  /// (level_offset_for); the gain's unit comes from the record's units.
  GraphReadout(int level_offset, const Record& r);
  /// "f = 0.25 Hz (period 4 s), gain 1234 V/(M/S), phase -0.71 π" inside the
  /// plot area, "" elsewhere.
  std::string describe(double x, double y) const override;

private:
  int level_offset_;
  std::string gain_unit_;
};

} // namespace zephran
