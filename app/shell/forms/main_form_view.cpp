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
#include "shell/zoom.h"

namespace qtx {

namespace {

// The zoom box takes digits and the decimal separator; any other key with a
// printable character is dropped.
class TZoomKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(e)->text();
      if (!text.isEmpty() && text[0].unicode() >= 32 && !(text[0] >= '0' && text[0] <= '9') && text[0] != '.')
        return true;
    }
    return QObject::eventFilter(watched, e);
  }
};

}  // namespace

void TMainFormQTX::BuildViewMenu() {
  mZoomIn = NewAction("Zoom &In", "mZoomIn", QKeySequence(Qt::Key_F5));
  mZoomOut = NewAction("Zoom &Out", "mZoomOut", QKeySequence(Qt::Key_F6));
  mnTestTextureTile = NewAction("&View Texture Tiled", "mnTestTextureTile");
  mnTestTextureTile->setCheckable(true);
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
  connect(mnView, &QMenu::aboutToShow, this, [this] {
    const TView* v = ActiveView();
    mnRuler->setChecked(v && v->RulersVisible());
  });
  mnView->addAction(mnTestTextureTile);
  mnLayerPalette = NewAction("Layers &Palette", "mnLayerPalette");
  mnLayerPalette->setCheckable(true);
  mnView->addAction(mnLayerPalette);
  connect(mnLayerPalette, &QAction::triggered, this, [this] {
    LayerPaletteDock->mnLayerPaletteClick();
    mnLayerPalette->setChecked(LayerPaletteDock->PaletteOpen());
    if (LayerPaletteDock->PaletteOpen()) LayerPaletteForm->InitLayerPalette(true);
  });
  connect(mZoomIn, &QAction::triggered, this, &TMainFormQTX::ZoomInClick);
  connect(mZoomOut, &QAction::triggered, this, &TMainFormQTX::ZoomOutClick);
  connect(mnTestTextureTile, &QAction::toggled, this, [this](bool on) {
    if (TView* v = ActiveView()) {
      v->ImageView->SetTiled(on);
      v->ViewDraw();
    }
  });
  BuildLanguageViewMenu();
}

// ------------------------------------------------------------- zoom

void TMainFormQTX::BuildZoomBox() {
  ZoomComboBox = new QComboBox(this);
  ZoomComboBox->setObjectName("ZoomComboBox");
  ZoomComboBox->setEditable(true);
  // A typed zoom is applied by its own rule: it never joins the list (and so
  // never runs the list's path), and no completion turns "20" into "200 %".
  ZoomComboBox->setInsertPolicy(QComboBox::NoInsert);
  ZoomComboBox->setCompleter(nullptr);
  for (int z : ZoomLevels) ZoomComboBox->addItem(QString::number(z) + " %");
  ZoomComboBox->setCurrentText("100 %");
  ZoomComboBox->setMinimumContentsLength(7);
  ZoomComboBox->lineEdit()->installEventFilter(new TZoomKeyFilter(ZoomComboBox));
  // An entry picked in the list applies its step.
  connect(ZoomComboBox, &QComboBox::activated, this, [this](int index) {
    if (TView* v = ActiveView()) SetScaleFromIndex(*v, index + 1);
  });
  // Enter applies the typed text; the box then shows the zoom with the list
  // entry at or below it.
  connect(ZoomComboBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    TView* v = ActiveView();
    if (!v) return;
    ApplyZoomText(ZoomComboBox->currentText());
    ZoomComboBox->setCurrentIndex(ZoomIndexOf(v->Doc().Scale, 1) - 1);
    ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
  });
}

void TMainFormQTX::SetScaleFromIndex(TView& view, int index) {
  TDocument& d = view.Doc();
  d.ScaleIndex = std::clamp(index, 1, int(ZoomLevels.size()));
  view.SetScale(ZoomLevel(d.ScaleIndex));
  ZoomComboBox->setCurrentIndex(d.ScaleIndex - 1);
  ZoomComboBox->setCurrentText(QString::number(d.Scale) + " %");
}

void TMainFormQTX::ZoomInClick() {
  TView* v = ActiveView();
  if (!v) return;
  int index = ZoomIndexOf(v->Doc().Scale, 1);
  if (index < int(ZoomLevels.size())) ++index;
  SetScaleFromIndex(*v, index);
}

void TMainFormQTX::ZoomOutClick() {
  TView* v = ActiveView();
  if (!v) return;
  int index = ZoomIndexOf(v->Doc().Scale, 0);
  if (index > 1) --index;
  SetScaleFromIndex(*v, index);
}

void TMainFormQTX::ApplyZoomText(const QString& text) {
  TView* v = ActiveView();
  if (!v) return;
  QString digits;
  for (QChar c : text) {
    if (c.isDigit() || c == '.') digits += c;
  }
  if (digits.isEmpty()) return;
  const auto value = TryStrToFloat(digits.toStdString());
  if (!value) return;
  const int scale = static_cast<int>(Clamp<int64_t>(Round(*value), 1, 2000));
  v->SetScale(scale);
  v->UpdateFrame();
  ZoomComboBox->setCurrentText(QString::number(scale) + " %");
}

void TMainFormQTX::m100Execute() { ApplyZoomText("100 %"); }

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
  if (b.Empty()) return;
  const int64_t zx = std::min<int64_t>(Trunc((client.width() - 25) * 100.0 / b.Width()), 600);
  const int64_t zy = std::min<int64_t>(Trunc((client.height() - 25) * 100.0 / b.Height()), 600);
  ApplyZoomText(QString::number(std::min(zx, zy)) + " %");
}

void TMainFormQTX::mAdjustWExecute() {
  TView* v = ActiveView();
  QMdiSubWindow* sub = v ? SubWindowOf(v) : nullptr;
  if (!sub || sub->isMaximized() || sub->isMinimized()) return;
  sub->resize(FittedWindowSize(*v));
  v->InitSize = true;
  const QSize area = MDIArea->viewport()->size();
  if (sub->width() > area.width() || sub->height() > area.height())
    sub->setGeometry(0, 0, std::min(sub->width(), area.width() - 4), std::min(sub->height(), area.height() - 4));
}

}  // namespace qtx
