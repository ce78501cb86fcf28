#pragma once
/// \file
/// The numbers in the messages of findings, written alike by every check.

#include <string>

#include "base/number_text.h"

namespace zephran_check {

/// v with six significant digits ("7.26989e+07", "0.02").
inline std::string number_text(double v) { return base::significant(v, 6); }

/// A relative deviation v (0.0185 for 1.85 %) as a signed percentage with three
/// significant digits ("+1.85 %", "-100 %").
inline std::string percent_text(double v) { return base::significant(100 * v, 3, true) + " %"; }

} // namespace zephran_check
