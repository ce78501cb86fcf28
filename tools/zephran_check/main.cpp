// zephran-check: checks the sensor stage of every channel epoch in RESP and
// StationXML files with Zephran's own computation of the response.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "platform/files.h"
#include "tools/zephran_check/report.h"
#include "tools/zephran_check/run.h"

namespace {

// Goes to standard output for --help, and to standard error after an unknown option or when no
// input is named. An option added here also needs its branch in parse_arguments or, with a value,
// in valued_option and take_value.
const char* const usage =
    "usage: zephran-check [options] FILE-OR-FOLDER...\n"
    "Checks the sensor stage (stage 1) of every channel epoch in RESP and StationXML\n"
    "files, folders searched recursively: the exact normalization factor A0 beside the\n"
    "stated one, the stage gain, the high-pass pair, poles, zeros and sensitivity.\n"
    "\"-\" reads standard input; gzip-compressed files are read as what they hold.\n"
    "  --tolerance X     largest accepted relative difference (default 0.001 = 0.1 %)\n"
    "  --csv             CSV instead of the table\n"
    "  --json            JSON instead of the table\n"
    "  --write-resp DIR  also write each checkable channel epoch as a RESP file\n"
    "  --jobs N          files read at once (default: one per core)\n"
    "  --select NET.STA.LOC.CHA  only these channels; \"*\" any characters, \"?\" one,\n"
    "                    \"--\" or nothing an empty location (repeatable: any of them)\n"
    "  --time T          only the epochs that contain T (2012-03-13T00:00:00, UTC)\n"
    "  --errors-only     only the channels with an error\n"
    "  --ignore FILE     known faults to leave out: \"CHANNEL CODE\" per line, # comments\n"
    "  --response FREQS  print the response instead of the check: amplitude and phase\n"
    "                    (degrees) at FREQS Hz, a comma list (0.1,1,10) or a log range\n"
    "                    A:B:N (N frequencies from A to B)\n"
    "  --stages A-B      the response of stages A to B only (default: the whole chain)\n"
    "  --as QUANTITY     the response per displacement, velocity or acceleration\n"
    "                    (default: the file's input units)\n"
    "  --plot DIR        also write one SVG of amplitude and phase per channel epoch\n"
    "  --no-progress     no progress on standard error\n"
    "  --version         the program's version\n"
    "Exit status: the sum of 1 (an error in some channel) and 2 (an input could not be\n"
    "read or a RESP file not written): 0 neither, 3 both.\n";

struct Parsed {
  zephran_check::Options options;
  std::vector<std::string> inputs;
  bool no_progress = false;
};

bool refuse(const std::string& message) {
  std::cerr << "zephran-check: " << message << "\n";
  return false;
}

/// Reads the rules of an ignore file into the options.
bool read_ignore_file(const std::string& path, zephran_check::Options& o) {
  const platform::FileRead file = platform::read_text_file(path);
  if (!file)
    return refuse("--ignore " + path + ": " + file.error().message);
  auto rules = zephran_check::read_ignore_rules(file->text);
  if (!rules)
    return refuse("--ignore " + path + ": " + rules.error());
  o.ignore.insert(o.ignore.end(), rules->begin(), rules->end());
  return true;
}

/// --response, --stages, --as and --plot.
bool take_response_value(const std::string& a, const std::string& value,
                         zephran_check::ResponseRequest& r) {
  if (a == "--response") {
    auto f = zephran_check::read_frequencies(value);
    if (!f)
      return refuse("--response " + value + ": " + f.error());
    r.frequencies = std::move(*f);
  } else if (a == "--stages") {
    auto range = zephran_check::read_stage_range(value);
    if (!range)
      return refuse("--stages " + range.error());
    r.stages = *range;
  } else if (a == "--as") {
    auto q = zephran_check::read_quantity(value);
    if (!q)
      return refuse("--as " + q.error());
    r.as = *q;
  } else {
    // Whatever is left counts as --plot, so a new option needs its branch above this one.
    r.plot_dir = value;
  }
  return true;
}

/// An option with a value; false with a message when the value is refused.
bool take_value(const std::string& a, const std::string& value, zephran_check::Options& o) {
  if (a == "--tolerance") {
    const auto tolerance = base::read_number(value);
    if (!tolerance || *tolerance < 0)
      return refuse("--tolerance needs a number of 0 or more");
    o.tolerance = *tolerance;
  } else if (a == "--jobs") {
    const auto jobs = base::read_whole_number(value, 1, 4096);
    if (!jobs)
      return refuse("--jobs needs a whole number from 1 to 4096");
    o.jobs = static_cast<unsigned>(*jobs);
  } else if (a == "--write-resp") {
    o.write_resp_dir = value;
  } else if (a == "--select") {
    auto pattern = zephran_check::read_channel_pattern(value);
    if (!pattern)
      return refuse("--select " + pattern.error());
    // --select gathers patterns, whereas a repeated --tolerance, --jobs or --time replaces the
    // earlier value.
    o.select.push_back(std::move(*pattern));
  } else if (a == "--time") {
    const auto time = zephran_check::read_date(value);
    if (!time)
      return refuse("--time " + value + ": " + time.error() +
                    " (give a date and time such as 2012-03-13T00:00:00)");
    // A flag is needed because a default Moment is itself a valid time, 1970-01-01T00:00:00Z.
    o.has_time = true;
    o.time = *time;
  } else if (a == "--ignore") {
    return read_ignore_file(value, o);
  } else {
    return take_response_value(a, value, o.response);
  }
  return true;
}

// These names must match the branches of take_value and take_response_value. A name missing here
// is refused as unknown; one added here without a branch would have its value taken as the --plot
// folder.
bool valued_option(const std::string& a) {
  for (const char* name : {"--tolerance", "--jobs", "--write-resp", "--select", "--time",
                           "--ignore", "--response", "--stages", "--as", "--plot"})
    if (a == name)
      return true;
  return false;
}

// Works from left to right, with options and inputs in any order, and stops at the first argument
// refused. False means a message has been printed and main ends with status 2; --version and
// --help end the program with status 0 on the spot, whatever follows them.
bool parse_arguments(int argc, char** argv, Parsed& p) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--csv") {
      p.options.format = zephran_check::Format::csv;
    } else if (a == "--json") {
      p.options.format = zephran_check::Format::json;
    } else if (a == "--no-progress") {
      p.no_progress = true;
    } else if (a == "--errors-only") {
      p.options.errors_only = true;
    } else if (valued_option(a) && i + 1 < argc) {
      // The next argument is the value whatever it looks like: in "--jobs --csv" the text "--csv"
      // is read as the number of jobs and has no effect as an option.
      if (!take_value(a, argv[++i], p.options))
        return false;
    } else if (a == "--version") {
      std::cout << "zephran-check " << zephran_check::version() << "\n";
      std::exit(0);
    } else if (a == "-h" || a == "--help") {
      std::cout << usage;
      std::exit(0);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "zephran-check: unknown option " << a << "\n" << usage;
      return false;
    } else {
      // A lone "-" lands here as an input, as it is exempt from the unknown option test above.
      p.inputs.push_back(a);
    }
  }
  if (p.inputs.empty()) {
    std::cerr << usage;
    return false;
  }
  return true;
}

