#include "document/forms/view_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "document/forms/tool_cursors.h"
#include "gr32/qimage_view.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/translated_text.h"
#include "services/forms/message_box.h"

namespace qtx {

namespace {
QString FilePart(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}
}  // namespace

// ---------------------------------------------------------------- overview button

TOverviewButton::TOverviewButton(QWidget* parent) : QWidget(parent) {
  setObjectName("GlobalViewButton");
  const int sb = kViewScrollBarSize;
  resize(sb + 1, sb);
  TBitmap32 b(sb + 1, sb + 1);
  b.Clear(QApplication::palette().color(QPalette::Button).rgb());
  b.RaiseRectTS(0, 0, sb, sb, 40);
  b.FillRectS(6, 6, sb - 6, sb - 6, Color32(0, 255, 255));
  b.RaiseRectTS(5, 5, sb - 5, sb - 5, -40);
  FPicture = AsQImage(b).copy();
}

void TOverviewButton::paintEvent(QPaintEvent*) {
  // The picture centred, the same whether the button is enabled or not.
  QPainter p(this);
  p.drawImage((width() - FPicture.width()) / 2, (height() - FPicture.height()) / 2, FPicture);
}

void TOverviewButton::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e);
}

void TOverviewButton::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}

void TOverviewButton::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}

// ---------------------------------------------------------------- window

TView::TView(const std::filesystem::path& workFolder, QWidget* parent)
    : QWidget(parent), FDocument(std::make_unique<TDocument>(workFolder)) {
  setObjectName("View");
  setWindowTitle("View");
  PanelView = new QFrame(this);
  PanelView->setObjectName("PanelView");
  PanelView->setFrameShape(QFrame::Panel);
  PanelView->setFrameShadow(QFrame::Sunken);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(PanelView);
  auto* inner = new QVBoxLayout(PanelView);
  inner->setContentsMargins(1, 1, 1, 1);
  ImageView = new TImageView(PanelView);
  ImageView->SetDocument(FDocument.get());
  inner->addWidget(ImageView);
  ImageView->viewport()->setMouseTracking(true);
  ImageView->OnMouseDown = [this](QMouseEvent* e) { ImageViewMouseDown(e); };
  ImageView->OnMouseMove = [this](QMouseEvent* e) { ImageViewMouseMove(e); };
  ImageView->OnMouseUp = [this](QMouseEvent* e) { ImageViewMouseUp(e); };
  ImageView->OnWheel = [this](bool up) { up ? ImgViewMouseWheelUp() : ImgViewMouseWheelDown(); };
  ImageView->OnPaintStage = [this](QPainter& p) { ImageViewPaintStage(p); };
  connect(ImageView, &TImageView::Scrolled, this, &TView::ImageViewScroll);

  // The overview button lies over the corner between the scroll bars; it
  // takes clicks once the navigator is given (SetGlobalView).
  GlobalViewButton = new TOverviewButton(PanelView);
  GlobalViewButton->setCursor(ScreenCursor(crCross1));
  GlobalViewButton->setEnabled(false);
  GlobalViewButton->hide();
  GlobalViewButton->OnMouseDown = [this](QMouseEvent* e) { GlobalViewButtonMouseDown(e); };
  GlobalViewButton->OnMouseMove = [this](QMouseEvent* e) { GlobalViewButtonMouseMove(e); };
  GlobalViewButton->OnMouseUp = [this](QMouseEvent* e) { GlobalViewButtonMouseUp(e); };
  AttachRulers();
}

TView::~TView() {
  ImageView->MakeSelectLayer = nullptr;
  ImageView->SetDocument(nullptr);
}

void TView::ViewDraw() {
  ImageView->Changed();
  ArrangeView();
}

void TView::ArrangeView() {
  Update_Ruler();
  if (ImageViewScrollBarVisible()) {
    PlaceGlobalViewButton();
    GlobalViewButton->show();
    GlobalViewButton->raise();
  } else {
    // Without scroll bars the image lies centred (ImageOrigin).
    GlobalViewButton->hide();
  }
  UpdateFrame();
}

void TView::PlaceGlobalViewButton() {
  // The corner where the two scroll bars meet, as they lie now (the view is
  // laid out anew after its window: maximised, restored, a picture opened).
  const QWidget* across = ImageView->horizontalScrollBar();
  const QWidget* down = ImageView->verticalScrollBar();
  GlobalViewButton->setGeometry(down->mapTo(PanelView, QPoint(0, 0)).x(), across->mapTo(PanelView, QPoint(0, 0)).y(),
                                down->width(), across->height());
}

