// Colour balance: the weight tables, the chained lookup tables, the HLS
// wrappers that keep the lightness, and the dialog's model on a document
// (live preview, tonal ranges, spin-edit limits, OK, Cancel and Undo).
#include "tools/color_balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "document/document.h"
#include "parallel/parallel_for.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/color_balance_model.h"

namespace qtx {
namespace {

// Every value 0..255 in every channel (red by column, green by row).
TBitmap32 EveryByte() {
  TBitmap32 b(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - ((x + y) & 255))));
  return b;
}

struct TSettings {
  std::array<int, 3> CyanRed{}, MagentaGreen{}, YellowBlue{};
};

TColorBalance Balance(const TSettings& s, bool preserve) {
  TColorBalance b;
  b.CyanRed = s.CyanRed;
  b.MagentaGreen = s.MagentaGreen;
  b.YellowBlue = s.YellowBlue;
  b.PreserveLuminosity = preserve;
  b.BuildLut();
  return b;
}

TEST(ColorTransfer, TablesFollowRampAndHump) {
  const TColorTransfer& t = ColorTransfer();
  EXPECT_NEAR(t.HighlightRaise[0], 0.075, 1e-12);
  EXPECT_NEAR(t.HighlightRaise[255], 1.075 - 1 / (255 / 16.0 + 1), 1e-12);
  EXPECT_NEAR(t.ShadowLower[255], 0.075, 1e-12);  // Ramp(255 - i)
  EXPECT_NEAR(t.ShadowLower[128], 0.963112, 1e-6);
  for (const auto* hump : {&t.ShadowRaise, &t.MidtoneRaise, &t.MidtoneLower, &t.HighlightLower}) {
    EXPECT_DOUBLE_EQ((*hump)[127], 0.667);
    EXPECT_DOUBLE_EQ((*hump)[0], 0.0);
    EXPECT_NEAR((*hump)[254], 0.0, 1e-15);
    EXPECT_LT((*hump)[255], 0.0);  // slightly below zero past the end
  }
  // The sign of a setting picks the table.
  EXPECT_EQ(&t.Table(tmShadows, 1), &t.ShadowRaise);
  EXPECT_EQ(&t.Table(tmShadows, 0), &t.ShadowLower);
  EXPECT_EQ(&t.Table(tmHighlights, 5), &t.HighlightRaise);
  EXPECT_EQ(&t.Table(tmHighlights, -5), &t.HighlightLower);
}

TEST(ColorBalance, LookupTablesChainTheThreeRanges) {
  // {shadows, midtones, highlights} of one axis, an input level, the output.
  const struct {
    std::array<int, 3> settings;
    int in, out;
  } cases[] = {
      {{-100, 0, 0}, 128, 32},   // 128 + Round(-100 x 0.96311)
      {{-100, 0, 0}, 0, 0},      // held at 0
      {{0, 0, 100}, 128, 224},   // 128 + Round(100 x 0.96389)
      {{-100, 0, 100}, 128, 106},  // the highlights step indexes with 32, not 128
      {{0, 0, 100}, 0, 7},       // 100 x Ramp(0) falls a hair below 7.5
      {{0, 50, 0}, 127, 160},    // 127 + Round(50 x 0.667)
      {{100, 0, 0}, 64, 114},
      {{0, -100, 0}, 200, 155},
      {{50, 50, 50}, 10, 55},    // 10 -> 15 -> 22 -> 55
      {{0, 0, -100}, 255, 255},  // Hump(255) < 0 pushes above 255: held
      {{-30, 60, -90}, 90, 34},
  };
  for (const auto& c : cases) {
    for (int axis : {baCyanRed, baMagentaGreen, baYellowBlue}) {
      TColorBalance b;
      b.Axis(axis) = c.settings;
      b.BuildLut();
      const auto& lookup = axis == baCyanRed ? b.RedLookup : axis == baMagentaGreen ? b.GreenLookup : b.BlueLookup;
      EXPECT_EQ(lookup[size_t(c.in)], c.out) << c.settings[0] << "," << c.settings[1] << "," << c.settings[2]
                                              << " at " << c.in << " axis " << axis;
      // The other two channels stay the identity.
      const auto& other = axis == baCyanRed ? b.GreenLookup : b.RedLookup;
      EXPECT_EQ(other[size_t(c.in)], c.in);
    }
  }
}

