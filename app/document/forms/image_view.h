// The scrolling, zooming view of a document: the backdrop (its owner's paint
// stage), then the document's composite picture (background and visible
// layers, each by its draw mode), then the frames drawn over it.
#pragma once

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <functional>
#include <optional>
#include <vector>

#include "document/document.h"
#include "document/view_composite.h"
#include "gr32/bitmap32.h"

class QPainter;

namespace qtx {

// The selection rectangle being drawn, in view pixels: a white and black
// stippled outline.
class TMakeSelectLayer {
 public:
  TFloatRect Location;
  void Paint(QPainter& p) const;
};

// The free-transform frame drawn over the picture: its outline, and its
// handles and pivot when its options show them (view_transform_frame.cpp).
void PaintTransformFrame(QPainter& p, const TExtRubberBandLayer& frame,
                         const std::function<QPointF(double, double)>& toView);

// The view's scroll-bar size, which its fit rule also reserves.
inline constexpr int kViewScrollBarSize = 20;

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

  // Rebuilds the picture from the document and repaints.
  void Changed();
  // Shows both scroll bars (the image can be scrolled) or none; the owner
  // decides which by its fit rule.
  void SetScrollBarsShown(bool shown);
  // The image's top-left corner in view coordinates: each way it is centred
  // while the scaled image is no larger than the viewport, else scrolled.
  QPoint ImageOrigin() const;
  // Where the zoomed image lies in view coordinates.
  QRect ImageRect() const { return QRect(ImageOrigin(), ScaledImageSize()); }

  // Image coordinates (floating point) of a view point at the document's
  // zoom, and a point of the image in view coordinates as shown.
  QPointF ViewToImageF(QPointF p) const;
  QPointF ImageToView(double x, double y) const;

  // The document's picture at image size (built over the checkerboard's
  // grey when the background has transparency).
  const TBitmap32& Composite() const { return FPictures.Picture(); }
  // The pictures it shows (see TViewComposite).
  const TViewComposite& Pictures() const { return FPictures; }

  // Drawn over the picture: the selection frame with its handles, and the
  // rectangle being drawn in make-selection mode (view coordinates).
  std::optional<QRectF> FrameRect;
  const TMakeSelectLayer* MakeSelectLayer = nullptr;

  // Paints the backdrop before the picture (the view is cleared when none).
  std::function<void(QPainter&)> OnPaintStage;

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
  // Scroll ranges for the current size, scale and scroll-bar state.
  void UpdateScrollRanges();
  // Builds the pictures from the document at the current scale.
  void Compose();
  // Where the picture is drawn (see DrawPicture), tiled or not, as the view
  // lies now.
  struct TPlace {
    QRect First;
    bool Tiled = false;
    QRect Area;
    QPoint CheckerOrigin;
  };
  TPlace Place() const;
  // The rows of the picture that drawing it there reads (ViewReads).
  std::vector<TRowSpan> Reads(const TPlace& place) const;
  // Where the picture is drawn: into `first` or, tiled, into rectangles of
  // its size side by side from there to the end of `area`.
  void ForEachTarget(const QRect& first, bool tiled, const QRect& area,
                     const std::function<void(const QRect&)>& fn) const;
  // Paints the picture into its targets and, with a background that has
  // transparency, shows it over the checkerboard of the view: 8-pixel
  // squares from `checkerOrigin` inside `area`, whatever the zoom.
  void DrawPicture(QPainter& p, const QRect& first, bool tiled, const QRect& area, QPoint checkerOrigin) const;
  // The rows of `area` where the picture drawn into its targets is read only
  // from rows that the picture over white has made, with every row whose
  // pixels that picture changes.
  QRegion WhiteRows(const QRect& first, bool tiled, const QRect& area) const;

  TDocument* FDocument = nullptr;
  TViewComposite FPictures;
  double FScale = 1.0;
  bool FTiled = false;
  bool FScrollBarsShown = false;
};

}  // namespace qtx
