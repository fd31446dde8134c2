// The main window's zoom box and zoom steps, and the Image menu's geometry
// commands: flips and turns of the target (the selected bitmap layer, else
// the background), the seamless 45-degree turns, and the menu's enabling as
// it opens.
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "document/forms/view_form.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "services/forms/command_actions.h"
#include "document/free_transform.h"
#include "shell/forms/main_form.h"
#include "shell/image_menu_rules.h"
#include "document/zoom.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

// The zoom box's keys go to its key handler first. The window system gives
// them to the box itself, which hands them to its line edit directly (past
// any filter of the line edit's own), so the filter sits on the box.
class TGeometryZoomKeyFilter : public QObject {
 public:
  TGeometryZoomKeyFilter(TMainFormQTX& form, QObject* parent) : QObject(parent), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && FForm.ZoomComboBoxKeyPress(static_cast<QKeyEvent*>(e))) return true;
    return QObject::eventFilter(watched, e);
  }

 private:
  TMainFormQTX& FForm;
};

// The zoom applied to a document window: caption, view scale, frame and picture.
void GeometryZoomRefresh(TView& v, int scale) {
  v.SetScale(scale);
  v.UpdateFrame();
  v.ViewDraw();
}

// A geometry command on the active document's target: a pending selection
// becomes a layer first, the change is one undo step, the view and the layer
// palette follow. Nothing without a document.
void GeometryRun(TMainFormQTX& form, const std::function<void(TView&, TDocument&)>& op) {
  if (!form.ActiveView() || !form.CheckSizeAndConvertToLayer()) return;
  TView* v = form.ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  {
    TBusyScope busy;
    ModifyScope scope(d.UndoRedo());
    op(*v, d);
  }
  d.ImageWidth = d.Background.Width();
  d.ImageHeight = d.Background.Height();
  if (TBitmapLayerPlus* l = d.SelectedBitmapLayer()) v->InitVertices(l);
  v->SetCaption();
  v->ViewDraw();
  form.UpdateLayerPalette();
}

// A quarter turn of the target; a layer turns about its centre (its frame
// takes the turned location), the background's turn leaves the layers where
// they are.
void GeometryQuarterTurn(TMainFormQTX& form, bool clockwise) {
  GeometryRun(form, [clockwise](TView& v, TDocument& d) {
    TBitmap32& target = d.TargetBitmap();
    if (clockwise)
      target.Rotate90();
    else
      target.Rotate270();
    target.Changed();
    if (TBitmapLayerPlus* l = d.SelectedBitmapLayer()) {
      const TFloatRect r = l->Location;
      const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
      const float hw = (r.Right - r.Left) / 2, hh = (r.Bottom - r.Top) / 2;
      // The selection frame (the RBLayer that carries the layer) is set
      // again around the turned location.
      v.SetSelection(nullptr);
      l->Location = TFloatRect{cx - hh, cy - hw, cx + hh, cy + hw};
      v.SetSelection(l);
    }
  });
}

}  // namespace

// ------------------------------------------------------------- zoom box

void TMainFormQTX::BuildZoomBox() {
  ZoomComboBox = new QComboBox(this);
  ZoomComboBox->setObjectName("ZoomComboBox");
  ZoomComboBox->setEditable(true);
  // No completion turns "20" into "200 %".
  TakeTextAsTyped(*ZoomComboBox);
  for (int z : ZoomLevels) ZoomComboBox->addItem(QString::number(z) + " %");
  ZoomComboBox->setCurrentText("100 %");
  ZoomComboBox->setMinimumContentsLength(7);
  ZoomComboBox->installEventFilter(new TGeometryZoomKeyFilter(*this, ZoomComboBox));
  // An entry picked in the list: the box holds its text, the pick arms the
  // box and the change applies it.
  connect(ZoomComboBox, &QComboBox::activated, this, [this](int index) {
    if (ZoomComboBox->currentIndex() != index) ZoomComboBox->setCurrentIndex(index);
    ZoomComboBoxClick();
    ZoomComboBoxChange();
  });
  // Typing changes the text; unarmed, the change does nothing.
  connect(ZoomComboBox, &QComboBox::editTextChanged, this, [this] { ZoomComboBoxChange(); });
}

void TMainFormQTX::ZoomComboBoxClick() { ZoomChosen = true; }

bool TMainFormQTX::ZoomComboBoxKeyPress(QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // With the list open, Enter picks its entry.
    if (ZoomComboBox->view() && ZoomComboBox->view()->isVisible()) return false;
    if (TView* v = ActiveView()) {
      ZoomChosen = true;
      ZoomComboBoxChange();
      ZoomChosen = false;
      const int scale = v->Doc().Scale;
      ZoomComboBox->setCurrentIndex(ZoomIndexOf(scale, 1) - 1);
      ZoomComboBox->setCurrentText(QString::number(scale) + " %");
    }
    return true;
  }
  const QString text = key->text();
  return !text.isEmpty() && !ZoomBoxAcceptsChar(text[0].unicode());
}

void TMainFormQTX::ZoomComboBoxChange() {
  if (!ZoomChosen) return;
  TView* v = ActiveView();
  if (!v) return;
  const std::optional<int> scale = ZoomFromText(ZoomComboBox->currentText().toStdString());
  // Disarmed before the view is refreshed: the refresh may set the box's text.
  ZoomChosen = false;
  if (!scale) return;
  GeometryZoomRefresh(*v, *scale);
}

// ------------------------------------------------------------- zoom steps

