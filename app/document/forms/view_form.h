// The document window: an MDI child that shows one document, zoomed and
// scrolled, with the overview button in the scroll-bar corner, and asks
// before a modified document is closed.
#pragma once

#include <QCursor>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "document/document.h"
#include "document/forms/image_view.h"
#include "document/navigator_model.h"

class QFrame;

namespace qtx {
class THorizRuler;
class TVertRuler;
}  // namespace qtx

namespace qtx {

class TGlobalView;

// The small square in the scroll-bar corner that opens the navigator: a
// cyan square in a sunken bevel on a raised button face.
class TOverviewButton : public QWidget {
  Q_OBJECT

 public:
  explicit TOverviewButton(QWidget* parent = nullptr);
  // The button's picture: (s + 1) x (s + 1) for the scroll-bar size s.
  const QImage& Picture() const { return FPicture; }

  // Mouse events of the button, in its own coordinates.
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage FPicture;
};

class TView : public QWidget {
  Q_OBJECT

 public:
  explicit TView(const std::filesystem::path& workFolder, QWidget* parent = nullptr);
  ~TView() override;

  TDocument& Doc() { return *FDocument; }
  const TDocument& Doc() const { return *FDocument; }

  // Rebuilds the picture after a change, sets the scroll bars, shows the
  // overview button (or centres the image) and repaints.
  void ViewDraw();
  // Decides the scroll bars by the fit rule and sets them: none while the
  // zoomed image fits with a margin of the scroll-bar size each way, or in
  // tiled alignment. True when they are shown.
  bool ImageViewScrollBarVisible();
  // The viewport's size.
  int ImageViewClientWidth() const;
  int ImageViewClientHeight() const;
  // The caption: file name (no folder), " (", zoom, "%) ", width "x" height.
  void SetCaption();
  // The zoom in percent of the document, applied to the view.
  void SetScale(int percent);

  // A view point in image pixels at the document's zoom, into MouseImageX
  // and MouseImageY.
  void GetMouse(int X, int Y);
  int MouseImageX = 0;
  int MouseImageY = 0;

  // The corners of a layer's bounds in view coordinates (right and bottom
  // ones a pixel inside).
  void InitVertices(TBitmapLayerPlus* Layer);

  // The window is asked to close, before its questions (work still open on
  // the document ends first).
  std::function<void(TView&)> OnCloseAsked;
  // The main window's Save command for this document; true when it saved.
  std::function<bool(TView&)> OnSave;
  // The plug-in tool bar's Apply (true) or Cancel (false), without closing;
  // false when the answer could not be given (the image was not written back).
  std::function<bool(TView&, bool apply)> OnHostAnswer;
  // Sets the last-write time of a picture exchange file to now.
  std::function<void(const std::string& file)> OnTouchHostFile;

  // Writes the selection with the window's rules: nothing while drawing a
  // selection, during other work, while a selection rectangle is pending,
  // while a tool holds the selection or when it is already selected. The
  // frame follows the selected layer.
  void SetSelection(TBitmapLayer* layer);
  // The press on a document layer: selects it in select mode.
  void LayerMouseDown(TBitmapLayer* layer);
  // The topmost visible layer that takes the mouse at a view point.
  TBitmapLayer* LayerAt(QPointF viewPoint) const;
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
  // A press on the view while a colour picker of a tool window is armed:
  // the image point under the pointer. Answering true takes the press (the
  // layers and the selection do not see it).
  std::function<bool(TView&, QPoint image)> OnPick;
  // The cursor over the picture while a tool window's pointer is in use (a
  // colour picker of the Levels window that is armed): it shows there in
  // place of the select mode's own; none gives the select mode's back.
  void SetToolCursor(const std::optional<QCursor>& cursor);
  // A message for the main window's message panel (empty: the default one).
  std::function<void(const QString&)> OnMessage;

  // Frame drag states: none, move, and the eight handles.
  enum class TDrag { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
  // The proposed location of a handle drag after the frame's rules (a
  // transformed layer records its scale; rotated, skewed and text layers
  // keep their size; Shift keeps proportions, Ctrl resizes about the centre).
  TFloatRect ResizingRules(const TFloatRect& oldLocation, const TFloatRect& proposed, TDrag drag,
                           Qt::KeyboardModifiers keys);

