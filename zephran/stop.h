#pragma once
/// \file
/// The end of the program on bad input: the message stays on the console
/// until the user presses a key, clicks or closes the window.

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zephran {

/// Prints each line with a line end, waits for a key, ends the program.
[[noreturn]] void stop_program(platform::Platform& p, const std::vector<std::string>& lines);

} // namespace zephran
