// Free transform of the selected layer: the Image menu's entry, the "Free
// Transform" tool bar (angle, pivot, skews, reset, validate, cancel) and the
// re-application of a stored transform after a layer's source changed. The
// frame, the copy and the rendering are the document's (document/free_transform.h);
// the document window draws the frame and passes it the mouse.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <limits>

#include "document/forms/image_view.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/free_transform.h"
#include "document/text_tool.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/program_icons.h"
#include "shell/forms/main_form.h"
#include "services/forms/hints.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

// The layer's opacity to give back when the transform ends: the copy's,
// which took the layer's on entry (the layer itself is hidden meanwhile and
// the opacity slider is locked), else the slider's value.
uint8_t FreeTransformAlpha(const TMainFormQTX& form, const TDocument& d) {
  if (d.ERBLayer && d.ERBLayer->ChildLayer) return d.ERBLayer->ChildLayer->Bitmap.MasterAlpha;
  const int percent = form.OpacitySlider ? form.OpacitySlider->Value() : 100;
  return uint8_t(std::clamp<int64_t>(Round(percent / 100.0 * 255), 0, 255));
}

// A whole-number edit without limits (to what an int holds).
QSpinBox* FreeTransformEdit(QWidget* parent, const char* name, const QString& hint) {
  auto* e = new TSpinEdit(parent);
  e->setObjectName(name);
  e->setRange(-999999, 999999);
  e->setSingleStep(1);
  e->setValue(0);
  SetHint(*e, hint);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance("-99999") + 30);
  return e;
}

// Writes a value to an edit, rounded half to even.
void FreeTransformSetEdit(QSpinBox* e, double v) { e->setValue(int(std::clamp<int64_t>(Round(v), -999999, 999999))); }

}  // namespace