/// Progress is worth showing on a terminal when the work is large.
bool large_work(const std::vector<zephran_check::Input>& files) {
  std::uintmax_t bytes = 0;
  for (const zephran_check::Input& f : files) {
    std::error_code ec;
    // The form with an error code does not throw on a path that has no size, such as a missing
    // file; its return value then means nothing and must stay out of the sum.
    const std::uintmax_t n = std::filesystem::file_size(f.path, ec);
    if (!ec)
      bytes += n;
  }
  // Either limit is enough: 201 files however small, or one file above 52,428,800 bytes (50 *
  // 2^20).
  return files.size() > 200 || bytes > (50u << 20);
}

} // namespace

int main(int argc, char** argv) {
  Parsed p;
  if (!parse_arguments(argc, argv, p))
    return 2;
  // Has to come before the first use of the standard streams. parse_arguments has written to them
  // only on paths that end the program.
  std::ios::sync_with_stdio(false);
  const std::vector<zephran_check::Input> files = zephran_check::collect_inputs(p.inputs);
  // Both output folders are made before any channel is checked, so one that cannot be made ends
  // the run with status 2 and no report. An empty name means the option was not given.
  for (const std::string& dir : {p.options.write_resp_dir, p.options.response.plot_dir}) {
    std::error_code ec;
    if (!dir.empty())
      std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::cerr << "zephran-check: " << dir << ": " << ec.message() << "\n";
      return 2;
    }
  }
  // large_work comes last so that file sizes are asked for only when progress could be shown at
  // all.
  p.options.progress = !p.no_progress && isatty(STDERR_FILENO) && large_work(files);
  zephran_check::Summary s = zephran_check::run_check(files, p.options, std::cout, std::cerr);
  std::cout.flush();
  return s.exit_status();
}
