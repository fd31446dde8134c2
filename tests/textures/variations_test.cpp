#include "textures/variations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "textures/light_direction.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "hosts/test_hosts.h"

namespace qtx {
namespace {

using test::TTempDir;

// Seeds whose next step gives the largest draw (n - 1), the smallest (0) and
// the middle one (n / 2).
constexpr uint32_t kSeedHigh = 1298181734u;
constexpr uint32_t kSeedZero = 0u;
constexpr uint32_t kSeedHalf = 2796574515u;

TEST(Mutation, FollowsTheLevelAndTheRoundingOfTheRange) {
  struct TCase {
    double v;
    int level;
    bool p;
    uint32_t seed;
    double expected;
    int draws;
  };
  const TCase cases[] = {
      {3, 20, false, kSeedHigh, 5, 1},       // MainRandom(6)
      {3, 20, false, kSeedZero, 1, 1},       // a draw of 0 becomes 1
      {0.5, 20, false, kSeedHigh, 0.99, 1},  // MainRandom(100) / 100
      {0.5, 20, false, kSeedHalf, 0.5, 1},
      {0.5, 20, false, kSeedZero, 1, 1},     // the integer 1, not 0.01
      {1, 20, false, kSeedHigh, 1.99, 1},    // 1 takes the hundredths rule
      {1.5, 5, false, kSeedHigh, 1, 1},      // MainRandom(1) = 0 -> 1
      {2, 5, false, kSeedHigh, 1, 1},
      {5, 5, false, kSeedHigh, 1, 1},        // Round(2.5) = 2: halves to even
      {7, 5, false, kSeedHigh, 3, 1},        // Round(3.5) = 4
      {4, 35, false, kSeedHigh, 13, 1},      // Round(14) = 14
      {0, 20, false, kSeedHigh, 0, 0},       // 0 stays, nothing drawn
      {0, 20, true, kSeedHigh, 0, 0},
      {18, 20, false, kSeedHigh, 35, 1},     // the MAP part mutates 18
      {18, 20, true, kSeedHigh, 18, 0},      // the P part keeps 18 and 50
      {50, 35, true, kSeedHigh, 50, 0},
      {4, 20, true, kSeedHigh, 7, 1},
      {0.25, 20, true, kSeedHalf, 0.25, 1},  // MainRandom(50) = 25
      {-3, 20, false, kSeedHigh, -5, 1},     // a negative value keeps its sign
      {-0.5, 20, true, kSeedZero, -1, 1},
  };
  for (const TCase& c : cases) {
    MainSeed() = c.seed;
    const float x = static_cast<float>(c.level) / 10.0f;
    const double got = c.p ? MutateParameterP(c.v, x) : MutateParameter(c.v, x);
    EXPECT_DOUBLE_EQ(got, c.expected) << c.v << " at level " << c.level << (c.p ? " (P)" : " (MAP)");
    TRandomLcg ref{c.seed};
    for (int i = 0; i < c.draws; ++i) ref.Step();
    EXPECT_EQ(MainSeed(), ref.Seed) << c.v << ": the number of draws";
  }
}

// A document for the driver (previews need one open) and nothing more.
class TVariationsTestHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

class TNamesHost : public test::TTestVariationsHost {
 public:
  std::vector<std::string> ColorMapPresetNames() override { return Names; }
  void PopupEngageClick() override {
    ++Engaged;
    EngagedCode = TextureState().CurrentTextureCode;
    EngagedIntoDocument = TextureState().GenerateIntoDocument;
  }
  void PopupParametersClick() override { ParametersCode = TextureState().CurrentTextureCode; }
  // The palette's Variations with the window active renews the window.
  void PopupVariationsClick() override {
    if (Model) Model->RefreshVariationsForm();
  }
  void ClearShortcutKey() override { ++ShortcutClears; }
  TVariationsModel* Model = nullptr;
  std::vector<std::string> Names = {"Fire1", "Water1", "Gold1"};
  int Engaged = 0;
  int32_t EngagedCode = 0;
  bool EngagedIntoDocument = false;
  int32_t ParametersCode = 0;
  int ShortcutClears = 0;
};

// A P recipe: its preset, the MAP, the end of the drawing.
void TileRecipe(const std::string& section) {
  PropertiesForm().ReadParams(section);
  DrawTextureMap(CurrentSetting().Map);
  Cal().EndDraw();
}

constexpr int32_t kBaseCode = 310001012;  // MAP 310, family 1, preset "12"

class Variations : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    ResetProgramState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    WriteFileAtomic(dir / "presets.cfg",
                    "[Default]\nP1=0\n\n"
                    "[12]\nP1=4\nP2=18\nP3=50\nP4=0.25\nCl1=255\nCl2=65280\nGS=3\nMap=abc\nR1=10\nR2=30\nR3=90\n\n"
                    "[MAP310]\nP1=2\nP2=0.25\nP3=1\nP4=18\nP5=40\nP6=2\nP7=0.25\nP8=2\nP9=0.5\n"
                    "Cl1=8421376\nCl2=65535\nGS=1\n");
    std::filesystem::create_directories(dir / "user");
    store.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
    SetTextureGenerationHost(&host);
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(200, 150);
    doc->Background.Clear(0xFF204060u);
    host.Doc = doc.get();
    RegisterTextureRecipe(1, TileRecipe);
    SetVariationsHost(&names);
    model = std::make_unique<TVariationsModel>();
    names.Model = model.get();
    model->OnEnable = [this](bool on) { enabled = on; };
  }
  void TearDown() override {
    model.reset();
    SetVariationsHost(nullptr);
    RegisterTextureRecipe(1, {});
    SetTextureGenerationHost(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
    ResetProgramState();
  }
  // The window opened on `code` and activated: the first batch.
  void Open(int32_t code, uint32_t seed) {
    TextureState().CurrentTextureCode = code;
    model->FormShow();
    MainSeed() = seed;
    model->FormActivate();
  }
  TSetting Section(const std::string& name) {
    store.ReadParams(name);
    return CurrentSetting();
  }

  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TVariationsTestHost host;
  TNamesHost names;
  std::unique_ptr<TDocument> doc;
  std::unique_ptr<TVariationsModel> model;
  bool enabled = true;
};

void ExpectSameExceptP(const TSetting& a, const TSetting& b, const std::string& what) {
  EXPECT_EQ(a.Cl1, b.Cl1) << what;
  EXPECT_EQ(a.Cl2, b.Cl2) << what;
  EXPECT_EQ(a.Cl3, b.Cl3) << what;
  EXPECT_EQ(a.Cl4, b.Cl4) << what;
  EXPECT_EQ(a.GradientStyle, b.GradientStyle) << what;
  EXPECT_EQ(a.Map, b.Map) << what;
  EXPECT_DOUBLE_EQ(a.R1, b.R1) << what;
  EXPECT_DOUBLE_EQ(a.R2, b.R2) << what;
  EXPECT_DOUBLE_EQ(a.R3, b.R3) << what;
}

TEST_F(Variations, ABatchWritesTheMutatedRecordsFromTheSeedMapDrawsFirst) {
  const std::string shipped = test::ReadBytes(dir / "presets.cfg");
  Open(kBaseCode, 12345u);
  const TSetting baseP = Section("12");
  const TSetting baseMap = Section("MAP310");

  // The expected draws: tiles 1..8 of the MAP part (P1..P9 each), then tiles
  // 1..8 of the P part, continuing one sequence from the seed.
  TRandomLcg ref{12345u};
  auto draw = [&](double v, bool p) -> double {
    if (v == 0 || (p && (v == 18 || v == 50))) return v;
    const double r = v > 1 ? double(ref.Next(uint32_t(Round(v * 2)))) : ref.Next(uint32_t(Round(v * 200))) / 100.0;
    return r == 0 ? 1 : r;
  };
  for (int k = 1; k <= 8; ++k) {
    const TSetting m = Section("MAP" + std::to_string(k));
    for (int p = 1; p <= 9; ++p)
      EXPECT_DOUBLE_EQ(m.P(p), draw(baseMap.P(p), false)) << "MAP" << k << " P" << p;
    ExpectSameExceptP(m, baseMap, "MAP" + std::to_string(k));
  }
  for (int k = 1; k <= 8; ++k) {
    const TSetting s = Section(std::to_string(k));
    for (int p = 1; p <= 9; ++p) EXPECT_DOUBLE_EQ(s.P(p), draw(baseP.P(p), true)) << k << " P" << p;
    EXPECT_DOUBLE_EQ(s.P2, 18);
    EXPECT_DOUBLE_EQ(s.P3, 50);
    ExpectSameExceptP(s, baseP, std::to_string(k));
  }
  // The centre holds the base unmutated.
  for (int p = 1; p <= 9; ++p) {
    EXPECT_DOUBLE_EQ(Section("9").P(p), baseP.P(p));
    EXPECT_DOUBLE_EQ(Section("MAP9").P(p), baseMap.P(p));
  }
  // The shipped store is only read.
  EXPECT_EQ(test::ReadBytes(dir / "presets.cfg"), shipped);
}

TEST_F(Variations, TilesCarryTheirDigitAndPreviewsLeaveTheDocumentAlone) {
  Open(kBaseCode, 7u);
  const int32_t expected[9] = {311001001, 312001002, 313001003, 314001004, 315001005,
                               316001006, 317001007, 318001008, 319001009};
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(model->Tag(k), expected[k - 1]) << k;
    EXPECT_EQ(model->Tile(k).Width(), kVariationPreviewSize);
    EXPECT_EQ(model->Tile(k).Height(), kVariationPreviewSize);
  }
  EXPECT_FALSE(model->Tile(9).Empty());
  // After the batch: the centre is the current and selected code, red.
  EXPECT_EQ(TextureState().CurrentTextureCode, model->Tag(9));
  EXPECT_EQ(model->SelectedVariation, model->Tag(9));
  EXPECT_TRUE(model->TileSelected(9));
  EXPECT_FALSE(model->TileSelected(1));
  EXPECT_TRUE(TextureState().GenerateIntoDocument);
  EXPECT_TRUE(TextureState().VariationsActive);
  EXPECT_FALSE(model->VariationsBusy);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_FALSE(doc->UndoRedo().CanUndo());
  // Close: the opened code and the engine's preview size come back.
  model->FormClose();
  EXPECT_EQ(TextureState().CurrentTextureCode, kBaseCode);
  EXPECT_FALSE(TextureState().VariationsActive);
  EXPECT_EQ(cal.Prima.Width(), 256);
}

