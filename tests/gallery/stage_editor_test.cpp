#include "gallery/stage_editor.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <functional>

#include "effects/noise.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// The window and dispatcher as far as the stage editor sees them: a run
// prepares the stage list as the dispatcher does (snapshot, then the list
// rebuilt from the stages).
class TTestView : public test::TTestGalleryView {
 public:
  TStageEditor* Editor = nullptr;
  TGalleryModel* Model = nullptr;
  int Runs = 0;
  int Selections = 0;
  bool Running = false;
  std::vector<std::string> Errors;
  void RunEffect() override {
    ++Runs;
    if (Editor && Model->StageEditMode) Editor->PrepareStageRun(true, false);
  }
  void EffectSelected() override { ++Selections; }
  bool FilterRunning() const override { return Running; }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
};

const std::string kBlur = "Gaussian Blur=Slider6=20,Variant=11";
const std::string kMosaic = "Mosaic=Slider7=30,Variant=22";
const std::string kSwizzle = "Swizzle=Slider9=40,Variant=33";
const std::string kSeamless = "MS=CheckBox7=1,Slider80=5";

// The first main seed from which Random's draw of a seed satisfies `wanted`.
uint32_t MainSeedWhoseDraw(const std::function<bool(int32_t)>& wanted) {
  for (uint32_t mainSeed = 1;; ++mainSeed) {
    TRandomLcg g{mainSeed};
    if (wanted(static_cast<int32_t>(g.Next(10000)))) return mainSeed;
  }
}

class StageEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    model.StageEditMode = true;
    view.Model = &model;
    view.Editor = &editor;
    editor.OpenUndoStore(dir.Path);
  }
  // A list handed in, as a tool would install it.
  void HandIn(TStageLines lines) {
    list = std::move(lines);
    editor.InitFilterStages();
  }
  std::vector<std::string> Macros() const {
    std::vector<std::string> m;
    for (const TStageNode& n : editor.Nodes()) m.push_back(n.Macro);
    return m;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> m;
    for (const TStageNode& n : editor.Nodes()) m.push_back(n.Caption);
    return m;
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < editor.Count(); ++i)
      if (editor.Nodes()[i].Selected) rows.push_back(i);
    return rows;
  }
  // The user focuses and selects a row.
  void FocusRow(int row) {
    editor.ClearSelection();
    editor.SetFocused(row);
    editor.Select(row);
  }
  // The user clicks a stage's name: it is loaded, nothing runs.
  void ClickName(int row) {
    editor.SetFocused(row);
    editor.FocusedColumn = 1;
    editor.EditTreeClick(true);
  }

  test::TTempDir dir;
  TGalleryModel model;
  TTestView view;
  TStageLines list;
  TStageEditor editor{model, view, list};
};

TEST_F(StageEditor, TheTreeIsFilledFromTheListWithoutTheSeamlessLine) {
  HandIn({"\"" + kBlur + "\"", "*" + kMosaic, kSeamless, "", "Glass=\"cbg=Glass002\",Variant=4"});
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, "*" + kMosaic, "", "Glass=\"cbg=Glass002\",Variant=4"}));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Gaussian Blur", "Mosaic", "", "Glass"}));
  EXPECT_EQ(editor.Focused(), 0);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(editor.Nodes()[0].On());
  EXPECT_FALSE(editor.Nodes()[1].On());
  EXPECT_EQ(editor.SavedStageList.size(), 5u);
  // The list rebuilt from the stages keeps the seamless line last.
  editor.SetSourceList();
  EXPECT_EQ(list, (TStageLines{kBlur, "*" + kMosaic, "", "Glass=\"cbg=Glass002\",Variant=4", kSeamless}));
}

TEST_F(StageEditor, CaptionsAreDisplayNamesAndAQuotedSeamlessLineIsKept) {
  model.Translation = {"SFGaussian_Blur=Flou gaussien"};
  HandIn({kBlur, "\"MS=CheckBox7=0,Slider80=9\""});
  EXPECT_EQ(Captions(), std::vector<std::string>{"Flou gaussien"});
  editor.SetSourceList();
  EXPECT_EQ(list, (TStageLines{kBlur, "\"MS=CheckBox7=0,Slider80=9\""}));
}

