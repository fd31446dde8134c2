#include "document/forms/full_form.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "document/tiled_view_model.h"
#include "gr32/qimage_view.h"
#include "services/app_flags.h"
#include "document/zoom.h"

namespace qtx {

// ---------------------------------------------------------------- tiled image

TTiledImage::TTiledImage(QWidget* parent) : QWidget(parent) {
  setObjectName("Image");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTiledImage::SetScale(double scale) {
  FScale = scale > 0 ? scale : 1.0;
  update();
}

void TTiledImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (Bitmap.Empty()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  // The bitmap as a pattern from the corner, scaled with the painter: every
  // screen pixel samples its tile pixel, whatever the zoom.
  p.scale(FScale, FScale);
  p.fillRect(QRectF(0, 0, width() / FScale + 1, height() / FScale + 1), QBrush(AsQImage(Bitmap)));
}

void TTiledImage::contextMenuEvent(QContextMenuEvent* e) {
  if (PopupMenu) PopupMenu->popup(e->globalPos());
}

// ---------------------------------------------------------------- form

// A dialog of the window it is made for, for the window system: it is kept
// above that window (the main window) whenever that one is raised, also by a
// modal window of its own coming forward.
TFullForm::TFullForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("FullForm");
  // The program's window that had the keyboard last: a disabled view hands
  // the keyboard back to it.
  connect(qApp, &QApplication::focusChanged, this, [this] {
    QWidget* active = QApplication::activeWindow();
    if (active && active != this) FKeyboardOwner = active;
  });
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  Image = new TTiledImage(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image);
  Image->SetScale(1.0);
}

void TFullForm::SetPopupMenu(QMenu* menu, const QList<QAction*>& viewItems) {
  Image->PopupMenu = menu;
  FViewItems = viewItems;
  for (QAction* a : FViewItems) a->setVisible(isVisible());
}

void TFullForm::DrawDocument(const TDocument& doc) {
  // The document at 1:1, background and visible layers; the selection frame
  // is drawn over its window, never into the picture.
  doc.PaintTo(Image->Bitmap, true, 1.0);
  Image->update();
}

void TFullForm::ShowTiledView(const TDocument& doc) {
  if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->geometry());
  DrawDocument(doc);
  if (ShowImageLimit) ExeShowLimit();
  if (!ProgramState().TiledViewShown) {
    show();
    raise();
    activateWindow();
  }
  ProgramState().TiledViewShown = true;
}

void TFullForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TFullForm::FormShow() {
  for (QAction* a : FViewItems) a->setVisible(true);
}

void TFullForm::closeEvent(QCloseEvent* e) {
  // Alt+F4 or the frame's button: the command ends the view (and closes it).
  // It runs once this close is over: a close asked for while the window
  // system's close is being handled would be lost, leaving the view on the
  // screen, or gone with the program believing it shown.
  if (e->spontaneous() && !FEnding && EndingCommand()) {
    e->ignore();
    QMetaObject::invokeMethod(
        this, [this] { if (isVisible()) EndThroughCommand(); }, Qt::QueuedConnection);
    return;
  }
  QWidget::closeEvent(e);
  FormClose();
}

void TFullForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A disabled view takes no keys: when the window system makes it the
  // active window (a click on it), the keyboard goes back to the window that
  // had it, so that its keys (F11, Esc) still work.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled() && FKeyboardOwner &&
      FKeyboardOwner->isVisible()) {
    FKeyboardOwner->raise();
    FKeyboardOwner->activateWindow();
  }
}

const std::function<void()>* TFullForm::EndingCommand() const {
  const bool viewOnly = ViewOnlyMode && ViewOnlyMode();
  const std::function<void()>& end = viewOnly ? OnViewTextureTiled : OnEditTextureTiled;
  return end ? &end : nullptr;
}

bool TFullForm::EndThroughCommand() {
  const std::function<void()>* end = EndingCommand();
  if (!end) return false;
  FEnding = true;
  (*end)();
  FEnding = false;
  return true;
}

void TFullForm::FormClose() {
  for (QAction* a : FViewItems) a->setVisible(false);
  ProgramState().TiledViewShown = false;
  Image->Bitmap.SetSize(10, 10);
}

void TFullForm::keyPressEvent(QKeyEvent* e) { FormKeyPress(e); }

void TFullForm::FormKeyPress(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (!EndThroughCommand()) close();
}

void TFullForm::SetZoomStep(int s) {
  FullZoomStep = static_cast<uint8_t>(std::clamp(s, 1, int(ZoomLevels.size())));
  ApplyZoom(ZoomLevel(FullZoomStep));
}

void TFullForm::ApplyZoom(int zoom) {
  // A border drawn at the old scale goes before the scale changes, and comes
  // back at the new one's width, so that the tile stays exact.
  if (ShowImageLimit) ExeShowLimit();
  FullZoom = zoom;
  Image->SetScale(FullZoom / 100.0);
  if (ShowImageLimit) ExeShowLimit();
}

void TFullForm::mnZoomInClick() { SetZoomStep(TiledZoomInStep(FullZoom)); }

void TFullForm::mnZoomOutClick() { SetZoomStep(TiledZoomOutStep(FullZoom)); }

void TFullForm::mn100p100Click() {
  FullZoomStep = static_cast<uint8_t>(FindZoomStep(100, 0));
  ApplyZoom(100);
}

void TFullForm::mnShowLineClick() {
  ShowImageLimit = !ShowImageLimit;
  ExeShowLimit();
}

void TFullForm::ExeShowLimit() {
  qtx::ExeShowLimit(Image->Bitmap, Image->Scale());
  Image->update();
}

}  // namespace qtx
