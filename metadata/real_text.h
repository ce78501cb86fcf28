#pragma once
/// \file
/// The shortest decimal text of a double without the standard library's
/// floating-point to_chars, which some standard libraries lack (emscripten's
/// among them). It gives what to_chars gives, so numbers.cpp writes the same
/// texts with either.

#include <string>

namespace metadata {

/// The shortest text that reads back as value: the fewest significant
/// digits that do, written in plain notation ("3275080000", "0.02") or with
/// an exponent ("1e+23", "1.5e-05"), whichever is shorter (plain on a tie),
/// as std::to_chars(first, last, value) writes it. Finite values only; the
/// C library's printf and strtod in the "C" locale do the digits, as they
/// always are in the browser edition.
std::string shortest_real_text(double value);

} // namespace metadata