TEST_F(StageEditor, NewStageTakesTheShownEffectAndRunsWithASnapshot) {
  HandIn({kBlur, kMosaic});
  model.EffectText = "Swizzle";
  model.Values.SetValue("Slider9", 40);
  model.Seeds.VariantSeed = 33;
  editor.btnNewClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kSwizzle, kMosaic}));
  EXPECT_EQ(editor.Focused(), 1);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(view.Runs, 1);
  EXPECT_EQ(list, (TStageLines{kBlur, kSwizzle, kMosaic}));
  editor.btnFUndoClick();
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic}));
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic}));
  editor.btnFRedoClick();
  EXPECT_EQ(list, (TStageLines{kBlur, kSwizzle, kMosaic}));
  EXPECT_TRUE(view.Errors.empty());
}

TEST_F(StageEditor, ANewStageWithoutAnEffectIsEmpty) {
  editor.btnNewClick();
  ASSERT_EQ(editor.Count(), 1);
  EXPECT_EQ(editor.Nodes()[0].Caption, "Empty");
  EXPECT_EQ(editor.Nodes()[0].Macro, "");
  EXPECT_EQ(list, TStageLines{""});
  // Rebuilt from the list it has no caption and is neither loaded nor toggled.
  editor.InitEditTree();
  EXPECT_EQ(editor.Nodes()[0].Caption, "");
  editor.FocusedColumn = 0;
  editor.EditTreeClick(true);
  EXPECT_EQ(editor.Nodes()[0].Macro, "");
}

TEST_F(StageEditor, DeleteRemovesTheFocusedOrTheSelectedStages) {
  HandIn({kBlur, kMosaic, kSwizzle, kSeamless});
  editor.SetFocused(2);
  editor.ClearSelection();
  editor.btnDeleteClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic}));
  EXPECT_EQ(editor.Focused(), 1);  // the stage before the deleted one
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic, kSeamless}));
  editor.btnFUndoClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic, kSwizzle}));
  // Selected stages go, the focus goes to the first.
  editor.SetFocused(2);
  editor.ClearSelection();
  editor.Select(0);
  editor.Select(2);
  editor.btnDeleteClick();
  EXPECT_EQ(Macros(), std::vector<std::string>{kMosaic});
  EXPECT_EQ(editor.Focused(), 0);
  // Every stage selected: the list is cleared, seamless line too.
  editor.Select(0);
  editor.btnDeleteClick();
  EXPECT_EQ(editor.Count(), 0);
  EXPECT_TRUE(list.empty());
  editor.btnFUndoClick();
  EXPECT_EQ(list, (TStageLines{kMosaic, kSeamless}));
  EXPECT_EQ(Macros(), std::vector<std::string>{kMosaic});
}

TEST_F(StageEditor, DeletingTheLastStageRunsTheBareEffectOnce) {
  HandIn({kBlur});
  editor.ClearSelection();
  const int runs = view.Runs;
  editor.btnDeleteClick();
  EXPECT_EQ(editor.Count(), 0);
  EXPECT_EQ(editor.Focused(), -1);
  EXPECT_EQ(view.Runs, runs + 1);
  // On an empty tree the commands do nothing harmful.
  editor.btnUpClick();
  editor.btnDownClick();
  editor.mnCopyClick();
  EXPECT_TRUE(editor.Clipboard.empty());
  EXPECT_FALSE(editor.PasteEnabled());
  editor.mnPasteClick();
  EXPECT_EQ(editor.Count(), 0);
}

TEST_F(StageEditor, BringForwardAndUndoKeepTheFocusedRow) {
  HandIn({kBlur, kMosaic, kSwizzle});
  FocusRow(1);
  editor.btnUpClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kMosaic, kBlur, kSwizzle}));
  EXPECT_EQ(editor.Focused(), 0);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});  // the selection moved with the stage
  editor.btnFUndoClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic, kSwizzle}));
  EXPECT_EQ(editor.Focused(), 0);
  editor.btnDownClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kMosaic, kBlur, kSwizzle}));
  EXPECT_EQ(editor.Focused(), 1);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  editor.SetFocused(2);
  const int runs = view.Runs;
  editor.btnDownClick();  // no stage below: nothing happens
  EXPECT_EQ(view.Runs, runs);
}

