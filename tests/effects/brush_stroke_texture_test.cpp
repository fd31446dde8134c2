#include "effects/brush_stroke_texture.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "engine/scrambled_picture.h"
#include "engine/effect_conventions.h"
#include "effects/effect_services.h"
#include "effects/effects_fixtures.h"
#include "engine/cal.h"
#include "engine/geometry.h"
#include "engine/resize.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::Pixels;

class TRecordingHost : public test::TTestEffectHost {
 public:
  bool ForDocument = false;
  std::vector<std::string> Errors;
  bool FilterRunForDocument() const override { return ForDocument; }
  void ShowErrorMessage(const std::string& text) override { Errors.push_back(text); }
};

// Brush k of a test set: 4 x 4 (or w x h), its pixel (x, y) telling the brush and the place.
TBitmap32 TestBrush(int k, int w = 4, int h = 4) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(static_cast<uint8_t>(10 + 50 * k), 60 * x, 60 * y));
  return b;
}

// A texture-pack folder of the test's own, with the brush-set folder in it.
class BrushStrokeTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTexturePackFolder(FPack.Path);
    std::filesystem::create_directories(Folder());
    SetEffectHost(&FHost);
  }
  void TearDown() override {
    SetEffectHost(nullptr);
    SetEffectEngine(nullptr);
    SetProgress(nullptr);
    SetTexturePackFolder({});
  }
  std::filesystem::path Folder() const { return FPack.Path / "Data" / "Textures" / "BS"; }
  void Write(const std::string& name, const TBitmap32& picture) const {
    test::WriteBytes(Folder() / name, ScrambleCvx(EncodePng(picture)));
  }
  // The mask and brushes "T-1.cvx" .. "T-<n>.cvx".
  void WriteSet(int n, const TBitmap32& mask, int w = 4, int h = 4) const {
    Write("Frame2.cvx", mask);
    for (int k = 0; k < n; ++k) Write("T-" + std::to_string(k + 1) + ".cvx", TestBrush(k, w, h));
  }
  // The generator as it stands after `skip` draws from `seed`.
  static TRandomLcg After(uint32_t seed, int skip) {
    TRandomLcg g{seed};
    for (int i = 0; i < skip; ++i) g.Step();
    return g;
  }

  test::TTempDir FPack;
  TRecordingHost FHost;
};

TEST_F(BrushStrokeTexture, StampAtTheRightEndWrapsRolledRightByWidthLessX) {
  // Canvas 6 x 4, three opaque 4 x 4 brushes, scale 1, an interactive run
  // (c = 0.75): cells 4 x 0.75 = 3, cols = Round(6 / 3) = 2 (X = 0, 3, 6),
  // rows = Round(4 / 3) = 1 (Y = 0, 3). Draws: 4 x 500 for the loads, then
  // one brush pick per stamp. The last row decides the picture:
  //  - (3, 3) crosses both edges, X = W - bw + 1: a 6 x 4 strip holds the
  //    brush at columns 2..5, rolled by (W - X, H - Y) = (3, 1): columns 5,
  //    0, 1, 2 get brush columns 0..3, rows move down by one;
  //  - (6, 3): brush at columns 2..5, rolled by (0, 1): columns 2..5.
  // So columns 0 and 1 show brush columns 1 and 2 of the fifth pick, columns
  // 2..5 brush columns 0..3 of the sixth, every row from row (y - 1) mod 4.
  WriteSet(3, FlatBitmap(4, 4, clWhite32));
  TBitmap32 bitmap = FlatBitmap(6, 4, clBlack32);
  TSilentProgress progress;
  SetProgress(&progress);
  FilterSeed() = 21;
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("T", 3));
  TRandomLcg g = After(21, 2000);
  int pick[6];
  for (int& k : pick) k = static_cast<int>(g.Next(3));
  const TBitmap32 fifth = TestBrush(pick[4]), sixth = TestBrush(pick[5]);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const TColor32 want = x < 2 ? fifth.Pixel(x + 1, (y + 3) % 4) : sixth.Pixel(x - 2, (y + 3) % 4);
      EXPECT_EQ(bitmap.Pixel(x, y), want) << x << "," << y;
    }
  // No pixel was left uncovered, so no further stamp: six picks in all.
  EXPECT_EQ(FilterSeed(), g.Seed);
  EXPECT_EQ(progress.Steps, 2);  // one per grid row
  EXPECT_TRUE(FHost.Errors.empty());
}

