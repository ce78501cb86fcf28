/*
 * Runs a program without a window: each request for input takes the next line of a parsed script,
 * and the calls worth noting add lines to a transcript. The waits share one cursor, next_, and
 * look first for a close line, which ends the program there. Input that is missing, of the wrong
 * kind or unusable stops the run by an exception thrown through the program, and run_program turns
 * it into an exit status. The transcript stays readable in the platform object after the stop.
 */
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
  // NaN has to be told apart by isnan before the sign test: it compares false with 0 and would
  // otherwise come out as -inf.
  if (!std::isfinite(value))
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  return trimmed_fixed_text(value, 6);
}

std::string quote_text(std::string_view text) {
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

// Looks without consuming; null once next_ has passed the last line. The pointer goes into
// script_.lines, which no method here changes, so it stays valid after next_ moves on.
const ScriptLine* ScriptedPlatform::head() const {
  return next_ < script_.lines.size() ? &script_.lines[next_] : nullptr;
}

void ScriptedPlatform::check_close() {
  const ScriptLine* h = head();
  if (!h || h->kind != ScriptLine::Kind::close)
    return;
  ++next_;
  record("window_closed");
  throw ProgramEnd{};
}

void ScriptedPlatform::stop_script_ended(const char* waiting_for) {
  // Both texts are saved before the throw, since the unwinding program may still change its hint
  // or its readout through the setters.
  wait_hint_at_end_ = wait_hint_;
  readout_at_end_ = readout_ ? readout_->describe(mouse_.x, mouse_.y) : std::string();
  record(std::string("script_ended waiting_for ") + waiting_for);
  throw ScriptEnded{};
}

void ScriptedPlatform::stop_mismatch(const char* waiting_for, const ScriptLine& got) {
  record(std::string("script_mismatch waiting_for ") + waiting_for + " got " + kind_name(got.kind) +
         " at script line " + std::to_string(got.source_line));
  throw ScriptMismatch{};
}

void ScriptedPlatform::stop_invalid(const ScriptLine& line, const std::string& why) {
  script_error_ = "line " + std::to_string(line.source_line) + ": " + why;
  throw ScriptInvalid{};
}

// Consumes the head line only when it fits; on a mismatch next_ stays, so remaining_lines still
// counts the offending line. A request for a file also accepts cancel, and the caller tells the
// two apart by the kind of the returned line.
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
  // Close is handled before shown is recorded, so a window closed at a dialogue leaves only
  // window_closed. take then repeats the tests and makes the actual stop; when the line fits,
  // nothing is recorded here and the caller writes shown together with the answer.
  check_close();
  const ScriptLine* h = head();
  const bool fits = h && (h->kind == kind ||
                          (kind == ScriptLine::Kind::file && h->kind == ScriptLine::Kind::cancel));
  if (!fits)
    record(shown); // the dialogue was shown before the run stops
  return take(kind, waiting_for);
}

// Drawing.

namespace {

/// The transcript's kind numbers of the three box calls.
constexpr int box_line_kind = 0;
constexpr int box_outline_kind = 0x40;
constexpr int box_filled_kind = 0x80;

std::string box_line(const DrawingCall& c, int kind) {
  return "draw_box " + transcript_number(c.x) + " " + transcript_number(c.y) + " " +
         transcript_number(c.x2) + " " + transcript_number(c.y2) + " " + std::to_string(kind);
}

std::string position(const DrawingCall& c) {
  return transcript_number(c.x) + " " + transcript_number(c.y);
}

std::string colour_line(std::uint32_t packed) {
  // Room for the longest result: 17 characters of prefix, up to 8 hex digits and the terminating
  // zero make 26. Smaller values are padded to six digits, 0xFF giving 0x0000FF.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "set_colour_rgb 0x%06X", packed);
  return buffer;
}

} // namespace

std::string transcript_line(const DrawingCall& c) {
  using Kind = DrawingCall::Kind;
  switch (c.kind) {
  case Kind::open_window:
    return "open_window " + std::to_string(c.number) + " " + std::to_string(c.number2) + " " +
           quote_text(c.text);
  case Kind::clear_window:
    return "clear_window";
  case Kind::set_colour:
    return "set_colour " + std::to_string(c.number);
  case Kind::set_colour_rgb:
    return colour_line(c.packed);
  case Kind::set_line_width:
    return "set_line_width " + std::to_string(c.number);
  case Kind::set_line_style:
    return "set_line_style " + std::to_string(c.number);
  case Kind::draw_line:
    return box_line(c, box_line_kind);
  case Kind::draw_rectangle:
    return box_line(c, box_outline_kind);
  case Kind::fill_rectangle:
    return box_line(c, box_filled_kind);
  case Kind::set_font:
    return "set_font " + quote_text(c.text);
  case Kind::set_font_size:
    return "set_font_size " + std::to_string(c.number);
  case Kind::draw_text:
    return "draw_text " + position(c) + " " + quote_text(c.text);
  case Kind::set_console_position:
    return "set_console_position " + position(c);
  case Kind::console_print:
    return "console_print " + quote_text(c.text) + (c.newline ? " newline" : "");
  case Kind::console_print_number:
    return "console_print_number " + transcript_number(c.value);
  case Kind::console_print_zone:
    return "console_print_zone";
  }
  return "?";
}

void ScriptedPlatform::on_drawing(const DrawingCall& call) { record(transcript_line(call)); }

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
  // Each bar in the text introduces one button: "Save?|Yes|No" has two bars, so answers 1 and 2
  // are accepted and 3 stops the run.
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
    // A click line expands to a press and a release with the same source_line. The release belongs
    // to this acknowledgement and is taken with it, or the next wait would find it at the head; a
    // release from a later script line is left alone.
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
  if (!head())
    stop_script_ended("type");
  const ScriptLine& line = take(ScriptLine::Kind::type, "type");
  record("console_input " + quote_text(line.text));
  canvas().begin_input_line();
  canvas().echo_input(line.text);
  return line.text;
}

double ScriptedPlatform::console_input_number() {
  // Each refused line is consumed and noted, and the next type line is tried. The loop ends with a
  // number, or with an exception when the script offers no further typed line. Only the accepted
  // text is echoed on the canvas.
  for (;;) {
    check_close();
    if (!head())
      stop_script_ended("type");
    const ScriptLine& line = take(ScriptLine::Kind::type, "type");
    if (const auto value = read_typed_number(line.text)) {
      record("console_input_number " + transcript_number(*value));
      canvas().begin_input_line();
      canvas().echo_input(line.text);
      return *value;
    }
    record("console_input_number refused " + quote_text(line.text));
  }
}

void ScriptedPlatform::after_file_service(FileService service, const std::string& path,
                                          const FileDone& result) {
  if (service == FileService::change_directory) {
    record("change_directory " + quote_text(path));
    return;
  }
  if (service != FileService::write)
    return;
  std::string shown = absolute_path(path);
  // With base_dir /w, /w/out/a.sig is shown as out/a.sig, while /tmp/a.sig would come out as
  // ../tmp/a.sig and therefore keeps its absolute form. An error from relative also leaves the
  // absolute path.
  if (!options_.base_dir.empty()) {
    std::error_code ec;
    const auto rel = std::filesystem::relative(shown, options_.base_dir, ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0)
      shown = rel.string();
  }
  record("write_file " + quote_text(shown) +
         (result ? "" : " failed " + quote_text(result.error().message)));
}

void ScriptedPlatform::end_program() {
  record("end_program");
  throw ProgramEnd{};
}

// An exception of any other type is not caught and reaches the caller.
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
