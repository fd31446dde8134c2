// The tool palette's side of the main window: the palette window is made at
// start-up and reached by "&ToolPalette" (F10); its clicks reach the active
// document, the variations window and the texture parameters window through
// the host installed here; a tool written by Add to ToolPalette shows in it.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include "document/forms/picture_dialogs.h"
#include "document/forms/view_form.h"
#include "document/text_tool.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "shell/forms/main_form_internal.h"
#include "gallery/forms/filter_gallery_form.h"
#include "services/app_flags.h"
#include "services/forms/box_focus.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/program_icons.h"
#include "services/language_manager.h"
#include "textures/preset_store.h"
#include "tools/colour_form_model.h"
#include "tools/forms/colour_form.h"
#include "shell/forms/main_form.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "textures/variations.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

// The texture parameters window, made when first asked for.
QPointer<TParametersForm> gParameters;

// What the texture parameters window asks of the program beyond itself: the
// main window's message panel, menu and Recolor item, its information box,
// the variations window, the active document as image source, the stop of a
// running generation, and family 43's "Edit Parameters" (the texture's filter
// in the gallery, modally, the gallery's remembered values kept around the
// visit).
class TMainParametersHost : public IParametersProgramHost {
 public:
  explicit TMainParametersHost(TMainFormQTX& form) : FForm(form) {}

  // "Load Buffer" and "Load gradient from File" run the main window's
  // open-picture box over the dialog.
  bool OpenPicture(std::string& fileName) override { return FForm.ExecuteOpenBox(fileName, gParameters.data()); }
  // "Load cliparts files list": the clipart dialog's picture box, several
  // files, starting in the shipped cliparts the first time.
  bool OpenCliparts(std::vector<std::string>& files) override {
    TOpenPictureDialog32 dialog(gParameters ? static_cast<QWidget*>(gParameters.data()) : &FForm);
    dialog.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
    dialog.setObjectName("OpenPictureDialog");
    dialog.setNameFilters(Q(TranslatedFileTypes(TLoadClipartForm::PictureFilter().toStdString())).split(";;"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (FClipartFolder.isEmpty()) {
      SetInstallPath();
      FClipartFolder = QString::fromStdString((std::filesystem::path(InstallFolder()) / "Data" / "Cliparts").string());
    }
    dialog.setDirectory(FClipartFolder);
    if (!dialog.Execute()) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    FClipartFolder = QFileInfo(chosen.front()).absolutePath();
    for (const QString& f : chosen) files.push_back(f.toStdString());
    return true;
  }
  // "&Generate" is the tool palette's Generate: the other windows are held
  // still while it runs.
  void Engage() override { ToolPal().Model().PopupEngageClick(); }

  void ShowMessagePanel(const std::string& text) override {
    FForm.MessagePanel->setText(QString::fromStdString(text.empty() ? ProgramState().IdleHintText : text));
  }
  void ShowInformation(const std::string& text) override {
    const std::string shown = text == kMsgInformation1 ? TranslatedText("SMsg_Information1", text) : text;
    ShowMessage(gParameters ? static_cast<QWidget*>(gParameters.data()) : &FForm, QString::fromStdString(shown));
  }
  bool VariationsFocused() override { return Variations().Model.FlagFocused; }
  void SetVariationsFocused(bool focused) override { Variations().Model.FlagFocused = focused; }
  void EnableVariations(bool enabled) override { Variations().setEnabled(enabled); }
  // After the dialog has gone: the window system would give the keyboard to
  // the main window.
  void GiveKeyboardToVariations() override {
    QTimer::singleShot(0, &Variations(), [] {
      TVariations& v = Variations();
      if (!v.isVisible() || !v.isEnabled() || QApplication::activeModalWidget()) return;
      v.raise();
      v.activateWindow();
    });
  }
  // "&Variation": the variations window, closed first, opens around the
  // dialog's code with its tiles drawn and the centre tile chosen, the
  // centre drawn from the dialog's seed.
  void ShowVariations(uint32_t centreSeed) override {
    TTextureState& s = TextureState();
    const int32_t code = s.CurrentTextureCode;
    const bool fromImageSource = s.FromImageSource;
    const bool imageSourceActive = VariationsHost().ImageSourceActive();
    TVariations& v = Variations();
    if (v.isVisible()) v.close();
    // The events that run here find neither window open: the palette then
    // takes its own tool as the current code again. The dialog's code (its
    // working sections) and image source are put back after them.
    QCoreApplication::processEvents();
    VariationsHost().SetImageSource(imageSourceActive);
    s.FromImageSource = fromImageSource;
    s.CurrentTextureCode = code;
    v.Model.VariationsRefresh = true;
    v.Model.FlagFocused = true;
    v.PanelImage->show();
    v.setEnabled(true);
    v.show();
    v.raise();
    v.activateWindow();
    v.Model.KeepCentreSeed(centreSeed);
    v.Model.RefreshVariationsForm();
    v.Model.SelectedVariation = v.Model.Tag(9);  // the centre tile
    v.PaintFocus();
  }
  void SetRecolorEnabled(bool enabled) override {
    if (auto* recolor = FForm.findChild<QAction*>("mnRecolor")) recolor->setEnabled(enabled);
  }
  void SetMainMenuShown(bool shown) override { FForm.SetImageSourceMenuShown(shown); }
  // The image source is taken from the active document once and kept while
  // the dialog (or the variations window it hands over to) is open.
  bool TakeImageSource() override {
    if (!FForm.ImageSourceActive) FForm.GetImageSource();
    FForm.SetImageSource(true);
    return FForm.ActiveView() != nullptr;
  }
  bool ImageSourceActive() override { return FForm.ImageSourceActive; }
  void SetImageSourceActive(bool active) override {
    if (active)
      FForm.ImageSourceActive = true;
    else
      FForm.SetImageSource(false);
  }
  bool GalleryFocused() override {
    TFilterGalleryForm* g = FilterGalleryForm();
    return g && g->Run().FlagFocused;
  }
  void ClearShortcutKey() override { FForm.LastShortCutKey = 0; }
  void SetFilterAbort(bool abort) override { FForm.RequestAbort(abort); }
  void EditTextureFilter() override {
    TFilterGalleryForm* g = FilterGalleryForm();
    if (!g) return;
    g->SaveMSValue();
    ToolPal().Host().OpenGalleryForTool(true);
    g->RestoreMSValue();
  }

 private:
  TMainFormQTX& FForm;
  QString FClipartFolder;
};

std::unique_ptr<TMainParametersHost> gParametersHost;

}  // namespace

TParametersForm& main_form::ParametersWindow(TMainFormQTX& owner) {
  if (!gParameters) {
    gParametersHost = std::make_unique<TMainParametersHost>(owner);
    gParameters = new TParametersForm(*gParametersHost, &owner);
  }
  return *gParameters;
}

TParametersForm* main_form::ParametersWindowIfMade() { return gParameters.data(); }

namespace {

class TMainPaletteHost final : public TToolPaletteWindowsHost {
 public:
  explicit TMainPaletteHost(TMainFormQTX& form) : FForm(form) {}