TEST_F(StageEditor, AClickOnTheFirstColumnSwitchesTheStageAndRuns) {
  HandIn({kBlur, kMosaic});
  editor.SetFocused(1);
  editor.FocusedColumn = 0;
  const int runs = view.Runs;
  editor.EditTreeClick(true);
  EXPECT_EQ(editor.Nodes()[1].Macro, "*" + kMosaic);
  EXPECT_FALSE(editor.Nodes()[1].On());
  EXPECT_EQ(view.Runs, runs + 1);
  EXPECT_EQ(list[1], "*" + kMosaic);
  editor.EditTreeClick(true);
  EXPECT_EQ(editor.Nodes()[1].Macro, kMosaic);
  editor.btnFUndoClick();
  EXPECT_EQ(list[1], "*" + kMosaic);
}

TEST_F(StageEditor, AClickOnTheNameLoadsTheStageWithItsSeedAndDoesNotRun) {
  HandIn({kBlur, kMosaic});
  const int runs = view.Runs;
  ClickName(1);
  EXPECT_EQ(view.Runs, runs);
  EXPECT_EQ(model.EffectText, "Mosaic");
  EXPECT_EQ(model.Values.Value("Slider7"), 30);
  EXPECT_EQ(model.Seeds.VariantSeed, 22);
  EXPECT_FALSE(model.ControlsLoading());
  editor.EditTreeKeyUp();
  EXPECT_EQ(view.Runs, runs);
}

TEST_F(StageEditor, AMalformedStageIsReportedAndLoadsNothing) {
  HandIn({"Mosaic=Slider7=abc,Variant=22"});
  model.Values.SetValue("Slider7", 5);
  ClickName(0);
  ASSERT_EQ(view.Errors.size(), 1u);
  EXPECT_NE(view.Errors[0].find("abc"), std::string::npos);
  EXPECT_EQ(model.Values.Value("Slider7"), 5);
}

TEST_F(StageEditor, HideAllThenShowAllSwitchesEveryStageOn) {
  HandIn({kBlur, "*" + kMosaic});
  editor.mnHideAllClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{"*" + kBlur, "*" + kMosaic}));
  editor.mnShowAllClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic}));
}

TEST_F(StageEditor, CopyAndPasteOneStageAfterTheFocusedOne) {
  HandIn({kBlur, kMosaic, kSwizzle, kSeamless});
  editor.SetFocused(1);
  editor.ClearSelection();
  editor.Select(1);
  editor.mnCopyClick();
  EXPECT_EQ(editor.Clipboard, TStageLines{kMosaic});
  EXPECT_TRUE(editor.PasteEnabled());
  // The gallery is closed and opened again: the clipboard stays.
  editor.OpenUndoStore(dir.Path);
  editor.SetFocused(0);
  editor.mnPasteClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic, kMosaic, kSwizzle}));
  EXPECT_EQ(editor.Focused(), 0);
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic, kMosaic, kSwizzle, kSeamless}));
  editor.btnFUndoClick();
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic, kSwizzle, kSeamless}));
}

TEST_F(StageEditor, CopyAllTakesTheSeamlessLineWhichOnlyAnEmptyListKeeps) {
  HandIn({kBlur, kMosaic, kSeamless});
  editor.Select(0);
  editor.Select(1);
  editor.mnCopyClick();
  EXPECT_EQ(editor.Clipboard, (TStageLines{kBlur, kMosaic, kSeamless}));
  editor.SetFocused(1);
  editor.mnPasteClick();
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic, kBlur, kMosaic, kSeamless}));
  editor.mnClearClick();
  EXPECT_TRUE(list.empty());
  editor.mnPasteClick();
  EXPECT_EQ(list, (TStageLines{kBlur, kMosaic, kSeamless}));
  EXPECT_EQ(editor.Focused(), 0);
}