void TMainFormQTX::SetScaleFromIndex(TView& view, int index) {
  TDocument& d = view.Doc();
  d.ScaleIndex = std::clamp(index, 1, int(ZoomLevels.size()));
  GeometryZoomRefresh(view, ZoomLevel(d.ScaleIndex));
  ZoomComboBox->setCurrentIndex(d.ScaleIndex - 1);
  ZoomComboBox->setCurrentText(QString::number(d.Scale) + " %");
}

void TMainFormQTX::ZoomInClick() {
  TView* v = ActiveView();
  if (!v) return;
  const TZoomStep step = ZoomInStep(v->Doc().Scale);
  v->Doc().ScaleIndex = step.Index;
  GeometryZoomRefresh(*v, step.Scale);
  ZoomComboBox->setCurrentIndex(step.Index - 1);
  ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
}

void TMainFormQTX::ZoomOutClick() {
  TView* v = ActiveView();
  if (!v) return;
  const TZoomStep step = ZoomOutStep(v->Doc().Scale);
  v->Doc().ScaleIndex = step.Index;
  GeometryZoomRefresh(*v, step.Scale);
  ZoomComboBox->setCurrentIndex(step.Index - 1);
  ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
}

void TMainFormQTX::ApplyZoomText(const QString& text) {
  TView* v = ActiveView();
  if (!v) return;
  const std::optional<int> scale = ZoomFromText(text.toStdString());
  if (!scale) return;
  GeometryZoomRefresh(*v, *scale);
  ZoomComboBox->setCurrentText(QString::number(*scale) + " %");
}

// ------------------------------------------------------------- Image menu

void TMainFormQTX::BuildRotateMenu() {
  mnRotate = mnImage->addMenu("&Flip && Rotate");
  mnRotate->setObjectName("mnRotate");
  mnRotate->menuAction()->setObjectName("mnRotate");
  AddCommand(mnRotate, "Flip &Horizontal", "mnFlipHorz", [this] { mnFlipHorzClick(); });
  AddCommand(mnRotate, "Flip &Vertical", "mnFlipVert", [this] { mnFlipVertClick(); });
  mnRotate->addSeparator();
  AddCommand(mnRotate, "&180\u00B0", "mnRotate180", [this] { mnRotate180Click(); });
  // The items' names count the turn counter-clockwise; their captions say
  // which way the picture turns.
  AddCommand(mnRotate, "90\u00B0 &Right", "mnRotate270", [this] { mnRotate90Click(); });
  AddCommand(mnRotate, "90\u00B0 &Left", "mnRotate90", [this] { mnRotate270Click(); });
  mnRotate->addSeparator();
  AddCommand(mnRotate, "&45\u00B0 Left Seamless", "mnRotate45Left", [this] { mnRotate45LeftClick(); });
  AddCommand(mnRotate, "4&5\u00B0 Right Seamless", "mnRotate45Right", [this] { mnRotate45RightClick(); });
  connect(mnRotate, &QMenu::aboutToShow, this, &TMainFormQTX::mnRotateClick);
  connect(mnImage, &QMenu::aboutToShow, this, &TMainFormQTX::mnImageClick);
}

void TMainFormQTX::mnImageClick() {
  if (QMenu* wallpaper = mnImage->findChild<QMenu*>("mnWallpaper"))
    wallpaper->menuAction()->setEnabled(HasHandler(*wallpaper->menuAction()));
  TView* v = ActiveView();
  if (!v) return;
  const TDocument& d = v->Doc();
  // "Free &Transform" is built with the transform commands; it follows the rule here.
  if (QAction* ft = findChild<QAction*>("mnFreeTransform"))
    ft->setEnabled(
        FreeTransformAllowed(&d) && HasHandler(*ft));
  if (mCrop) mCrop->setEnabled(CropToSelectionEnabled(d.Selector) && HasHandler(*mCrop));
}

void TMainFormQTX::mnRotateClick() {
  const bool on = ActiveView() != nullptr;
  for (QAction* a : mnRotate->actions())
    if (!a->isSeparator()) a->setEnabled(on && HasHandler(*a));
}

void TMainFormQTX::mnFlipHorzClick() {
  GeometryRun(*this, [](TView&, TDocument& d) { d.TargetBitmap().FlipHorz(); d.TargetBitmap().Changed(); });
}

void TMainFormQTX::mnFlipVertClick() {
  GeometryRun(*this, [](TView&, TDocument& d) { d.TargetBitmap().FlipVert(); d.TargetBitmap().Changed(); });
}

void TMainFormQTX::mnRotate180Click() {
  GeometryRun(*this, [](TView&, TDocument& d) { d.TargetBitmap().Rotate180(); d.TargetBitmap().Changed(); });
}

void TMainFormQTX::mnRotate90Click() { GeometryQuarterTurn(*this, true); }

void TMainFormQTX::mnRotate270Click() { GeometryQuarterTurn(*this, false); }

void TMainFormQTX::mnRotate45LeftClick() { RotateSeamlessTarget(-45); }

void TMainFormQTX::mnRotate45RightClick() { RotateSeamlessTarget(45); }

void TMainFormQTX::RotateSeamlessTarget(int angle) {
  // The engine turns square pictures only; any other it leaves as it was
  // and says so (the undo step is taken all the same).
  GeometryRun(*this, [this, angle](TView&, TDocument& d) {
    ProgressStepIt();
    TCal& cal = Cal();
    cal.bmap.Assign(d.TargetBitmap());
    ProgressStepIt();
    cal.RotateSeamless(angle);
    d.TargetBitmap().AssignPixels(cal.bmap);
    d.TargetBitmap().Changed();
    ProgressComplete();
  });
}

}  // namespace qtx