  TPaletteSurroundings Surroundings() override {
    TPaletteSurroundings s = TToolPaletteWindowsHost::Surroundings();
    s.TextToolFocused = TextTool().FlagFocused;
    const TView* v = FForm.ActiveView();
    s.DocumentActive = v != nullptr;
    s.MakeSelectMode = v && v->Doc().Mode == tmMakeSelect;
    if (gParameters) {
      s.ParametersVisible = gParameters->isVisible();
      s.ParametersActive = gParameters->isActiveWindow();
      s.ParametersFocused = ParametersForm().FlagFocused;
      s.ParametersMix = ParametersForm().FlagMix;
    }
    return s;
  }
  // Parameters of a colour-map code: the colour dialog on the preset's map.
  void ShowColorMapDialog() override {
    if (!FForm.ActiveView()) return;
    PropertiesForm().ReadParams(TextureState().PresetText);
    TColorForm& dialog = ColorFormWindow();
    const int item = dialog.ComboBox->findData(QString::fromStdString(CurrentSetting().Map));
    dialog.ComboBox->setCurrentIndex(item < 0 ? 0 : item);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ExecModal(dialog);
    FForm.UpdateLayerPalette();
  }
  TStoredPaletteSelection StoredSelection() override {
    TStoredPaletteSelection stored;
    try {
      TMemIniFile ini(DefaultSettingsIniPath());
      stored.SavGal = ini.ReadString(main_form::kMainFormSection, "SavGal", "");
      stored.SavToolBox = ini.ReadString(main_form::kMainFormSection, "SavToolBox", "");
      stored.SavFilterName = ini.ReadString(main_form::kMainFormSection, "SavFilterName", "");
    } catch (const std::exception&) {
      // An unreadable settings file opens the palette on its default tool.
    }
    return stored;
  }
  void GenerateTexture() override { qtx::GenerateTexture(); }
  // The document area, under the menu, the tool bars and the window list.
  QWidget* PaletteHome() override { return FForm.centralWidget(); }
  void ShowParameters() override {
    TParametersForm& w = main_form::ParametersWindow(FForm);
    w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w.show();
    w.raise();
    w.activateWindow();
  }

