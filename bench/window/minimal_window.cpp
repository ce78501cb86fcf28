// The least a Qt 6 widget program does for the same input as Tealwave's
// window: one widget of the same size that, for each mouse or key event it
// receives, repaints the areas Tealwave's window changed for that event (as
// bench/probe.py recorded them from the window's pixels), filled with a plain
// colour, and opens a message box where Tealwave opened one. bench/run drives
// it with the same xdotool input as the program, run for run, so that the
// program's CPU per action stands beside what Qt itself needs for it.
//
//   minimal_window CHANGES
//
// CHANGES, one line each (widget pixels; rectangles as x,y,w,h):
//   size W H                          the widget's size
//   KIND X Y : RECT RECT ...          an event and the areas it changed;
//                                     KIND is move, press, release, key or keyup
//   box X Y QUESTION|CAPTION|...      a message box opened after the last event,
//                                     its top-left corner at X Y (screen pixels)
//   boxed KIND X Y : RECT ...         an event taken by that box; its areas are
//                                     repainted once the box is closed

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QStringList>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

struct Change {
  QString kind;
  QPoint at;
  QRegion area;
  bool boxed = false;
  QString box_text; ///< the box opened after this event, if any
  QPoint box_at;
};

struct Script {
  QSize size;
  std::vector<Change> changes;
};

QRegion parse_rects(const QStringList& words, qsizetype from) {
  QRegion area;
  for (qsizetype i = from; i < words.size(); ++i) {
    const QStringList v = words[i].split(',');
    if (v.size() == 4)
      area += QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
  }
  return area;
}

bool read_script(const QString& path, Script& script) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.size() >= 3 && words[0] == "size") {
      script.size = QSize(words[1].toInt(), words[2].toInt());
    } else if (words.size() >= 4 && words[0] == "box" && !script.changes.empty()) {
      script.changes.back().box_at = QPoint(words[1].toInt(), words[2].toInt());
      script.changes.back().box_text = line.section(' ', 3);
    } else if (words.size() >= 4) {
      Change c;
      c.boxed = words[0] == "boxed";
      if (c.boxed)
        words.removeFirst();
      c.kind = words[0];
      c.at = QPoint(words[1].toInt(), words[2].toInt());
      c.area = parse_rects(words, 4);
      script.changes.push_back(c);
    }
  }
  return script.size.isValid();
}

class MinimalWidget final : public QWidget {
public:
  explicit MinimalWidget(Script script) : script_(std::move(script)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle("minimal");
    resize(script_.size);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QColor colour = odd_ ? QColor(0xD0, 0xE8, 0xE8) : QColor(Qt::white);
    for (const QRect& r : event->region())
      painter.fillRect(r, colour);
  }
  void mouseMoveEvent(QMouseEvent* event) override { answer("move", event->position().toPoint()); }
  void mousePressEvent(QMouseEvent* event) override {
    answer("press", event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    answer("release", event->position().toPoint());
  }
  void keyPressEvent(QKeyEvent* /*event*/) override { answer("key", QPoint()); }
  void keyReleaseEvent(QKeyEvent* /*event*/) override { answer("keyup", QPoint()); }
  // Gaining or losing the keyboard changes no pixel: nothing is repainted.
  void focusInEvent(QFocusEvent* /*event*/) override {}
  void focusOutEvent(QFocusEvent* /*event*/) override {}

private:
  /// The next recorded change of this kind (a move also at this point):
  /// events the window system merged or dropped are passed over.
  void answer(const QString& kind, QPoint at) {
    std::size_t i = next_;
    while (i < script_.changes.size() &&
           (script_.changes[i].boxed || script_.changes[i].kind != kind ||
            (kind == "move" && script_.changes[i].at != at)))
      ++i;
    if (i == script_.changes.size())
      return;
    next_ = i + 1;
    const Change& c = script_.changes[i];
    repaint_area(c.area);
    if (!c.box_text.isEmpty())
      open_box(c);
  }

  void repaint_area(const QRegion& area) {
    if (area.isEmpty())
      return;
    odd_ = !odd_;
    update(area);
  }

  /// The box as the program's platform opens it; what the events it took
  /// changed is repainted once it is closed.
  void open_box(const Change& c) {
    const QStringList parts = c.box_text.split('|');
    QMessageBox box(this);
    box.setWindowTitle("minimal");
    box.setText(parts.value(0));
    box.setIcon(QMessageBox::NoIcon);
    std::vector<QPushButton*> buttons;
    for (qsizetype i = 1; i < parts.size(); ++i)
      buttons.push_back(box.addButton(parts[i], QMessageBox::ActionRole));
    if (!buttons.empty()) {
      box.setDefaultButton(buttons.front());
      box.setEscapeButton(buttons.front());
    }
    box.ensurePolished();
    box.adjustSize();
    box.move(c.box_at);
    box.exec();
    QRegion after;
    while (next_ < script_.changes.size() && script_.changes[next_].boxed)
      after += script_.changes[next_++].area;
    repaint_area(after);
  }

  Script script_;
  std::size_t next_ = 0;
  bool odd_ = false;
};

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Script script;
  if (argc != 2 || !read_script(QString::fromLocal8Bit(argv[1]), script)) {
    std::fprintf(stderr, "usage: minimal_window CHANGES (a file of recorded changes)\n");
    return 2;
  }
  MinimalWidget widget(std::move(script));
  widget.move(0, 0);
  widget.show();
  return QApplication::exec();
}
