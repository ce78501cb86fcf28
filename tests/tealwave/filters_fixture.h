#pragma once
// Shared by the tests of the filter controller and of whole filter sessions:
// the reference tables made by tests/data/tealwave/filters/make_reference.py,
// a Tealwave state at scale 4 (a 1024-pixel-high desktop, frame_left 12) on
// a scripted platform, and a scratch working directory.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/shell/program.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/spectral/transform.h"
#include "tealwave/state.h"

namespace filters_test {

using Lines = std::vector<std::string>;

inline std::string data_path(const std::string& name) {
  return std::string(TZ_TEST_DATA) + "/tealwave/filters/" + name;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<double> read_numbers(std::istream& in, std::size_t count) {
  std::vector<double> values(count);
  for (double& v : values)
    in >> v;
  return values;
}

/// The samples of signal.sig, the input of every filter test here.
inline tealwave::Signal test_signal() {
  tealwave::SignalText parsed;
  std::string error;
  tealwave::parse_signal_text(read_text(data_path("signal.sig")), parsed, error);
  return parsed.samples;
}

/// session_reference.txt: the lines typed in the dialogue and SciPy's
/// lfilter of signal.sig with the filter they make.
struct SessionCase {
  Lines typed;
  std::vector<double> output;
};

inline std::vector<SessionCase> session_cases() {
  std::ifstream in(data_path("session_reference.txt"));
  std::vector<SessionCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t blank = line.find(' ');
    SessionCase c;
    std::string typed = line.substr(0, blank);
    for (std::size_t start = 0;;) {
      const std::size_t bar = typed.find('|', start);
      c.typed.push_back(typed.substr(start, bar - start));
      if (bar == std::string::npos)
        break;
      start = bar + 1;
    }
    std::istringstream numbers(line.substr(blank + 1));
    c.output = read_numbers(numbers, 256);
    if (numbers)
      cases.push_back(c);
  }
  return cases;
}

/// drawn_reference.txt: a stroke as mouse states, the drawn response it
/// gives, and NumPy's outputs of the zero-phase and minimum-delay filters.
struct DrawnCase {
  std::string script; ///< the stroke as script lines
  std::vector<double> drawn, zero_phase, minimum_delay;
};

inline std::vector<DrawnCase> drawn_cases() {
  std::ifstream in(data_path("drawn_reference.txt"));
  std::vector<DrawnCase> cases;
  std::string word;
  while (in >> word) {
    if (word == "stroke") {
      DrawnCase c;
      std::string states;
      in >> states;
      std::istringstream list(states);
      std::string state;
      while (std::getline(list, state, ';')) {
        std::replace(state.begin(), state.end(), ',', ' ');
        c.script += "mouse " + state + "\n";
      }
      cases.push_back(c);
    } else if (!cases.empty()) {
      std::vector<double>& target = word == "drawn"        ? cases.back().drawn
                                    : word == "zero_phase" ? cases.back().zero_phase
                                                           : cases.back().minimum_delay;
      target = read_numbers(in, 256);
    }
  }
  return cases;
}

/// A Tealwave state at scale 4 with its transform tables, the plot
/// background and signal.sig as its input (spectrum computed).
struct Scene {
  platform::scripted::ScriptedPlatform platform;
  tealwave::State s;
  int status = -1;

  explicit Scene(const std::string& script)
      : platform(platform::scripted::Script::from(script),
                 platform::scripted::Options{{0, 0, 1280, 1024}, "", nullptr, 50}),
        s(platform) {
    s.screen_height = 1024;
    s.scale = 4;
    tealwave::compute_layout(s);
    tealwave::make_transform_tables(s);
    s.background_colour = tealwave::plot_background;
    set_input(test_signal());
  }

  void set_input(const tealwave::Signal& input) {
    s.input_signal = input;
    s.work_re = input;
    tealwave::clear_array(s.work_im);
    tealwave::fourier_transform(s, -1.0);
    s.input_spectrum_re = s.work_re;
    s.input_spectrum_im = s.work_im;
  }

  /// Runs one operation; returns the transcript lines it added.
  Lines run(const std::function<void(tealwave::State&)>& operation) {
    const std::size_t before = platform.transcript().size();
    status = platform::scripted::run_program(platform,
                                             [&](platform::Platform&) { operation(s); });
    const Lines& t = platform.transcript();
    return Lines(t.begin() + static_cast<std::ptrdiff_t>(before), t.end());
  }
};

/// Position of the first line equal to this one, -1 when there is none.
inline std::ptrdiff_t index_of_line(const Lines& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

inline double largest_magnitude(const std::vector<double>& v) {
  double m = 0;
  for (double x : v)
    m = std::max(m, std::abs(x));
  return m;
}

/// A scratch directory that is the current directory while it lives.
struct ScratchDir {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path path;

  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tealwave-filters-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

} // namespace filters_test