void TMainFormQTX::BuildTransformToolBar() {
  ToolBar3 = addToolBar("Free Transform");
  ToolBar3->setObjectName("ToolBar3");
  ToolBar3->setMovable(false);
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, ToolBar3);
    if (buddy) l->setBuddy(buddy);
    ToolBar3->addWidget(l);
  };
  EditAngle = FreeTransformEdit(ToolBar3, "EditAngle", "Angle of rotation");
  label("&Angle : ", EditAngle);
  ToolBar3->addWidget(EditAngle);
  label(" \u00B0   ", nullptr);

  RotatePopupMenu = new QMenu(this);
  RotatePopupMenu->setObjectName("RotatePopupMenu");
  auto* group = new QActionGroup(RotatePopupMenu);
  group->setExclusive(true);
  auto pivot = [&](const QString& text, const char* name, int tag) {
    QAction* a = RotatePopupMenu->addAction(text);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setData(tag);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, tag] { mnPivotClick(tag); });
    return a;
  };
  mnPivotCenter = pivot("&Center", "mnPivotCenter", 1);
  mnPivotCenter->setChecked(true);
  // The separator is a radio item too: checking it clears the others.
  mnNul = RotatePopupMenu->addSeparator();
  mnNul->setObjectName("mnNul");
  mnNul->setCheckable(true);
  group->addAction(mnNul);
  mnTopRight = pivot("Top-&right", "mnTopRight", 2);
  mnBottomRight = pivot("&Bottom-right", "mnBottomRight", 3);
  mnBottomLeft = pivot("Bottom-&left", "mnBottomLeft", 4);
  mnTopLeft = pivot("&Top-left", "mnTopLeft", 5);
  connect(RotatePopupMenu, &QMenu::aboutToShow, this, &TMainFormQTX::RotatePopupMenuPopup);
  tbbRotate = new QToolButton(ToolBar3);
  tbbRotate->setObjectName("tbbRotate");
  tbbRotate->setText("Pivot");
  tbbRotate->setIcon(ProgramIcon("pivot"));
  SetHint(*tbbRotate, "Pivot point position");
  tbbRotate->setMenu(RotatePopupMenu);
  tbbRotate->setPopupMode(QToolButton::MenuButtonPopup);
  connect(tbbRotate, &QToolButton::clicked, this, &TMainFormQTX::tbbRotateClick);
  ToolBar3->addWidget(tbbRotate);

  EditHSkew = FreeTransformEdit(ToolBar3, "EditHSkew", "Horizontal skew");
  label("  &H : ", EditHSkew);
  ToolBar3->addWidget(EditHSkew);
  label("%   ", nullptr);
  EditVSkew = FreeTransformEdit(ToolBar3, "EditVSkew", "Vertical skew");
  label("&V : ", EditVSkew);
  ToolBar3->addWidget(EditVSkew);
  label("%   ", nullptr);

  tbbReset = ToolBar3->addAction("Reset");
  tbbReset->setObjectName("tbbReset");
  SetHint(*tbbReset, "Reset all parameters.");
  tbbValid = ToolBar3->addAction("Validate");
  tbbValid->setObjectName("tbbValid");
  SetHint(*tbbValid, "Validate Transformation");
  tbbCancel = ToolBar3->addAction("Cancel");
  tbbCancel->setObjectName("tbbCancel");
  SetHint(*tbbCancel, "Cancel Transformation");
  // Esc cancels as the button does; the key acts only while the bar shows.
  tbbCancel->setShortcut(QKeySequence(Qt::Key_Escape));
  SetToolBarIcon(*tbbReset, "reset");
  SetToolBarIcon(*tbbValid, "validate");
  SetToolBarIcon(*tbbCancel, "cancel");
  connect(tbbReset, &QAction::triggered, this, &TMainFormQTX::tbbResetClick);
  connect(tbbValid, &QAction::triggered, this, &TMainFormQTX::tbbValidClick);
  connect(tbbCancel, &QAction::triggered, this, &TMainFormQTX::tbbCancelClick);
  connect(EditAngle, &QSpinBox::valueChanged, this, [this] { EditAngleChange(); });
  connect(EditAngle, &QSpinBox::editingFinished, this, [this] {
    if (TView* v = ActiveView(); v && v->Doc().ERBLayer) FreeTransformSetEdit(EditAngle, v->Doc().ERBLayer->Angle);
  });
  connect(EditHSkew, &QSpinBox::valueChanged, this, [this] { EditSkewChange(); });
  connect(EditVSkew, &QSpinBox::valueChanged, this, [this] { EditSkewChange(); });
  connect(ToolBar3, &QToolBar::visibilityChanged, this, [this] { FitToolBars(); });
  ToolBar3->hide();
}

void TMainFormQTX::mnFreeTransformClick(bool interactive) {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  if (d.ERBLayer || ProgramState().WorkInProgress) return;  // one free transform at a time
  FreeTransformInteractive = interactive;
  TFreeTransformEntry check = FreeTransformCheck(d);
  // A pending selection rectangle is a layer about to be made.
  if (check == TFreeTransformEntry::NoBitmapLayer && d.Selector != -1 && d.SelectedBitmapLayer())
    check = TFreeTransformEntry::Entered;
  if (check == TFreeTransformEntry::NoBitmapLayer) {
    ShowError(this, "Select a layer and try again.");
    return;
  }
  if (check == TFreeTransformEntry::BadTransformData) {
    ShowError(this, "The layer's transform data are not valid.");
    return;
  }
  if (interactive) {
    CheckSizeAndConvertToLayer();
    // The point Cancel goes back to.
    ModifyScope scope(d.UndoRedo());
  }
  if (EnterFreeTransform(d, interactive) != TFreeTransformEntry::Entered) {
    if (interactive) ShowError(this, "Select a layer and try again.");
    return;
  }
  TExtRubberBandLayer& frame = *d.ERBLayer;
  FreeTransformTarget = frame.Target;
  // The tool bar reads the frame once before it follows its changes.
  frame.OnChange = nullptr;
  TransformChange();
  frame.OnChange = [this] { TransformChange(); };
  if (interactive) {
    ToolBar3->show();
  }
  v->SetSelection(nullptr);
  ProgramState().WorkInProgress = true;
  ProgramState().ToolModeWindow = v;
  if (interactive) {
    frame.Options |= rboShowFrame | rboShowHandles;
    HideMenu();
    AfterLayerChange(*v);
  }
}

