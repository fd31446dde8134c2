// The adjustment and transform tools' side of the main window: the host
// through which their dialogs reach the active document, and the commands
// that open them.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>

#include "document/forms/tool_cursors.h"
#include "document/forms/view_form.h"
#include "document/image_export.h"
#include "document/layer_commands.h"
#include "document/forms/full_form.h"
#include "shell/forms/main_form.h"
#include "services/app_flags.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/change_form.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/colour_form.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/deform_form.h"
#include "tools/forms/equalize_brightness_form.h"
#include "tools/forms/flare_fx_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/forms/lut_form.h"
#include "tools/forms/projective_form.h"
#include "tools/forms/render3d_form.h"
#include "tools/forms/resynthesizer_form.h"
#include "tools/forms/sphere_form.h"
#include "tools/forms/tiling_forms.h"
#include "tools/forms/tool_windows.h"
#include "document/tool_session.h"

namespace qtx {

namespace {

class TMainToolHost final : public IToolHost {
 public:
  explicit TMainToolHost(TMainFormQTX& form) : FForm(form) {}

  TDocument* ActiveDocument() override {
    TView* v = FForm.ActiveView();
    return v ? &v->Doc() : nullptr;
  }
  bool IsOpen(const TDocument* doc) override { return ViewOf(doc) != nullptr; }
  void DocumentChanged(TDocument& doc) override {
    if (TView* v = ViewOf(&doc)) v->ViewDraw();
  }
  void UpdateLayerPalette() override { FForm.UpdateLayerPalette(); }
  void LayersChanged(TDocument& doc) override {
    FForm.InitLayerPalette(false);
    if (TView* v = ViewOf(&doc)) v->ViewDraw();
  }
  void ProgressComplete() override { FForm.ProgressComplete(); }
  void FocusDocument(TDocument& doc) override {
    TView* v = ViewOf(&doc);
    if (!v) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) FForm.MDIArea->setActiveSubWindow(sub);
    v->setFocus();
  }
  void LockForTool(bool locked) override {
    // The menu bar goes and the main tool bar is disabled while the tool
    // works; the tool palette reads ToolLock (its buttons follow it).
    ProgramState().ToolLock = locked;
    if (locked)
      FForm.HideMenu();
    else
      FForm.ShowMenu();
  }
  bool TiledViewShown() override { return ProgramState().TiledViewShown; }
  void ShowTiledView() override { FForm.ShowTiledView(); }
  void EditTextureTiled() override { FForm.mnEditTextureTileClick(); }
  void SetTiledWindowEnabled(bool enabled) override { FForm.FullForm->setEnabled(enabled); }
  std::vector<TDocument*> OpenDocuments() override {
    std::vector<TDocument*> docs;
    for (TView* v : FForm.Views()) docs.push_back(&v->Doc());
    return docs;
  }
  void DocumentResized(TDocument& doc) override {
    if (TView* v = ViewOf(&doc)) {
      v->SetCaption();
      v->ViewDraw();
    }
  }
  void ReapplyLayerTransform(TDocument& doc) override {
    if (TView* v = FForm.ActiveView(); v && &v->Doc() == &doc) FForm.ReapplyLayerTransform();
  }
  // The active document shows the picker while a picker is armed; released,
  // every document has its own cursors again.
  void SetPickerCursor(bool on) override {
    if (!on) {
      for (TView* v : FForm.Views()) v->SetToolCursor(std::nullopt);
    } else if (TView* v = FForm.ActiveView()) {
      v->SetToolCursor(ScreenCursor(crToolColorPicker));
    }
  }

 private:
  TView* ViewOf(const TDocument* doc) const {
    for (TView* v : FForm.Views())
      if (&v->Doc() == doc) return v;
    return nullptr;
  }

