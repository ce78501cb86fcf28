// The session tool built for node paints no picture: --png writes nothing there
// (the transcripts need none); the rest of the tool is the desktop's own.
#include "platform/qt/qt_platform.h"

namespace platform::qt {

std::unique_ptr<OffscreenCanvas> make_offscreen_canvas(canvas::Canvas& /*model*/,
                                                       double /*png_scale*/) {
  return nullptr;
}

} // namespace platform::qt