TEST(ColorBalance, NeutralSettingsLeaveEveryPixelAsItWas) {
  const TBitmap32 src = EveryByte();
  for (bool preserve : {false, true}) {
    TColorBalance b = Balance({}, preserve);
    TBitmap32 dst = src;
    b.Apply(src, dst);
    EXPECT_TRUE(test::SamePixels(dst, src)) << preserve;
    b.Apply(dst, dst);  // in place
    EXPECT_TRUE(test::SamePixels(dst, src)) << preserve;
  }
}

TEST(ColorBalance, PreserveLuminosityTakesTheSourceLightness) {
  const struct {
    TSettings settings;
    TColor32 src, plain, preserved;
  } cases[] = {
      // Midtones towards red on a grey: the balanced colour's hue and
      // saturation at the grey's lightness.
      {{{0, 100, 0}, {}, {}}, Color32(100, 100, 100, 77), Color32(164, 100, 100, 77), Color32(126, 74, 74, 77)},
      // Shadows towards yellow: blue drops to 0, the lightness stays 40.
      {{{}, {}, {-100, 0, 0}}, Color32(30, 60, 20, 255), Color32(30, 60, 0, 255), Color32(40, 80, 0, 255)},
  };
  for (const auto& c : cases) {
    TBitmap32 src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, c.src);
    for (bool preserve : {false, true}) {
      dst.SetPixel(0, 0, c.src);  // the alpha Dest holds stays
      Balance(c.settings, preserve).Apply(src, dst);
      EXPECT_EQ(dst.Pixel(0, 0), preserve ? c.preserved : c.plain) << std::hex << c.src << " " << preserve;
      EXPECT_EQ(ColorLightness(dst.Pixel(0, 0)) == ColorLightness(c.src), preserve);
    }
  }
  // A Dest of another size starts transparent: its alpha is 0.
  TBitmap32 src(2, 1), dst;
  src.Clear(0xFF808080u);
  Balance({{0, 100, 0}, {}, {}}, false).Apply(src, dst);
  EXPECT_EQ(dst.Width(), 2);
  EXPECT_EQ(AlphaComponent(dst.Pixel(1, 0)), 0);
}

TEST(ColorSpace, HlsWrappers) {
  const struct {
    TColor32 c;
    int h, l, s;
  } forward[] = {
      {Color32(255, 0, 0), 0, 128, 255},  // L = Round(127.5) goes to the even 128
      {Color32(0, 255, 0), 120, 128, 255},
      {Color32(0, 0, 255), 240, 128, 255},
      {Color32(255, 0, 128), 330, 128, 255},  // a negative hue gains 360
      {Color32(128, 128, 128), 0, 128, 0},    // undefined hue: 0
      {Color32(164, 100, 100), 0, 132, 66},
      {Color32(10, 200, 30), 126, 105, 231},
      {Color32(255, 255, 254), 60, 254, 255},
  };
  for (const auto& c : forward) {
    int h, l, s;
    ColorToHLSInt(c.c | 0xFF000000u, h, l, s);
    EXPECT_EQ(h, c.h) << std::hex << c.c;
    EXPECT_EQ(l, c.l) << std::hex << c.c;
    EXPECT_EQ(s, c.s) << std::hex << c.c;
  }
  const struct {
    int a, h, l, s;
    TColor32 c;
  } back[] = {
      {255, 120, 128, 255, Color32(1, 255, 1)},
      {9, 0, 100, 66, Color32(126, 74, 74, 9)},
      {255, 240, 50, 200, Color32(11, 11, 89)},
      {0, 0, 0, 0, Color32(0, 0, 0, 0)},
      {255, 359, 255, 255, Color32(255, 255, 255)},  // hues past 360 wrap once
      {255, 60, 191, 128, Color32(223, 223, 159)},
  };
  for (const auto& c : back) EXPECT_EQ(HLSIntToColor(c.a, c.h, c.l, c.s), c.c) << c.h << " " << c.l << " " << c.s;
  const struct {
    int v, byte, sat;
  } clamps[] = {{-5, 0, 1}, {0, 0, 1}, {1, 1, 1}, {255, 255, 255}, {256, 255, 255}, {900, 255, 255}};
  for (const auto& c : clamps) {
    EXPECT_EQ(ClampColorByte(c.v), c.byte) << c.v;
    EXPECT_EQ(ClampSaturation(c.v), c.sat) << c.v;
  }
  EXPECT_EQ(ColorLightness(Color32(10, 200, 31)), 105);
}

