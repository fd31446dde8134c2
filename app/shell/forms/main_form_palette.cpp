// The tool palette's side of the main window: the palette window is made at
// start-up and reached by "&ToolPalette" (F10); its clicks reach the active
// document, the variations window and the texture parameters window through
// the host installed here; a tool written by Add to ToolPalette shows in it.
#include <QAction>
#include <QMenu>
#include <QPointer>

#include "document/forms/view_form.h"
#include "document/text_tool.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "shell/forms/main_form_internal.h"
#include "gallery/forms/filter_gallery_form.h"
#include "services/app_flags.h"
#include "services/forms/modal_dialogs.h"
#include "textures/preset_store.h"
#include "tools/forms/colour_form.h"
#include "shell/forms/main_form.h"
#include "textures/forms/add_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/variations.h"

namespace qtx {

namespace {

// What the texture parameters window asks of the program beyond itself:
// family 43's "Edit Parameters" opens the texture's filter in the gallery,
// modally, the gallery's remembered values kept around the visit.
class TMainParametersHost : public IParametersDialogHost {
 public:
  void EditTextureFilter() override {
    TFilterGalleryForm* g = FilterGalleryForm();
    if (!g) return;
    g->SaveMSValue();
    ToolPal().Host().OpenGalleryForTool(true);
    g->RestoreMSValue();
  }
};

// The texture parameters window, made when first asked for.
QPointer<TParametersForm> gParameters;
TMainParametersHost gParametersHost;

TParametersForm& ParametersWindow(QWidget* owner) {
  if (!gParameters) {
    gParameters = new TParametersForm(owner);
    gParameters->SetOuterHost(&gParametersHost);
  }
  return *gParameters;
}

}  // namespace

TParametersForm* main_form::ParametersWindowIfMade() { return gParameters.data(); }

namespace {

class TMainPaletteHost : public TToolPaletteWindowsHost {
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
    const int item = dialog.ComboBox->findText(QString::fromStdString(CurrentSetting().Map));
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
  void ShowParameters() override {
    TParametersForm& w = ParametersWindow(&FForm);
    w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w.show();
    w.raise();
    w.activateWindow();
  }

 private:
  TMainFormQTX& FForm;
};

// The variations window's buttons go to the palette's commands; its first
// batch rolls the palette up as a lost focus does, and a texture drawn from
// the document keeps the main menu hidden until the window closes.
class TMainVariationsHost : public IVariationsHost {
 public:
  explicit TMainVariationsHost(TMainFormQTX& form) : FForm(form) {}
  void PopupEngageClick() override { ToolPal().Model().PopupEngageClick(); }
  void PopupVariationsClick() override { ToolPal().Model().PopupVariationsClick(); }
  void PopupParametersClick() override { ToolPal().Model().PopupParametersClick(); }
  void ToolPalToolBarInit(bool enable) override { ToolPal().ToolPalToolBarInit(enable); }
  void ToolPalFormDeactivate() override { ToolPal().FormDeactivate(); }
  void SetImageSource(bool active) override {
    IVariationsHost::SetImageSource(active);
    if (active && FForm.ActiveView()) FForm.HideMenu();
  }
  void ShowMenu() override { FForm.ShowMenu(); }

 private:
  TMainFormQTX& FForm;
};

}  // namespace

void TMainFormQTX::InitToolPalette() {
  auto paletteHost = std::make_shared<TMainPaletteHost>(*this);
  auto variationsHost = std::make_shared<TMainVariationsHost>(*this);
  ToolPal().SetHost(paletteHost.get());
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
  ToolPal().SetHost(nullptr);
  ToolPal().close();
  delete gParameters.data();
}

}  // namespace qtx
