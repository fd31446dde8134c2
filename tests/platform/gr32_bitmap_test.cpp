#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "gr32/bitmap32.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;
using test::FromPixels;
using test::HasPixels;
using test::Hex;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A bitmap whose pixels are given row after row.
// Pixels in `lit` must be c, all others still `background`.
::testing::AssertionResult LitExactly(const TBitmap32& b, const std::set<std::pair<int, int>>& lit, TColor32 c,
                                      TColor32 background = 0) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor32 want = lit.count({x, y}) ? c : background;
      if (b.Pixel(x, y) != want)
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << Hex(b.Pixel(x, y))
                                             << ", expected " << Hex(want);
    }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- size

TEST(Bitmap32Size, NewSizeStartsTransparentBlackSameSizeKeepsPixels) {
  TBitmap32 b(3, 2);
  EXPECT_EQ(b.BoundsRect(), MakeRect(0, 0, 3, 2));
  EXPECT_EQ(b.ClipRect(), MakeRect(0, 0, 3, 2));
  EXPECT_TRUE(HasPixels(b, 3, 2, std::vector<TColor32>(6, 0)));

  b.Clear(clRed32);
  b.SetSize(3, 2);
  EXPECT_TRUE(HasPixels(b, 3, 2, std::vector<TColor32>(6, clRed32)));
  // Same pixel count, different shape: a new size.
  b.SetSize(2, 3);
  EXPECT_TRUE(HasPixels(b, 2, 3, std::vector<TColor32>(6, 0)));
  EXPECT_EQ(b.ClipRect(), MakeRect(0, 0, 2, 3));
}

TEST(Bitmap32Size, NegativeOrZeroSidesGiveAnEmptyBitmap) {
  const struct {
    int w, h;
  } cases[] = {{-4, 5}, {5, -1}, {5, 0}, {0, 7}, {0, 0}, {kIntMin, kIntMin}};
  for (const auto& c : cases) {
    TBitmap32 b(2, 2);
    b.SetSize(c.w, c.h);
    EXPECT_EQ(b.Width(), 0) << c.w << "x" << c.h;
    EXPECT_EQ(b.Height(), 0) << c.w << "x" << c.h;
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.ClipRect().IsEmpty());
  }
  TBitmap32 b(2, 2);
  b.Delete();
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32Size, AbsurdSizesThrowAndLeaveTheBitmapUnchanged) {
  const struct {
    int w, h;
  } cases[] = {{TBitmap32::kMaxSide + 1, 1},
               {1, TBitmap32::kMaxSide + 1},
               {TBitmap32::kMaxSide, TBitmap32::kMaxSide},  // each side fits, the area does not
               {1 << 17, 1 << 13},                          // 2^30 pixels
               {kIntMax, kIntMax},
               {kIntMax, 1}};
  const std::vector<TColor32> pixels = {1, 2, 3, 4, 5, 6};
  for (const auto& c : cases) {
    TBitmap32 b = FromPixels(3, 2, pixels);
    b.SetClipRect(MakeRect(1, 0, 3, 2));
    EXPECT_THROW(b.SetSize(c.w, c.h), EBitmapSizeError) << c.w << "x" << c.h;
    EXPECT_TRUE(HasPixels(b, 3, 2, pixels)) << c.w << "x" << c.h;
    EXPECT_EQ(b.ClipRect(), MakeRect(1, 0, 3, 2));
  }
  // The largest side itself is accepted.
  TBitmap32 b;
  EXPECT_NO_THROW(b.SetSize(TBitmap32::kMaxSide, 1));
  EXPECT_EQ(b.Width(), TBitmap32::kMaxSide);
}

// Pictures of many megabytes live in memory of their own kind; sizing,
// copying, turning and swapping move them like small ones.
TEST(Bitmap32Size, LargeBitmapsKeepTheirPixelsThroughEveryChange) {
  TBitmap32 large(1200, 1000);  // 4.8 MB
  for (int y = 0; y < large.Height(); ++y)
    for (int x = 0; x < large.Width(); ++x) large.SetPixel(x, y, TColor32(y) << 16 | TColor32(x));
  TBitmap32 copy(large);
  copy.Rotate90();  // (x, y) lands at (999 - y, x)
  ASSERT_EQ(copy.Width(), 1000);
  EXPECT_EQ(copy.Pixel(999 - 7, 1100), TColor32(7) << 16 | 1100u);
  TBitmap32 small = FromPixels(1, 1, {5});
  small.SwapPixels(copy);
  EXPECT_EQ(small.Pixel(0, 1199), TColor32(999) << 16 | 1199u);
  EXPECT_TRUE(HasPixels(copy, 1, 1, {5}));
  large.SetSize(2, 2);  // the large memory goes, the small one starts transparent black
  EXPECT_TRUE(HasPixels(large, 2, 2, {0, 0, 0, 0}));
}

// Every pixel of b equals want; the first that does not is named.
::testing::AssertionResult AllPixelsAre(const TBitmap32& b, TColor32 want) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != want)
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") of " << b.Width() << " x "
                                             << b.Height() << " is " << Hex(b.Pixel(x, y));
  return ::testing::AssertionSuccess();
}

