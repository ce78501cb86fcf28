#include "platform/qt/close_filter.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#if defined(TZ_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace platform::qt {

namespace {

#if defined(TZ_HAVE_XCB)
unsigned intern_atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply)
    return 0;
  const unsigned atom = reply->atom;
  std::free(reply);
  return atom;
}
#endif

} // namespace

WindowCloseFilter::WindowCloseFilter(const QWidget& window, std::function<void()> on_close)
    : window_(window), on_close_(std::move(on_close)) {
#if defined(TZ_HAVE_XCB)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection())
    return;
  protocols_atom_ = intern_atom(x11->connection(), "WM_PROTOCOLS");
  delete_atom_ = intern_atom(x11->connection(), "WM_DELETE_WINDOW");
#endif
}

bool WindowCloseFilter::nativeEventFilter(const QByteArray& event_type, void* message,
                                          qintptr* /*result*/) {
#if defined(TZ_HAVE_XCB)
  if (delete_atom_ == 0 || event_type != "xcb_generic_event_t" || !message)
    return false;
  if (!window_.testAttribute(Qt::WA_WState_Created))
    return false;
  const auto own = static_cast<xcb_window_t>(window_.winId());
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
  case XCB_CLIENT_MESSAGE: {
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocols_atom_ ||
        client->data.data32[0] != delete_atom_ || client->window != own)
      return false;
    // Qt still handles the event; where no dialogue blocks the window it
    // closes it as usual, and the handler runs once more, which changes
    // nothing.
    on_close_();
    break;
  }
  case XCB_DESTROY_NOTIFY:
    // Someone else destroyed the window (Qt destroys a native window only
    // after it has left the widget, whose id then differs): with no window
    // left, the program ends as if it had been closed.
    if (static_cast<const xcb_destroy_notify_event_t*>(message)->window == own)
      on_close_();
    break;
  default:
    break;
  }
#else
  (void)event_type;
  (void)message;
#endif
  return false;
}

} // namespace platform::qt