// The nine previews are one piece of work for the progress bar: their steps
// and pumps reach it, and it is run to its end once, after the last tile.
TEST_F(Variations, ABatchCompletesTheProgressBarOnce) {
  TextureState().CurrentTextureCode = kBaseCode;
  model->FormShow();
  int completionsAtTile9 = -1;
  RegisterTextureRecipe(1, [&](const std::string& section) {
    TileRecipe(section);
    if (TextureState().CurrentTextureCode == 319001009) completionsAtTile9 = progress.Completions;
  });
  model->SetVariations();
  EXPECT_EQ(completionsAtTile9, 0);
  EXPECT_EQ(progress.Completions, 1);
  EXPECT_GE(progress.Steps, 18);
  EXPECT_GT(progress.Pumps, 0);
  EXPECT_EQ(&Progress(), &progress);
  // A refused code draws nothing and leaves nothing to complete.
  progress.Completions = 0;
  TextureState().CurrentTextureCode = 512;
  model->FormShow();
  model->SetVariations();
  EXPECT_EQ(progress.Completions, 0);
  EXPECT_EQ(&Progress(), &progress);
}

TEST_F(Variations, TheColourMapFamilyDrawsAPresetNameAfterEachRecordsValues) {
  TextureState().CurrentTextureCode = 310998012;
  model->FormShow();
  MainSeed() = 99u;
  model->BuildVariationSettings();
  TRandomLcg ref{99u};
  for (int k = 1; k <= 8; ++k)
    for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
      const double v = Section("MAP310").P(p);
      if (v != 0) ref.Step();
    }
  for (int k = 1; k <= 8; ++k) {
    ref.Step();  // P1 (4); P2 = 18 and P3 = 50 draw nothing
    ref.Step();  // P4 (0.25)
    const std::string name = names.Names[ref.Next(3)];
    EXPECT_EQ(Section(std::to_string(k)).Map, name) << k;
  }
  EXPECT_EQ(Section("9").Map, "abc");
}

