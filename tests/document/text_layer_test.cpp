// Text layers: the parameter record, the lines field, the layout arithmetic,
// the blur and the rendered picture's structure (sizes, where ink falls,
// which colours it has), never glyph bytes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include "document/layer_commands.h"
#include "document/text_layer.h"
#include "document/text_tool.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "hosts/test_hosts.h"
#include "ini/ini_file.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

using test::SamePixels;

// Text needs Qt's font database: one GUI application on the offscreen platform.
void TextLayerEnsureGui() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "qtx_core_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives until the program ends
}

const char* const kTextDefaultRecord = "Arial,22,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0";

TEST(TextLayerRecord, DefaultsWriteTheDocumentedRecordAndEveryFieldRoundTrips) {
  EXPECT_EQ(TTextParams().ToDataFont(), kTextDefaultRecord);
  TTextParams p;
  p.FontName = "Times New Roman";
  p.FontSize = 48;
  p.Bold = p.StrikeOut = true;
  p.TextAlignment = 2;
  p.ShadowDirX = -1;
  p.ShadowDirY = 0;
  p.FontColor = 0x123456;
  p.Border = true;
  p.BorderColor = 0xFF;
  p.Shadow = true;
  p.XOffset = 7;
  p.YOffset = 1000;
  p.SoftEdge = 20;
  p.ShadowColor = 0xABCDEF;
  p.ShadowSize = 200;
  p.Transparency = 55;
  p.Textured = true;
  const std::string record = p.ToDataFont();
  // A font name with blanks is quoted; the reserved item is written 0.
  EXPECT_EQ(record, "\"Times New Roman\",48,1,0,0,1,0,2,-1,0,1193046,1,255,1,7,1000,20,11259375,200,55,1");
  EXPECT_EQ(TTextParams::FromDataFont(record), p);
}

TEST(TextLayerRecord, MalformedRecordsAreRefusedAndOutOfRangeNumbersHeld) {
  struct Case {
    const char* record;
    bool valid;
    int size, xOffset, softEdge, shadowSize, alignment;
  };
  const Case cases[] = {
      {kTextDefaultRecord, true, 22, 20, 1, 100, 1},
      {"Arial,22,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0", false, 0, 0, 0, 0, 0},           // 20 items
      {"Arial,big,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0", false, 0, 0, 0, 0, 0},        // size not a number
      {"Arial,22,0,0,0,0,0,1,1,1,0,0,0,0,20.5,20,1,0,100,0,0", false, 0, 0, 0, 0, 0},       // offset not whole
      {"Times New Roman,22,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0", false, 0, 0, 0, 0, 0},  // unquoted blanks split
      {"Arial,22,0,0,0,0,x,1,1,1,0,0,0,0,20,20,1,0,100,0,0,extra", true, 22, 20, 1, 100, 1},  // reserved, extra
      {"Arial,99999999,0,0,0,0,0,7,1,1,0,0,0,0,5000000,20,400,0,0,0,0", true, 1000, 1000, 20, 50, 2},
      {"Arial,-4,0,0,0,0,0,-3,1,1,0,0,0,0,-9,20,-1,0,900,0,0", true, 1, 0, 0, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const auto p = TTextParams::FromDataFont(c.record);
    ASSERT_EQ(p.has_value(), c.valid);
    if (!p) continue;
    EXPECT_EQ(p->FontSize, c.size);
    EXPECT_EQ(p->XOffset, c.xOffset);
    EXPECT_EQ(p->SoftEdge, c.softEdge);
    EXPECT_EQ(p->ShadowSize, c.shadowSize);
    EXPECT_EQ(p->TextAlignment, c.alignment);
  }
}

TEST(TextLayerRecord, LinesFieldAndEditedText) {
  struct Case {
    std::vector<std::string> lines;
    const char* field;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"Hello"}, "Hello"},
      {{"Hello world", "x,y", "say \"hi\""}, "\"Hello world\",\"x,y\",\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(TextFieldOfLines(c.lines), c.field);
    EXPECT_EQ(LinesOfTextField(c.field), c.lines);
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(LinesOfText(""), V{});
  EXPECT_EQ(LinesOfText("one"), V{"one"});
  EXPECT_EQ(LinesOfText("one\n"), V{"one"});
  EXPECT_EQ(LinesOfText("one\r\ntwo\rthree\n\nfive"), (V{"one", "two", "three", "", "five"}));
  EXPECT_EQ(TextOfLines({"a", "b"}), "a\nb");
}

TEST(TextLayerLayout, MarginsAndLayerSizes) {
  struct Case {
    int xOffset, yOffset, softEdge, shadowSize, widest, lineHeight, lines;
    int marginX, marginY, w, h;
  };
  const Case cases[] = {
      {20, 20, 1, 100, 0, 25, 0, 32, 22, 64, 54},           // defaults, empty text
      {20, 20, 1, 150, 0, 25, 0, 32, 22, 90, 75},           // 52 x 1.5 + 12, 42 x 1.5 + 12
      {20, 20, 1, 100, 100, 20, 2, 32, 22, 164, 94},
      {0, 0, 0, 100, 0, 20, 0, 10, 0, 50, 50},              // never below 50 x 50
      {5, 3, 2, 120, 31, 17, 3, 19, 7, 82, 94},             // (31+19+5) x 1.2 + 14 = 80, (51+7+3) x 1.2 + 14 = 87.2
      {1000, 1000, 20, 200, 0, 10, 1, 1050, 1040, 4150, 4150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xOffset << " " << c.shadowSize << " " << c.widest);
    TTextParams p;
    p.XOffset = c.xOffset;
    p.YOffset = c.yOffset;
    p.SoftEdge = c.softEdge;
    p.ShadowSize = c.shadowSize;
    EXPECT_EQ(TextMargins(p).TextMarginX, c.marginX);
    EXPECT_EQ(TextMargins(p).TextMarginY, c.marginY);
    const TTextLayerSize s = TextLayerSize(p, c.widest, c.lineHeight, c.lines);
    if (c.shadowSize == 120) {
      EXPECT_EQ(s.Width, 80);
      EXPECT_EQ(s.Height, 87);
      continue;
    }
    EXPECT_EQ(s.Width, c.w);
    EXPECT_EQ(s.Height, c.h);
  }
}

TEST(TextLayerLayout, ShadowBlurRadiusFollowsSoftEdgeAndFontSize) {
  const int softEdges[] = {1, 2, 5, 10, 20};
  // Font sizes in the three bands (up to 32, up to 82, above), and the radii.
  const struct {
    int fontSize;
    int radius[5];
  } rows[] = {{22, {1, 2, 3, 5, 9}}, {32, {1, 2, 3, 5, 9}},     {33, {2, 3, 6, 11, 18}},
              {82, {2, 3, 6, 11, 18}}, {83, {3, 5, 9, 16, 27}}, {200, {3, 5, 9, 16, 27}}};
  for (const auto& row : rows)
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << row.fontSize << " " << softEdges[i]);
      EXPECT_EQ(ShadowBlurRadius(softEdges[i], row.fontSize), row.radius[i]);
    }
  EXPECT_EQ(ShadowBlurRadius(0, 22), 0);
}

