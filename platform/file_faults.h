#pragma once
/// \file
/// The reasons of the file layer from the system's error numbers, and their
/// texts for the user's messages. Used by files.cpp and file_writer.cpp only.

#include <string>
#include <sys/types.h>

#include "platform/files.h"

namespace platform {

/// The fault an error number of stat, open or rename stands for.
FileFault fault_of_errno(int error);

/// Why a path cannot be followed to its file (stat failed with error):
/// "the file does not exist", "a part of its path is not a folder", ...
std::string path_fault_text(int error);

/// What a file of this type (st_mode) is, for the message that refuses to
/// read or replace it: "it is a named pipe, not a file", ...
std::string special_file_text(mode_t mode);

/// Why an existing file cannot be opened for reading.
std::string open_fault_text(int error);

} // namespace platform
