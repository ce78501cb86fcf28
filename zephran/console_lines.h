#pragma once
/// \file
/// Console lines of Zephran: print lists shown item by item, and fixed
/// texts kept as tables of lines.

#include <initializer_list>

#include "platform/console.h"
#include "platform/platform.h"

namespace zephran {

/// Prints a print list on the console by its items: consecutive texts as
/// one text, numbers in the console's number format, zones as the console's
/// separator; then a line end when newline (otherwise the position stays
/// after the last item).
void print_line(platform::Platform& d, const platform::PrintLine& line, bool newline = true);

/// Prints each text as a line of its own ("" for an empty line).
void print_lines(platform::Platform& d, std::initializer_list<const char*> lines);

} // namespace zephran