// ---------------------------------------------------------------- lightness kept, every colour

// The per-pixel round trip Apply stands for with the lightness kept, through
// the integer HLS wrappers step by step.
TColor32 HlsRoundTrip(TColor32 source, TColor32 balanced) {
  int h, l, s;
  ColorToHLSInt(balanced, h, l, s);
  return HLSIntToColor(AlphaComponent(balanced), h, ClampColorByte(ColorLightness(source)), ClampSaturation(s));
}

// A colour of lightness l, its channels spread by up to `spread` around l
// (held so that none leaves 0..255) in an order picked by `k`.
TColor32 ColourOfLightness(int l, int spread, unsigned k) {
  const int w = std::min({spread, l, 255 - l});
  const uint8_t hi = uint8_t(l + w), lo = uint8_t(l - w), mid = uint8_t(l);
  switch (k % 3) {
    case 0: return Color32(hi, mid, lo);
    case 1: return Color32(lo, hi, mid);
    default: return Color32(mid, lo, hi);
  }
}

TEST(ColorBalance, KeepLightnessIsTheHlsRoundTripForEveryColour) {
  // Past ColorToHLSInt the wrappers depend on (hue, saturation, lightness)
  // alone: their second half tabled once, 361 x 256 x 256 colours.
  std::vector<TColor32> back(size_t(361) * 256 * 256);
  ParallelFor(361, 1, [&](int h0, int h1) {
    for (int h = h0; h < h1; ++h)
      for (int s = 0; s < 256; ++s)
        for (int l = 0; l < 256; ++l) back[(size_t(h) * 256 + size_t(s)) * 256 + size_t(l)] = HLSIntToColor(0, h, l, s);
  });
  // Every balanced colour (rows of 256 blues) against sources of eight
  // lightnesses, 0 and 255 among them, the others moving from row to row;
  // the alpha varied. QTX_EVERY_LIGHTNESS=1 takes all 256 lightnesses for
  // every colour (2^32 pairs: a minute or so on eight cores).
  const bool every = std::getenv("QTX_EVERY_LIGHTNESS") != nullptr;
  test::ForEachVectorLevel([&] {
    std::atomic<size_t> wrong{0};
    std::atomic<TColor32> firstBalanced{0}, firstSource{0};
    ParallelFor(65536, 64, [&](int row0, int row1) {
      TColor32 balanced[256], source[256], got[256];
      int hue[256], sat[256];
      for (int row = row0; row < row1; ++row) {
        for (int b = 0; b < 256; ++b) {
          int l;
          ColorToHLSInt(TColor32(row) << 8 | TColor32(b), hue[b], l, sat[b]);
          sat[b] = ClampSaturation(sat[b]);
        }
        for (int k = 0; k < (every ? 256 : 8); ++k) {
          const int l = every ? k : (k == 0 ? 0 : k == 7 ? 255 : (row * 37 + k * 41) & 255);
          for (int b = 0; b < 256; ++b) {
            balanced[b] = TColor32((row * 7 + b * 3 + l) & 0xFF) << 24 | TColor32(row) << 8 | TColor32(b);
            source[b] = ColourOfLightness(l, (row ^ b) & 127, unsigned(row + b));
          }
          KeepLightness(source, balanced, got, 256);
          for (int b = 0; b < 256; ++b) {
            const TColor32 want = (balanced[b] & 0xFF000000u) |
                                  back[(size_t(hue[b]) * 256 + size_t(sat[b])) * 256 + size_t(l)];
            if (got[b] != want && wrong++ == 0) {
              firstBalanced = balanced[b];
              firstSource = source[b];
            }
          }
        }
      }
    });
    if (wrong.load() == 0) return;
    // The first pair again, a whole vector of it.
    TColor32 source[16], balanced[16], got[16];
    std::fill_n(source, 16, firstSource.load());
    std::fill_n(balanced, 16, firstBalanced.load());
    KeepLightness(source, balanced, got, 16);
    ADD_FAILURE() << wrong.load() << " pixels differ, the first: balanced 0x" << std::hex << balanced[0]
                  << " source 0x" << source[0] << " gives 0x" << got[0] << " for 0x"
                  << HlsRoundTrip(source[0], balanced[0]);
  });
}