bool TView::ImageViewScrollBarVisible() {
  const TDocument& d = *FDocument;
  const double z = d.Scale / 100.0;
  const bool fits = Round(d.Background.Height() * z) + kViewScrollBarSize < ImageView->height() &&
                    Round(d.Background.Width() * z) + kViewScrollBarSize < ImageView->width();
  const bool shown = !fits && !ImageView->Tiled();
  ImageView->SetScrollBarsShown(shown);
  return shown;
}

int TView::ImageViewClientWidth() const {
  return ImageView->viewport()->width();
}

int TView::ImageViewClientHeight() const {
  return ImageView->viewport()->height();
}

void TView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FormResize();
}

void TView::FormResize() {
  if (windowTitle() == "View") return;
  GlobalViewButton->hide();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    if (sub->isMaximized() && !InitSize) {
      // A maximized window cannot take another size: the client area fitted
      // to the image (25 pixels to spare each way) is the one it gets back.
      InitSize = true;
      FFitWhenRestored = true;
    } else if (FFitWhenRestored && !sub->isMaximized() && !sub->isMinimized()) {
      FFitWhenRestored = false;
      const QSize frame = sub->size() - size();
      sub->resize(QSize(FDocument->Background.Width() + 25, FDocument->Background.Height() + 25) + frame);
    }
  }
  ArrangeView();
}

void TView::ImageViewScroll() {
  Update_Ruler();
  // A resized view moves its scroll bars: the corner button goes with them.
  if (GlobalViewButton->isVisibleTo(PanelView)) PlaceGlobalViewButton();
  UpdateFrame();
}

void TView::ImageViewPaintStage(QPainter& p) {
  p.fillRect(ImageView->viewport()->rect(), DarkThemeActive() ? QColor(0x45, 0x45, 0x45) : QColor(0xBF, 0xBF, 0xBF));
  // A sunken bevel (half-strength shade above and left, light below and
  // right) one pixel outside the image, which lies centred where it is
  // smaller than the viewport.
  const QRect r = ImageView->ImageRect().adjusted(-1, -1, 1, 1);
  const QColor shade(0, 0, 0, 127), light(255, 255, 255, 127);
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), shade);
  p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), shade);
  p.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), light);
  p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), light);
}

void TView::GetMouse(int X, int Y) {
  // From the image's corner, centred or scrolled, at the document's zoom.
  TDocument& d = *FDocument;
  if (d.Scale == 0) d.Scale = 1;
  const QPoint o = ImageView->ImageOrigin();
  const double k = d.Scale / 100.0;
  MouseImageX = int(Round((X - o.x()) / k));
  MouseImageY = int(Round((Y - o.y()) / k));
}

QRectF TView::LayerViewRect(const TBitmapLayer& layer) const {
  const TFloatRect& r = layer.Location;
  if (layer.Scaled) return QRectF(ImageView->ImageToView(r.Left, r.Top), ImageView->ImageToView(r.Right, r.Bottom));
  // An unscaled layer is placed in view pixels from the image's corner.
  const QPointF o = ImageView->ImageToView(0, 0);
  return QRectF(o + QPointF(r.Left, r.Top), o + QPointF(r.Right, r.Bottom));
}

void TView::InitVertices(TBitmapLayerPlus* Layer) {
  const QRectF r = LayerViewRect(*Layer);
  const int L = int(Round(r.left())), T = int(Round(r.top()));
  const int R = int(Round(r.left() + r.width())), B = int(Round(r.top() + r.height()));
  Layer->Vertices = {TPoint{L, T}, TPoint{R - 1, T}, TPoint{R - 1, B - 1}, TPoint{L, B - 1}};
}

// ---------------------------------------------------------------- selection

void TView::SetSelection(TBitmapLayer* layer) {
  const TProgramState& st = ProgramState();
  TDocument& d = *FDocument;
  if (st.CloseRequested || d.Mode == tmMakeSelect || st.WorkInProgress || d.Selector != -1 || d.SelectionHeld) return;
  if (layer == d.Selection()) return;
  d.SetSelection(layer);
  UpdateFrame();
  if (OnSelectionChanged) OnSelectionChanged(*this);
}

