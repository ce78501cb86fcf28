#include "platform/scripted/scripted_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/console.h"
#include "platform/files.h"

namespace platform::scripted {

namespace {

const char* kind_name(ScriptLine::Kind kind) {
  switch (kind) {
  case ScriptLine::Kind::mouse:
    return "mouse";
  case ScriptLine::Kind::answer:
    return "answer";
  case ScriptLine::Kind::file:
  case ScriptLine::Kind::cancel:
    return "file";
  case ScriptLine::Kind::type:
    return "type";
  case ScriptLine::Kind::key:
    return "key";
  case ScriptLine::Kind::close:
    return "close";
  }
  return "?";
}

} // namespace

std::string transcript_number(double value) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  return trimmed_fixed_text(value, 6);
}

std::string quote_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

ScriptedPlatform::ScriptedPlatform(Script script, Options options)
    : script_(std::move(script)), options_(std::move(options)) {}

void ScriptedPlatform::record(std::string line) { transcript_.push_back(std::move(line)); }

const ScriptLine* ScriptedPlatform::head() const {
  return next_ < script_.lines.size() ? &script_.lines[next_] : nullptr;
}

void ScriptedPlatform::check_close() {
  const ScriptLine* h = head();
  if (!h || h->kind != ScriptLine::Kind::close)
    return;
  ++next_;
  flush_console_line(false);
  record("window_closed");
  throw ProgramEnd{};
}

void ScriptedPlatform::stop_script_ended(const char* waiting_for) {
  wait_hint_at_end_ = wait_hint_;
  readout_at_end_ = readout_ ? readout_->describe(mouse_.x, mouse_.y) : std::string();
  flush_console_line(false);
  record(std::string("script_ended waiting_for ") + waiting_for);
  throw ScriptEnded{};
}

void ScriptedPlatform::stop_mismatch(const char* waiting_for, const ScriptLine& got) {
  flush_console_line(false);
  record(std::string("script_mismatch waiting_for ") + waiting_for + " got " + kind_name(got.kind) +
         " at script line " + std::to_string(got.source_line));
  throw ScriptMismatch{};
}

void ScriptedPlatform::stop_invalid(const ScriptLine& line, const std::string& why) {
  flush_console_line(false);
  script_error_ = "line " + std::to_string(line.source_line) + ": " + why;
  throw ScriptInvalid{};
}

const ScriptLine& ScriptedPlatform::take(ScriptLine::Kind kind, const char* waiting_for) {
  check_close();
  const ScriptLine* h = head();
  if (!h)
    stop_script_ended(waiting_for);
  const bool fits =
      h->kind == kind || (kind == ScriptLine::Kind::file && h->kind == ScriptLine::Kind::cancel);
  if (!fits)
    stop_mismatch(waiting_for, *h);
  ++next_;
  return *h;
}

const ScriptLine& ScriptedPlatform::take_shown(ScriptLine::Kind kind, const char* waiting_for,
                                               const std::string& shown) {
  check_close();
  const ScriptLine* h = head();
  const bool fits = h && (h->kind == kind ||
                          (kind == ScriptLine::Kind::file && h->kind == ScriptLine::Kind::cancel));
  if (!fits)
    record(shown); // the dialogue was shown before the run stops
  return take(kind, waiting_for);
}

// Console text for --console.

void ScriptedPlatform::flush_console_line(bool force) {
  if (console_line_open_ || force)
    console_lines_.push_back(console_line_);
  console_line_.clear();
  console_line_open_ = false;
}

std::vector<std::string> ScriptedPlatform::console_text() const {
  std::vector<std::string> lines = console_lines_;
  if (console_line_open_)
    lines.push_back(console_line_);
  return lines;
}

// Display.

void ScriptedPlatform::open_window(int width, int height, const std::string& title) {
  record("open_window " + std::to_string(width) + " " + std::to_string(height) + " " +
         quote_text(title));
  if (options_.mirror)
    options_.mirror->open_window(width, height, title);
}

void ScriptedPlatform::clear_window() {
  flush_console_line(false);
  console_lines_.push_back("=== clear_window ===");
  record("clear_window");
  if (options_.mirror)
    options_.mirror->clear_window();
}

