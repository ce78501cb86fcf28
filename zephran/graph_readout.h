#pragma once
/// \file
/// What the response graph shows under the pointer, for the window's status
/// line: the frequency from x (100 pixels a decade, 1 Hz at x_of_1hz), and
/// the response there, the gain and the phase that the two curves are drawn
/// from at that frequency, whatever the pointer's height.

#include <string>

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

class GraphReadout final : public platform::PointerReadout {
public:
  /// The response of r, which must outlive the readout; the gain's unit
  /// comes from the record's units.
  explicit GraphReadout(const Record& r);
  /// "f = 0.25 Hz (period 4 s), gain 1234 V/(M/S), phase -0.71 π" inside the
  /// plot area, "" elsewhere: gain_at(r, f) and the phase of the response at
  /// f in units of pi, as the graph draws them.
  std::string describe(double x, double y) const override;

private:
  const Record& record_;
  std::string gain_unit_;
};

} // namespace zephran
