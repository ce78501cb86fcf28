/*
 * Answers simple questions about stage kinds and channel epochs: a display name, a frequency
 * factor, the dotted code and the sensor stage.
 */
#include "metadata/channel.h"

#include <numbers>

namespace metadata {

const char* stage_kind_name(StageKind kind) {
  switch (kind) {
  case StageKind::laplace_rad:
    return "Laplace (rad/s)";
  case StageKind::laplace_hz:
    return "Laplace (Hz)";
  case StageKind::analog_other:
    return "analog";
  case StageKind::digital:
    return "digital";
  case StageKind::polynomial:
    return "polynomial";
  case StageKind::response_list:
    return "response list";
  case StageKind::coefficients:
    return "coefficients";
  case StageKind::fir:
    return "FIR";
  case StageKind::unknown:
    return "unknown type";
  case StageKind::none:
    // Falls to the return after the switch, which also serves a value outside the enumeration.
    break;
  }
  return "gain only";
}

double frequency_factor(StageKind kind) {
  return kind == StageKind::laplace_rad ? 2 * std::numbers::pi : 1;
}

std::string ChannelEpoch::id() const {
  return network + "." + station + "." + location + "." + channel;
}

const Stage* ChannelEpoch::sensor_stage() const {
  // The first match in file order wins over a later duplicate; the pointer holds only while stages
  // is unchanged.
  for (const Stage& s : stages) {
    if (s.number == 1)
      return &s;
  }
  return stages.empty() ? nullptr : &stages.front();
}

} // namespace metadata