void TMainFormQTX::TransformChange() {
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer) return;
  TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  SkewEditsEnabled = false;
  if (!AngleTyping) FreeTransformSetEdit(EditAngle, frame.Angle);
  FreeTransformSetEdit(EditHSkew, frame.Skew.X * 100.0);
  FreeTransformSetEdit(EditVSkew, frame.Skew.Y * 100.0);
  SkewEditsEnabled = true;
  // The pivot moves only while the copy is neither turned nor skewed.
  const bool straight = frame.Angle == 0 && frame.Skew.X == 0 && frame.Skew.Y == 0;
  tbbRotate->setEnabled(straight);
  if (straight)
    frame.Options |= rboAllowPivotMove;
  else
    frame.Options &= ~unsigned(rboAllowPivotMove);
}

void TMainFormQTX::EditAngleChange() {
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer) return;
  const int value = NormalizeFreeTransformAngle(EditAngle->value());
  // While the user types, the text typed stays (a rewrite in the middle of
  // the typing would mix the next keys into other digits); the edit shows
  // the angle in range when the typing ends.
  const bool typing = EditAngle->hasFocus();
  if (value != EditAngle->value() && !typing) {
    EditAngle->setValue(value);  // comes back here with the value in range
    return;
  }
  TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  frame.Angle = float(value);
  AngleTyping = typing;
  frame.Changed();
  AngleTyping = false;
  v->ViewDraw();
}

void TMainFormQTX::EditSkewChange() {
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer || !SkewEditsEnabled) return;
  TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  frame.Skew = {float(EditHSkew->value() / 100.0), float(EditVSkew->value() / 100.0)};
  frame.Changed();
  v->ViewDraw();
}

void TMainFormQTX::mnPivotClick(int tag) {
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer) return;
  TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  const TFloatPoint size = FreeTransformUnscaledSize(frame);
  // A new pivot leaves the picture where it is: the position takes up the difference.
  const TAffineTransformation before = frame.Matrix();
  frame.PivotPoint = PivotForTag(tag, size.X, size.Y);
  const TFloatPoint now = frame.Matrix().Transform(0, 0), was = before.Transform(0, 0);
  frame.Position.X = float(frame.Position.X + (was.X - now.X));
  frame.Position.Y = float(frame.Position.Y + (was.Y - now.Y));
  frame.Changed();
  v->ViewDraw();
}

void TMainFormQTX::RotatePopupMenuPopup() {
  mnNul->setChecked(true);
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer) return;
  const TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  const TFloatPoint size = FreeTransformUnscaledSize(frame);
  const TSinglePoint pivot = FreeTransformCopy() ? FreeTransformCopy()->PivotPoint : frame.PivotPoint;
  switch (PivotTagOf(pivot, size.X, size.Y)) {
    case 1: mnPivotCenter->setChecked(true); break;
    case 2: mnTopRight->setChecked(true); break;
    case 3: mnBottomRight->setChecked(true); break;
    case 4: mnBottomLeft->setChecked(true); break;
    case 5: mnTopLeft->setChecked(true); break;
    default: break;
  }
}

TExtBitmapLayer* TMainFormQTX::FreeTransformCopy() const {
  TView* v = ActiveView();
  return v && v->Doc().ERBLayer ? v->Doc().ERBLayer->ChildLayer.get() : nullptr;
}

void TMainFormQTX::tbbRotateClick() { tbbRotate->showMenu(); }

void TMainFormQTX::tbbResetClick() {
  TView* v = ActiveView();
  if (!v || !v->Doc().ERBLayer) return;
  TExtRubberBandLayer& frame = *v->Doc().ERBLayer;
  frame.Angle = 0;
  frame.Skew = {0, 0};
  frame.Changed();
  v->ViewDraw();
}

