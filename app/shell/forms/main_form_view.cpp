// The main window's View menu: zoom, fitting and the layer palette.
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "document/forms/layer_palette_form.h"
#include "document/forms/view_form.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "shell/forms/main_form.h"
#include "document/zoom.h"

namespace qtx {

// Entries appear in the order of the addActions and addSeparator calls, not of creation: the two
// tiled commands are made early but land below the ruler entry.
void TMainFormQTX::BuildViewMenu() {
  mZoomIn = NewAction("Zoom &In", "mZoomIn", QKeySequence(Qt::Key_F5));
  mZoomOut = NewAction("Zoom &Out", "mZoomOut", QKeySequence(Qt::Key_F6));
  // The full-screen tiled view's commands work from any window of the
  // program, the tiled view included.
  mnEditTextureTile = NewAction("&Edit Texture Tiled", "mnEditTextureTile", QKeySequence(Qt::Key_F11));
  mnTestTextureTile = NewAction("&View Texture Tiled", "mnTestTextureTile", QKeySequence(Qt::Key_F12));
  mnEditTextureTile->setShortcutContext(Qt::ApplicationShortcut);
  mnTestTextureTile->setShortcutContext(Qt::ApplicationShortcut);
  mnView->addActions({mZoomIn, mZoomOut});
  m100 = NewAction("Show at &Actual Size (100%)", "m100");
  mFit = NewAction("&Fit in Window", "mFit");
  mAdjustW = NewAction("Adjust &Window", "mAdjustW");
  mnView->addActions({m100, mFit, mAdjustW});
  connect(m100, &QAction::triggered, this, &TMainFormQTX::m100Execute);
  connect(mFit, &QAction::triggered, this, &TMainFormQTX::mFitExecute);
  connect(mAdjustW, &QAction::triggered, this, &TMainFormQTX::mAdjustWExecute);
  mnView->addSeparator();
  mnRuler = NewAction("&Ruler", "mnRuler");
  mnRuler->setCheckable(true);
  mnView->addAction(mnRuler);
  connect(mnRuler, &QAction::triggered, this, [this] {
    TView* v = ActiveView();
    if (!v) return;
    v->SetRulersVisible(!v->RulersVisible());
    mnRuler->setChecked(v->RulersVisible());
  });
  // Rulers belong to each view while the menu has a single tick, so the tick is read again from
  // the active view whenever the menu opens. With no view open it is cleared.
  connect(mnView, &QMenu::aboutToShow, this, [this] {
    const TView* v = ActiveView();
    mnRuler->setChecked(v && v->RulersVisible());
  });
  mnView->addActions({mnEditTextureTile, mnTestTextureTile});
  mnLayerPalette = NewAction("Layers &Palette", "mnLayerPalette");
  mnLayerPalette->setCheckable(true);
  mnView->addAction(mnLayerPalette);
  connect(mnLayerPalette, &QAction::triggered, this, [this] {
    LayerPaletteDock->mnLayerPaletteClick();
    // A checkable action flips its own tick before triggered arrives, so the tick is set again
    // from what the dock really shows.
    mnLayerPalette->setChecked(LayerPaletteDock->PaletteOpen());
    if (LayerPaletteDock->PaletteOpen()) LayerPaletteForm->InitLayerPalette(true);
  });
  connect(mZoomIn, &QAction::triggered, this, &TMainFormQTX::ZoomInClick);
  connect(mZoomOut, &QAction::triggered, this, &TMainFormQTX::ZoomOutClick);
  connect(mnEditTextureTile, &QAction::triggered, this, &TMainFormQTX::mnEditTextureTileClick);
  connect(mnTestTextureTile, &QAction::triggered, this, &TMainFormQTX::mnTestTextureTileClick);
  BuildLanguageViewMenu();
}

void TMainFormQTX::m100Execute() { ApplyZoomText("100 %"); }

// Works out the largest whole percentage at which the picture fits the image view, after first
// spreading a normal window over the MDI area. A maximized or minimized window keeps its geometry.
void TMainFormQTX::mFitExecute() {
  TView* v = ActiveView();
  if (!v) return;
  QMdiSubWindow* sub = SubWindowOf(v);
  if (sub && !sub->isMaximized() && !sub->isMinimized()) {
    const QSize area = MDIArea->viewport()->size();
    sub->setGeometry(0, 0, area.width() - 4, area.height() - 4);
  }
  const QSize client = v->ImageView->size();
  const TBitmap32& b = v->Doc().Background;
  // An empty background would make the divisions below divide by zero. The window has already been
  // enlarged at this point.
  if (b.Empty()) return;
  // Each axis gives its own zoom, cut down to a whole percent and capped at 600, and the smaller
  // one wins. With a client of 825 x 425 and a picture of 1600 x 1000, the width gives 50 and the
  // height 40, so the text is "40 %".
  const int64_t zx = std::min<int64_t>(Trunc((client.width() - 25) * 100.0 / b.Width()), 600);
  const int64_t zy = std::min<int64_t>(Trunc((client.height() - 25) * 100.0 / b.Height()), 600);
  ApplyZoomText(QString::number(std::min(zx, zy)) + " %");
}

// The reverse of mFitExecute: the zoom stays and the window takes the size of the scaled picture.
// An 800 x 600 picture at 50 percent asks for 425 x 325 plus the window frame.
void TMainFormQTX::mAdjustWExecute() {
  TView* v = ActiveView();
  QMdiSubWindow* sub = v ? SubWindowOf(v) : nullptr;
  if (!sub || sub->isMaximized() || sub->isMinimized()) return;
  sub->resize(FittedWindowSize(*v));
  v->InitSize = true;
  const QSize area = MDIArea->viewport()->size();
  // When either side is too long, the window moves to the top-left corner and both sides are
  // capped. In an area of 900 x 700, a window of 1000 x 300 becomes 896 x 300.
  if (sub->width() > area.width() || sub->height() > area.height())
    sub->setGeometry(0, 0, std::min(sub->width(), area.width() - 4), std::min(sub->height(), area.height() - 4));
}

}  // namespace qtx