void ScriptedPlatform::set_colour(int palette_index) {
  record("set_colour " + std::to_string(palette_index));
  if (options_.mirror)
    options_.mirror->set_colour(palette_index);
}

void ScriptedPlatform::set_colour_rgb(std::uint32_t packed) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "set_colour_rgb 0x%06X", packed);
  record(buffer);
  if (options_.mirror)
    options_.mirror->set_colour_rgb(packed);
}

void ScriptedPlatform::set_line_width(int pixels) {
  record("set_line_width " + std::to_string(pixels));
  if (options_.mirror)
    options_.mirror->set_line_width(pixels);
}

void ScriptedPlatform::set_line_style(int style) {
  record("set_line_style " + std::to_string(style));
  if (options_.mirror)
    options_.mirror->set_line_style(style);
}

void ScriptedPlatform::draw_box(double x1, double y1, double x2, double y2, int kind) {
  record("draw_box " + transcript_number(x1) + " " + transcript_number(y1) + " " +
         transcript_number(x2) + " " + transcript_number(y2) + " " + std::to_string(kind));
  if (options_.mirror)
    options_.mirror->draw_box(x1, y1, x2, y2, kind);
}

void ScriptedPlatform::set_font(const std::string& name) {
  record("set_font " + quote_text(name));
  if (options_.mirror)
    options_.mirror->set_font(name);
}

void ScriptedPlatform::set_font_size(int size) {
  record("set_font_size " + std::to_string(size));
  if (options_.mirror)
    options_.mirror->set_font_size(size);
}

void ScriptedPlatform::draw_text(double x, double y, const std::string& text) {
  record("draw_text " + transcript_number(x) + " " + transcript_number(y) + " " + quote_text(text));
  if (options_.mirror)
    options_.mirror->draw_text(x, y, text);
}

void ScriptedPlatform::set_console_position(double x, double y) {
  if (console_line_open_)
    flush_console_line(false);
  record("set_console_position " + transcript_number(x) + " " + transcript_number(y));
  if (options_.mirror)
    options_.mirror->set_console_position(x, y);
}

void ScriptedPlatform::console_print(const std::string& text, bool newline) {
  record("console_print " + quote_text(text) + (newline ? " newline" : ""));
  console_line_ += text;
  console_line_open_ = true;
  if (newline)
    flush_console_line(true);
  if (options_.mirror)
    options_.mirror->console_print(text, newline);
}

void ScriptedPlatform::console_print_number(double value) {
  record("console_print_number " + transcript_number(value));
  console_line_ += number_print_text(value);
  console_line_open_ = true;
  if (options_.mirror)
    options_.mirror->console_print_number(value);
}

void ScriptedPlatform::console_print_zone() {
  record("console_print_zone");
  const int column = text_columns(console_line_);
  console_line_.append(static_cast<std::size_t>(next_zone_column(column) - column), ' ');
  console_line_open_ = true;
  if (options_.mirror)
    options_.mirror->console_print_zone();
}

void ScriptedPlatform::console_echo_input(const std::string& typed) {
  console_line_ += typed;
  flush_console_line(true);
  if (options_.mirror)
    options_.mirror->console_echo_input(typed);
}

bool ScriptedPlatform::save_png(const std::string& path) {
  return options_.mirror && options_.mirror->save_png(path);
}

// Platform.

ScreenArea ScriptedPlatform::screen_size() {
  const ScreenArea& a = options_.screen;
  record("screen_size -> " + std::to_string(a.left) + " " + std::to_string(a.top) + " " +
         std::to_string(a.width) + " " + std::to_string(a.height));
  return a;
}

void ScriptedPlatform::poll_events() {
  check_close();
  const ScriptLine* h = head();
  if (h && h->kind == ScriptLine::Kind::mouse) {
    ++next_;
    idle_polls_ = 0;
    if (!h->keep_position) {
      mouse_.x = h->x;
      mouse_.y = h->y;
    }
    mouse_.buttons = h->buttons;
    record("mouse " + transcript_number(mouse_.x) + " " + transcript_number(mouse_.y) + " " +
           std::to_string(mouse_.buttons));
    return;
  }
  // A program that polls without the script moving the mouse waits for it;
  // a bounded number of such polls ends the run.
  if (++idle_polls_ < options_.idle_poll_limit)
    return;
  if (!h)
    stop_script_ended("mouse");
  stop_mismatch("mouse", *h);
}

