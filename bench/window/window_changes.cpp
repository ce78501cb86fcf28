// Which pixels of a window changed: bench/probe.py asks after each input
// event it sends, and gets the changed area as a few rectangles.
//
//   window_changes WINDOW_ID
//
// Reads commands from standard input, one a line:
//   grab [X,Y,W,H]
//            takes the window's pixels and prints, against the last grab,
//            "CHANGED COVERED RECT RECT ..." (the number of pixels that
//            changed, the pixels the rectangles cover, each rectangle x,y,w,h);
//            within the rectangle given (another window over this one) the
//            pixels of the last grab are kept as they were
//   quit     ends
// The first grab compares with nothing and prints "0 0".
//
// The rectangles: the window cut into tiles of 8 x 8 pixels, the tiles with
// a changed pixel joined into runs along each row of tiles, runs of the same
// extent in successive rows into one rectangle, each then shrunk to the
// changed pixels it holds.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int tile = 8;

/// The rectangle of the pixels within r that differ between a and b.
QRect changed_within(const QImage& a, const QImage& b, const QRect& r) {
  int left = r.right() + 1, right = r.left() - 1, top = r.bottom() + 1, bottom = r.top() - 1;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      if ((pa[x] & 0xFFFFFF) == (pb[x] & 0xFFFFFF))
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

struct Tiles {
  int columns = 0, rows = 0;
  std::vector<char> changed;
  long pixels = 0;
};

Tiles changed_tiles(const QImage& a, const QImage& b) {
  Tiles t;
  t.columns = (a.width() + tile - 1) / tile;
  t.rows = (a.height() + tile - 1) / tile;
  t.changed.assign(static_cast<std::size_t>(t.columns) * t.rows, 0);
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF)) {
        ++t.pixels;
        t.changed[static_cast<std::size_t>(y / tile) * t.columns + x / tile] = 1;
      }
    }
  }
  return t;
}

/// Runs of changed tiles per row, a run continued down while the row below
/// has a run of the same extent; in tiles.
std::vector<QRect> tile_rects(const Tiles& t) {
  std::vector<QRect> done, open;
  for (int row = 0; row < t.rows; ++row) {
    std::vector<QRect> next;
    for (int col = 0; col < t.columns;) {
      if (!t.changed[static_cast<std::size_t>(row) * t.columns + col]) {
        ++col;
        continue;
      }
      int end = col;
      while (end + 1 < t.columns && t.changed[static_cast<std::size_t>(row) * t.columns + end + 1])
        ++end;
      QRect run(col, row, end - col + 1, 1);
      auto above = std::find_if(open.begin(), open.end(), [&](const QRect& r) {
        return r.left() == run.left() && r.right() == run.right();
      });
      if (above != open.end()) {
        run.setTop(above->top());
        open.erase(above);
      }
      next.push_back(run);
      col = end + 1;
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

/// The pixels of from within r, copied into into.
void keep(QImage& into, const QImage& from, const QRect& r) {
  const QRect area = r.intersected(into.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::copy_n(reinterpret_cast<const QRgb*>(from.constScanLine(y)) + area.left(), area.width(),
                reinterpret_cast<QRgb*>(into.scanLine(y)) + area.left());
}

std::string compare(const QImage& a, const QImage& b) {
  const Tiles t = changed_tiles(a, b);
  std::string out;
  long covered = 0;
  for (const QRect& r : tile_rects(t)) {
    const QRect pixels = QRect(r.left() * tile, r.top() * tile, r.width() * tile, r.height() * tile)
                             .intersected(a.rect());
    const QRect c = changed_within(a, b, pixels);
    covered += static_cast<long>(c.width()) * c.height();
    out += ' ' + std::to_string(c.x()) + ',' + std::to_string(c.y()) + ',' +
           std::to_string(c.width()) + ',' + std::to_string(c.height());
  }
  return std::to_string(t.pixels) + ' ' + std::to_string(covered) + out;
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_changes WINDOW_ID\n");
    return 2;
  }
  const WId window = std::stoul(argv[1], nullptr, 0);
  QScreen* screen = QGuiApplication::primaryScreen();
  QImage last;
  std::string command;
  while (std::getline(std::cin, command) && command != "quit") {
    if (command.rfind("grab", 0) != 0)
      continue;
    QImage now = screen->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
    int x = 0, y = 0, w = 0, h = 0;
    if (!last.isNull() && last.size() == now.size() &&
        std::sscanf(command.c_str(), "grab %d,%d,%d,%d", &x, &y, &w, &h) == 4)
      keep(now, last, QRect(x, y, w, h));
    if (last.isNull() || last.size() != now.size())
      std::cout << "0 0" << std::endl;
    else
      std::cout << compare(last, now) << std::endl;
    last = std::move(now);
  }
  return 0;
}