TEST(TextLayerBlur, FlatStaysFlatAndAnImpulseSpreadsEvenly) {
  for (int r : {1, 2, 5, 9, 27}) {
    SCOPED_TRACE(r);
    TBitmap32 flat(40, 30);
    flat.Clear(0xFFFFFFFFu);
    BoxBlur(flat, r, 3);
    EXPECT_EQ(flat.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(flat.Pixel(20, 15), 0xFFFFFFFFu);
    EXPECT_EQ(flat.Pixel(39, 29), 0xFFFFFFFFu);
  }
  // One row: the column pass sees single pixels and keeps them.
  TBitmap32 row = test::FromPixels(5, 1, {0, 0, 0xFFFFFFFFu, 0, 0});
  BoxBlur(row, 1, 1);
  EXPECT_TRUE(test::HasPixels(row, 5, 1, {0, 0x55555555u, 0x55555555u, 0x55555555u, 0}));
  // The ends are extended with copies of the end pixels.
  TBitmap32 edge = test::FromPixels(3, 1, {0xFF0000FFu, 0, 0});
  BoxBlur(edge, 1, 1);
  EXPECT_EQ(edge.Pixel(0, 0), 0xAA0000AAu);
  EXPECT_EQ(edge.Pixel(1, 0), 0x55000055u);
  EXPECT_EQ(edge.Pixel(2, 0), 0u);
  // Radius 0 leaves the picture alone.
  TBitmap32 noise = test::NoiseBitmap(9, 7, 3), copy = noise;
  BoxBlur(noise, 0, 3);
  EXPECT_TRUE(SamePixels(noise, copy));
}

TEST(TextLayerBlur, ColourConversionAndSmallerAlpha) {
  TBitmap32 t = test::FromPixels(3, 1, {0, 0x80808080u, 0xFFFFFFFFu});
  TextToColour(t, 0xFF102030u);
  EXPECT_TRUE(test::HasPixels(t, 3, 1, {0, 0x80102030u, 0xFF102030u}));
  const TBitmap32 a = test::FromPixels(3, 1, {0x10000000u, 0xF0000000u, 0x50000000u});
  TBitmap32 b = test::FromPixels(3, 1, {0x40404040u, 0x40404040u, 0x50505050u});
  KeepSmallerAlpha(a, b);
  EXPECT_TRUE(test::HasPixels(b, 3, 1, {0xFF101010u, 0x40404040u, 0x50505050u}));
}

// ---------------------------------------------------------------- pictures

class TextLayerPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TextLayerEnsureGui(); }
  void SetUp() override {
    SetCal(&FCal);
    SetProgress(&FProgress);
  }
  void TearDown() override {
    SetCal(nullptr);
    SetProgress(nullptr);
  }

  // The box of pixels whose alpha is at least `minAlpha` and that satisfy `pred`.
  static TRect InkBox(const TBitmap32& b, const std::function<bool(TColor32)>& pred = {}) {
    TRect r{b.Width(), b.Height(), -1, -1};
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor32 c = b.Pixel(x, y);
        if (AlphaComponent(c) < 128 || (pred && !pred(c))) continue;
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
    return r;
  }

  TCal FCal;
  TSilentProgress FProgress;
};

