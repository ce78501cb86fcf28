/*
 * Narrows text to its non-blank part without copying it, and writes a double as decimal text by
 * to_chars or, with TZ_NO_FLOAT_TO_CHARS defined, by shortest_real_text.
 */
#include "metadata/numbers.h"

#include <charconv>
#include <system_error>

#include "metadata/real_text.h"

namespace metadata {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  // A non-blank character exists by now, so this search cannot fail.
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string exact_text(double value) {
#ifndef TZ_NO_FLOAT_TO_CHARS
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc())
    return "0";
  return std::string(buffer, end);
#else
  return shortest_real_text(value);
#endif
}

} // namespace metadata
