#include "platform/qt/window_platform.h"

#include "platform/qt/close_filter.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>

#include "platform/console.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/help_window.h"
#include "platform/qt/line_editor.h"
#include "platform/qt/png_file.h"
#include "platform/qt/svg_file.h"

namespace platform::qt {

namespace {

bool is_modifier_key(int key) {
  switch (key) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
  case Qt::Key_Hyper_L:
  case Qt::Key_Hyper_R:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
  case Qt::Key_ScrollLock:
  case Qt::Key_unknown:
    return true;
  default:
    return false;
  }
}

QScreen* screen_of(const QWidget* widget) {
  QScreen* screen = widget ? widget->screen() : nullptr;
  return screen ? screen : QGuiApplication::primaryScreen();
}

/// Whether a window still has the size it was fitted to. The window system
/// keeps sizes in whole device pixels; at a ratio that is no whole number a
/// size comes back from it rounded to another logical pixel.
bool same_fitted_size(QSize now, QSize fitted, double device_pixel_ratio) {
  const int slack = device_pixel_ratio == std::floor(device_pixel_ratio) ? 0 : 1;
  return std::abs(now.width() - fitted.width()) <= slack &&
         std::abs(now.height() - fitted.height()) <= slack;
}

} // namespace

WindowPlatform::WindowPlatform(std::unique_ptr<QApplication> app, const std::string& program_name)
    : app_(std::move(app)), program_name_(QString::fromStdString(program_name)),
      title_(program_name_), renderer_(canvas()) {
  CanvasWidget::Handlers handlers;
  handlers.mouse = [this](const MouseReading& state, bool is_move, bool is_press) {
    on_mouse(state, is_move, is_press);
  };
  handlers.key = [this](const KeyStroke& key) { on_key(key); };
  handlers.save = [this] { save_snapshot(false); };
  handlers.close = [this] { on_close(); };
  handlers.placed = [this] { on_placed(); };
  handlers.left = [this] { // no readout of a pointer elsewhere
    readout_text_.clear();
    update_status();
  };
  window_ = std::make_unique<CanvasWidget>(renderer_, std::move(handlers));
  window_->hold_updates(true); // released where the program waits
  close_filter_ = std::make_unique<WindowCloseFilter>(*window_, [this] { on_close(); });
  if (QCoreApplication* core = QCoreApplication::instance())
    core->installNativeEventFilter(close_filter_.get());
  window_->setWindowTitle(normal_title());
  renderer_.set_change_handler([this](const QRect& rect) { window_->canvas_changed(rect); });
  renderer_.set_painted_by_window(true);

  wake_timer_.setSingleShot(true);
  wake_timer_.setTimerType(Qt::PreciseTimer);
  title_timer_.setSingleShot(true);
  QObject::connect(&title_timer_, &QTimer::timeout, window_.get(),
                   [this] { window_->setWindowTitle(normal_title()); });
  status_log_ = qEnvironmentVariable(status_log_variable);
  notice_timer_.setSingleShot(true);
  QObject::connect(&notice_timer_, &QTimer::timeout, window_.get(), [this] {
    notice_.clear();
    update_status();
  });
  fit_window_to_screen();
}

WindowPlatform::~WindowPlatform() {
  if (QCoreApplication* core = QCoreApplication::instance())
    core->removeNativeEventFilter(close_filter_.get());
  renderer_.set_change_handler(nullptr);
  title_timer_.stop();
  notice_timer_.stop();
  readout_ = nullptr;
  help_.reset();
  window_.reset();
}

void WindowPlatform::check_open() const {
  if (closed_)
    throw ProgramEnd{};
}

void WindowPlatform::ensure_shown() {
  if (shown_)
    return;
  shown_ = true;
  window_->show();
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return; // no stacking of windows there
  window_->raise();
  window_->activateWindow();
}

QMargins WindowPlatform::frame_margins() const {
  if (!shown_)
    return {};
  const QRect frame = window_->frameGeometry();
  const QRect inside = window_->geometry();
  return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                  frame.right() - inside.right(), frame.bottom() - inside.bottom());
}