MouseReading ScriptedPlatform::read_mouse() { return mouse_; }

void ScriptedPlatform::pause(int milliseconds) {
  check_close();
  record("pause " + std::to_string(milliseconds));
}

int ScriptedPlatform::message_box(const std::string& text, int x, int y) {
  const std::string shown =
      "message_box " + std::to_string(x) + " " + std::to_string(y) + " " + quote_text(text);
  const ScriptLine& line = take_shown(ScriptLine::Kind::answer, "answer", shown);
  const int buttons = static_cast<int>(std::count(text.begin(), text.end(), '|'));
  if (line.number < 1 || line.number > buttons) {
    record(shown);
    stop_invalid(line, "answer " + std::to_string(line.number) + ", but the box has " +
                           (buttons == 1 ? std::string("only button 1")
                                         : "buttons 1 to " + std::to_string(buttons)));
  }
  record(shown + " -> " + std::to_string(line.number));
  return line.number;
}

std::string ScriptedPlatform::select_file(const std::string& mask) {
  const std::string shown = "select_file " + quote_text(mask);
  const ScriptLine& line = take_shown(ScriptLine::Kind::file, "file", shown);
  const std::string path =
      line.kind == ScriptLine::Kind::cancel ? std::string() : absolute_path(line.text);
  record(shown + " -> " + quote_text(path));
  return path;
}

void ScriptedPlatform::wait_key() {
  check_close();
  const ScriptLine* h = head();
  if (!h) {
    record("wait_key");
    stop_script_ended("key");
  }
  // A key, or a mouse press (a click) acknowledges.
  if (h->kind == ScriptLine::Kind::mouse && h->buttons != 0) {
    ++next_;
    if (head() && head()->kind == ScriptLine::Kind::mouse && head()->buttons == 0 &&
        head()->source_line == h->source_line)
      ++next_;
    record("wait_key -> mouse");
    return;
  }
  take(ScriptLine::Kind::key, "key");
  record("wait_key -> key");
}

std::string ScriptedPlatform::console_input() {
  check_close();
  if (!head()) {
    flush_console_line(false);
    stop_script_ended("type");
  }
  const ScriptLine& line = take(ScriptLine::Kind::type, "type");
  record("console_input " + quote_text(line.text));
  console_echo_input(line.text);
  return line.text;
}

double ScriptedPlatform::console_input_number() {
  for (;;) {
    check_close();
    if (!head())
      stop_script_ended("type");
    const ScriptLine& line = take(ScriptLine::Kind::type, "type");
    double value = 0;
    if (parse_finite_number(line.text, value)) {
      record("console_input_number " + transcript_number(value));
      console_echo_input(line.text);
      return value;
    }
    record("console_input_number refused " + quote_text(line.text));
  }
}

void ScriptedPlatform::after_file_service(FileService service, const std::string& path,
                                          const FileResult& result) {
  if (service == FileService::change_directory) {
    record("change_directory " + quote_text(path));
    return;
  }
  if (service != FileService::write)
    return;
  std::string shown = absolute_path(path);
  if (!options_.base_dir.empty()) {
    std::error_code ec;
    const auto rel = std::filesystem::relative(shown, options_.base_dir, ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0)
      shown = rel.string();
  }
  record("write_file " + quote_text(shown) +
         (result.ok ? "" : " failed " + quote_text(result.error)));
}

void ScriptedPlatform::end_program() {
  flush_console_line(false);
  record("end_program");
  throw ProgramEnd{};
}

int run_program(ScriptedPlatform& platform, const std::function<void(Platform&)>& program) {
  try {
    program(platform);
  } catch (const ProgramEnd&) {
    return 0;
  } catch (const ScriptEnded&) {
    return 0;
  } catch (const ScriptMismatch&) {
    return 3;
  } catch (const ScriptInvalid&) {
    return 2;
  }
  return 0;
}

} // namespace platform::scripted
