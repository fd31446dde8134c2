/*
 * Exercises the texture parameters dialog through its model, without real windows. A fixture
 * installs global state, a preset store in a temporary folder, small recipes and two fake hosts; a
 * test then opens the dialog on a texture code, moves controls or calls handlers, and reads the
 * results back from the working sections "0" and "MAP0", the gradient list and the shared texture
 * state. Codes split into three-digit groups from the right: 340501003 is map 340, family 501,
 * preset 3. The state is process-wide, so a test opens the dialog before touching controls, and
 * loops over cases close it before the next one.
 */
#include "textures/texture_parameters_model.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "engine/gradient_string.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

using test::TTempDir;

// The smallest P recipe: its preset, the MAP, a colour from P1 so that a
// parameter change shows in the pixels, the end of the drawing.
void MinimalRecipe(const std::string& section) {
  // ReadParams fills the shared current setting. P1 is copied out before the map is drawn, so
  // nothing DrawTextureMap does to that setting can alter the colour below.
  PropertiesForm().ReadParams(section);
  const double p1 = CurrentSetting().P1;
  DrawTextureMap(CurrentSetting().Map);
  // The lower bound of 1 keeps the bitmap from being empty when the requested size is zero.
  Cal().bmap.SetSize(std::max(1, TextureWidth()), std::max(1, TextureHeight()));
  // Green carries the low byte of P1 and blue a random draw, so both a parameter change and a new
  // seed reach the pixels. P1 = 10 gives green 0x0A.
  Cal().bmap.Clear(0xFF000000u | (uint32_t(int(p1) & 0xFF) << 8) | uint32_t(MainRandom(256)));
  Cal().EndDraw();
}

// What the dialog asks of the other windows, recorded; a pick is answered
// by `Pick` (a tool clicked in the palette) or by Esc when it is 0.
class TFakeHost : public test::TTestParametersDialogHost {
 public:
  // An empty Picture plays a cancelled file box: the answer is false and fileName is left alone.
  bool OpenPicture(std::string& fileName) override {
    if (Picture.empty()) return false;
    fileName = Picture;
    return true;
  }
  void ShowMessagePanel(const std::string& text) override { Panel.push_back(text); }
  void ShowInformation(const std::string& text) override { Information.push_back(text); }
  // Takes its snapshots before answering, because the model undoes the pick state once the wait is
  // over. It answers at once and calls done a single time instead of looping, so a condition that
  // is not met cannot hang the test.
  void WaitUntil(const std::function<bool()>& done) override {
    WasMixing = ParametersForm().FlagMix;
    ControlsDuringPick = Model->Controls.PickControlsEnabled;
    if (Pick != 0)
      TextureState().CurrentTextureCode = Pick;
    else
      Model->EscapeKey();
    Done = done();
  }
  // Returns at once and keeps the code that was current at the call. ShownWithCode therefore stays
  // 0 when the dialog was not shown again, provided the test reset it first.
  bool ShowDialog() override {
    ShownWithCode = TextureState().CurrentTextureCode;
    return false;
  }
  // The target flag has to be sampled during the call, since it is off again by the time
  // btnEditClick returns.
  void EditTextureFilter() override {
    ++FilterEdits;
    EditedIntoDocument = TextureState().GenerateIntoDocument;
  }
  int FilterEdits = 0;
  bool EditedIntoDocument = false;
  TParametersDialogModel* Model = nullptr;
  std::string Picture;
  int32_t Pick = 0;
  std::vector<std::string> Panel, Information;
  bool WasMixing = false, ControlsDuringPick = true, Done = false;
  int32_t ShownWithCode = 0;
};

