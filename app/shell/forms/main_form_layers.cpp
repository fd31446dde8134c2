// The main window's Layers menu and the layer controls of its tool bar.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/file_errors.h"
#include "document/forms/image_options_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/image_export.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"

namespace qtx {

using main_form::kOpenFilter;
using main_form::QtFilter;
using main_form::UpperExt;

// ------------------------------------------------------------- menu

void TMainFormQTX::BuildLayersMenu() {
  AddCommand(mnLayers, "&New Bitmap Layer...", "mnNewBitmapLayer",
             OnDocument([this](TView& v) { NewBitmapLayerFromDialog(v); }), QKeySequence(Qt::Key_Insert));
  AddCommand(mnLayers, "New &Layer...", "mnNewLayer", OnDocument([this](TView& v) { NewLayerFromDialog(v); }));
  AddCommand(mnLayers, "New Layer From &Background", "mnLayerFromBackground",
             OnDocument([](TView& v) { LayerFromBackground(v.Doc()); }));
  // These two open the transparency mask editor and the text tool, which come
  // with their own windows; until then the entries have no handler and stay
  // disabled, as every command without one.
  mnLayers->addAction("&Mask for Transparency...")->setObjectName("mnMaskAlpha");
  mnLayers->addAction("&Edit Text Layer...")->setObjectName("mnEditText");
  AddCommand(mnLayers, "&Change Layer Name...", "mnLayerName", [this] { LayerPaletteForm->mnLayerNameClick(); });
  AddCommand(mnLayers, "Save Layer &As...", "mnSaveLayerAs", [this] { SaveLayerAs(); });
  mnSelectLayer = mnLayers->addMenu("&Select Layer");
  mnSelectLayer->setObjectName("mnSelectLayer");
  connect(mnSelectLayer, &QMenu::aboutToShow, this, &TMainFormQTX::SelectLayerInit);
  mnLayers->addSeparator();
  AddCommand(mnLayers, "Flatten &Layer", "mnFlattenOne", OnDocument([](TView& v) { FlattenLayer(v.Doc()); }));
  AddCommand(mnLayers, "&Flatten All Layers", "mnFlatten", OnDocument([](TView& v) { FlattenAll(v.Doc()); }));
  mnLayers->addSeparator();
  BuildArrangeMenu();
  connect(mnLayers, &QMenu::aboutToShow, this, [this] {
    TView* v = ActiveView();
    const bool e = v && !v->Doc().Background.Empty();
    const bool sel = v && v->Doc().Selection();
    const int n = v ? v->Doc().LayerCount() : 0;
    for (QAction* a : mnLayers->actions()) {
      const QString name = a->objectName();
      if (name == "mnNewBitmapLayer" || name == "mnNewLayer" || name == "mnLayerFromBackground") a->setEnabled(e);
      if (name == "mnFlattenOne") a->setEnabled(e && sel && v->Doc().Background.DrawMode == dmOpaque);
      if (name == "mnFlatten") a->setEnabled(e && n >= 1);
      if (name == "mnLayerName") a->setEnabled(e && sel);
      if (name == "mnSaveLayerAs") {
        auto* plus = v ? v->Doc().SelectedBitmapLayer() : nullptr;
        a->setEnabled(e && plus && !plus->NoSave);
      }
    }
  });
}

// The Arrange submenu: stacking order, visibility, deletion and size of the
// selected layer.
void TMainFormQTX::BuildArrangeMenu() {
  QMenu* arrange = mnLayers->addMenu("&Arrange");
  arrange->setObjectName("mnArrange");
  AddCommand(arrange, "&Bring to Front", "mnBringToFront",
             OnDocument([](TView& v) { ReorderLayer(v.Doc(), TReorder::BringToFront); }));
  AddCommand(arrange, "&Up one Level", "mnUpOneLevel",
             OnDocument([](TView& v) { ReorderLayer(v.Doc(), TReorder::UpOneLevel); }));
  AddCommand(arrange, "&Down one Level", "mnDownOneLevel",
             OnDocument([](TView& v) { ReorderLayer(v.Doc(), TReorder::DownOneLevel); }));
  AddCommand(arrange, "&Send to Back", "mnSendToBack",
             OnDocument([](TView& v) { ReorderLayer(v.Doc(), TReorder::SendToBack); }));
  arrange->addSeparator();
  QAction* showHide =
      AddCommand(arrange, "&Hide Layer", "mnShowHide", OnDocument([](TView& v) { ToggleLayerVisible(v.Doc()); }));
  AddCommand(arrange, "D&elete", "mnDelete", OnDocument([](TView& v) { DeleteSelectedLayer(v.Doc()); }),
             QKeySequence(Qt::CTRL | Qt::Key_Delete));
  mSetSize = AddCommand(arrange, "&Resize as background", "mSetSize",
                        OnDocument([](TView& v) { ResizeAsBackground(v.Doc()); }));
  // "Scaled": the selected layer follows the zoom, or keeps its size on screen.
  QAction* scaled = AddCommand(arrange, "Scaled", "mnScaled", OnDocument([](TView& v) {
                                 if (TBitmapLayer* l = v.Doc().Selection()) l->Scaled = !l->Scaled;
                               }));
  scaled->setCheckable(true);
  mSetSize->setToolTip("Resize layer as background");
  connect(arrange, &QMenu::aboutToShow, this, [this, arrange, showHide] {
    TView* v = ActiveView();
    const TBitmapLayer* sel = v ? v->Doc().Selection() : nullptr;
    const int count = v ? v->Doc().LayerCount() : 0;
    const int index = v ? v->Doc().IndexOf(sel) : -1;
    const int top = count - 1 - (v && v->Doc().MaskLayer() ? 1 : 0);
    for (QAction* a : arrange->actions()) {
      const QString n = a->objectName();
      if (n == "mnBringToFront" || n == "mnUpOneLevel") a->setEnabled(sel && index < top);
      if (n == "mnSendToBack" || n == "mnDownOneLevel") a->setEnabled(sel && index > 0);
      if (n == "mnDelete") a->setEnabled(sel != nullptr);
    }
    showHide->setEnabled(sel != nullptr);
    if (QAction* sc = arrange->findChild<QAction*>("mnScaled")) {
      sc->setEnabled(sel != nullptr);
      sc->setChecked(sel && sel->Scaled);
    }
    showHide->setText(sel && !sel->Visible ? "S&how Layer" : "&Hide Layer");
    auto* plus = v ? v->Doc().SelectedBitmapLayer() : nullptr;
    mSetSize->setEnabled(plus && CanResizeAsBackground(*plus));
  });
}

// ------------------------------------------------------------- commands

void TMainFormQTX::SelectLayerInit() {
  mnSelectLayer->clear();
  TView* v = ActiveView();
  if (!v || v->Doc().LayerCount() < 1) return;
  TDocument& d = v->Doc();
  // Top of the stack first; the mask overlay has no entry.
  for (int i = d.LayerCount() - 1; i >= 0; --i) {
    auto* l = dynamic_cast<TBitmapLayerPlus*>(d.Layer(i));
    if (!l) continue;
    QAction* a = mnSelectLayer->addAction(i == d.Selector ? QString("Selection") : QString::fromStdString(l->LayerName));
    a->setCheckable(true);
    a->setChecked(d.Selection() == l);
    connect(a, &QAction::triggered, this, [this, v, l] {
      v->SetSelection(l);
      AfterLayerChange(*v);
    });
  }
  QAction* bg = mnSelectLayer->addAction("&Background");
  bg->setCheckable(true);
  bg->setChecked(d.Selection() == nullptr);
  connect(bg, &QAction::triggered, this, [this, v] {
    v->SetSelection(nullptr);
    AfterLayerChange(*v);
  });
}

void TMainFormQTX::SaveLayerAs() {
  TView* v = ActiveView();
  TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
  if (!l || l->NoSave) return;
  QFileDialog dialog(
      this, "Save Layer As", QString::fromStdString(l->LayerName),
      "Portable Network Graphics (*.png);;Bitmaps (*.bmp);;TIF Image (*.tif);;JPEG Image (*.jpg);;GIF Image (*.gif)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QString chosen = ChosenFile(dialog);
  if (chosen.isEmpty()) return;
  TBusyScope busy;
  try {
    if (SaveImage(l->Bitmap, chosen.toStdString(), ImageOptionsForm->ExportOptions(), nullptr) ==
        TSaveImageResult::UnknownFormat)
      ShowError(this, kFileFormatErrorText);
  } catch (const ESaveError& e) {
    ShowError(this, QString::fromStdString(e.UserText()));
  }
}

void TMainFormQTX::NewBitmapLayerFromDialog(TView& v) {
  QFileDialog dialog(this, "New Bitmap Layer", QString(), QtFilter(kOpenFilter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString chosen = ChosenFile(dialog);
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  TBitmap32 picture;
  const std::string ext = UpperExt(path);
  if (ext == ".PNG") {
    LoadPngToBitmap32(path, picture, ProgramState().PictureMemoryBudget);
  } else if (ext == ".GIF") {
    LoadGIF(path, picture, false, ProgramState().PictureMemoryBudget);
  } else {
    LoadPictureFile(path, picture, ProgramState().PictureMemoryBudget);
    if (ext == ".QTX") picture.ResetAlpha();
  }
  ModifyScope scope(v.Doc().UndoRedo());
  const QPointF c = v.ImageView->ViewToImageF(v.ImageView->viewport()->rect().center());
  AddPictureLayer(v.Doc(), std::move(picture), int(c.x()), int(c.y()), false);
}

void TMainFormQTX::NewLayerFromDialog(TView& v) {
  // The name window proposes the next layer name; OK with a name goes on.
  TLayerNameForm& dlg = *LayerPaletteForm->LayerNameForm();
  dlg.setWindowTitle("New Layer Name");
  SetHelpContext(&dlg, 1040);
  dlg.LayerNameEdit->setText(QString::fromStdString(ProposedLayerName(v.Doc())));
  dlg.LayerNameEdit->selectAll();
  const int result = LayerPaletteForm->RunNameDialog ? LayerPaletteForm->RunNameDialog(dlg) : ExecModal(dlg);
  dlg.setWindowTitle("Change Layer Name");
  SetHelpContext(&dlg, 1041);
  const std::string name = dlg.LayerNameEdit->text().toStdString();
  if (result != QDialog::Accepted || name.empty()) return;
  ModifyScope scope(v.Doc().UndoRedo());
  NewEmptyLayer(v.Doc(), name);
}

bool TMainFormQTX::CheckSizeAndConvertToLayer() {
  TView* v = ActiveView();
  if (!v) return true;
  if (v->Doc().Selector != -1) {
    ConvertToLayer(v->Doc());
    OpacitySliderEnabled(true);
    AfterLayerChange(*v);
  }
  return true;
}

void TMainFormQTX::AfterLayerChange(TView& v) {
  v.ViewDraw();
  v.SetCaption();
  UpdateLayerControls(v);
  InitLayerPalette(false);
}

void TMainFormQTX::InitLayerPalette(bool flag) {
  if (LayerPaletteForm) LayerPaletteForm->InitLayerPalette(flag);
}

void TMainFormQTX::UpdateLayerPalette() {
  if (LayerPaletteForm) LayerPaletteForm->UpdateLayerPalette();
}

void TMainFormQTX::UpdateLayerControls(TView& v) {
  TBitmapLayerPlus* l = v.Doc().SelectedBitmapLayer();
  const bool on = l && v.Doc().Selector == -1 && v.Doc().Mode == tmSelect && !ProgramState().WorkInProgress;
  OpacitySliderEnabled(on);
  BlendComboBox->setEnabled(on);
  if (l) {
    OpacitySlider->SetValue(int(Round(l->Bitmap.MasterAlpha / 255.0 * 100.0)));
    const int index = ViewBlendIndexOf(l->Bitmap.OnPixelCombine);
    if (index >= 0 && index < BlendComboBox->count()) BlendComboBox->setCurrentIndex(index);
    if (mSetSize) mSetSize->setEnabled(CanResizeAsBackground(*l));
  }
}

// ------------------------------------------------------------- layer controls

void TMainFormQTX::OpacitySliderChange() {
  OpacityLabel->setText(main_form::OpacityCaption(OpacitySlider->Value()));
  TView* v = ActiveView();
  if (!v) return;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    const auto alpha = static_cast<uint8_t>(Clamp<int64_t>(Round(OpacitySlider->Value() / 100.0 * 255.0), 0, 255));
    if (alpha == l->Bitmap.MasterAlpha) return;  // the slider only shows the layer's value
    l->Bitmap.MasterAlpha = alpha;
    // Not an undo step, but a change the user must not lose on close.
    v->Doc().UndoRedo().SetModified(true);
    v->ViewDraw();
  }
}

void TMainFormQTX::BlendComboBoxChange() {
  TView* v = ActiveView();
  if (!v) return;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    const TPixelCombineEvent combiner = GetViewBlendCombiner(BlendComboBox->currentIndex());
    if (combiner == l->Bitmap.OnPixelCombine) return;
    l->Bitmap.OnPixelCombine = combiner;
    v->Doc().UndoRedo().SetModified(true);
    l->Bitmap.Changed();
    v->ViewDraw();
  }
}

void TMainFormQTX::OpacitySliderEnabled(bool flag) {
  if (ProgramState().CloseRequested) return;
  OpacityLabel->setEnabled(flag);
  OpacitySlider->setEnabled(flag);
}

}  // namespace qtx