  TMainFormQTX& FForm;
};

// A tool window on the active document's target: a pending selection
// becomes a layer first; `show` runs the window (inside an undo step of the
// main window's own when `undoStep`); the layer palette follows. False, and
// nothing done, without a document.
bool RunToolCommand(TMainFormQTX& form, bool undoStep, const std::function<void(TView&)>& show) {
  TView* v = form.ActiveView();
  if (!v) return false;
  form.CheckSizeAndConvertToLayer();
  if (undoStep) {
    ModifyScope scope(v->Doc().UndoRedo());
    show(*v);
  } else {
    show(*v);
  }
  form.UpdateLayerPalette();
  return true;
}

template <class TForm>
void ExecNew(TMainFormQTX& owner) {
  TForm form(&owner);
  ExecModal(form);
}

}  // namespace

void TMainFormQTX::InitToolDialogs() {
  FToolHost = std::make_unique<TMainToolHost>(*this);
  SetToolHost(FToolHost.get());
}

void TMainFormQTX::CloseToolDialogs() {
  // The levels window lets go of its document while the documents still exist.
  if (FLevelsUsed) frmQTXLevelsTool().close();
  DestroyToolWindows();
  if (&ToolHost() == FToolHost.get()) SetToolHost(nullptr);
}

bool TMainFormQTX::PickForTools(TView& view, QPoint image) {
  // An armed picker of the levels window takes the press on the picture of
  // the levels' own document; another document's picture keeps its clicks
  // (its colours are not the ones the levels map).
  if (!FLevelsUsed) return false;
  TQTXLevelsTool32* tool = frmQTXLevelsTool().f_LevelsTool();
  if (!tool || tool->f_active_picker == lapNone) return false;
  if (&view.Doc() != frmQTXLevelsTool().Model.Document()) return false;
  frmQTXLevelsTool().PickAt(image.x(), image.y());
  return true;
}

void TMainFormQTX::ToolDocumentActivated() {
  if (FLevelsUsed && frmQTXLevelsTool().f_LevelsTool()) frmQTXLevelsTool().DocumentActivated();
}

void TMainFormQTX::mnLevelsClick() {
  if (!ActiveView()) return;
  CheckSizeAndConvertToLayer();
  FLevelsUsed = true;
  // The window records the undo point and keeps the original itself.
  if (frmQTXLevelsTool().ShowLevels()) ProgressComplete();
}

void TMainFormQTX::mnAutoAdjustClick() {
  if (!ActiveView()) return;
  CheckSizeAndConvertToLayer();
  FLevelsUsed = true;
  frmQTXLevelsTool().AutoAdjust();
  ProgressComplete();
  UpdateLayerPalette();
}

void TMainFormQTX::BuildToolMenus() {
  auto add = [this](const char* text, const char* name, void (TMainFormQTX::*handler)()) {
    QAction* a = mnImage->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
  };
  mnImage->addSeparator();
  add("A&uto Adjust", "mnAutoAdjust", &TMainFormQTX::mnAutoAdjustClick);
  add("&Levels", "mnLevels", &TMainFormQTX::mnLevelsClick);
  add("Cur&ves", "mnCurves", &TMainFormQTX::mnCurvesClick);
  add("Color &Balance", "mnColorBalance", &TMainFormQTX::mnColorBalanceClick);
  add("&Adjust Colors", "mnColor", &TMainFormQTX::mnColorClick);
  add("&Colors Change", "mnRecolor", &TMainFormQTX::mnRecolorClick);
  add("&Replace Colors", "mnColorExchange", &TMainFormQTX::mnColorExchangeClick);
  add("Modify &Fill Color", "mnModifyColor", &TMainFormQTX::mnModifyColorClick);
  add("&Equalize Brightness", "mnEqualizeBrightness", &TMainFormQTX::mnEqualizeBrightnessClick);
  add("Flare F&X", "mnFlareFX", &TMainFormQTX::mnFlareFXClick);
  add("&Resynthesizer", "mnResynthesizer", &TMainFormQTX::mnResynthesizerClick);
  mnImage->addSeparator();
  add("&Scrolling", "mnScroll", &TMainFormQTX::mnScrollClick);
  add("Spr&ead", "mnSpread", &TMainFormQTX::mnSpreadClick);
  add("&Make Seamless", "mnMakeSeamless", &TMainFormQTX::mnMakeSeamlessClick);
  add("&Deformation", "mnDeformation", &TMainFormQTX::mnDeformationClick);
  add("&Image Warping", "mnLiquify", &TMainFormQTX::mnLiquifyClick);
  add("Transforming &Perspective", "mnTransformingPerspective", &TMainFormQTX::mnTransformingPerspectiveClick);
  add("Sp&herize", "mnSpherize", &TMainFormQTX::mnSpherizeClick);
  mnImage->addSeparator();
  add("3D Preview", "mn3DPreview", &TMainFormQTX::mn3DPreviewClick);
}