void WindowPlatform::fit_window_to_screen() {
  const QSize canvas = renderer_.canvas_size();
  const QScreen* screen = screen_of(window_.get());
  if (!screen) {
    window_->resize(canvas);
    return;
  }
  fitting_ = true;
  const QRect area = screen->availableGeometry();
  const QMargins frame = frame_margins();
  const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  // The status line takes its height below the canvas.
  const QSize canvas_room = (room - QSize(0, status_line_height)).expandedTo(QSize(1, 1));
  const QSize size = canvas.scaled(canvas_room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) +
                     QSize(0, status_line_height);
  window_->resize(size);
  // A top-level widget's position is that of its frame.
  window_->move(area.left() + (room.width() - size.width()) / 2,
                area.top() + (room.height() - size.height()) / 2);
  fitted_size_ = size;
  fitted_frame_ = frame;
  fitting_ = false;
}

void WindowPlatform::on_placed() {
  if (fitting_ || !shown_ ||
      !same_fitted_size(window_->size(), fitted_size_, window_->devicePixelRatioF()))
    return;
  if (frame_margins() != fitted_frame_)
    fit_window_to_screen();
}

void WindowPlatform::present() {
  renderer_.flush();
  on_placed();
}

void WindowPlatform::wait_for_events() {
  present();
  // What the program drew since it last waited, and what the input it was
  // answering changed (the status line, the caret), goes out in one repaint,
  // here, where the program waits for the next input; the polls in between,
  // and the input the wait delivers, only gather it.
  window_->repaint_held();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WindowPlatform::show_before_dialog() {
  ensure_shown();
  present();
  // A dialogue runs a loop of its own: the window repaints as it comes.
  window_->hold_updates(false);
  const QWindow* handle = window_->windowHandle();
  if (!handle)
    return;
  const QDeadlineTimer deadline(first_frame_wait_ms);
  while (!handle->isExposed() && !closed_ && !deadline.hasExpired()) {
    if (!wake_timer_.isActive())
      wake_timer_.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  wake_timer_.stop();
  // What is waiting to be repainted goes out now; the rest of the window
  // is already on the screen and is not painted again.
  if (handle->isExposed())
    QCoreApplication::sendPostedEvents(window_.get(), QEvent::UpdateRequest);
}

// Drawing goes to the canvas model; the renderer paints it and reports what
// to repaint.

void WindowPlatform::on_drawing(const DrawingCall& /*call*/) { check_open(); }

void WindowPlatform::after_open_window() {
  const std::string& title = canvas().title();
  title_ = title.empty() ? program_name_ : QString::fromStdString(title);
  if (!title_timer_.isActive())
    window_->setWindowTitle(normal_title());
  window_->canvas_resized();
  fit_window_to_screen();
  ensure_shown();
}

// Mouse, keys and waiting.

ScreenArea WindowPlatform::screen_size() {
  check_open();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return {};
  // In device pixels: the programs lay out their canvas in whole multiples
  // of their pixel sizes, so the canvas fills the window alike whatever Qt's
  // scale factor (a screen of 1366x768 at a ratio of 2 is 683x384 logical
  // pixels, where Tealwave's frame would fill only two thirds of its canvas).
  const QRect area = screen->availableGeometry();
  const double ratio = screen->devicePixelRatio();
  auto device = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
  return ScreenArea{device(area.left()), device(area.top()), device(area.width()),
                    device(area.height())};
}

void WindowPlatform::poll_events() {
  check_open();
  show_wait(mouse_wait_hint, true);
  ensure_shown();
  present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // A loop whose condition already holds returns after its first poll
  // without waiting; one that keeps waiting for the mouse sleeps until the
  // next event arrives, so a still mouse costs nothing.
  if (mouse_.waiting() == 0 && polled_empty_)
    wait_for_events();
  check_open();
  polled_empty_ = !mouse_.advance();
}

MouseReading WindowPlatform::read_mouse() {
  check_open();
  return mouse_.current();
}

void WindowPlatform::pause(int milliseconds) {
  check_open();
  ensure_shown();
  present();
  const QDeadlineTimer deadline(std::max(milliseconds, 0), Qt::PreciseTimer);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (;;) {
    check_open();
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
      break;
    // One timer for the deadline; other events may wake the wait before it.
    if (!wake_timer_.isActive())
      wake_timer_.start(static_cast<int>(left));
    wait_for_events();
  }
  wake_timer_.stop();
}

void WindowPlatform::wait_key() {
  check_open();
  show_wait(key_wait_hint, false);
  ensure_shown();
  present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  keys_.clear();
  const unsigned long before = presses_;
  while (presses_ == before) {
    wait_for_events();
    check_open();
  }
  keys_.clear();
  mouse_.skip_to_latest();
}

void WindowPlatform::resync_mouse() {
  mouse_.skip_to_latest();
  const int held = platform_buttons(QGuiApplication::mouseButtons());
  if (held != mouse_.current().buttons) {
    MouseReading now = mouse_.current();
    now.buttons = held;
    mouse_.push(now, false);
    mouse_.advance();
  }
}

void WindowPlatform::start_after_dialog() {
  window_->hold_updates(true);
  mouse_.start_released(platform_buttons(QGuiApplication::mouseButtons()));
}

void WindowPlatform::on_mouse(const MouseReading& state, bool is_move, bool is_press) {
  mouse_.push(state, is_move);
  const QString read =
      readout_ ? QString::fromStdString(readout_->describe(state.x, state.y)) : QString();
  if (read != readout_text_) {
    readout_text_ = read;
    update_status();
  }
  if (is_press)
    ++presses_;
}

void WindowPlatform::on_key(const KeyStroke& key) {
  if (is_modifier_key(key.key))
    return;
  if (key.key == Qt::Key_F1) { // help, no key for the program
    if (!key.repeated)
      show_help();
    return;
  }
  const Qt::KeyboardModifiers control_shift = Qt::ControlModifier | Qt::ShiftModifier;
  if (key.key == Qt::Key_S && (key.modifiers & control_shift) == control_shift) {
    if (!key.repeated)
      save_snapshot(true); // the picture as SVG, no key for the program
    return;
  }
  ++presses_;
  if (typing_)
    keys_.push(key);
}

void WindowPlatform::on_close() {
  closed_ = true;
  // Every open dialogue goes, those a dialogue opened itself too (the file
  // dialogue's own warnings): each blocks in a loop of its own, and the
  // program's wait goes on only when all of them have returned.
  close_open_dialogs();
}

void WindowPlatform::show_help() {
  if (!help_) {
    help_ = std::make_unique<HelpWindow>(
        program_name_ + QStringLiteral(" — help"),
        QString::fromStdString(help_markdown(program_name_.toStdString())), [this] {
          // Keys go to the program's window again.
          if (!closed_ && window_->isVisible())
            window_->activateWindow();
        });
  }
  help_->show_beside(*window_);
}

// Dialogues.

int WindowPlatform::message_box(const std::string& text, int x, int y) {
  check_open();
  show_wait(dialog_wait_hint, false);
  show_before_dialog();
  check_open();
  const QPoint at = window_->mapToGlobal(window_->canvas_to_widget(QPointF(x, y))).toPoint();
  const int button = run_message_box(window_.get(), title_, split_message_text(text), at);
  check_open();
  start_after_dialog();
  return button;
}

std::string WindowPlatform::select_file(const std::string& mask) {
  check_open();
  show_wait(dialog_wait_hint, false);
  show_before_dialog();
  check_open();
  const QString path = run_file_dialog(window_.get(), title_, split_file_mask(mask));
  check_open();
  start_after_dialog();
  return path.toStdString();
}

// Typed console input.

KeyStroke WindowPlatform::next_key() {
  for (;;) {
    if (auto key = keys_.take())
      return *key;
    wait_for_events();
    check_open();
  }
}

QString WindowPlatform::read_line(bool number) {
  check_open();
  show_wait(number ? number_wait_hint : line_wait_hint, !number);
  ensure_shown();
  // The empty line's caret goes out with the prompt, in one repaint.
  canvas().begin_input_line();
  show_edited_line(LineEditor(history_));
  // Keys typed before the line is asked for are not part of it: what is
  // pending goes first (the prompt is painted meanwhile), then the keys
  // count until Enter.
  present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  check_open();
  keys_.clear();
  typing_ = true;
  const QString typed = edit_line(number);
  typing_ = false;
  keys_.clear();
  return typed;
}

QString WindowPlatform::edit_line(bool number) {
  canvas().begin_input_line();
  LineEditor line(history_);
  for (;;) {
    show_edited_line(line);
    KeyStroke key;
    try {
      key = next_key();
    } catch (const ProgramEnd&) {
      window_->set_caret(std::nullopt);
      typing_ = false;
      throw;
    }
    if (line.apply(key) != LineEditor::Outcome::entered)
      continue;
    if (!number || read_typed_number(line.text().toStdString()))
      break;
    show_notice(QStringLiteral("not a number: ") + line.text());
    line.clear(); // refused: the line is typed again
    QApplication::beep();
  }
  const QString typed = line.text();
  history_.add(typed);
  window_->set_caret(std::nullopt);
  canvas().echo_input(typed.toStdString());
  resync_mouse();
  return typed;
}

void WindowPlatform::show_edited_line(const LineEditor& line) {
  const std::size_t caret_bytes =
      static_cast<std::size_t>(line.text().left(line.caret()).toUtf8().size());
  const canvas::Caret caret = canvas().show_input_line(line.text().toStdString(), caret_bytes);
  window_->set_caret(QLineF(caret.x, caret.top, caret.x, caret.bottom));
}

std::string WindowPlatform::console_input() { return read_line(false).toStdString(); }

double WindowPlatform::console_input_number() {
  return read_typed_number(read_line(true).toStdString()).value_or(0);
}

// Files.

WindowPlatform::ServiceCheck WindowPlatform::before_file_service(FileService /*service*/,
                                                                 const std::string& /*path*/) {
  check_open();
  return {};
}

void WindowPlatform::after_file_service(FileService service, const std::string& path,
                                        const FileDone& result) {
  if (service != FileService::write || !result)
    return;
  show_notice(QStringLiteral("stored ") + QFileInfo(QString::fromStdString(path)).fileName());
}

void WindowPlatform::end_program() { throw ProgramEnd{}; }

QString WindowPlatform::normal_title() const {
  return detail_.isEmpty() ? title_ : title_ + QStringLiteral(" — ") + detail_;
}

void WindowPlatform::set_window_detail(const std::string& detail) {
  check_open();
  detail_ = QString::fromStdString(detail);
  if (!title_timer_.isActive())
    window_->setWindowTitle(normal_title());
}

// Ctrl+S.

void WindowPlatform::save_snapshot(bool vector) {
  const QString path =
      free_snapshot_path(QDir::currentPath(), program_name_, QDateTime::currentDateTime(),
                         vector ? QStringLiteral("svg") : QStringLiteral("png"));
  const base::Result<void, QString> saved =
      vector ? write_svg(renderer_, normal_title(), path) : write_png(renderer_.image(), path);
  const QString kind = vector ? QStringLiteral("SVG") : QStringLiteral("PNG");
  if (saved) {
    flash_title(QStringLiteral("saved ") + path);
    show_notice(QStringLiteral("saved %1 as %2").arg(kind, path));
    return;
  }
  const QString& error = saved.error();
  flash_title(QStringLiteral("cannot save ") + path + QStringLiteral(": ") + error);
  show_notice(QStringLiteral("cannot save %1 as %2: %3").arg(kind, path, error));
}

void WindowPlatform::flash_title(const QString& message) {
  window_->setWindowTitle(message);
  title_timer_.start(saved_title_ms);
}

// The status line.

void WindowPlatform::set_wait_hint(const std::string& hint) {
  // No check_open: a hint's scope ends as the program unwinds after a close.
  program_hint_ = QString::fromStdString(hint);
}

void WindowPlatform::set_pointer_readout(const PointerReadout* readout) {
  readout_ = readout;
  const MouseReading at = mouse_.latest();
  readout_text_ = readout_ ? QString::fromStdString(readout_->describe(at.x, at.y)) : QString();
  update_status();
}

void WindowPlatform::show_notice(const QString& notice) {
  notice_ = notice;
  notice_timer_.start(notice_ms);
  update_status();
}

void WindowPlatform::show_wait(const char* fallback, bool program_may_say) {
  hint_ = program_may_say && !program_hint_.isEmpty() ? program_hint_ : QString::fromUtf8(fallback);
  update_status();
}

void WindowPlatform::update_status() {
  const QString right = notice_.isEmpty() ? readout_text_ : notice_;
  window_->set_status(hint_, right);
  if (status_log_.isEmpty())
    return;
  const QString line = hint_ + QLatin1Char('\t') + right + QLatin1Char('\n');
  if (line == last_logged_)
    return;
  last_logged_ = line;
  QFile log(status_log_);
  if (log.open(QIODevice::Append | QIODevice::Text))
    log.write(line.toUtf8());
}

} // namespace platform::qt