class TDocHost : public test::TTestTextureGenerationHost {
 public:
  // The pointer is borrowed. A test that swaps in its own document must keep it alive as long as
  // the model may ask for it.
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

// Numbered sections are the P presets and MAPnnn sections the map presets; code 340001001 reads
// "1" and "MAP340". Which keys a section holds matters as much as their values, because they
// decide which sliders and colour buttons appear. Several values lie outside the dialog's limits,
// such as P3=500 in section 5 and P3=40 in section 3, and the tests rely on them being held.
constexpr const char* kPresets =
    "[Default]\nP1=0\n\n"
    "[1]\nP1=10\nP3=4\nP7=2\nCl1=255\nCl3=65280\nR1=-40\nR2=60\nR3=135\n\n"
    "[2]\nP1=0\n\n"
    "[3]\nP1=20\nP2=30\nP3=40\nGS=9\nMap=Sunset\n\n"
    "[4]\nMap=Missing\nP3=5\nGS=3\n\n"
    "[5]\nP1=3\nMap=\"a b.png\",c.png\nP2=7\nP3=500\nP4=18\nP5=1\nP6=10\nP7=18\n\n"
    "[MAP340]\nP2=8\nP9=0.5\nCl1=16711680\nCl2=255\nGS=54\n\n"
    "[MAP400]\nP1=1\nGS=10\n\n"
    "[MAP430]\nP1=1\nGS=13\n\n";

// Colours come first with alpha in the top byte, then one hexadecimal number per colour: 0, 5000
// and 10000. The opacity test depends on the middle stop having the colour part FFFF00.
constexpr const char* kSunset = "$FFFF8000$80FFFF00$FF800000,$0000$1388$2710";
constexpr const char* kGrey = "$FF000000$FFFFFFFF,$0000$2710";
// G0 is the line the dialog edits and must stay first, as the tests look at Lines[0]. Default is
// the gradient used when a preset names one that is not in the list.
const std::string kGradients = std::string("G0=$FFFF0000$FF0000FF,$0000$2710\r\n") + "Default=" + kGrey + "\r\n" +
                               "Sunset=" + kSunset + "\r\n";

class ParametersModel : public ::testing::Test {
 protected:
  // The order matters: the globals are installed and the files written before the store and the
  // model are handed the folder, and the generation host is in place before any test can open the
  // dialog and draw a preview.
  void SetUp() override {
    ResetTextureState();
    ProgramState().TiledViewShown = false;
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    SetParametersForm(&state);
    WriteFileAtomic(dir / "presets.cfg", kPresets);
    WriteFileAtomic(dir / "presetsgr.cfg", kGradients);
    std::filesystem::create_directories(dir / "user");
    // Only the folder of the second path is created here; the user file itself does not exist yet
    // when the store is set up.
    store.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
    for (int f : kFamilies) RegisterTextureRecipe(f, MinimalRecipe);
    // The generator draws previews only while a document is open.
    openDoc = std::make_unique<TDocument>(dir.Path);
    openDoc->Background.SetSize(40, 30);
    docHost.Doc = openDoc.get();
    SetTextureGenerationHost(&docHost);
    model.FormCreate(dir.Path);
    host.Model = &model;
    model.SetHost(&host);
  }
  // Runs while the fixture's members still exist, so none of the globals is left pointing at a
  // destroyed object when the next test starts.
  void TearDown() override {
    for (int f : kFamilies) RegisterTextureRecipe(f, {});
    SetTextureGenerationHost(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
  }
  // The tool palette opens the dialog on a code.
  void Open(int32_t code) {
    // The code must be set first, because the dialog builds its layout from it. When Open returns,
    // the preview has already replaced the code: after Open(340001001) the current one is
    // 340001000.
    TextureState().CurrentTextureCode = code;
    model.FormShow();
    model.FormActivate();
  }
  // Reading a section overwrites the shared current setting, so a test that wants to write a
  // record must fill CurrentSetting after its last call of this. The result is a copy and stays
  // valid.
  TSetting Section(const std::string& name) {
    PropertiesForm().ReadParams(name);
    return CurrentSetting();
  }
  // Families that get the minimal recipe in SetUp and lose it in TearDown. A new test that has to
  // draw another family needs it added here.
  static constexpr int kFamilies[] = {1, 5, 43, 501, 550, 995, 999};
  // Members are destroyed in reverse order, so the model goes first, while the host, state and
  // store it works with still exist, and the folder goes last.
  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TParametersFormState state;
  TDocHost docHost;
  std::unique_ptr<TDocument> openDoc;
  TFakeHost host;
  TParametersDialogModel model;
};

// ---------------------------------------------------------------- per-family set-up

struct TLayoutCase {
  // One row of expected controls. A range of -1 also occurs with the range bar enabled, so the two
  // columns are independent.
  int32_t code;
  bool adjust, clipart, panelTex, toolBar, toolBarEnabled, rangeBar, panelEdit;
  int modeWidth, modeMax, stripesMax, range, help;
  TParamPage page;
  bool generalTab, adjustmentTab, clipartTab;
};

TEST_F(ParametersModel, EachKindOfCodeGetsItsLayout) {
  // Both the map and the family decide. In 430001001 the map 430 limits Mode to 0..11 and gives
  // the range bar a range of 300; in 340501003 the family 501 shows the texture panel, hides the
  // adjustment tab and limits Mode to 5, although map 340 alone allows 42.
  const TLayoutCase cases[] = {
      // code       adj    clip   tex    bar    barOn  range  edit  width max str range help
      {1001,       true,  false, false, false, true,  false, false, 345, 42, 30, -1, 1013, TParamPage::General, true, true, false},
      {400001001,  true,  false, false, true,  false, true,  false, 345, 42, 30, -1, 1013, TParamPage::General, true, true, false},
      {430001001,  true,  false, false, false, true,  true,  false, 369, 11, 30, 300, 1013, TParamPage::General, true, true, false},
      {340001001,  true,  false, false, true,  true,  true,  false, 345, 42, 30, -1, 1013, TParamPage::General, true, true, false},
      {340043001,  true,  false, false, true,  true,  true,  true,  345, 42, 30, -1, 1013, TParamPage::General, true, true, false},
      {340999001,  true,  false, false, true,  true,  true,  false, 345, 42, 30, -1, 1013, TParamPage::General, true, true, false},
      {340501003,  false, false, true,  false, true,  false, false, 369, 5,  30, -1, 1018, TParamPage::General, true, false, false},
      {340550003,  false, false, true,  false, true,  false, false, 369, 11, 10, -1, 1018, TParamPage::General, true, false, false},
      {995005,     false, true,  true,  false, true,  false, false, 345, 42, 30, -1, 1034, TParamPage::Clipart, false, false, true},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.code);
    Open(c.code);
    const TParametersControls& k = model.Controls;
    EXPECT_EQ(model.FlagAdjust, c.adjust);
    EXPECT_EQ(state.FlagAdjust, c.adjust);
    EXPECT_EQ(model.FlagClipart, c.clipart);
    EXPECT_EQ(k.PanelTexVisible, c.panelTex);
    EXPECT_EQ(k.BtnLoadGradEnabled, !c.panelTex);
    // The clipart row's tool bar, Mode and edit panel columns are not compared, so their values
    // there mean nothing.
    if (!c.clipart) {
      EXPECT_EQ(k.ToolBarVisible, c.toolBar);
      EXPECT_EQ(k.ToolBarEnabled, c.toolBarEnabled);
      EXPECT_EQ(k.ModeEnabled, c.toolBarEnabled);
      EXPECT_EQ(k.ModeWidth, c.modeWidth);
      EXPECT_EQ(k.ModeMax, c.modeMax);
      EXPECT_EQ(k.PanelEditVisible, c.panelEdit);
    }
    EXPECT_EQ(k.StripesMax, c.stripesMax);
    EXPECT_EQ(k.RangeBarEnabled, c.rangeBar);
    EXPECT_EQ(k.RangeBarRange, c.range);
    EXPECT_EQ(k.HelpContext, c.help);
    EXPECT_EQ(k.ActivePage, c.page);
    EXPECT_EQ(k.GeneralTabVisible, c.generalTab);
    EXPECT_EQ(k.AdjustmentTabVisible, c.adjustmentTab);
    EXPECT_EQ(k.ClipartTabVisible, c.clipartTab);
    model.FormClose();
  }
}

TEST_F(ParametersModel, SlidersColoursAndRowsFollowTheRecords) {
  Open(340001001);  // P "1": P1, P3, P7, colours 1 and 3; MAP340: P2, P9, colours 1 and 2
  const TParametersControls& k = model.Controls;
  const std::array<bool, 9> p = {true, false, true, false, false, false, true, false, false};
  const std::array<bool, 9> map = {false, true, false, false, false, false, false, false, true};
  // Rows 1, 2, 3, 7 and 9 follow from the two lists above, since a row is shared by the P and the
  // MAP slider of that number. Rows 4 and 5 are expected too, though neither record has a P4 or
  // P5.
  const std::array<bool, 9> rows = {true, true, true, true, true, false, true, false, true};
  EXPECT_EQ(k.PVisible, p);
  EXPECT_EQ(k.MAPVisible, map);
  EXPECT_EQ(k.RowVisible, rows);
  EXPECT_TRUE(k.R1Enabled);
  EXPECT_EQ(k.SliderR1, -40);
  EXPECT_EQ(k.SliderR2, 60);
  EXPECT_EQ(k.SliderR3, 135);
  EXPECT_TRUE(k.R2Enabled);
  EXPECT_EQ(k.PClEnabled, (std::array<bool, 4>{true, false, true, false}));
  EXPECT_EQ(k.MapClEnabled, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(k.MapCl[0], 16711680);
  EXPECT_EQ(k.Mode, 42);  // MAP style 54 is the last Mode position
  // The caption counts from 1 while the slider counts from 0, hence 43 for position 42.
  EXPECT_EQ(model.ModeCaption(), "&Mode : 43");
  EXPECT_EQ(model.ReliefCaption(1), "R&elief : -40 %");
  // Labels run from 1 to 18 over two blocks of nine: 1 is B1 and 18 is A9. The percentage is the
  // slider position, which is 0 in a freshly opened dialog whatever the preset's value.
  EXPECT_EQ(model.LabelCaption(1), "Modify parameter B1  : 0 %");
  EXPECT_EQ(model.LabelCaption(18), "Modify parameter A9  : 0 %");
  model.FormClose();

  // A preset without parameters: no P sliders, relief off, no selected colour button.
  Open(340001002);
  // Section 2 does hold P1, but as 0, and a parameter of zero gets no slider.
  EXPECT_EQ(model.Controls.PVisible, (std::array<bool, 9>{}));
  EXPECT_FALSE(model.Controls.R1Enabled);
  EXPECT_FALSE(model.Controls.R2Enabled);
  EXPECT_TRUE(model.SelectedColorButton.empty());
  model.FormClose();

  // A MAP style outside the Mode list puts the Mode slider at 0.
  Open(400001001);
  // MAP400 has style 10, which no Mode position stands for.
  EXPECT_EQ(model.Controls.Mode, 0);
}

TEST_F(ParametersModel, GradientCodesHoldStripesAndModeToTheirRanges) {
  // Family 501 holds stripes to 30 and Mode to 5, so P3 40 and GS 9 become 30 and 5. Family 550
  // holds them to 10 and 11, so the same preset gives 10 and 9. Preset 4 lies within the limits
  // and passes unchanged.
  struct {
    int32_t code;
    int stripes, mode;
    std::string gradient;
  } cases[] = {
      {340501003, 30, 5, kSunset},  // P3 40, GS 9, "Sunset"
      {340550003, 10, 9, kSunset},
      {340501004, 5, 3, kGrey},  // a name not in the list: "Default"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Open(c.code);
    EXPECT_EQ(model.Controls.Stripes, c.stripes);
    EXPECT_EQ(model.Controls.Mode, c.mode);
    // 50 is the neutral position of these two sliders: the loaded P1 and P2 are kept as they are.
    EXPECT_EQ(model.Controls.Smooth, 50);
    EXPECT_EQ(model.Controls.Twist, 50);
    EXPECT_EQ(model.Controls.Transparence, 100);
    EXPECT_EQ(model.InitialGradientLine, "G0=" + c.gradient);
    EXPECT_EQ(state.GradientEditor.SelectedIndex(), 0);
    // The edited record carries the held values.
    const TSetting p = Section("0");
    EXPECT_EQ(p.P3, c.stripes);
    EXPECT_EQ(int(p.GradientStyle), c.mode);
    // The working record names the editable line G0 instead of the preset's "Sunset", so edits to
    // the gradient do not touch the named one.
    EXPECT_EQ(p.Map, "G0");
    model.FormClose();
  }
}

TEST_F(ParametersModel, ClipartCodeLimitsItsRecordAndReadsItsList) {
  Open(995005);
  const TParametersControls& k = model.Controls;
  // The quotes protect the space in the first name and are dropped in the list, while the record
  // below keeps them.
  EXPECT_EQ(k.FileList, (std::vector<std::string>{"a b.png", "c.png"}));
  EXPECT_EQ(k.Number, 3);
  EXPECT_EQ(k.Rotation, 2);  // 7 counts as 2
  EXPECT_FALSE(k.AngleEnabled);
  EXPECT_EQ(k.Angle, 360);
  EXPECT_EQ(k.DrawMode, 1);
  EXPECT_EQ(k.Size, 1);
  EXPECT_TRUE(k.SizeEnabled);
  EXPECT_EQ(k.SizeValue, 25);
  EXPECT_TRUE(k.Framed);
  const TSetting p = Section("0");
  // The limits reach the working record and not just the controls: P2 goes from 7 to 2, P3 from
  // 500 to 360 and P6 from 10 up to 25.
  EXPECT_EQ(p.P2, 2);
  EXPECT_EQ(p.P3, 360);
  EXPECT_EQ(p.P6, 25);
  EXPECT_EQ(p.P4, 18);
  EXPECT_EQ(p.P7, 18);
  EXPECT_EQ(p.Map, "\"a b.png\",c.png");

  // The spin edits hold their limits and regenerate once, when the timer fires.
  model.Controls.Number = 5000;
  model.Controls.Angle = -400;
  model.Controls.SizeValue = 300;
  // Limits are applied at once, but the record waits for the timer. The test fires the timer by
  // hand, so no real time passes.
  model.ClipartSpinChanged();
  EXPECT_TRUE(model.TimerRunning);
  EXPECT_EQ(k.Number, 1000);
  EXPECT_EQ(k.Angle, -360);
  EXPECT_EQ(k.SizeValue, 200);
  model.Timer1Timer();
  EXPECT_FALSE(model.TimerRunning);
  EXPECT_EQ(Section("0").P1, 1000);
}

// ---------------------------------------------------------------- records and code

TEST_F(ParametersModel, SlidersScaleTheLoadedParameters) {
  // The result is loaded value times (1 + slider / 100): P1 10 at 50 gives 15, and P2 8 at -50
  // gives 4. Scaling starts from the loaded record each time and not from the last result, which
  // is why -50 right after 100 still gives 5.
  struct {
    int slider;
    double p1, map2;
  } cases[] = {{-100, 0, 0}, {0, 10, 8}, {50, 15, 12}, {100, 20, 16}, {-50, 5, 4}};
  Open(340001001);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    model.Controls.SliderP[0] = c.slider;
    model.Controls.SliderMAP[1] = c.slider;
    // True means the preview was started; the records are only worth reading then.
    ASSERT_TRUE(model.SetVariations());
    EXPECT_DOUBLE_EQ(Section("0").P1, c.p1);
    EXPECT_DOUBLE_EQ(Section("MAP0").P2, c.map2);
    EXPECT_DOUBLE_EQ(state.SettingP.P1, c.p1);
    EXPECT_DOUBLE_EQ(state.SettingMAP.P2, c.map2);
  }
  // Mode position to style, colours and relief from the controls.
  model.Controls.Mode = 10;
  model.Controls.MapCl[3] = 0x123456;
  model.Controls.PCl[1] = 0x654321;
  model.Controls.SliderR1 = 77;
  ASSERT_TRUE(model.SetVariations());
  // Mode positions and style numbers differ: position 10 is style 13, just as position 42 is style
  // 54. The colour arrays count from 0, so MapCl[3] ends up in Cl4.
  EXPECT_EQ(int(Section("MAP0").GradientStyle), 13);
  EXPECT_EQ(Section("MAP0").Cl4, 0x123456);
  EXPECT_EQ(Section("0").Cl2, 0x654321);
  EXPECT_EQ(Section("0").R1, 77);
}

TEST_F(ParametersModel, TwistAndSmoothScaleTheGradientPreset) {
  // Twist drives P1 and Smooth drives P2, each as loaded value times slider / 50. With P1 20 and
  // P2 30, a slider at 25 gives 10 and 15, and 100 doubles both.
  struct {
    int slider;
    double p1, p2;
  } cases[] = {{0, 0, 0}, {50, 20, 30}, {100, 40, 60}, {25, 10, 15}};
  Open(340501003);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    model.Controls.Twist = c.slider;
    model.Controls.Smooth = c.slider;
    ASSERT_TRUE(model.SetVariations());
    EXPECT_DOUBLE_EQ(Section("0").P1, c.p1);
    EXPECT_DOUBLE_EQ(Section("0").P2, c.p2);
  }
}

