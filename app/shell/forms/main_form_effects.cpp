// The Effects menu of the main window, its plain commands, and the main
// window as the filter gallery's host: the gallery reaches the active
// document, the status line, the layer controls, Undo, the menu, the preview
// timer, the stop key and the message boxes through the host made here.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <optional>
#include <stdexcept>


#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "engine/engine_instance.h"
#include "gallery/forms/brush_style_delegate.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_gradients.h"
#include "gallery/gallery_host.h"
#include "document/forms/color_button.h"
#include "tools/forms/grad_edit_form.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/run_gate.h"
#include "document/text_tool.h"
#include "engine/texture_parameters_state.h"
#include "textures/forms/add_form.h"
#include "textures/forms/picture_view.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/forms/variations_form.h"
#include "shell/effect_commands.h"
#include "document/forms/full_form.h"
#include "shell/forms/main_form.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

// The host turns the gallery's calls into calls on the main window, so the gallery needs no
// knowledge of TMainFormQTX. It refers to the form without owning it, while the form owns the host
// through FGalleryHost. The state it keeps itself is the run-cursor flag and the Gradients
// pointer, which is borrowed from FGalleryGradients.
class TMainGalleryHost final : public IGalleryProgramHost {
 public:
  explicit TMainGalleryHost(TMainFormQTX& form) : FForm(form) {}
  // The gradient commands of the pages work through the gallery's gradient
  // clipboard and dialogs, made once the gallery exists.
  TGalleryGradients* Gradients = nullptr;
  // Qt keeps override cursors on an application-wide stack, so a busy cursor still pushed when the
  // host goes has to be popped here or it would stay.
  ~TMainGalleryHost() override { SetRunCursor(false); }

