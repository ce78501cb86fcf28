#pragma once
/// \file
/// The painting half of the Qt backend: paints a canvas model
/// (platform/canvas/canvas.h) into the pictures shown and saved: the canvas
/// image at its logical size, and the canvas at the scale of the window that
/// shows it. A new scale repaints the list, so the window stays sharp at any
/// size and device pixel ratio. What the model drew is painted in batches,
/// when the window is about to show it (flush) or the image is read.
///
/// Pixel rules: see platform/canvas/display_list.h. Text is drawn in the
/// pinned Liberation family of its face (draw_ops.h).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/qt/area_pictures.h"
#include "platform/qt/changed_areas.h"
#include "platform/qt/draw_ops.h"

class QPainter;

namespace platform::qt {

/// Bytes of pictures of painted areas the window keeps (AreaPictures).
inline constexpr std::size_t most_kept_picture_bytes = 2u << 20;

class CanvasRenderer {
public:
  /// Paints model, which must outlive the renderer; the model's snapshot
  /// (the picture past its list's limit) is this renderer's image.
  explicit CanvasRenderer(canvas::Canvas& model);
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  canvas::Canvas& model() { return model_; }
  const canvas::Canvas& model() const { return model_; }

  /// The canvas as drawn so far, at its logical size.
  const QImage& image();
  /// The logical size of the canvas (pixels).
  QSize canvas_size() const { return QSize(model_.width(), model_.height()); }
  /// The size of the canvas painted at scale (device pixels per canvas pixel).
  QSize scaled_canvas_size(double scale) const;
  /// A fresh picture of the canvas at scale, painted from the list.
  QImage render(double scale) const;
  /// Paints the whole canvas, background and every operation of the list,
  /// with painter on a device that shows it at scale (device pixels per
  /// canvas pixel): a vector picture is drawn from the same operations.
  void paint(QPainter& painter, double scale) const;
  /// The window paints the canvas straight from the list (paint_area), so
  /// that the list is painted once, where it is shown: the canvas image is
  /// then painted only when it is read.
  /// The model then compares its changes (Canvas::compare_changes): only
  /// the areas whose picture changed are repainted.
  void set_painted_by_window(bool on);
  /// Paints area (canvas pixels) afresh, background and every operation that
  /// reaches it, with painter on a device that shows the canvas at scale
  /// (device pixels per canvas pixel) with its top-left corner at the
  /// painter's origin. What it paints lies within the device pixels of area,
  /// grown at scales other than 1 below 2 to the runs of aliased slanted
  /// lines wider than a device pixel that cross its edge (Qt would cut them
  /// differently from the same lines painted whole): the pixels painted
  /// beyond area are those it shows.
  void paint_area(QPainter& painter, double scale, const QRect& area) const;
  /// Paints the areas (canvas pixels) as paint_area would. With changed set
  /// (canvas pixels), the device already shows the list as it is beyond it:
  /// the background and the boxes are filled only within changed and where
  /// what is painted over them needs them afresh (antialiased text, smooth
  /// lines, an operation below a box), and what else reaches the areas is
  /// painted over its own pixels.
  void paint_areas(QPainter& painter, double scale, const std::vector<QRect>& areas,
                   const QRegion* changed = nullptr) const;
  /// Paints the areas (canvas pixels) into device, an image that shows the
  /// canvas at scale with its top-left corner at origin (device pixels): an
  /// area of a list painted before is copied from the picture kept of it
  /// (AreaPictures), the others are painted joined into a few rectangles as
  /// paint_areas paints them. Pixels beyond the areas within those
  /// rectangles are painted too, as the canvas shows them; with rest_shown
  /// device already shows them so, and paint_areas is told the areas as the
  /// ones changed.
  void paint_areas_into(QImage& device, QPoint origin, double scale,
                        const std::vector<QRect>& areas, bool rest_shown = false);
  /// The pictures of areas paint_areas_into keeps.
  const AreaPictures& area_pictures() const { return pictures_; }
  /// The areas (canvas pixels) as paint_area paints them at scale: each grown
  /// to the slanted lines that cross its edge, an area inside another left
  /// out.
  std::vector<QRect> painted_areas(const std::vector<QRect>& areas, double scale) const;
  /// Called by flush with each canvas rectangle (pixels) that changed since
  /// the last flush.
  void set_change_handler(std::function<void(const QRect&)> handler);
  /// Paints what was drawn since the last flush and reports the change.
  void flush();
  /// Number of operations in the display list.
  std::size_t operation_count() const { return model_.ops().size(); }
  /// The title given by the last open_window ("" before).
  const std::string& title() const { return model_.title(); }
  /// Writes the canvas image as a PNG file; false when it cannot.
  bool save_png(const std::string& path);

private:
  /// Paints area with the operations before end only, as it is (grown by
  /// the caller where needed); changed as paint_areas takes it.
  void paint_area(QPainter& painter, double scale, const QRect& area, std::size_t end,
                  const QRegion* changed = nullptr) const;
  /// Takes the model's changes: paints them onto the canvas image (unless it
  /// is stale) and counts their pixels as changed.
  void paint_pending();
  /// The image follows the model's size.
  void follow_size();
  /// Paints the canvas image afresh if it is stale.
  void refresh_canvas();

  canvas::Canvas& model_;
  ChangedAreas change_; ///< canvas pixels changed since the last flush
  QImage canvas_;       ///< the canvas at its logical size
  /// While the window paints the list itself, the canvas image is painted
  /// only when it is read.
  bool canvas_stale_ = false;
  bool painted_by_window_ = false;
  std::function<void(const QRect&)> on_change_;
  /// Pictures of the areas the window painted.
  AreaPictures pictures_{most_kept_picture_bytes};
};

} // namespace platform::qt