// A sparse size gives new transparent black pixels, also at the bitmap's
// own size (where SetSize keeps them), for small and large bitmaps; they
// are written, read and copied like any others; sizes it cannot hold throw.
TEST(Bitmap32Size, ASparseSizeStartsTransparentBlackEvenAtTheSameSize) {
  for (const auto& [w, h] : {std::pair{3, 2}, std::pair{2100, 2000}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    TBitmap32 b(w, h);
    b.Clear(0xFF123456u);
    b.DrawMode = dmBlend;
    b.SetSizeSparse(w, h);
    EXPECT_EQ(b.Width(), w);
    EXPECT_EQ(b.ClipRect(), MakeRect(0, 0, w, h));
    EXPECT_TRUE(AllPixelsAre(b, 0));
    EXPECT_EQ(b.DrawMode, dmBlend);
    b.SetPixel(w - 1, h - 1, 0xFF00FF00u);
    const TBitmap32 copy(b);
    EXPECT_EQ(copy.Pixel(w - 1, h - 1), 0xFF00FF00u);
    EXPECT_EQ(copy.Pixel(0, 0), 0u);
  }
  TBitmap32 b(2, 2);
  b.SetSizeSparse(-3, 4);
  EXPECT_TRUE(b.Empty());
  EXPECT_THROW(b.SetSizeSparse(TBitmap32::kMaxSide + 1, 1), EBitmapSizeError);
  EXPECT_TRUE(b.Empty());
}

// ---------------------------------------------------------------- blank

// A bitmap is known blank from a new size until anything has had a way to
// write its pixels: every non-const access ends it, whether it writes or
// not; reads keep it. A copy or a move of a blank bitmap is blank, and the
// pixels carry it when they change hands.
TEST(Bitmap32Blank, EveryWayToWriteThePixelsEndsBlank) {
  const TBitmap32 other = test::NoiseBitmap(40, 30, 3);
  const struct {
    const char* Name;
    std::function<void(TBitmap32&)> Write;
  } writes[] = {
      {"SetPixel", [](TBitmap32& b) { b.SetPixel(1, 1, 0); }},
      {"SetPixelS", [](TBitmap32& b) { b.SetPixelS(1, 1, 0xFF0000FFu); }},
      {"SetPixelT", [](TBitmap32& b) { b.SetPixelT(1, 1, 0x80FFFFFFu); }},
      {"SetPixelFS", [](TBitmap32& b) { b.SetPixelFS(1.5f, 1.5f, 0xFFFFFFFFu); }},
      {"Bits", [](TBitmap32& b) { b.Bits()[5] = 7; }},
      {"ScanLine", [](TBitmap32& b) { b.ScanLine(3)[2] = 7; }},
      {"PixelPtr", [](TBitmap32& b) { *b.PixelPtr(2, 2) = 7; }},
      {"Clear", [](TBitmap32& b) { b.Clear(0xFF102030u); }},
      {"Clear to transparent black", [](TBitmap32& b) { b.Clear(0); }},
      {"ResetAlpha", [](TBitmap32& b) { b.ResetAlpha(); }},
      {"FillRectS", [](TBitmap32& b) { b.FillRectS(2, 2, 9, 9, 0xFF00FF00u); }},
      {"FillRectTS", [](TBitmap32& b) { b.FillRectTS(2, 2, 9, 9, 0x8000FF00u); }},
      {"LineS", [](TBitmap32& b) { b.LineS(0, 0, 20, 9, 0xFFFFFFFFu); }},
      {"LineAS", [](TBitmap32& b) { b.LineAS(0, 0, 20, 9, 0xFFFFFFFFu); }},
      {"Draw onto it", [&](TBitmap32& b) { b.Draw(3, 3, other); }},
      {"Draw stretched onto it", [&](TBitmap32& b) { b.Draw(MakeRect(0, 0, 20, 15), other.BoundsRect(), other); }},
      {"CombineRun", [&](TBitmap32& b) { b.CombineRun(0, 0, other.Bits(), 10, other); }},
      {"FlipHorz", [](TBitmap32& b) { b.FlipHorz(); }},
      {"Rotate180", [](TBitmap32& b) { b.Rotate180(); }},
      {"AssignPixels", [&](TBitmap32& b) { b.AssignPixels(other); }},
      {"Assign", [&](TBitmap32& b) { b.Assign(other); }},
      {"SwapPixels", [&](TBitmap32& b) {
         TBitmap32 written = other;
         b.SwapPixels(written);
       }},
      {"a move", [&](TBitmap32& b) { b = TBitmap32(other); }},
      {"StretchBltNearest", [&](TBitmap32& b) { StretchBltNearest(b, b.BoundsRect(), other, other.BoundsRect()); }},
  };
  for (const bool large : {false, true}) {
    const int w = large ? 1500 : 40, h = large ? 1000 : 30;
    for (const auto& write : writes) {
      SCOPED_TRACE(testing::Message() << write.Name << " " << w << " x " << h);
      TBitmap32 b;
      large ? b.SetSizeSparse(w, h) : b.SetSize(w, h);
      ASSERT_TRUE(b.KnownBlank());
      write.Write(b);
      EXPECT_FALSE(b.KnownBlank());
    }
  }

  TBitmap32 b(40, 30);
  const TBitmap32& read = b;
  EXPECT_TRUE(b.KnownBlank());
  EXPECT_EQ(read.Pixel(1, 1), 0u);
  EXPECT_EQ(read.ScanLine(2)[3], 0u);
  EXPECT_EQ(b.PixelS(-1, 0), b.OuterColor);
  TBitmap32 target(40, 30);
  target.Draw(0, 0, b);
  EXPECT_TRUE(b.KnownBlank());
  const TBitmap32 copy(b);
  EXPECT_TRUE(copy.KnownBlank());
  b.SetPixel(0, 0, 0xFF000000u);
  EXPECT_FALSE(b.KnownBlank());
  EXPECT_TRUE(copy.KnownBlank());
  b.SetSize(40, 30);  // the same size keeps the pixels
  EXPECT_FALSE(b.KnownBlank());
  EXPECT_EQ(TBitmap32(b).Pixel(0, 0), 0xFF000000u);
  EXPECT_FALSE(TBitmap32(b).KnownBlank());
  TBitmap32 blank(40, 30);
  b.SwapPixels(blank);
  EXPECT_TRUE(b.KnownBlank());
  EXPECT_FALSE(blank.KnownBlank());
  blank = b;  // a copy of the same size from a blank bitmap
  EXPECT_TRUE(blank.KnownBlank());
  EXPECT_EQ(blank.Pixel(0, 0), 0u);
  b.SetPixel(3, 3, 1);
  b.SetSize(41, 30);
  EXPECT_TRUE(b.KnownBlank());
  b.SetPixel(3, 3, 1);
  b.SetSizeSparse(41, 30);
  EXPECT_TRUE(b.KnownBlank());
}

// A blank bitmap drawn onto another in each draw mode, 1:1 and stretched,
// gives exactly what the same transparent black pixels give when they have
// been written, and is never read: none of its pages comes into memory (but
// for a combiner, which gets to see the pixels).
TEST(Bitmap32Blank, ABlankBitmapIsDrawnWithoutReadingIt) {
  const int w = 1500, h = 1000;  // large enough for pages of its own
  const TBitmap32 under = test::NoiseBitmap(w, h, 11);
  TBitmap32 written(w, h);
  written.Clear(0);
  const auto invert = [](TColor32 f, TColor32& b, TColor32) { b = f ^ 0xFFFFFFFFu; };
  const struct {
    const char* Name;
    TDrawMode Mode;
    TColor32 Outer;
  } modes[] = {{"opaque", dmOpaque, 0},
               {"opaque, another outer colour", dmOpaque, 0xFF00FF00u},
               {"blend", dmBlend, 0},
               {"transparent", dmTransparent, 0},
               {"transparent, another outer colour", dmTransparent, 0xFF00FF00u},
               {"custom", dmCustom, 0}};
  const TRect targets[] = {MakeRect(-20, 30, w - 20, h + 30), MakeRect(10, 20, w / 3, h / 2)};
  for (const auto& mode : modes)
    for (const TRect& target : targets) {
      SCOPED_TRACE(testing::Message() << mode.Name << " onto " << target.Width() << " x " << target.Height());
      TBitmap32 blank;
      blank.SetSizeSparse(w, h);
      for (TBitmap32* b : {&blank, &written}) {
        b->DrawMode = mode.Mode;
        b->OuterColor = mode.Outer;
        b->OnPixelCombine = invert;
        b->MasterAlpha = 200;
        b->Resampler = TLinearResampler();
      }
      TBitmap32 expected = under, got = under;
      expected.Draw(target, written.BoundsRect(), written);
      got.Draw(target, blank.BoundsRect(), blank);
      EXPECT_TRUE(test::SamePixels(got, expected));
      if (mode.Mode == dmCustom) continue;
      const int64_t held = test::ResidentPixelPages(blank);
      if (held < 0) GTEST_SKIP() << "the system does not tell which pages it holds";
      EXPECT_EQ(held, 0);
      EXPECT_TRUE(blank.KnownBlank());
    }
}

// Memory given back and taken again, at the same size or after shrinking,
// never shows an earlier picture: every new size starts transparent black,
// for small buffers and for large ones alike.
TEST(Bitmap32Size, ResizedAndFreshBitmapsNeverShowEarlierPixels) {
  const std::pair<int, int> sizes[] = {{7, 5}, {300, 200}, {1200, 1000}, {2100, 2000}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    TBitmap32 b(w, h);
    EXPECT_TRUE(AllPixelsAre(b, 0));
    b.Clear(0xFF123456u);
    b.SetSize(w / 2, h / 2);
    EXPECT_TRUE(AllPixelsAre(b, 0));
    b.Clear(0xFF654321u);
    b.SetSize(w, h);  // grown again to the first size
    EXPECT_TRUE(AllPixelsAre(b, 0));
    b.Clear(0xFFABCDEFu);
    b.Delete();
    TBitmap32 next(w, h);  // may be handed the memory just freed
    EXPECT_TRUE(AllPixelsAre(next, 0));
    // A copy onto a bitmap of another size, and onto one of the same size,
    // takes every pixel and only those.
    TBitmap32 source(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) source.SetPixel(x, y, TColor32(y) << 16 | TColor32(x));
    TBitmap32 other(3, 3);
    other.Clear(0xFFFFFFFFu);
    other.Assign(source);
    next.Clear(0xFFFFFFFFu);
    next.Assign(source);
    for (const TBitmap32* copy : {&other, &next}) {
      ASSERT_EQ(copy->Width(), w);
      ASSERT_EQ(copy->Height(), h);
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) same = copy->Pixel(x, y) == source.Pixel(x, y);
      EXPECT_TRUE(same);
    }
  }
}

TEST(Bitmap32Size, AssignPixelsKeepsTheTargetsDrawingProperties) {
  TBitmap32 src = FromPixels(2, 1, {1, 2});
  src.DrawMode = dmOpaque;
  src.MasterAlpha = 255;
  TBitmap32 layer(5, 5);
  layer.DrawMode = dmCustom;
  layer.MasterAlpha = 77;
  layer.OnPixelCombine = [](TColor32, TColor32&, TColor32) {};
  layer.Resampler = TLinearResampler();
  layer.SetClipRect(MakeRect(1, 1, 2, 2));
  int changes = 0;
  layer.OnChange = [&] { ++changes; };

  layer.AssignPixels(src);
  EXPECT_TRUE(HasPixels(layer, 2, 1, {1, 2}));
  EXPECT_EQ(layer.DrawMode, dmCustom);
  EXPECT_EQ(layer.MasterAlpha, 77);
  EXPECT_TRUE(layer.OnPixelCombine);
  EXPECT_EQ(layer.Resampler, TLinearResampler());
  EXPECT_EQ(layer.ClipRect(), MakeRect(0, 0, 2, 1));
  EXPECT_EQ(changes, 1);
}

TEST(Bitmap32Size, AssignCopiesPixelsAndDrawingProperties) {
  TBitmap32 src = FromPixels(2, 2, {1, 2, 3, 4});
  src.DrawMode = dmCustom;
  src.MasterAlpha = 77;
  src.OnPixelCombine = [](TColor32, TColor32&, TColor32) {};
  src.OuterColor = 0x12345678;
  src.WrapMode = wmMirror;
  src.Resampler = TKernelResampler(TKernelKind::Lanczos);
  src.SetClipRect(MakeRect(1, 1, 2, 2));
  src.OnChange = [] {};

  TBitmap32 copy(src);
  EXPECT_TRUE(HasPixels(copy, 2, 2, {1, 2, 3, 4}));
  EXPECT_EQ(copy.DrawMode, dmCustom);
  EXPECT_EQ(copy.MasterAlpha, 77);
  EXPECT_EQ(copy.OnPixelCombine, src.OnPixelCombine);
  EXPECT_EQ(copy.OuterColor, 0x12345678u);
  EXPECT_EQ(copy.WrapMode, wmMirror);
  EXPECT_EQ(copy.Resampler, TKernelResampler(TKernelKind::Lanczos));
  EXPECT_EQ(copy.ClipRect(), MakeRect(0, 0, 2, 2));
  EXPECT_FALSE(copy.OnChange);

  // The copy owns its pixels.
  copy.SetPixel(0, 0, 99);
  EXPECT_EQ(src.Pixel(0, 0), 1u);

  // Assigning into a bitmap keeps that bitmap's listener, replaces the rest.
  TBitmap32 target(5, 5);
  target.OnChange = [] {};
  target = src;
  EXPECT_TRUE(HasPixels(target, 2, 2, {1, 2, 3, 4}));
  EXPECT_EQ(target.MasterAlpha, 77);
  EXPECT_TRUE(target.OnChange);

  // Self-assignment keeps the pixels.
  TBitmap32& self = src;
  src = self;
  EXPECT_TRUE(HasPixels(src, 2, 2, {1, 2, 3, 4}));

  // Assigning an empty bitmap empties.
  target.Assign(TBitmap32());
  EXPECT_TRUE(target.Empty());
}