void TView::LayerMouseDown(TBitmapLayer* layer) {
  if (FDocument->Mode == tmSelect) SetSelection(layer);
}

TBitmapLayer* TView::LayerAt(QPointF p) const {
  const TDocument& d = *FDocument;
  for (int i = d.LayerCount() - 1; i >= 0; --i) {
    TBitmapLayer* l = d.Layer(i);
    if (!l->Visible || !l->MouseEvents) continue;
    const QRectF r = LayerViewRect(*l);
    if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return l;
  }
  return nullptr;
}

void TView::UpdateFrame() {
  if (TBitmapLayer* sel = FDocument->Selection())
    ImageView->FrameRect = LayerViewRect(*sel);
  else
    ImageView->FrameRect.reset();
  ImageView->viewport()->update();
}

TView::TDrag TView::FrameHit(QPointF p) const {
  if (!ImageView->FrameRect) return TDrag::None;
  const QRectF f = *ImageView->FrameRect;
  auto near = [&](QPointF h) { return std::abs(p.x() - h.x()) <= 4 && std::abs(p.y() - h.y()) <= 4; };
  const double cx = f.center().x(), cy = f.center().y();
  if (near(f.topLeft())) return TDrag::TopLeft;
  if (near(f.topRight())) return TDrag::TopRight;
  if (near(f.bottomLeft())) return TDrag::BottomLeft;
  if (near(f.bottomRight())) return TDrag::BottomRight;
  if (near(QPointF(cx, f.top()))) return TDrag::Top;
  if (near(QPointF(cx, f.bottom()))) return TDrag::Bottom;
  if (near(QPointF(f.left(), cy))) return TDrag::Left;
  if (near(QPointF(f.right(), cy))) return TDrag::Right;
  if (f.contains(p)) return TDrag::Move;
  return TDrag::None;
}

TFloatRect TView::ResizingRules(const TFloatRect& oldLoc, const TFloatRect& proposed, TDrag drag,
                                Qt::KeyboardModifiers keys) {
  TFloatRect r = proposed;
  auto* l = FDocument->SelectedBitmapLayer();
  if (drag == TDrag::None || drag == TDrag::Move) {
    if (OnMessage) OnMessage(QString());
    return r;
  }
  if (OnMessage) OnMessage("Press Shift key for proportional resizing; Press Ctrl key for symmetrical resizing.");
  std::vector<std::string> items;
  if (l && !l->DataTransform.empty()) items = SplitCommaText(l->DataTransform);
  const bool transformed = items.size() >= 9;
  const bool turned = transformed && (items[0] != "0" || items[7] != "0" || items[8] != "0");
  // A rotated or skewed layer cannot be resized with the frame, nor a text layer.
  if (turned || (l && l->IsTextLayer())) r = oldLoc;
  if (keys & Qt::ShiftModifier) {
    // Proportional: the larger relative change sets both sides.
    const double ow = oldLoc.Width(), oh = oldLoc.Height();
    if (ow > 0 && oh > 0) {
      const double sx = r.Width() / ow, sy = r.Height() / oh;
      const double k = std::abs(sx - 1) > std::abs(sy - 1) ? sx : sy;
      const float w = float(ow * k), h = float(oh * k);
      const bool fromLeft = drag == TDrag::Left || drag == TDrag::TopLeft || drag == TDrag::BottomLeft;
      const bool fromTop = drag == TDrag::Top || drag == TDrag::TopLeft || drag == TDrag::TopRight;
      if (fromLeft) r.Left = r.Right - w; else r.Right = r.Left + w;
      if (fromTop) r.Top = r.Bottom - h; else r.Bottom = r.Top + h;
    }
  } else if (keys & Qt::ControlModifier) {
    const double cx = (double(oldLoc.Left) + oldLoc.Right) / 2, cy = (double(oldLoc.Top) + oldLoc.Bottom) / 2;
    double hw = (double(oldLoc.Right) - oldLoc.Left) / 2, hh = (double(oldLoc.Bottom) - oldLoc.Top) / 2;
    switch (drag) {
      case TDrag::Left: hw = cx - r.Left; break;
      case TDrag::Top: hh = cy - r.Top; break;
      case TDrag::Right: hw = r.Right - cx; break;
      case TDrag::Bottom: hh = r.Bottom - cy; break;
      case TDrag::TopLeft: hw = cx - r.Left; hh = cy - r.Top; break;
      case TDrag::TopRight: hw = r.Right - cx; hh = cy - r.Top; break;
      case TDrag::BottomLeft: hw = cx - r.Left; hh = r.Bottom - cy; break;
      case TDrag::BottomRight: hw = r.Right - cx; hh = r.Bottom - cy; break;
      default: break;
    }
    hw = std::max(hw, 2.0);
    hh = std::max(hh, 2.0);
    r = TFloatRect{float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh)};
  }
  // The frame keeps at least one pixel.
  if (r.Right - r.Left < 1) r.Right = r.Left + 1;
  if (r.Bottom - r.Top < 1) r.Bottom = r.Top + 1;
  // The transform data follow the location the layer gets: its position and
  // (unless it is turned) its scale against its untransformed source, so a
  // later free transform starts from the size the layer shows.
  if (transformed) {
    items[1] = FloatToStr(r.Left);
    items[2] = FloatToStr(r.Top);
    if (!turned && l->SrcBitmap && !l->SrcBitmap->Empty()) {
      items[5] = FloatToStr(static_cast<float>((double(r.Right) - r.Left) / l->SrcBitmap->Width()));
      items[6] = FloatToStr(static_cast<float>((double(r.Bottom) - r.Top) / l->SrcBitmap->Height()));
    }
    l->DataTransform = JoinCommaText(items);
  }
  return r;
}

