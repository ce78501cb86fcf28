/*
 * Opens the window and runs the program in it; a ProgramEnd exception is a normal way out, with
 * status 0.
 */
#include <cstdio>

#include "platform/qt/qt_platform.h"
#include "tealwave/shell/program.h"

int main(int argc, char** argv) {
  auto platform = platform::qt::make_window_platform(argc, argv, "Tealwave");
  if (!platform) {
    std::fprintf(stderr, "tealwave: cannot open a window\n");
    return 1;
  }
  try {
    tealwave::run(*platform);
  } catch (const platform::ProgramEnd&) {
  }
  return 0;
}