// A move hands the pixels over as they are (no copy of them is made): the
// moved-to bitmap takes them with the drawing properties, as a copy would,
// and the moved-from one is left empty. Containers and optional values of
// bitmaps move them the same way.
TEST(Bitmap32Size, AMoveHandsThePixelsOverWithoutCopyingThem) {
  TBitmap32 src = FromPixels(2, 2, {1, 2, 3, 4});
  src.DrawMode = dmCustom;
  src.MasterAlpha = 77;
  src.OuterColor = 0x12345678;
  src.WrapMode = wmMirror;
  src.Resampler = TKernelResampler(TKernelKind::Lanczos);
  src.SetClipRect(MakeRect(1, 1, 2, 2));
  int srcChanges = 0;
  src.OnChange = [&] { ++srcChanges; };
  const TColor32* pixels = src.Bits();

  TBitmap32 moved(std::move(src));
  EXPECT_EQ(moved.Bits(), pixels);
  EXPECT_TRUE(HasPixels(moved, 2, 2, {1, 2, 3, 4}));
  EXPECT_EQ(moved.DrawMode, dmCustom);
  EXPECT_EQ(moved.MasterAlpha, 77);
  EXPECT_EQ(moved.OuterColor, 0x12345678u);
  EXPECT_EQ(moved.WrapMode, wmMirror);
  EXPECT_EQ(moved.Resampler, TKernelResampler(TKernelKind::Lanczos));
  EXPECT_EQ(moved.ClipRect(), MakeRect(0, 0, 2, 2));
  EXPECT_FALSE(moved.OnChange);
  EXPECT_TRUE(src.Empty());
  EXPECT_EQ(src.ClipRect(), MakeRect(0, 0, 0, 0));
  EXPECT_TRUE(src.OnChange);

  // Assigned, the pixels go over as they are; the target keeps its listener
  // and tells it, as Assign does.
  TBitmap32 target(5, 5);
  int targetChanges = 0;
  target.OnChange = [&] { ++targetChanges; };
  target = std::move(moved);
  EXPECT_EQ(target.Bits(), pixels);
  EXPECT_TRUE(HasPixels(target, 2, 2, {1, 2, 3, 4}));
  EXPECT_EQ(target.MasterAlpha, 77);
  EXPECT_EQ(targetChanges, 1);
  EXPECT_TRUE(moved.Empty());
  TBitmap32& self = target;
  target = std::move(self);
  EXPECT_EQ(target.Bits(), pixels);
  EXPECT_EQ(srcChanges, 0);

  // In a growing vector and into an optional value.
  std::vector<TBitmap32> list;
  list.push_back(std::move(target));
  for (int i = 0; i < 20; ++i) list.emplace_back(1, 1);
  EXPECT_EQ(list.front().Bits(), pixels);
  std::optional<TBitmap32> kept;
  kept = std::move(list.front());
  EXPECT_EQ(kept->Bits(), pixels);

  // A copy still owns pixels of its own.
  const TBitmap32 copy(*kept);
  EXPECT_NE(copy.Bits(), pixels);
  EXPECT_TRUE(HasPixels(copy, 2, 2, {1, 2, 3, 4}));
}

// ---------------------------------------------------------------- pixel access

class Bitmap32Access : public ::testing::Test {
 protected:
  // 4 x 3, pixel (x, y) holds 0xFF000000 + 16 * y + x.
  void SetUp() override {
    b.SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) b.SetPixel(x, y, Id(x, y));
    b.OuterColor = kOuter;
  }
  static TColor32 Id(int x, int y) { return 0xFF000000u + 16u * y + x; }
  static constexpr TColor32 kOuter = 0x12345678;
  TBitmap32 b;
};

TEST_F(Bitmap32Access, PixelSReadsOuterColorOutsideTheClipRect) {
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true},   {3, 2, true},   {-1, 0, false},     {4, 0, false},       {0, 3, false},
               {0, -1, false}, {-1, -1, false}, {kIntMin, 0, false}, {kIntMax, kIntMax, false}};
  for (const auto& c : cases)
    EXPECT_EQ(b.PixelS(c.x, c.y), c.inside ? Id(c.x, c.y) : kOuter) << c.x << "," << c.y;

  // A clip rectangle inside the bitmap hides the rest of it.
  b.SetClipRect(MakeRect(1, 1, 3, 2));
  EXPECT_EQ(b.PixelS(0, 0), kOuter);
  EXPECT_EQ(b.PixelS(3, 1), kOuter);
  EXPECT_EQ(b.PixelS(1, 2), kOuter);
  EXPECT_EQ(b.PixelS(1, 1), Id(1, 1));
  EXPECT_EQ(b.PixelS(2, 1), Id(2, 1));
  // The unchecked read ignores it.
  EXPECT_EQ(b.Pixel(0, 0), Id(0, 0));
}

TEST_F(Bitmap32Access, SetPixelSWritesOnlyInsideTheClipRect) {
  const std::vector<TColor32> before = PixelsOf(b);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {kIntMin, kIntMax}})
    b.SetPixelS(x, y, clWhite32);
  EXPECT_TRUE(HasPixels(b, 4, 3, before));

  b.SetClipRect(MakeRect(1, 1, 3, 2));
  b.SetPixelS(0, 0, clWhite32);
  b.SetPixelS(3, 1, clWhite32);
  b.SetPixelS(2, 1, clWhite32);
  std::vector<TColor32> expected = before;
  expected[1 * 4 + 2] = clWhite32;
  EXPECT_TRUE(HasPixels(b, 4, 3, expected));
}

TEST_F(Bitmap32Access, ClipRectIsCutToTheBitmapAndResetBySize) {
  b.SetClipRect(MakeRect(-5, 1, 100, 100));
  EXPECT_EQ(b.ClipRect(), MakeRect(0, 1, 4, 3));
  b.SetClipRect(MakeRect(10, 10, 20, 20));
  EXPECT_TRUE(b.ClipRect().IsEmpty());
  EXPECT_EQ(b.PixelS(0, 0), kOuter);
  b.ResetClipRect();
  EXPECT_EQ(b.ClipRect(), MakeRect(0, 0, 4, 3));
  b.SetClipRect(MakeRect(1, 1, 2, 2));
  b.SetSize(5, 5);
  EXPECT_EQ(b.ClipRect(), MakeRect(0, 0, 5, 5));
}

TEST_F(Bitmap32Access, SetPixelTBlendsByTheColoursAlpha) {
  b.SetPixel(1, 1, clBlack32);
  b.SetPixelT(1, 1, 0x80FFFFFF);  // half white over opaque black
  EXPECT_EQ(b.Pixel(1, 1), 0xFF808080u);
  b.SetPixel(2, 1, 0);
  b.SetPixelT(2, 1, 0x80FF0000);  // onto transparent black: the colour itself
  EXPECT_EQ(b.Pixel(2, 1), 0x80FF0000u);
  const std::vector<TColor32> before = PixelsOf(b);
  b.SetPixelTS(-1, 1, clWhite32);
  b.SetPixelTS(4, 2, clWhite32);
  EXPECT_TRUE(HasPixels(b, 4, 3, before));
}