TEST_F(TextLayerPicture, SizeFollowsTheMeasuredTextAndInkStaysInsideTheTextRectangle) {
  TTextParams p;
  const std::vector<std::string> lines{"Hello", "Wide second line"};
  const TBitmap32 picture = RenderTextPicture(p, lines, nullptr, false);
  const TTextFont font = p.Font();
  const int widest = TextLineWidth(font, "Wide second line");
  ASSERT_GT(widest, TextLineWidth(font, "Hello"));
  ASSERT_GT(TextLineHeight(font), 20);  // 22 points is 29 pixels at 96 dpi
  const TTextLayerSize size = TextLayerSize(p, widest, TextLineHeight(font), 2);
  EXPECT_EQ(picture.Width(), size.Width);
  EXPECT_EQ(picture.Height(), size.Height);
  EXPECT_EQ(FProgress.Steps, 9);
  const TRect ink = InkBox(picture);
  const TRect area = TextRect(p, picture.Width(), picture.Height());
  ASSERT_GE(ink.Right, ink.Left);
  EXPECT_GE(ink.Left, area.Left);
  EXPECT_LE(ink.Right, area.Right);
  EXPECT_GE(ink.Top, area.Top);
  EXPECT_LE(ink.Bottom, area.Bottom);
  // Two lines: ink in both halves of the text height.
  EXPECT_GT(ink.Bottom - ink.Top, TextLineHeight(font));
  // Black text, transparent around it.
  EXPECT_EQ(picture.Pixel(0, 0), 0u);
  EXPECT_EQ(picture.Pixel(picture.Width() - 1, picture.Height() - 1), 0u);
}

TEST_F(TextLayerPicture, AlignmentMovesTheShortLine) {
  const std::vector<std::string> lines{"i", "A much longer line"};
  int lefts[3];
  for (int a = 0; a < 3; ++a) {
    TTextParams p;
    p.TextAlignment = a;
    const TBitmap32 picture = RenderTextPicture(p, {lines[0], lines[1]}, nullptr, false);
    // The first line's ink only.
    TBitmap32 firstLine = picture;
    const int lh = TextLineHeight(p.Font());
    const TRect area = TextRect(p, picture.Width(), picture.Height());
    for (int y = area.Top + lh; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) firstLine.SetPixel(x, y, 0);
    lefts[a] = InkBox(firstLine).Left;
  }
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);
}

TEST_F(TextLayerPicture, EmptyTextGivesTheSmallestLayer) {
  const TBitmap32 picture = RenderTextPicture(TTextParams(), {}, nullptr, false);
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 54);
  TTextParams big;
  big.ShadowSize = 150;
  const TBitmap32 enlarged = RenderTextPicture(big, {}, nullptr, false);
  EXPECT_EQ(enlarged.Width(), 90);
  EXPECT_EQ(enlarged.Height(), 75);
}

TEST_F(TextLayerPicture, ShadowFallsAlongItsDirectionAndVanishesAtFullTransparency) {
  TTextParams p;
  p.FontColor = 0x0000FF;  // red text
  p.ShadowColor = 0xFF0000;  // blue shadow
  p.Shadow = true;
  p.SoftEdge = 0;
  const std::vector<std::string> lines{"Shadow"};
  const auto isBlue = [](TColor32 c) { return BlueComponent(c) > 200 && RedComponent(c) < 50; };
  const auto isRed = [](TColor32 c) { return RedComponent(c) > 200 && BlueComponent(c) < 50; };
  // The text's own place, from a picture without shadow.
  p.Shadow = false;
  const TRect text = InkBox(RenderTextPicture(p, lines, nullptr, false), isRed);
  p.Shadow = true;
  const TRect down = InkBox(RenderTextPicture(p, lines, nullptr, false), isBlue);
  EXPECT_EQ(down.Right - text.Right, 20);
  EXPECT_EQ(down.Bottom - text.Bottom, 20);
  p.ShadowDirX = -1;
  p.ShadowDirY = -1;
  const TRect up = InkBox(RenderTextPicture(p, lines, nullptr, false), isBlue);
  EXPECT_EQ(up.Left - text.Left, -20);
  EXPECT_EQ(up.Top - text.Top, -20);
  // Fully transparent: the same picture as without a shadow.
  p.Transparency = 100;
  p.SoftEdge = 3;
  const TBitmap32 invisible = RenderTextPicture(p, lines, nullptr, false);
  p.Shadow = false;
  EXPECT_TRUE(SamePixels(invisible, RenderTextPicture(p, lines, nullptr, false)));
}

TEST_F(TextLayerPicture, BorderTextureAndSmoothing) {
  TTextParams p;
  p.FontSize = 40;
  const std::vector<std::string> lines{"HI"};
  const TBitmap32 plain = RenderTextPicture(p, lines, nullptr, false);
  // A red border: a ring of red around the black text.
  p.Border = true;
  p.BorderColor = 0x0000FF;
  const TBitmap32 bordered = RenderTextPicture(p, lines, nullptr, false);
  const auto isRed = [](TColor32 c) { return RedComponent(c) > 200 && GreenComponent(c) < 60; };
  const TRect ring = InkBox(bordered, isRed), ink = InkBox(plain);
  EXPECT_LE(ring.Left, ink.Left);
  EXPECT_GE(ring.Right, ink.Right);
  // A green opaque texture fills the text; a texture with a transparent
  // half shows the coloured text there.
  p.Border = false;
  p.Textured = true;
  TBitmap32 texture(8, 8);
  texture.Clear(0xFF00FF00u);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) texture.SetPixel(x, y, 0);
  const TBitmap32 textured = RenderTextPicture(p, lines, &texture, false);
  const auto isGreen = [](TColor32 c) { return GreenComponent(c) > 200 && RedComponent(c) < 60; };
  const TRect green = InkBox(textured, isGreen);
  ASSERT_GE(green.Right, green.Left);
  EXPECT_LT(green.Right, textured.Width() / 2 + 2);
  const auto isBlack = [](TColor32 c) { return (c & 0x00FFFFFFu) < 0x00202020u; };
  EXPECT_GT(InkBox(textured, isBlack).Right, textured.Width() / 2);
  // Textured off, or no texture: the plain picture.
  EXPECT_TRUE(SamePixels(RenderTextPicture(p, lines, nullptr, false), plain));
  // Smoothing keeps the size and the place of the text.
  const TBitmap32 smooth = RenderTextPicture(TTextParams{.FontSize = 40}, lines, nullptr, true);
  EXPECT_EQ(smooth.Width(), plain.Width());
  EXPECT_EQ(smooth.Height(), plain.Height());
  EXPECT_NEAR(InkBox(smooth).Left, ink.Left, 2);
}