TEST(ColorBalance, PreserveLuminosityIsTheHlsRoundTripOfEveryColour) {
  // Every colour once, its alpha varied; Dest's alpha, which stays, another pattern.
  TBitmap32 src(4096, 4096), alpha(4096, 4096);
  for (int i = 0; i < 4096 * 4096; ++i) {
    src.Bits()[i] = TColor32(i * 7 & 0xFF) << 24 | TColor32(i);
    alpha.Bits()[i] = TColor32((i * 13 + (i >> 12)) & 0xFF) << 24;
  }
  // {shadows, midtones, highlights} of cyan-red, magenta-green, yellow-blue.
  const TSettings cases[] = {
      {{0, 30, 0}, {0, -10, 0}, {0, 20, 0}},
      {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}},
      {{-100, -100, -100}, {-100, -100, -100}, {-100, -100, -100}},
      {{100, -100, 100}, {-100, 100, -100}, {100, 100, -100}},
      {{-37, 58, -91}, {64, -5, 22}, {1, -1, 77}},
  };
  for (const TSettings& c : cases) {
    const TColorBalance balance = Balance(c, true);
    TBitmap32 want(4096, 4096);
    ParallelFor(4096, 16, [&](int y0, int y1) {
      for (size_t i = size_t(y0) * 4096; i < size_t(y1) * 4096; ++i) {
        const TColor32 s = src.Bits()[i];
        const TColor32 balanced = (alpha.Bits()[i] & 0xFF000000u) |
                                  TColor32(balance.RedLookup[RedComponent(s)]) << 16 |
                                  TColor32(balance.GreenLookup[GreenComponent(s)]) << 8 |
                                  balance.BlueLookup[BlueComponent(s)];
        want.Bits()[i] = HlsRoundTrip(s, balanced);
      }
    });
    test::ForEachVectorLevel([&] {
      TBitmap32 dst = alpha;
      balance.Apply(src, dst);
      EXPECT_TRUE(test::SamePixels(dst, want)) << c.CyanRed[0] << " " << c.MagentaGreen[1] << " " << c.YellowBlue[2];
      // In place: the same colours under Dest's alpha.
      for (int i = 0; i < 4096 * 4096; ++i) dst.Bits()[i] = alpha.Bits()[i] | (src.Bits()[i] & 0x00FFFFFFu);
      balance.Apply(dst, dst);
      EXPECT_TRUE(test::SamePixels(dst, want)) << "in place";
    });
  }
}

// ---------------------------------------------------------------- the dialog's model

class ColorBalanceModel : public ::testing::Test {
 protected:
  ColorBalanceModel() : doc(dir.Path), host(&doc) { doc.Background = EveryByte(); }
  test::TTempDir dir;
  TDocument doc;
  test::TFakeToolHost host;
  TColorBalance balance;
};

TEST_F(ColorBalanceModel, SlidersPreviewTheCurrentRangeAndCancelRestores) {
  TColorBalanceModel m(&host, &balance);
  ASSERT_TRUE(m.FormShow());
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));  // neutral settings
  EXPECT_EQ(m.TrackPosition(baCyanRed), 100);
  m.ChangeTransferMode(tmShadows);
  ASSERT_TRUE(m.ChangeColorBalance(baCyanRed, 0));  // shadows cyan/red -100
  EXPECT_EQ(balance.CyanRed[tmShadows], -100);
  EXPECT_EQ(balance.CyanRed[tmMidtones], 0);
  // Red 128 (column 128) becomes 32 with the lightness kept.
  balance.PreserveLuminosity = false;
  m.ExecuteColorBalance();
  EXPECT_EQ(RedComponent(doc.Background.Pixel(128, 5)), 32);
  EXPECT_EQ(AlphaComponent(doc.Background.Pixel(128, 5)), AlphaComponent(EveryByte().Pixel(128, 5)));
  EXPECT_FALSE(m.ChangeColorBalance(baCyanRed, 0));  // the same value runs nothing
  // Changing the range only moves the sliders.
  const TBitmap32 shown = doc.Background;
  m.ChangeTransferMode(tmHighlights);
  EXPECT_EQ(m.TrackPosition(baCyanRed), 100);
  m.ChangeTransferMode(tmShadows);
  EXPECT_EQ(m.TrackPosition(baCyanRed), 0);
  EXPECT_TRUE(test::SamePixels(doc.Background, shown));
  EXPECT_GE(host.Completions, 3);
  m.FormClose();  // no OK: the picture comes back exactly
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
}

