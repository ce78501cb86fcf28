/*
 * Reaches the Qt objects of a platform by a checked cast; the pointers returned stay owned by that
 * platform and end with it.
 */
#include "platform/qt/qt_access.h"

#include "platform/qt/window_platform.h"

namespace platform::qt {

CanvasRenderer* renderer_of(Platform& platform) {
  if (auto* window = dynamic_cast<WindowPlatform*>(&platform))
    return &window->renderer();
  return nullptr;
}

CanvasWidget* window_of(Platform& platform) {
  if (auto* window = dynamic_cast<WindowPlatform*>(&platform))
    return &window->window();
  return nullptr;
}

} // namespace platform::qt