TEST_F(Bitmap32Access, PixelWWrapModes) {
  const struct {
    TWrapMode mode;
    int x, y, ex, ey;
  } cases[] = {
      // Inside, every mode reads the pixel itself.
      {wmClamp, 2, 1, 2, 1}, {wmRepeat, 2, 1, 2, 1}, {wmMirror, 2, 1, 2, 1},
      // Clamp: the nearest edge pixel.
      {wmClamp, -5, 0, 0, 0}, {wmClamp, 7, 1, 3, 1}, {wmClamp, 1, -3, 1, 0}, {wmClamp, 1, 9, 1, 2},
      {wmClamp, kIntMin, kIntMax, 0, 2},
      // Repeat: tiles side by side (period 4 across, 3 down).
      {wmRepeat, -1, 0, 3, 0}, {wmRepeat, 4, 0, 0, 0}, {wmRepeat, -5, 0, 3, 0}, {wmRepeat, 9, 0, 1, 0},
      {wmRepeat, 1, -1, 1, 2}, {wmRepeat, 1, 3, 1, 0}, {wmRepeat, 1, -4, 1, 2},
      {wmRepeat, kIntMin, 0, 0, 0},  // -2^31 is a multiple of 4
      // Mirror: mirror images laid against each edge (period 8 across, 6 down).
      {wmMirror, -1, 0, 0, 0}, {wmMirror, -2, 0, 1, 0}, {wmMirror, -4, 0, 3, 0}, {wmMirror, -5, 0, 3, 0},
      {wmMirror, 4, 0, 3, 0}, {wmMirror, 5, 0, 2, 0}, {wmMirror, 7, 0, 0, 0}, {wmMirror, 8, 0, 0, 0},
      {wmMirror, -9, 0, 0, 0}, {wmMirror, 1, -1, 1, 0}, {wmMirror, 1, 3, 1, 2}, {wmMirror, 1, 5, 1, 0},
      {wmMirror, 1, 6, 1, 0}, {wmMirror, 1, -3, 1, 2},
  };
  for (const auto& c : cases) {
    b.WrapMode = c.mode;
    EXPECT_EQ(b.PixelW(c.x, c.y), Id(c.ex, c.ey)) << "mode " << int(c.mode) << " at " << c.x << "," << c.y;
  }
  TBitmap32 empty;
  empty.OuterColor = kOuter;
  empty.WrapMode = wmRepeat;
  EXPECT_EQ(empty.PixelW(0, 0), kOuter);
  EXPECT_EQ(empty.PixelW(-3, 7), kOuter);
}

// ---------------------------------------------------------------- sub-pixel access

class Bitmap32SubPixel : public ::testing::Test {
 protected:
  // 2 x 2 greys (all four channels equal): 0, 64 / 128, 192.
  void SetUp() override {
    b = FromPixels(2, 2, {0x00000000, 0x40404040, 0x80808080, 0xC0C0C0C0});
    b.OuterColor = 0xFFFFFFFF;
  }
  static TColor32 All(int v) { return TColor32(v) * 0x01010101u; }
  TBitmap32 b;
};

TEST_F(Bitmap32SubPixel, PixelXSMixesTheFourNeighboursBilinearly) {
  const struct {
    double x, y;
    int v;
  } cases[] = {
      {0, 0, 0},         {1, 0, 64},       {0, 1, 128},       {1, 1, 192},   // whole pixels: exact
      {0.5, 0, 32},      {0.25, 0, 16},    {0, 0.75, 96},     {0.5, 0.5, 96},  // (0 + 64 + 128 + 192) / 4
      {1, 0.5, 128},     {0.75, 1, 176},                                        // 128 + 0.75 * 64
      {-0.25, 0, 64},    // a quarter of the white outer colour over 0: 63.75
      {1.75, 1, 239},    // 192 * 0.25 + 255 * 0.75 = 239.25
      {-1, -1, 255},     {2, 0, 255},     {5.5, -7.25, 255},                   // all outside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.PixelXS(Fixed(c.x), Fixed(c.y)), All(c.v)) << c.x << "," << c.y;
    EXPECT_EQ(b.PixelFS(static_cast<float>(c.x), static_cast<float>(c.y)), All(c.v)) << c.x << "," << c.y;
  }
}

TEST_F(Bitmap32SubPixel, PixelXSCountsPixelsOutsideTheClipRectAsOuterColor) {
  b.SetClipRect(MakeRect(0, 0, 1, 2));
  EXPECT_EQ(b.PixelXS(Fixed(0.25), 0), All(64));  // (1,0) now reads white: 0.25 * 255
  EXPECT_EQ(b.PixelXS(Fixed(1), Fixed(1)), All(255));
  EXPECT_EQ(b.PixelXS(0, Fixed(0.5)), All(64));  // (0 + 128) / 2, both inside
}

TEST(Bitmap32SetPixelXS, WholePositionsBlendIntoOnePixel) {
  TBitmap32 b(3, 3);
  b.SetPixelXS(Fixed(1), Fixed(1), clRed32);
  EXPECT_TRUE(LitExactly(b, {{1, 1}}, clRed32));

  // A translucent colour at a whole position blends like SetPixelT.
  b.Clear(clWhite32);
  b.SetPixelXS(Fixed(2), Fixed(0), 0x80FF0000);
  EXPECT_TRUE(LitExactly(b, {{2, 0}}, 0xFFFF7F7F, clWhite32));  // 255 * (1 - 128/255) = 127
  b.Clear(clWhite32);
  b.SetPixelFS(2.0f, 0.0f, 0x80FF0000);
  EXPECT_TRUE(LitExactly(b, {{2, 0}}, 0xFFFF7F7F, clWhite32));
}

TEST(Bitmap32SetPixelXS, SplitsTheAlphaBetweenTheNeighbours) {
  struct Share {
    int x, y;
    double alpha;  // expected share of 255
  };
  const struct {
    double x, y;
    std::vector<Share> shares;
  } cases[] = {
      {0.5, 1, {{0, 1, 127.5}, {1, 1, 127.5}}},
      {1, 1.25, {{1, 1, 191.25}, {1, 2, 63.75}}},
      {0.5, 0.5, {{0, 0, 63.75}, {1, 0, 63.75}, {0, 1, 63.75}, {1, 1, 63.75}}},
      // At the edges the shares outside are left out.
      {-0.5, -0.5, {{0, 0, 63.75}}},
      {2.5, 2.5, {{2, 2, 63.75}}},
      {2.5, 1, {{2, 1, 127.5}}},
      {1000.5, -1000.5, {}},
  };
  for (const auto& c : cases) {
    TBitmap32 b(3, 3);
    b.SetPixelXS(Fixed(c.x), Fixed(c.y), clRed32);
    std::set<std::pair<int, int>> touched;
    int sum = 0;
    for (const Share& s : c.shares) {
      const TColor32 p = b.Pixel(s.x, s.y);
      // Onto transparent black the colour arrives unchanged; only the alpha is shared.
      EXPECT_EQ(p & 0x00FFFFFFu, 0x00FF0000u) << c.x << "," << c.y << " pixel " << s.x << "," << s.y;
      EXPECT_NEAR(AlphaComponent(p), s.alpha, 1.0) << c.x << "," << c.y << " pixel " << s.x << "," << s.y;
      sum += AlphaComponent(p);
      touched.insert({s.x, s.y});
    }
    // Inside the bitmap the shares add up to the whole alpha.
    if (c.shares.size() > 1) {
      EXPECT_NEAR(sum, 255, 1) << c.x << "," << c.y;
    }
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        if (!touched.count({x, y})) {
          EXPECT_EQ(b.Pixel(x, y), 0u) << c.x << "," << c.y << " pixel " << x << "," << y;
        }
  }
}

