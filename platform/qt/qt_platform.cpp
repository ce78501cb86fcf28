#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <clocale>
#include <cstdlib>

#include "platform/qt/canvas_renderer.h"
#include "platform/qt/png_file.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/window_platform.h"

namespace platform::qt {

namespace {

/// True when Qt can be expected to reach a display: a platform was named,
/// or an X11 or Wayland display is set.
bool display_available() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return true;
  }
  return false;
}

/// Qt sets the C locale from the environment; number text and strtod of the
/// programs must not follow it.
void keep_c_numbers() { std::setlocale(LC_NUMERIC, "C"); }

/// The application object of offscreen displays: made on the offscreen
/// platform when none exists, shared by all displays made meanwhile, and
/// deleted with the last of them. Null when someone else's application
/// exists.
std::shared_ptr<QGuiApplication> offscreen_application() {
  static std::weak_ptr<QGuiApplication> shared;
  if (auto app = shared.lock())
    return app;
  if (QCoreApplication::instance())
    return nullptr;
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "offscreen";
  static char* argv[] = {name, nullptr};
  auto app = std::make_shared<QGuiApplication>(argc, argv);
  keep_c_numbers();
  shared = app;
  return app;
}

/// A renderer that keeps the application object alive while it exists.
class Offscreen final : public OffscreenCanvas {
public:
  Offscreen(std::shared_ptr<QGuiApplication> app, canvas::Canvas& model, double png_scale)
      : app_(std::move(app)), renderer_(model), png_scale_(png_scale) {}

  void paint_drawn() override { renderer_.flush(); }
  CanvasRenderer& renderer() { return renderer_; }

  bool save_png(const std::string& path) override {
    if (png_scale_ == 1.0)
      return renderer_.save_png(path);
    return write_png(renderer_.render(png_scale_), QString::fromStdString(path)).ok();
  }

private:
  std::shared_ptr<QGuiApplication> app_;
  CanvasRenderer renderer_;
  double png_scale_;
};

} // namespace

std::unique_ptr<Platform> make_window_platform(int& argc, char** argv,
                                               const std::string& program_name) {
  std::unique_ptr<QApplication> owned;
  if (!QCoreApplication::instance()) {
    if (!display_available())
      return nullptr;
    owned = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QString::fromStdString(program_name));
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return nullptr; // a GUI-only application cannot show widgets
  }
  keep_c_numbers();
  return std::make_unique<WindowPlatform>(std::move(owned), program_name);
}

CanvasRenderer& renderer_of(OffscreenCanvas& offscreen) {
  return static_cast<Offscreen&>(offscreen).renderer();
}

std::unique_ptr<OffscreenCanvas> make_offscreen_canvas(canvas::Canvas& model, double png_scale) {
  return std::make_unique<Offscreen>(offscreen_application(), model, png_scale);
}

} // namespace platform::qt
