// The colour tools without their windows: replace colours (weights, hue
// range, blend), the fill of "Modify Fill Color", equalize brightness with
// its undo-store cancel, the colour dialog's live gradient map, and the
// colour field's picture.
#include <gtest/gtest.h>

#include <memory>

#include "document/document.h"
#include "document/rgb_panel.h"
#include "effects/effect_services.h"
#include "os/folders.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "tools/colour_form_model.h"
#include "tools/equalize_brightness.h"
#include "tools/replace_colors.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Every byte value in every channel: 256 x 4 pixels, the rows shifting the
// channels against each other, alpha running the other way.
TBitmap32 EveryByte() {
  TBitmap32 b(256, 4);
  // The casts wrap each sum at 256. At x = 1, y = 1 the red is 1, the green 7 + 61 = 68, the blue
  // 255 - 1 + 13 = 267, which wraps to 11, and the alpha 254. Since 7 is odd, the green still
  // passes through all 256 values in a row.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(x * 7 + y * 61), uint8_t(255 - x + y * 13), uint8_t(255 - x)));
  return b;
}

// Provides a document with its undo folder in a temporary directory and a fake host pointing at
// it. The picture is left to each test, which calls SetPicture, as often as once per pass of a
// loop.
class ColourToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    host.Doc = doc.get();
  }
  void SetPicture(const TBitmap32& b) {
    doc->Background = b;
    // Assigning the bitmap directly leaves the document's own size fields alone, so they are set
    // along with it.
    doc->ImageWidth = b.Width();
    doc->ImageHeight = b.Height();
  }
  test::TTempDir dir;
  std::unique_ptr<TDocument> doc;
  test::TFakeToolHost host;
};

// ---------------------------------------------------------------- replace colours

TEST(ReplaceColorsWeights, FallOffAndHueRangeFromTheSliders) {
  // The falloff is the weight lost for each step of hue distance. At blend level 100 nothing is
  // lost and the whole range is replaced fully; at level 0 each step costs 32, so the weight is
  // gone after 8 steps. The values between do not lie on a straight line.
  const struct {
    int level, K;
  } falloff[] = {{100, 0}, {99, 2}, {50, 18}, {0, 32}};
  for (const auto& c : falloff) EXPECT_EQ(ReplaceBlendFalloff(c.level), c.K) << "blend level " << c.level;
  // The slider runs to 100 but the reach is counted in hue steps, and not in proportion: 50 gives
  // 55, not 64. Positions 0 and 1 both give a reach of 0.
  const struct {
    int range, R;
  } ranges[] = {{0, 0}, {1, 0}, {10, 7}, {50, 55}, {100, 128}};
  for (const auto& c : ranges) EXPECT_EQ(ReplaceHueRange(c.range), c.R) << "range " << c.range;
}

