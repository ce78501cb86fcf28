#pragma once
/// \file
/// Start-up (window, console font, start directory, help text) and the
/// selection of a RESP file below RESPfiles.

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// Canvas size (pixels): holds the graph, whose texts begin as far right as
/// x = 925 and as low as y = 720.
inline constexpr int canvas_width = 1000;
inline constexpr int canvas_height = 760;

/// Opens the window, sets the "Courier" 10 console font, takes start_dir
/// and prints the help text.
void start_up(platform::Platform& p, Record& r);

/// Prints an empty line and lets the user choose a file with "RESPfiles\*";
/// sets resp_path. A cancelled selection prints "no file selected" and ends
/// the program at once.
void select_resp_file(platform::Platform& p, Record& r);

} // namespace zephran
