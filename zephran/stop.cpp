#include "zephran/stop.h"

namespace zephran {

void stop_program(platform::Platform& p, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    p.console_print(line, true);
  p.wait_key();
  p.end_program();
  throw platform::ProgramEnd{}; // end_program does not return
}

} // namespace zephran
