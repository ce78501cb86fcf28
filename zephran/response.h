#pragma once
/// \file
/// The pole-zero response at one frequency, the angle term of one factor, and
/// the six-digit text of a value. Pure functions: the tests call them
/// directly.

#include <string>

#include "zephran/record.h"
#include "zephran/stage_values.h"

namespace zephran {

/// The pole-zero product of the classified roots of r at w (rad/s or Hz, in
/// the unit of the poles and zeros: w = freq_factor * f), with r's phase
/// offset: evaluate_response of stage_values.h on r.groups.
ResponseValue evaluate_response(const Record& r, double w);

/// atan(x / y) in (-pi/2, pi/2) for y != 0; for y = 0: -pi/2 when x > 0,
/// pi/2 when x < 0, 0 when x = 0 (the limit as y approaches 0 from below).
double factor_angle(double x, double y);

/// Six significant digits of a positive value: below 100000 the decimal text
/// rounded to 5 - floor(log10 x) decimals (" 1234.57", " 0.02"), from 100000
/// to below 1000000 rounded to a whole number (" 123457"), from 1000000 on
/// the mantissa rounded to 6 decimals, "E" and the exponent (" 6.29E8",
/// " 1.234568E8"). Zero, negative and non-finite values give their plain
/// decimal text.
std::string format_value(double x);

} // namespace zephran
