#pragma once
/// \file
/// Zephran as a whole: help text, file selection, evaluation, graph, list file.

#include "platform/platform.h"

namespace zephran {

/// Runs Zephran on a platform until the program ends (ProgramEnd).
void run(platform::Platform& platform);

} // namespace zephran
