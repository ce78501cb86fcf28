#pragma once
// Shared by the tests of the panels, signal files, output view and spectral
// entry: a fresh Tealwave state at scale 3 (screen height 768, frame_left 9)
// on a scripted platform, transcript helpers, and a scratch directory.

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
#include "tealwave/spectral/transform.h"
#include "tealwave/state.h"

namespace panels_test {

using Lines = std::vector<std::string>;

/// A Tealwave state laid out for a screen of the given height, with its
/// transform tables and the plot background, on a scripted platform.
struct Scene {
  platform::scripted::ScriptedPlatform platform;
  tealwave::State s;

  explicit Scene(const std::string& script = "", int height = 768, const std::string& base_dir = "")
      : platform(platform::scripted::Script::from(script),
                 platform::scripted::Options{{0, 0, 1366, height}, base_dir, nullptr, 50}),
        s(platform) {
    s.screen_height = height;
    s.scale = std::min(height / 250, 4);
    tealwave::compute_layout(s);
    tealwave::make_transform_tables(s);
    s.background_colour = tealwave::plot_background;
  }

  /// Runs one operation; returns the transcript lines it added.
  Lines run(const std::function<void(tealwave::State&)>& operation) {
    const std::size_t before = platform.transcript().size();
    status = platform::scripted::run_program(platform,
                                             [&](platform::Platform&) { operation(s); });
    const Lines& t = platform.transcript();
    return Lines(t.begin() + static_cast<std::ptrdiff_t>(before), t.end());
  }

  int status = -1;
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
    std::string pattern = (std::filesystem::temp_directory_path() / "tealwave-test-XXXXXX").string();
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
template <class F> std::string signal_text(F value, const std::string& after = "") {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    std::ostringstream v;
    v.precision(17);
    v << value(i);
    text += v.str() + "\n";
  }
  return text + after;
}

} // namespace panels_test
