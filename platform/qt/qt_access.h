#pragma once
/// \file
/// Access to the Qt objects behind the backend's platforms and offscreen
/// canvases, for tests and tools that inspect the canvas or drive the window.

#include "platform/platform.h"
#include "platform/qt/canvas_renderer.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/qt_platform.h"

namespace platform::qt {

/// The renderer of a window platform; nullptr for any other platform.
CanvasRenderer* renderer_of(Platform& platform);
/// The renderer of an offscreen canvas made by make_offscreen_canvas.
CanvasRenderer& renderer_of(OffscreenCanvas& offscreen);

/// The window of a window platform; nullptr for any other platform.
CanvasWidget* window_of(Platform& platform);

} // namespace platform::qt