// The picture composed the plain way: the compositor's own bitmap and its
// three layers of the picture's size, all held until the end, then each
// blended over it in turn.
TBitmap32 ComposedLayerByLayer(const TTextParams& p, const std::vector<std::string>& lines, TBitmap32* texture,
                              bool antiAlias) {
  const TTextFont font = p.Font();
  const TTextLayerSize size = TextLayerSize(p, WidestLineWidth(font, lines), TextLineHeight(font), int(lines.size()));
  const TColor32 shadowColour = Color32FromWin(p.ShadowColor);
  TBitmap32 shadow = PrepareTextLayer(size.Width, size.Height);
  shadow.Clear(SetAlpha(shadowColour, 0));
  TTextFont shadowFont = font;
  shadowFont.Size = std::max(1, RoundInt32(double(p.FontSize) * p.ShadowSize / 100.0));
  if (p.Shadow)
    DrawTextShadow(p, p.ShadowDirX * p.XOffset, p.ShadowDirY * p.YOffset, shadow, lines, shadowFont, shadowColour,
                   p.SoftEdge, p.Transparency);
  TBitmap32 text = PrepareTextLayer(size.Width, size.Height);
  if (p.Border) DrawTextBorder(p, text, lines, font, Color32FromWin(p.BorderColor), 1);
  DrawColoredText(p, text, lines, font, Color32FromWin(p.FontColor));
  TBitmap32 textured = PrepareTextLayer(size.Width, size.Height);
  if (p.Textured && texture) DrawTexturedText(p, *texture, textured, lines, font);
  TBitmap32 picture(size.Width, size.Height);
  picture.Clear(SetAlpha(shadowColour, 0));
  for (TBitmap32* layer : {&shadow, &text, &textured}) {
    layer->DrawMode = dmBlend;
    picture.Draw(0, 0, *layer);
  }
  if (antiAlias) Cal().AntiAliasPicture(picture, nullptr);
  return picture;
}

// The rendering holds one layer at a time (and makes none that stays
// transparent): its pixels are those of the specified composition.
TEST_F(TextLayerPicture, ThePictureIsTheLayerByLayerCompositionPixelForPixel) {
  TBitmap32 texture = test::NoiseBitmap(23, 17, 9);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 8; ++x) texture.SetPixel(x, y, SetAlpha(texture.Pixel(x, y), uint8_t(x * 30)));
  const std::vector<std::string> lines{"Shadow and", "border, textured"};
  struct Case {
    const char* what;
    TTextParams p;
    bool withTexture, antiAlias;
  } cases[] = {
      {"defaults", TTextParams(), false, false},
      {"soft shadow, border, smoothed",
       TTextParams{.FontSize = 30, .FontColor = 0x2040C0, .Border = true, .BorderColor = 0x00FF00, .Shadow = true,
                   .XOffset = 6, .YOffset = 4, .SoftEdge = 5, .ShadowColor = 0xFF8000, .ShadowSize = 150,
                   .Transparency = 30},
       false, true},
      {"glow, right aligned, italic",
       TTextParams{.FontSize = 26, .Italic = true, .TextAlignment = 2, .ShadowDirX = 0, .ShadowDirY = 0,
                   .Shadow = true, .SoftEdge = 2, .ShadowColor = 0x0000FF},
       false, false},
      {"textured over a shadow", TTextParams{.FontSize = 36, .Shadow = true, .SoftEdge = 0, .Textured = true}, true,
       false},
      {"textured, smoothed", TTextParams{.FontSize = 36, .Border = true, .Textured = true}, true, true},
      {"textured without a texture", TTextParams{.FontSize = 36, .Textured = true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32* t = c.withTexture ? &texture : nullptr;
    const TBitmap32 expected = ComposedLayerByLayer(c.p, lines, t, c.antiAlias);
    FProgress.Steps = 0;
    const TBitmap32 picture = RenderTextPicture(c.p, lines, t, c.antiAlias);
    EXPECT_EQ(FProgress.Steps, c.antiAlias ? 10 : 9);  // smoothing steps once more
    EXPECT_TRUE(SamePixels(picture, expected));
  }
}

// ---------------------------------------------------------------- budget

// The hostile record of the shared fixtures
// (text-layer-record-font100-25-lines.bin: this record, a NUL, then 25 lines
// of 100 "W" as comma text): Arial at 100 points with a border and a shadow
// of soft edge 5, a layer of about 12,600 x 3,800 pixels (the lines measure
// in the font as installed).
const char* const kHostileTextRecord = "Arial,100,0,0,0,0,0,1,1,1,0,1,255,1,20,20,5,0,100,0,0";
std::vector<std::string> HostileLines(int count) { return std::vector<std::string>(size_t(count), std::string(100, 'W')); }

TEST(TextLayerBudget, BytesPerPixelCountTheBitmapsHeldAtOnce) {
  EXPECT_EQ(TextPictureBytesPerPixel(false, false), 12);
  EXPECT_EQ(TextPictureBytesPerPixel(false, true), 13);
  EXPECT_EQ(TextPictureBytesPerPixel(true, false), 16);
  EXPECT_EQ(TextPictureBytesPerPixel(true, true), 16);
  // 1000 x 1000 pixels at 12 bytes each: 11.4 MiB.
  EXPECT_NO_THROW(CheckTextPictureMemory({1000, 1000}, false, false, 12'000'000));
  try {
    CheckTextPictureMemory({1000, 1000}, false, false, 11'999'999);
    ADD_FAILURE() << "drawn";
  } catch (const EPictureError& e) {
    EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge);
    EXPECT_EQ(std::string(e.what()),
              "The text layer is too large (1000 x 1000 pixels take 12 MiB to draw; the memory limit for a picture "
              "is 12 MiB). A smaller font or shadow, or fewer or shorter lines, make it smaller.");
  }
  // A side no bitmap can have, whatever the budget.
  EXPECT_THROW(CheckTextPictureMemory({TBitmap32::kMaxSide + 1, 50}, false, false, INT64_MAX), EPictureError);
}