TEST_F(StageEditor, CutRemovesTheSelectedStages) {
  HandIn({kBlur, kMosaic, kSwizzle});
  editor.ClearSelection();
  editor.Select(1);
  editor.Select(2);
  editor.mnCutClick();
  EXPECT_EQ(editor.Clipboard, (TStageLines{kMosaic, kSwizzle}));
  EXPECT_EQ(Macros(), std::vector<std::string>{kBlur});
  EXPECT_EQ(editor.Focused(), 0);
  editor.Select(0);
  editor.mnCutClick();  // every stage selected: copy all, then clear
  EXPECT_EQ(editor.Clipboard, TStageLines{kBlur});
  EXPECT_EQ(editor.Count(), 0);
}

TEST_F(StageEditor, UndoAndRedoAreRefusedWhileARunIsInProgress) {
  HandIn({kBlur, kMosaic});
  editor.SetFocused(1);
  editor.btnUpClick();
  view.Running = true;
  editor.btnFUndoClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kMosaic, kBlur}));
  view.Running = false;
  editor.btnFUndoClick();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic}));
  EXPECT_TRUE(editor.UndoStore()->Modified());
}

TEST_F(StageEditor, ASnapshotThatCannotBeReadChangesNothing) {
  HandIn({kBlur, kMosaic});
  editor.SetFocused(1);
  editor.btnUpClick();
  // The snapshot on disk is replaced by one with more lines than the gallery reads.
  for (const auto& file : editor.UndoStore()->Snapshots())
    test::WriteBytes(file, std::string(kMaxStageLines + 1, '\n'));
  editor.btnFUndoClick();
  ASSERT_EQ(view.Errors.size(), 1u);
  EXPECT_EQ(Macros(), (std::vector<std::string>{kMosaic, kBlur}));
  EXPECT_EQ(list, (TStageLines{kMosaic, kBlur}));
}

TEST_F(StageEditor, SetNodeWritesThePageIntoTheFocusedStage) {
  HandIn({"*" + kMosaic});
  model.EffectText = "Mosaic";
  model.Values.SetValue("Slider7", 45);
  editor.SetNode();
  EXPECT_EQ(editor.Nodes()[0].Macro, "*Mosaic=Slider7=45,Variant=22");  // off, its own seed
  EXPECT_EQ(model.Seeds.VariantSeed, 22);
  model.Seeds.VariantSeed = 808;
  editor.SetNode(808);
  EXPECT_EQ(editor.Nodes()[0].Macro, "*Mosaic=Slider7=45,Variant=808");
  // A new seed of 0 is a seed like any other.
  model.Seeds.VariantSeed = 0;
  editor.SetNode(0);
  EXPECT_EQ(editor.Nodes()[0].Macro, "*Mosaic=Slider7=45,Variant=0");
  // A stage without a seed gets a new one from the main generator.
  HandIn({"Mosaic=Slider7=1,"});
  MainSeed() = 5;
  const int32_t expected = [] {
    TRandomLcg g{5};
    return static_cast<int32_t>(g.Next(10000));
  }();
  editor.SetNode();
  EXPECT_EQ(model.Seeds.VariantSeed, expected);
}