// Hues of the integer conversion: red 0, green 85, blue 170; (255, 12, 0) 2;
// (255, 0, 20) 252 (5 steps from 2 across the wrap); all at S 255, L 127.
// The new hue 170 at S 255, L 127 is (1, 1, 253); at S 0 the grey 127.
TEST(ReplaceColorsPixels, WorkedCases) {
  // The three alphas differ, so a result that took its alpha from the new colour or from a
  // constant would show up.
  const TColor32 red = Color32(255, 0, 0, 77), green = Color32(0, 255, 0, 10), wrap = Color32(255, 0, 20, 200);
  // In the wrap case the old hue is 2 and the pixel's 252, so the distance is 2 + 255 - 252 = 5,
  // inside the reach of 7 that range 10 gives, and the weight is 255 - 160 = 95. The 8-step case
  // uses range 100 to be within reach; there 8 x 32 = 256 exceeds 255 and the weight must stop at
  // 0 instead of going negative.
  const struct {
    const char* what;
    TColor32 old, pixel;
    int saturation, range, blend;
    TColor32 expected;  // colour bytes; the alpha stays the pixel's
  } cases[] = {
      {"within range, full blend", 0xFFFF0000u, red, 0, 10, 100, Color32(1, 1, 253)},
      {"out of range keeps its colour", 0xFFFF0000u, green, 0, 10, 100, Color32(0, 255, 0)},
      {"across the wrap, blend level 0: weight 255 - 5 x 32", Color32(255, 12, 0), wrap, 0, 10, 0,
       BlendReg(Color32(1, 1, 253, 95), wrap)},
      {"8 steps away at blend level 0: weight 0", Color32(255, 12, 0), Color32(255, 0, 40), 0, 100, 0,
       Color32(255, 0, 40)},
      {"saturation -100: grey of the lightness", 0xFFFF0000u, red, -100, 10, 100, Gray32(127)},
      {"range 0 replaces nothing", 0xFFFF0000u, red, 0, 0, 100, Color32(255, 0, 0)},
  };
  for (const auto& c : cases) {
    TBitmap32 saved(1, 1);
    saved.SetPixel(0, 0, c.pixel);
    TBitmap32 hsl;
    // The coded copy supplies the hues to compare and is made from the saved picture, so it need
    // not be rebuilt when the settings change.
    MakeHslCoded(saved, hsl);
    TBitmap32 dest = saved;
    TReplaceColorsSettings s;
    s.OriginalColor = c.old;
    s.ChangeColor = 0xFF0000FFu;
    s.Saturation = c.saturation;
    s.Range = c.range;
    s.BlendLevel = c.blend;
    ReplaceColors(hsl, dest, saved, s);
    // The table gives the colour bytes alone; the alpha expected is the one of the input pixel.
    EXPECT_EQ(test::Hex(dest.Pixel(0, 0)), test::Hex(SetAlpha(c.expected, AlphaComponent(c.pixel)))) << c.what;
  }
}

TEST(ReplaceColorsPixels, TheHslCodingHoldsHueSaturationLightness) {
  TBitmap32 saved(3, 1);
  saved.SetPixel(0, 0, Color32(255, 0, 20, 3));
  saved.SetPixel(1, 0, Color32(0, 0, 255, 0));
  saved.SetPixel(2, 0, Gray32(90, 9));
  TBitmap32 hsl;
  MakeHslCoded(saved, hsl);
  // Hue goes into the red byte, saturation into the green and lightness into the blue. For (255,
  // 0, 20) the lightness is 255 / 2 rounded down, 127. A grey has no hue of its own and is coded
  // with hue 0 and saturation 0.
  EXPECT_TRUE(test::HasPixels(hsl, 3, 1, {Color32(252, 255, 127), Color32(170, 255, 127), Color32(0, 0, 90)}));
}

TEST(ReplaceColorsPixels, NeutralSettingsLeaveEveryPixel) {
  const TBitmap32 saved = EveryByte();
  TBitmap32 hsl;
  MakeHslCoded(saved, hsl);
  // Nothing in range; or the old hue put back with no shift.
  TReplaceColorsSettings none;
  none.Range = 0;
  TReplaceColorsSettings same;
  same.OriginalColor = same.ChangeColor = Color32(255, 0, 0);
  // Range 1 still gives a reach of 0, so at most the pixels with exactly the hue of red are
  // touched, and they get that same hue back. It differs from the first settings in having a range
  // above zero.
  same.Range = 1;
  for (const auto& s : {none, same}) {
    TBitmap32 dest = saved;
    ReplaceColors(hsl, dest, saved, s);
    EXPECT_TRUE(test::SamePixels(dest, saved));
  }
}

TEST(ReplaceColorsPixels, HueStripRunsRedMagentaBlueCyanGreenYellowRed) {
  const TBitmap32 strip = HueStripPicture();
  // The width is 3 x 89, so red, blue and green start the three thirds at columns 0, 89 and 178.
  ASSERT_EQ(strip.Width(), 267);
  ASSERT_EQ(strip.Height(), 25);
  const struct {
    int x;
    TColor32 colour;
  } columns[] = {{0, 0xFFFF0000u}, {89, 0xFF0000FFu}, {178, 0xFF00FF00u}};
  for (const auto& c : columns) {
    EXPECT_EQ(test::Hex(strip.Pixel(c.x, 0)), test::Hex(c.colour)) << c.x;
    EXPECT_EQ(strip.Pixel(c.x, 24), strip.Pixel(c.x, 0));
  }
  int h, s, l;
  // Blue is 170 and red closes the circle at 255, so magenta lies between them. A strip running
  // the other way round would show yellow here, with a hue below 85.
  RGBToHSLInt(strip.Pixel(40, 3), h, s, l);  // between red and blue: magenta
  EXPECT_GT(h, 170);
}