TEST_F(TextLayerPicture, ARecordOfAHundredLongLinesIsRefusedAtTheDefaultBudgetBeforeAnythingIsDrawn) {
  // 100 lines: about 12,600 x 14,900 pixels, over 2 GiB to draw.
  const auto p = TTextParams::FromDataFont(kHostileTextRecord);
  ASSERT_TRUE(p);
  const TTextLayerSize size = MeasureTextLayer(*p, HostileLines(100));
  ASSERT_GT(int64_t(size.Width) * size.Height * TextPictureBytesPerPixel(false, false), kDefaultPictureMemoryBudget);
  for (bool antiAlias : {false, true}) {
    FProgress.Steps = 0;
    try {
      RenderTextPicture(*p, HostileLines(100), nullptr, antiAlias);
      ADD_FAILURE() << "drawn";
    } catch (const EPictureError& e) {
      EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge);
      const std::string message = e.what();
      EXPECT_NE(message.find("The text layer is too large (" + std::to_string(size.Width) + " x " +
                             std::to_string(size.Height) + " pixels take "),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("to draw; the memory limit for a picture is 1024 MiB)"), std::string::npos) << message;
    }
    EXPECT_EQ(FProgress.Steps, 1);  // measured, nothing more
  }
  // Into a layer of a document: the layer stays as it was.
  test::TTempDir dir;
  TDocument doc(dir.Path);
  doc.Background.SetSize(40, 30);
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(20, 10);
  test::FillNoise(layer->Bitmap, 3);
  layer->Location = TFloatRect{2, 3, 22, 13};
  const TBitmap32 before = layer->Bitmap;
  EXPECT_THROW(DrawTextToLayer(doc, *layer, *p, HostileLines(100), false), EPictureError);
  EXPECT_TRUE(SamePixels(layer->Bitmap, before));
  EXPECT_EQ(layer->Location, (TFloatRect{2, 3, 22, 13}));
}

// A line wider than the toolkit's fixed-point layout can hold (2^25 pixels)
// is measured in full, up to INT_MAX for lines wider still; the layer such a
// line asks for is refused by the picture budget, never drawn at the size a
// wrapped-around width would give.
TEST_F(TextLayerPicture, ALineWiderThanTheToolkitsLayoutIsMeasuredInFull) {
  TTextParams p;
  p.FontSize = kTextMaxFontSize;
  const int glyph = TextLineWidth(p.Font(), "W");
  ASSERT_GT(glyph, 500);
  const int64_t count = (int64_t(1) << 26) / glyph;
  const std::vector<std::string> lines{std::string(size_t(count), 'W')};
  // Each letter's advance, rounded to a pixel, is half a pixel off at most.
  const int wide = TextLineWidth(p.Font(), lines[0]);
  EXPECT_NEAR(double(wide), double(count) * glyph, double(count) / 2);
  EXPECT_GE(MeasureTextLayer(p, lines).Width, wide);
  try {
    RenderTextPicture(p, lines, nullptr, false);
    ADD_FAILURE() << "drawn";
  } catch (const EPictureError& e) {
    EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge);
  }
  EXPECT_EQ(FProgress.Steps, 1);  // measured, nothing drawn
  // Wider than INT_MAX (the largest glyphs the raster makes).
  const TTextFont huge{"Arial", 3000};
  const int64_t many = (int64_t(INT32_MAX) + (int64_t(1) << 28)) / TextLineWidth(huge, "W");
  EXPECT_EQ(TextLineWidth(huge, std::string(size_t(many), 'W')), INT32_MAX);
}

// ---------------------------------------------------------------- the tool

class TextLayerTool : public TextLayerPicture {
 protected:
  void SetUp() override {
    TextLayerPicture::SetUp();
    FDoc = std::make_unique<TDocument>(FDir.Path);
    FDoc->Background = test::NoiseBitmap(120, 80, 5);
    FDoc->Background.ResetAlpha();
    FDoc->ImageWidth = 120;
    FDoc->ImageHeight = 80;
    FHost.Doc = FDoc.get();
  }

  test::TTempDir FDir;
  std::unique_ptr<TDocument> FDoc;
  test::TFakeToolHost FHost;
};

