/*
 * Carries calls from C++ into the page's JavaScript object and brings the results back. The EM_JS
 * functions take only numbers and C string pointers, and the wrappers in the namespace convert to
 * and from std::string. The three EM_ASYNC_JS functions suspend the program until the page's
 * promise resolves. An event comes over in parts: next_event waits for its kind, then fetches the
 * details from the page.
 */
#include "platform/web/page.h"

#include <cstdlib>
#include <emscripten.h>

// The page's functions (page.js, Module.tzPage) as the program calls them.
// Strings come back in memory the page allocated with malloc.

// clang-format off
EM_ASYNC_JS(int, tz_page_next_event, (int timeout_ms), {
  return await Module.tzPage.nextEvent(timeout_ms);
});
// which picks a field of the event that tz_page_next_event last returned: next_event reads 0 as x,
// 1 as y, 2 as the buttons and 3 as Ctrl.
EM_JS(double, tz_page_event_number, (int which), {
  return Module.tzPage.eventNumber(which);
});
EM_JS(char*, tz_page_event_key, (), {
  return Module.tzPage.toC(Module.tzPage.eventKey());
});
EM_JS(void, tz_page_drop_keys, (), { Module.tzPage.dropKeys(); });
EM_JS(void, tz_page_paint, (const char* json), { Module.tzPage.paint(UTF8ToString(json)); });
EM_JS(void, tz_page_show_caret, (double x, double top, double bottom), {
  Module.tzPage.showCaret(x, top, bottom);
});
EM_JS(int, tz_page_screen, (int which), { return Module.tzPage.screen(which); });
EM_JS(void, tz_page_set_title, (const char* title), {
  Module.tzPage.setTitle(UTF8ToString(title));
});
EM_JS(void, tz_page_set_status, (const char* hint, const char* right), {
  Module.tzPage.setStatus(UTF8ToString(hint), UTF8ToString(right));
});
EM_JS(void, tz_page_show_notice, (const char* notice), {
  Module.tzPage.showNotice(UTF8ToString(notice));
});
// The text is copied into a JavaScript string before the await, so the wait itself does not depend
// on the C++ buffer.
EM_ASYNC_JS(int, tz_page_message_box, (const char* text, double x, double y), {
  return await Module.tzPage.messageBox(UTF8ToString(text), x, y);
});
EM_ASYNC_JS(char*, tz_page_select_file, (const char* folder, const char* pattern), {
  const chosen = await Module.tzPage.selectFile(UTF8ToString(folder), UTF8ToString(pattern));
  return Module.tzPage.toC(chosen);
});
EM_JS(void, tz_page_stored_file, (const char* path), {
  Module.tzPage.storedFile(UTF8ToString(path));
});
EM_JS(char*, tz_page_program_name, (), { return Module.tzPage.toC(Module.tzPage.programName()); });
EM_JS(void, tz_page_program_ended, (int status, const char* message), {
  Module.tzPage.programEnded(status, UTF8ToString(message));
});
// clang-format on

namespace platform::web::page {

namespace {

// Takes over a string the page allocated: copies it, then frees it, so a pointer must be passed
// here once and not used afterwards. A null pointer gives an empty string, and free accepts it.
std::string taken(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

} // namespace

Event next_event(int timeout_ms) {
  Event e;
  // The kind has to come first, since this call fetches the event whose numbers and key are read
  // below; for none and close the other fields keep their defaults.
  e.kind = static_cast<EventKind>(tz_page_next_event(timeout_ms));
  if (e.kind == EventKind::mouse) {
    e.x = tz_page_event_number(0);
    e.y = tz_page_event_number(1);
    e.buttons = static_cast<int>(tz_page_event_number(2));
  } else if (e.kind == EventKind::key) {
    e.key = taken(tz_page_event_key());
    e.ctrl = tz_page_event_number(3) != 0;
  }
  return e;
}

void drop_keys() { tz_page_drop_keys(); }
void paint(const std::string& changes_json) { tz_page_paint(changes_json.c_str()); }
void show_caret(double x, double top, double bottom) { tz_page_show_caret(x, top, bottom); }
int screen_width() { return tz_page_screen(0); }
int screen_height() { return tz_page_screen(1); }
void set_title(const std::string& title) { tz_page_set_title(title.c_str()); }
void set_status(const std::string& hint, const std::string& right) {
  tz_page_set_status(hint.c_str(), right.c_str());
}
void show_notice(const std::string& notice) { tz_page_show_notice(notice.c_str()); }
int message_box(const std::string& text, double x, double y) {
  return tz_page_message_box(text.c_str(), x, y);
}
std::string select_file(const std::string& folder, const std::string& pattern) {
  return taken(tz_page_select_file(folder.c_str(), pattern.c_str()));
}
void stored_file(const std::string& path) { tz_page_stored_file(path.c_str()); }
std::string program_name() { return taken(tz_page_program_name()); }
void program_ended(int status, const std::string& message) {
  tz_page_program_ended(status, message.c_str());
}

} // namespace platform::web::page