TEST_F(Variations, ARefusedCodeDrawsNothingAndLeavesNoWorkingSection) {
  Open(512, 1u);  // too small to be a texture code
  EXPECT_EQ(TextureState().CurrentTextureCode, 0);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(model->Tag(k), kNoVariationCode);
  EXPECT_FALSE(std::filesystem::exists(store.UserFile()));
  EXPECT_FALSE(model->VariationsBusy);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(TextureState().GenerateIntoDocument);
}

TEST_F(Variations, AFailedWriteStillEndsTheRound) {
  // The user's copy cannot be written: its folder is a file.
  std::filesystem::remove_all(dir / "user");
  WriteFileAtomic(dir / "user", "not a folder");
  TextureState().CurrentTextureCode = kBaseCode;
  model->FormShow();
  EXPECT_ANY_THROW(model->SetVariations());
  EXPECT_FALSE(model->VariationsBusy);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(TextureState().GenerateIntoDocument);
}

TEST_F(Variations, NewVariationsMakeTheChosenTileTheCentreAndCloseRestoresTheOpenedCode) {
  Open(kBaseCode, 4242u);
  const TSetting chosenP = Section("3");
  const TSetting chosenMap = Section("MAP3");
  model->ImageMouseDown(3);
  EXPECT_EQ(model->SelectedVariation, 313001003);
  EXPECT_EQ(TextureState().CurrentTextureCode, 313001003);

  model->VariationBisClick();
  EXPECT_TRUE(model->VariationsRefresh);
  for (int p = 1; p <= 9; ++p) {
    EXPECT_DOUBLE_EQ(Section("9").P(p), chosenP.P(p)) << p;
    EXPECT_DOUBLE_EQ(Section("MAP9").P(p), chosenMap.P(p)) << p;
  }
  EXPECT_EQ(model->Tag(9), 319001009);
  EXPECT_EQ(model->VariationsBaseCode, kBaseCode);
  EXPECT_TRUE(enabled);
  model->FormClose();
  EXPECT_EQ(TextureState().CurrentTextureCode, kBaseCode);
}