TEST_F(TextLayerTool, AnOrdinaryLayerBecomesASmallTextLayerAndCancelRestoresIt) {
  TBitmapLayerPlus* layer = FDoc->NewBitmapLayer(30, 20);
  test::FillNoise(layer->Bitmap, 11);
  layer->Location = TFloatRect{5, 6, 35, 26};
  const TBitmap32 before = layer->Bitmap;
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  EXPECT_TRUE(FHost.Locked);
  layer = FDoc->SelectedBitmapLayer();
  EXPECT_EQ(layer->DataFont, kTextDefaultRecord);
  ASSERT_TRUE(layer->Texture);
  EXPECT_TRUE(SamePixels(*layer->Texture, before));
  EXPECT_EQ(layer->Bitmap.Width(), 64);
  EXPECT_EQ(layer->Bitmap.Height(), 54);
  EXPECT_EQ(layer->Location, (TFloatRect{5, 6, 69, 60}));
  tool.EndEdit();
  EXPECT_FALSE(FHost.Locked);
  layer = FDoc->SelectedBitmapLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(SamePixels(layer->Bitmap, before));
  EXPECT_FALSE(layer->IsTextLayer());
  EXPECT_EQ(layer->Location, (TFloatRect{5, 6, 35, 26}));
}

TEST_F(TextLayerTool, OkKeepsTheTextAndAReopenedEditRestoresEverySetting) {
  FDoc->NewBitmapLayer(30, 20);
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  tool.Text = "First line\nSecond, with comma";
  tool.Params.FontName = "DejaVu Sans";
  tool.Params.Bold = true;
  tool.Params.Shadow = true;
  tool.Params.XOffset = 4;
  tool.SaveDataFont();
  tool.DrawTextToLayer();
  tool.FlagOK = true;
  tool.EndEdit();
  TBitmapLayerPlus* layer = FDoc->SelectedBitmapLayer();
  EXPECT_EQ(layer->Text, "\"First line\",\"Second, with comma\"");
  const TBitmap32 kept = layer->Bitmap;
  EXPECT_GT(kept.Width(), 100);
  TTextTool again(&FHost);
  ASSERT_TRUE(again.BeginEdit());
  EXPECT_EQ(again.Text, "First line\nSecond, with comma");
  EXPECT_EQ(again.Params.FontName, "DejaVu Sans");
  EXPECT_TRUE(again.Params.Bold);
  EXPECT_EQ(again.Params.XOffset, 4);
  EXPECT_TRUE(SamePixels(FDoc->SelectedBitmapLayer()->Bitmap, kept));
  again.EndEdit();  // Cancel: back to the kept text layer
  EXPECT_TRUE(SamePixels(FDoc->SelectedBitmapLayer()->Bitmap, kept));
}

TEST_F(TextLayerTool, CancelAfterTheTextButtonCreatedTheLayerLeavesNoLayer) {
  FDoc->UndoRedo().BeginModify();
  FDoc->UndoRedo().EndModify();
  NewEmptyLayer(*FDoc, ProposedLayerName(*FDoc));
  ASSERT_EQ(FDoc->LayerCount(), 1);
  TTextTool tool(&FHost);
  tool.TextLayerCreated = true;
  ASSERT_TRUE(tool.BeginEdit());
  tool.Text = "gone";
  tool.DrawTextToLayer();
  tool.EndEdit();
  EXPECT_EQ(FDoc->LayerCount(), 0);
  EXPECT_FALSE(tool.TextLayerCreated);
}

TEST_F(TextLayerTool, AnEditStaysOnItsDocumentAndRefreshRendersStoredSettings) {
  FDoc->NewBitmapLayer(30, 20);
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  TDocument other(FDir.Path);
  other.Background.SetSize(50, 50);
  TBitmapLayerPlus* foreign = other.NewBitmapLayer(10, 10);
  FHost.Active = &other;
  tool.Text = "Bound";
  tool.DrawTextToLayer();
  EXPECT_EQ(foreign->Bitmap.Width(), 10);
  EXPECT_GT(FDoc->SelectedBitmapLayer()->Bitmap.Width(), 64);
  tool.FlagOK = true;
  tool.EndEdit();
  FHost.Active.reset();

  // A new texture re-renders through the stored settings.
  TBitmapLayerPlus* layer = FDoc->SelectedBitmapLayer();
  layer->DataFont = TTextParams{.FontColor = 0xFF, .Textured = true}.ToDataFont();
  layer->Texture->SetSize(4, 4);
  layer->Texture->Clear(0xFF00FF00u);
  tool.RefreshTextLayer();
  bool green = false, red = false;
  for (int i = 0; i < layer->Bitmap.Width() * layer->Bitmap.Height(); ++i) {
    const TColor32 c = layer->Bitmap.Bits()[i];
    green |= c == 0xFF00FF00u;
    red |= c == 0xFFFF0000u;
  }
  EXPECT_TRUE(green);
  EXPECT_FALSE(red);
  EXPECT_FALSE(tool.Editing());
}

// An edit keeps to the layer it began on: the document's selection is held
// on it while the edit lasts, and a layer selected by other means meanwhile
// (a picture pasted as a new layer) is neither drawn into nor re-rendered
// from its own settings; the edit's text goes into its layer.
TEST_F(TextLayerTool, AnEditStaysOnTheLayerItBeganOn) {
  TBitmapLayerPlus* other = FDoc->NewBitmapLayer(30, 20);
  test::FillNoise(other->Bitmap, 31);
  other->DataFont = TTextParams{.FontColor = 0xFF}.ToDataFont();
  other->Text = "Other";
  TBitmapLayerPlus* edited = FDoc->NewBitmapLayer(30, 20);
  ASSERT_EQ(FDoc->Selection(), edited);
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  EXPECT_TRUE(FDoc->SelectionHeld);
  FDoc->SetSelection(other);
  const TBitmap32 before = other->Bitmap;
  tool.Text = "Kept";
  tool.DrawTextToLayer();
  tool.RefreshTextLayer();  // the other text layer is selected
  EXPECT_EQ(tool.Layer(), edited);
  EXPECT_EQ(tool.Text, "Kept");
  EXPECT_TRUE(SamePixels(other->Bitmap, before));
  EXPECT_GT(edited->Bitmap.Width(), 64);
  tool.FlagOK = true;
  tool.EndEdit();
  EXPECT_FALSE(FDoc->SelectionHeld);
  EXPECT_EQ(edited->Text, "Kept");
  EXPECT_EQ(other->Text, "Other");
  EXPECT_TRUE(SamePixels(other->Bitmap, before));
}

