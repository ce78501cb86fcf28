#pragma once
/// \file
/// Number and text helpers shared by the metadata readers (numbers are read by
/// base::read_number).

#include <string>
#include <string_view>

namespace metadata {

/// Text without leading and trailing blanks, tabs, carriage returns and line
/// feeds.
std::string_view trim(std::string_view text);

/// The shortest decimal text that reads back as exactly the same double
/// ("0.02", "3.27508e+09").
std::string exact_text(double value);

} // namespace metadata
