// session: runs tealwave or zephran on the scripted platform and prints what
// the program did (the full transcript, or only the console text).

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

#include "base/number_text.h"
#include "base/result.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "platform/scripted/scripted_platform.h"
#include "tealwave/shell/program.h"
#include "zephran/program.h"

namespace {

// Runs one of two programs against a script and prints what came of it. The command line is read
// first, then the script, and only then is the directory changed, so the script's path counts from
// where the tool was started. The scripted platform then runs the chosen program, its text goes to
// standard output, and a picture is saved last if one was asked for. The exit status is 2 when the
// run cannot begin, 1 when the picture cannot be written, and otherwise the program's own.
constexpr int bad_usage = 2;

const char* const usage =
    "usage: session tealwave|zephran SCRIPT [--dir DIR] [--screen WIDTHxHEIGHT] [--console] "
    "[--png FILE] [--png-scale N]\n"
    "  SCRIPT is a file of script lines, or - for standard input.\n";

// Returns the status instead of exiting, so main can return it directly; the text goes to standard
// error and keeps standard output for the transcript.
int fail(const std::string& message) {
  std::cerr << "session: " << message << "\n" << usage;
  return bad_usage;
}

/// The screen size of "WIDTHxHEIGHT" in pixels, each from 1 to 100000; nothing when
/// the text is not of that form.
std::optional<platform::ScreenArea> parse_screen(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos)
    return std::nullopt;
  // The upper bound also keeps both numbers within int for the casts below. "1366x768" splits at
  // the first x into 1366 and 768; a capital X is not found and the text is refused.
  const auto w = base::read_whole_number(std::string_view(text).substr(0, x), 1, 100000);
  const auto h = base::read_whole_number(std::string_view(text).substr(x + 1), 1, 100000);
  if (!w || !h)
    return std::nullopt;
  return platform::ScreenArea{0, 0, static_cast<int>(*w), static_cast<int>(*h)};
}

/// The script on standard input, at most as long as a script file may be.
bool read_standard_input(std::string& text) {
  char buffer[65536];
  // The last read usually falls short and fails, but gcount still tells how many bytes it brought.
  // A script of 70000 bytes comes as 65536 and then 4464; the read after that brings none and ends
  // the loop.
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    // Checked after each block, so the text passes the limit by at most one block before reading
    // stops.
    if (text.size() > platform::largest_text_file)
      return false;
  }
  return true;
}

/// What the command line asks for.
struct Arguments {
  std::string program;
  std::string script_path;
  std::string dir;
  // Absolute path of the picture, or empty for none.
  std::string png;
  double png_scale = 1;
  bool console_only = false;
  platform::scripted::Options options;
};

/// Reads the command line; a message for the user when it is not right.
base::Result<Arguments, std::string> parse_arguments(int argc, char** argv) {
  Arguments args;
  if (argc < 3)
    return base::fail("a program and a script are needed");
  args.program = argv[1];
  // main takes any name but "tealwave" to mean zephran, so other names must be stopped here.
  if (args.program != "tealwave" && args.program != "zephran")
    return base::fail("unknown program \"" + args.program + "\"");
  args.script_path = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value matches no branch below and ends in the last one as
    // incomplete.
    const bool has_value = i + 1 < argc;
    if (arg == "--console") {
      args.console_only = true;
    } else if (arg == "--dir" && has_value) {
      args.dir = argv[++i];
    } else if (arg == "--png" && has_value) {
      // Made absolute now, because main may change the directory before the picture is saved.
      args.png = platform::absolute_path(argv[++i]);
    } else if (arg == "--png-scale" && has_value) {
      const auto scale = base::read_number(argv[++i]);
      // Written as a negated range so that a NaN, for which both comparisons are false, is refused
      // as well.
      if (!scale || !(*scale >= 0.25 && *scale <= 8))
        return base::fail("--png-scale takes a factor from 0.25 to 8, for example 2");
      args.png_scale = *scale;
    } else if (arg == "--screen" && has_value) {
      const auto screen = parse_screen(argv[++i]);
      if (!screen)
        return base::fail("--screen takes WIDTHxHEIGHT, for example 1366x768");
      args.options.screen = *screen;
    } else {
      return base::fail("unknown or incomplete option \"" + arg + "\"");
    }
  }
  return args;
}

/// Reads and parses the script; a message for the user when it cannot.
base::Result<platform::scripted::Script, std::string> load_script(const std::string& path) {
  std::string text;
  if (path == "-") {
    if (!read_standard_input(text))
      return base::fail("the script on standard input is longer than " +
                        std::to_string(platform::largest_text_file) + " bytes");
  } else {
    platform::FileRead file = platform::read_text_file(path);
    if (!file)
      return base::fail("cannot read the script " + path + ": " + file.error().message);
    text = std::move(file->text);
  }
  auto script = platform::scripted::Script::parse(text);
  if (!script)
    return base::fail("script " + path + ", " + script.error());
  return script;
}

} // namespace

int main(int argc, char** argv) {
  // Looked for before the arguments are parsed, so help works without a program or a script.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << usage;
      return 0;
    }
  auto parsed = parse_arguments(argc, argv);
  if (!parsed)
    return fail(parsed.error());
  Arguments& args = *parsed;
  auto script = load_script(args.script_path);
  if (!script)
    return fail(script.error());

  if (!args.dir.empty() && ::chdir(args.dir.c_str()) != 0)
    return fail("cannot change to the directory " + args.dir);
  // Asked for after the change of directory, so that it names the folder given with --dir.
  args.options.base_dir = platform::working_directory();

  platform::scripted::ScriptedPlatform scripted(std::move(script).value(), args.options);
  // Declared after the platform and so destroyed before it, since it is made from that platform's
  // canvas.
  std::unique_ptr<platform::qt::OffscreenCanvas> picture;
  if (!args.png.empty()) // painted from the twin's canvas model
    picture = platform::qt::make_offscreen_canvas(scripted.canvas(), args.png_scale);
  const int status = platform::scripted::run_program(
      scripted, args.program == "tealwave" ? &tealwave::run : &zephran::run);

  for (const std::string& line :
       args.console_only ? scripted.console_text() : scripted.transcript())
    std::cout << line << '\n';
  std::cout.flush();
  // Reported after the transcript; the status stays the one run_program returned.
  if (!scripted.script_error().empty())
    std::cerr << "session: script " << args.script_path << ", " << scripted.script_error() << "\n";
  if (picture && !picture->save_png(args.png)) {
    std::cerr << "session: cannot write the picture " << args.png << "\n";
    return 1;
  }
  return status;
}