TEST_F(BrushStrokeTexture, ForTheGeneratorTheMaskBecomesAlphaAndGapsGetStamps) {
  // A black mask makes every stamp transparent. For the generator c =
  // 1400 / 4 x 0.15 + 0.6 = 53.1, so the grid is one stamp (cols = rows =
  // Round(4 / 212.4) = 0) and each of the 16 pixels stays below alpha 100 and
  // gets a stamp of its own; the canvas stays its transparent white, made opaque.
  WriteSet(2, FlatBitmap(4, 4, clBlack32));
  FHost.ForDocument = true;
  TBitmap32 bitmap = FlatBitmap(4, 4, clRed32);
  FilterSeed() = 5;
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("T", 2));
  EXPECT_EQ(Pixels(bitmap), Pixels(FlatBitmap(4, 4, clWhite32)));
  EXPECT_EQ(FilterSeed(), After(5, 3 * 500 + 1 + 16).Seed);
  // Interactively the brushes keep their own (opaque) alpha.
  FHost.ForDocument = false;
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("T", 2));
  for (int i = 0; i < 16; ++i) EXPECT_NE(bitmap.Bits()[i], clWhite32) << i;
}

TEST_F(BrushStrokeTexture, ScaledStampsAreResampledBrushes) {
  // Flat 8 x 8 brushes at scale 0.5: 4 x 4 stamps of the same flat colours.
  Write("Frame2.cvx", FlatBitmap(8, 8, clWhite32));
  const TColor32 colours[2] = {Color32(200, 40, 10), Color32(30, 90, 220)};
  Write("F-1.cvx", FlatBitmap(8, 8, colours[0]));
  Write("F-2.cvx", FlatBitmap(8, 8, colours[1]));
  TBitmap32 half = FlatBitmap(20, 14, clBlack32), full = half;
  FilterSeed() = 8;
  BrushStrokeTextureFilter(half, 0.5f, "Frame2.cvx", "F-1.cvx,F-2.cvx");
  FilterSeed() = 8;
  BrushStrokeTextureFilter(full, 1.0f, "Frame2.cvx", "F-1.cvx,F-2.cvx");
  std::set<TColor32> seen;
  for (int i = 0; i < 20 * 14; ++i) {
    seen.insert(half.Bits()[i]);
    EXPECT_TRUE(half.Bits()[i] == colours[0] || half.Bits()[i] == colours[1]) << i;
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NE(Pixels(half), Pixels(full));
}

TEST_F(BrushStrokeTexture, TheCanvasIsTheEnginesVisibleResult) {
  WriteSet(3, FlatBitmap(4, 4, clWhite32));
  TCal cal;
  SetEffectEngine(&cal);
  TBitmap32 bitmap = FlatBitmap(7, 5, clBlack32);
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("T", 3));
  EXPECT_EQ(Pixels(cal.Prima), Pixels(bitmap));
  for (int i = 0; i < 35; ++i) EXPECT_EQ(AlphaComponent(bitmap.Bits()[i]), 255) << i;
}

