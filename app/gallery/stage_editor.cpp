/*
 * Edits the list of effect stages through two forms of the same data: FList, the macro lines that
 * are saved and run, and FNodes, the rows the commands change. InitEditTree builds the nodes from
 * the lines, and PrepareStageRun writes them back before a run, so between the two FList can lag
 * behind the nodes. Most commands change FNodes, move the focus and end in EditTreeClick(false),
 * which loads the focused stage into the page and asks the view to run. The make-seamless line
 * lives in FList alone. Commands that replace the list take their undo point themselves and set
 * SkipStageSnapshot for the run that follows.
 */
#include "gallery/stage_editor.h"

#include <algorithm>
#include <limits>

#include "effects/noise.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {

namespace {

// The "Variant" item of a macro, as SetNode reads it: nothing when the
// macro has none or it is not a number.
std::optional<int32_t> MacroVariant(std::string_view macro) {
  const size_t eq = macro.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string rest(macro.substr(eq + 1));
  // Drops at most two quotes, the pair around the item list, before the list is split.
  for (int i = 0; i < 2; ++i)
    if (const size_t q = rest.find('"'); q != std::string::npos) rest.erase(q, 1);
  try {
    std::optional<int32_t> variant;
    // The last "Variant=" item decides: a later one that is not a number turns an earlier valid
    // one back into nothing. 8 is the length of the prefix.
    for (const std::string& item : SplitMacroItems(rest))
      if (item.rfind("Variant=", 0) == 0) variant = TryStrToInt(std::string_view(item).substr(8));
    return variant;
  } catch (const EMacroError&) {
    return std::nullopt;
  }
}

// Seeds "Random" tries before it takes one that looks like the one in use.
constexpr int kRandomTries = 100;

// The clamp comes before the narrowing cast, so a large parameter saturates instead of wrapping:
// 3000000000 gives 2147483647.
int32_t SeedFactorOf(double p) {
  const int64_t v = Round(p);
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

TStageEditor::TStageEditor(TGalleryModel& model, IGalleryView& view, TStageLines& list)
    : FModel(model), FView(view), FList(list) {}

TStageEditor::~TStageEditor() = default;

// ---------------------------------------------------------------- the stages

void TStageEditor::SetFocused(int index) { FFocused = index >= 0 && index < Count() ? index : -1; }

void TStageEditor::Select(int index, bool selected) {
  if (index >= 0 && index < Count()) FNodes[index].Selected = selected;
}

void TStageEditor::ClearSelection() {
  for (TStageNode& n : FNodes) n.Selected = false;
}

int TStageEditor::SelectedCount() const {
  return static_cast<int>(std::count_if(FNodes.begin(), FNodes.end(), [](const TStageNode& n) { return n.Selected; }));
}

// Selects FFocused rather than index, because SetFocused turns an index outside the list into -1
// and Select ignores that. On an empty list FocusOnly(0) thus leaves no focus, which callers test
// afterwards.
void TStageEditor::FocusOnly(int index) {
  ClearSelection();
  SetFocused(index);
  Select(FFocused);
}

// A negative index appends. With three nodes, index 0 inserts at 1, and both 2 and -1 insert at 3.
// The focus is not moved, so the caller must set it again.
int TStageEditor::InsertAfter(int index, TStageNode node) {
  const int at = index < 0 ? Count() : std::min(index + 1, Count());
  FNodes.insert(FNodes.begin() + at, std::move(node));
  return at;
}

TStageNode TStageEditor::NodeOfLine(const std::string& line) const {
  TStageNode node;
  std::string caption = StageName(line);
  // The star is dropped from the caption only; the macro below keeps it, since it marks a stage
  // that is switched off.
  if (const size_t star = caption.find('*'); star != std::string::npos) caption.erase(star, 1);
  if (caption == "\"") caption.clear();
  if (!caption.empty()) caption = FModel.DisplayName(caption);
  node.Caption = caption;
  node.Macro = line;
  if (!node.Macro.empty() && node.Macro.front() == '"') {
    node.Macro.erase(0, 1);
    const size_t q = node.Macro.find('"');
    // The closing quote goes only when it is the first quote left and also the last character.
    // "Abc" in quotes becomes Abc, while a macro with quotes inside, such as A="x", keeps them.
    if (q != std::string::npos && q + 1 == node.Macro.size()) node.Macro.pop_back();
  }
  return node;
}

// Captions are in the display language and are derived again from the macros. A node without a
// macro has nothing to derive from and keeps its caption.
void TStageEditor::RetranslateCaptions() {
  for (TStageNode& node : FNodes)
    if (!node.Macro.empty()) node.Caption = NodeOfLine(node.Macro).Caption;
}

// The on/off state is stored as a leading star in the macro itself, so it travels with the line
// into the list, the clipboard and the undo files.
void TStageEditor::Toggle(TStageNode& node) {
  if (!node.On())
    node.Macro.erase(0, 1);
  else
    node.Macro.insert(0, "*");
}

// Works back from the caption to the effect's own name, so a caller that changes the effect must
// set the focused node's caption first.
std::string TStageEditor::FocusedEffect() const {
  if (FFocused < 0) return {};
  return FModel.UnTranslated(FNodes[FFocused].Caption);
}

void TStageEditor::LoadStage(const TStageNode& node, bool withSeed) {
  if (node.Macro.empty()) return;
  std::string error;
  if (!FModel.MacroToFilter(node.Macro, withSeed, &error)) FView.ShowError(error);
}

// Column 1 keeps EditTreeClick from toggling the focused stage, and false makes it run the effect.
void TStageEditor::FinishCommand() {
  FocusedColumn = 1;
  EditTreeClick(false);
}

// ---------------------------------------------------------------- the list's undo

void TStageEditor::OpenUndoStore(const std::filesystem::path& folder) {
  // The old store is destroyed first; assignment alone would construct the new one while the old
  // one was still alive, possibly on the same folder.
  FUndo.reset();
  FUndo = std::make_unique<TUndoRedoState>(this, folder);
}

void TStageEditor::CloseUndoStore() { FUndo.reset(); }

void TStageEditor::Snapshot() {
  if (!FUndo) return;
  ModifyScope snapshot(*FUndo);
}

// Returns true also when no undo store is open; false means the snapshot threw and the error has
// been shown.
bool TStageEditor::TrySnapshot() {
  try {
    Snapshot();
    return true;
  } catch (const std::exception& e) {
    FView.ShowError(e.what());
    return false;
  }
}

// Writes FList, not the nodes, so edits that SetSourceList has not yet written back are not part
// of the saved state.
void TStageEditor::GetState(const std::filesystem::path& file) { SaveStageListFile(file, FList); }

void TStageEditor::SetState(const std::filesystem::path& file) {
  // Loaded into a local first: if reading throws, the list and the nodes stay as they were.
  TStageLines lines = LoadStageListFile(file);
  // InitEditTree resets the focus, so it is kept here and reused if the restored list is long
  // enough.
  const int remembered = FFocused;
  FList = std::move(lines);
  {
    TControlsLoadingScope loading(FModel);
    InitEditTree();
    FocusOnly(remembered >= 0 && remembered < Count() ? remembered : 0);
  }
  FocusedColumn = 1;
  // The restored list must not be recorded as a new undo point by the run that follows.
  SkipStageSnapshot = true;
  EditTreeClick(false);
}

// ---------------------------------------------------------------- conversions

void TStageEditor::InitEditTree() {
  FNodes.clear();
  FFocused = -1;
  for (const std::string& line : FList) {
    // Since this line gets no node, node indexes and FList indexes can differ.
    if (StageName(line) == kMakeSeamlessName) continue;
    // Each insertion returns the new position, which keeps the lines in order and leaves the focus
    // on the last node until the caller sets it.
    FFocused = InsertAfter(FFocused, NodeOfLine(line));
  }
}

void TStageEditor::SetSourceList() {
  const int ms = FindMakeSeamlessLine(FList);
  // Copied out before the list is cleared, then put at the end wherever it stood: A, seamless, B
  // becomes A, B, seamless.
  const std::optional<std::string> seamless = ms >= 0 ? std::optional<std::string>(FList[ms]) : std::nullopt;
  FList.clear();
  for (const TStageNode& n : FNodes) FList.push_back(n.Macro);
  if (seamless) FList.push_back(*seamless);
}

void TStageEditor::SetNode(std::optional<int32_t> newSeed) {
  if (FFocused < 0) return;
  TStageNode& node = FNodes[FFocused];
  // Only the presence of newSeed matters here; the caller must already have put the value in
  // VariantSeed. Without it the stage keeps its own variant, so that changing a control does not
  // change the pattern, and a number is drawn only if the macro has none.
  if (!newSeed) {
    const std::optional<int32_t> kept = MacroVariant(node.Macro);
    FModel.Seeds.VariantSeed = kept ? *kept : MainRandom(10000);
  }
  // A page that shows no effect of the list (none chosen, or one this list
  // does not have) cannot stand for the stage: the stage keeps its effect
  // and values rather than become a stage without a name.
  if (FModel.NamesEffect(FModel.EffectText)) {
    // Read before the macro is replaced, because FilterToMacro's text is put in its place and the
    // star has to be added again.
    const bool off = !node.On();
    node.Caption = FModel.EffectText;
    node.Macro = (off ? "*" : "") + FModel.FilterToMacro(FocusedEffect());
  }
  FocusOnly(FFocused);
}

// Puts the focused stage's values back on the page without its seed. A macro that fails to load is
// passed over silently, unlike in LoadStage.
void TStageEditor::RefreshFilter() {
  if (!FModel.StageEditMode || FFocused < 0) return;
  const TStageNode& node = FNodes[FFocused];
  if (node.Caption.empty() || node.Macro.empty()) return;
  TControlsLoadingScope loading(FModel);
  FModel.MacroToFilter(node.Macro, false, nullptr);
}

void TStageEditor::PrepareStageRun(bool openedByUser, bool generateRun) {
  const bool firstRun = FirstRunPoint;
  FirstRunPoint = false;
  if (openedByUser && !SkipStageSnapshot && !generateRun) {
    // The undo point of the first run does not stand for a change by the user, so the modified
    // flag is put back to what it was.
    const bool modifiedBefore = FUndo && FUndo->Modified();
    // The snapshot must come before SetSourceList: FList still holds the list without the pending
    // edits, which is the state to return to. A failed snapshot is shown but does not stop the
    // run.
    if (TrySnapshot() && firstRun && FUndo) FUndo->SetModified(modifiedBefore);
  }
  // The flag holds for one run and is cleared even when that run would have taken no snapshot.
  SkipStageSnapshot = false;
  SetSourceList();
}

// ---------------------------------------------------------------- commands

void TStageEditor::EditTreeClick(bool byUser) {
  const bool toggle = FocusedColumn == 0;
  if (FFocused >= 0 && !FNodes[FFocused].Caption.empty()) {
    TControlsLoadingScope loading(FModel);
    TStageNode& node = FNodes[FFocused];
    if (toggle) Toggle(node);
    // The combo box is a drop-down list: a caption that names no effect
    // leaves it without a text.
    FModel.EffectText = FModel.NamesEffect(node.Caption) ? node.Caption : std::string();
    FView.EffectSelected();
    // Loaded after EffectSelected, so that the stage's own values are the last ones put on the
    // page.
    LoadStage(node, true);
    FView.ForgetLastEffect();
  }
  // A user's click outside column 0 only shows the stage; a toggle or a command also runs the
  // effect.
  if (toggle || !byUser) FView.RunEffect();
}

void TStageEditor::EditTreeKeyUp() {
  FocusedColumn = 1;
  EditTreeClick(true);
}

void TStageEditor::btnNewClick() {
  const int at = InsertAfter(FFocused, TStageNode{});
  // The focus must be on the new node before FocusedEffect is called below, as that reads the
  // focused caption.
  FocusOnly(at);
  TStageNode& node = FNodes[at];
  if (!FModel.EffectText.empty()) {
    node.Caption = FModel.EffectText;
    node.Macro = FModel.FilterToMacro(FocusedEffect());
  } else {
    node.Caption = "Empty";
  }
  FinishCommand();
}

void TStageEditor::btnDeleteClick() {
  if (AllSelected()) {
    mnClearClick();
    return;
  }
  if (FFocused >= 0) {
    // Without a selection the focus moves to the stage before the deleted one: 2 gives 1, and 0
    // gives -1, which falls back to 0. With a selection the selected nodes go, whether or not the
    // focused one is among them, and the focus returns to 0.
    int next = FFocused - 1;
    if (SelectedCount() > 0) {
      FNodes.erase(std::remove_if(FNodes.begin(), FNodes.end(), [](const TStageNode& n) { return n.Selected; }),
                   FNodes.end());
      next = 0;
    } else {
      FNodes.erase(FNodes.begin() + FFocused);
    }
    FocusOnly(next >= 0 && next < Count() ? next : 0);
    if (FFocused >= 0) {
      FinishCommand();
      return;
    }
  }
  FView.RunEffect();  // no stage left: the bare effect
}

void TStageEditor::btnUpClick() {
  if (FFocused <= 0) return;
  std::swap(FNodes[FFocused], FNodes[FFocused - 1]);
  --FFocused;
  FinishCommand();
}

void TStageEditor::btnDownClick() {
  if (FFocused < 0 || FFocused + 1 >= Count()) return;
  std::swap(FNodes[FFocused], FNodes[FFocused + 1]);
  ++FFocused;
  FinishCommand();
}

void TStageEditor::btnFUndoClick() { UndoStep(false); }
void TStageEditor::btnFRedoClick() { UndoStep(true); }

void TStageEditor::UndoStep(bool redo) {
  if (FView.FilterRunning() || !FUndo) return;
  try {
    if (redo)
      FUndo->Redo();
    else
      FUndo->Undo();
  } catch (const std::exception& e) {
    FView.ShowError(e.what());
  }
}

void TStageEditor::mnShowAllClick() {
  // FinishCommand then sets the column to 1; left at 0, it would flip the focused stage once more.
  for (TStageNode& n : FNodes)
    if (!n.On()) Toggle(n);
  FinishCommand();
}

void TStageEditor::mnHideAllClick() {
  for (TStageNode& n : FNodes)
    if (n.On()) Toggle(n);
  FinishCommand();
}

void TStageEditor::mnClearClick() {
  if (!TrySnapshot()) return;  // without its undo point the list is kept
  FNodes.clear();
  FFocused = -1;
  // Clearing FList as well drops the make-seamless line, which SetSourceList would otherwise carry
  // over.
  FList.clear();
  SkipStageSnapshot = true;
  FView.RunEffect();
}

// Takes the lines of FList, make-seamless line included, whereas CutCopySourceList takes the
// macros of the selected nodes.
void TStageEditor::mnCopyAllClick() { Clipboard = FList; }

void TStageEditor::CutCopySourceList(bool cut) {
  // Emptied first, so copying with nothing selected leaves an empty clipboard.
  Clipboard.clear();
  for (const TStageNode& n : FNodes)
    if (n.Selected) Clipboard.push_back(n.Macro);
  if (cut) {
    FNodes.erase(std::remove_if(FNodes.begin(), FNodes.end(), [](const TStageNode& n) { return n.Selected; }),
                 FNodes.end());
    FocusOnly(0);
    if (FFocused >= 0) {
      FinishCommand();
      return;
    }
  }
  // A plain copy gets here too and runs nothing as long as a stage has the focus; a cut that
  // removed the last stage runs the bare effect.
  if (FFocused < 0) FView.RunEffect();
}

void TStageEditor::mnCopyClick() {
  if (AllSelected())
    mnCopyAllClick();
  else
    CutCopySourceList(false);
}

void TStageEditor::mnCutClick() {
  if (AllSelected()) {
    // The copy comes first because mnClearClick empties FList.
    mnCopyAllClick();
    mnClearClick();
  } else {
    CutCopySourceList(true);
  }
}

void TStageEditor::mnPasteClick() {
  if (Clipboard.empty() || !TrySnapshot()) return;
  {
    TControlsLoadingScope loading(FModel);
    if (!FNodes.empty()) {
      // The lines go in after the focused stage, or after the first one without a focus, and keep
      // their order because at moves along: X, Y pasted at A in A, B gives A, X, Y, B. The focus
      // stays on A.
      const int anchor = FFocused >= 0 ? FFocused : 0;
      int at = anchor;
      for (const std::string& line : Clipboard) {
        // A list that has stages keeps its own make-seamless setting; the clipboard's line is
        // taken over only by an empty list, below.
        if (StageName(line) == kMakeSeamlessName) continue;
        at = InsertAfter(at, NodeOfLine(line));
      }
      FocusOnly(anchor);
    } else {
      FList = Clipboard;
      InitEditTree();
      FocusOnly(0);
    }
  }
  FocusedColumn = 1;
  SkipStageSnapshot = true;
  EditTreeClick(false);
}

// ---------------------------------------------------------------- hand-offs

void TStageEditor::PasteFromToolPalette() {
  TTextureState& texture = TextureState();
  if (texture.CurrentTextureCode == -1 || !TrySnapshot()) return;
  // Kept because FamilyText is read again after ValidateTextureCode; both ways out from here on
  // put it back.
  const std::string family = texture.FamilyText;
  ToolCodeAtShow = texture.CurrentTextureCode;
  ValidateTextureCode();
  texture.CurrentTextureCode = ToolCodeAtShow;
  PropertiesForm().ReadParams(texture.PresetText);
  const bool family44 = texture.FamilyText == "044";
  if (!family44 && texture.FamilyText != "043") {
    texture.FamilyText = family;
    return;
  }
  {
    TControlsLoadingScope loading(FModel);
    // The seed factor is in P1 for family "044" and in P2 for "043", the same two fields the
    // conversions below move it between.
    FModel.Seeds.StageSeedFactor = SeedFactorOf(family44 ? CurrentSetting().P1 : CurrentSetting().P2);
    InitEditTree();
    FocusOnly(0);
  }
  FocusedColumn = 1;
  texture.FamilyText = family;
  SkipStageSnapshot = true;
  EditTreeClick(false);
}

void TStageEditor::TakeRecomposedCode(int32_t before) {
  // ToolCodeAtShow follows the new code only if it named the tool that was just recomposed; a
  // different recorded tool is left alone.
  if (ToolCodeAtShow == before) ToolCodeAtShow = TextureState().CurrentTextureCode;
}

void TStageEditor::SaveToolSetting() {
  TTextureState& texture = TextureState();
  const int32_t before = texture.CurrentTextureCode;
  PropertiesForm().ReadParams(texture.PresetText);
  TSetting copy = CurrentSetting();
  // For this family P1 is the seed factor, and with a factor of 0 every variant looks alike.
  if (texture.FamilyText == "044" && copy.P1 == 0) copy.P1 = 1000;
  CurrentSetting() = copy;
  PropertiesForm().WriteParams("0");
  ComposeTextureCode(0);
  ValidateTextureCode();
  TakeRecomposedCode(before);
  ParametersForm().SettingP = copy;
  SetMSValue();
}

void TStageEditor::CBEffectClick(bool checked) {
  if (checked)
    ConvertToFamily44();
  else
    ConvertToFamily43();
}

namespace {
// The tool of one gallery family becomes one of the other: the record moved
// to the other family's fields and stored as preset "0", the code rebuilt.
bool ConvertToFamily(const char* from, const char* to, TSetting (*move)(const TSetting&)) {
  TTextureState& texture = TextureState();
  if (texture.FamilyText != from) return false;
  PropertiesForm().ReadParams(texture.PresetText);
  const TSetting copy = move(CurrentSetting());
  CurrentSetting() = copy;
  PropertiesForm().WriteParams("0");
  // Set before the code is composed, since ComposeTextureCode is given only the preset number.
  texture.FamilyText = to;
  ComposeTextureCode(0);
  ValidateTextureCode();
  ParametersForm().SettingP = copy;
  return true;
}
}  // namespace

void TStageEditor::ConvertToFamily43() {
  const int32_t before = TextureState().CurrentTextureCode;
  // Moves the seed factor from P1 to P2: P1 = 1000 becomes P1 = 18, P2 = 1000, P3 = 18.
  const bool converted = ConvertToFamily("044", "043", [](const TSetting& s) {
    TSetting t = s;
    t.P1 = 18;
    t.P2 = s.P1;
    t.P3 = 18;
    return t;
  });
  if (!converted) return;
  TakeRecomposedCode(before);
  SetMSValue();
}

void TStageEditor::ConvertToFamily44() {
  const int32_t before = TextureState().CurrentTextureCode;
  // Moves the seed factor back to P1, so it survives a round trip; the former P1 and P3 do not:
  // 18, 1000, 18 becomes 1000, 0, 0.
  const bool converted = ConvertToFamily("043", "044", [](const TSetting& s) {
    TSetting t = s;
    t.P1 = s.P2;
    t.P2 = 0;
    t.P3 = 0;
    return t;
  });
  if (!converted) return;
  TakeRecomposedCode(before);
  SetMSValue();
}

void TStageEditor::InitFilterStages() {
  // The copy that RestoreSavedStageList puts back. If it is empty, that method leaves the current
  // list as it is.
  SavedStageList = FList;
  TControlsLoadingScope loading(FModel);
  InitEditTree();
  FocusOnly(0);
}

void TStageEditor::RestoreSavedStageList() {
  if (FModel.StageEditMode && !SavedStageList.empty()) FList = SavedStageList;
}

void TStageEditor::SetMSValue() {
  // While a stage is being loaded the controls change without the user, and such values must not
  // reach the list.
  if (!FModel.StageEditMode || FModel.ControlsLoading()) return;
  qtx::SetMSValue(FList, FModel.Values.Checked("CheckBox7"), FModel.Values.Value("Slider80"));
}

void TStageEditor::btnRandomClick() {
  // "Random" always shows another pattern. A draw that would give the same
  // filter seed, or the same noise variant (the cell patterns have only 50),
  // as the one in use steps on to the next seed that does not: one click in
  // fifty would otherwise change nothing on the screen. The click still
  // makes exactly one draw, so the generators' sequences stay as they were;
  // the bound ends the search where every variant looks alike (a seed
  // factor of 0).
  if (FModel.StageEditMode) {
    const int32_t factor = FModel.Seeds.StageSeedFactor;
    const std::optional<int32_t> kept =
        FFocused >= 0 ? MacroVariant(FNodes[FFocused].Macro) : std::optional<int32_t>();
    const auto alike = [&](int32_t s) {
      if (!kept) return false;
      // Both are compared because different filter seeds can still give the same noise offset, and
      // so the same pattern.
      const uint32_t now = FilterSeedOf(*kept, factor), next = FilterSeedOf(s, factor);
      return now == next || NoiseOffsetOf(now) == NoiseOffsetOf(next);
    };
    const int32_t drawn = MainRandom(10000);
    int32_t s = drawn;
    // Steps on from the draw and wraps within 0..9999, so a draw of 9999 is followed by 0. With
    // the draw itself, at most 100 seeds are tried.
    for (int step = 1; alike(s) && step < kRandomTries; ++step) s = (drawn + step) % 10000;
    if (alike(s)) s = drawn;
    // Must be set before SetNode, which writes the stage's macro from the model.
    FModel.Seeds.VariantSeed = s;
    FilterSeed() = RandomSeedOf(s, factor);
    SetNode(s);
  } else {
    uint32_t seed = ClockSeed();
    // Without stages only the noise offset is compared. The seed is unsigned, so stepping past its
    // maximum wraps to 0.
    for (int tries = 1; NoiseOffsetOf(seed) == NoiseOffset() && tries < kRandomTries; ++tries) ++seed;
    FilterSeed() = seed;
  }
  // Has to follow the new FilterSeed and precede the run, so that the run uses noise made from
  // that seed.
  ReseedFilterNoise();
  FView.RunEffect();
}

}  // namespace qtx
