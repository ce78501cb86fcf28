// wm_close WINDOW: asks an X11 window to close the way a window manager does
// when its close button is pressed: a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW. Prints the moment just before the message left (seconds
// since the epoch with microseconds, the form of bash's EPOCHREALTIME), so
// that a test can measure how long the program takes to end after it.
//
// Exit status: 0 sent, 1 no display or the window does not take the message,
// 2 bad command line.

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool x_error_seen = false;

int note_x_error(Display* /*display*/, XErrorEvent* /*event*/) {
  x_error_seen = true;
  return 0;
}

/// True when the window lists WM_DELETE_WINDOW among its WM_PROTOCOLS.
bool takes_delete_message(Display* display, Window window, Atom delete_atom) {
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, window, &protocols, &count) == 0)
    return false;
  bool found = false;
  for (int i = 0; i < count; ++i)
    found = found || protocols[i] == delete_atom;
  XFree(protocols);
  return found;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wm_close WINDOW_ID\n");
    return 2;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (errno != 0 || end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wm_close: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(note_x_error);
  const Window window = static_cast<Window>(id);
  const Atom protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  if (!takes_delete_message(display, window, delete_atom)) {
    std::fprintf(stderr, "wm_close: window 0x%lx does not take WM_DELETE_WINDOW\n", id);
    XCloseDisplay(display);
    return 1;
  }

  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols_atom;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(delete_atom);
  event.xclient.data.l[1] = CurrentTime;
  // Taken before the message leaves, so a time measured from it is never short.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  const bool failed = x_error_seen;
  XCloseDisplay(display);
  if (failed) {
    std::fprintf(stderr, "wm_close: the X server refused the message for 0x%lx\n", id);
    return 1;
  }
  std::printf("%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
  return 0;
}
