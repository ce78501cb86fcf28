// zephran-check: checks the sensor stage of every channel epoch in RESP and
// StationXML files with Zephran's own computation of the response.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "tools/zephran_check/report.h"
#include "tools/zephran_check/run.h"

namespace {

const char* const usage =
    "usage: zephran-check [options] FILE-OR-FOLDER...\n"
    "Checks the sensor stage (stage 1) of every channel epoch in RESP and StationXML\n"
    "files, folders searched recursively: the exact normalization factor A0 beside the\n"
    "stated one, the stage gain, the high-pass pair, poles, zeros and sensitivity.\n"
    "  --tolerance X     largest accepted relative difference (default 0.001 = 0.1 %)\n"
    "  --csv             CSV instead of the table\n"
    "  --json            JSON instead of the table\n"
    "  --write-resp DIR  also write each checkable channel epoch as a RESP file\n"
    "  --jobs N          files read at once (default: one per core)\n"
    "  --no-progress     no progress on standard error\n"
    "  --version         the program's version\n"
    "Exit status: the sum of 1 (an error in some channel) and 2 (an input could not be\n"
    "read or a RESP file not written): 0 neither, 3 both.\n";

struct Parsed {
  zephran_check::Options options;
  std::vector<std::string> inputs;
  bool no_progress = false;
};

bool parse_arguments(int argc, char** argv, Parsed& p) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--csv") {
      p.options.format = zephran_check::Format::csv;
    } else if (a == "--json") {
      p.options.format = zephran_check::Format::json;
    } else if (a == "--no-progress") {
      p.no_progress = true;
    } else if (a == "--tolerance" && has_value) {
      const auto tolerance = base::read_number(argv[++i]);
      if (!tolerance || *tolerance < 0) {
        std::cerr << "zephran-check: --tolerance needs a number of 0 or more\n";
        return false;
      }
      p.options.tolerance = *tolerance;
    } else if (a == "--jobs" && has_value) {
      const auto jobs = base::read_whole_number(argv[++i], 1, 4096);
      if (!jobs) {
        std::cerr << "zephran-check: --jobs needs a whole number from 1 to 4096\n";
        return false;
      }
      p.options.jobs = static_cast<unsigned>(*jobs);
    } else if (a == "--write-resp" && has_value) {
      p.options.write_resp_dir = argv[++i];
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
    const std::uintmax_t n = std::filesystem::file_size(f.path, ec);
    if (!ec)
      bytes += n;
  }
  return files.size() > 200 || bytes > (50u << 20);
}

} // namespace

int main(int argc, char** argv) {
  Parsed p;
  if (!parse_arguments(argc, argv, p))
    return 2;
  std::ios::sync_with_stdio(false);
  const std::vector<zephran_check::Input> files = zephran_check::collect_inputs(p.inputs);
  if (!p.options.write_resp_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(p.options.write_resp_dir, ec);
    if (ec) {
      std::cerr << "zephran-check: " << p.options.write_resp_dir << ": " << ec.message() << "\n";
      return 2;
    }
  }
  p.options.progress = !p.no_progress && isatty(STDERR_FILENO) && large_work(files);
  zephran_check::Summary s = zephran_check::run_check(files, p.options, std::cout, std::cerr);
  std::cout.flush();
  return s.exit_status();
}