// ---------------------------------------------------------------- mouse

void TView::SetToolCursor(const std::optional<QCursor>& cursor) {
  FToolCursor = cursor;
  if (FToolCursor)
    ImageView->viewport()->setCursor(*FToolCursor);
  else
    ImageView->viewport()->unsetCursor();
}

void TView::ImageViewMouseDown(QMouseEvent* e) {
  TDocument& d = *FDocument;
  if (TransformFrameMouseDown(e)) return;
  if (ProgramState().WorkInProgress) return;
  const QPointF pos = e->position();
  const bool left = e->button() == Qt::LeftButton;
  if (OnPick) {
    GetMouse(int(pos.x()), int(pos.y()));
    if (OnPick(*this, QPoint(MouseImageX, MouseImageY))) return;
  }
  UpdateFrame();  // hit-test against where the layer is now
  // The selection frame lies over the layers: a press on it is the frame's.
  const TDrag onFrame = FrameHit(pos);
  TBitmapLayer* layer = nullptr;
  if (onFrame == TDrag::None) {
    layer = LayerAt(pos);
    if (layer) LayerMouseDown(layer);
  }
  if (left && onFrame == TDrag::None && !layer) SetSelection(nullptr);
  FDrag = TDrag::None;
  if (d.Mode == tmSelect) {
    // A left press on the frame moves or resizes the selected layer, and so
    // does one on the layer it has just selected.
    if (left) FDrag = onFrame != TDrag::None ? onFrame : (layer && d.Selection() == layer ? TDrag::Move : TDrag::None);
    if (FDrag != TDrag::None && d.Selection()) {
      FDragStart = pos;
      FDragLocation = d.Selection()->Location;
      FDragUndoTaken = false;
    } else {
      FDrag = TDrag::None;
    }
    DraggedVertex = 4;
  } else if (d.Mode == tmMakeSelect && left) {
    MakeSelectLayer = std::make_unique<TMakeSelectLayer>();
    MakeSelectLayer->Location = TFloatRect{float(pos.x()), float(pos.y()), float(pos.x()), float(pos.y())};
    ImageView->MakeSelectLayer = MakeSelectLayer.get();
  }
  LastMousePos = pos.toPoint();
}