void TMainFormQTX::tbbValidClick() {
  TView* v = ActiveView();
  if (!v) return;
  CommitFreeTransform();
  // A text layer is drawn again from its text through the new transform.
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer(); l && l->IsTextLayer()) TextTool().RefreshTextLayer();
}

void TMainFormQTX::CommitFreeTransform() {
  ProgramState().ToolModeWindow = nullptr;
  ProgramState().WorkInProgress = false;
  TView* v = ActiveView();
  if (v && v->Doc().ERBLayer) {
    TDocument& d = v->Doc();
    TBitmapLayer* target = d.ERBLayer->Target;
    try {
      qtx::CommitFreeTransform(d, FreeTransformAlpha(*this, d));
    } catch (const std::exception& e) {
      // Bounds too large to hold: the layer stays as it was and shows again.
      CancelFreeTransform(d, FreeTransformAlpha(*this, d));
      ShowError(this, e.what());
    }
    // Selected again, with its blend mode from the blend box (which showed
    // the layer's own throughout).
    const int blend = BlendComboBox->currentIndex();
    v->SetSelection(target);
    BlendComboBox->setCurrentIndex(blend);
    BlendComboBoxChange();
  }
  FreeTransformTarget = nullptr;
  if (FreeTransformInteractive) {
    HideTransformToolBar(v);
    ShowMenu();
    InitLayerPalette(false);
  }
  if (v) AfterLayerChange(*v);
}

void TMainFormQTX::tbbCancelClick() {
  if (TView* v = ActiveView()) {
    TDocument& d = v->Doc();
    TBitmapLayer* target = d.ERBLayer ? d.ERBLayer->Target : FreeTransformTarget;
    CancelFreeTransform(d, FreeTransformAlpha(*this, d));
    ProgramState().ToolModeWindow = nullptr;
    ProgramState().WorkInProgress = false;
    HideTransformToolBar(v);
    ShowMenu();
    if (target && d.IndexOf(target) >= 0) v->SetSelection(target);
    FreeTransformTarget = nullptr;
  }
  mUndoExecute();
}

void TMainFormQTX::CancelFreeTransformOf(TView& view) {
  if (ProgramState().ToolModeWindow != &view || !FreeTransformInteractive || ToolBar3->isHidden()) return;
  // Cancel works on the active document, which the transformed one is (the
  // idle pass keeps it so): made sure here, as a close may come first.
  QMdiSubWindow* sub = SubWindowOf(&view);
  if (sub && MDIArea->activeSubWindow() != sub) MDIArea->setActiveSubWindow(sub);
  tbbCancelClick();
}

void TMainFormQTX::HideTransformToolBar(TView* v) {
  // A hidden bar hands the keyboard focus on to the next widget in the tab
  // order, which may lie in another document's window and make it active;
  // the document that was transformed takes the focus back first.
  if (v && ToolBar3->isAncestorOf(QApplication::focusWidget())) v->ImageView->setFocus();
  ToolBar3->hide();
  if (QMdiSubWindow* sub = v ? SubWindowOf(v) : nullptr; sub && MDIArea->activeSubWindow() != sub)
    MDIArea->setActiveSubWindow(sub);
}

void TMainFormQTX::ReapplyLayerTransform() {
  TView* v = ActiveView();
  if (!v || v->Doc().ERBLayer) return;
  mnFreeTransformClick(false);
  CommitFreeTransform();
}

void TMainFormQTX::FreeTransformIdle() {
  TProgramState& st = ProgramState();
  if (!st.WorkInProgress || !st.ToolModeWindow) return;
  for (TView* v : Views()) {
    if (v != st.ToolModeWindow) continue;
    if (v != ActiveView()) {
      if (QMdiSubWindow* sub = SubWindowOf(v)) MDIArea->setActiveSubWindow(sub);
    }
    return;
  }
  // The window was closed in the middle: nothing is left to validate or cancel.
  st.WorkInProgress = false;
  st.ToolModeWindow = nullptr;
  FreeTransformTarget = nullptr;
  ToolBar3->hide();
  ShowMenu();
}

}  // namespace qtx
