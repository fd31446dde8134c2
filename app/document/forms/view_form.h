// The document window: an MDI child that shows one document, zoomed and
// scrolled, and asks before a modified document is closed.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/document.h"
#include "document/forms/image_view.h"

class QFrame;

namespace qtx {

class TView : public QWidget {
  Q_OBJECT

 public:
  explicit TView(const std::filesystem::path& workFolder, QWidget* parent = nullptr);
  ~TView() override;

  TDocument& Doc() { return *FDocument; }
  const TDocument& Doc() const { return *FDocument; }

  // Recomposes the picture, sets the scroll bars and repaints.
  void ViewDraw();
  // The caption: file name (no folder), " (", zoom, "%) ", width "x" height.
  void SetCaption();
  // The zoom in percent of the document, applied to the view.
  void SetScale(int percent);

  // The main window's Save command for this document; true when it saved.
  std::function<bool(TView&)> OnSave;
  // The plug-in tool bar's Apply (true) or Cancel (false), without closing;
  // false when the answer could not be given (the image was not written back).
  std::function<bool(TView&, bool apply)> OnHostAnswer;
  // Sets the last-write time of a picture exchange file to now.
  std::function<void(const std::string& file)> OnTouchHostFile;

  // Writes the selection with the window's rules: nothing while drawing a
  // selection, during other work, while a selection rectangle is pending or
  // when it is already selected. The frame follows the selected layer.
  void SetSelection(TBitmapLayer* layer);
  // The topmost visible layer that takes the mouse at an image point.
  TBitmapLayer* LayerAt(QPointF imagePoint) const;
  // Places the selection frame over the selected layer and repaints.
  void UpdateFrame();

  // The selection changed (the main window updates its layer controls).
  std::function<void(TView&)> OnSelectionChanged;
  // The pointer moved over the view: image point, and whether it is on the image.
  std::function<void(TView&, QPoint image, bool onImage)> OnMousePosition;
  // A drawn rectangle became the pending selection (make-selection mode ended).
  std::function<void(TView&)> OnMakeSelectionDone;
  // The wheel changed the zoom.
  std::function<void(TView&)> OnZoomChanged;
  // A message for the main window's message panel (empty: the default one).
  std::function<void(const QString&)> OnMessage;

  // Frame drag states: none, move, and the eight handles.
  enum class TDrag { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
  // The proposed location of a handle drag after the frame's rules (a
  // transformed layer records its scale; rotated, skewed and text layers
  // keep their size; Shift keeps proportions, Ctrl resizes about the centre).
  TFloatRect ResizingRules(const TFloatRect& oldLocation, const TFloatRect& proposed, TDrag drag,
                           Qt::KeyboardModifiers keys);

  QFrame* PanelView = nullptr;
  TImageView* ImageView = nullptr;
  bool InitSize = false;
  int DraggedVertex = -1;
  QPoint LastMousePos;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void ImageViewMouseDown(QMouseEvent* e);
  void ImageViewMouseMove(QMouseEvent* e);
  void ImageViewMouseUp(QMouseEvent* e);
  void ImageViewWheel(bool up);
  TDrag FrameHit(QPointF viewPoint) const;

  std::unique_ptr<TDocument> FDocument;
  TDrag FDrag = TDrag::None;
  QPointF FDragStart;        // view point where a frame drag began
  TFloatRect FDragLocation;  // the layer's location then
  bool FDragUndoTaken = false;
  QPoint FMakeSelectCorner;  // bottom-right corner of the rectangle being drawn
};

}  // namespace qtx