TEST_F(ParametersModel, ThePreviewCodePointsAtTheWorkingSections) {
  // The preset digits become 000, which selects the working section "0". The map loses its last
  // digit as well, so 345 becomes 340 while 430 stays. The text is the same number padded with
  // zeros to ten digits.
  struct {
    int32_t code;
    int32_t composed;
    const char* text;
  } cases[] = {
      {340001001, 340001000, "0340001000"},
      {345001007, 340001000, "0340001000"},
      {1001, 1000, "0000001000"},
      {430043012, 430043000, "0430043000"},
      {340550003, 340550000, "0340550000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Open(c.code);
    EXPECT_EQ(TextureState().CurrentTextureCode, c.composed);
    EXPECT_EQ(model.ParamCodeText, c.text);
    EXPECT_EQ(model.Preview.Width(), kVariationPreviewSize);
    EXPECT_EQ(model.Preview.Height(), kVariationPreviewSize);
    EXPECT_FALSE(TextureState().GenerateIntoDocument);
    EXPECT_TRUE(TextureState().VariationsActive);
    EXPECT_TRUE(TextureState().KeepSeed);
    // The reloaded dialog reads back the sections it wrote.
    model.InitParameters();
    EXPECT_EQ(model.ParamCodeText, c.text);
    model.FormClose();
  }
}

TEST_F(ParametersModel, RandomDrawsANewPatternAndEveryOtherChangeKeepsIt) {
  Open(340001001);
  const uint32_t seed = TextureState().SavedSeed;
  model.Controls.SliderP[0] = 30;
  model.SliderChanged();  // end of a slide, automatic preview off
  EXPECT_EQ(TextureState().SavedSeed, seed);
  model.PreviewClick();
  // The flag is up again even after a new seed was drawn, so that later slider changes keep the
  // new pattern.
  EXPECT_TRUE(TextureState().KeepSeed);
  // A new seed (a repeat of the old one is as likely as winning twice).
  EXPECT_NE(TextureState().SavedSeed, seed);
}

TEST_F(ParametersModel, AutomaticPreviewDecidesWhenAChangeRegenerates) {
  Open(340001001);
  int previews = 0;
  model.OnPreview = [&] { ++previews; };
  model.Controls.SliderP[0] = 10;
  // This is the change during a slide and SliderChanged is its end. With automatic preview off
  // only the end regenerates; with it on the change does, and the end must not draw the same
  // picture a second time.
  model.SliderValueChanged();
  EXPECT_EQ(previews, 0);
  model.SliderChanged();
  EXPECT_EQ(previews, 1);
  model.SetAutoPreview(true);
  model.SliderValueChanged();
  EXPECT_EQ(previews, 2);
  model.SliderChanged();
  EXPECT_EQ(previews, 2);
}

// ---------------------------------------------------------------- opacity

TEST_F(ParametersModel, OpacityAndStopAlphaRoundHalvesToEven) {
  Open(340501003);
  // Alpha is opacity * 255 / 100, rounded: 50 gives 127.5 and so 128, 10 gives 25.5 and so 26, and
  // 33 gives 84.15 and so 84.
  struct {
    int opacity, alpha;
  } toAlpha[] = {{50, 128}, {100, 255}, {0, 0}, {1, 3}, {33, 84}, {10, 26}};
  for (const auto& c : toAlpha) {
    SCOPED_TRACE(c.opacity);
    state.GradientEditor.SetSelectedIndex(1);
    model.Controls.Transparence = c.opacity;
    model.SliderTransparenceChange();
    EXPECT_EQ(state.GradientEditor.SelectedColor() >> 24, uint32_t(c.alpha));
    // Only the top byte may change; the rest is still the colour of the middle Sunset stop.
    EXPECT_EQ(state.GradientEditor.SelectedColor() & 0xFFFFFF, 0xFFFF00u);
  }
  struct {
    uint32_t alpha;
    int opacity;
  } toOpacity[] = {{128, 50}, {255, 100}, {0, 0}, {1, 0}, {127, 50}, {3, 1}};
  // The way back is alpha * 100 / 255, rounded: 127 gives 49.8 and so 50, 1 gives 0.39 and so 0.
  // Different alphas can share one opacity, so reading a stop and writing it back may not restore
  // its alpha.
  for (const auto& c : toOpacity) {
    SCOPED_TRACE(c.alpha);
    state.GradientEditor.SetColor((c.alpha << 24) | 0x00FFFF00u, 1);
    state.GradientEditor.SetSelectedIndex(1);
    model.GradientEditorSelectionChange();
    EXPECT_EQ(model.Controls.Transparence, c.opacity);
  }
  // No stop selected: Opacity changes nothing.
  state.GradientEditor.SetSelectedIndex(-1);
  const std::string before = GradientToString(state.GradientEditor);
  model.Controls.Transparence = 10;
  model.SliderTransparenceChange();
  EXPECT_EQ(GradientToString(state.GradientEditor), before);
}

// ---------------------------------------------------------------- closing

TEST_F(ParametersModel, ClosingPutsTheLoadedGradientLineBack) {
  // Taken before the dialog opens, because an open dialog sizes this bitmap for its preview and
  // closing has to give the old size back.
  const int previewWidth = cal.Prima.Width();
  Open(340501003);
  const std::string loaded = model.InitialGradientLine;
  state.GradientEditor.SetColor(0xFF00FF00u, 0);
  ASSERT_TRUE(model.SetVariations());
  EXPECT_NE(state.GradientPresetList.Lines[0], loaded);
  model.FormClose();
  EXPECT_EQ(state.GradientPresetList.Lines[0], loaded);
  EXPECT_EQ(cal.Prima.Width(), previewWidth);
  EXPECT_TRUE(TextureState().GenerateIntoDocument);
  EXPECT_FALSE(TextureState().VariationsActive);
  EXPECT_FALSE(TextureState().KeepSeed);
  EXPECT_FALSE(state.FlagFocused);
  EXPECT_FALSE(state.ParametersFormFlagFocused);

  // Going to the variations keeps the edited gradient.
  Open(340501003);
  state.GradientEditor.SetColor(0xFF00FF00u, 0);
  ASSERT_TRUE(model.SetVariations());
  const std::string edited = state.GradientPresetList.Lines[0];
  // Unlike FormClose above, this way out leaves the edited line in the list, and the flag is down
  // again when the click returns.
  model.VariationClick();
  EXPECT_EQ(state.GradientPresetList.Lines[0], edited);
  EXPECT_FALSE(model.FlagKeepGradient);
}

TEST_F(ParametersModel, CopyThenPasteRestoresTheGradient) {
  Open(340501003);
  EXPECT_FALSE(model.PasteEnabled());
  model.PopupCopyClick();
  EXPECT_TRUE(model.PasteEnabled());
  const std::string copied = GradientToString(state.GradientEditor);
  state.GradientEditor.SetColor(0xFF123456u, 0);
  model.PopupPasteClick();
  EXPECT_EQ(GradientToString(state.GradientEditor), copied);
  // Pasting has to update the list line as well as the editor, since the working record refers to
  // the gradient by the name G0.
  EXPECT_EQ(state.GradientPresetList.Lines[0], "G0=" + copied);
}

// ---------------------------------------------------------------- the busy guard

TEST_F(ParametersModel, APreviewNeverRunsInsideAnotherAndAFailureLeavesTheDialogUsable) {
  Open(340001001);
  // A handler that runs while the recipe works (it reads its preset
  // mid-generation) asks for another preview.
  int nestedRuns = 0, nestedStarted = 0;
  // The recipe below captures this variable by reference, so assigning another function to it
  // later changes what the registered recipe does without registering it again.
  std::function<void()> during = [&] {
    ++nestedRuns;
    // Called while the outer run is still generating, so it must return false and start nothing;
    // the controls are disabled at that moment too.
    if (model.SetVariations()) ++nestedStarted;
    EXPECT_FALSE(model.Controls.Enabled);
  };
  // The family's recipe (family 1) runs `during` first.
  const TTextureRecipe recipe = TextureRecipeFor(1);
  ASSERT_TRUE(recipe);
  RegisterTextureRecipe(1, [&](const std::string& preset) {
    during();
    recipe(preset);
  });
  // Puts the plain recipe back even when an assertion leaves the test early. It is declared after
  // the locals the lambda refers to and so is destroyed before them, which means the registry does
  // not keep a recipe with dangling references.
  struct TRestore {
    TTextureRecipe Recipe;
    ~TRestore() { RegisterTextureRecipe(1, Recipe); }
  } restore{recipe};
  EXPECT_TRUE(model.SetVariations());
  // Shows that the handler really ran; with no nested call the zero below would prove nothing.
  EXPECT_GT(nestedRuns, 0);
  EXPECT_EQ(nestedStarted, 0);
  // A failure half-way leaves the dialog enabled and not busy.
  during = [] { throw std::runtime_error("failed half-way"); };
  // The exception has to be absorbed inside the call, or it would end the test here. What the call
  // returns after a failure is deliberately left open.
  model.SetVariations();
  EXPECT_FALSE(model.FlagBusy);
  EXPECT_TRUE(model.Controls.Enabled);
  EXPECT_TRUE(TextureState().KeepSeed);
  RegisterTextureRecipe(1, recipe);
  // Setting the flag by hand shows that it alone is enough to refuse a run.
  model.FlagBusy = true;
  EXPECT_FALSE(model.SetVariations());
  model.FlagBusy = false;
}

// ---------------------------------------------------------------- generating

TEST_F(ParametersModel, EditParametersOpensTheTextureFilterDrawingIntoTheDocument) {
  Open(340043001);  // family 43 shows "Edit Parameters"
  ASSERT_TRUE(model.Controls.PanelEditVisible);
  int previews = 0;
  model.OnPreview = [&] { ++previews; };
  model.btnEditClick();
  EXPECT_EQ(host.FilterEdits, 1);
  // The host saw the document as the target during the edit, and the next line finds it switched
  // back. The single preview shows that the dialog redraws once afterwards.
  EXPECT_TRUE(host.EditedIntoDocument);
  EXPECT_FALSE(TextureState().GenerateIntoDocument);
  EXPECT_EQ(previews, 1);
}

TEST_F(ParametersModel, GenerateGoesIntoTheDocumentAndUndoRestoresItExactly) {
  TDocument doc(dir.Path);
  doc.Background.SetSize(64, 48);
  // Gives each pixel its own colour, so that any shift or loss shows. The largest values, 63 * 4 =
  // 252 and 47 * 5 = 235, still fit in a byte.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) doc.Background.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4 << 8) | uint32_t(y * 5));
  TBitmap32 before;
  before.Assign(doc.Background);
  docHost.Doc = &doc;
  Open(340001001);
  model.Controls.SliderP[0] = 50;
  model.SliderChanged();
  model.btnOkClick();
  // The texture arrives as one new layer of the document's size, 64 wide, and the dialog is then
  // back on its small preview bitmap.
  ASSERT_EQ(doc.LayerCount(), 1);
  EXPECT_EQ(doc.SelectedBitmapLayer()->Bitmap.Width(), 64);
  EXPECT_FALSE(TextureState().GenerateIntoDocument);
  EXPECT_EQ(cal.Prima.Width(), kVariationPreviewSize);
  EXPECT_TRUE(model.Controls.Enabled);
  doc.UndoRedo().Undo();
  EXPECT_EQ(doc.LayerCount(), 0);
  // Must hold before the pixels are compared, since the comparison walks both buffers as 64 * 48
  // consecutive pixels.
  ASSERT_EQ(doc.Background.Width(), before.Width());
  EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 64 * 48, doc.Background.Bits()));
  // The local document dies with this test, so the host is pointed back at the fixture's own one.
  docHost.Doc = openDoc.get();
}