// The budget the tests of the tool set: the picture memory setting of a user
// who chose 256 MB, below the hostile record's 25 lines (over 500 MiB to draw).
class TextLayerToolBudget : public TextLayerTool {
 protected:
  void SetUp() override {
    TextLayerTool::SetUp();
    FBudget = std::exchange(ProgramState().PictureMemoryBudget, int64_t(256) << 20);
  }
  void TearDown() override {
    ProgramState().PictureMemoryBudget = FBudget;
    TextLayerTool::TearDown();
  }

  // A document as it came from a file: an ordinary layer, then a text layer
  // of the hostile record with a small picture, a texture and a place.
  TBitmapLayerPlus* HostileDocument() {
    TBitmapLayerPlus* plain = FDoc->NewBitmapLayer(30, 20);
    test::FillNoise(plain->Bitmap, 21);
    TBitmapLayerPlus* text = FDoc->NewBitmapLayer(40, 30);
    test::FillNoise(text->Bitmap, 22);
    text->DataFont = kHostileTextRecord;
    text->Text = TextFieldOfLines(HostileLines(25));
    text->Texture = std::make_unique<TBitmap32>(test::NoiseBitmap(8, 8, 23));
    text->Location = TFloatRect{5, 6, 45, 36};
    return text;
  }

  // Every layer's pixels, place and fields, to compare before and after.
  std::string DocumentState() const {
    std::string state = std::to_string(FDoc->LayerCount()) + ";";
    for (int i = 0; i < FDoc->LayerCount(); ++i) {
      const auto* l = dynamic_cast<const TBitmapLayerPlus*>(FDoc->Layer(i));
      if (!l) continue;
      const TBitmap32& b = l->Bitmap;
      uint64_t h = 1469598103934665603ull;
      for (int64_t k = 0; k < int64_t(b.Width()) * b.Height(); ++k) h = (h ^ b.Bits()[k]) * 1099511628211ull;
      state += std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + ":" + std::to_string(h) + "@" +
               std::to_string(l->Location.Left) + "," + std::to_string(l->Location.Top) + "," +
               std::to_string(l->Location.Right) + "," + std::to_string(l->Location.Bottom) + "|" + l->DataFont +
               "|" + std::to_string(l->Text.size()) + ";";
    }
    return state + "selected " + std::to_string(FDoc->IndexOf(FDoc->Selection()));
  }

  int64_t FBudget = 0;
};

// A text layer of a file whose record asks for a layer too large for the
// budget: the edit is refused with the reason before anything is drawn or
// changed; the document, its layers and its undo steps stay as they were.
TEST_F(TextLayerToolBudget, AStoredLayerTooLargeToDrawIsRefusedBeforeTheEditChangesAnything) {
  HostileDocument();
  const std::string before = DocumentState();
  TTextTool tool(&FHost);
  FProgress.Steps = 0;
  try {
    tool.BeginEdit();
    ADD_FAILURE() << "edited";
  } catch (const EPictureError& e) {
    EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge);
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("The text layer is too large (", 0), 0u) << message;
    EXPECT_NE(message.find("to draw; the memory limit for a picture is 256 MiB)"), std::string::npos) << message;
  }
  EXPECT_EQ(FProgress.Steps, 0);
  EXPECT_FALSE(tool.Editing());
  EXPECT_FALSE(FHost.Locked);
  EXPECT_FALSE(FDoc->UndoRedo().CanUndo());
  EXPECT_EQ(DocumentState(), before);

  // Re-rendered from its stored settings (a texture generated into it, a
  // transform committed): refused alike, the tool as it was.
  EXPECT_THROW(tool.RefreshTextLayer(), EPictureError);
  EXPECT_FALSE(tool.Editing());
  EXPECT_FALSE(tool.DrawEnabled);
  EXPECT_EQ(DocumentState(), before);
  EXPECT_FALSE(FDoc->UndoRedo().CanUndo());

  // The budget is the setting's at each check: at the default 1 GiB the
  // same layer (over 500 MiB to draw) may be drawn.
  ProgramState().PictureMemoryBudget = kDefaultPictureMemoryBudget;
  EXPECT_NO_THROW(tool.CheckStoredLayer(*FDoc->SelectedBitmapLayer()));
}

// A text field of a million empty lines (a million commas, 1 MB): counted,
// not split into a million strings, and refused for its height alone, at
// once and at the default budget.
TEST_F(TextLayerToolBudget, AFieldOfAMillionLinesIsRefusedBeforeItsLinesAreMade) {
  ProgramState().PictureMemoryBudget = kDefaultPictureMemoryBudget;
  TBitmapLayerPlus* text = FDoc->NewBitmapLayer(40, 30);
  text->DataFont = TTextParams().ToDataFont();
  text->Text = std::string(1'000'000, ',');
  EXPECT_EQ(TextFieldLineCount(text->Text), 1'000'001u);
  const std::string before = DocumentState();
  TTextTool tool(&FHost);
  try {
    tool.BeginEdit();
    ADD_FAILURE() << "edited";
  } catch (const EPictureError& e) {
    // At least 29 pixels a line: a side of more than 29 million pixels.
    EXPECT_NE(std::string(e.what()).find("pixels a side"), std::string::npos) << e.what();
  }
  EXPECT_THROW(tool.RefreshTextLayer(), EPictureError);
  EXPECT_FALSE(tool.Editing());
  EXPECT_EQ(DocumentState(), before);
}

