/*
 * Keeps the state of the tool palette and carries out its commands, while windows and dialogs are
 * reached through the host and repaints are announced by Changed. FormCreate loads the base list
 * and must come before Init, which scans the user tools, merges the list, builds the tree and
 * opens a toolbox. From then on a selection goes through FSelected and TreeNT1Click, which saves
 * the page being left in FSlots and restores the one being entered. The chosen tool is shared with
 * the rest of the program through TextureState, so the order in which its fields are written
 * matters.
 */
#include "palette/tool_palette_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "os/folders.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "textures/tool_palette_list.h"
#include "text/text_codec.h"

namespace qtx {

// Declared with the scan (palette_catalogue.h) but kept here, beside the
// texture engine's install path it refreshes: the scan and the list readers
// then need nothing of the engine.
std::vector<std::filesystem::path> UserToolRoots() {
  // The install path is refreshed before the folders are asked for. The order of the roots decides
  // the scan order, and so the code each user tool gets.
  SetInstallPath();
  return {GetExeFolder() / "Data" / "Tools", PersonalDataFolder() / "My Tools",
          GetTexturePackFolder() / "Data" / "TPTools"};
}

namespace fs = std::filesystem;

namespace {

// The palette's model alone, before a window installs its host: nothing
// around it to show or ask; Generate runs the generator.
class TNoPaletteHost final : public IToolPaletteHost {
 public:
  TPaletteSurroundings Surroundings() override { return {}; }
  void Beep() override {}
  void BeginPaletteGeneration() override {}
  void EndPaletteGeneration() override {}
  // The qualified name reaches the free function; without it the method would call itself.
  void GenerateTexture() override { qtx::GenerateTexture(); }
  void ShowError(const std::string&) override {}
  void ProcessMessages() override {}
  void ShowVariations() override {}
  void RefreshVariations() override {}
  void ShowColorMapDialog() override {}
  void ShowClipartDialog() override {}
  void ShowFrameDialog() override {}
  void OpenGalleryForTool(bool) override {}
  void ShowParameters() override {}
  void ShowTexturePackPage() override {}
  void ShowOrganizer() override {}
  TStoredPaletteSelection StoredSelection() override { return {}; }
};

// Stands in whenever no host is set, so FHost can be used without a null test.
TNoPaletteHost gNoPaletteHost;

// Widened to 64 bits first, because the magnitude of the lowest 32-bit value, 2147483648, does not
// fit in an int32_t.
int64_t Magnitude(int32_t code) { return std::llabs(int64_t(code)); }
bool IsUserCode(int32_t code) { return Magnitude(code) >= kUserTextureBase; }

// The default view: toolbox "Editable 1" of "Textures" with its "FBM107"
// button, or, when the list has no such toolbox, the gallery's first one.
constexpr const char* kDefaultGallery = "Textures";
constexpr const char* kDefaultToolbox = "Editable 1";
constexpr const char* kDefaultFilter = "FBM107";

// Reads a whole-number field strictly: one leading minus and digits only, so "-12" passes while
// "", "-", "+5" and "5a" give nothing. A number too long for strtoll comes back as its largest or
// smallest value and is then refused by the 32-bit range test.
std::optional<int32_t> CodeField(const std::string& field) {
  const std::string shown = PaletteFieldShown(field);
  // The view points into `shown`, which lives to the end of the function.
  const std::string_view digits = !shown.empty() && shown[0] == '-' ? std::string_view(shown).substr(1) : shown;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const long long v = std::strtoll(shown.c_str(), nullptr, 10);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return int32_t(v);
}

// Runs the end of a generation however it ends.
struct TGenerationScope {
  TToolPaletteModel& Model;
  bool& Flag;
  TGenerationScope(TToolPaletteModel& model, bool& flag) : Model(model), Flag(flag) {
    Flag = true;
    ProgramState().PaletteGenerationBusy = true;
    Model.Host().BeginPaletteGeneration();
  }
  // The host's end call runs while both flags are still set, so a button click handled inside it
  // is refused like one during the generation.
  ~TGenerationScope() {
    Model.Host().EndPaletteGeneration();
    ProgramState().PaletteGenerationBusy = false;
    Flag = false;
  }
};

}  // namespace

TToolPaletteModel::TToolPaletteModel() : FHost(&gNoPaletteHost) {
  // Every pointer to a tree node kept here must be dropped before the node is freed. The callback
  // captures this, so the model has to stay at its address.
  FTree.OnDelete = [this](TPaletteNode* node) {
    FSlots.erase(node);
    if (FSelected == node) FSelected = nullptr;
    if (FOpenGallery == node) FOpenGallery = nullptr;
    if (FOpenToolbox == node) FOpenToolbox = nullptr;
  };
}

// A null host brings back the silent one, which keeps FHost non-null. Only the pointer is kept, so
// a host must be replaced before it is destroyed.
void TToolPaletteModel::SetHost(IToolPaletteHost* host) { FHost = host ? host : &gNoPaletteHost; }

void TToolPaletteModel::Changed(unsigned changes) {
  if (OnChanged) OnChanged(changes);
}

void TToolPaletteModel::FormCreate(const fs::path& programFolder) {
  // Makes the next Init restore the stored selection; later ones skip that step.
  FFirstInit = true;
  FSearching = false;
  TTextureState& s = TextureState();
  s.CurrentTextureCode = 0;
  s.CurrentToolName.clear();
  s.UserTextureActive = false;
  FLastVariationsCode = 0;
  FUpdating = false;
  // A failed load needs no handling here: the sheet is then empty and Cell gives false for every
  // button.
  Sheet.Load(programFolder);
  FBase = LoadBasePaletteList(programFolder);
}

// ---------------------------------------------------------------- building

void TToolPaletteModel::Init() {
  FScan = ScanUserTools(Roots.empty() ? UserToolRoots() : Roots);
  std::vector<std::string>& files = TextureState().UserToolFiles;
  files.clear();
  // The files keep the scan order, because a user tool's code carries its index and
  // ButtonThumbnail looks the file up by it.
  for (const TUserTool& t : FScan.Tools) files.push_back(t.File);
  FLines = MergePaletteList(FBase, FScan.Tools, FSearchResults);
  // The nodes hold line numbers into FLines, so the tree is rebuilt right after the list is
  // replaced.
  FTree.Build(FLines);
  Changed(pcTree);

  // With no open toolbox, the next TreeNT1Click does not save the stale page, and with no open
  // gallery it lays out the tabs anew. Build has reset the tab numbers, so this must follow it.
  FOpenGallery = FOpenToolbox = nullptr;
  FUpdating = false;
  Page.State.BtnClick = -1;
  Page.Retarget(2, 3);
  Page.State.PanelOk = true;
  TreeNT1Click();

  if (FFirstInit) {
    FFirstInit = false;
    const TStoredPaletteSelection stored = FHost->StoredSelection();
    // The search gallery exists only while there are search results, so a selection stored from it
    // is not looked for.
    if (!stored.SavFilterName.empty() && stored.SavGal != kSearchGallery) {
      SetFilterFocus(stored.SavGal, stored.SavToolBox, stored.SavFilterName);
      // Written last, since SetFilterFocus shows the page and ShowPage puts the button's hint into
      // the same field.
      if (ShowsAGallery()) TextureState().CurrentToolName = stored.SavFilterName;
    }
  }
  // The view shown before may be gone (the organizer deleted its gallery or
  // toolbox, the stored one no longer exists): the palette then opens as at
  // a start, never on a page of lines that belong to no toolbox.
  if (!ShowsAGallery()) OpenDefaultView();
  ToolPalToolBarInit(true);
}

// All three are needed: after a failed SetFilterFocus a gallery may still be open although nothing
// is selected.
bool TToolPaletteModel::ShowsAGallery() const { return FSelected && FOpenGallery && FOpenToolbox; }

void TToolPaletteModel::OpenDefaultView() {
  SetFilterFocus(kDefaultGallery, DefaultToolbox(), kDefaultFilter);
  // SetFilterFocus does nothing while the panel is disabled, so no substitute is chosen then
  // either.
  if (ShowsAGallery() || !PanelEnabled) return;
  // A list without that gallery: the first toolbox of its first gallery.
  for (const auto& g : FTree.Galleries())
    if (!g->Children.empty()) {
      FSelected = g->Children.front().get();
      TreeNT1Click();
      return;
    }
}

// Picks "Editable 1" if the default gallery has it, else that gallery's first toolbox. Without the
// gallery the name is returned all the same: it is not empty, and the lookup simply fails.
std::string TToolPaletteModel::DefaultToolbox() const {
  if (FTree.FindToolboxNode(kDefaultToolbox, kDefaultGallery)) return kDefaultToolbox;
  if (const TPaletteNode* g = FTree.FindChildNode(kDefaultGallery, nullptr); g && !g->Children.empty())
    return g->Children.front()->Text;
  return kDefaultToolbox;
}

void TToolPaletteModel::UpDateToolPal() {
  FUpdating = true;
  Changed(pcUpdating);
  // Tabs and saved pages belong to the old list: a slot holds the line range of its toolbox, which
  // the merge may move. Init clears neither, so they have to go before it runs.
  FTabs.clear();
  FTabIndex = -1;
  FSlots.clear();
  Init();
  FHost->ProcessMessages();
  FUpdating = false;
  Changed(pcUpdating | pcTabs | pcPage);
}

// ---------------------------------------------------------------- tree, tabs, page

void TToolPaletteModel::SelectNode(TPaletteNode* node) {
  FSelected = node;
  Changed(pcSelection);
}

// A slot whose PanelOk is false counts as none, so TreeNT1Click sets up that page afresh.
TPageState* TToolPaletteModel::SlotOf(const TPaletteNode* node) {
  auto it = FSlots.find(node);
  return it != FSlots.end() && it->second.PanelOk ? &it->second : nullptr;
}

// Has to run before Page is loaded with another toolbox, or the scroll position and selection of
// the one being left are lost.
void TToolPaletteModel::PanelChanging() {
  if (FOpenToolbox) FSlots[FOpenToolbox] = Page.Save();
}

void TToolPaletteModel::PanelChange(TPaletteNode* toolbox) {
  const TPageState* slot = SlotOf(toolbox);
  if (!slot) return;
  const TPaletteSurroundings s = FHost->Surroundings();
  // While a variations or parameters window is visible, the current code stays with the tool in
  // use there; otherwise it follows the page, down to -1 when the page has no selection.
  if (!s.VariationsVisible && !s.ParametersVisible) {
    TextureState().CurrentTextureCode = slot->BtnClick;
    if (!IsUserCode(slot->BtnClick)) TextureState().UserTextureActive = false;
  }
  Page.Restore(*slot);
  // Set only once the slot is in Page, so that PanelChanging saves a page under its own toolbox.
  FOpenToolbox = toolbox;
  ShowPage();
}

void TToolPaletteModel::ShowPage() {
  Page.Fill(FLines);
  // Only a visible button can set the name; when the selected one is scrolled out of view the
  // earlier name stays.
  for (const TPageButton& b : Page.Buttons)
    if (b.Visible && b.Tag == Page.State.BtnClick) TextureState().CurrentToolName = b.Hint;
  Changed(pcPage);
}

void TToolPaletteModel::TreeNT1Click() {
  struct TClickScope {
    bool& F;
    explicit TClickScope(bool& f) : F(f) { F = true; }
    ~TClickScope() { F = false; }
  } scope(FClickInProgress);
  // The open page is saved first because Page serves as scratch space further down.
  PanelChanging();
  TPaletteNode* S = FSelected;
  if (!S) return;
  TPaletteNode* remembered = nullptr;
  if (S->IsToolbox()) {
    // A toolbox with a tab belongs to the open gallery, so changing the page is enough. It has no
    // children, so the gallery steps below pass it by.
    if (S->Data->TlxTab != -1) {
      FTabIndex = S->Data->TlxTab;
      PanelChange(S);
    } else {
      // The toolbox lies in a closed gallery: that gallery is opened first, on its first toolbox,
      // and the remembered one is shown after it.
      remembered = S;
      S = S->Parent;
    }
  }
  if (FOpenGallery && S != FOpenGallery && !S->Children.empty()) {
    FTabs.clear();
    FTabIndex = -1;
    // The toolboxes of the gallery being closed lose their tab numbers, or a later click would
    // take them for open ones.
    for (auto& c : FOpenGallery->Children) c->Data->TlxTab = -1;
  }
  if (S != FOpenGallery && !S->Children.empty()) {
    // Three toolboxes get tabs 0, 1 and 2. Each also gets a slot if it has none, since PanelChange
    // ignores a toolbox without one.
    for (auto& child : S->Children) {
      TPaletteNode* c = child.get();
      FTabs.push_back(c->Text);
      c->Data->TlxTab = int(FTabs.size()) - 1;
      c->Data->TlxName = c->Text;
      FTabIndex = c->Data->TlxTab;
      if (!SlotOf(c)) {
        // A toolbox shown for the first time starts at its top, unselected.
        Page.State.BtnClick = -1;
        // The blank page is composed in Page and copied into the slot; PanelChange then loads the
        // first toolbox over it.
        Page.Retarget(c->Data->Debut, c->Data->Fin);
        Page.State.Num = c->Data->Num;
        Page.Scroll.Position = 0;
        Page.State.PanelOk = true;
        FSlots[c] = Page.Save();
      }
    }
    FTabIndex = 0;
    PanelChange(S->Children.front().get());
  }
  if (!S->Children.empty()) FOpenGallery = S;
  if (remembered && remembered->Data->TlxTab != -1) {
    FTabIndex = remembered->Data->TlxTab;
    PanelChange(remembered);
  }
  Changed(pcTabs | pcSelection);
}

// Tabs are refused while a redraw is pending, until FlushRedraw has shown the scrolled page.
bool TToolPaletteModel::TabControl1Changing() const { return !FRedrawQueued && PanelEnabled; }

void TToolPaletteModel::TabControl1Change(int index) {
  if (!TabControl1Changing() || index < 0 || index >= int(FTabs.size())) return;
  const TPaletteNode* former = FSelected;
  // The tab's name is looked up only within the selected gallery, or the open one when nothing is
  // selected, because other galleries may have a toolbox of the same name.
  const TPaletteNode* parent = former ? (former->Parent ? former->Parent : former) : FOpenGallery;
  FSelected = FTree.FindChildNode(FTabs[size_t(index)], parent);
  TreeNT1Click();
}

// With a gallery selected, the toolbox is taken from the current tab. Without a selection there is
// nothing to store.
std::optional<TStoredPaletteSelection> TToolPaletteModel::SelectionToStore() const {
  if (!FSelected) return std::nullopt;
  TStoredPaletteSelection stored;
  if (FSelected->IsToolbox()) {
    stored.SavGal = FSelected->Parent->Text;
    stored.SavToolBox = FSelected->Text;
  } else {
    stored.SavGal = FSelected->Text;
    if (FTabIndex >= 0 && FTabIndex < int(FTabs.size())) stored.SavToolBox = FTabs[size_t(FTabIndex)];
  }
  stored.SavFilterName = TextureState().CurrentToolName;
  return stored;
}

void TToolPaletteModel::SetFilterFocus(const std::string& cat, const std::string& group, std::string filter) {
  if (cat.empty() || group.empty() || !PanelEnabled) return;
  // Cleared first, so that a failed lookup ends with nothing selected instead of the former node.
  FSelected = nullptr;
  TPaletteNode* g = FTree.FindNodeFrom(cat, FTree.First());
  TPaletteNode* t = g ? FTree.FindNodeFrom(group, g) : nullptr;
  if (t) FSelected = t;
  TreeNT1Click();
  // Without the toolbox the open page is another toolbox's: nothing is selected there.
  if (!t || filter.empty()) return;
  // Cuts up to six characters from the first dot, so "Brick.qvx" becomes "Brick".
  if (const size_t dot = filter.find('.'); dot != std::string::npos) filter.erase(dot, 6);
  for (int i = Page.State.Debut; i <= Page.State.Fin && i < int(FLines.size()); ++i) {
    const std::vector<std::string> fields = PaletteFields(FLines[size_t(i)]);
    // The first button whose name contains the filter wins. Unlike the search, this comparison
    // heeds letter case.
    if (fields.size() < 3 || fields[2].find(filter) == std::string::npos) continue;
    const std::optional<int32_t> code = CodeField(fields[1]);
    if (!code) return;
    // The page is scrolled to the line before it is shown, since ShowPage takes the tool's name
    // only from a visible button.
    Page.ScrollToLine(i);
    Page.State.BtnClick = *code;
    ShowPage();
    TTextureState& s = TextureState();
    s.CurrentTextureCode = *code;
    // Must follow ShowPage, which would fill the name in again.
    if (FHost->Surroundings().ParametersMix) s.CurrentToolName.clear();
    if (!IsUserCode(*code)) s.UserTextureActive = false;
    return;
  }
}

bool TToolPaletteModel::PanelResized(int width, int height) {
  if (!Page.SetPanelSize(width, height)) return false;
  // The old position is applied again so that it is worked out for the new panel size.
  Page.ScrollTo(Page.Scroll.Position);
  if (Page.State.PanelOk) ShowPage();
  return true;
}

// Only moves the position and queues the redraw, so many moves of the bar end in one ShowPage by
// FlushRedraw. A page still being built is told to stop, as it shows the old position.
void TToolPaletteModel::GaugeBarTBUserChange(int position) {
  if (PageBuilding) AbortBuild = true;
  Page.ScrollTo(position);
  FRedrawQueued = true;
}

void TToolPaletteModel::GaugeBarTBMouseUp() { Page.ScrollReleased(); }

void TToolPaletteModel::FlushRedraw() {
  if (PageBuilding) AbortBuild = true;
  if (!FRedrawQueued) return;
  // Cleared before the page is shown, so a scroll that arrives during ShowPage queues a new redraw
  // and is not lost.
  FRedrawQueued = false;
  ShowPage();
}

bool TToolPaletteModel::ButtonThumbnail(const TPageButton& button, TBitmap32& picture) const {
  if (!button.Visible || !button.Valid || button.Tag == 0) return false;
  if (IsUserCode(button.Tag)) {
    // The code's magnitude less the base is the place in the file list: the fourth tool gives 3.
    // IsUserCode rules out a negative index, and one past the list gives no picture.
    const int64_t index = Magnitude(button.Tag) - kUserTextureBase;
    const std::vector<std::string>& files = TextureState().UserToolFiles;
    return index < int64_t(files.size()) && LoadToolIcon(picture, files[size_t(index)]);
  }
  return Sheet.Cell(button.Picture, picture);
}

// ---------------------------------------------------------------- clicks and commands

TToolPaletteModel::TClick TToolPaletteModel::ToolBoxClick(int index, bool rightButton, bool doubleClick) {
  const TPaletteSurroundings s = FHost->Surroundings();
  // The tool lock does not hold back clicks while the text tool or the gallery has the focus.
  const bool lock = ProgramState().ToolLock && !s.TextToolFocused && !s.GalleryFocused;
  // The index is tested before the button is read, so any value may be passed in.
  if (FGenerating || s.VariationsFocused || (s.ParametersFocused && !s.ParametersMix) || lock || s.MakeSelectMode ||
      index < 0 || index >= int(Page.Buttons.size()) || !Page.Buttons[size_t(index)].Visible ||
      !Page.Buttons[size_t(index)].Valid) {
    FHost->Beep();
    return TClick::Beeped;
  }
  const TPageButton& b = Page.Buttons[size_t(index)];
  Page.State.BtnClick = b.Tag;
  TTextureState& ts = TextureState();
  ts.CurrentTextureCode = b.Tag;
  // The tool's name as the list gives it (its hint there): once a user tool
  // has been clicked its button's hint shows the tool's description instead,
  // which is no name to run, store or send it under.
  ts.CurrentToolName = s.ParametersMix ? std::string() : b.Name;
  if (!IsUserCode(b.Tag)) ts.UserTextureActive = false;
  if (!s.ParametersFocused) ts.ParametersFromVariations = false;
  Changed(pcPageSelect);
  // A double click with the left button generates, unless the parameters or the gallery have the
  // focus; then it only selects. A right click selects without reading the user tool's file.
  if (!rightButton && doubleClick) {
    if (!s.ParametersFocused && !s.GalleryFocused) {
      PopupEngageClick();
      return TClick::Generated;
    }
  } else if (!rightButton && IsUserCode(b.Tag)) {
    SelectUserTool(index);
  }
  return TClick::Selected;
}

void TToolPaletteModel::SelectUserTool(int index) {
  TPageButton& b = Page.Buttons[size_t(index)];
  TTextureState& s = TextureState();
  // Relies on ToolBoxClick having made this button's code the current one.
  const bool read = ReadCustomTexture();
  if (read && !s.ToolInfoText.empty()) {
    b.Hint = s.ToolInfoText;
    Changed(pcPageSelect);
  }
  // Set again after the read, so that the button's code stands whatever the read left there.
  s.CurrentTextureCode = b.Tag;
  if (!read || s.RequiredTexturePack.empty()) return;
  SetInstallPath();
  // The pack's name comes from the file: only a plain name is looked for.
  if (!IsSinglePathComponent(s.RequiredTexturePack)) return;
  // With the error code, exists does not throw; a path that cannot be checked counts as missing
  // and brings up the pack page.
  std::error_code ec;
  if (!fs::exists(fs::path(InstallFolder()) / "Data" / "TPTools" / (s.RequiredTexturePack + ".cfg"), ec))
    FHost->ShowTexturePackPage();
}

void TToolPaletteModel::PopupEngageClick() {
  if (FGenerating) {
    FHost->Beep();
    return;
  }
  // Declared outside the try block, so the generation still counts as running while ShowError is
  // up, and a second one cannot start from there.
  TGenerationScope scope(*this, FGenerating);
  try {
    FHost->GenerateTexture();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    FHost->ShowError(e.what());
  }
}

void TToolPaletteModel::PopupVariationsClick() {
  // Pending messages are handled first, so the question whether the variations are active is
  // answered by the state after them.
  FHost->ProcessMessages();
  if (FHost->Surroundings().VariationsActive)
    FHost->RefreshVariations();
  else
    FHost->ShowVariations();
}

void TToolPaletteModel::btnParametersClick() {
  // Uses the same rule as ToolBoxClick: the mark is dropped unless the parameters window has the
  // focus.
  if (!FHost->Surroundings().ParametersFocused) TextureState().ParametersFromVariations = false;
  PopupParametersClick();
}

void TToolPaletteModel::PopupParametersClick() {
  FHost->ProcessMessages();
  // The family is read only after the code has been validated; a code that fails opens nothing.
  if (!ValidateTextureCode()) return;
  const TTextureState& ts = TextureState();
  const std::string& family = ts.FamilyText;
  // The family text chooses the window. "043" opens the gallery only when MapFamily is 0; with
  // MapFamily 2, say, it falls through to the parameters window, which is shown unless already
  // active.
  if (family == "998") {
    FHost->ShowColorMapDialog();
  } else if (family == "996") {
    FHost->ShowClipartDialog();
  } else if (family == "994") {
    FHost->ShowFrameDialog();
  } else if (family == "044" || (family == "043" && ts.MapFamily == 0)) {
    FHost->OpenGalleryForTool(false);
  } else if (!FHost->Surroundings().ParametersActive) {
    FHost->ShowParameters();
  }
}

void TToolPaletteModel::btnOrganizeClick() {
  if (ProgramState().ToolLock) return;
  FHost->ShowOrganizer();
  // The organizer may have removed tools, so the files are scanned again and the list, tree and
  // tabs rebuilt.
  UpDateToolPal();
}

void TToolPaletteModel::ToolPalPopupMenuPopup(bool sender, bool onButton) {
  TPaletteCommands& c = FCommands;
  if (FSelected) {
    const bool found = FSelected->Text == kSearchGallery || (FSelected->Parent && FSelected->Parent->Text == kSearchGallery);
    c.PopupFindVisible = found;
    c.PopupFindCaption = found ? "Open containing group" : "Find";
  }
  const TPaletteSurroundings s = FHost->Surroundings();
  const bool lock = ProgramState().ToolLock;
  const auto all = [&](bool on) { c.mEngage = c.mModify = c.mVariations = c.mParameters = on; };
  // A lock ends here with everything off, while a missing document alone goes on to the tests
  // below. With the text tool focused neither applies, and without a document the flags may keep
  // their earlier values.
  if ((!s.DocumentActive || lock) && !s.TextToolFocused) {
    all(false);
    if (lock) return Changed(pcCommands);
  }
  if (s.MakeSelectMode) {
    // mModify is left as it was.
    c.mEngage = c.mVariations = c.mParameters = false;
    return Changed(pcCommands);
  }
  if ((s.VariationsFocused || s.ParametersFocused) && onButton) {
    all(false);
  } else if (s.DocumentActive) {
    c.mEngage = c.mModify = c.mParameters = true;
    // Only a real menu call validates the code; ToolPalToolBarInit passes false and uses the
    // family as it stands.
    if (sender) ValidateTextureCode();
    c.mVariations = TextureState().FamilyText != "996" && TextureState().FamilyText != "994";
  }
  Changed(pcCommands);
}

void TToolPaletteModel::btnVariationsEnabled() {
  ValidateTextureCode();
  const std::string& family = TextureState().FamilyText;
  FCommands.btnVariations = family != "996" && family != "994";
}

void TToolPaletteModel::ToolPalToolBarInit(bool flag) {
  ToolPalPopupMenuPopup(false);
  TPaletteCommands& c = FCommands;
  const TPaletteSurroundings s = FHost->Surroundings();
  const auto off = [&] {
    c.btnEngage = c.btnVariations = c.btnParameters = false;
    // Forgetting the code makes the next enabling pass decide the variations button again;
    // otherwise an unchanged code would leave it off.
    FLastVariationsCode = 0;
  };
  // An unselected page has code -1, magnitude 1, and so ends here with the buttons off.
  if (!flag || !s.DocumentActive || Magnitude(TextureState().CurrentTextureCode) < 900 || s.MakeSelectMode) {
    off();
    return Changed(pcCommands);
  }
  FPaletteBlocked = false;
  const bool dialogs = s.VariationsVisible || s.ParametersVisible || s.ClipartVisible || s.FrameVisible ||
                       s.VariationsFocused || s.ParametersFocused || s.ClipartFocused || s.FrameFocused ||
                       s.GalleryFocused;
  if (!dialogs) {
    TTextureState& ts = TextureState();
    ts.CurrentTextureCode = Page.State.BtnClick;
    if (!IsUserCode(ts.CurrentTextureCode)) ts.UserTextureActive = false;
    c.btnEngage = true;
    // The validation runs only when the code has changed: a first pass with 1200 validates and
    // remembers it, a second with 1200 skips it.
    if (Page.State.BtnClick != FLastVariationsCode) btnVariationsEnabled();
    FLastVariationsCode = Page.State.BtnClick;
    c.btnParameters = true;
  } else {
    off();
    FPaletteBlocked = true;
  }
  Changed(pcCommands);
  FHost->ProcessMessages();
}

// ---------------------------------------------------------------- search

bool TToolPaletteModel::btnFindClick(const std::string& text) {
  // UpDateToolPal lets messages through, so another search could arrive during this one; the flag
  // turns it away.
  if (FSearching || text.empty()) return false;
  struct TSearchScope {
    bool& F;
    explicit TSearchScope(bool& f) : F(f) { F = true; }
    ~TSearchScope() { F = false; }
  } scope(FSearching);
  if (AddToSearchHistory(SearchHistory, text)) Changed(pcHistory);
  // FLines still holds the former results, but the search stops at their gallery line and so does
  // not find them again.
  FSearchResults = SearchPaletteList(FLines, text);
  if (!FSearchResults.empty()) {
    UpDateToolPal();
    // The empty filter opens the result toolbox without choosing a button.
    SetFilterFocus(kSearchGallery, kSearchToolbox, std::string());
  } else {
    // The view leaves the search gallery before its node is deleted. The old list is still in
    // place, so the line numbers used here are valid until UpDateToolPal replaces it.
    SetFilterFocus(kDefaultGallery, DefaultToolbox(), std::string());
    if (TPaletteNode* node = FTree.FindNodeFrom(kSearchGallery, FTree.First())) {
      FTree.Delete(node);
      Changed(pcTree);
    }
    UpDateToolPal();
  }
  return true;
}

void TToolPaletteModel::PopupFindClick() {
  // The first two result lines are the gallery and toolbox lines. A result such as
  // "btn,1200,Foo,Foo,12,Textures,Editable 1" has its origin in fields 5 and 6, so fewer than
  // seven fields cannot be followed.
  for (size_t k = 2; k < FSearchResults.size(); ++k) {
    const std::vector<std::string> f = PaletteFields(FSearchResults[k]);
    if (f.size() < 7) continue;
    const std::optional<int32_t> code = CodeField(f[1]);
    if (code && *code == Page.State.BtnClick) {
      SetFilterFocus(f[5], f[6], f[2]);
      return;
    }
  }
}

// ---------------------------------------------------------------- geometry

TPaletteBounds RolledUpBounds(const TPaletteBounds& full, int workAreaRight, int workAreaBottom, bool mainMaximized,
                              int mainHeight) {
  TPaletteBounds r;
  // Keeps the right edge of the full palette, moved left if it would pass the work area.
  r.Left = std::min(full.Left + full.Width - kRolledUpWidth, workAreaRight - kRolledUpWidth);
  r.Top = full.Top;
  // Rolls up to the top edge while the middle lies above two thirds of the work area, else to the
  // bottom edge. With a bottom of 900 the border is 600: top 100 and height 400 have their middle
  // at 300 and stay, top 500 has it at 700 and drops.
  if (!(workAreaBottom / 1.5 > full.Top + full.Height / 2)) {
    r.Top = full.Top + full.Height - kRolledUpHeight;
    const int limit = mainMaximized ? mainHeight - kRolledUpHeight : workAreaBottom - kRolledUpHeight;
    r.Top = std::min(r.Top, limit);
  }
  r.Width = kRolledUpWidth;
  r.Height = kRolledUpHeight;
  return r;
}

void SnapPaletteSize(int& width, int& height, int frameWidth, int frameHeight, int panelWidth, int barHeight) {
  // A frame 16 wide and 39 high gives f = 8 - 4 = 4 and e = 39 - 8 + 20 = 51.
  const int f = std::max(0, frameWidth / 2 - 4);
  const int e = frameHeight - 2 * f + 20;
  // Whole columns and rows, at least one of each.
  const int columns = std::max(1, (width - panelWidth - 43) / kPaletteButtonWidth);
  const int rows = std::max(1, (height - barHeight - e) / kPaletteButtonHeight);
  // The result is 2 * f larger than what the division took off. Snapping it again gives the same
  // size as long as 2 * f is smaller than a button.
  width = columns * kPaletteButtonWidth + panelWidth + 2 * f + 43;
  height = rows * kPaletteButtonHeight + barHeight + e + 2 * f;
}

// Moves the palette without resizing it: left 1800 and width 300 on a monitor 1920 wide become
// left 1620.
TPaletteBounds FitOnMonitor(TPaletteBounds b, int monitorWidth, int monitorHeight) {
  if (b.Left + b.Width > monitorWidth) b.Left = monitorWidth - b.Width;
  if (b.Top + b.Height > monitorHeight) b.Top = monitorHeight - b.Height;
  return b;
}

}  // namespace qtx
