// The browser edition's entry point: the program the page names, on the page's
// platform, in the working copy of the examples the page holds (/work). The
// fonts the canvas is measured in are in /fonts, as the page draws it in them.

#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "platform/web/page.h"
#include "platform/web/web_platform.h"
#include "tealwave/shell/program.h"
#include "zephran/program.h"

int main() {
  ::setenv("TZ_FONT_DIR", "/fonts", 1);
  if (::chdir("/work") != 0)
    return 1;
  const bool zephran = platform::web::page::program_name() == "zephran";
  int status = 0;
  std::string message;
  try {
    platform::web::WebPlatform page(zephran ? "Zephran" : "Tealwave");
    if (zephran)
      zephran::run(page);
    else
      tealwave::run(page);
  } catch (const platform::ProgramEnd&) {
  } catch (const std::exception& e) {
    status = 1;
    message = e.what();
  }
  platform::web::page::program_ended(status, message);
  return status;
}