// A rendering asked for during an edit (the text typed longer, the font made
// larger) is refused in the same way: the layer keeps its last picture and
// the edit stays open, so that the text can be made smaller again.
TEST_F(TextLayerToolBudget, ARenderingTooLargeDuringAnEditKeepsTheLastPictureAndTheEdit) {
  FDoc->NewBitmapLayer(30, 20);
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  tool.Text = "Small";
  tool.DrawTextToLayer();
  const std::string drawn = DocumentState();
  tool.Params = *TTextParams::FromDataFont(kHostileTextRecord);
  tool.Text = TextOfLines(HostileLines(25));
  EXPECT_THROW(tool.DrawTextToLayer(), EPictureError);
  EXPECT_EQ(DocumentState(), drawn);
  EXPECT_TRUE(tool.Editing());
  EXPECT_TRUE(FHost.Locked);
  tool.Params = TTextParams();
  tool.Text = "Small again";
  tool.DrawTextToLayer();
  EXPECT_NE(DocumentState(), drawn);
  EXPECT_TRUE(tool.Refused().empty());
  tool.FlagOK = true;
  tool.EndEdit();
  EXPECT_FALSE(FHost.Locked);
  EXPECT_EQ(FDoc->SelectedBitmapLayer()->Text, "\"Small again\"");
}

// Ended with OK while the last rendering was refused: the layer never showed
// those settings, so nothing of the edit is kept (as with Cancel) and no
// record the layer cannot be drawn from is stored.
TEST_F(TextLayerToolBudget, OkAfterARefusedRenderingKeepsNothing) {
  TBitmapLayerPlus* plain = FDoc->NewBitmapLayer(30, 20);
  test::FillNoise(plain->Bitmap, 31);
  const std::string before = DocumentState();
  TTextTool tool(&FHost);
  ASSERT_TRUE(tool.BeginEdit());
  tool.Text = "Drawn";
  tool.DrawTextToLayer();
  tool.Params = *TTextParams::FromDataFont(kHostileTextRecord);
  tool.Text = TextOfLines(HostileLines(25));
  EXPECT_THROW(tool.DrawTextToLayer(), EPictureError);
  EXPECT_EQ(tool.Refused().rfind("The text layer is too large (", 0), 0u) << tool.Refused();
  tool.FlagOK = true;
  tool.EndEdit();
  EXPECT_FALSE(tool.Editing());
  EXPECT_FALSE(FHost.Locked);
  EXPECT_TRUE(tool.Refused().empty());
  EXPECT_EQ(DocumentState(), before);
  EXPECT_FALSE(FDoc->SelectedBitmapLayer()->IsTextLayer());
}

// A texture generated into such a layer (its new texture fills the text):
// the layer is drawn again from its record and refused; the generation puts
// the document back to its undo point, the layer's former texture included.
class TTextLayerGenerationHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

TEST_F(TextLayerToolBudget, ATextureGeneratedIntoALayerTooLargeToDrawPutsTheDocumentBack) {
  HostileDocument();
  const std::string before = DocumentState();
  const TBitmap32 texture = *FDoc->SelectedBitmapLayer()->Texture;
  ResetTextureState();
  TPropertiesForm store;
  SetPropertiesForm(&store);
  WriteFileAtomic(FDir.Path / "presets.cfg", "[1]\nMap=MAP\n\n[MAP340]\nP1=0.25\nCl1=255\nCl2=16776960\nGS=1\n");
  store.SetStore(FDir.Path / "presets.cfg", {});
  TTextLayerGenerationHost generation;
  generation.Doc = FDoc.get();
  SetTextureGenerationHost(&generation);
  SetToolHost(&FHost);
  RegisterTextureRecipe(1, [](const std::string& section) {
    PropertiesForm().ReadParams(section);
    DrawTextureMap(CurrentSetting().Map);
    Cal().EndDraw();
  });
  TextureState().CurrentTextureCode = 340001001;
  EXPECT_THROW(GenerateTexture(), EPictureError);
  RegisterTextureRecipe(1, {});
  SetToolHost(nullptr);
  SetTextureGenerationHost(nullptr);
  SetPropertiesForm(nullptr);
  ResetTextureState();
  ProgramState().GeneratingTexture = false;
  EXPECT_EQ(DocumentState(), before);
  ASSERT_TRUE(FDoc->SelectedBitmapLayer() && FDoc->SelectedBitmapLayer()->Texture);
  EXPECT_TRUE(SamePixels(*FDoc->SelectedBitmapLayer()->Texture, texture));
  EXPECT_FALSE(TextTool().Editing());
}

TEST_F(TextLayerTool, NothingWithoutADocumentOrALayer) {
  TTextTool tool(&FHost);
  EXPECT_FALSE(tool.BeginEdit());
  FHost.Doc = nullptr;
  EXPECT_FALSE(tool.BeginEdit());
  EXPECT_FALSE(FHost.Locked);
  tool.EndEdit();
}

}  // namespace
}  // namespace qtx
