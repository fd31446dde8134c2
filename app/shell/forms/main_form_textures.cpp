// The texture generator's side of the main window: the generator reaches the
// active document, the layer controls of the tool bar and the window's boxes
// through the host and prompts installed here. The same host serves the
// gradient presets that map the document (code 998 and the colour map).
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "engine/cal.h"
#include "engine/engine_host.h"
#include "engine/engine_instance.h"
#include "gallery/forms/filter_gallery_form.h"
#include "document/text_tool.h"
#include "engine/texture_parameters_state.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/open_link.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "textures/forms/parameters_form.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

class TMainTextureHost final : public ITextureGenerationHost, public IColorFormHost {
 public:
  explicit TMainTextureHost(TMainFormQTX& form) : FForm(form) {}

  TDocument* ActiveDocument() override {
    TView* v = FForm.ActiveView();
    return v ? &v->Doc() : nullptr;
  }
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override { return NewBitmapLayerAt(doc, -1, -1, 0, 0); }
  int OpacityPercent() override { return FForm.OpacitySlider ? FForm.OpacitySlider->Value() : 100; }
  int BlendModeIndex() override { return FForm.BlendComboBox ? std::max(0, FForm.BlendComboBox->currentIndex()) : 0; }
  TBitmapLayerPlus* NewBitmapLayerFromFile(TDocument& doc, const std::string& FileName) override {
    TView* v = FForm.ActiveView();
    if (!v || &v->Doc() != &doc) return AddPictureLayerFromFile(doc, FileName);
    const int before = doc.LayerCount();
    FForm.NewBitmapLayerFromFile(FileName);
    return doc.LayerCount() > before ? doc.SelectedBitmapLayer() : nullptr;
  }
  void FlattenSelectedLayer(TDocument& doc) override {
    TView* v = FForm.ActiveView();
    if (v && &v->Doc() == &doc)
      FForm.mnFlattenOneClick(false);
    else
      FlattenLayer(doc, false);
  }
  // The text tool, the filter gallery or the texture parameters dialog is at
  // work (the clipart and frame dialogs generate their codes themselves).
  bool ToolDialogActive() override {
    TFilterGalleryForm* g = FilterGalleryForm();
    return TextTool().FlagFocused || ParametersForm().FlagFocused || (g && g->Run().FlagFocused);
  }
  void ReapplyLayerTransform(TDocument& doc) override {
    if (TView* v = FForm.ActiveView(); v && &v->Doc() == &doc) FForm.ReapplyLayerTransform();
  }
  // Families 43 and 44 put the gallery's result into the document as it
  // comes, through the main window's preview timer.
  void SetPreviewTimer(int intervalMs) override { FForm.SetPreviewTimer(intervalMs); }
  // The colour map's view of the program: the generator's flags say where
  // a preset's picture comes from and where its result goes.
  TCal* Engine() override { return &Cal(); }
  bool RenderToDocument() const override { return TextureState().GenerateIntoDocument; }
  bool SourceFromDocument() const override { return TextureState().GenerateIntoLayer; }
  // The palette's thumbnail sheet is drawn by its asset tool, never by the
  // running program.
  bool PicClipMode() const override { return false; }
  bool TiledViewShown() const override { return ProgramState().TiledViewShown; }
  void ShowTiledView() override { FForm.ShowTiledView(); }
  void DocumentChanged(TDocument& doc, bool layersAdded) override {
    TView* v = FForm.ActiveView();
    if (!v || &v->Doc() != &doc) return;
    if (layersAdded)
      FForm.AfterLayerChange(*v);
    else {
      v->ViewDraw();
      v->SetCaption();
      FForm.UpdateLayerPalette();
    }
  }

 private:
  TMainFormQTX& FForm;
};

// The engine's side: its busy state is the program's long work (busy cursor,
// progress bar, Esc to stop), and its image source is the active document's
// selected layer or background.
class TMainEngineHost final : public IEngineHost {
 public:
  explicit TMainEngineHost(TMainFormQTX& form) : FForm(form) {}
  void SetBusyCursor(bool busy) override {
    if (busy)
      Progress().BeginWork();
    else
      Progress().EndWork();
  }
  // No window of the program shows the engine's own picture (its viewer is
  // hidden): the documents show what the commands put into them.
  void VisibleResultChanged(const TBitmap32&) override {}
  // The picture kept while a texture reading it is edited or varied; taken
  // anew from the active document otherwise.
  void GetImageSource(TBitmap32& source) override {
    if (!FForm.ImageSourceActive) FForm.GetImageSource();
    source.Assign(FForm.ImageSourceBitmap);
  }
  void GsLoadPictureChanged(const TBitmap32& picture) override {
    if (TParametersForm* f = main_form::ParametersWindowIfMade()) f->SetGsLoadPicture(picture);
  }

 private:
  TMainFormQTX& FForm;
};

}  // namespace

void TMainFormQTX::GetImageSource() {
  TView* v = ActiveView();
  if (!v) return;
  const TDocument& d = v->Doc();
  if (const TBitmapLayerPlus* l = d.SelectedBitmapLayer())
    ImageSourceBitmap.Assign(l->Bitmap);
  else
    ImageSourceBitmap.Assign(d.Background);
  ImageSourceBitmap.DrawMode = dmBlend;
}

void TMainFormQTX::SetImageSource(bool active) {
  if (!active) {
    ImageSourceActive = false;
    ImageSourceWindow = nullptr;
    return;
  }
  // The document kept in front is the one the picture was taken from: a
  // picture kept already keeps its document, even when another one came
  // forward a moment before.
  if (!ImageSourceActive || !ImageSourceWindow) ImageSourceWindow = ActiveView();
  ImageSourceActive = true;
  if (ActiveView()) SetImageSourceMenuShown(false);
}

void TMainFormQTX::ImageSourceIdle() {
  if (!ImageSourceActive || !ImageSourceWindow || ImageSourceWindow == ActiveView()) return;
  if (QMdiSubWindow* sub = SubWindowOf(ImageSourceWindow)) MDIArea->setActiveSubWindow(sub);
}

void TMainFormQTX::InitTextureGenerator() {
  FEngineHost = std::make_unique<TMainEngineHost>(*this);
  Cal().SetHost(FEngineHost.get());
  auto host = std::make_unique<TMainTextureHost>(*this);
  ColorForm().SetHost(host.get());
  FTextureHost = std::move(host);
  SetTextureGenerationHost(FTextureHost.get());
  ProgramState().GeneratingTexture = false;
  TTexturePrompts prompts;
  prompts.ShowError = [this](const std::string& text) { ShowError(this, QString::fromStdString(text)); };
  prompts.AskYesNo = [this](const std::string& text) {
    return AskQuestion(this, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  prompts.OpenUrl = [this](const std::string& url) { OpenLink(this, url); };
  SetTexturePrompts(std::move(prompts));
}

void TMainFormQTX::CloseTextureGenerator() {
  Cal().SetHost(nullptr);
  if (&TextureGenerationHost() == FTextureHost.get()) SetTextureGenerationHost(nullptr);
  if (auto* host = dynamic_cast<IColorFormHost*>(FTextureHost.get()); host && &ColorForm().Host() == host)
    ColorForm().SetHost(nullptr);
  SetTexturePrompts({});
}

}  // namespace qtx
