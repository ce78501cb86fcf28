#pragma once
// Shared by the Tealwave tests: a fresh state on a scripted platform laid out
// for a screen height (768: scale 3, frame_left 9; 1024: scale 4,
// frame_left 12), transcript helpers, a scratch directory, and the reference
// tables made by tests/data/tealwave/filters/make_reference.py.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/dsp/transform.h"
#include "tealwave/shell/program.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/state.h"

namespace tealwave_test {

using Lines = std::vector<std::string>;

/// A Tealwave state laid out for a screen of the given height, with its
/// transform tables and the plot background, on a scripted platform.
struct Scene {
  platform::scripted::ScriptedPlatform platform;
  tealwave::State s;
  int status = -1;
  /// Arrays a test fills and hands to an operation: a time curve, a spectrum.
  tealwave::Signal curve{};
  tealwave::Signal re{};
  tealwave::Signal im{};

  explicit Scene(const std::string& script = "", int height = 768, const std::string& base_dir = "",
                 int width = 1366)
      : platform(platform::scripted::Script::from(script),
                 platform::scripted::Options{{0, 0, width, height}, base_dir, 50}),
        s(platform) {
    s.screen_height = height;
    s.scale = std::min(height / 250, 4);
    tealwave::compute_layout(s);
    tealwave::make_transform_tables(s.tables);
    s.background_colour = tealwave::plot_background;
  }

  /// Sets the input and its spectrum, as reading a file does.
  void set_input(const tealwave::Signal& input) {
    s.input_signal = input;
    tealwave::real_spectrum(input, s.input_spectrum_re, s.input_spectrum_im, s.tables);
  }

  /// Runs one operation; returns the transcript lines it added.
  Lines run(const std::function<void(tealwave::State&)>& operation) {
    const std::size_t before = platform.transcript().size();
    status = platform::scripted::run_program(platform, [&](platform::Platform&) { operation(s); });
    const Lines& t = platform.transcript();
    return Lines(t.begin() + static_cast<std::ptrdiff_t>(before), t.end());
  }
};

/// Lines that start with a prefix.
inline Lines starting_with(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0)
      out.push_back(l);
  return out;
}

inline bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/// Position of the first line equal to this one, -1 when there is none.
inline std::ptrdiff_t index_of(const Lines& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

/// The four numbers of a "draw_box X1 Y1 X2 Y2 KIND" line, and its kind.
struct Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int kind = -1;
};

inline std::vector<Box> boxes(const Lines& lines, int kind) {
  std::vector<Box> out;
  for (const std::string& l : starting_with(lines, "draw_box ")) {
    std::istringstream in(l.substr(9));
    Box b;
    in >> b.x1 >> b.y1 >> b.x2 >> b.y2 >> b.kind;
    if (b.kind == kind)
      out.push_back(b);
  }
  return out;
}

/// A scratch directory that is also the current directory while it lives.
struct ScratchDir {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path path;

  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tealwave-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// Writes a file below the directory; returns its absolute path.
  std::string write(const std::string& name, const std::string& text) const {
    const auto file = path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// 256 numbers, one a line, from a function of the index, then extra text.
template <class F>
std::string signal_text(F value, const std::string& after = "") {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    std::ostringstream v;
    v.precision(17);
    v << value(i);
    text += v.str() + "\n";
  }
  return text + after;
}

inline double largest_magnitude(const std::vector<double>& v) {
  double m = 0;
  for (double x : v)
    m = std::max(m, std::abs(x));
  return m;
}

// The filter reference tables.

inline std::string data_path(const std::string& name) {
  return std::string(TZ_TEST_DATA) + "/tealwave/filters/" + name;
}

inline std::vector<double> read_numbers(std::istream& in, std::size_t count) {
  std::vector<double> values(count);
  for (double& v : values)
    in >> v;
  return values;
}

/// The samples of signal.sig, the input of every filter test.
inline tealwave::Signal test_signal() {
  const auto parsed = tealwave::parse_signal_text(read_text(data_path("signal.sig")));
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed.value_or({}).samples;
}

/// A scene at scale 4 (a 1280 by 1024 desktop) with signal.sig as its input.
struct FilterScene : Scene {
  explicit FilterScene(const std::string& script) : Scene(script, 1024, "", 1280) {
    set_input(test_signal());
  }
};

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

} // namespace tealwave_test
