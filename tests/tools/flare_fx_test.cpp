// The lens-flare renderer against values worked out from its tables: ring
// radii for a size, reflection centres for a flare position and length, the
// pixel update, and what a render leaves untouched.
#include "tools/flare_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "document/document.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

using namespace test;

TEST(FlareFx, SizeAndLengthPercentages) {
  const struct {
    int Width, Size, Matt;
  } sizes[] = {
      {400, 100, 400}, {400, 50, 200}, {400, 1000, 4000}, {400, 0, 4}, {400, -7, 4},
      // 10 / (100 / 25) = 2.5 rounds to the even 2; 14 / 4 = 3.5 to 4.
      {10, 25, 2},     {14, 25, 4},    {0, 100, 0},
  };
  for (const auto& c : sizes) EXPECT_EQ(FlareMatt(c.Width, c.Size), c.Matt) << c.Width << " " << c.Size;

  const struct {
    int Length, L;
  } lengths[] = {{100, 100}, {1, 50}, {1000, 550}, {0, 50}, {-3, 50}, {3, 51}};
  for (const auto& c : lengths) EXPECT_EQ(FlareLength(c.Length), c.L) << c.Length;
}

TEST(FlareFx, RingRadiiFollowTheSize) {
  // Size 100 on a 400-pixel-wide image.
  const TFlareRings r = SetupFlareRings(400);
  EXPECT_DOUBLE_EQ(r.ColorRadius, 15);
  EXPECT_DOUBLE_EQ(r.GlowRadius, 31.25);
  EXPECT_DOUBLE_EQ(r.InnerRadius, 71.875);
  EXPECT_DOUBLE_EQ(r.OuterRadius, 134.375);
  EXPECT_DOUBLE_EQ(r.HaloRadius, 33.75);
  EXPECT_DOUBLE_EQ(r.InnerColor.R, 1.0);
  EXPECT_DOUBLE_EQ(r.InnerColor.G, 38 / 255.0);
  EXPECT_DOUBLE_EQ(r.HaloColor.B, 4 / 255.0);
}

TEST(FlareFx, ReflectionCentresLieOnTheLineThroughTheImageCentre) {
  struct TExpect {
    int Index, Kind, Xp, Yp;
    double Size;
  };
  const struct {
    const char* What;
    int X, Y, W, H, Matt, L;
    std::vector<TExpect> Entries;
  } cases[] = {
      {"flare at the top-left corner: the line runs (200, 150) past the centre",
       0, 0, 400, 300, 400, 100,
       {{0, 1, 334, 250, 400 * 0.027},      // 200 * 0.6699 + 200 = 333.98; 150 * 0.6699 + 150 = 250.485
        {2, 1, 198, 148, 400 * 0.005},      // k = -0.0112: 197.76, 148.32
        {10, 2, -99, -74, 400 * 0.2},       // k = -1.496: -99.2, -74.4
        {13, 3, 400, 300, 400 * 0.1},       // k = 1: the image centre plus the whole vector
        {15, 4, 462, 346, 400 * 0.19},      // k = 1.309: 461.8, 346.35
        {18, 4, -60, -45, 400 * 0.038}}},   // k = -1.301: -60.2, -45.15
      {"half length halves the vector", 0, 0, 400, 300, 400, 50,
       {{13, 3, 300, 225, 40}, {15, 4, 331, 248, 400 * 0.19}}},  // 100 * 1.309 + 200 = 330.9, 75 * 1.309 + 150 = 248.175
      {"flare at the image centre: every reflection on the centre", 200, 150, 400, 300, 400, 550,
       {{0, 1, 200, 150, 10.8}, {11, 2, 200, 150, 200}, {13, 3, 200, 150, 40}, {17, 4, 200, 150, 80}}},
      {"the scaled vector rounds halves to even: (5 - 0) / 2 = 2.5 gives 2, (7 - 0) / 2 = 3.5 gives 4",
       0, 0, 10, 14, 10, 50,
       {{13, 3, 7, 11, 1}}},
      {"odd sizes halve by integer division", 0, 0, 5, 5, 100, 100, {{13, 3, 4, 4, 10}}},
  };
  for (const auto& c : cases) {
    const TFlareReflections t = SetupFlareReflections(c.X, c.Y, c.W, c.H, c.Matt, c.L);
    for (const TExpect& e : c.Entries) {
      const TFlareReflection& f = t[e.Index];
      EXPECT_EQ(f.Kind, e.Kind) << c.What << " #" << e.Index;
      EXPECT_EQ(f.Xp, e.Xp) << c.What << " #" << e.Index;
      EXPECT_EQ(f.Yp, e.Yp) << c.What << " #" << e.Index;
      EXPECT_DOUBLE_EQ(f.Size, e.Size) << c.What << " #" << e.Index;
    }
  }
  // Colours of the table, channel weights n / 255.
  const TFlareReflections t = SetupFlareReflections(0, 0, 10, 10, 10, 100);
  EXPECT_DOUBLE_EQ(t[0].Color.B, 113 / 255.0);
  EXPECT_DOUBLE_EQ(t[1].Color.G, 181 / 255.0);
  EXPECT_DOUBLE_EQ(t[15].Color.R, 9 / 255.0);
  EXPECT_DOUBLE_EQ(t[15].Color.B, 17 / 255.0);
}

