// Temporary until the Qt backend lands.
#include "platform/qt/qt_platform.h"
namespace platform::qt {
std::unique_ptr<Platform> make_window_platform(int&, char**, const std::string&) { return nullptr; }
std::unique_ptr<Display> make_offscreen_display() { return nullptr; }
} // namespace platform::qt