TEST_F(ColourToolsTest, ReplaceDialogPreviewsCancelRestoresOkIsOneUndoStep) {
  const TBitmap32 before = test::NoiseBitmap(9, 7, 11);
  for (bool ok : {false, true}) {
    SetPicture(before);
    TChangeFormModel m(&host);
    // Set before FormShow, which computes the first preview from the settings it finds.
    m.Settings.Range = 100;
    m.FormShow();
    ASSERT_TRUE(m.Session().Active());
    const TBitmap32 first = doc->Background;
    EXPECT_FALSE(test::SamePixels(first, before));
    // The 9 x 7 picture has 63 pixels. The alphas are compared on their own because the colours
    // are meant to differ.
    for (int i = 0; i < 63; ++i) EXPECT_EQ(AlphaComponent(first.Bits()[i]), AlphaComponent(before.Bits()[i]));
    // Undo shows the saved picture, Redo the replacement again.
    m.btnUndoClick();
    EXPECT_EQ(m.UndoCaption(), "Red&o");
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
    m.btnUndoClick();
    EXPECT_EQ(m.UndoCaption(), "Und&o");
    EXPECT_TRUE(test::SamePixels(doc->Background, first));
    // A pick in the hue strip for the new colour replaces again.
    m.ActiveButton = "ChangeCl";
    m.HueMouseDown(0xFF00FF00u);
    EXPECT_EQ(m.Settings.ChangeColor, 0xFF00FF00u);
    EXPECT_FALSE(test::SamePixels(doc->Background, first));
    // Ends the drag that the press began; a later move must leave the new colour as it is.
    m.HueMouseUp();
    m.HueMouseMove(0xFFFF0000u);  // not dragging: nothing
    EXPECT_EQ(m.Settings.ChangeColor, 0xFF00FF00u);
    if (ok) m.btnOkClick(); else m.btnCancelClick();
    m.FormClose();
    if (!ok) {
      EXPECT_TRUE(test::SamePixels(doc->Background, before));
      continue;
    }
    EXPECT_FALSE(test::SamePixels(doc->Background, before));
    // One step back reaches the original although the dialog rewrote the picture several times.
    doc->UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
  }
}

TEST_F(ColourToolsTest, FillColourAndTransparentFill) {
  // When there is a layer the fill goes to it and the background keeps both its pixels and its
  // draw mode. On the background itself an opaque fill switches the mode to dmOpaque, while a
  // transparent one leaves dmBlend.
  const struct {
    bool layer, transparent;
    TColor32 expected;
    TDrawMode backgroundMode;
  } cases[] = {{false, false, 0xFF336699u, dmOpaque},
               {false, true, 0u, dmBlend},
               {true, false, 0xFF336699u, dmBlend},  // the background keeps its mode
               {true, true, 0u, dmBlend}};
  for (const auto& c : cases) {
    SetPicture(test::NoiseBitmap(3, 2, 5));
    // Starting from dmBlend makes a switch to dmOpaque visible.
    doc->Background.DrawMode = dmBlend;
    TBitmap32* target = &doc->Background;
    // Points into the layer, so it must not be used once ClearLayers has run.
    if (c.layer) target = &doc->NewBitmapLayer(2, 2)->Bitmap;
    // The colour is passed with alpha 0 but the filled pixels are expected with alpha FF. A
    // transparent fill writes 0 into all four channels, not just the alpha.
    ModifyFillColor(*doc, 0x00336699u, c.transparent);
    for (int i = 0; i < target->Width() * target->Height(); ++i)
      EXPECT_EQ(test::Hex(target->Bits()[i]), test::Hex(c.expected));
    EXPECT_EQ(doc->Background.DrawMode, c.backgroundMode);
    if (!c.layer) doc->Background.DrawMode = dmOpaque;
    if (c.layer) {
      EXPECT_TRUE(test::SamePixels(doc->Background, test::NoiseBitmap(3, 2, 5)));
      doc->ClearLayers();
    }
  }
  SetPicture(test::NoiseBitmap(3, 2, 5));
  ModifyFillColor(*doc, 0x00336699u, false);
  EXPECT_EQ(doc->Background.DrawMode, dmOpaque);
}