TEST(FlareFx, PixelUpdateMovesEachChannelTowardWhite) {
  const TFlareColor colour{1.0, 0.5, 0.2};
  const struct {
    TColor32 In;
    double Weight;
    TColor32 Out;
  } cases[] = {
      // red 0 + Trunc(255 * 0.5 * 1) = 127; green 100 + Trunc(155 * 0.5 * 0.5) = 138;
      // blue 255 stays; alpha 7 stays.
      {Color32(0, 100, 255, 7), 0.5, Color32(127, 138, 255, 7)},
      {Color32(255, 255, 255, 0), 1.0, Color32(255, 255, 255, 0)},
      {Color32(10, 20, 30, 255), 0.0, Color32(10, 20, 30, 255)},
      // red 255, green Trunc(255 * 0.5) = 127, blue Trunc(255 * 0.2) = 51.
      {Color32(0, 0, 0, 128), 1.0, Color32(255, 127, 51, 128)},
  };
  for (const auto& c : cases) {
    TColor32 p = c.In;
    FlareAddColor(p, c.Weight, colour);
    EXPECT_EQ(Hex(p), Hex(c.Out)) << Hex(c.In) << " weight " << c.Weight;
  }
}

// A 500 x 500 image with the flare at its centre and size 80 (matt 400): every
// reflection sits on the centre; beyond the outer ring (134.375) only the
// widest flat reflection (kind 2, radius 200, edge width 30) reaches.
TEST(FlareFx, RenderOnTheCentreTouchesOnlyTheWidestReflectionBeyondTheGlow) {
  TBitmap32 src(500, 500);
  src.Clear(Color32(0, 0, 0, 200));
  TBitmap32 dst;
  RenderFlare(src, dst, 250, 250, 100, 80);
  ASSERT_EQ(dst.Width(), 500);
  ASSERT_EQ(dst.Height(), 500);
  const struct {
    int Dx, Dy;
    double Weight;  // of the colour (9, 4, 0) / 255
  } cases[] = {{170, 0, 1.0}, {0, -185, 0.5}, {-176, 0, 0.8}, {150, 0, 1.0}};
  for (const auto& c : cases) {
    const double w = c.Weight;
    const TColor32 expected = Color32(static_cast<uint8_t>(Trunc(255 * w * (9 / 255.0))),
                                      static_cast<uint8_t>(Trunc(255 * w * (4 / 255.0))), 0, 200);
    EXPECT_EQ(Hex(dst.Pixel(250 + c.Dx, 250 + c.Dy)), Hex(expected)) << c.Dx << "," << c.Dy;
  }
  // At 200 pixels and beyond nothing is added.
  for (TPoint p : {TPoint{450, 250}, TPoint{0, 0}, TPoint{499, 499}, TPoint{250, 50}})
    EXPECT_EQ(Hex(dst.Pixel(p.X, p.Y)), Hex(Color32(0, 0, 0, 200))) << p.X << "," << p.Y;
  // The centre takes all five rings and 19 reflections: bright, red-heavy, alpha kept.
  const TColor32 centre = dst.Pixel(250, 250);
  EXPECT_EQ(AlphaComponent(centre), 200);
  EXPECT_GT(RedComponent(centre), 250);
  EXPECT_GE(RedComponent(centre), GreenComponent(centre));
}