TEST_F(Variations, GenerateAndParametersHandTheSelectedTileToThePalette) {
  Open(kBaseCode, 5u);
  model->ImageMouseDown(6);
  model->btnEngageClick();
  EXPECT_EQ(names.Engaged, 1);
  EXPECT_EQ(names.EngagedCode, 316001006);
  EXPECT_TRUE(names.EngagedIntoDocument);
  EXPECT_FALSE(TextureState().KeepSeed);
  EXPECT_TRUE(enabled);

  model->ImageDblClick(2);
  EXPECT_EQ(names.EngagedCode, 312001002);

  model->ImageMouseDown(8);
  model->ParametersClick();
  EXPECT_EQ(names.ParametersCode, 318001008);
  EXPECT_TRUE(TextureState().ParametersFromVariations);
  EXPECT_FALSE(enabled);  // the parameters dialog enables the window when it closes
}

TEST_F(Variations, ABatchStartedWhileOneRunsDoesNothing) {
  TextureState().CurrentTextureCode = kBaseCode;
  model->FormShow();
  int nested = 0;
  RegisterTextureRecipe(1, [&](const std::string& section) {
    if (nested++ == 0) {
      model->SetVariations();
      model->VariationBisClick();
    }
    TileRecipe(section);
  });
  model->SetVariations();
  EXPECT_EQ(nested, 9);  // one generation per tile, none nested
  EXPECT_FALSE(model->VariationsBusy);
}

TEST(LightDirection, TheCaptionShowsTheAngleAndThePreviewFollowsTheAutoButton) {
  EXPECT_EQ(TLightDirectionModel::AngleCaption(90), "&Angle : 90\u00b0");
  EXPECT_EQ(TLightDirectionModel::AngleCaption(0), "&Angle : 0\u00b0");
  EXPECT_EQ(TLightDirectionModel::AngleCaption(360), "&Angle : 360\u00b0");

  struct TCase {
    bool autoPreview;
    int refreshes;
  };
  for (TCase c : {TCase{true, 4}, TCase{false, 1}}) {
    TLightDirectionModel m;
    int refreshes = 0;
    m.AutoPreview = [&] { return c.autoPreview; };
    m.RefreshPreview = [&] { ++refreshes; };
    // A drag from 0 to 180 passes 45, 90, 135 and 180, then is released.
    for (int a = kLightAngleStep; a <= 180; a += kLightAngleStep) m.SliderR3Change(a);
    m.SliderChanged();
    EXPECT_EQ(refreshes, c.refreshes) << (c.autoPreview ? "auto" : "manual");
  }
  // Without a parameters dialog nothing is refreshed and nothing fails.
  TLightDirectionModel alone;
  EXPECT_EQ(alone.SliderR3Change(45), "&Angle : 45\u00b0");
  alone.SliderChanged();
}

}  // namespace
}  // namespace qtx