TEST_F(BrushStrokeTexture, AMissingPictureGivesTheTextsMessageAndChangesNothing) {
  const TBitmap32 before = test::PatternBitmap(5, 5);
  // No brush set at all: the mask is the first file looked for.
  TBitmap32 bitmap = before;
  FilterSeed() = 3;
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("Postimp01", 16));
  ASSERT_EQ(FHost.Errors.size(), 1u);
  EXPECT_EQ(FHost.Errors[0], "This Texture use a file '" + (Folder() / "Frame2.cvx").string() +
                                 "'.\n\rThis file is not found.");
  EXPECT_EQ(Pixels(bitmap), Pixels(before));
  EXPECT_EQ(FilterSeed(), 3u);

  // The third brush missing: the mask and two brushes were loaded (500 draws each).
  WriteSet(2, FlatBitmap(4, 4, clWhite32));
  FHost.Errors.clear();
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", BrushFileList("T", 16));
  ASSERT_EQ(FHost.Errors.size(), 1u);
  EXPECT_EQ(FHost.Errors[0], "This Texture use a file '" + (Folder() / "T-3.cvx").string() +
                                 "'.\n\rThis file is not found.");
  EXPECT_EQ(Pixels(bitmap), Pixels(before));
  EXPECT_EQ(FilterSeed(), After(3, 1500).Seed);

  // A damaged picture and names that leave the folder are refused the same way.
  test::WriteBytes(Folder() / "T-3.cvx", ScrambleCvx("no picture"));
  for (const std::string& names : {std::string("T-1.cvx,T-3.cvx"), std::string("../T-1.cvx"), std::string("T-1.cvx,")}) {
    FHost.Errors.clear();
    BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", names);
    EXPECT_EQ(FHost.Errors.size(), 1u) << names;
    EXPECT_EQ(Pixels(bitmap), Pixels(before)) << names;
  }
}

TEST_F(BrushStrokeTexture, NamesKeepTheirBlanks) {
  Write("Frame2.cvx", FlatBitmap(4, 4, clWhite32));
  Write("my brush-1.cvx", FlatBitmap(4, 4, clGreen32));
  TBitmap32 bitmap = FlatBitmap(6, 6, clBlack32);
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", "my brush-1.cvx");
  EXPECT_TRUE(FHost.Errors.empty());
  EXPECT_EQ(Pixels(bitmap), Pixels(FlatBitmap(6, 6, clGreen32)));
}

TEST_F(BrushStrokeTexture, AbortEndsTheStampingAndKeepsWhatWasStamped) {
  // The first poll reports the abort: no grid stamp; each remaining grid row
  // still steps the bar and polls once; the gap filling makes its one stamp
  // at (0, 0), polls and stops. That stamp lands at (0 - 0 - 2, 0 - 0 - 2):
  // its lower right quarter covers (0..1, 0..1); the rest stays white.
  WriteSet(1, FlatBitmap(4, 4, clWhite32));
  TBitmap32 bitmap = FlatBitmap(6, 4, clBlack32);
  TAbortAfterProgress abort(1);
  SetProgress(&abort);
  FilterSeed() = 4;
  BrushStrokeTextureFilter(bitmap, 1.0f, "Frame2.cvx", "T-1.cvx");
  EXPECT_EQ(abort.Steps, 2);
  EXPECT_EQ(abort.Pumps, 3);  // two grid rows and one gap stamp
  EXPECT_EQ(FilterSeed(), After(4, 1000 + 1).Seed);
  const TBitmap32 brush = TestBrush(0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(bitmap.Pixel(x, y), x < 2 && y < 2 ? brush.Pixel(x + 2, y + 2) : clWhite32) << x << "," << y;
}

TEST_F(BrushStrokeTexture, DegenerateArgumentsNeverCrashOrHang) {
  WriteSet(2, FlatBitmap(4, 4, clWhite32));
  const std::string names = BrushFileList("T", 2);
  TBitmap32 empty;
  FilterSeed() = 1;
  BrushStrokeTextureFilter(empty, 1.0f, "Frame2.cvx", names);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(FilterSeed(), 1u);  // nothing loaded
  for (float scale : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      1e9f, 0.01f}) {
    for (auto [w, h] : {std::pair{1, 1}, {9, 3}}) {
      TBitmap32 b = FlatBitmap(w, h, clBlack32);
      BrushStrokeTextureFilter(b, scale, "Frame2.cvx", names);
      EXPECT_EQ(b.Width(), w);
      for (int i = 0; i < w * h; ++i) EXPECT_EQ(AlphaComponent(b.Bits()[i]), 255) << scale;
    }
  }
  EXPECT_TRUE(FHost.Errors.empty());
}

