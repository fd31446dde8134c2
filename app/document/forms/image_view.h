// The scrolling, zooming view of a document: the backdrop, then the document's
// composite picture (background and visible layers, each by its draw mode).
#pragma once

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <functional>
#include <optional>

#include "document/document.h"
#include "gr32/bitmap32.h"

class QPainter;

namespace qtx {

class TImageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TImageView(QWidget* parent = nullptr);

  void SetDocument(TDocument* doc) { FDocument = doc; }
  // The view's scale (1 = 100 %).
  double Scale() const { return FScale; }
  void SetScale(double scale);
  // Tiled alignment repeats the image over the whole view.
  bool Tiled() const { return FTiled; }
  void SetTiled(bool tiled);

  // Recomposes the picture from the document and repaints.
  void Changed();
  // Scroll bars when the scaled image does not fit with a 20-pixel margin
  // (never in tiled alignment); true when they are shown.
  bool UpdateScrollBars();
  // The image's top-left corner in view coordinates (centred when it fits).
  QPoint ImageOrigin() const;
  // A view point in image pixels (rounded half to even).
  QPoint ViewToImage(QPoint p) const;

  // Image coordinates (floating point) of a view point, and back.
  QPointF ViewToImageF(QPointF p) const;
  QPointF ImageToView(double x, double y) const;

  // The document's picture at image size (built over the checkerboard's
  // grey when the background has transparency).
  const TBitmap32& Composite() const { return FComposite; }

  // Drawn over the picture: the selection frame with its handles, and the
  // rectangle being drawn in make-selection mode (view coordinates).
  std::optional<QRectF> FrameRect;
  std::optional<QRect> MakeSelectRect;

  // Mouse events of the viewport, in view coordinates.
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
  // Wheel: true for a step up (away from the user).
  std::function<void(bool up)> OnWheel;

 signals:
  void Scrolled();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;

 private:
  QSize ScaledImageSize() const;
  // Builds the pictures from the document at the current scale.
  void Compose();
  // Paints the picture with `draw` (given the picture to draw) and, with a
  // background that has transparency, shows it over the checkerboard of the
  // view: 8-pixel squares from `checkerOrigin` inside `area`, whatever the
  // zoom.
  void DrawPicture(QPainter& p, const std::function<void(QPainter&, const QImage&)>& draw, const QRect& area,
                   QPoint checkerOrigin) const;

  TDocument* FDocument = nullptr;
  TBitmap32 FComposite;
  TBitmap32 FCompositeWhite;
  double FScale = 1.0;
  bool FTiled = false;
};

}  // namespace qtx
