// The document window's side of the navigator: the overview button's
// press, drag and release, and the visible-area rectangle.
#include <QCursor>
#include <QScrollBar>

#include "document/forms/global_view_form.h"
#include "document/forms/view_form.h"

namespace qtx {

namespace {
QPoint ToQPoint(TPoint p) { return QPoint(p.X, p.Y); }
TPoint ToTPoint(QPoint p) { return TPoint{p.x(), p.y()}; }
}  // namespace

void TView::SetGlobalView(TGlobalView* navigator) {
  FGlobalView = navigator;
  GlobalViewButton->setEnabled(navigator != nullptr);
}

void TView::GlobalViewDraw() {
  if (!FGlobalView) return;
  TBitmap32& b = FGlobalView->GlobalImage->Bitmap;
  const int pen = NavigatorPenWidth(FNavigator.Ratio);
  if (FNavigatorDrawnShown) {
    // The rectangle drawn last goes: drawing it again erases it.
    XorOutline(b, FNavigatorDrawn, pen);
    FNavigatorDrawnShown = false;
    return;
  }
  const QPoint o = ImageView->ImageOrigin();
  FNavigatorDrawn = NavigatorVisibleArea(o.x(), o.y(), ImageViewClientWidth(), ImageViewClientHeight(), Doc().Scale);
  XorOutline(b, FNavigatorDrawn, pen);
  FNavigatorDrawnShown = true;
}

void TView::GlobalViewButtonMouseDown(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !FGlobalView || FNavigatorDragging) return;
  TGlobalView& g = *FGlobalView;
  TDocument& d = Doc();
  // Centred on the press, kept from passing the main window's right and bottom edges.
  const QPoint press = GlobalViewButton->mapToGlobal(e->position().toPoint());
  const QRect main = window()->frameGeometry();
  auto place = [&] {
    const QSize size = g.frameGeometry().size();
    g.move(ToQPoint(NavigatorPlacement(ToTPoint(press), size.width(), size.height(), main.x() + main.width(),
                                       main.y() + main.height())));
  };
  place();
  // The whole picture as the window shows it (the selection frame is drawn
  // over the view, never into the picture).
  TBitmap32& b = g.GlobalImage->Bitmap;
  d.PaintTo(b, true, ImageView->Scale());
  g.show();
  g.raise();
  // The window's frame is known once it has been shown.
  place();
  const QRect c = g.GlobalImage->geometry();
  const QPoint o = ImageView->ImageOrigin();
  const TRect visible =
      NavigatorVisibleArea(o.x(), o.y(), ImageViewClientWidth(), ImageViewClientHeight(), d.Scale);
  FNavigator = NavigatorPress(TRect{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()}, b.Width(),
                              b.Height(), visible, ImageViewClientWidth(), ImageViewClientHeight(), d.Scale);
  FNavigatorDrawnShown = false;
  GlobalViewDraw();
  g.GlobalImage->update();
  // The pointer goes to the middle of the visible area and stays inside the
  // navigator's picture until the release.
  FNavigatorSavedCursor = press;
  const TRect& k = FNavigator.Confine;
  FNavigatorConfine = QRect(g.mapToGlobal(QPoint(k.Left, k.Top)), QSize(k.Width(), k.Height()));
  FNavigatorLast = g.mapToGlobal(ToQPoint(FNavigator.Start));
  QCursor::setPos(FNavigatorLast);
  FNavigatorDragging = true;
}

void TView::GlobalViewButtonMouseMove(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || !FNavigatorDragging || !FGlobalView) return;
  GlobalViewDraw();
  // The pointer is held inside the confinement.
  const QPoint at = e->globalPosition().toPoint();
  const TRect confine{FNavigatorConfine.left(), FNavigatorConfine.top(),
                      FNavigatorConfine.left() + FNavigatorConfine.width(),
                      FNavigatorConfine.top() + FNavigatorConfine.height()};
  const QPoint q = ToQPoint(ConfinePoint(ToTPoint(at), confine));
  if (q != at) QCursor::setPos(q);
  const QPoint step = q - FNavigatorLast;
  FNavigatorLast = q;
  const TPoint s = NavigatorScroll(step.x(), step.y(), FNavigator.Ratio, Doc().Scale);
  QScrollBar* h = ImageView->horizontalScrollBar();
  QScrollBar* v = ImageView->verticalScrollBar();
  h->setValue(h->value() + s.X);
  v->setValue(v->value() + s.Y);
  ArrangeView();
  GlobalViewDraw();
  FGlobalView->GlobalImage->update();
}

void TView::GlobalViewButtonMouseUp(QMouseEvent*) {
  if (!FNavigatorDragging) return;
  FNavigatorDragging = false;
  FNavigatorDrawnShown = false;
  if (FGlobalView) {
    FGlobalView->hide();
    // The picture is drawn afresh at the next press.
    FGlobalView->GlobalImage->Bitmap.SetSize(10, 10);
  }
  QCursor::setPos(FNavigatorSavedCursor);
}

}  // namespace qtx