// The colour tools: each works on the active document's target itself and
// leaves its result there on OK.

void TMainFormQTX::mnColorBalanceClick() {
  if (RunToolCommand(*this, true, [this](TView&) { ExecNew<TColorBalanceForm>(*this); })) ProgressComplete();
}

void TMainFormQTX::mnCurvesClick() {
  // The dialog keeps the copy of the target and puts it back on Cancel.
  if (RunToolCommand(*this, true, [this](TView&) { ExecNew<TfrmQTXCurves>(*this); })) ProgressComplete();
}

void TMainFormQTX::mnColorClick() {
  RunToolCommand(*this, false, [this](TView&) { ExecNew<TLutForm>(*this); });
}

void TMainFormQTX::mnRecolorClick() {
  RunToolCommand(*this, false, [](TView&) { ExecModal(ColorFormWindow()); });
}

void TMainFormQTX::mnColorExchangeClick() {
  RunToolCommand(*this, false, [](TView&) { ExecModal(ChangeForm()); });
}

void TMainFormQTX::mnModifyColorClick() {
  if (RunToolCommand(*this, false, [](TView& v) {
        if (ExecuteModifyFillColor(v.Doc(), ColorModifyForm())) v.ViewDraw();
      }))
    ProgressComplete();
}

void TMainFormQTX::mnEqualizeBrightnessClick() {
  // No document needed here: the window says so itself. It takes its own
  // undo point and cancels through Undo.
  CheckSizeAndConvertToLayer();
  ExecModal(EqualizeBrightnessForm());
  UpdateLayerPalette();
  ProgressComplete();
}

// The tiling and deformation windows take their own undo point.

void TMainFormQTX::mnScrollClick() {
  RunToolCommand(*this, false, [this](TView&) { ExecNew<TRollForm>(*this); });
}

void TMainFormQTX::mnSpreadClick() {
  RunToolCommand(*this, false, [this](TView&) { ExecNew<TSpreadForm>(*this); });
}

void TMainFormQTX::mnDeformationClick() {
  RunToolCommand(*this, false, [this](TView&) { ExecNew<TDeformForm>(*this); });
}

void TMainFormQTX::mnMakeSeamlessClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  const int w0 = d.Background.Width(), h0 = d.Background.Height();
  {
    TMakeSeamlessForm form(this);
    ExecModal(form);
  }
  // A pending selection rectangle keeps its place on the resized image.
  if (d.Selector != -1 && d.Selection() && w0 > 0 && h0 > 0) {
    const int keep = d.Selector;
    d.Selector = -1;
    TBitmapLayer* layer = d.Selection();
    const float kx = float(d.Background.Width()) / float(w0), ky = float(d.Background.Height()) / float(h0);
    TFloatRect& r = layer->Location;
    r = TFloatRect{r.Left * kx, r.Top * ky, r.Right * kx, r.Bottom * ky};
    d.SetSelection(nullptr);
    d.SetSelection(layer);
    d.Selector = keep;
    v->UpdateFrame();
  }
  UpdateLayerPalette();
}

void TMainFormQTX::mnFlareFXClick() {
  if (!RunToolCommand(*this, true, [](TView&) { ExecModal(FlareFXForm()); })) return;
  ClearDataTransform();
  ProgressComplete();
}

void TMainFormQTX::mnResynthesizerClick() {
  CheckSizeAndConvertToLayer();
  // A tool window that works beside the documents: shown without waiting.
  if (!FResynthesizerForm) FResynthesizerForm = new TResynthesizerForm(this);
  FResynthesizerForm->show();
  FResynthesizerForm->raise();
}