// The texture as first written: every stamp goes through a layer of its own,
// and a stamp that crosses the right or bottom edge is drawn into a
// transparent strip as wide (high) as the canvas, which is rolled and then
// merged as a whole. Loading as the filter loads.
TBitmap32 PlainBrushStrokeTexture(int W, int H, float scale, bool forDocument, const std::vector<std::string>& names) {
  auto side = [&](int s) { return static_cast<int>(Clamp<int64_t>(Round(static_cast<double>(s) * scale), 1, 1024)); };
  const float c = forDocument ? 1400.0f / static_cast<float>(std::max(W, H)) * 0.15f + 0.6f : 0.75f;
  TBitmap32 mask;
  EXPECT_TRUE(LoadBrushPicture(BrushFilePath("Frame2.cvx"), mask));
  std::vector<TBitmap32> stamps;
  int sw = 1, sh = 1;
  for (const std::string& name : names) {
    TBitmap32 brush;
    EXPECT_TRUE(LoadBrushPicture(BrushFilePath(name), brush));
    if (mask.Width() != brush.Width() || mask.Height() != brush.Height()) SmoothResize(mask, brush.Width(), brush.Height());
    if (forDocument)
      for (int y = 0; y < brush.Height(); ++y)
        for (int x = 0; x < brush.Width(); ++x)
          brush.SetPixel(x, y, SetAlpha(brush.Pixel(x, y), static_cast<uint8_t>(Intensity(mask.Pixel(x, y)))));
    sw = side(brush.Width());
    sh = side(brush.Height());
    TBitmap32 stamp = brush;
    if (scale != 1.0f) {
      TBitmap32 work = brush;
      work.DrawMode = dmOpaque;
      work.Resampler = TKernelResampler(TKernelKind::Lanczos);
      stamp.SetSize(side(brush.Width()), side(brush.Height()));
      stamp.Draw(stamp.BoundsRect(), work.BoundsRect(), work);
    }
    stamp.DrawMode = dmBlend;
    stamps.push_back(stamp);
  }
  TBitmap32 canvas(W, H);
  canvas.Clear(0x00FFFFFFu);
  auto pick = [&]() -> const TBitmap32& { return stamps[RandomInt(static_cast<uint32_t>(stamps.size()))]; };
  auto wrapped = [&](int X, int Y) {
    const TBitmap32& S = pick();
    int left = std::max(X, 0), top = std::max(Y, 0);
    const int bw = S.Width(), bh = S.Height();
    const int shift = static_cast<int>(Round(static_cast<double>(scale) * 125));
    const int dx = bw > W ? shift : 0, dy = bh > H ? shift : 0;
    const bool right = X + bw > W, bottom = Y + bh > H;
    if (!right && !bottom) {
      canvas.Draw(left, top, S);
      return;
    }
    TBitmap32 strip(right ? W : bw, bottom ? H : bh);
    strip.Draw(right ? W - bw + dx : dx, bottom ? H - bh + dy : dy, S);
    RollEx(strip, nullptr, right ? W - X : 0, bottom ? H - Y : 0);
    strip.DrawMode = dmBlend;
    if (right) left = 0;
    if (bottom) top = 0;
    canvas.Draw(left, top, strip);
  };
  const float cellW = static_cast<float>(sw) * c, cellH = static_cast<float>(sh) * c;
  const int cols = static_cast<int>(Round(static_cast<float>(W) / cellW));
  const int rows = static_cast<int>(Round(static_cast<float>(H) / cellH));
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= cols; ++j)
      wrapped(static_cast<int>(std::min<int64_t>(W, Round(cellW * static_cast<float>(j)))),
              static_cast<int>(std::min<int64_t>(H, Round(cellH * static_cast<float>(i)))));
  const int offsetX = static_cast<int>(Round(static_cast<float>(sw) * 0.05f)) + sw / 2;
  const int offsetY = static_cast<int>(Round(static_cast<float>(sh) * 0.1f)) + sh / 2;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (AlphaComponent(canvas.Pixel(x, y)) < 100) canvas.Draw(x - offsetX, y - offsetY, pick());
  canvas.ResetAlpha(255);
  return canvas;
}