// ---------------------------------------------------------------- equalize brightness

// Two pixels, 100 and 200 grey: the mean (sampled at x = 0) is 100, so the
// first keeps its value and the second's offset is (1 - variance) x -100,
// scaled by the correction level.
TEST_F(ColourToolsTest, EqualizeBrightnessWorkedValues) {
  // For 40 and 80 the offset is 0.2 x -100 = -20, scaled by 0.4 to -8, which gives 192. For 50 and
  // 50 it is -50 scaled to -25, giving 175. Full correction with no variance brings the pixel down
  // to the mean, and correction 0 leaves 200.
  const struct {
    int intensity, variance;
    uint8_t second;
  } cases[] = {{40, 80, 192}, {100, 0, 100}, {50, 50, 175}, {0, 80, 200}};
  for (const auto& c : cases) {
    TBitmap32 b(2, 1);
    // The two alphas differ from each other and have to come through unchanged.
    b.SetPixel(0, 0, Gray32(100, 30));
    b.SetPixel(1, 0, Gray32(200, 40));
    SetPicture(b);
    TEqualizeBrightnessModel m(&host);
    // Both values are in place before FormShow, because showing already writes the corrected
    // picture.
    m.SliderIntensity = c.intensity;
    m.SliderVariance = c.variance;
    m.FormShow();
    EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {Gray32(100, 30), Gray32(c.second, 40)}))
        << c.intensity << " " << c.variance;
    m.btnOkClick();
    m.FormClose();
  }
}

TEST_F(ColourToolsTest, EqualizeBrightnessAtNoCorrectionLeavesEveryPixel) {
  SetPicture(EveryByte());
  TEqualizeBrightnessModel m(&host);
  m.SliderIntensity = 0;
  m.FormShow();
  EXPECT_TRUE(test::SamePixels(doc->Background, EveryByte()));
}

TEST_F(ColourToolsTest, EqualizeBrightnessCancelStepsBackInTheUndoStoreOkKeeps) {
  const TBitmap32 before = test::NoiseBitmap(12, 9, 3);
  for (bool ok : {false, true}) {
    SetPicture(before);
    doc->UndoRedo().SetMaxUsage(30);
    TEqualizeBrightnessModel m(&host);
    m.FormShow();
    const TBitmap32 first = doc->Background;
    m.SliderIntensity = 100;
    m.SliderVariance = 0;
    m.Preview();  // from the saved copy, never compounding
    const TBitmap32 second = doc->Background;
    EXPECT_FALSE(test::SamePixels(first, second));
    if (ok) m.btnOkClick(); else m.btnCancelClick();
    m.FormClose();
    if (ok) {
      EXPECT_TRUE(test::SamePixels(doc->Background, second));
      // A single Undo goes back past both previews, so previewing again must not add steps of its
      // own.
      doc->UndoRedo().Undo();
      EXPECT_TRUE(test::SamePixels(doc->Background, before));
      continue;
    }
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
    // The cancelled result stays in the store as a redo step.
    ASSERT_TRUE(doc->UndoRedo().CanRedo());
    // Redo brings back the last preview, not the first. This differs from the replace dialog's own
    // Undo button, which switches pictures inside the dialog.
    doc->UndoRedo().Redo();
    EXPECT_TRUE(test::SamePixels(doc->Background, second));
  }
}

TEST(EqualizeBrightnessModel, WithoutADocumentNothingHappens) {
  // This host is given no document, so showing must not start a session, and Cancel and close have
  // to work without one.
  test::TFakeToolHost none;
  TEqualizeBrightnessModel m(&none);
  m.FormShow();
  m.btnCancelClick();
  m.FormClose();
  EXPECT_FALSE(m.Session().Active());
}

