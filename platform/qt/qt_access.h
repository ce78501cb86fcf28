#pragma once
/// \file
/// Access to the Qt objects behind the backend's displays and platforms, for
/// tests and tools that inspect the canvas or drive the window.

#include "platform/display.h"
#include "platform/platform.h"
#include "platform/qt/canvas_renderer.h"
#include "platform/qt/canvas_widget.h"

namespace platform::qt {

/// The renderer of a display or window platform made by this backend;
/// nullptr for any other display.
CanvasRenderer* renderer_of(Display& display);

/// The window of a window platform; nullptr for any other platform.
CanvasWidget* window_of(Platform& platform);

} // namespace platform::qt
