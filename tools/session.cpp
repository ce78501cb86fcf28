// session: runs tealwave or zephran on the scripted platform and prints what
// the program did (the full transcript, or only the console text).

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "platform/scripted/scripted_platform.h"
#include "tealwave/shell/program.h"
#include "zephran/program.h"

namespace {

constexpr int bad_usage = 2;

const char* const usage =
    "usage: session tealwave|zephran SCRIPT [--dir DIR] [--screen WIDTHxHEIGHT] [--console] "
    "[--png FILE] [--png-scale N]\n"
    "  SCRIPT is a file of script lines, or - for standard input.\n";

int fail(const std::string& message) {
  std::cerr << "session: " << message << "\n" << usage;
  return bad_usage;
}

bool parse_screen(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size())
    return false;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x)
    return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || w <= 0 || h <= 0 || w > 100000 || h > 100000)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return fail("a program and a script are needed");
  const std::string program = argv[1];
  if (program != "tealwave" && program != "zephran")
    return fail("unknown program \"" + program + "\"");
  const std::string script_path = argv[2];

  std::string dir;
  std::string png;
  double png_scale = 1;
  bool console_only = false;
  platform::scripted::Options options;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--console") {
      console_only = true;
    } else if (arg == "--dir" && has_value) {
      dir = argv[++i];
    } else if (arg == "--png" && has_value) {
      png = platform::absolute_path(argv[++i]);
    } else if (arg == "--png-scale" && has_value) {
      char* end = nullptr;
      png_scale = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(png_scale >= 0.25 && png_scale <= 8))
        return fail("--png-scale takes a factor from 0.25 to 8, for example 2");
    } else if (arg == "--screen" && has_value) {
      int w = 0;
      int h = 0;
      if (!parse_screen(argv[++i], w, h))
        return fail("--screen takes WIDTHxHEIGHT, for example 1366x768");
      options.screen = {0, 0, w, h};
    } else {
      return fail("unknown or incomplete option \"" + arg + "\"");
    }
  }

  std::string script_text;
  if (script_path == "-") {
    script_text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::string error;
    if (!platform::read_whole_file(script_path, script_text, error))
      return fail("cannot read the script " + script_path + ": " + error);
  }
  platform::scripted::Script script;
  std::string parse_error;
  if (!platform::scripted::Script::parse(script_text, script, parse_error))
    return fail("script " + script_path + ", " + parse_error);

  if (!dir.empty() && ::chdir(dir.c_str()) != 0)
    return fail("cannot change to the directory " + dir);
  options.base_dir = platform::working_directory();

  std::unique_ptr<platform::Display> picture;
  if (!png.empty()) {
    picture = platform::qt::make_offscreen_display(png_scale);
    if (!picture)
      return fail("no renderer for --png on this build");
    options.mirror = picture.get();
  }

  platform::scripted::ScriptedPlatform scripted(std::move(script), options);
  const int status = platform::scripted::run_program(
      scripted, program == "tealwave" ? &tealwave::run : &zephran::run);

  if (console_only) {
    for (const std::string& line : scripted.console_text())
      std::cout << line << '\n';
  } else {
    for (const std::string& line : scripted.transcript())
      std::cout << line << '\n';
  }
  std::cout.flush();
  if (picture && !picture->save_png(png)) {
    std::cerr << "session: cannot write the picture " << png << "\n";
    return 1;
  }
  return status;
}