TEST(Bitmap32SetPixelXS, KeepsToTheClipRect) {
  TBitmap32 b(3, 3);
  b.SetClipRect(MakeRect(1, 1, 3, 3));
  b.SetPixelXS(Fixed(0.5), Fixed(0.5), clRed32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      if (x != 1 || y != 1) {
        EXPECT_EQ(b.Pixel(x, y), 0u) << x << "," << y;
      }
  EXPECT_NEAR(AlphaComponent(b.Pixel(1, 1)), 63.75, 1.0);
}

// ---------------------------------------------------------------- fills

TEST(Bitmap32Fill, ClearAndResetAlpha) {
  TBitmap32 b(2, 2);
  b.Clear(0x00123456);
  EXPECT_TRUE(HasPixels(b, 2, 2, std::vector<TColor32>(4, 0x00123456)));
  b.ResetAlpha();
  EXPECT_TRUE(HasPixels(b, 2, 2, std::vector<TColor32>(4, 0xFF123456)));
  b.ResetAlpha(0x40);
  EXPECT_TRUE(HasPixels(b, 2, 2, std::vector<TColor32>(4, 0x40123456)));
  b.Clear();
  EXPECT_TRUE(HasPixels(b, 2, 2, std::vector<TColor32>(4, 0)));
  TBitmap32 empty;
  empty.Clear(clRed32);
  empty.FillRectS(-5, -5, 5, 5, clRed32);
  EXPECT_TRUE(empty.Empty());
}

TEST(Bitmap32Fill, FillRectSExcludesRightAndBottomAndClips) {
  const struct {
    TRect r;
    std::set<std::pair<int, int>> lit;
  } cases[] = {
      {{1, 1, 3, 2}, {{1, 1}, {2, 1}}},
      {{-2, -2, 1, 2}, {{0, 0}, {0, 1}}},
      {{3, 2, 100, 100}, {{3, 2}}},
      {{kIntMin, kIntMin, kIntMax, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{2, 0, 2, 3}, {}},   // no width
      {{3, 2, 1, 0}, {}},   // reversed: empty
      {{4, 0, 9, 3}, {}},   // beside the bitmap
  };
  for (const auto& c : cases) {
    TBitmap32 b(4, 3);
    b.FillRectS(c.r, clRed32);
    EXPECT_TRUE(LitExactly(b, c.lit, clRed32)) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
  }
  TBitmap32 b(4, 3);
  b.SetClipRect(MakeRect(1, 1, 3, 3));
  b.FillRectS(0, 0, 4, 3, clRed32);
  EXPECT_TRUE(LitExactly(b, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, clRed32));
}

TEST(Bitmap32Fill, FillRectTSBlends) {
  TBitmap32 b(3, 2);
  b.Clear(clBlack32);
  b.FillRectTS(1, 0, 5, 1, 0x80FFFFFF);
  EXPECT_TRUE(HasPixels(b, 3, 2, {clBlack32, 0xFF808080, 0xFF808080, clBlack32, clBlack32, clBlack32}));
}

TEST(Bitmap32Fill, FrameRectSDrawsTheOutline) {
  TBitmap32 b(5, 5);
  b.FrameRectS(1, 1, 4, 4, clRed32);
  EXPECT_TRUE(LitExactly(b, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}, clRed32));
  // Partly outside: only the visible sides.
  TBitmap32 c(5, 5);
  c.FrameRectS(-1, -1, 3, 3, clRed32);
  EXPECT_TRUE(LitExactly(c, {{0, 2}, {1, 2}, {2, 2}, {2, 0}, {2, 1}}, clRed32));
  // One pixel.
  TBitmap32 d(3, 3);
  d.FrameRectS(1, 1, 2, 2, clRed32);
  EXPECT_TRUE(LitExactly(d, {{1, 1}}, clRed32));
}

TEST(Bitmap32Fill, RaiseRectTSShadesEachEdgePixelOnce) {
  // Contrast 40: white and black at alpha 102 over grey 128 give 179 and 77.
  constexpr TColor32 G = 0xFF808080, L = 0xFFB3B3B3, D = 0xFF4D4D4D;
  TBitmap32 b(7, 6);
  b.Clear(G);
  b.RaiseRectTS(1, 1, 6, 5, 40);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 1 && y < 5;
      const bool edge = inside && (x == 1 || x == 5 || y == 1 || y == 4);
      const TColor32 p = b.Pixel(x, y);
      if (!edge) {
        EXPECT_EQ(p, G) << x << "," << y;
      } else if ((x == 1 && y < 4) || (y == 1 && x < 5)) {
        EXPECT_EQ(p, L) << "top or left " << x << "," << y;
      } else if ((x == 5 && y > 1) || (y == 4 && x > 1)) {
        EXPECT_EQ(p, D) << "bottom or right " << x << "," << y;
      } else {
        EXPECT_TRUE(p == L || p == D) << "corner " << x << "," << y << " is " << Hex(p);
      }
    }
  // A negative contrast swaps the shades.
  TBitmap32 n(7, 6);
  n.Clear(G);
  n.RaiseRectTS(1, 1, 6, 5, -40);
  EXPECT_EQ(n.Pixel(2, 1), D);
  EXPECT_EQ(n.Pixel(1, 2), D);
  EXPECT_EQ(n.Pixel(2, 4), L);
  EXPECT_EQ(n.Pixel(5, 2), L);
  EXPECT_EQ(n.Pixel(3, 2), G);
}

TEST(Bitmap32Fill, RaiseRectTSOnThinRectanglesStaysInside) {
  constexpr TColor32 G = 0xFF808080, L = 0xFFB3B3B3, D = 0xFF4D4D4D;
  const TRect cases[] = {{1, 1, 6, 2}, {1, 1, 2, 5}, {2, 2, 3, 3}, {1, 1, 6, 3}, {1, 1, 3, 5}, {1, 1, 6, 4}};
  for (const TRect& r : cases) {
    TBitmap32 b(7, 6);
    b.Clear(G);
    b.RaiseRectTS(r.Left, r.Top, r.Right, r.Bottom, 40);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) {
        const TColor32 p = b.Pixel(x, y);
        if (!r.Contains(x, y)) {
          EXPECT_EQ(p, G) << "outside " << x << "," << y << " of " << r.Left << "," << r.Top << "," << r.Right << ","
                          << r.Bottom;
        } else if (x == r.Left || y == r.Top || x == r.Right - 1 || y == r.Bottom - 1) {
          // Shaded once, never twice.
          EXPECT_TRUE(p == L || p == D) << x << "," << y << " is " << Hex(p) << " in " << r.Left << "," << r.Top
                                        << "," << r.Right << "," << r.Bottom;
        }
      }
  }
}

// ---------------------------------------------------------------- lines

TEST(Bitmap32Line, HorizontalAndVerticalLinesIncludeBothEnds) {
  const struct {
    bool horz;
    int a, at, b;  // horizontal: x1, y, x2; vertical: x, y1, y2
    std::set<std::pair<int, int>> lit;
  } cases[] = {
      {true, 1, 1, 3, {{1, 1}, {2, 1}, {3, 1}}},
      {true, 3, 1, 1, {{1, 1}, {2, 1}, {3, 1}}},
      {true, 2, 0, 2, {{2, 0}}},
      {true, -5, 2, kIntMax, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {true, kIntMax, 2, kIntMin, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {true, 0, 3, 3, {}},
      {true, 0, kIntMax, 3, {}},
      {false, 0, 0, 1, {{0, 0}, {0, 1}}},
      {false, 0, 5, -5, {{0, 0}, {0, 1}, {0, 2}}},
      {false, 3, kIntMin, kIntMax, {{3, 0}, {3, 1}, {3, 2}}},
      {false, -1, 0, 2, {}},
      {false, kIntMax, 0, 2, {}},
  };
  for (const auto& c : cases) {
    TBitmap32 b(4, 3);
    if (c.horz) b.HorzLineS(c.a, c.at, c.b, clRed32);
    else b.VertLineS(c.a, c.at, c.b, clRed32);
    EXPECT_TRUE(LitExactly(b, c.lit, clRed32)) << (c.horz ? "horz " : "vert ") << c.a << " " << c.at << " " << c.b;
  }
  TBitmap32 b(3, 2);
  b.Clear(clBlack32);
  b.HorzLineTS(2, 1, 0, 0x80FFFFFF);
  b.VertLineTS(0, 0, 0, 0x80FFFFFF);
  EXPECT_TRUE(HasPixels(b, 3, 2, {0xFF808080, clBlack32, clBlack32, 0xFF808080, 0xFF808080, 0xFF808080}));
}

TEST(Bitmap32Line, AliasedLinesDrawTheEndPointOnlyWhenAsked) {
  using Points = std::set<std::pair<int, int>>;
  const struct {
    int x1, y1, x2, y2;
    Points withoutEnd, end;
  } cases[] = {
      {0, 1, 4, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{4, 1}}},
      {2, 4, 2, 0, {{2, 4}, {2, 3}, {2, 2}, {2, 1}}, {{2, 0}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}, {{3, 3}}},
      {4, 0, 1, 3, {{4, 0}, {3, 1}, {2, 2}}, {{1, 3}}},
      {2, 2, 2, 2, {}, {{2, 2}}},
      // Ends beyond the bitmap: the visible part only.
      {-2, 3, 7, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}, {}},
      {-3, -5, 9, -5, {}, {}},
  };
  for (const auto& c : cases) {
    for (bool includeEnd : {false, true}) {
      TBitmap32 b(5, 5);
      b.LineS(c.x1, c.y1, c.x2, c.y2, clRed32, includeEnd);
      Points lit = c.withoutEnd;
      if (includeEnd) lit.insert(c.end.begin(), c.end.end());
      EXPECT_TRUE(LitExactly(b, lit, clRed32))
          << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << (includeEnd ? " with end" : "");
    }
  }
}

TEST(Bitmap32Line, SlopedLinesLightOnePixelPerStepNearTheTrueLine) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 6, 3}, {6, 3, 0, 0}, {1, 0, 3, 6}, {0, 6, 6, 4}, {5, 1, 0, 6}};
  for (const auto& c : cases) {
    TBitmap32 b(7, 7);
    b.LineS(c.x1, c.y1, c.x2, c.y2, clRed32, true);
    const bool steep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
    const int lo = steep ? std::min(c.y1, c.y2) : std::min(c.x1, c.x2);
    const int hi = steep ? std::max(c.y1, c.y2) : std::max(c.x1, c.x2);
    int count = 0;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        if (b.Pixel(x, y) == 0) continue;
        ++count;
        const int major = steep ? y : x, minor = steep ? x : y;
        ASSERT_GE(major, lo);
        ASSERT_LE(major, hi);
        // Distance along the minor axis from the exact line.
        const double exact = steep ? c.x1 + double(c.x2 - c.x1) * (y - c.y1) / (c.y2 - c.y1)
                                   : c.y1 + double(c.y2 - c.y1) * (x - c.x1) / (c.x2 - c.x1);
        EXPECT_LE(std::abs(minor - exact), 0.5) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at "
                                                << x << "," << y;
      }
    // One pixel per step along the major axis, ends included.
    EXPECT_EQ(count, hi - lo + 1) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_EQ(b.Pixel(c.x1, c.y1), clRed32);
    EXPECT_EQ(b.Pixel(c.x2, c.y2), clRed32);
  }
}