// ---------------------------------------------------------------- colour dialog

constexpr const char* kGray = "$FF000000$FFFFFFFF,$0000$2710";
// The first stop is half transparent on purpose: a pick that overwrote the stop's alpha with FF
// would be noticed.
constexpr const char* kRedBlue = "$80FF0000$FF0000FF,$0000$2710";

// Adds what the colour dialog model reaches through globals: the preset list, the gradient editor
// state and the clipboard. The base SetUp runs first because it creates the document, and the
// globals are cleared in TearDown while the members they point to still exist.
class ColourFormModelTest : public ColourToolsTest {
 protected:
  void SetUp() override {
    ColourToolsTest::SetUp();
    // Three of the 88 names have a line, and the third line is malformed. Their places in the
    // fixed list are 0, 2 and 3, the indexes used by the tests below.
    params.GradientPresetList.Lines = {std::string("Gray=") + kGray, std::string("Fire1=") + kRedBlue,
                                       "Fire2=$FF00,$0"};
    SetParametersForm(&params);
    SetColorForm(&state);
    SetUserDataFolderOverride(dir.Path / "user");
    GradientClipboard().Clear();
  }
  void TearDown() override {
    SetParametersForm(nullptr);
    SetColorForm(nullptr);
    SetUserDataFolderOverride({});
    GradientClipboard().Clear();
  }
  TParametersFormState params;
  TColorFormState state;
};

TEST_F(ColourFormModelTest, PresetNamesAndThumbnails) {
  const auto& names = ColorFormPresetNames();
  ASSERT_EQ(names.size(), 88u);
  EXPECT_EQ(names.front(), "Gray");
  EXPECT_EQ(names[1], "Old photo");
  EXPECT_EQ(names[50], "Corroded Bronce");
  EXPECT_EQ(names[86], "Petrification");
  EXPECT_EQ(names.back(), "Custom");
  // The pictures are painted from the fixture's preset lines in list order. A name whose line is
  // missing or unreadable repeats the ramp painted before it, which is why entries 2, 3 and 4 look
  // alike.
  const std::vector<TBitmap32> icons = ColorFormPresetThumbnails();
  ASSERT_EQ(icons.size(), 88u);
  EXPECT_EQ(icons[0].Width(), 128);
  EXPECT_EQ(icons[0].Height(), 14);
  EXPECT_EQ(test::Hex(icons[0].Pixel(0, 7)), "FF000000");  // "Gray" from black
  // The last of the 128 columns stops one short of white.
  EXPECT_EQ(Intensity(icons[0].Pixel(127, 7)), 254);
  EXPECT_EQ(icons[87].Pixel(64, 7), clWhite32);            // "Custom"
  EXPECT_TRUE(test::SamePixels(icons[2], icons[3]));      // malformed "Fire2": the ramp before
  EXPECT_TRUE(test::SamePixels(icons[3], icons[4]));      // "Orange" has no line
}

