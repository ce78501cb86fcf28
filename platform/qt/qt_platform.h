#pragma once
/// \file
/// Entry points of the Qt backend, free of Qt headers so that programs and
/// tools can create it without seeing Qt.

#include <memory>
#include <string>

#include "platform/canvas/canvas.h"
#include "platform/platform.h"

namespace platform::qt {

/// The real window: one top-level window over a persistent canvas image.
/// Creates the application object from argc/argv.
std::unique_ptr<Platform> make_window_platform(int& argc, char** argv,
                                               const std::string& program_name);

/// A canvas model painted into an offscreen image (no window): the picture
/// of a scripted session, the benchmarks' canvas.
class OffscreenCanvas {
public:
  virtual ~OffscreenCanvas() = default;
  /// Paints what the model has been given to draw so far, call by call
  /// (where the window would paint it, before a wait).
  virtual void paint_drawn() = 0;
  /// Saves the canvas painted at the png_scale it was made with (1: the
  /// canvas image itself); false when the file cannot be written.
  virtual bool save_png(const std::string& path) = 0;
};

/// Paints model, which must outlive it, offscreen. Creates a GUI
/// application on the offscreen platform if none exists yet.
std::unique_ptr<OffscreenCanvas> make_offscreen_canvas(canvas::Canvas& model,
                                                       double png_scale = 1.0);

} // namespace platform::qt