void TView::ImageViewMouseMove(QMouseEvent* e) {
  TDocument& d = *FDocument;
  const QPoint pos = e->position().toPoint();
  ShowRulerPosition(pos);
  GetMouse(pos.x(), pos.y());
  const bool onImage = MouseImageX >= 0 && MouseImageY >= 0 && MouseImageX <= d.Background.Width() &&
                       MouseImageY <= d.Background.Height();
  if (OnMousePosition) OnMousePosition(*this, QPoint(MouseImageX, MouseImageY), onImage);
  if (TransformFrameMouseMove(e)) return;
  if (d.Mode == tmSelect) {
    // The default cursor; the frame's handles show which way they resize;
    // a tool's pointer (which takes the press wherever it comes) everywhere.
    const TDrag hover = FToolCursor ? TDrag::None : FDrag != TDrag::None ? FDrag : FrameHit(e->position());
    switch (hover) {
      case TDrag::Left: case TDrag::Right: ImageView->viewport()->setCursor(Qt::SizeHorCursor); break;
      case TDrag::Top: case TDrag::Bottom: ImageView->viewport()->setCursor(Qt::SizeVerCursor); break;
      case TDrag::TopLeft: case TDrag::BottomRight: ImageView->viewport()->setCursor(Qt::SizeFDiagCursor); break;
      case TDrag::TopRight: case TDrag::BottomLeft: ImageView->viewport()->setCursor(Qt::SizeBDiagCursor); break;
      case TDrag::Move: case TDrag::None:
        if (FToolCursor)
          ImageView->viewport()->setCursor(*FToolCursor);
        else
          ImageView->viewport()->unsetCursor();
        break;
    }
    if (d.Selection()) {
      // The vertices of a dragged layer follow the pointer step by step.
      const QPoint step = pos - LastMousePos;
      LastMousePos = pos;
      if (auto* l = dynamic_cast<TBitmapLayerPlus*>(d.Selection()); l && DraggedVertex == 4) {
        for (TPoint& v : l->Vertices) {
          v.X += step.x();
          v.Y += step.y();
        }
      }
    }
    if (FDrag != TDrag::None && d.Selection() && (e->buttons() & Qt::LeftButton)) {
      const double k = d.Selection()->Scaled ? ImageView->Scale() : 1.0;
      const double dx = (e->position().x() - FDragStart.x()) / k;
      const double dy = (e->position().y() - FDragStart.y()) / k;
      const TFloatRect o = FDragLocation;
      TFloatRect r = o;
      const float fx = float(dx), fy = float(dy);
      switch (FDrag) {
        case TDrag::Move: r = TFloatRect{o.Left + fx, o.Top + fy, o.Right + fx, o.Bottom + fy}; break;
        case TDrag::Left: r.Left += fx; break;
        case TDrag::Right: r.Right += fx; break;
        case TDrag::Top: r.Top += fy; break;
        case TDrag::Bottom: r.Bottom += fy; break;
        case TDrag::TopLeft: r.Left += fx; r.Top += fy; break;
        case TDrag::TopRight: r.Right += fx; r.Top += fy; break;
        case TDrag::BottomLeft: r.Left += fx; r.Bottom += fy; break;
        case TDrag::BottomRight: r.Right += fx; r.Bottom += fy; break;
        case TDrag::None: break;
      }
      const TFloatRect next = ResizingRules(d.Selection()->Location, r, FDrag, e->modifiers());
      if (!(next == d.Selection()->Location)) {
        if (!FDragUndoTaken) {
          // The first real change of a drag is one undo step; a plain click is none.
          FDragUndoTaken = true;
          const TFloatRect now = d.Selection()->Location;
          d.Selection()->Location = FDragLocation;
          ModifyScope scope(d.UndoRedo());
          d.Selection()->Location = now;
        }
        d.Selection()->Location = next;
        ViewDraw();
      }
    }
  } else if (d.Mode == tmMakeSelect) {
    ImageView->viewport()->setCursor(ScreenCursor(crCross2));
    if (MakeSelectLayer) {
      // From the press point the rectangle grows only right and down.
      const float lx = float(LastMousePos.x()), ly = float(LastMousePos.y());
      MakeSelectLayer->Location = TFloatRect{lx, ly, std::max(float(pos.x()), lx), std::max(float(pos.y()), ly)};
      ImageView->viewport()->update();
    }
  }
}

