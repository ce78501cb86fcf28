#pragma once
/// \file
/// Writing the canvas as an SVG file (Ctrl+Shift+S): a vector picture drawn
/// from the same drawing operations as the canvas, one SVG unit a canvas
/// pixel.

#include <QString>

#include "base/result.h"

namespace platform::qt {

class CanvasRenderer;

/// Writes canvas as SVG through a temporary file that replaces path only
/// when complete; or why not, path left as it was. title names the picture
/// inside the file.
base::Result<void, QString> write_svg(const CanvasRenderer& canvas, const QString& title,
                                      const QString& path);

} // namespace platform::qt