// A page that shows no effect of the list (the effect box empty, or naming an
// effect this list does not have) cannot stand for the focused stage: SetNode
// leaves the stage's effect and values as they were.
TEST_F(StageEditor, SetNodeLeavesTheStageAloneWhenThePageShowsNoEffect) {
  model.Translation = {"SFMosaic=Mosa\u00EFque"};
  for (const char* shown : {"", "Unknown Effect"}) {
    SCOPED_TRACE(shown);
    HandIn({kBlur, kMosaic});
    editor.SetFocused(1);
    model.EffectText = shown;
    model.Values.SetValue("Slider7", 45);
    editor.SetNode();
    EXPECT_EQ(Macros(), (std::vector<std::string>{kBlur, kMosaic}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Gaussian Blur", "Mosa\u00EFque"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(model.Seeds.VariantSeed, 22);  // the stage's own seed, as always
  }
  // Its display name writes the page into it.
  model.EffectText = "Mosa\u00EFque";
  editor.SetNode();
  EXPECT_EQ(editor.Nodes()[1].Macro, "Mosaic=Slider7=45,Variant=22");
}

TEST_F(StageEditor, ATranslatedGradientStageKeepsItsGradient) {
  model.Translation = {"SFCellular_2=Cellulaire 2"};
  HandIn({"Cellular 2=Variant=1"});
  EXPECT_EQ(editor.Nodes()[0].Caption, "Cellulaire 2");
  model.EffectText = "Cellulaire 2";
  editor.SetNode();
  EXPECT_EQ(editor.Nodes()[0].Macro.rfind("Cellular 2=", 0), 0u);
  EXPECT_NE(editor.Nodes()[0].Macro.find("GradientEditor1=" + std::string(kGradientDefault1) + ","),
            std::string::npos);
}

TEST_F(StageEditor, RefreshFilterPutsTheFocusedStageBackWithoutItsSeed) {
  HandIn({kMosaic});
  model.Values.SetValue("Slider7", 3);
  model.Seeds.VariantSeed = 1;
  editor.RefreshFilter();
  EXPECT_EQ(model.Values.Value("Slider7"), 30);
  EXPECT_EQ(model.Seeds.VariantSeed, 1);
  model.StageEditMode = false;
  model.Values.SetValue("Slider7", 3);
  editor.RefreshFilter();
  EXPECT_EQ(model.Values.Value("Slider7"), 3);
}

TEST_F(StageEditor, RandomGivesTheFocusedStageANewSeed) {
  HandIn({kMosaic});
  model.EffectText = "Mosaic";
  model.Seeds.StageSeedFactor = 2000;
  MainSeed() = 9;
  editor.btnRandomClick();
  const int32_t s = model.Seeds.VariantSeed;
  EXPECT_EQ(editor.Nodes()[0].Macro, "Mosaic=Slider7=10,Variant=" + std::to_string(s));
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 10000);
}

TEST_F(StageEditor, RandomSeedsTheFiltersWithTheWholeNumberProduct) {
  // A draw where the rules part: s x 9 / 1000 ends in exactly .5, which the
  // macro's double-precision scale misses.
  const uint32_t mainSeed = MainSeedWhoseDraw([](int32_t s) { return RandomSeedOf(s, 9) != FilterSeedOf(s, 9); });
  HandIn({kMosaic});
  model.EffectText = "Mosaic";
  model.Seeds.StageSeedFactor = 9;
  MainSeed() = mainSeed;
  editor.btnRandomClick();
  const int32_t s = model.Seeds.VariantSeed;
  // The filters' seed, then the noise reseeded from it.
  const uint32_t after = FilterSeed();
  FilterSeed() = RandomSeedOf(s, 9);
  ReseedFilterNoise();
  EXPECT_EQ(after, FilterSeed()) << "seed " << s;
  EXPECT_EQ(editor.Nodes()[0].Macro, "Mosaic=Slider7=10,Variant=" + std::to_string(s));
}

// Every click of "Random" shows another pattern, also where the first draw
// would give the cell patterns' noise variant (one of 50) that is in use.
TEST_F(StageEditor, RandomAlwaysGivesAnotherPattern) {
  const auto noiseOf = [](int32_t variant) { return NoiseOffsetOf(FilterSeedOf(variant, 1000)); };
  const uint32_t mainSeed = MainSeedWhoseDraw([&](int32_t s) { return s != 22 && noiseOf(s) == noiseOf(22); });
  HandIn({kMosaic});
  model.EffectText = "Mosaic";
  model.Seeds.StageSeedFactor = 1000;
  MainSeed() = mainSeed;
  editor.btnRandomClick();
  const int32_t s = model.Seeds.VariantSeed;
  EXPECT_NE(noiseOf(s), noiseOf(22)) << "variant " << s;
  // One draw, as every click makes: the main sequence goes on as before.
  TRandomLcg once{mainSeed};
  once.Step();
  EXPECT_EQ(MainSeed(), once.Seed);
  EXPECT_EQ(NoiseOffset(), noiseOf(s));
  EXPECT_EQ(editor.Nodes()[0].Macro, "Mosaic=Slider7=10,Variant=" + std::to_string(s));

  // A factor of 0 gives every variant the same seed: the click still ends.
  model.Seeds.StageSeedFactor = 0;
  editor.btnRandomClick();
  EXPECT_EQ(view.Runs, 2);

  // Outside the stage editor the seed comes from the clock.
  model.StageEditMode = false;
  for (int click = 0; click < 300; ++click) {
    const int32_t before = NoiseOffset();
    editor.btnRandomClick();
    ASSERT_NE(NoiseOffset(), before) << "click " << click;
  }
}

TEST_F(StageEditor, TheSeamlessOptionIsWrittenAndKept) {
  HandIn({kBlur, "\"MS=CheckBox7=0,Slider80=9\""});
  model.Values.SetValue("CheckBox7", 1);
  model.Values.SetValue("Slider80", 6);
  editor.SetMSValue();
  EXPECT_EQ(list, (TStageLines{kBlur, "MS=CheckBox7=1,Slider80=6"}));
  {
    TControlsLoadingScope loading(model);
    model.Values.SetValue("Slider80", 7);
    editor.SetMSValue();  // values loading: nothing written
  }
  EXPECT_EQ(list[1], "MS=CheckBox7=1,Slider80=6");
  model.SaveMSValue();
  model.MacroToFilter("MS=CheckBox7=0,Slider80=2", true, nullptr);
  model.RestoreMSValue();
  EXPECT_EQ(model.Values.Value("CheckBox7"), 1);
  EXPECT_EQ(model.Values.Value("Slider80"), 7);
  TStageLines plain = {kBlur};
  SetMSValue(plain, false, 5);
  EXPECT_EQ(plain, (TStageLines{kBlur, "MS=CheckBox7=0,Slider80=5"}));
}

TEST_F(StageEditor, CancelPutsTheHandedInListBack) {
  HandIn({kBlur});
  editor.btnNewClick();
  editor.RestoreSavedStageList();
  EXPECT_EQ(list, TStageLines{kBlur});
  editor.SavedStageList.clear();
  list = {kMosaic};
  editor.RestoreSavedStageList();
  EXPECT_EQ(list, TStageLines{kMosaic});
}

class ToolPaletteStages : public StageEditor {
 protected:
  void SetUp() override {
    StageEditor::SetUp();
    SetParametersForm(&parameters);
    ResetTextureState();
    SetPropertiesForm(&form);
    WriteFileAtomic(dir / "presets.cfg", "[1]\r\nP1=2000\r\nP2=3000\r\n");
    form.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
  }
  void TearDown() override {
    SetPropertiesForm(nullptr);
    SetParametersForm(nullptr);
    ResetTextureState();
  }
  // A tool of the palette; its stage lines are what its tool file holds.
  void Choose(int32_t code, const std::string& family, TStageLines stages) {
    TTextureState& t = TextureState();
    t.CurrentTextureCode = code;
    t.FamilyText = family;
    t.PresetText = "1";
    list = std::move(stages);
  }
  TPropertiesForm form;
  TParametersFormState parameters;
};

TEST_F(ToolPaletteStages, AFamily44ToolFillsTheTreeAndScalesItsSeeds) {
  HandIn({kBlur});
  Choose(44001, "044", {kMosaic, kSwizzle});
  editor.PasteFromToolPalette();
  EXPECT_EQ(Macros(), (std::vector<std::string>{kMosaic, kSwizzle}));
  EXPECT_EQ(model.Seeds.StageSeedFactor, 2000);
  EXPECT_EQ(editor.ToolCodeAtShow, 44001);
  EXPECT_EQ(TextureState().FamilyText, "044");
  EXPECT_EQ(editor.UndoStore()->Snapshots().size(), 1u);  // taken before the tool's list came in
}

TEST_F(ToolPaletteStages, AFamily43ToolTakesItsSecondParameter) {
  Choose(43001, "043", {kMosaic});
  editor.PasteFromToolPalette();
  EXPECT_EQ(model.Seeds.StageSeedFactor, 3000);
}

TEST_F(ToolPaletteStages, SavingAToolSettingStoresPresetZeroAndRecomposesTheCode) {
  WriteFileAtomic(dir / "presets.cfg", "[1]\r\nP1=0\r\nP2=3000\r\n\r\n[2]\r\nP1=2500\r\n");
  model.Values.SetValue("CheckBox7", 1);
  model.Values.SetValue("Slider80", 6);
  Choose(120044001, "044", {kMosaic});  // 0120044001: MAP 120, family 044, preset 1
  ASSERT_TRUE(ValidateTextureCode());
  editor.SaveToolSetting();
  EXPECT_EQ(TextureState().CurrentTextureCode, 120044000);  // 0120044000: MAP tens kept, variation 0
  EXPECT_EQ(TextureState().PresetText, "0");
  EXPECT_EQ(ParametersForm().SettingP.P1, 1000);  // a family-44 seed factor is never 0
  form.ReadParams("0");
  EXPECT_EQ(CurrentSetting().P1, 1000);
  EXPECT_EQ(list.back(), MakeSeamlessLine(true, 6));
}

TEST_F(ToolPaletteStages, TheEffectBoxSwitchesAToolBetweenTheGalleryFamilies) {
  WriteFileAtomic(dir / "presets.cfg", "[1]\r\nP1=18\r\nP2=2000\r\nP3=18\r\n");
  Choose(43001, "043", {kMosaic});
  ASSERT_TRUE(ValidateTextureCode());
  editor.CBEffectClick(false);  // already family 43: nothing
  EXPECT_EQ(TextureState().CurrentTextureCode, 43001);
  editor.CBEffectClick(true);
  EXPECT_EQ(TextureState().FamilyText, "044");
  EXPECT_EQ(TextureState().CurrentTextureCode, 44000);
  EXPECT_EQ(ParametersForm().SettingP.P1, 2000);
  EXPECT_EQ(ParametersForm().SettingP.P2, 0);
  EXPECT_EQ(ParametersForm().SettingP.P3, 0);
  editor.CBEffectClick(false);  // back: preset "0" now holds the family-44 record
  EXPECT_EQ(TextureState().FamilyText, "043");
  EXPECT_EQ(TextureState().CurrentTextureCode, 43000);
  EXPECT_EQ(ParametersForm().SettingP.P1, 18);
  EXPECT_EQ(ParametersForm().SettingP.P2, 2000);
  EXPECT_EQ(ParametersForm().SettingP.P3, 18);
}

// The code the gallery recomposes for the tool it holds is no new tool for
// its palette watch; a tool chosen in the palette and not yet taken still is.
TEST_F(ToolPaletteStages, TheWatchTakesNoToolTheGalleryRecomposed) {
  WriteFileAtomic(dir / "presets.cfg", "[1]\r\nP1=18\r\nP2=2000\r\nP3=18\r\n");
  const std::pair<const char*, std::function<void()>> recompose[] = {
      {"Add", [this] { editor.SaveToolSetting(); }},
      {"Effect checked", [this] { editor.CBEffectClick(true); }},
  };
  for (const auto& [what, command] : recompose)
    for (const bool chosenMeanwhile : {false, true}) {
      SCOPED_TRACE(std::string(what) + (chosenMeanwhile ? ", a palette tool not yet taken" : ""));
      Choose(43001, "043", {kMosaic});
      ASSERT_TRUE(ValidateTextureCode());
      editor.ToolCodeAtShow = chosenMeanwhile ? 12001 : 43001;
      command();
      ASSERT_NE(TextureState().CurrentTextureCode, 43001);
      EXPECT_EQ(editor.ToolCodeAtShow, chosenMeanwhile ? 12001 : TextureState().CurrentTextureCode);
    }
}

TEST_F(ToolPaletteStages, AnotherFamilyChangesNothingInTheTree) {
  HandIn({kBlur});
  Choose(12001, "012", {kBlur});
  editor.PasteFromToolPalette();
  EXPECT_EQ(Macros(), std::vector<std::string>{kBlur});
  EXPECT_EQ(model.Seeds.StageSeedFactor, 1000);
  Choose(-1, "044", {kMosaic});
  editor.PasteFromToolPalette();
  EXPECT_EQ(Macros(), std::vector<std::string>{kBlur});
}

}  // namespace
}  // namespace qtx