 private:
  TMainFormQTX& FForm;
};

// The variations window's buttons go to the palette's commands; its first
// batch rolls the palette up as a lost focus does, it asks whether the filter
// gallery is at work, and a texture drawn from the document keeps the main
// menu hidden until the window closes.
class TMainVariationsHost final : public IVariationsHost {
 public:
  explicit TMainVariationsHost(TMainFormQTX& form) : FForm(form) {}
  void PopupEngageClick() override { ToolPal().Model().PopupEngageClick(); }
  void PopupVariationsClick() override { ToolPal().Model().PopupVariationsClick(); }
  void PopupParametersClick() override { ToolPal().Model().PopupParametersClick(); }
  void ToolPalToolBarInit(bool enable) override { ToolPal().ToolPalToolBarInit(enable); }
  bool GalleryFocused() override {
    TFilterGalleryForm* g = FilterGalleryForm();
    return g && g->Run().FlagFocused;
  }
  void ToolPalFormDeactivate() override { ToolPal().FormDeactivate(); }
  bool ImageSourceActive() override { return FForm.ImageSourceActive; }
  void GetImageSource() override { FForm.GetImageSource(); }
  void SetImageSource(bool active) override { FForm.SetImageSource(active); }
  void ShowMenu() override { FForm.SetImageSourceMenuShown(true); }
  void ClearShortcutKey() override { FForm.LastShortCutKey = 0; }
  std::vector<std::string> ColorMapPresetNames() override { return ColorFormPresetNames(); }

 private:
  TMainFormQTX& FForm;
};

}  // namespace

void TMainFormQTX::InitToolPalette() {
  auto paletteHost = std::make_shared<TMainPaletteHost>(*this);
  auto variationsHost = std::make_shared<TMainVariationsHost>(*this);
  ToolPal().SetHost(paletteHost.get());
  // The palette holds no value box but its search line: the main window's
  // shortcuts typed there act as typed in the main window.
  PassShortcutsOn(ToolPal(), this);
  SetVariationsHost(variationsHost.get());
  FPaletteHost = paletteHost;
  FVariationsHost = variationsHost;
  // A tool written by Add to ToolPalette is selected in the rebuilt palette.
  AddForm().OnToolWritten = [](const TAddToolOutcome& outcome) {
    if (outcome.Result != TAddToolResult::Written) return;
    ToolPal().UpDateToolPal();
    ToolPal().SetFilterFocus(outcome.Category, outcome.Group, outcome.Name);
  };
  mToolPalette = NewAction("&ToolPalette", "mToolPalette", QKeySequence(Qt::Key_F10));
  mnView->addAction(mToolPalette);
  connect(mToolPalette, &QAction::triggered, this, &TMainFormQTX::tbbToolPalClick);
  // The main tool bar's last button (tbbToolPal).
  SetToolBarIcon(*mToolPalette, "tool_palette");
  ToolBar1->addAction(mToolPalette);
}

void TMainFormQTX::SetImageSourceMenuShown(bool shown) {
  if (!shown && menuBar()->isVisible()) {
    HideMenu();
    FMenuHiddenForImageSource = true;
  } else if (shown && FMenuHiddenForImageSource) {
    ShowMenu();
    FMenuHiddenForImageSource = false;
  }
}

void TMainFormQTX::SaveSelectedFilter(TMemIniFile& ini) {
  const std::optional<TStoredPaletteSelection> stored = ToolPal().Model().SelectionToStore();
  if (!stored) return;
  ini.WriteString(main_form::kMainFormSection, "SavGal", stored->SavGal);
  ini.WriteString(main_form::kMainFormSection, "SavToolBox", stored->SavToolBox);
  ini.WriteString(main_form::kMainFormSection, "SavFilterName", stored->SavFilterName);
}

void TMainFormQTX::CloseToolPalette() {
  AddForm().OnToolWritten = nullptr;
  if (&VariationsHost() == FVariationsHost.get()) SetVariationsHost(nullptr);
  if (TToolPal* palette = ToolPalIfMade()) {
    palette->SetHost(nullptr);
    PassShortcutsOn(*palette, nullptr);
    palette->close();
  }
  delete gParameters.data();
}

}  // namespace qtx
