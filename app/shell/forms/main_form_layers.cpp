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
#include "document/forms/mask_editor_form.h"
#include "document/forms/text_form.h"
#include "document/text_tool.h"
#include "document/forms/slider_control.h"
#include "document/forms/picture_dialogs.h"
#include "document/forms/view_form.h"
#include "document/image_export.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "engine/scrambled_picture.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/layer_menu_rules.h"
#include "services/help_contexts.h"
#include "services/forms/hints.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/language_controller.h"

namespace qtx {

using main_form::kOpenFilter;
using main_form::UpperExt;

using main_form::ViewCentre;

// Builds the Layers menu with its Arrange submenu, runs their commands on the active document and
// keeps the opacity and blend controls in step with the selected layer. Menu items are found again
// by object name when a menu is about to open, and rule functions decide which are enabled.
// Commands mostly go through OnDocument, which hands them the view to work on. The tool bar
// controls instead write straight into the selected layer's bitmap, and UpdateLayerControls
// carries the values the other way. What the two directions share is the document's current
// selection, where null stands for the background.
QPoint main_form::ViewCentre(const TView& v) {
  const QPointF c = v.ImageView->ViewToImageF(v.ImageView->viewport()->rect().center());
  // The conversion cuts the fraction off towards zero: 100.7 becomes 100 and -0.5 becomes 0.
  return QPoint(int(c.x()), int(c.y()));
}

// ------------------------------------------------------------- menu

void TMainFormQTX::mnMaskAlphaClick() {
  TView* v = ActiveView();
  if (!v || !v->Doc().SelectedBitmapLayer()) return;
  // The view and the palette are refreshed only when the mask editor reports true; otherwise both
  // stay as they are.
  if (EditLayerMask(RGBALoaderForm(), v->Doc())) {
    v->ViewDraw();
    UpdateLayerPalette();
  }
}

// Opens the text window without blocking the main window. CheckSizeAndConvertToLayer is called for
// its effect: a selection frame still in the stack becomes a layer before the text window appears.
void TMainFormQTX::mnEditTextClick() {
  if (!ActiveView() || !CheckSizeAndConvertToLayer()) return;
  TTextForm& form = TextForm();
  // Changing a window flag makes Qt hide the window, so show() has to come after this line, even
  // if the window was already open.
  form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  form.show();
  form.raise();
  form.activateWindow();
}

// Readies a layer for text and then opens the text window. TextLayerCreated is cleared first, so
// after the click it is true only if this click had to add a layer.
void TMainFormQTX::tbbTextLayerClick() {
  TextTool().TextLayerCreated = false;
  TView* v = ActiveView();
  if (v && v->Doc().Mode == tmMakeSelect) mnMakeSelectionClick();
  // The order of the tests matters: a selection frame is converted first, and only then is it
  // asked whether a bitmap layer is selected. An empty layer is added just when that still finds
  // none.
  if (v && CheckSizeAndConvertToLayer() && !v->Doc().SelectedBitmapLayer()) {
    {
      // mnNewLayerClick(false) opens no undo scope of its own, so the caller supplies it. The
      // inner braces end the scope before the text window opens.
      ModifyScope undoPoint(v->Doc().UndoRedo());
      mnNewLayerClick(false);
    }
    TextTool().TextLayerCreated = true;
  }
  mnEditTextClick();
}

// Fills mnLayers, which must exist already. The object names given here are the keys by which
// mnLayersClick finds the items, so a name changed in one place only would leave its item out of
// the state update without any error.
void TMainFormQTX::BuildLayersMenu() {
  AddCommand(mnLayers, "&New Bitmap Layer...", "mnNewBitmapLayer", [this] { mnNewBitmapLayerClick(); },
             QKeySequence(Qt::Key_Insert));
  AddCommand(mnLayers, "New &Layer...", "mnNewLayer", [this] { mnNewLayerClick(true); });
  AddCommand(mnLayers, "New Layer From &Background", "mnLayerFromBackground", [this] { mnLayerFromBackgroundClick(); });
  AddCommand(mnLayers, "&Mask for Transparency...", "mnMaskAlpha", [this] { mnMaskAlphaClick(); });
  AddCommand(mnLayers, "&Edit Text Layer...", "mnEditText", [this] { mnEditTextClick(); });
  AddCommand(mnLayers, "&Change Layer Name...", "mnLayerName", [this] { LayerPaletteForm->mnLayerNameClick(); });
  AddCommand(mnLayers, "Sa&ve Layer As...", "mnSaveLayerAs", [this] { SaveLayerAs(); });
  mnSelectLayer = mnLayers->addMenu("&Select Layer");
  mnSelectLayer->setObjectName("mnSelectLayer");
  mnLayers->addSeparator();
  AddCommand(mnLayers, "Flatten &Layer", "mnFlattenOne", [this] { mnFlattenOneClick(true); });
  AddCommand(mnLayers, "&Flatten All Layers", "mnFlatten", [this] { mnFlattenClick(); });
  mnLayers->addSeparator();
  BuildArrangeMenu();
  // The states are worked out afresh each time the menu is about to open, so commands need not
  // update them.
  connect(mnLayers, &QMenu::aboutToShow, this, &TMainFormQTX::mnLayersClick);
}

// The Arrange submenu: stacking order, visibility, deletion and size of the
// selected layer.
void TMainFormQTX::BuildArrangeMenu() {
  QMenu* arrange = mnLayers->addMenu("&Arrange");
  arrange->setObjectName("mnArrange");
  // The number is the TReorder value that mnReorder casts to: 1 front, 2 back, 3 up, 4 down. The
  // menu shows them in another order, so the numbers must not be renumbered to follow it.
  AddCommand(arrange, "&Bring to Front", "mnBringToFront", [this] { mnReorder(1); });
  AddCommand(arrange, "&Up one Level", "mnUpOneLevel", [this] { mnReorder(3); });
  AddCommand(arrange, "&Down one Level", "mnDownOneLevel", [this] { mnReorder(4); });
  AddCommand(arrange, "&Send to Back", "mnSendToBack", [this] { mnReorder(2); });
  arrange->addSeparator();
  // "Hide" or "Show", in the language in use (see the state update).
  KeepCaptionUntranslated(AddCommand(arrange, "&Hide Layer", "mnShowHide", [this] { mnShowHideClick(); }));
  AddCommand(arrange, "D&elete", "mnDelete", [this] { mnDeleteClick(true); }, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  // Kept in a member because mnArrangeClick and ViewOptionLayer both set its state directly.
  mSetSize = AddCommand(arrange, "&Resize as background", "mSetSize", [this] { SetSizeClick(); });
  SetHint(*mSetSize, "Resize layer as background");
  // "Scaled": the selected layer follows the zoom, or keeps its size on screen.
  AddCommand(arrange, "Scaled", "mnScaled", [this] { mnScaledClick(); })->setCheckable(true);
  connect(arrange, &QMenu::aboutToShow, this, &TMainFormQTX::mnArrangeClick);
}

// ------------------------------------------------------------- menu states

namespace {

// A command without a handler stays disabled whatever the rule says.
void SetEnabled(QMenu* menu, const char* name, bool on) {
  // Only the menu's own actions are searched, so an Arrange item cannot be reached through
  // mnLayers. A name that is not found is passed over.
  if (QAction* a = menu->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) a->setEnabled(on && HasHandler(*a));
}

}  // namespace

void TMainFormQTX::mnLayersClick() {
  TView* v = ActiveView();
  // Without an active view the rules get null and still return a full set of states, so no item
  // keeps its state from a document that has closed.
  const TLayersMenuState s = LayersMenuRules(v ? &v->Doc() : nullptr);
  SetEnabled(mnLayers, "mnNewBitmapLayer", s.NewBitmapLayer);
  SetEnabled(mnLayers, "mnMaskAlpha", s.MaskAlpha);
  SetEnabled(mnLayers, "mnSaveLayerAs", s.SaveLayerAs);
  SetEnabled(mnLayers, "mnFlattenOne", s.FlattenLayer);
  SetEnabled(mnLayers, "mnFlatten", s.FlattenAll);
  SetEnabled(mnLayers, "mnLayerName", s.LayerName);
  SetEnabled(mnLayers, "mnEditText", s.EditText);
  // The object name mnSelectLayer belongs to the submenu, not to the action that opens it, so
  // SetEnabled could not find it; the action is taken from the menu itself.
  mnSelectLayer->menuAction()->setEnabled(s.SelectLayer);
  SelectLayerInit();
}

void TMainFormQTX::mnArrangeClick() {
  auto* arrange = mnLayers->findChild<QMenu*>("mnArrange");
  TView* v = ActiveView();
  const TArrangeMenuState s = ArrangeMenuRules(v ? &v->Doc() : nullptr);
  SetEnabled(arrange, "mnBringToFront", s.BringToFront);
  // Moving up one level shares the flag of Bring to Front, and moving down shares that of Send to
  // Back.
  SetEnabled(arrange, "mnUpOneLevel", s.BringToFront);
  SetEnabled(arrange, "mnSendToBack", s.SendToBack);
  SetEnabled(arrange, "mnDownOneLevel", s.SendToBack);
  SetEnabled(arrange, "mnDelete", s.Delete);
  SetEnabled(arrange, "mnShowHide", s.ShowHide);
  SetEnabled(arrange, "mnScaled", s.Scaled);
  if (QAction* scaled = arrange->findChild<QAction*>("mnScaled")) scaled->setChecked(s.ScaledChecked);
  if (QAction* showHide = arrange->findChild<QAction*>("mnShowHide"))
    showHide->setText(Q(s.ShowHideHides ? TranslatedText("SLayerHide", "&Hide Layer") : TranslatedText("SLayerShow", "S&how Layer")));
  // Two conditions apply: the rules must allow deleting the layer, and GetTransform must find that
  // the layer can be resized.
  mSetSize->setEnabled(s.Delete && GetTransform());
}

void TMainFormQTX::SelectLayerInit() {
  // The Layers menu's submenu and the image popup's are filled alike.
  for (QMenu* menu : {mnSelectLayer, mnSelectLayerPM}) {
    if (!menu) continue;
    // Clearing first keeps entries from piling up over repeated openings, and leaves the menu
    // empty when there is no view.
    menu->clear();
    TView* v = ActiveView();
    if (!v) continue;
    const TDocument& d = v->Doc();
    // Every layer but the topmost (the selection frame), top of the stack
    // first; the mask overlay has no entry.
    const int top = CollectionCount(d) - 1;
    // With four layers top is 3, and the loop lists 2, 1 and 0. With one layer or none the menu
    // stays empty, without even the Background entry.
    if (top < 1) continue;
    for (int i = top - 1; i >= 0; --i) {
      const TBitmapLayer* l = d.Layer(i);
      if (!l || dynamic_cast<const TMaskLayer*>(l)) continue;
      const auto* plus = dynamic_cast<const TBitmapLayerPlus*>(l);
      QAction* a = menu->addAction(i == d.Selector ? Q(TranslatedText("SLayerSelection", "Selection"))
                                                   : QString::fromStdString(plus ? plus->LayerName : ""));
      KeepCaptionUntranslated(a);  // the layer's name
      a->setCheckable(true);
      a->setChecked(d.Selection() == l);
      // The index is captured by value and describes the stack as it was when the menu was filled,
      // so the menu must be refilled after layers are added, moved or deleted.
      connect(a, &QAction::triggered, this, [this, i] { mnLayerSelectedClick(i); });
    }
    QAction* bg = menu->addAction(Q(TranslatedText("SSelectLayerBackground", "&Background")));
    KeepCaptionUntranslated(bg);  // made again, in the language in use, each time the menu opens
    bg->setCheckable(true);
    bg->setChecked(d.Selection() == nullptr);
    connect(bg, &QAction::triggered, this, [this] { mnLayerSelectedClick(-1); });
  }
}

// ------------------------------------------------------------- commands

void TMainFormQTX::mnLayerSelectedClick(int tag) {
  // -1 is the Background entry's tag and selects null; other tags are indices into the layer
  // stack.
  OnDocument([tag](TView& v) { v.SetSelection(tag == -1 ? nullptr : v.Doc().Layer(tag)); })();
}

void TMainFormQTX::mnNewBitmapLayerClick() {
  OnDocument([this](TView& v) {
    TOpenPictureDialog32 OpenBox(this);
    OpenBox.setWindowTitle(Q(TranslatedText("SDialogNewBitmapLayer", "New Bitmap Layer")));
    OpenBox.setFileMode(QFileDialog::ExistingFile);
    OpenBox.SetFilter(kOpenFilter);
    if (!OpenBox.Execute()) return;
    const QString chosen = OpenBox.FileName();
    // Set by the loader and handed on with the picture to AddPictureLayer. SaveLayerAs declines
    // layers that carry a NoSave mark.
    bool noSave = false;
    TBitmap32 picture = LoadPictureByExtension(chosen.toStdString(), false, noSave);
    // The undo scope starts only after the box was confirmed and the picture loaded, so a
    // cancelled box or a load that throws opens none.
    ModifyScope scope(v.Doc().UndoRedo());
    const QPoint c = ViewCentre(v);
    AddPictureLayer(v.Doc(), std::move(picture), c.x(), c.y(), noSave);
  })();
}

// Adds a picture without a file box, centred on the visible part of the view. It does nothing
// while other work is in progress, and it calls AfterLayerChange itself because it does not go
// through OnDocument.
void TMainFormQTX::NewBitmapLayerFromFile(const std::string& FileN) {
  TView* v = ActiveView();
  if (!v || ProgramState().WorkInProgress) return;
  bool noSave = false;
  TBitmap32 picture = LoadPictureByExtension(FileN, true, noSave);
  const QPoint c = ViewCentre(*v);
  AddPictureLayer(v->Doc(), std::move(picture), c.x(), c.y(), noSave);
  AfterLayerChange(*v);
}

void TMainFormQTX::mnNewLayerClick(bool fromMenu) {
  OnDocument([this, fromMenu](TView& v) {
    // The name window proposes the next layer name; from the menu, OK with a
    // name goes on.
    TLayerNameForm& dlg = *LayerPaletteForm->LayerNameForm();
    // The proposal is written into the box even when the window is not shown, because the name is
    // read back from there below. A call with fromMenu false therefore takes the proposed name as
    // it is.
    dlg.LayerNameEdit->setText(QString::fromStdString(ProposedLayerName(v.Doc())));
    dlg.LayerNameEdit->selectAll();
    if (fromMenu) {
      dlg.setWindowTitle(Q(TranslatedText("SDialogNewLayerName", "New Layer Name")));
      SetHelpContext(&dlg, kHelpNewLayerName);
      const int result = ExecModal(dlg);
      // The same window also serves Change Layer Name. Its title and help topic are put back
      // before the result is looked at, so that a cancelled window is restored too.
      dlg.setWindowTitle(Q(TranslatedText("SDialogChangeLayerName", "Change Layer Name")));
      SetHelpContext(&dlg, kHelpChangeLayerName);
      if (result != QDialog::Accepted || dlg.LayerNameEdit->text().isEmpty()) return;
    }
    const std::string name = dlg.LayerNameEdit->text().toStdString();
    if (fromMenu) {
      ModifyScope scope(v.Doc().UndoRedo());
      NewEmptyLayer(v.Doc(), name);
      return;
    }
    TBitmapLayerPlus* l = NewEmptyLayer(v.Doc(), name);
    // Moves the new layer to the last index, for example 3 when there are four layers. The undo
    // scope for this branch is the caller's.
    v.Doc().MoveLayer(v.Doc().IndexOf(l), v.Doc().LayerCount() - 1);
    MLBringToFront(v.Doc());
  })();
}

void TMainFormQTX::mnLayerFromBackgroundClick() {
  OnDocument([](TView& v) { LayerFromBackground(v.Doc()); })();
}

void TMainFormQTX::mnFlattenOneClick(bool fromMenu) {
  OnDocument([fromMenu](TView& v) { FlattenLayer(v.Doc(), fromMenu); })();
}

void TMainFormQTX::mnFlattenClick() {
  OnDocument([](TView& v) { FlattenAll(v.Doc()); })();
}

void TMainFormQTX::mnReorder(int tag) {
  // Guards the cast below: a number outside 1 to 4 would give a TReorder value that no menu item
  // stands for.
  if (tag < 1 || tag > 4) return;
  OnDocument([tag](TView& v) { ReorderLayer(v.Doc(), static_cast<TReorder>(tag)); })();
}

void TMainFormQTX::mnShowHideClick() {
  OnDocument([](TView& v) { ToggleLayerVisible(v.Doc()); })();
}

void TMainFormQTX::mnDeleteClick(bool fromMenu) {
  OnDocument([fromMenu](TView& v) { DeleteSelectedLayer(v.Doc(), fromMenu); })();
}

void TMainFormQTX::SetSizeClick() {
  OnDocument([](TView& v) { ResizeAsBackground(v.Doc()); })();
}

void TMainFormQTX::mnScaledClick() {
  OnDocument([](TView& v) {
    // Null means the background is selected, and it has no flag to turn over.
    if (TBitmapLayer* l = v.Doc().Selection()) l->Scaled = !l->Scaled;
  })();
}

// Changes nothing, despite its name: it answers whether the selected bitmap layer can be resized
// as the background, and is false without a view or such a layer.
bool TMainFormQTX::GetTransform() const {
  const TView* v = ActiveView();
  const TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
  return l && CanResizeAsBackground(*l);
}

void TMainFormQTX::SaveLayerAs() {
  TView* v = ActiveView();
  TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
  if (!l || l->NoSave) return;
  // The document's save dialog, on PNG unless another picture type is chosen.
  TSavePictureDialog32 SaveBox(this);
  SaveBox.setWindowTitle(Q(TranslatedText("SDialogSaveLayerAs", "Save Layer As")));
  PrepareSaveBox(SaveBox, 4);
  SaveBox.selectFile(QString::fromStdString(l->LayerName));
  // The mode is on only while the box runs, and is cleared before the result is tested so that
  // cancelling does not leave it set.
  SaveLayerMode = true;
  const bool confirmed = SaveBox.Execute();
  SaveLayerMode = false;
  v->ImageView->update();
  if (!confirmed) return;
  // The position of the chosen filter decides what is written: 0 saves the whole document, a
  // higher one only the layer's bitmap. A filter missing from the list gives -1, which is raised
  // to 0.
  const int type = std::max(0, int(SaveBox.nameFilters().indexOf(SaveBox.selectedNameFilter())));
  const QString chosen = QString::fromStdString(SaveBox.FinalFile().string());
  TBusyScope busy;
  try {
    // The document type writes the whole document, as Save As would.
    const TSaveImageResult r =
        type == 0 ? SaveDocumentImage(v->Doc(), chosen.toStdString(), ImageOptionsForm->ExportOptions(), CompositeBitmap)
                  : SaveImage(l->Bitmap, chosen.toStdString(), ImageOptionsForm->ExportOptions(), nullptr);
    // Failure arrives in two ways: an unknown format as a return value, and a failed save as an
    // ESaveError carrying its own text for the user.
    if (r == TSaveImageResult::UnknownFormat) ShowError(this, kFileFormatErrorText);
  } catch (const ESaveError& e) {
    ShowError(this, QString::fromStdString(e.UserText()));
  }
}

// Turns a selection frame into an ordinary layer; a Selector of -1 means there is no frame. The
// result is true on every path, also without a view, so callers that need a view must test for it
// themselves.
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

// Brings the window up to date after a layer command. The corners are set before the redraw, so
// that the picture is drawn with them in their new place.
void TMainFormQTX::AfterLayerChange(TView& v) {
  // A layer a command made or placed is selected: its corners follow it.
  if (TBitmapLayerPlus* l = v.Doc().SelectedBitmapLayer()) v.InitVertices(l);
  v.ViewDraw();
  v.SetCaption();
  UpdateLayerControls(v);
  InitLayerPalette(false);
}

void TMainFormQTX::InitLayerPalette(bool flag) {
  // The palette window may not exist when this is called; the request is then dropped.
  if (LayerPaletteForm) LayerPaletteForm->InitLayerPalette(flag);
}

void TMainFormQTX::UpdateLayerPalette() {
  if (LayerPaletteForm) LayerPaletteForm->UpdateLayerPalette();
}

void TMainFormQTX::UpdateLayerControls(TView* v) {
  if (ProgramState().CloseRequested) return;
  TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
  // The controls are usable only if a bitmap layer is selected, no selection frame is in the
  // stack, the document is in select mode and no work is running.
  ViewOptionLayer(l && v->Doc().Selector == -1 && v->Doc().Mode == tmSelect && !ProgramState().WorkInProgress);
  // Under free transform the layer is hidden and its copy shows in its
  // place, with the layer's opacity and blend mode: the controls show those.
  const TBitmap32* shown = l ? &l->Bitmap : nullptr;
  if (v && v->Doc().ERBLayer && v->Doc().ERBLayer->ChildLayer) shown = &v->Doc().ERBLayer->ChildLayer->Bitmap;
  // A layer that went (flattened, deleted, undone) leaves no values behind.
  OpacitySlider->SetValue(shown ? int(Round(shown->MasterAlpha / 255.0 * 100.0)) : 100);
  const int index = shown ? ViewBlendIndexOf(shown->OnPixelCombine) : 0;
  // An index outside the list leaves the box on its former entry; passing -1 on to Qt would blank
  // it.
  if (index >= 0 && index < BlendComboBox->count()) BlendComboBox->setCurrentIndex(index);
}

void TMainFormQTX::ViewOptionLayer(bool flag) {
  if (ProgramState().CloseRequested) return;
  OpacitySliderEnabled(flag);
  BlendComboBox->setEnabled(flag);
  // The item is null until the Arrange menu has been built, so this may run earlier.
  if (mSetSize) mSetSize->setEnabled(flag && GetTransform());
}

// ------------------------------------------------------------- layer controls

void TMainFormQTX::OpacitySliderChange() {
  // The caption is set before the early returns, so it follows the slider even with no document
  // open.
  OpacityLabel->setText(main_form::OpacityCaption(OpacitySlider->Value()));
  TView* v = ActiveView();
  if (!v) return;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    // Turns percent into 0 to 255: 20 gives 51 and 100 gives 255. The clamp comes before the
    // narrowing, since 256 in a uint8_t would wrap round to 0.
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
    // Choosing the mode the layer already has ends here, so the document is not marked as modified
    // for nothing.
    if (combiner == l->Bitmap.OnPixelCombine) return;
    l->Bitmap.OnPixelCombine = combiner;
    v->Doc().UndoRedo().SetModified(true);
    l->Bitmap.Changed();
    v->ViewDraw();
  }
}

void TMainFormQTX::OpacitySliderEnabled(bool flag) {
  // Once closing has been requested the controls are left alone.
  if (ProgramState().CloseRequested) return;
  OpacityLabel->setEnabled(flag);
  OpacitySlider->setEnabled(flag);
}

}  // namespace qtx