// Brushes of random colours and alphas, of two sizes.
TBitmap32 RandomBrush(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  TRandomLcg g{seed};
  for (int i = 0; i < w * h; ++i) {
    TColor32 c = g.Step();
    if (i % 5 == 0) c |= 0xFF000000u;
    if (i % 9 == 0) c &= 0x00FFFFFFu;
    b.Bits()[i] = c;
  }
  return b;
}

TEST_F(BrushStrokeTexture, EqualsThePlainStripAndRollStamping) {
  TBitmap32 mask(7, 5);
  for (int i = 0; i < 35; ++i) mask.Bits()[i] = Gray32(static_cast<uint8_t>(i * 37));
  Write("Frame2.cvx", mask);
  std::vector<std::string> names;
  for (int k = 0; k < 4; ++k) {
    names.push_back("R-" + std::to_string(k + 1) + ".cvx");
    Write(names.back(), k < 2 ? RandomBrush(7, 5, 100 + k) : RandomBrush(6, 9, 100 + k));
  }
  const std::string list = names[0] + "," + names[1] + "," + names[2] + "," + names[3];
  struct TCase {
    int w, h;
    float scale;
  };
  // Canvases narrower and lower than the stamps too, where the stamp is shifted in its strip.
  const TCase cases[] = {{23, 17, 1.0f}, {31, 12, 0.6f}, {16, 16, 1.7f}, {5, 3, 1.0f}, {4, 11, 2.3f}, {40, 29, 0.35f}};
  for (bool forDocument : {false, true})
    for (const TCase& c : cases) {
      FHost.ForDocument = forDocument;
      FilterSeed() = 77;
      const TBitmap32 want = PlainBrushStrokeTexture(c.w, c.h, c.scale, forDocument, names);
      const uint32_t seedAfter = FilterSeed();
      TBitmap32 got = FlatBitmap(c.w, c.h, clBlack32);
      FilterSeed() = 77;
      BrushStrokeTextureFilter(got, c.scale, "Frame2.cvx", list);
      EXPECT_EQ(Pixels(got), Pixels(want)) << c.w << " x " << c.h << " at " << c.scale << " " << forDocument;
      EXPECT_EQ(FilterSeed(), seedAfter);
    }
  EXPECT_TRUE(FHost.Errors.empty());
}

TEST(BrushFilePaths, JpgFromTheProgramFolderElseFromTheTexturePack) {
  SetTexturePackFolder("/packs/here");
  EXPECT_EQ(BrushFilePath("a-1.cvx"), std::filesystem::path("/packs/here/Data/Textures/BS/a-1.cvx"));
  EXPECT_EQ(BrushFilePath("a.jpg"), GetExeFolder() / "Data/Textures/BS/a.jpg");
  for (const char* bad : {"", "..", "a/b.cvx", "a\\b.cvx"}) EXPECT_TRUE(BrushFilePath(bad).empty()) << bad;
  SetTexturePackFolder({});
  EXPECT_EQ(GetTexturePackFolder(), GetExeFolder());
  EXPECT_EQ(BrushFileList("Code", 2), "Code-1.cvx,Code-2.cvx");
  EXPECT_EQ(BrushSetCodes().size(), 39u);
  EXPECT_EQ(std::set<std::string_view>(BrushSetCodes().begin(), BrushSetCodes().end()).size(), 39u);
}

}  // namespace
}  // namespace qtx