TEST(FlareFx, RenderKeepsAlphaWhiteAndTheSource) {
  TBitmap32 src = NoiseBitmap(64, 48, 7);
  src.SetPixel(32, 24, Color32(255, 255, 255, 90));
  src.SetPixel(33, 24, Color32(0, 0, 0, 0));
  const TBitmap32 before = src;
  TBitmap32 dst(3, 3);
  RenderFlare(src, dst, 32, 24, 100, 100);
  EXPECT_TRUE(SamePixels(src, before));
  ASSERT_EQ(dst.Width(), 64);
  ASSERT_EQ(dst.Height(), 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(AlphaComponent(dst.Pixel(x, y)), AlphaComponent(src.Pixel(x, y)));
  // A white pixel stays white; a fully transparent one keeps alpha 0 but takes colour.
  EXPECT_EQ(Hex(dst.Pixel(32, 24)), Hex(Color32(255, 255, 255, 90)));
  EXPECT_EQ(AlphaComponent(dst.Pixel(33, 24)), 0);
  EXPECT_GT(RedComponent(dst.Pixel(33, 24)), 200);

  // Rendering in place gives the same pixels.
  TBitmap32 inPlace = src;
  RenderFlare(inPlace, inPlace, 32, 24, 100, 100);
  EXPECT_TRUE(SamePixels(inPlace, dst));
}

TEST(FlareFx, SizeAndLengthBelowOneCountAsOne) {
  const TBitmap32 src = NoiseBitmap(300, 40, 3);
  TBitmap32 a, b;
  RenderFlare(src, a, 20, 10, 1, 1);
  for (const auto& sl : {std::pair{0, 0}, std::pair{-5, -100}}) {
    RenderFlare(src, b, 20, 10, sl.first, sl.second);
    EXPECT_TRUE(SamePixels(a, b)) << sl.first << " " << sl.second;
  }
  // An empty source empties the destination.
  TBitmap32 empty, d(5, 5);
  RenderFlare(empty, d, 0, 0, 100, 100);
  EXPECT_TRUE(d.Empty());
}

// ------------------------------------------------------------ polls and threads

// The user's polls of a render into Dest: each poll counts the pixels of
// Dest that hold their rendered value by then. Dest starts with no pixel so,
// and may be written by other threads meanwhile.
class TRenderWatch : public TSilentProgress {
 public:
  TRenderWatch(const TBitmap32& dest, const TBitmap32& rendered) : FDest(dest), FRendered(rendered) {}
  int64_t Done() const {
    int64_t n = 0;
    const size_t count = size_t(FDest.Width()) * FDest.Height();
    for (size_t i = 0; i < count; ++i)
      n += std::atomic_ref<TColor32>(const_cast<TColor32&>(FDest.Bits()[i])).load(std::memory_order_relaxed) ==
           FRendered.Bits()[i];
    return n;
  }
  // The pixels rendered since the last poll (or the start).
  int64_t Gap() {
    const int64_t done = Done(), gap = done - FLast;
    FLast = done;
    return gap;
  }

 private:
  const TBitmap32& FDest;
  const TBitmap32& FRendered;
  int64_t FLast = 0;
};

// A render from Source into a copy of `rendered` with every bit turned over.
TBitmap32 Unrendered(const TBitmap32& rendered) {
  TBitmap32 b(rendered);
  for (size_t i = 0; i < size_t(b.Width()) * b.Height(); ++i) b.Bits()[i] = ~b.Bits()[i];
  return b;
}

// On one thread the user is polled at least every 64K pixels of the render
// (every row on a wider picture), so that a key or a close waits for little
// CPU time whatever the picture's shape; the poll comes between blocks of
// rows, so the rows rendered from one poll to the next are whole rows.
TEST(FlareFx, RenderPollsTheUserAtLeastEvery64KPixelsOnOneThread) {
  const struct {
    int W, H;
  } cases[] = {{160, 300}, {4000, 300}, {20000, 7}, {70000, 3}};
  SetParallelThreads(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    const TBitmap32 src = NoiseBitmap(c.W, c.H, 17);
    TBitmap32 rendered;
    RenderFlare(src, rendered, c.W / 3, c.H / 2, 100, 100);
    TBitmap32 dst = Unrendered(rendered);
    struct TGaps : TRenderWatch {
      using TRenderWatch::TRenderWatch;
      void Pump() override {
        TRenderWatch::Pump();
        Gaps.push_back(Gap());
      }
      std::vector<int64_t> Gaps;
    } watch(dst, rendered);
    SetProgress(&watch);
    RenderFlare(src, dst, c.W / 3, c.H / 2, 100, 100);
    SetProgress(nullptr);
    watch.Gaps.push_back(watch.Gap());
    EXPECT_TRUE(SamePixels(dst, rendered));
    EXPECT_GT(watch.Pumps, 0);
    for (size_t k = 0; k < watch.Gaps.size(); ++k) {
      EXPECT_LE(watch.Gaps[k], std::max(65536, c.W)) << "after poll " << k;
      EXPECT_EQ(watch.Gaps[k] % c.W, 0) << "after poll " << k;
    }
  }
  SetParallelThreads(0);
}

// While the calling thread polls the user (and may repaint the picture),
// the other threads write no pixel: each poll sees whole rows rendered, and
// the same count of them all through the poll. The pixels are those of one
// thread.
TEST(FlareFx, NoPixelIsWrittenWhileTheUserIsPolled) {
  const int W = 512, H = 2048;
  const TBitmap32 src = NoiseBitmap(W, H, 23);
  SetParallelThreads(1);
  TBitmap32 rendered;
  RenderFlare(src, rendered, 100, 1500, 100, 100);
  SetParallelThreads(4);
  TBitmap32 dst = Unrendered(rendered);
  struct TStillDuringPolls : TRenderWatch {
    using TRenderWatch::TRenderWatch;
    void Pump() override {
      TRenderWatch::Pump();
      const int64_t atStart = Done();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int64_t atEnd = Done();
      if (atEnd != atStart) ++Moved;
      if (atEnd % W != 0) ++PartRows;
    }
    int Moved = 0, PartRows = 0;
  } watch(dst, rendered);
  SetProgress(&watch);
  RenderFlare(src, dst, 100, 1500, 100, 100);
  SetProgress(nullptr);
  SetParallelThreads(0);
  EXPECT_GT(watch.Pumps, 0);
  EXPECT_EQ(watch.Moved, 0) << "pixels were written during a poll";
  EXPECT_EQ(watch.PartRows, 0) << "a poll saw a row half written";
  EXPECT_TRUE(SamePixels(dst, rendered));
}

TEST(FlareFxDialog, RendersFromTheCopyCancelRestoresOkKeeps) {
  TTempDir dir;
  const TBitmap32 picture = NoiseBitmap(120, 80, 11);
  for (bool ok : {false, true}) {
    TDocument doc(dir.Path);
    doc.Background = picture;
    test::TFakeToolHost host(&doc);
    // The main window's command brackets the dialog in one undo step.
    doc.UndoRedo().BeginModify();
    TFlareFX dlg(host);
    dlg.Show();
    EXPECT_FALSE(dlg.Accepted);
    dlg.EditX = 30.4, dlg.EditY = 20.6, dlg.EditS = 50, dlg.EditK = 200;
    dlg.ShowFlareFX();
    dlg.ShowFlareFX();  // renders never accumulate
    TBitmap32 expected;
    RenderFlare(picture, expected, 30, 21, 200, 50);
    EXPECT_TRUE(SamePixels(doc.Background, expected));
    EXPECT_EQ(host.Completions, 2);
    if (ok) dlg.OK();
    dlg.Close();
    doc.UndoRedo().EndModify();
    EXPECT_TRUE(SamePixels(doc.Background, ok ? expected : picture)) << ok;
    if (ok) {
      doc.UndoRedo().Undo();  // one step takes the flare back
      EXPECT_TRUE(SamePixels(doc.Background, picture));
    }
  }
}

TEST(FlareFxDialog, WithoutADocumentRendersNothingButCompletesTheProgress) {
  test::TFakeToolHost host(nullptr);
  TFlareFX dlg(host);
  EXPECT_EQ(dlg.EditX, 100);
  EXPECT_EQ(dlg.EditK, 100);
  dlg.Show();
  EXPECT_FALSE(dlg.Active());
  dlg.ShowFlareFX();
  EXPECT_EQ(host.Completions, 1);
  dlg.Close();
}

}  // namespace
}  // namespace qtx