TEST_F(ColourFormModelTest, ShowingMapsThePresetLiveKeepingAlphaCancelRestoresOkIsOneUndo) {
  const TBitmap32 before = EveryByte();
  for (bool ok : {false, true}) {
    SetPicture(before);
    // Counted anew in each pass, because the document and its undo store are shared by both.
    const size_t snapshots = doc->UndoRedo().Snapshots().size();
    TColorFormModel m(&host);
    m.ItemIndex = 0;  // "Gray"
    m.FormShow();
    EXPECT_EQ(GradientToString(m.Editor()), kGray);
    for (int i = 0; i < 1024; ++i) {
      const TColor32 was = before.Bits()[i], now = doc->Background.Bits()[i];
      ASSERT_EQ(AlphaComponent(now), AlphaComponent(was));
      // The gray preset returns a pixel's own intensity except at the ends, where black comes out
      // as 1 and white as 254.
      const int g = std::clamp(Intensity(was), 1, 254);
      ASSERT_EQ(now & 0xFFFFFFu, Gray32(uint8_t(g)) & 0xFFFFFFu) << i;
    }
    // Another preset: every channel from the saved copy again.
    m.ItemIndex = 2;
    EXPECT_TRUE(m.ComboBoxChange());
    EXPECT_EQ(GradientToString(m.Editor()), kRedBlue);
    const TColor32 dark = doc->Background.Pixel(0, 0);  // grey 20: near the red end
    // The pixel was pure blue, (0, 0, 255). An intensity of about 20 lies near the start of a ramp
    // from red to blue, so red is near 235 and blue near 20; the limits leave room for rounding.
    EXPECT_GT(RedComponent(dark), 200);
    EXPECT_LT(BlueComponent(dark), 40);
    EXPECT_EQ(AlphaComponent(doc->Background.Pixel(0, 0)), AlphaComponent(before.Pixel(0, 0)));
    // A malformed line is refused and changes nothing.
    const TBitmap32 shown = doc->Background;
    m.ItemIndex = 3;
    // The box already stands on the unreadable preset, but the editor and the picture stay with
    // the last one that could be read.
    EXPECT_FALSE(m.ComboBoxChange());
    EXPECT_EQ(GradientToString(m.Editor()), kRedBlue);
    EXPECT_TRUE(test::SamePixels(doc->Background, shown));
    if (ok) m.btnOkClick(); else m.btnCancelClick();
    m.FormClose();
    // Holds for Cancel too: a session adds one snapshot however many presets were tried.
    EXPECT_EQ(doc->UndoRedo().Snapshots().size(), snapshots + 1);
    if (!ok) {
      EXPECT_TRUE(test::SamePixels(doc->Background, before));
      continue;
    }
    EXPECT_TRUE(test::SamePixels(doc->Background, shown));
    doc->UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
  }
}

TEST_F(ColourFormModelTest, ColourFieldPicksIntoTheSelectedStopKeepingItsAlpha) {
  SetPicture(EveryByte());
  TColorFormModel m(&host);
  m.ItemIndex = 2;  // red (alpha $80) to blue
  m.FormShow();
  const TBitmap32 shown = doc->Background;
  m.Editor().SetSelectedIndex(-1);
  m.ColorFieldMouseDown(0xFF00FF00u);  // no stop selected: nothing
  EXPECT_FALSE(m.Dragging);
  EXPECT_EQ(GradientToString(m.Editor()), kRedBlue);
  m.Editor().SetSelectedIndex(0);
  m.ColorFieldMouseDown(0xFF00FF00u);
  EXPECT_TRUE(m.Dragging);
  // The pick arrives with alpha FF, and the stop takes its colour bytes but keeps its own $80.
  EXPECT_EQ(m.Editor().SelectedColor(), 0x8000FF00u);
  m.ColorFieldMouseMove(0xFF112233u);
  EXPECT_EQ(m.Editor().SelectedColor(), 0x80112233u);
  m.ColorFieldMouseUp();
  EXPECT_FALSE(m.Dragging);
  // The drag is over, so this move must not reach the stop.
  m.ColorFieldMouseMove(0xFF00FF00u);
  EXPECT_EQ(m.Editor().SelectedColor(), 0x80112233u);
  EXPECT_FALSE(test::SamePixels(doc->Background, shown));
  // Setting the colour directly follows the same rule: the alpha of 00 passed in is ignored and
  // $80 remains.
  m.SetSelectedStopColor(0x00445566u);
  EXPECT_EQ(m.Editor().SelectedColor(), 0x80445566u);
  m.ColorFieldClick();
  EXPECT_EQ(m.Text(), "Custom");
}