TEST(Bitmap32Line, FarCoordinatesDrawTheVisiblePart) {
  using Points = std::set<std::pair<int, int>>;
  Points diagonal, row3;
  for (int i = 0; i < 8; ++i) diagonal.insert({i, i}), row3.insert({i, 3});
  const struct {
    int x1, y1, x2, y2;
    Points lit;
  } cases[] = {
      {-1000000, -1000000, 1000000, 1000000, diagonal},
      {1000000, 1000000, -1000000, -1000000, diagonal},
      {kIntMin, 3, kIntMax, 3, row3},
      {kIntMax, 3, kIntMin, 3, row3},
      {kIntMin, kIntMin, kIntMax, kIntMin, {}},
      {kIntMin, kIntMax, kIntMax, kIntMin, {}},  // y = -x - 1 passes just beside the top-left corner
  };
  for (const auto& c : cases) {
    TBitmap32 b(8, 8);
    b.LineS(c.x1, c.y1, c.x2, c.y2, clRed32);
    EXPECT_TRUE(LitExactly(b, c.lit, clRed32)) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    TBitmap32 a(8, 8);
    a.LineAS(c.x1, c.y1, c.x2, c.y2, clRed32);
    if (c.lit.empty() || c.y1 == c.y2) {
      EXPECT_TRUE(LitExactly(a, c.lit, clRed32)) << "anti-aliased " << c.x1 << "," << c.y1;
    }
  }
}

TEST(Bitmap32Line, LinesKeepToTheClipRectAndLineTSBlends) {
  TBitmap32 b(5, 3);
  b.SetClipRect(MakeRect(1, 0, 4, 3));
  b.LineS(0, 1, 4, 1, clRed32, true);
  EXPECT_TRUE(LitExactly(b, {{1, 1}, {2, 1}, {3, 1}}, clRed32));

  TBitmap32 t(3, 1);
  t.Clear(clBlack32);
  t.LineTS(0, 0, 2, 0, 0x80FFFFFF);
  EXPECT_TRUE(HasPixels(t, 3, 1, {0xFF808080, 0xFF808080, clBlack32}));
}

TEST(Bitmap32Line, PenLinesJoinWithoutGaps) {
  TBitmap32 b(5, 5);
  b.PenColor = clRed32;
  b.MoveTo(0, 0);
  b.LineToS(3, 0);
  EXPECT_EQ(b.PenPos(), (TFloatPoint{3, 0}));
  EXPECT_TRUE(LitExactly(b, {{0, 0}, {1, 0}, {2, 0}}, clRed32));  // the pen's position is not drawn yet
  b.LineToS(3, 3);
  b.LineToS(0, 0);
  EXPECT_TRUE(LitExactly(b, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 2}, {1, 1}}, clRed32));
  EXPECT_EQ(b.PenPos(), (TFloatPoint{0, 0}));
}

TEST(Bitmap32Line, AntiAliasedLinesOnWholePixelsAreSolid) {
  using Points = std::set<std::pair<int, int>>;
  const struct {
    int x1, y1, x2, y2;
    Points withoutEnd, end;
  } cases[] = {
      {0, 1, 4, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{4, 1}}},
      {4, 1, 0, 1, {{4, 1}, {3, 1}, {2, 1}, {1, 1}}, {{0, 1}}},
      {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}, {{2, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}, {{3, 3}}},
      {1, 1, 1, 1, {}, {{1, 1}}},
  };
  for (const auto& c : cases) {
    for (bool includeEnd : {false, true}) {
      Points lit = c.withoutEnd;
      if (includeEnd) lit.insert(c.end.begin(), c.end.end());
      // Full coverage onto transparent black gives the colour itself, alpha included.
      for (TColor32 colour : {clRed32, TColor32(0x80FFFFFF)}) {
        TBitmap32 b(5, 5);
        b.LineAS(c.x1, c.y1, c.x2, c.y2, colour, includeEnd);
        EXPECT_TRUE(LitExactly(b, lit, colour)) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2
                                                << (includeEnd ? " with end" : "") << " colour " << Hex(colour);
        TBitmap32 f(5, 5);
        f.LineFS(float(c.x1), float(c.y1), float(c.x2), float(c.y2), colour, includeEnd);
        EXPECT_TRUE(LitExactly(f, lit, colour)) << "float " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
      }
    }
  }
}

TEST(Bitmap32Line, AntiAliasedLinesBetweenPixelsShareTheCoverage) {
  struct Share {
    int across;     // the minor coordinate
    double alpha;   // share of 255
  };
  const struct {
    float x1, y1, x2, y2;
    bool steep;
    std::vector<Share> shares;
  } cases[] = {
      {0, 0.5f, 4, 0.5f, false, {{0, 127.5}, {1, 127.5}}},
      {0, 2.25f, 4, 2.25f, false, {{2, 191.25}, {3, 63.75}}},
      {1.25f, 0, 1.25f, 4, true, {{1, 191.25}, {2, 63.75}}},
  };
  for (const auto& c : cases) {
    TBitmap32 b(5, 5);
    b.LineFS(c.x1, c.y1, c.x2, c.y2, clWhite32, true);
    for (int major = 0; major <= 4; ++major) {
      for (int minor = 0; minor < 5; ++minor) {
        const TColor32 p = c.steep ? b.Pixel(minor, major) : b.Pixel(major, minor);
        double want = 0;
        for (const Share& s : c.shares)
          if (s.across == minor) want = s.alpha;
        EXPECT_NEAR(AlphaComponent(p), want, 1.0) << c.x1 << "," << c.y1 << " step " << major << " across " << minor;
        if (want > 0) {
          EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
        }
      }
    }
  }
}

