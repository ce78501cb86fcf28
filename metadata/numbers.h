#pragma once
/// \file
/// Number and text helpers shared by the metadata readers.

#include <string>
#include <string_view>

namespace metadata {

/// Text without leading and trailing blanks, tabs, carriage returns and line
/// feeds.
std::string_view trim(std::string_view text);

/// Reads the whole of text (blanks, tabs and line ends around it allowed) as a
/// decimal number by base::read_number. On failure returns false and sets why:
/// "is not a number", "is not a finite number" (NaN, infinities) or "is out
/// of range".
bool parse_real(std::string_view text, double& value, std::string& why);

/// The shortest decimal text that reads back as exactly the same double
/// ("0.02", "3.27508e+09").
std::string exact_text(double value);

} // namespace metadata
