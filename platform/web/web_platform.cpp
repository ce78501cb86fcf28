/*
 * Runs a program inside a web page: drawing changes the canvas model, and present sends the
 * changes to the page before the program waits. Waits go through next_event or a page dialogue,
 * which return when the page answers. A close seen by any of them sets closed_ and throws
 * ProgramEnd; nothing here resets closed_, so later calls that check it throw again. The status
 * line and the title are put together from the hint, readout and window texts kept here.
 */
#include "platform/web/web_platform.h"

#include <emscripten.h>

#include "platform/console.h"
#include "platform/web/display_encoding.h"

namespace platform::web {

WebPlatform::WebPlatform(const std::string& program_title)
    : program_title_(program_title), title_(program_title) {
  update_title();
}

ScreenArea WebPlatform::screen_size() {
  return ScreenArea{0, 0, page::screen_width(), page::screen_height()};
}

void WebPlatform::check_open() const {
  if (closed_)
    throw ProgramEnd{};
}

void WebPlatform::present() {
  const std::string changes = encode_changes(canvas(), canvas().take_changes());
  if (!changes.empty())
    page::paint(changes);
}

page::Event WebPlatform::next_event(int timeout_ms) {
  check_open();
  present();
  page::Event e = page::next_event(timeout_ms);
  if (e.kind == page::EventKind::close) {
    closed_ = true;
    throw ProgramEnd{};
  }
  return e;
}

void WebPlatform::apply_mouse(const page::Event& e) {
  mouse_ = MouseReading{e.x, e.y, e.buttons};
  const std::string text = readout_ ? readout_->describe(e.x, e.y) : std::string();
  if (text != readout_text_) {
    readout_text_ = text;
    update_status();
  }
}

// Waits. A poll that finds no new event returns at once the first time, so
// that the program's loop looks at the state the last event left; only the
// next one waits for an event (an awaited promise, nothing runs meanwhile).

void WebPlatform::poll_events() {
  show_wait(mouse_wait_hint, true);
  // After an event the timeout is 0, so this poll may come back empty; that sets polled_empty_,
  // and the next poll waits with -1. Without that wait a program looping on polls would spin. A
  // key is dropped here but still counts as an event.
  const page::Event e = next_event(polled_empty_ ? -1 : 0);
  polled_empty_ = e.kind == page::EventKind::none;
  if (e.kind == page::EventKind::mouse)
    apply_mouse(e);
}

void WebPlatform::pause(int milliseconds) {
  const double deadline = emscripten_get_now() + milliseconds;
  for (;;) {
    const double left = deadline - emscripten_get_now();
    if (left <= 0)
      return;
    // An event may come before the time is up, so the rest is computed anew each round. The added
    // 1 rounds up: with 0.4 ms left the cast gives 0, and the loop would spin on zero timeouts
    // until the deadline.
    const page::Event e = next_event(static_cast<int>(left) + 1);
    if (e.kind == page::EventKind::mouse)
      apply_mouse(e);
  }
}

void WebPlatform::wait_key() {
  present();
  page::drop_keys();
  show_wait(key_wait_hint, false);
  for (;;) {
    const page::Event e = next_event(-1);
    if (e.kind == page::EventKind::key)
      return;
    if (e.kind != page::EventKind::mouse)
      continue;
    // Compared before apply_mouse overwrites mouse_: only a change from no button to some button
    // counts, so a button still held from before, or its release, does not end the wait.
    const bool pressed = e.buttons != 0 && mouse_.buttons == 0;
    apply_mouse(e);
    if (pressed)
      return;
  }
}

int WebPlatform::message_box(const std::string& text, int x, int y) {
  check_open();
  present();
  show_wait(dialog_wait_hint, false);
  const int button = page::message_box(text, x, y);
  if (button == 0) {
    closed_ = true;
    throw ProgramEnd{};
  }
  mouse_.buttons = 0; // the mouse starts afresh after a dialogue
  return button;
}

std::string WebPlatform::select_file(const std::string& mask) {
  check_open();
  present();
  show_wait(dialog_wait_hint, false);
  std::string relative = mask;
  for (char& c : relative)
    c = c == '\\' ? '/' : c;
  // For the mask data\*.sig the pattern is *.sig and the folder is the current directory plus
  // /data; a mask without a separator searches the current directory itself.
  const std::size_t slash = relative.rfind('/');
  const std::string pattern = slash == std::string::npos ? relative : relative.substr(slash + 1);
  std::string folder = current_directory();
  if (slash != std::string::npos)
    folder += "/" + relative.substr(0, slash);
  const std::string chosen = page::select_file(folder, pattern);
  if (chosen == "\n") {
    closed_ = true;
    throw ProgramEnd{};
  }
  mouse_.buttons = 0;
  return chosen;
}

// Typed lines.

std::string WebPlatform::console_input() { return read_line(false); }

double WebPlatform::console_input_number() {
  return read_typed_number(read_line(true)).value_or(0);
}

std::string WebPlatform::read_line(bool number) {
  present();
  page::drop_keys();
  show_wait(number ? number_wait_hint : line_wait_hint, !number);
  canvas().begin_input_line();
  LineEditing line(history_);
  for (;;) {
    const canvas::Caret caret = canvas().show_input_line(line.text(), line.caret());
    present();
    page::show_caret(caret.x, caret.top, caret.bottom);
    const page::Event e = next_event(-1);
    if (e.kind == page::EventKind::mouse)
      apply_mouse(e);
    if (e.kind != page::EventKind::key ||
        line.apply(Key{e.key, e.ctrl}) != LineEditing::Outcome::entered)
      continue;
    // A refused number is neither remembered nor echoed; the same LineEditing goes on with an
    // empty line.
    if (number && !read_typed_number(line.text())) {
      page::show_notice("not a number: " + line.text());
      line.clear(); // refused: the line is typed again
      continue;
    }
    const std::string text = line.text();
    remember_line(history_, text);
    page::show_caret(0, 0, -1);
    canvas().echo_input(text);
    present();
    return text;
  }
}

[[noreturn]] void WebPlatform::end_program() {
  present();
  throw ProgramEnd{};
}

// The status line and the title.

void WebPlatform::show_wait(const char* fallback, bool program_may_say) {
  // The program's own hint wins only where the caller allows it: dialogues, key waits and number
  // input pass false and get the fixed text.
  const std::string hint = program_may_say && !program_hint_.empty() ? program_hint_ : fallback;
  if (hint == hint_)
    return;
  hint_ = hint;
  update_status();
}

void WebPlatform::update_status() { page::set_status(hint_, readout_text_); }

void WebPlatform::set_wait_hint(const std::string& hint) {
  // No check_open: a hint's scope ends as the program unwinds after a close.
  program_hint_ = hint;
}

void WebPlatform::set_pointer_readout(const PointerReadout* readout) {
  readout_ = readout;
  // The old words are cleared at once; the new readout is first asked at the next mouse event.
  // Only the pointer is kept, so the object must live until another one or null is set.
  readout_text_.clear();
  update_status();
}

void WebPlatform::set_window_detail(const std::string& detail) {
  check_open();
  detail_ = detail;
  update_title();
}

void WebPlatform::update_title() {
  page::set_title(detail_.empty() ? title_ : title_ + " \u2014 " + detail_);
}

void WebPlatform::on_drawing(const DrawingCall& /*call*/) { check_open(); }

void WebPlatform::after_open_window() {
  title_ = canvas().title().empty() ? program_title_ : canvas().title();
  update_title();
}

WebPlatform::ServiceCheck WebPlatform::before_file_service(FileService /*service*/,
                                                           const std::string& /*path*/) {
  check_open();
  return {};
}

void WebPlatform::after_file_service(FileService service, const std::string& path,
                                     const FileDone& result) {
  // Only a write that succeeded is passed to the page; for /a/b.sig the notice reads stored b.sig.
  if (service != FileService::write || !result)
    return;
  page::stored_file(path);
  const std::size_t slash = path.rfind('/');
  page::show_notice("stored " + (slash == std::string::npos ? path : path.substr(slash + 1)));
}

} // namespace platform::web
