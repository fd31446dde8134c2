#include "document/forms/view_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QVBoxLayout>

#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"

namespace qtx {

namespace {
QString FilePart(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}
}  // namespace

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
  ImageView->OnWheel = [this](bool up) { ImageViewWheel(up); };
  connect(ImageView, &TImageView::Scrolled, this, [this] { UpdateFrame(); });
}

TView::~TView() {
  ImageView->SetDocument(nullptr);
}

void TView::ViewDraw() {
  ImageView->Changed();
  UpdateFrame();
}

// ---------------------------------------------------------------- selection

void TView::SetSelection(TBitmapLayer* layer) {
  const TProgramState& st = ProgramState();
  TDocument& d = *FDocument;
  if (st.CloseRequested || d.Mode == tmMakeSelect || st.WorkInProgress || d.Selector != -1) return;
  if (layer == d.Selection()) return;
  d.SetSelection(layer);
  UpdateFrame();
  if (OnSelectionChanged) OnSelectionChanged(*this);
}

TBitmapLayer* TView::LayerAt(QPointF p) const {
  const TDocument& d = *FDocument;
  for (int i = d.LayerCount() - 1; i >= 0; --i) {
    TBitmapLayer* l = d.Layer(i);
    if (!l->Visible || !l->MouseEvents) continue;
    const TFloatRect& r = l->Location;
    // An unscaled layer is placed in view pixels from the image's corner.
    const QPointF q = l->Scaled ? p : p * ImageView->Scale();
    if (q.x() >= r.Left && q.x() < r.Right && q.y() >= r.Top && q.y() < r.Bottom) return l;
  }
  return nullptr;
}

void TView::UpdateFrame() {
  TBitmapLayer* sel = FDocument->Selection();
  if (sel) {
    const TFloatRect& r = sel->Location;
    if (sel->Scaled) {
      ImageView->FrameRect = QRectF(ImageView->ImageToView(r.Left, r.Top), ImageView->ImageToView(r.Right, r.Bottom));
    } else {
      const QPointF o = ImageView->ImageToView(0, 0);
      ImageView->FrameRect = QRectF(o + QPointF(r.Left, r.Top), o + QPointF(r.Right, r.Bottom));
    }
  } else {
    ImageView->FrameRect.reset();
  }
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

void TView::ImageViewMouseDown(QMouseEvent* e) {
  TDocument& d = *FDocument;
  if (ProgramState().WorkInProgress) return;
  const QPointF pos = e->position();
  const bool left = e->button() == Qt::LeftButton;
  UpdateFrame();  // hit-test against where the layer is now
  if (d.Mode == tmSelect && left) {
    // A press on the frame of the selected layer moves or resizes it.
    FDrag = FrameHit(pos);
    if (FDrag == TDrag::None) {
      TBitmapLayer* hit = LayerAt(ImageView->ViewToImageF(pos));
      if (!hit) {
        SetSelection(nullptr);
      } else {
        SetSelection(hit);
        if (d.Selection() == hit) FDrag = TDrag::Move;
      }
    }
    if (FDrag != TDrag::None && d.Selection()) {
      FDragStart = pos;
      FDragLocation = d.Selection()->Location;
      FDragUndoTaken = false;
    }
    DraggedVertex = 4;
  } else if (d.Mode == tmMakeSelect && left) {
    FMakeSelectCorner = pos.toPoint();
    ImageView->MakeSelectRect = QRect(FMakeSelectCorner, FMakeSelectCorner);
  }
  LastMousePos = pos.toPoint();
}

void TView::ImageViewMouseMove(QMouseEvent* e) {
  TDocument& d = *FDocument;
  const QPoint pos = e->position().toPoint();
  const QPoint img = ImageView->ViewToImage(pos);
  const bool onImage = img.x() >= 0 && img.y() >= 0 && img.x() <= d.Background.Width() && img.y() <= d.Background.Height();
  if (OnMousePosition) OnMousePosition(*this, img, onImage);
  if (d.Mode == tmSelect) {
    const TDrag hover = FDrag != TDrag::None ? FDrag : FrameHit(e->position());
    switch (hover) {
      case TDrag::Left: case TDrag::Right: ImageView->viewport()->setCursor(Qt::SizeHorCursor); break;
      case TDrag::Top: case TDrag::Bottom: ImageView->viewport()->setCursor(Qt::SizeVerCursor); break;
      case TDrag::TopLeft: case TDrag::BottomRight: ImageView->viewport()->setCursor(Qt::SizeFDiagCursor); break;
      case TDrag::TopRight: case TDrag::BottomLeft: ImageView->viewport()->setCursor(Qt::SizeBDiagCursor); break;
      case TDrag::Move: ImageView->viewport()->setCursor(Qt::SizeAllCursor); break;
      case TDrag::None: ImageView->viewport()->unsetCursor(); break;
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
    LastMousePos = pos;
  } else if (d.Mode == tmMakeSelect) {
    ImageView->viewport()->setCursor(Qt::CrossCursor);
    if (ImageView->MakeSelectRect) {
      const QPoint a = ImageView->MakeSelectRect->topLeft();
      FMakeSelectCorner = QPoint(std::max(pos.x(), a.x()), std::max(pos.y(), a.y()));
      ImageView->MakeSelectRect = QRect(a, FMakeSelectCorner);
      ImageView->viewport()->update();
    }
  }
}

void TView::ImageViewMouseUp(QMouseEvent*) {
  TDocument& d = *FDocument;
  DraggedVertex = -1;
  if (FDrag != TDrag::None) {
    FDrag = TDrag::None;
    if (OnMessage) OnMessage(QString());
  }
  if (d.Mode == tmMakeSelect && ImageView->MakeSelectRect) {
    // The corners as pressed and dragged: a click without a drag has no width or height.
    const QPointF a = ImageView->ViewToImageF(ImageView->MakeSelectRect->topLeft());
    const QPointF b = ImageView->ViewToImageF(FMakeSelectCorner);
    ImageView->MakeSelectRect.reset();
    auto layer = std::make_unique<TBitmapLayerPlus>();
    layer->Bitmap.Resampler = TKernelResampler(TKernelKind::Lanczos);
    layer->Location = TFloatRect{float(a.x()), float(a.y()), float(b.x()), float(b.y())};
    TBitmapLayer* l = d.AddLayer(std::move(layer), d.MaskLayer() ? d.IndexOf(d.MaskLayer()) : -1);
    d.Mode = tmSelect;
    SetSelection(l);
    d.Selector = d.IndexOf(l);
    ViewDraw();
    if (OnMakeSelectionDone) OnMakeSelectionDone(*this);
  }
}

void TView::ImageViewWheel(bool up) {
  double k = ImageView->Scale();
  k = up ? std::max(k / 1.1, 0.2) : std::min(k * 1.1, 20.0);
  ImageView->SetScale(k);
  FDocument->Scale = static_cast<int>(Round(k * 100));
  SetCaption();
  UpdateFrame();
  if (OnZoomChanged) OnZoomChanged(*this);
}

void TView::SetScale(int percent) {
  FDocument->Scale = std::max(percent, 1);
  ImageView->SetScale(FDocument->Scale / 100.0);
  SetCaption();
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
  TDocument& d = *FDocument;
  const QString name = FilePart(d.FileName);
  if (!d.FromHost && !d.FromHost2) {
    if (d.UndoRedo().Modified()) {
      raise();
      const auto answer = AskQuestion(this, " Save this Image <" + name + ">  before closing?",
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
      const auto answer = AskQuestion(this, " Apply change to <" + name + "> before closing?",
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
