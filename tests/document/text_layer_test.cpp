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
#include "progress/progress.h"
#include "test_support.h"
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