TEST_F(ColorBalanceModel, SpinEditsHoldTheirRangeAndShowASign) {
  TColorBalanceModel m(&host, &balance);
  ASSERT_TRUE(m.FormShow());
  const struct {
    int typed, held;
    const char* text;
  } cases[] = {{150, 100, "+100"}, {-150, -100, "-100"}, {5, 5, "+5"}, {0, 0, "0"}, {-7, -7, "-7"}};
  for (const auto& c : cases) {
    EXPECT_EQ(m.ChangeColorEdit(baYellowBlue, c.typed), c.held) << c.typed;
    EXPECT_EQ(balance.YellowBlue[tmMidtones], c.held);
    EXPECT_EQ(m.TrackPosition(baYellowBlue), c.held + 100);
    EXPECT_EQ(TColorBalanceModel::EditText(c.held), c.text);
  }
  m.FormClose();
}

TEST_F(ColorBalanceModel, SettingsActAtOnceOnTheNextShowAndResetClearsThem) {
  balance.MagentaGreen[tmHighlights] = 60;
  TColorBalanceModel m(&host, &balance);
  ASSERT_TRUE(m.FormShow());
  EXPECT_FALSE(test::SamePixels(doc.Background, EveryByte()));
  m.btnResetClick();
  EXPECT_TRUE(balance.Neutral());
  EXPECT_EQ(m.TrackPosition(baMagentaGreen), 100);
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  m.FormClose();
}

TEST_F(ColorBalanceModel, OkKeepsTheResultAndOneUndoTakesItBack) {
  for (bool mainWindowBracket : {false, true}) {
    doc.Background = EveryByte();
    const int before = doc.UndoRedo().UndoPos();
    if (mainWindowBracket) doc.UndoRedo().BeginModify();
    TColorBalanceModel m(&host, &balance);
    ASSERT_TRUE(m.FormShow());
    m.ChangeColorBalance(baYellowBlue, 170);
    m.ChangePreserveLuminosity(false);
    const TBitmap32 result = doc.Background;
    m.btnOkClick();
    m.FormClose();
    if (mainWindowBracket) doc.UndoRedo().EndModify();
    EXPECT_TRUE(test::SamePixels(doc.Background, result));
    EXPECT_FALSE(test::SamePixels(doc.Background, EveryByte()));
    EXPECT_EQ(doc.UndoRedo().UndoPos(), before + 1);  // one step, bracket or not
    doc.UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte())) << mainWindowBracket;
    balance = TColorBalance();
  }
}

TEST_F(ColorBalanceModel, WorksOnTheSelectedLayerAndNeedsADocument) {
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(2, 1);
  layer->Bitmap.Clear(0x80646464u);
  layer->Bitmap.DrawMode = dmBlend;
  layer->Bitmap.MasterAlpha = 200;
  balance.CyanRed[tmMidtones] = 100;
  balance.PreserveLuminosity = false;
  TColorBalanceModel m(&host, &balance);
  ASSERT_TRUE(m.FormShow());
  EXPECT_EQ(layer->Bitmap.Pixel(1, 0), 0x80A46464u);  // alpha and the layer's look stay
  EXPECT_EQ(layer->Bitmap.DrawMode, dmBlend);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 200);
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  m.FormClose();
  EXPECT_EQ(layer->Bitmap.Pixel(1, 0), 0x80646464u);

  test::TFakeToolHost none(nullptr);
  TColorBalanceModel idle(&none, &balance);
  EXPECT_FALSE(idle.FormShow());
  idle.ChangeColorBalance(baCyanRed, 100);  // harmless without a document
  idle.FormClose();
}

}  // namespace
}  // namespace qtx