// Perspective and spherize hand back a bitmap of another size: a layer keeps
// its top-left corner, its opacity and its blend mode and takes the new size,
// the background makes the image that size and takes the result's draw mode
// with its pixels (the sphere's transparent square makes it a transparent
// background). Both windows get a copy of the target and give their bitmaps
// back shrunk.
void TMainFormQTX::RunResizingWarp(QDialog& form, TBitmap32& source, TBitmap32& result) {
  const bool done = RunToolCommand(*this, true, [&](TView& v) {
    TDocument& d = v.Doc();
    source.Assign(d.TargetBitmap());
    if (ExecModal(form) == QDialog::Accepted) {
      QApplication::processEvents();
      TBitmap32& target = d.TargetBitmap();
      TBitmapLayerPlus* l = d.SelectedBitmapLayer();
      if (l)
        target.AssignPixels(result);
      else
        target.Assign(result);
      target.Resampler = TLinearResampler();
      target.Changed();
      if (l) {
        target.DrawMode = dmCustom;
        const TFloatRect r = l->Location;
        v.SetSelection(nullptr);
        l->Location = TFloatRect{r.Left, r.Top, r.Left + float(target.Width()), r.Top + float(target.Height())};
        v.SetSelection(l);
        l->DataTransform.clear();
      } else {
        d.ImageWidth = d.Background.Width();
        d.ImageHeight = d.Background.Height();
        v.SetCaption();
      }
      v.ViewDraw();
    }
    source.SetSize(10, 10);
    result.SetSize(10, 10);
  });
  if (done) ProgressComplete();
}

void TMainFormQTX::mnTransformingPerspectiveClick() {
  TProjectiveForm& form = ProjectiveForm();
  RunResizingWarp(form, form.SrcBitmap(), form.DstBitmap());
}

void TMainFormQTX::mnSpherizeClick() {
  TSphereForm& form = SphereForm();
  RunResizingWarp(form, form.SrcBitmap(), form.DstBitmap());
}

void TMainFormQTX::mn3DPreviewClick() {
  TView* v = ActiveView();
  if (!v) return;
  FlattenToBitmap(v->Doc(), CompositeBitmap, false);
  TRender3DForm& form = Render3DForm();
  form.SetPreviewTexture(CompositeBitmap);
  if (ExecModal(form) == QDialog::Accepted) {
    v->ViewDraw();
    const TBitmap32& shot = form.PreviewSnapshot;
    if (TView* n = CreateNewImage(shot.Width(), shot.Height(), 0); n && n == ActiveView()) {
      n->Doc().Background.Assign(shot);
      n->Doc().Background.Resampler = TLinearResampler();
      n->Doc().Background.Changed();
      // The snapshot exists nowhere else: closing it asks to save it.
      n->Doc().UndoRedo().SetModified(true);
      InitLayerPalette(false);
      n->ViewDraw();
    }
  }
  v->ViewDraw();
  form.PreviewSnapshot.SetSize(10, 10);
  CompositeBitmap.SetSize(10, 10);
}

TLiquifyForm* TMainFormQTX::LiquifyForm() {
  if (!FLiquifyForm) FLiquifyForm = new TLiquifyForm(this);
  return FLiquifyForm;
}

void TMainFormQTX::mnLiquifyClick() {
  const bool done = RunToolCommand(*this, true, [this](TView& v) {
    TDocument& d = v.Doc();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TLiquifyForm& form = *LiquifyForm();
    form.Src().Assign(d.TargetBitmap());
    QApplication::restoreOverrideCursor();
    if (ExecModal(form) == QDialog::Accepted) {
      QApplication::processEvents();
      d.TargetBitmap().Assign(form.DstImg());
      d.TargetBitmap().Changed();
      // A layer's blend mode applies again.
      if (TBitmapLayerPlus* l = d.SelectedBitmapLayer()) l->Bitmap.DrawMode = dmCustom;
      v.ViewDraw();
    }
    form.Src().SetSize(10, 10);
    form.DstImg().SetSize(10, 10);
  });
  if (!done) return;
  ClearDataTransform();
  ProgressComplete();
}

}  // namespace qtx
