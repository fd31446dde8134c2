// The gallery's side of the filter library submission: "Send..." prepares
// the render of the before/after pictures and shows the submission window;
// Timer5 renders the after picture of the chosen sample and hands it over.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "document/forms/bitmap_view.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"
#include "services/forms/modal_dialogs.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

// What the submission window reads of the gallery and asks of it.
class TGalleryLibrarySide : public ILibraryHost {
 public:
  explicit TGalleryLibrarySide(TFilterGalleryForm& gallery) : FGallery(gallery) {}

  bool EffectChecked() override { return FGallery.Model().Values.Value("CBEffect") != 0; }
  const TBitmap32& PreviewPicture() override { return FGallery.Run().PreviewBitmap; }
  const TBitmap32& ResultPicture() override { return FGallery.Run().ResultBitmap; }
  void RenderSample(const TBitmap32& sample) override {
    TGalleryRunState& R = FGallery.Run();
    // A texture drawing from the image source reads the sample there.
    const bool ImageSourceTexture = TextureState().FromImageSource;
    if (ImageSourceTexture)
      FGallery.ImageSourceBitmap.Assign(sample);
    else
      R.OriginalBitmap.Assign(sample);
    R.FilterAbort = false;
    FGallery.Timers[4]->start();
  }
  void StopRender() override {
    FGallery.Run().SkipNextRun = true;
    FGallery.Run().FilterAbort = true;
  }
  void SaveToolSetting() override {
    TGalleryRunState& R = FGallery.Run();
    R.FilterAbort = true;
    R.SkipNextRun = true;
    struct TClear {
      TGalleryRunState& R;
      ~TClear() { R.FilterAbort = R.SkipNextRun = false; }
    } clear{R};
    FGallery.Editor().SaveToolSetting();
  }
  void ToolAdded(const std::string& group, const std::string& filterName) override {
    ToolPal().UpDateToolPal();
    ToolPal().SetFilterFocus("Library", group, filterName);
  }
  std::string CurrentToolName() override { return TextureState().CurrentToolName; }

 private:
  TFilterGalleryForm& FGallery;
};

}  // namespace

TLibraryForm& TFilterGalleryForm::LibraryForm() {
  if (!FLibraryForm) {
    FLibraryHost = std::make_unique<TGalleryLibrarySide>(*this);
    FLibraryForm = std::make_unique<TLibraryForm>(*FLibraryHost, this);
  }
  return *FLibraryForm;
}

void TFilterGalleryForm::btnLibraryClick(QObject* Sender) {
  TGalleryRunState& R = FRun;
  TLibraryForm& form = LibraryForm();
  R.SkipNextRun = false;
  R.FilterAbort = false;
  TBitmap32 kept;
  kept.Assign(R.OriginalBitmap);
  R.GenerateRun = true;
  R.LibraryRendering = true;
  // Closing the window may have stopped a render (or one was still due): no
  // render is left waiting, and the gallery's next run is not skipped.
  struct TRestore {
    TGalleryRunState& R;
    TBitmap32& Kept;
    QTimer* Timer5;
    ~TRestore() {
      Timer5->stop();
      R.SkipNextRun = false;
      R.FilterAbort = false;
      R.LibraryRendering = false;
      R.GenerateRun = false;
      R.OriginalBitmap.Assign(Kept);
    }
  } restore{R, kept, Timers[4]};

  const bool zoomed = TextureState().FamilyText == "044" || !Sender;
  // A zoomed render needs a sample picture: without one the window asks for
  // it and renders once it is chosen.
  const bool sampleWanted = zoomed && form.ImageSource.Empty();
  form.WaitForPicture(sampleWanted);
  form.Button6->setText("Before");
  if (zoomed) {
    if (Sender) {
      R.OriginalBitmap.Assign(form.ImageSource);
    } else {
      ImageSourceBitmap.Assign(form.ImageSource);
      FModel.StageEditMode = true;
      TControlsLoadingScope loading(FModel);
      FModel.Values.SetValue("CBEffect", 1);
    }
    form.Button4->setEnabled(true);
    form.Button6->setEnabled(true);
    form.Button4->setVisible(true);
    form.Button6->setVisible(true);
    form.mnHalf->setText(Q(TranslatedText("SLibraryImageZoomed", "Image Zoomed")));
  } else {
    // A texture or a filter that makes its own picture renders at a size of
    // its own.
    R.OriginalBitmap.SetSize(1500, 1500);
    for (QWidget* w : {static_cast<QWidget*>(form.Button4), static_cast<QWidget*>(form.Button6)}) w->setVisible(false);
    form.mnHalf->setText(Q(TranslatedText("SLibraryImageResized", "Image Resized")));
  }
  if (!sampleWanted) Timers[4]->start();
  ExecModal(form);
}

void TFilterGalleryForm::Timer5Timer() {
  Timers[4]->stop();
  TGalleryRunState& R = FRun;
  if (!FModel.StageEditMode || R.FilterAbort) return;
  TLibraryForm& form = LibraryForm();
  form.Button4->setEnabled(false);
  form.Button6->setEnabled(false);
  if (ParametersForm().FlagFocused) {
    // A texture tool: the texture is generated over the sample picture,
    // off-screen (the document stays as it is).
    Cal().Prima.Assign(ImageSourceBitmap);
    TTextureState& T = TextureState();
    const bool intoDocument = T.GenerateIntoDocument;
    T.GenerateIntoDocument = false;
    struct TBack {
      TTextureState& T;
      bool V;
      ~TBack() { T.GenerateIntoDocument = V; }
    } back{T, intoDocument};
    GenerateTexture();
    R.ResultBitmap.Assign(Cal().Prima);
    TControlsLoadingScope loading(FModel);
    FModel.Values.SetValue("CBEffect", 1);
  } else {
    FDispatcher->ExeFilter(std::string());
  }
  form.Button6->setText("Before");
  form.SetImage();
  form.Button4->setEnabled(true);
  form.Button6->setEnabled(true);
}

}  // namespace qtx
