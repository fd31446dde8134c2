// The adjustment and transform tools' side of the main window: the host
// through which their dialogs reach the active document, and the commands
// that open them.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "shell/forms/main_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/tool_session.h"

namespace qtx {

namespace {

class TMainToolHost : public IToolHost {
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
  void ProgressComplete() override { FForm.ProgressComplete(); }

 private:
  TView* ViewOf(const TDocument* doc) const {
    for (TView* v : FForm.Views())
      if (&v->Doc() == doc) return v;
    return nullptr;
  }

  TMainFormQTX& FForm;
};

}  // namespace

void TMainFormQTX::InitToolDialogs() {
  FToolHost = std::make_unique<TMainToolHost>(*this);
  SetToolHost(FToolHost.get());
}

void TMainFormQTX::CloseToolDialogs() {
  if (&ToolHost() == FToolHost.get()) SetToolHost(nullptr);
}

bool TMainFormQTX::PickForTools(TView&, QPoint) { return false; }

void TMainFormQTX::BuildToolMenus() {
  mnImage->addSeparator();
  QAction* liquify = mnImage->addAction("&Image Warping");
  liquify->setObjectName("mnLiquify");
  connect(liquify, &QAction::triggered, this, &TMainFormQTX::mnLiquifyClick);
}

TLiquifyForm* TMainFormQTX::LiquifyForm() {
  if (!FLiquifyForm) FLiquifyForm = new TLiquifyForm(this);
  return FLiquifyForm;
}

void TMainFormQTX::mnLiquifyClick() {
  TView* v = ActiveView();
  if (!v) return;
  CheckSizeAndConvertToLayer();
  TDocument& d = v->Doc();
  {
    ModifyScope scope(d.UndoRedo());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TLiquifyForm& form = *LiquifyForm();
    form.Src().Assign(d.TargetBitmap());
    QApplication::restoreOverrideCursor();
    if (form.exec() == QDialog::Accepted) {
      QApplication::processEvents();
      d.TargetBitmap().Assign(form.DstImg());
      d.TargetBitmap().Changed();
      // A layer's blend mode applies again.
      if (TBitmapLayerPlus* l = d.SelectedBitmapLayer()) l->Bitmap.DrawMode = dmCustom;
      v->ViewDraw();
    }
    form.Src().SetSize(10, 10);
    form.DstImg().SetSize(10, 10);
  }
  UpdateLayerPalette();
  ClearDataTransform();
  ProgressComplete();
}

}  // namespace qtx
