#pragma once
/// \file
/// Number and text helpers shared by the metadata readers.

#include <string>
#include <string_view>

namespace metadata {

/// Text without leading and trailing blanks, tabs, carriage returns and line
/// feeds.
std::string_view trim(std::string_view text);

/// Reads the whole of text (blanks around it allowed) as a decimal real with
/// an optional sign and exponent. On failure returns false and sets why:
/// "is not a number", "is not a finite number" (NaN, infinities) or "is out
/// of range".
bool parse_real(std::string_view text, double& value, std::string& why);

/// The shortest decimal text that reads back as exactly the same double
/// ("0.02", "3.27508e+09").
std::string exact_text(double value);

} // namespace metadata