TEST(Bitmap32Line, StippledLinesRunThroughThePattern) {
  TBitmap32 b(6, 3);
  b.SetStipple({clRed32, clBlue32});
  b.LineFSP(0, 0, 5, 0);
  EXPECT_TRUE(HasPixels(b, 6, 3,
                        {clRed32, clBlue32, clRed32, clBlue32, clRed32, 0,  //
                         0, 0, 0, 0, 0, 0,                                  //
                         0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(b.StippleCounter, 1.0f);  // five steps through a pattern of two

  // The counter carries on where the last line stopped; the end point is included on request.
  b.LineFSP(0, 1, 3, 1, true);
  EXPECT_EQ(b.Pixel(0, 1), clBlue32);
  EXPECT_EQ(b.Pixel(1, 1), clRed32);
  EXPECT_EQ(b.Pixel(2, 1), clBlue32);
  EXPECT_EQ(b.Pixel(3, 1), clRed32);
  EXPECT_EQ(b.Pixel(4, 1), 0u);

  // Far ends: only the visible part is drawn, with the pattern in step with
  // the whole line (x = -1000000 is red, so every even column is red).
  TBitmap32 far(8, 3);
  far.SetStipple({clRed32, clBlue32});
  far.LineFSP(-1000000, 1, 1000000, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(far.Pixel(x, 1), x % 2 ? clBlue32 : clRed32) << x;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(far.Pixel(x, 0), 0u) << x;
  EXPECT_FLOAT_EQ(far.StippleCounter, 0.0f);  // two million steps
  far.LineFSP(3, 2, 3, 1e9f);  // straight down, far past the bottom
  EXPECT_EQ(far.Pixel(3, 2), clRed32);
  far.LineFSP(-5e8f, -5e8f, 5e8f, 5e8f);  // the diagonal, both ends far away
  EXPECT_EQ(far.Pixel(0, 0), clRed32);  // 5e8 steps from the start
  EXPECT_EQ(far.Pixel(1, 1), clBlue32);
  EXPECT_EQ(far.Pixel(2, 2), clRed32);
  // Ends too far apart to count the steps exactly still return at once, touching nothing off the line.
  TBitmap32 huge(8, 3);
  huge.SetStipple({clRed32});
  huge.LineFSP(-1e30f, 1, 1e30f, 1, true);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(huge.Pixel(x, 0), 0u);
    EXPECT_EQ(huge.Pixel(x, 2), 0u);
  }

  // Half steps mix the neighbouring entries half and half.
  b.StippleCounter = 0;
  b.StippleStep = 0.5f;
  b.LineFSP(0, 2, 4, 2, true);
  EXPECT_EQ(b.Pixel(0, 2), clRed32);
  EXPECT_EQ(b.Pixel(2, 2), clBlue32);
  EXPECT_EQ(b.Pixel(4, 2), clRed32);
  for (int x : {1, 3}) {
    const TColor32 p = b.Pixel(x, 2);
    EXPECT_EQ(AlphaComponent(p), 255) << x;
    EXPECT_EQ(GreenComponent(p), 0) << x;
    EXPECT_NEAR(RedComponent(p), 127.5, 1.0) << x;
    EXPECT_NEAR(BlueComponent(p), 127.5, 1.0) << x;
  }
}

// ---------------------------------------------------------------- geometry

class Bitmap32Geometry : public ::testing::Test {
 protected:
  //  1  2  3
  // 11 12 13
  void SetUp() override { b = FromPixels(3, 2, {1, 2, 3, 11, 12, 13}); }
  TBitmap32 b;
};

TEST_F(Bitmap32Geometry, Flips) {
  b.FlipHorz();
  EXPECT_TRUE(HasPixels(b, 3, 2, {3, 2, 1, 13, 12, 11}));
  b.FlipVert();
  EXPECT_TRUE(HasPixels(b, 3, 2, {13, 12, 11, 3, 2, 1}));
  TBitmap32 odd = FromPixels(1, 3, {1, 2, 3});
  odd.FlipVert();
  EXPECT_TRUE(HasPixels(odd, 1, 3, {3, 2, 1}));
}

TEST_F(Bitmap32Geometry, QuarterTurnsSwapTheSides) {
  b.SetClipRect(MakeRect(1, 0, 2, 1));
  TBitmap32 cw = b;
  cw.SetClipRect(MakeRect(1, 0, 2, 1));
  cw.Rotate90();  // clockwise: the top row becomes the right column
  EXPECT_TRUE(HasPixels(cw, 2, 3, {11, 1, 12, 2, 13, 3}));
  EXPECT_EQ(cw.ClipRect(), MakeRect(0, 0, 2, 3));

  TBitmap32 ccw = b;
  ccw.Rotate270();  // counter-clockwise: the top row becomes the left column
  EXPECT_TRUE(HasPixels(ccw, 2, 3, {3, 13, 2, 12, 1, 11}));

  TBitmap32 half = b;
  half.Rotate180();
  EXPECT_TRUE(HasPixels(half, 3, 2, {13, 12, 11, 3, 2, 1}));

  cw.Rotate270();
  EXPECT_TRUE(HasPixels(cw, 3, 2, {1, 2, 3, 11, 12, 13}));
  TBitmap32 empty;
  empty.Rotate90();
  EXPECT_TRUE(empty.Empty());
}

// ---------------------------------------------------------------- draw modes

TEST(Bitmap32DrawMode, OpaqueCopiesAllFourBytes) {
  TBitmap32 src = FromPixels(3, 1, {0x80FF0000, 0x00000000, 0x01020304});
  src.MasterAlpha = 10;  // not used by an opaque copy
  TBitmap32 dst(3, 1);
  dst.Clear(clWhite32);
  dst.Draw(0, 0, src);
  EXPECT_TRUE(HasPixels(dst, 3, 1, {0x80FF0000, 0x00000000, 0x01020304}));
}

TEST(Bitmap32DrawMode, BlendCompositesByAlphaTimesMasterAlpha) {
  const struct {
    uint8_t master;
    TColor32 over;  // background
    std::vector<TColor32> expected;
  } cases[] = {
      // Opaque red, half red, transparent white over opaque blue.
      {255, clBlue32, {clRed32, 0xFF80007F, clBlue32}},
      // Master alpha 128 halves every alpha: 128 and 64 (128 * 128 / 255 = 64.25).
      {128, clBlue32, {0xFF80007F, 0xFF4000BF, clBlue32}},
      {0, clBlue32, {clBlue32, clBlue32, clBlue32}},
      // Onto transparent black the source arrives as it is.
      {255, 0x00000000, {clRed32, 0x80FF0000, 0x00000000}},
      {128, 0x00000000, {0x80FF0000, 0x40FF0000, 0x00000000}},
  };
  for (const auto& c : cases) {
    TBitmap32 src = FromPixels(3, 1, {clRed32, 0x80FF0000, 0x00FFFFFF});
    src.DrawMode = dmBlend;
    src.MasterAlpha = c.master;
    TBitmap32 dst(3, 1);
    dst.Clear(c.over);
    dst.Draw(0, 0, src);
    EXPECT_TRUE(HasPixels(dst, 3, 1, c.expected)) << "master " << int(c.master) << " over " << Hex(c.over);
  }
}

TEST(Bitmap32DrawMode, CustomCallsTheCombinerWithForegroundBackgroundAndMasterAlpha) {
  TBitmap32 src = FromPixels(2, 1, {0x00000011, 0x000000AA});
  src.DrawMode = dmCustom;
  src.MasterAlpha = 0x33;
  src.OnPixelCombine = [](TColor32 F, TColor32& B, TColor32 M) {
    B = ((F & 0xFF) << 16) | ((B & 0xFF) << 8) | (M & 0xFF);
  };
  TBitmap32 dst = FromPixels(2, 1, {0x00000022, 0x000000BB});
  dst.Draw(0, 0, src);
  EXPECT_TRUE(HasPixels(dst, 2, 1, {0x00112233, 0x00AABB33}));

  // Without a combiner the target stays as it is.
  src.OnPixelCombine = nullptr;
  dst.Draw(0, 0, src);
  EXPECT_TRUE(HasPixels(dst, 2, 1, {0x00112233, 0x00AABB33}));
}

TEST(Bitmap32DrawMode, TransparentSkipsExactlyTheOuterColor) {
  // The key is the whole 32-bit value: the same RGB with another alpha is copied.
  TBitmap32 src = FromPixels(4, 1, {0xFF00FF00, clRed32, 0x0000FF00, 0x80FF0000});
  src.DrawMode = dmTransparent;
  src.OuterColor = 0xFF00FF00;
  TBitmap32 dst(4, 1);
  dst.Clear(clWhite32);
  dst.Draw(0, 0, src);
  EXPECT_TRUE(HasPixels(dst, 4, 1, {clWhite32, clRed32, 0x0000FF00, 0x80FF0000}));
}

// ---------------------------------------------------------------- Draw placement

class Bitmap32Draw : public ::testing::Test {
 protected:
  // src: 1 2 3 / 4 5 6 / 7 8 9; dst: 4 x 4 of E.
  void SetUp() override {
    src = FromPixels(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    dst.SetSize(4, 4);
    dst.Clear(E);
  }
  static constexpr TColor32 E = 0xEE;
  TBitmap32 src, dst;
};

TEST_F(Bitmap32Draw, ClipsToTheTargetAndTheSource) {
  const struct {
    int x, y;
    TRect srcRect;
    std::vector<TColor32> expected;
  } cases[] = {
      {0, 0, {0, 0, 3, 3}, {1, 2, 3, E, 4, 5, 6, E, 7, 8, 9, E, E, E, E, E}},
      {2, 3, {0, 0, 3, 3}, {E, E, E, E, E, E, E, E, E, E, E, E, E, E, 1, 2}},
      {-1, -1, {0, 0, 3, 3}, {5, 6, E, E, 8, 9, E, E, E, E, E, E, E, E, E, E}},
      {1, 0, {1, 1, 3, 2}, {E, 5, 6, E, E, E, E, E, E, E, E, E, E, E, E, E}},
      // A source rectangle reaching past the source: the missing part leaves the target alone.
      {1, 1, {-1, 0, 2, 1}, {E, E, E, E, E, E, 1, 2, E, E, E, E, E, E, E, E}},
      {0, 0, {2, 2, 9, 9}, {9, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
      {4, 0, {0, 0, 3, 3}, {E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
      {-3, 0, {0, 0, 3, 3}, {E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
      {0, 0, {3, 0, 5, 3}, {E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
  };
  for (const auto& c : cases) {
    dst.Clear(E);
    dst.Draw(c.x, c.y, c.srcRect, src);
    EXPECT_TRUE(HasPixels(dst, 4, 4, c.expected)) << "at " << c.x << "," << c.y << " from " << c.srcRect.Left << ","
                                                  << c.srcRect.Top << "," << c.srcRect.Right << ","
                                                  << c.srcRect.Bottom;
  }
}

TEST_F(Bitmap32Draw, KeepsToTheTargetsClipRect) {
  dst.SetClipRect(MakeRect(1, 1, 3, 3));
  dst.Draw(0, 0, src);
  EXPECT_TRUE(HasPixels(dst, 4, 4, {E, E, E, E, E, 5, 6, E, E, 8, 9, E, E, E, E, E}));
  dst.Clear(E);
  src.DrawTo(dst, 2, 2);
  EXPECT_TRUE(HasPixels(dst, 4, 4, {E, E, E, E, E, E, E, E, E, E, 1, E, E, E, E, E}));
}

TEST(Bitmap32DrawSelf, OverlappingCopiesReadTheOriginalPixels) {
  const struct {
    int w, h;
    int x, y;
    TRect srcRect;
    std::vector<TColor32> expected;
  } cases[] = {
      {6, 1, 1, 0, {0, 0, 4, 1}, {1, 1, 2, 3, 4, 6}},
      {6, 1, 0, 0, {2, 0, 6, 1}, {3, 4, 5, 6, 5, 6}},
      {1, 4, 0, 1, {0, 0, 1, 3}, {1, 1, 2, 3}},
      {1, 4, 0, 0, {0, 1, 1, 4}, {2, 3, 4, 4}},
      {2, 3, 1, 1, {0, 0, 2, 3}, {1, 2, 3, 1, 5, 3}},
  };
  for (const auto& c : cases) {
    std::vector<TColor32> px(static_cast<size_t>(c.w) * c.h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = TColor32(i + 1);
    for (TDrawMode mode : {dmOpaque, dmBlend}) {
      // Opaque pixels: blending gives the same picture as copying.
      std::vector<TColor32> opaque = px, expected = c.expected;
      for (TColor32& p : opaque) p |= 0xFF000000u;
      for (TColor32& p : expected) p |= 0xFF000000u;
      TBitmap32 b = FromPixels(c.w, c.h, opaque);
      b.DrawMode = mode;
      b.Draw(c.x, c.y, c.srcRect, b);
      EXPECT_TRUE(HasPixels(b, c.w, c.h, expected)) << c.w << "x" << c.h << " to " << c.x << "," << c.y << " mode "
                                                    << int(mode);
    }
  }
  // A stretched draw of a bitmap onto itself also reads the original.
  TBitmap32 row = FromPixels(4, 1, {1, 2, 3, 4});
  row.Draw(MakeRect(0, 0, 4, 1), MakeRect(0, 0, 2, 1), row);
  EXPECT_TRUE(HasPixels(row, 4, 1, {1, 1, 2, 2}));
  TBitmap32 column = FromPixels(1, 4, {1, 2, 3, 4});
  column.Draw(MakeRect(0, 0, 1, 4), MakeRect(0, 0, 1, 2), column);
  EXPECT_TRUE(HasPixels(column, 1, 4, {1, 1, 2, 2}));
}

// ---------------------------------------------------------------- StretchBltNearest

TEST(StretchBltNearest, CopiesScalesAndMirrors) {
  // Source 2 x 2: a b / c d.
  constexpr TColor32 a = 0xA, b = 0xB, c = 0xC, d = 0xD, E = 0xEE;
  const struct {
    const char* what;
    int dw, dh;
    TRect dstRect, srcRect;
    std::vector<TColor32> expected;
  } cases[] = {
      {"copy", 2, 2, {0, 0, 2, 2}, {0, 0, 2, 2}, {a, b, c, d}},
      {"double", 4, 4, {0, 0, 4, 4}, {0, 0, 2, 2}, {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}},
      {"shrink", 1, 1, {0, 0, 1, 1}, {0, 0, 2, 2}, {a}},
      {"mirrored source", 2, 2, {0, 0, 2, 2}, {1, 0, -1, 2}, {b, a, d, c}},
      {"mirrored target", 2, 2, {1, 0, -1, 2}, {0, 0, 2, 2}, {b, a, d, c}},
      {"both mirrored", 2, 2, {1, 0, -1, 2}, {1, 0, -1, 2}, {a, b, c, d}},
      {"upside down", 2, 2, {0, 0, 2, 2}, {0, 1, 2, -1}, {c, d, a, b}},
      {"half turn", 2, 2, {1, 1, -1, -1}, {0, 0, 2, 2}, {d, c, b, a}},
      {"mirrored and doubled", 4, 1, {0, 0, 4, 1}, {1, 0, -1, 1}, {b, b, a, a}},
      {"target partly outside", 2, 1, {-1, 0, 3, 1}, {0, 0, 2, 1}, {a, b}},
      {"mirrored target partly outside", 2, 1, {2, 0, -2, 1}, {0, 0, 2, 1}, {b, a}},
      {"source partly outside", 3, 1, {0, 0, 3, 1}, {-1, 0, 2, 1}, {E, a, b}},
      {"source outside", 2, 2, {0, 0, 2, 2}, {5, 5, 7, 7}, {E, E, E, E}},
      {"empty source", 2, 2, {0, 0, 2, 2}, {0, 0, 0, 2}, {E, E, E, E}},
  };
  for (const auto& t : cases) {
    const TBitmap32 src = FromPixels(2, 2, {a, b, c, d});
    TBitmap32 dst(t.dw, t.dh);
    dst.Clear(E);
    StretchBltNearest(dst, t.dstRect, src, t.srcRect);
    EXPECT_TRUE(HasPixels(dst, t.dw, t.dh, t.expected)) << t.what;
  }
}

TEST(StretchBltNearest, ShrinkingDropsWholeColumnsAndIgnoresTheDrawMode) {
  TBitmap32 src = FromPixels(4, 1, {0x11000001, 0x22000002, 0x33000003, 0x44000004});
  src.DrawMode = dmBlend;
  src.MasterAlpha = 0;
  TBitmap32 dst(2, 1);
  dst.Clear(clWhite32);
  StretchBltNearest(dst, MakeRect(0, 0, 2, 1), src, MakeRect(0, 0, 4, 1));
  EXPECT_TRUE(HasPixels(dst, 2, 1, {0x11000001, 0x33000003}));
  // Columns 3, 2, 1, 0 shrunk to two: 3 and 1.
  StretchBltNearest(dst, MakeRect(0, 0, 2, 1), src, MakeRect(3, 0, -1, 1));
  EXPECT_TRUE(HasPixels(dst, 2, 1, {0x44000004, 0x22000002}));
}

TEST(StretchBltNearest, MirroringABitmapOntoItselfFlipsIt) {
  TBitmap32 b = FromPixels(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  StretchBltNearest(b, MakeRect(3, 0, -1, 2), b, MakeRect(0, 0, 4, 2));
  EXPECT_TRUE(HasPixels(b, 4, 2, {4, 3, 2, 1, 8, 7, 6, 5}));
  StretchBltNearest(b, MakeRect(0, 0, 4, 2), b, MakeRect(0, 1, 4, -1));
  EXPECT_TRUE(HasPixels(b, 4, 2, {8, 7, 6, 5, 4, 3, 2, 1}));
}

// ---------------------------------------------------------------- three-byte pixels

// Unpacking and packing, in both byte orders and at counts around the width
// of the vector steps: each pixel lands in its place and nothing is written
// past the last one.
TEST(Pixels24, UnpackAndPackPutEveryByteInItsPlaceAndNoFurther) {
  test::ForEachVectorLevel([&] {
    for (const bool redFirst : {false, true}) {
      for (const size_t count : {0u, 1u, 7u, 8u, 9u, 10u, 11u, 16u, 17u, 18u, 33u, 100u}) {
        SCOPED_TRACE(testing::Message() << (redFirst ? "red first, " : "blue first, ") << count << " pixels");
        std::vector<uint8_t> bytes(count * 3 + 16);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<TColor32> pixels(count + 4, 0x12345678u);
        UnpackPixels24(bytes.data(), pixels.data(), count, redFirst);
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* p = bytes.data() + 3 * i;
          const TColor32 want = redFirst ? Color32(p[0], p[1], p[2]) : Color32(p[2], p[1], p[0]);
          ASSERT_EQ(Hex(pixels[i]), Hex(want)) << "pixel " << i;
        }
        for (size_t i = count; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0x12345678u) << "past the end: " << i;
        // Back again, with alpha of every kind: the colour bytes come out as
        // they went in.
        for (size_t i = 0; i < count; ++i) pixels[i] = SetAlpha(pixels[i], static_cast<uint8_t>(i * 53));
        std::vector<uint8_t> out(count * 3 + 16, 0xA5);
        PackPixels24(pixels.data(), out.data(), count, redFirst);
        for (size_t i = 0; i < count * 3; ++i) ASSERT_EQ(out[i], bytes[i]) << "byte " << i;
        for (size_t i = count * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "past the end: " << i;
      }
    }
  });
}

// Lookup tables on pixels: every byte value of every channel, counts around
// the width of the vector steps, alpha from another row or from the pixels
// themselves, and in place; three tables, and one table for all three
// colours (held as three equal copies).
TEST(PixelTables, MapPixelChannelsLooksUpEachColourByteAndKeepsTheGivenAlpha) {
  std::array<uint8_t, 256> red{}, green{}, blue{};
  auto mapped = [&](TColor32 c, TColor32 a) {
    return Color32(red[RedComponent(c)], green[GreenComponent(c)], blue[BlueComponent(c)], AlphaComponent(a));
  };
  test::ForEachVectorLevel([&] {
    for (const bool oneTable : {false, true}) {
      for (int v = 0; v < 256; ++v) {
        red[size_t(v)] = static_cast<uint8_t>(255 - v);
        green[size_t(v)] = static_cast<uint8_t>(v * 7 + 3);
        blue[size_t(v)] = static_cast<uint8_t>((v * v) >> 8 ^ 0x5A);
      }
      if (oneTable) green = blue = red;
      for (const size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 256u, 1000u}) {
        SCOPED_TRACE(testing::Message() << count << " pixels" << (oneTable ? ", one table" : ""));
        std::vector<TColor32> src(count + 2), alpha(count + 2);
        for (size_t i = 0; i < src.size(); ++i) {
          // Every value in every channel once 256 pixels are reached.
          src[i] = TColor32(i * 97 + 13) << 24 | TColor32(i & 0xFF) << 16 | TColor32((i * 3 + 1) & 0xFF) << 8 |
                   TColor32((255 - i) & 0xFF);
          alpha[i] = TColor32(i * 31) << 24 | 0x00ABCDEFu;
        }
        std::vector<TColor32> out(count + 2, 0x77777777u);
        MapPixelChannels(src.data(), alpha.data(), out.data(), count, red.data(), green.data(), blue.data());
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(Hex(out[i]), Hex(mapped(src[i], alpha[i]))) << "pixel " << i;
        EXPECT_EQ(out[count], 0x77777777u) << "past the end";
        std::vector<TColor32> inPlace = src;
        MapPixelChannels(inPlace.data(), inPlace.data(), inPlace.data(), count, red.data(), green.data(), blue.data());
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(Hex(inPlace[i]), Hex(mapped(src[i], src[i]))) << "pixel " << i;
        EXPECT_EQ(inPlace[count], src[count]) << "past the end";
      }
    }
  });
}

}  // namespace
}  // namespace qtx
