/*
 * Turns print lists and tables of lines into console calls, gathering neighbouring texts so that
 * each run goes out as one call.
 */
#include "zephran/console_lines.h"

#include <string>

namespace zephran {

void print_line(platform::Platform& d, const platform::PrintLine& line, bool newline) {
  using Kind = platform::PrintLine::Item::Kind;
  std::string pending;
  for (const platform::PrintLine::Item& item : line.items()) {
    if (item.kind == Kind::text) {
      pending += item.text;
      continue;
    }
    if (!pending.empty())
      d.console_print(pending, false);
    pending.clear();
    if (item.kind == Kind::number)
      d.console_print_number(item.value);
    else
      d.console_print_zone();
  }
  // Runs even when pending is empty, because a list that ends in a number or a zone still needs
  // its line end.
  d.console_print(pending, newline);
}

void print_lines(platform::Platform& d, std::initializer_list<const char*> lines) {
  for (const char* line : lines)
    d.console_print(line, true);
}

} // namespace zephran
