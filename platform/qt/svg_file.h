#pragma once
/// \file
/// Writing the canvas as an SVG file (Ctrl+Shift+S): a vector picture drawn
/// from the same drawing operations as the canvas, one SVG unit a canvas
/// pixel.

#include <QString>

namespace platform::qt {

class CanvasRenderer;

/// Writes canvas as SVG through a temporary file that replaces path only
/// when complete. On failure path is left as it was and error says why.
/// title names the picture inside the file.
bool write_svg(const CanvasRenderer& canvas, const QString& title, const QString& path,
               QString& error);

} // namespace platform::qt
