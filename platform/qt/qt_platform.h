#pragma once
/// \file
/// Entry points of the Qt backend, free of Qt headers so that programs and
/// tools can create it without seeing Qt.

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/platform.h"

namespace platform::qt {

/// The real window: one top-level window over a persistent canvas image.
/// Creates the application object from argc/argv.
std::unique_ptr<Platform> make_window_platform(int& argc, char** argv,
                                               const std::string& program_name);

/// A renderer into an offscreen canvas image (no window), used to make a
/// picture of a scripted session. Creates a GUI application on the offscreen
/// platform if none exists yet. save_png writes the canvas painted at
/// png_scale times its size (1: the canvas image itself).
std::unique_ptr<Display> make_offscreen_display(double png_scale = 1.0);

/// Paints what a display of this backend has been given to draw so far into
/// its canvas image, call by call (where the window would paint it, before a
/// wait); does nothing for any other display.
void paint_drawn(Display& display);

} // namespace platform::qt