  TDocument* ActiveDocument() override {
    TView* v = FForm.ActiveView();
    return v ? &v->Doc() : nullptr;
  }
  // A document that no view shows is passed over without an error.
  void DocumentChanged(TDocument& doc) override {
    if (TView* v = ViewOf(doc)) v->ViewDraw();
  }
  void SetMessagePanel(const std::string& text) override {
    FForm.MessagePanel->setText(QString::fromStdString(text));
    // repaint() paints at once instead of waiting for the event loop, so the text appears even
    // while long work keeps that loop from running.
    FForm.MessagePanel->repaint();
  }
  std::string StatusHintText() override { return ProgramState().IdleHintText; }
  void SetRunCursor(bool busy) override {
    // Pushes and pops of the cursor stack must pair. Acting on a change of state alone means two
    // calls with true push one cursor, and a stray false cannot pop a cursor that other code has
    // set.
    if (busy == FRunCursor) return;
    FRunCursor = busy;
    if (busy)
      QApplication::setOverrideCursor(Qt::BusyCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void SetPreviewTimer(int intervalMs) override { FForm.SetPreviewTimer(intervalMs); }
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override {
    TBitmapLayerPlus* layer = NewBitmapLayerAt(doc, -1, -1, 0, 0);
    // The view is refreshed through AfterLayerChange, the same step that undo and redo use; the
    // new layer is returned whether or not a view was found.
    if (TView* v = ViewOf(doc)) FForm.AfterLayerChange(*v);
    return layer;
  }
  int OpacityValue() override { return FForm.OpacitySlider->Value(); }
  void SetOpacityValue(int value) override { FForm.OpacitySlider->SetValue(value); }
  bool TiledViewShown() override { return ProgramState().TiledViewShown; }
  bool TiledViewAvailable() override { return true; }
  void ShowTiledView() override { FForm.ShowTiledView(); }
  void EditTextureTiled() override { FForm.mnEditTextureTileClick(); }
  void SetTiledWindowEnabled(bool enabled) override { FForm.FullForm->setEnabled(enabled); }
  void UndoDocument() override { FForm.mUndoExecute(); }
  void UpdateLayerPalette(bool rebuild) override {
    if (rebuild)
      FForm.InitLayerPalette(false);
    else
      FForm.UpdateLayerPalette();
  }
  // Counterpart of SetToolLock: the flag and the hidden menu go together, so a lock that is not
  // released leaves the main window without its menu and tool bar.
  void ReleaseToolLock() override {
    ProgramState().ToolLock = false;
    FForm.ShowMenu();
  }

  bool VariationsOpen() override {
    // Null when there is no variations window yet, which counts as not open.
    const TVariations* v = VariationsIfMade();
    return v && v->Model.FlagFocused;
  }
  bool ParametersOpen() override { return ParametersForm().FlagFocused; }
  bool TextToolOpen() override { return TextTool().FlagFocused; }
  void EnableVariations() override {
    if (TVariations* v = VariationsIfMade()) v->setEnabled(true);
  }
  void ShowNewVariations() override {
    TVariations& v = Variations();
    v.setEnabled(true);
    v.show();
    v.raise();
    v.activateWindow();
    v.VariationBisClick();
  }
  void ShowTexturePackWindow(const std::string& /*pack: already the required pack*/) override {
    ShowTexturePackPage();
  }

  void CopyGradient(const std::string&) override {
    // The gradient named by the caller is not used: the command works on the state held by
    // TGalleryGradients. Until InitFilterGallery has set Gradients, the three gradient commands do
    // nothing.
    if (Gradients) Gradients->PopupCopyClick();
  }
  void PasteGradient(const std::string&) override {
    if (Gradients) Gradients->PopupPasteClick();
  }
  void RandomizeGradient(const std::string&) override {
    if (Gradients) Gradients->PopupEditClick();
  }
  bool CanPasteGradient() override { return TGalleryGradients::GradientPopupMenuPopup(false); }
  void ConvertToLayer() override { FForm.CheckSizeAndConvertToLayer(); }
  void SetToolLock() override {
    ProgramState().ToolLock = true;
    FForm.HideMenu();
  }
  // "&Add..." of the stage editor: the Add to ToolPalette dialog with the
  // stage list's picture; it writes the tool file.
  bool AddToToolPalette(const TBitmap32& icon) override {
    TAddForm& add = AddForm();
    add.Image->SetPicture(icon);
    return ExecModal(add) == QDialog::Accepted;
  }
  // "Load texture from file.": the clipart maker's picture box.
  std::string OpenPicture() override { return MakeClipartForm().ExecutePictureDialog().toStdString(); }

  // Waits without freezing the program: input, timers and repaints are handled meanwhile, so a
  // caller must expect the document or the windows to have changed on return. Zero or less handles
  // what is pending and returns without a delay.
  void Wait(int ms) override {
    if (ms <= 0) {
      QApplication::processEvents();
      return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Without a run gate the stop key counts as not pressed.
  bool StopKeyDown() override { return RunGate() && RunGate()->StopKeyDown(); }
  bool AskYesNo(const std::string& text) override {
    return AskQuestion(&FForm, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  TYesNoCancel AskYesNoCancel(const std::string& text) override {
    switch (AskQuestion(&FForm, QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
      case QMessageBox::Yes:
        return TYesNoCancel::Yes;
      case QMessageBox::No:
        return TYesNoCancel::No;
      // An answer other than Yes or No counts as Cancel.
      default:
        return TYesNoCancel::Cancel;
    }
  }
  void ShowError(const std::string& text) override { qtx::ShowError(&FForm, QString::fromStdString(text)); }

 private:
  // Finds the view by the document's address, not its contents or file name; null when no open
  // view holds it.
  TView* ViewOf(const TDocument& doc) const {
    for (TView* v : FForm.Views())
      if (&v->Doc() == &doc) return v;
    return nullptr;
  }

  TMainFormQTX& FForm;
  bool FRunCursor = false;
};

}  // namespace

// ------------------------------------------------------------- the gallery's host

void TMainFormQTX::InitGalleryHost() {
  // Made ahead of the gallery: GalleryHost and InitFilterGallery both dereference FGalleryHost, so
  // this has to run before either of them.
  FGalleryHost = std::make_unique<TMainGalleryHost>(*this);
  TimerPreview = new QTimer(this);
  TimerPreview->setObjectName("TimerPreview");
  TimerPreview->setInterval(1000);
  connect(TimerPreview, &QTimer::timeout, this, &TMainFormQTX::TimerPreviewTimer);
}

IGalleryProgramHost& TMainFormQTX::GalleryHost() { return *FGalleryHost; }

void TMainFormQTX::InitFilterGallery() {
  // The cast down is valid because InitGalleryHost stores exactly this type; a different host
  // class there would need a change here as well.
  auto& host = static_cast<TMainGalleryHost&>(*FGalleryHost);
  TFilterGalleryForm* g = CreateFilterGallery(this, host);
  FGalleryGradients = std::make_unique<TGalleryGradients>(g->Model(), [g] { g->RunEffect(); });
  FGalleryGradients->RandomizeDialog = [](std::string& gradient) { return ExecuteGradEditForm(gradient); };
  FGalleryGradients->ColorDialog = [g](int32_t& color) {
    const std::optional<QColor> chosen = ExecColorDialog(g, QColorOfWin(color));
    // A cancelled dialog leaves the caller's colour untouched and returns false.
    if (chosen) color = WinColorOf(*chosen);
    return chosen.has_value();
  };
  // From here on the host's gradient commands take effect; the pointer stays owned by
  // FGalleryGradients.
  host.Gradients = FGalleryGradients.get();
  if (auto* styles = qobject_cast<QComboBox*>(g->ControlWidget("cbbs"))) InstallBrushStyleDelegate(*styles);
  // The menu commands and the preview timer reach the gallery through these two hooks; while they
  // are empty, their callers skip the call.
  GalleryHooks.ShowForEffect = [](const std::string& name) { return ShowFilterGalleryForEffect(name); };
  GalleryHooks.PreviewHandBack = [g] { g->Dispatcher().TimerPreviewTimer(); };
}

void TMainFormQTX::SetPreviewTimer(int intervalMs) {
  if (intervalMs <= 0) {
    TimerPreview->stop();
    return;
  }
  TimerPreview->setInterval(intervalMs);
  // Starting a running timer begins its interval anew: with 200 ms set and 150 ms gone, another
  // call with 200 puts the tick off by a full 200 ms.
  TimerPreview->start();
}

void TMainFormQTX::TimerPreviewTimer() {
  // The hand-back lets the program answer while it copies; a tick that comes
  // meanwhile (or the gallery calling in) waits for the next one.
  if (PreviewBusy || !GalleryHooks.PreviewHandBack) return;
  PreviewBusy = true;
  // The destructor clears the flag also when the hand-back throws; otherwise later ticks would be
  // ignored for good.
  struct TClear {
    bool& Busy;
    ~TClear() { Busy = false; }
  } clear{PreviewBusy};
  GalleryHooks.PreviewHandBack();
}

// Calls are not counted: a single ShowMenu brings the menu back however often HideMenu ran before
// it.
void TMainFormQTX::HideMenu() {
  menuBar()->hide();
  menuBar()->setEnabled(false);
  ToolBar1->setEnabled(false);
}

void TMainFormQTX::ShowMenu() {
  menuBar()->setEnabled(true);
  menuBar()->show();
  ToolBar1->setEnabled(true);
}

// ------------------------------------------------------------- the Effects menu

void TMainFormQTX::SetEffectList(TGalleryList list, TTranslationTable translation) {
  // List and translation are replaced together before the menu is rebuilt, because the captions
  // are made from both and nmApplyEffectsClick later reads them backwards through the same table.
  FEffectList = std::move(list);
  FEffectTranslation = std::move(translation);
  BuildEffectsMenu();
}

void TMainFormQTX::BuildEffectsMenu() {
  // The category menus go with their entries.
  for (QAction* a : mnEffects->actions()) delete a->menu();
  // The submenus are already deleted at this point; this removes the entries that have none, such
  // as separators and the Motif Bench item.
  mnEffects->clear();
  for (const TEffectMenuCategory& category : FEffectList.MenuItems()) {
    QMenu* sub = mnEffects->addMenu(
        QString::fromStdString(TGalleryList::MenuCaption(category.Category, "", FEffectTranslation)));
    sub->setObjectName(QString::fromStdString(category.Name));
    sub->menuAction()->setObjectName(QString::fromStdString(category.Name));
    KeepCaptionUntranslated(sub);  // the effects by the names the language's texts give them
    for (const TEffectMenuItem& item : category.Items) {
      QAction* a =
          sub->addAction(QString::fromStdString(TGalleryList::MenuCaption(item.Effect, item.Suffix, FEffectTranslation)));
      a->setObjectName(QString::fromStdString(item.Name));
      // The caption doubles as the key: nmApplyEffectsClick finds the effect from the action's
      // text, so a caption changed by other means would no longer lead back to its effect.
      KeepCaptionUntranslated(a);
      // Plain commands run without the gallery (the idle handler reads this).
      a->setData(FEffectList.ValueOf(item.Effect) == -1);
      // Exceptions end here in a message box, since they must not pass through Qt's event
      // handling.
      connect(a, &QAction::triggered, this, [this, a] {
        try {
          nmApplyEffectsClick(a);
        } catch (const std::exception& e) {
          ShowError(this, e.what());
        }
      });
    }
  }
  // The clear above took the old item away, so it is made again at the end of the menu; before
  // InitDownloads the pointer is null and nothing is added.
  if (mnMotifBench) AddMotifBenchItem();  // made first by InitDownloads
}

void TMainFormQTX::nmApplyEffectsClick(QAction* Sender) {
  if (!Sender) return;
  const std::string displayName = EffectDisplayName(Sender->text().toStdString());
  const std::string name = EffectListName(FEffectList.GetUnTranslated(displayName, FEffectTranslation));
  const std::optional<int> number = FEffectList.ValueOf(name);
  // Thrown before the document is touched, so an unknown name leaves nothing to put back.
  if (!number) throw std::runtime_error("'" + name + "' is not an effect of the gallery list.");

  // Effects work on the active document only.
  TView* v = ActiveView();
  if (!v) return;
  CheckSizeAndConvertToLayer();
  // A layer is worked on at the size it is shown at; its drawing properties
  // and the opacity slider are put back afterwards, also when the work fails.
  // A work given up (the gallery cancelled) puts back the bitmap as it was
  // before it was resampled too (the gallery's undo point follows the
  // resampling).
  struct TKept {
    TDrawMode DrawMode;
    uint8_t MasterAlpha;
    int Opacity;
    int Index;
    std::optional<TBitmap32> Unresampled;
  };
  // Stays empty when no bitmap layer is selected, and restore then does nothing.
  std::optional<TKept> kept;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    // Taken before the resampling and before the effect, either of which may change these values.
    kept = TKept{l->Bitmap.DrawMode, l->Bitmap.MasterAlpha, OpacitySlider->Value(), v->Doc().IndexOf(l), {}};
    if (!l->Bitmap.Empty()) {
      const int w = l->Bitmap.Width(), h = l->Bitmap.Height();
      kept->Unresampled.emplace();
      kept->Unresampled->Assign(l->Bitmap);
      // The factors are shown size over bitmap size: a bitmap 200 pixels wide, shown from 50 to
      // 150, gets 100 / 200 = 0.5. The check for an empty bitmap above keeps the divisors from
      // being zero.
      ResizeLayerLanczos(l->Bitmap, double(l->Location.Right - l->Location.Left) / w,
                         double(l->Location.Bottom - l->Location.Top) / h);
      // With the size unchanged there is no resampling to take back, so the copy is dropped.
      if (l->Bitmap.Width() == w && l->Bitmap.Height() == h) kept->Unresampled.reset();
    }
  }
  const auto restore = [this, &kept, v](bool done) {
    // The gallery may have closed the document or replaced its layers.
    TView* view = ActiveView();
    // View and layer are looked up afresh because the earlier pointers may be dangling; v is
    // compared below but not dereferenced.
    TBitmapLayerPlus* l = view ? view->Doc().SelectedBitmapLayer() : nullptr;
    if (!l || !kept) return;
    // The old pixels go back only if the work was not done and the same view still has its
    // selected layer at the same index; otherwise they could land in a different layer.
    if (!done && kept->Unresampled && view == v && view->Doc().IndexOf(l) == kept->Index)
      l->Bitmap.AssignPixels(*kept->Unresampled);
    l->Bitmap.DrawMode = kept->DrawMode;
    OpacitySlider->SetValue(kept->Opacity);
    // Set after the slider so that the exact byte has the last word. A whole percentage cannot
    // hold it: 100 of 255 is about 39 percent, and 39 percent gives 99 again.
    l->Bitmap.MasterAlpha = kept->MasterAlpha;
    l->Bitmap.Changed();
  };

  bool done = false;
  try {
    if (*number == -1) {
      RunPlainCommand(name);
      done = true;
    } else if (GalleryHooks.ShowForEffect) {
      // False when the gallery was given up; without the hook, done stays false as well, and
      // restore brings back the unresampled pixels.
      done = GalleryHooks.ShowForEffect(displayName);
    }
  } catch (...) {
    restore(false);
    throw;
  }
  restore(done);
  // Skipped after a work given up, which leaves the layer's transform data as they were.
  if (done) ClearDataTransform();
  if (TView* view = ActiveView()) {
    view->ViewDraw();
    UpdateLayerControls(*view);
  }
}

void TMainFormQTX::RunPlainCommand(const std::string& Name) {
  const TPlainEffect* effect = FindPlainEffect(Name);
  TView* v = ActiveView();
  // An unknown name or a missing view ends the command quietly, unlike the exception in
  // nmApplyEffectsClick.
  if (!effect || !v) return;
  CheckSizeAndConvertToLayer();
  ApplyPlainEffect(*effect, v->Doc(), Cal());
  v->ViewDraw();
  UpdateLayerPalette();
  ProgressComplete();
}

void TMainFormQTX::ClearDataTransform() {
  TView* v = ActiveView();
  if (!v || !v->Doc().SelectedBitmapLayer()) return;
  // The qualifier is needed: inside the class the plain name finds this method, which takes no
  // argument, and hides the free function.
  qtx::ClearDataTransform(v->Doc());
  // The view's vertices are set up again after the data are cleared, so that they start from the
  // cleared state.
  v->InitVertices(v->Doc().SelectedBitmapLayer());
  UpdateLayerPalette();
}

}  // namespace qtx