void TView::ImageViewMouseUp(QMouseEvent* e) {
  TDocument& d = *FDocument;
  if (TransformFrameMouseUp(e)) return;
  DraggedVertex = -1;
  if (FDrag != TDrag::None) {
    FDrag = TDrag::None;
    if (OnMessage) OnMessage(QString());
  }
  if (d.Mode == tmMakeSelect && MakeSelectLayer) {
    ImageView->MakeSelectLayer = nullptr;
    ImageView->viewport()->repaint();
    const std::unique_ptr<TMakeSelectLayer> drawn = std::move(MakeSelectLayer);
    // The corners as pressed and dragged: a click without a drag has no width or height.
    const TFloatRect r = drawn->Location;
    const QPointF a = ImageView->ViewToImageF(QPointF(r.Left, r.Top));
    const QPointF b = ImageView->ViewToImageF(QPointF(r.Right, r.Bottom));
    auto layer = std::make_unique<TBitmapLayerPlus>();
    layer->Bitmap.Resampler = TKernelResampler(TKernelKind::Lanczos);
    layer->Location = TFloatRect{float(a.x()), float(a.y()), float(b.x()), float(b.y())};
    InitVertices(layer.get());
    TBitmapLayer* l = d.AddLayer(std::move(layer), d.MaskLayer() ? d.IndexOf(d.MaskLayer()) : -1);
    d.Mode = tmSelect;
    SetSelection(l);
    d.Selector = d.IndexOf(l);
    ViewDraw();
    if (OnMakeSelectionDone) OnMakeSelectionDone(*this);
  }
}

void TView::ImgViewMouseWheelUp() {
  SetViewZoom(std::max(ImageView->Scale() / 1.1, 0.2));
}

void TView::ImgViewMouseWheelDown() {
  SetViewZoom(std::min(ImageView->Scale() * 1.1, 20.0));
}

void TView::SetViewZoom(double k) {
  ImageView->SetScale(k);
  FDocument->Scale = static_cast<int>(Round(k * 100));
  SetCaption();
  ArrangeView();
  if (OnZoomChanged) OnZoomChanged(*this);
}

void TView::SetScale(int percent) {
  FDocument->Scale = std::max(percent, 1);
  ImageView->SetScale(FDocument->Scale / 100.0);
  SetCaption();
  ArrangeView();
}

void TView::SetCaption() {
  const TDocument& d = *FDocument;
  if (d.FileName == "CachedForm") return;
  setWindowTitle(FilePart(d.FileName) + " (" + QString::number(d.Scale) + "%) " +
                 QString::number(d.Background.Width()) + "x" + QString::number(d.Background.Height()));
  // A mask overlay of another size is laid over the whole image again.
  if (TMaskLayer* mask = FDocument->MaskLayer();
      mask && (mask->Bitmap.Width() != d.Background.Width() || mask->Bitmap.Height() != d.Background.Height())) {
    mask->Location = TFloatRect{0, 0, float(d.Background.Width()), float(d.Background.Height())};
    mask->MouseEvents = false;
    ViewDraw();
  }
}

void TView::closeEvent(QCloseEvent* e) {
  // The window stays unless every question below lets it go.
  e->ignore();
  if (OnCloseAsked) OnCloseAsked(*this);
  TDocument& d = *FDocument;
  const QString name = FilePart(d.FileName);
  if (!d.FromHost && !d.FromHost2) {
    if (d.UndoRedo().Modified()) {
      raise();
      const auto answer = AskQuestion(this,
                                      QString::fromStdString(TranslatedText(
                                          "SMsg_Save1", " Save this Image <%s>  before closing?", name.toStdString())),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Cancel) {
        e->ignore();
        return;
      }
      if (answer == QMessageBox::Yes) {
        // The window closes only once the document is safely saved.
        if (!OnSave || !OnSave(*this)) {
          e->ignore();
          return;
        }
      }
      d.UndoRedo().SetModified(false);
    }
  } else {
    // A round trip still waits for its answer: an exchange stream until it
    // was applied or cancelled (the overlay is hidden then), a picture
    // exchange (the host editor's too) as long as it is marked.
    if ((d.FromHost && d.MaskLayer() && d.MaskLayer()->Visible) || d.FromHost2) {
      raise();
      const auto answer = AskQuestion(this,
                                      QString::fromStdString(TranslatedText(
                                          "SMsg_Apply1", " Apply change to <%s> before closing?", name.toStdString())),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Cancel) {
        e->ignore();
        return;
      }
      // The window goes only once the host has its answer.
      if (OnHostAnswer && !OnHostAnswer(*this, answer == QMessageBox::Yes)) {
        e->ignore();
        return;
      }
      d.UndoRedo().SetModified(false);
    }
    if (d.FromHost2 && OnTouchHostFile) OnTouchHostFile(d.HostFileName);
  }
  e->accept();
}

}  // namespace qtx
