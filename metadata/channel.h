#pragma once
/// \file
/// One channel epoch of station metadata as the readers deliver it: codes,
/// dates, sensor, the stages of its response and the overall sensitivity.
/// The same value comes from a StationXML channel and from a RESP channel
/// block, so everything after the reading is the same for both.

#include <cstddef>
#include <string>
#include <vector>

#include "metadata/units.h"

namespace metadata {

/// What a stage's transfer function is.
enum class StageKind {
  none,          ///< a stage without any transfer function element (gain only)
  laplace_rad,   ///< poles and zeros, Laplace transform in rad/s
  laplace_hz,    ///< poles and zeros, Laplace transform in Hz
  analog_other,  ///< poles and zeros of an analogue type that is neither (RESP type C)
  digital,       ///< poles and zeros of a digital (z-transform) filter
  unknown,       ///< poles and zeros of a transfer function type of no known meaning
  polynomial,    ///< polynomial response
  response_list, ///< table of amplitude and phase
  coefficients,  ///< numerator and denominator coefficients
  fir,           ///< FIR filter coefficients
};

/// Name of a stage kind for messages and reports: "Laplace (rad/s)",
/// "Laplace (Hz)", "analog", "digital", "polynomial", "response list",
/// "coefficients", "FIR", "unknown type", "gain only".
const char* stage_kind_name(StageKind kind);

/// A zero or pole, in the unit of its stage (rad/s or Hz).
struct Root {
  double re = 0;
  double im = 0;
};

/// One row of a response list: the stage's response at one frequency.
struct ResponsePoint {
  double frequency = 0; ///< Hz
  double amplitude = 0; ///< output units per input unit
  double phase = 0;     ///< degrees
};

/// One stage of a response.
struct Stage {
  int number = 0; ///< stage number as written (1 = the sensor)
  StageKind kind = StageKind::none;
  std::string transfer_type; ///< the type as written ("LAPLACE (HERTZ)", "A [...]")
  Units input, output;
  bool has_normalization = false;
  double normalization_factor = 0;    ///< A0 as stated
  double normalization_frequency = 0; ///< Hz
  std::vector<Root> zeros, poles;     ///< in file order (RESP: placed by index)
  bool has_gain = false;
  double gain = 0;           ///< stage gain, output units per input unit
  double gain_frequency = 0; ///< Hz
  /// Coefficients of a coefficient stage (numerator and denominator, in
  /// powers of z^-1 for a digital one) or of a FIR stage as written.
  std::vector<double> numerators, denominators;
  /// FIR: "NONE", "EVEN" or "ODD" ("" when not given); RESP's symmetry codes
  /// A, C and B are delivered as these names.
  std::string symmetry;
  /// A response list's rows in file order (RESP B055, StationXML
  /// ResponseListElement).
  std::vector<ResponsePoint> response_list;
  bool has_decimation = false;
  double decimation_input_rate = 0; ///< samples per second into the stage
  int decimation_factor = 0;
  /// A value of this stage could not be read (its fault is in the channel's
  /// faults, the value itself NaN): nothing is to be computed from the stage.
  bool unreadable = false;
  /// Zero and pole rows listed in the text (RESP), whatever the stated
  /// counts say; -1 where the format states no count (StationXML).
  int listed_zeros = -1, listed_poles = -1;
};

/// 2 pi for a Laplace stage in rad/s, 1 for one in Hz: a frequency f in Hz
/// is the value freq_factor * f in the unit of the stage's poles and zeros.
double frequency_factor(StageKind kind);

/// Overall sensitivity of a channel (StationXML InstrumentSensitivity, RESP
/// stage 0).
struct Sensitivity {
  bool present = false;
  double value = 0;        ///< output units per input unit
  double frequency = 0;    ///< Hz
  Units input, output;     ///< empty for RESP, which does not state them
  bool unreadable = false; ///< a value could not be read (it is NaN, its fault recorded)
};

/// One channel epoch.
struct ChannelEpoch {
  std::string network, station, location, channel;
  std::string start_date, end_date; ///< as written, empty when absent
  std::string sensor;               ///< sensor description, type or model, as written
  double sample_rate =
      0; ///< the channel's sample rate (StationXML SampleRate, RESP B052F18), 0 when not given
  int line = 0;                        ///< line (from 1) where the channel begins
  bool has_response = false;           ///< a response element or stage was present
  bool polynomial_sensitivity = false; ///< overall sensitivity given as a polynomial
  std::vector<Stage> stages;           ///< in file order
  Sensitivity sensitivity;
  /// Values that could not be taken (a number that is not a number, NaN,
  /// an infinity), each "line L: what", so the channel is still delivered.
  std::vector<std::string> faults;

  /// "NET.STA.LOC.CHA".
  std::string id() const;
  /// The sensor stage: stage number 1, else the first stage; null when none.
  const Stage* sensor_stage() const;
};

} // namespace metadata