  // ---------------------------------------------------------------- rulers
  // The rulers across the top and down the left of the image view, hidden
  // until the View menu shows them. Their scales follow the view's scroll
  // offset and zoom (Update_Ruler) and their markers the pointer.
  THorizRuler* HorizRuler1 = nullptr;
  TVertRuler* VertRuler1 = nullptr;
  bool RulersVisible() const;
  // Shows or hides both rulers and lays the window out again.
  void SetRulersVisible(bool visible);
  // Pushes the view's scroll offset and zoom into the rulers.
  void Update_Ruler();
  // After each ruler update (the main window redraws them once more shortly after).
  std::function<void(TView&)> OnRulerUpdate;

  QFrame* PanelView = nullptr;
  TImageView* ImageView = nullptr;
  // Opens the navigator while held; disabled until a navigator is given.
  TOverviewButton* GlobalViewButton = nullptr;

  // The navigator the overview button opens (the program's one instance).
  void SetGlobalView(TGlobalView* navigator);
  TGlobalView* GlobalView() const { return FGlobalView; }
  // The overview button's mouse handlers: a left press shows the navigator
  // over the button with the whole picture and the visible area, dragging
  // scrolls the document, the release hides it again.
  void GlobalViewButtonMouseDown(QMouseEvent* e);
  void GlobalViewButtonMouseMove(QMouseEvent* e);
  void GlobalViewButtonMouseUp(QMouseEvent* e);
  // Draws the visible-area rectangle into the navigator's bitmap, or, called
  // again with nothing changed in between, erases it.
  void GlobalViewDraw();
  bool NavigatorDragging() const { return FNavigatorDragging; }
  // The window's client area has been fitted to the image once.
  bool InitSize = false;
  int DraggedVertex = -1;
  QPoint LastMousePos;
  // The rectangle being drawn, from a press in make-selection mode to the release.
  std::unique_ptr<TMakeSelectLayer> MakeSelectLayer;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormResize();
  // Creates the rulers around the image view (construction).
  void AttachRulers();
  // The rulers' markers go to a view point.
  void ShowRulerPosition(QPoint viewPoint);
  // ViewDraw without rebuilding the picture: scroll bars, overview button, repaint.
  void ArrangeView();
  // The overview button into the corner between the scroll bars.
  void PlaceGlobalViewButton();
  void ImageViewMouseDown(QMouseEvent* e);
  void ImageViewMouseMove(QMouseEvent* e);
  void ImageViewMouseUp(QMouseEvent* e);
  void ImgViewMouseWheelUp();
  void ImgViewMouseWheelDown();
  void ImageViewScroll();
  // The backdrop: the view's grey and a sunken bevel around the image.
  void ImageViewPaintStage(QPainter& p);
  void SetViewZoom(double k);
  TDrag FrameHit(QPointF viewPoint) const;
  // The free-transform frame takes the mouse while it shows its handles
  // (view_transform_frame.cpp); true when it took the event.
  bool TransformFrameMouseDown(QMouseEvent* e);
  bool TransformFrameMouseMove(QMouseEvent* e);
  bool TransformFrameMouseUp(QMouseEvent* e);
  // A layer's location in view coordinates.
  QRectF LayerViewRect(const TBitmapLayer& layer) const;

  std::unique_ptr<TDocument> FDocument;
  TDrag FDrag = TDrag::None;
  QPointF FDragStart;        // view point where a frame drag began
  TFloatRect FDragLocation;  // the layer's location then
  bool FDragUndoTaken = false;
  bool FFitWhenRestored = false;  // maximized before it was fitted to the image

  // The navigator and its drag: the state of the press, the last pointer
  // position and the one to go back to (screen), the pointer's confinement
  // (screen), and the rectangle last drawn into the navigator's bitmap.
  TGlobalView* FGlobalView = nullptr;
  bool FNavigatorDragging = false;
  TNavigatorDrag FNavigator;
  QPoint FNavigatorLast, FNavigatorSavedCursor;
  std::optional<QCursor> FToolCursor;
  QRect FNavigatorConfine;
  TRect FNavigatorDrawn;
  bool FNavigatorDrawnShown = false;
};

}  // namespace qtx