TEST_F(ColourFormModelTest, CopyPasteRandomizeAndTheCustomLine) {
  SetPicture(EveryByte());
  TColorFormModel m(&host);
  m.FormShow();
  EXPECT_FALSE(m.CanPaste());
  EXPECT_FALSE(m.PasteGradient());
  m.CopyGradient();
  ASSERT_TRUE(m.CanPaste());
  // Takes the gradient as a string, so the test decides the outcome instead of chance. The text
  // shown becomes "Custom" because the gradient no longer belongs to a preset.
  m.RandomizeResult(kRedBlue);
  EXPECT_EQ(m.Text(), "Custom");
  EXPECT_EQ(GradientToString(m.Editor()), kRedBlue);
  EXPECT_TRUE(m.PasteGradient());
  EXPECT_EQ(GradientToString(m.Editor()), kGray);
  // The custom gradient reaches the list and the user's file only on a save.
  EXPECT_EQ(params.GradientPresetList.Values("Custom"), "");
  m.SaveCustomWhenShown();
  // There was no "Custom" line before, so saving appends one at the end, holding the gradient that
  // was pasted.
  EXPECT_EQ(params.GradientPresetList.Lines.back(), std::string("Custom=") + kGray);
  EXPECT_TRUE(fs::exists(GetUserDataFolder() / kGradientPresetFile));
  // Choosing "Custom" from the list loads that line.
  m.RandomizeResult(kRedBlue);
  // The random gradient put into the editor just before differs from the saved line, so getting
  // gray back shows that the line was read.
  m.ItemIndex = m.CustomIndex();
  m.ComboBoxChange();
  EXPECT_EQ(GradientToString(m.Editor()), kGray);
  m.btnCancelClick();
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc->Background, EveryByte()));
}

// ---------------------------------------------------------------- colour field

TEST(RGBPanel, RampsSidesAndBevel) {
  TRGBPanelSettings plain;
  // Without contrast there is no raised ring, and the outermost pixels can be compared exactly.
  plain.BevelContrast = 0;
  TBitmap32 b(256, 4);
  PaintGradientBuffer(plain, b);
  EXPECT_EQ(b.Pixel(0, 1), clBlack32);
  EXPECT_EQ(Intensity(b.Pixel(255, 1)), 255);
  // The side weights across a hue field 200 wide.
  TRGBPanelSettings vert;
  vert.GradType = gtVertRGB;
  vert.Saturation = 1;
  vert.BevelContrast = 0;
  // There is one weight for each column, full at the left edge and zero at the middle, column 100.
  // With an even width the last column is 99 from the middle, so the right side ends at 251 and
  // not at 255.
  const TRGBPanelColors c = BuildGradColors(vert, 200, 10);
  ASSERT_EQ(c.AlphaValues.size(), 200u);
  EXPECT_EQ(c.AlphaValues[0], 255);
  EXPECT_EQ(c.AlphaValues[100], 0);
  EXPECT_EQ(c.AlphaValues[199], 251);
  TBitmap32 field(200, 10);
  PaintGradientBuffer(vert, field);
  // The side colour has its full weight of 255 in this column and hides the hue completely.
  EXPECT_EQ(field.Pixel(0, 0), clBlack32);
  EXPECT_EQ(field.Pixel(100, 0), 0xFFFF0000u);  // row 0: hue 0, no side colour
  // The colour dialog's field: hues across, black above, white below.
  TRGBPanelSettings horz;
  horz.GradType = gtHorzRGB;
  horz.Saturation = 1;
  TBitmap32 h(120, 40);
  PaintGradientBuffer(horz, h);
  // Columns 40 and 80 are a third and two thirds of 120, where the hue is pure green and pure
  // blue. Row 20 is the middle height, with neither black nor white mixed in.
  EXPECT_EQ(h.Pixel(40, 20), 0xFF00FF00u);
  EXPECT_EQ(h.Pixel(80, 20), 0xFF0000FFu);
  // Read a few rows in from the edge, because the bevel is on here and changes the border pixels.
  EXPECT_LT(Intensity(h.Pixel(60, 3)), 40);
  EXPECT_GT(Intensity(h.Pixel(60, 36)), 215);
  // The raised ring: light at the top left, shade at the bottom right.
  EXPECT_GT(Intensity(h.Pixel(0, 20)), Intensity(h.Pixel(2, 20)));
  // Each edge pixel is compared with one two columns further in on the same row, where the hue is
  // nearly the same, so the difference comes from the ring.
  EXPECT_LT(Intensity(h.Pixel(119, 20)), Intensity(h.Pixel(117, 20)));
}

}  // namespace
}  // namespace qtx
