/*
 * Opens the window platform and runs the program on it; a ProgramEnd exception counts as a normal
 * end, status 0.
 */
#include <cstdio>

#include "platform/qt/qt_platform.h"
#include "zephran/program.h"

int main(int argc, char** argv) {
  auto platform = platform::qt::make_window_platform(argc, argv, "Zephran");
  if (!platform) {
    std::fprintf(stderr, "zephran: cannot open a window\n");
    return 1;
  }
  try {
    zephran::run(*platform);
  } catch (const platform::ProgramEnd&) {
  }
  return 0;
}