// ---------------------------------------------------------------- loading

TEST_F(ParametersModel, PLoadTurnsThePPartIntoAnImageTexture) {
  const std::string data = (GetExeFolder() / "Data" / "Textures").string() + "/";
  // With a map part, as in 340001001, the record takes the full path. Without one, Map is a pair
  // "first,second": the load replaces the second part by a relative name and keeps the first, so
  // "img,old.png" becomes "img,a.png". An empty file name empties the second part and leaves P1 at
  // 0 instead of 18. In the two gradient rows the record keeps its Map, yet 340501003 still moves
  // to family 999 while 501003 stays.
  struct {
    int32_t code;
    const char* oldMap;  // the P record's Map before the load ("0" section)
    std::string file;
    int32_t after;
    std::string map;
    double p1;
    bool written;
  } cases[] = {
      {340001001, nullptr, data + "wood/oak.png", 340999000, data + "wood/oak.png", 18, true},
      {1001, nullptr, data + "wood/oak.png", 999000, ",wood/oak.png", 18, true},
      {999000, "img,old.png", data + "a.png", 999000, "img,a.png", 18, true},
      {999000, "img,old.png", "/elsewhere/Pack/TP/x.png", 999000, "img,TP/x.png", 18, true},
      {999000, "img,old.png", "", 999000, "img,", 0, true},
      {340501003, nullptr, data + "a.png", 340999000, "", 0, false},
      {501003, nullptr, data + "a.png", 501000, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Open(c.code);
    if (c.oldMap) {
      state.LoadedSettingP.Map = c.oldMap;
      // WriteParams has no record argument and writes the current setting, so that must be filled
      // immediately before.
      CurrentSetting() = state.LoadedSettingP;
      PropertiesForm().WriteParams("0");
    }
    const TSetting before = Section("0");
    model.PLoad(c.file);
    if (c.written) {
      EXPECT_EQ(TextureState().CurrentTextureCode, c.after);  // composed again by the preview
      const TSetting p = Section("0");
      EXPECT_EQ(p.Map, c.map);
      EXPECT_EQ(p.P1, c.p1);
      EXPECT_EQ(p.P2, 0);
      EXPECT_EQ(p.Cl1, 0);
      EXPECT_EQ(int(p.GradientStyle), 0);
      // The relief survives the load, while P2, the first colour and the style are cleared.
      EXPECT_EQ(p.R1, before.R1);
      EXPECT_TRUE(model.FlagAdjust);
    } else {
      EXPECT_EQ(TextureState().CurrentTextureCode, c.after);
      EXPECT_EQ(Section("0").Map, before.Map);
    }
    model.FormClose();
  }
}

TEST_F(ParametersModel, MapLoadTurnsTheMapPartIntoAnImage) {
  const std::string data = (GetExeFolder() / "Data" / "Textures").string() + "/";
  // For 340001001 the P record's Map becomes a reference to MAP999 and the map part leaves the
  // code, giving 1000. For 999000 only the first part of the pair is replaced: a lone "img.png"
  // counts as the second part, and in "MAP5,img.png,x" whatever follows the second part is
  // dropped.
  struct {
    int32_t code;
    const char* oldMap;
    std::string file;
    std::string mapMap, pMap;
    int32_t after;
  } cases[] = {
      {340001001, nullptr, data + "s.png", data + "s.png", "MAP999", 1000},
      {999000, ",img.png", data + "s.png", "s.png", "MAP999,img.png", 999000},
      {999000, "img.png", data + "s.png", "s.png", "MAP999,img.png", 999000},
      {999000, "MAP5,img.png,x", data + "s.png", "s.png", "MAP999,img.png", 999000},
      {999000, ",", "", "", "MAP999,", 999000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + (c.oldMap ? c.oldMap : ""));
    Open(c.code);
    if (c.oldMap) {
      state.LoadedSettingP.Map = c.oldMap;
      CurrentSetting() = state.LoadedSettingP;
      PropertiesForm().WriteParams("0");
    }
    model.MapLoad(c.file);
    EXPECT_EQ(Section("MAP0").Map, c.mapMap);
    // The same record is expected under both names, because the P record refers to MAP999 while
    // the dialog edits MAP0.
    EXPECT_EQ(Section("MAP999").Map, c.mapMap);
    EXPECT_EQ(Section("0").Map, c.pMap);
    EXPECT_EQ(TextureState().CurrentTextureCode, c.after);
    model.FormClose();
  }
  // A gradient code keeps its MAP.
  Open(340501003);
  const TSetting before = Section("MAP0");
  model.MapLoad(data + "s.png");
  EXPECT_EQ(Section("MAP0").Map, before.Map);
  EXPECT_EQ(TextureState().CurrentTextureCode, 340501000);
}

TEST_F(ParametersModel, ClearBufferLeavesAnEmptyImageTexture) {
  Open(340001001);
  model.PopupPClearClick();
  const TSetting p = Section("0");
  EXPECT_EQ(p.P1, 0);
  EXPECT_EQ(p.Map, "");
  EXPECT_EQ(model.Controls.PVisible, (std::array<bool, 9>{}));
  // Clearing moves the texture to 999, the family PLoad also switches to, so an image can be
  // loaded next.
  EXPECT_EQ(TextureState().FamilyText, "999");
}

TEST_F(ParametersModel, RelativeNamesCutOnlyTheProgramsOwnFolders) {
  std::string exe = GetExeFolder().string();
  // The cases add "/Data" themselves; a trailing slash would put a double slash into the expected
  // paths.
  if (!exe.empty() && exe.back() == '/') exe.pop_back();
  // The folder is cut only at the start of a path, so a copy below "/backup" keeps its full name,
  // and the clipart flag chooses which of the two folders counts. Paths through a Pack folder
  // shorten to "TP/" plus the file name: the number after TP goes, backslashes are accepted and
  // the flag makes no difference.
  struct {
    std::string in;
    bool clipart;
    std::string out;
  } cases[] = {
      {exe + "/Data/Textures/a/b.png", false, "a/b.png"},
      {exe + "/Data/Cliparts/c.png", true, "c.png"},
      {exe + "/Data/Cliparts/c.png", false, exe + "/Data/Cliparts/c.png"},
      {"/backup" + exe + "/Data/Textures/b.png", false, "/backup" + exe + "/Data/Textures/b.png"},
      {"D:\\Stuff\\Pack\\TP12\\wood.jpg", false, "TP/wood.jpg"},
      {"/media/Pack/TP3/x.png", true, "TP/x.png"},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TParametersDialogModel::RelativeTextureName(c.in, c.clipart), c.out) << c.in;
}

TEST_F(ParametersModel, LoadGradientFromFileTakesTheLastModeStyle) {
  Open(340001001);
  host.Picture = (GetExeFolder() / "Data" / "Textures" / "g.png").string();
  model.mnLoadClick();
  EXPECT_EQ(model.Controls.Mode, 42);
  const TSetting m = Section("MAP0");
  EXPECT_EQ(int(m.GradientStyle), 54);
  EXPECT_EQ(m.Map, "g.png");
  // A cancelled box changes nothing.
  host.Picture.clear();
  // Moved away from 42 first, so a cancelled load that still set the style would be noticed.
  model.Controls.Mode = 3;
  model.mnLoadClick();
  EXPECT_EQ(model.Controls.Mode, 3);
}

// ---------------------------------------------------------------- picks

TEST_F(ParametersModel, MixTwoTexturesTakesOnePartOfThePickedCode) {
  // After opening, the own code is 340001000. Part 1 takes family and preset from the pick and
  // keeps the map: 120005003 gives 340005003. Part 5 takes the map and keeps the rest, giving
  // 120001000.
  struct {
    int part;
    int32_t pick;
    int32_t shown;  // the code the dialog is shown again with
  } cases[] = {
      {1, 120005003, 340005003},
      {5, 120005003, 120001000},
      {1, 120043007, 340043007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + " " + std::to_string(c.pick));
    Open(340001001);
    host.Pick = c.pick;
    host.ShownWithCode = 0;
    model.MixTextures(c.part);
    EXPECT_TRUE(host.WasMixing);
    // The controls are locked only while the pick is pending; they are checked to be free again
    // below.
    EXPECT_FALSE(host.ControlsDuringPick);
    EXPECT_EQ(host.ShownWithCode, c.shown);
    EXPECT_EQ(TextureState().ParametersFromVariations, true);  // set again by the reloaded preview
    EXPECT_FALSE(state.FlagMix);
    EXPECT_EQ(state.MixMode, 0);
    EXPECT_TRUE(model.Controls.PickControlsEnabled);
    EXPECT_EQ(host.Panel.front(), kHintMixTwoTextures);
    // The empty text takes the hint off the message panel once the pick is over.
    EXPECT_EQ(host.Panel.back(), "");
    model.FormClose();
  }
}

TEST_F(ParametersModel, APickThatCannotServeOrIsAbortedKeepsTheOwnCode) {
  // A gradient code, a code without a map part and a clipart code are each refused with one
  // message. Esc also keeps the own code, but without a message.
  struct {
    int32_t pick;  // 0: Esc
    bool message;
  } cases[] = {{0, false}, {340501003, true}, {1001, true}, {995005, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    Open(340001001);
    const int32_t own = TextureState().CurrentTextureCode;
    host.Pick = c.pick;
    host.Information.clear();
    host.ShownWithCode = 0;
    model.MixTextures(1);
    EXPECT_EQ(TextureState().CurrentTextureCode, own);
    EXPECT_EQ(host.ShownWithCode, 0);
    EXPECT_EQ(host.Information.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(host.Information[0], kMsgInformation1);
    }
    EXPECT_FALSE(state.FlagMix);
    // Must be down again, so that one abort does not carry over into the next pick.
    EXPECT_FALSE(model.EscPressed);
    EXPECT_TRUE(model.Controls.PickControlsEnabled);
    model.FormClose();
  }
}

TEST_F(ParametersModel, MixIsOfferedOnlyAboveTheSmallCodes) {
  // The limit lies between 999000 and 999001. Only the current code is set, with no dialog opened,
  // because that is what the answer depends on.
  for (auto [code, enabled] : std::initializer_list<std::pair<int32_t, bool>>{
           {999000, false}, {999001, true}, {1001, false}, {340001001, true}}) {
    TextureState().CurrentTextureCode = code;
    EXPECT_EQ(model.MixEnabled(), enabled) << code;
  }
}

TEST_F(ParametersModel, LoadFromToolPaletteTakesThePickedGradient) {
  Open(340501004);  // the "Default" gradient
  const int32_t own = TextureState().CurrentTextureCode;
  host.Pick = 340501003;  // "Sunset"
  model.PopupLoadClick();
  EXPECT_EQ(GradientToString(state.GradientEditor), kSunset);
  // The pick changed the current code for a moment; only its gradient may stay.
  EXPECT_EQ(TextureState().CurrentTextureCode, own);
  EXPECT_EQ(host.Panel.front(), kHintLoadFromToolPalette);
  EXPECT_TRUE(host.Information.empty());
  // Closing keeps the taken gradient.
  const std::string taken = state.GradientPresetList.Lines[0];
  model.FormClose();
  // A gradient taken from the palette counts as loaded, so closing does not roll it back the way
  // it does an edit made in the editor.
  EXPECT_EQ(state.GradientPresetList.Lines[0], taken);

  // A picked code without a gradient (family 998 does not count) is refused.
  Open(340501004);
  host.Pick = 340998001;
  model.PopupLoadClick();
  EXPECT_EQ(host.Information.size(), 1u);
  // After the refusal the editor still holds the dialog's own gradient, here the Default one,
  // since preset 4 names a gradient that is not in the list.
  EXPECT_EQ(GradientToString(state.GradientEditor), kGrey);
}

}  // namespace
}  // namespace qtx
