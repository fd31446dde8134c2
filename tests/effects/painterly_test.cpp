#include "effects/painterly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "effects/effects_fixtures.h"
#include "numerics/random.h"
#include "progress/progress.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::Pixels;

// A small deterministic wobble of -10 .. 10, so that no area is flat and
// the gradient field is nowhere zero (flat areas only get dots).
int Wobble(int x, int y) { return static_cast<int>(((x * 7919 + y * 104729) ^ (x * y * 31)) % 21) - 10; }

// Red on the left half, blue on the right, both wobbling. In every pixel
// green is at most the smaller of red and blue, and stays so under any mix
// with each other and with white paper.
TBitmap32 RedBlue(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int n = Wobble(x, y);
      b.SetPixel(x, y, x < w / 2 ? Color32(230 + n, 20 + n, 20 + n) : Color32(20 + n, 20 + n, 230 + n));
    }
  return b;
}

int PaintedPixels(const TBitmap32& b, TColor32 paper) {
  int n = 0;
  for (int i = 0; i < b.Width() * b.Height(); ++i) n += b.Bits()[i] != paper;
  return n;
}

TEST(PainterlyFilter, StrokesCoverTheCanvasInTheSourcesColours) {
  const TBitmap32 src = RedBlue(60, 40);
  const auto colours = Pixels(src);
  const std::set<TColor32> sourceColours(colours.begin(), colours.end());
  TBitmap32 result;
  FilterSeed() = 42;
  PainterlyFilter(src, result, TPainterlyParams{});
  ASSERT_EQ(result.Width(), 60);
  ASSERT_EQ(result.Height(), 40);
  int paper = 0, exact = 0;
  for (int i = 0; i < 60 * 40; ++i) {
    const TColor32 c = result.Bits()[i];
    EXPECT_LE(GreenComponent(c), std::min(RedComponent(c), BlueComponent(c)) + 1) << i;
    EXPECT_EQ(AlphaComponent(c), 255) << i;
    paper += c == clWhite32;
    exact += sourceColours.count(c) > 0;
  }
  EXPECT_LT(paper, 60 * 40 / 50);   // under 2% of the paper still shows
  EXPECT_GT(exact, 60 * 40 / 2);    // most pixels hold a source colour as it was
  // Red stays on the left, blue on the right (away from the border).
  for (int y = 0; y < 40; ++y) {
    EXPECT_GT(RedComponent(result.Pixel(5, y)), BlueComponent(result.Pixel(5, y))) << y;
    EXPECT_GT(BlueComponent(result.Pixel(54, y)), RedComponent(result.Pixel(54, y))) << y;
  }
}

TEST(PainterlyFilter, SameSeedSamePaintingOtherSeedOtherPainting) {
  const TBitmap32 src = RedBlue(48, 36);
  TPainterlyParams p;
  p.HueJitter = 0.2f;
  p.RedJitter = 40;
  TBitmap32 a, b, c;
  FilterSeed() = 7;
  PainterlyFilter(src, a, p);
  FilterSeed() = 7;
  PainterlyFilter(src, b, p);
  FilterSeed() = 8;
  PainterlyFilter(src, c, p);
  EXPECT_EQ(Pixels(a), Pixels(b));
  EXPECT_NE(Pixels(a), Pixels(c));
}

// The draws of a run, counted by hand on a 4 x 4 image with GridSize 1:
// a layer of radius 2 has cells of side g = Round(1 x 2) = 2 at x, y in {0,
// 2}; each reads rows Round(y - 1) .. Round(y + 1 - 1) and as many columns,
// 2 x 2 samples of two draws: 4 x 8 = 32 draws. Nothing is painted yet, so
// every cell queues a stroke: 4 picks, and each stroke colour draws six
// jitters (hue, saturation, lightness, red, green, blue).
TEST(PainterlyFilter, DrawsTheTextsNumberOfRandomValues) {
  struct TCase {
    const char* name;
    int brushSize;
    bool edges;
    int draws;
  };
  const TCase cases[] = {
      {"brush 1 paints no layer", 1, false, 0},
      // The edge pass alone: a layer of radius 2 without jitter, 32 + 4.
      {"brush 1 with edges", 1, true, 36},
      // Round(2) = 2 > 1: one layer of radius 2, then 1 stops: 32 + 4 x (1 + 6).
      {"brush 2", 2, false, 60},
  };
  const TBitmap32 src = RedBlue(4, 4);
  for (const auto& c : cases) {
    TPainterlyParams p;
    p.BrushSize = c.brushSize;
    p.DrawEdges = c.edges;
    TBitmap32 result;
    FilterSeed() = 1000;
    PainterlyFilter(src, result, p);
    TRandomLcg g{1000};
    for (int i = 0; i < c.draws; ++i) g.Step();
    EXPECT_EQ(FilterSeed(), g.Seed) << c.name;
  }
}

TEST(PainterlyFilter, BrushOneOrNoOpacityLeavesThePlainPaper) {
  const TBitmap32 src = RedBlue(20, 16);
  for (bool edges : {false, true}) {
    TPainterlyParams p;
    p.BrushSize = 1;
    p.DrawEdges = edges;
    p.PaperColor = Color32(10, 200, 30);
    TBitmap32 result;
    PainterlyFilter(src, result, p);
    EXPECT_EQ(Pixels(result), Pixels(FlatBitmap(20, 16, Color32(10, 200, 30)))) << edges;
    p.TransparentPaper = true;
    PainterlyFilter(src, result, p);
    EXPECT_EQ(Pixels(result), Pixels(FlatBitmap(20, 16, 0))) << edges;
  }
  TPainterlyParams p;
  p.Opacity = 0;
  TBitmap32 result;
  PainterlyFilter(src, result, p);
  EXPECT_EQ(Pixels(result), Pixels(FlatBitmap(20, 16, clWhite32)));
}

TEST(PainterlyFilter, OpacityBelowFullLetsThePaperShowThrough) {
  // One layer (brush 2) of four grid cells (side Round(3 x 2) = 6 over a
  // 12 x 10 picture): a few strokes on green paper. At full opacity their
  // cores hold source colours as they are; at 128 no pixel does, and the
  // paper's green shows through wherever they do not pile up.
  const TBitmap32 src = RedBlue(12, 10);
  const auto colours = Pixels(src);
  const std::set<TColor32> sourceColours(colours.begin(), colours.end());
  TPainterlyParams p;
  p.BrushSize = 2;
  p.GridSize = 3;
  p.PaperColor = Color32(0, 255, 0);
  for (int opacity : {255, 128}) {
    p.Opacity = opacity;
    TBitmap32 r;
    FilterSeed() = 3;
    PainterlyFilter(src, r, p);
    int painted = 0, exact = 0, greenish = 0;
    for (int i = 0; i < 12 * 10; ++i) {
      const TColor32 c = r.Bits()[i];
      if (c == p.PaperColor) continue;
      ++painted;
      exact += sourceColours.count(c) > 0;
      greenish += GreenComponent(c) >= 100;
    }
    EXPECT_GT(painted, 12 * 10 / 4) << opacity;
    if (opacity == 255) {
      EXPECT_GT(exact, 0);
    } else {
      EXPECT_EQ(exact, 0);
      EXPECT_GT(greenish, painted / 2);
    }
  }
}

TEST(PainterlyFilter, EdgePassDrawsBlackAlongTheStrongEdge) {
  const TBitmap32 src = RedBlue(40, 30);
  // The strongest gradients lie along the bottom and right edges, where the
  // field reads black outside the picture; the red-blue border reaches about
  // half of them.
  TPainterlyParams p;
  p.EdgeThreshold = 30;
  auto darkNearTheBorder = [](const TBitmap32& b) {
    int dark = 0;
    for (int y = 2; y < 26; ++y)
      for (int x = 16; x < 24; ++x) {
        const TColor32 c = b.Pixel(x, y);
        dark += RedComponent(c) < 60 && GreenComponent(c) < 60 && BlueComponent(c) < 60;
      }
    return dark;
  };
  TBitmap32 plain, edged;
  FilterSeed() = 5;
  PainterlyFilter(src, plain, p);
  p.DrawEdges = true;
  FilterSeed() = 5;
  PainterlyFilter(src, edged, p);
  EXPECT_EQ(darkNearTheBorder(plain), 0);
  EXPECT_GT(darkNearTheBorder(edged), 24);  // about a line of width 2 over 24 rows
}

TEST(PainterlyFilter, CurvatureZeroPaintsRoundDabsWhateverTheLength) {
  // With Curvature 0 every step is (0, 0): all points of a stroke coincide,
  // so 16 points cover exactly the pixels 2 points do. One layer (brush 2),
  // so the queue and every draw are the same in both runs.
  const TBitmap32 src = RedBlue(24, 20);
  TPainterlyParams p;
  p.BrushSize = 2;
  p.Curvature = 0;
  p.MinLength = 0;
  auto painted = [&](int maxLength, float curvature) {
    p.MaxLength = maxLength;
    p.Curvature = curvature;
    TBitmap32 r;
    FilterSeed() = 9;
    PainterlyFilter(src, r, p);
    std::vector<bool> set(24 * 20);
    for (int i = 0; i < 24 * 20; ++i) set[static_cast<size_t>(i)] = r.Bits()[i] != clWhite32;
    return set;
  };
  EXPECT_EQ(painted(16, 0), painted(2, 0));
  auto count = [](const std::vector<bool>& s) { return std::count(s.begin(), s.end(), true); };
  EXPECT_GT(count(painted(16, 1)), count(painted(16, 0)));
}

TEST(PainterlyFilter, OnePointStrokesAreDotsFullWidthOnlyWithBothLengthsZero) {
  const TBitmap32 src = RedBlue(40, 30);
  TPainterlyParams p;
  p.BrushSize = 8;
  auto painted = [&](int maxLength, int minLength) {
    p.MaxLength = maxLength;
    p.MinLength = minLength;
    TBitmap32 r;
    FilterSeed() = 4;
    PainterlyFilter(src, r, p);
    return PaintedPixels(r, clWhite32);
  };
  const int full = painted(0, 0), quarter = painted(1, 4), strokes = painted(16, 4);
  EXPECT_GT(full, 2 * quarter);
  EXPECT_GT(strokes, quarter);
}

TEST(PainterlyFilter, AbortKeepsTheCanvasAsPaintedSoFar) {
  const TBitmap32 src = RedBlue(40, 30);
  TPainterlyParams p;
  p.DrawEdges = true;
  p.EdgeThreshold = 50;
  TBitmap32 full, cut, none;
  FilterSeed() = 6;
  PainterlyFilter(src, full, p);
  // The poll before the first stroke reports the abort: the plain paper.
  TAbortAfterProgress atOnce(0);
  SetProgress(&atOnce);
  PainterlyFilter(src, none, p);
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(none), Pixels(FlatBitmap(40, 30, clWhite32)));
  // After 20 strokes: some paint, less than the whole, and no edge pass.
  TAbortAfterProgress after(20);
  SetProgress(&after);
  FilterSeed() = 6;
  PainterlyFilter(src, cut, p);
  SetProgress(nullptr);
  EXPECT_EQ(after.Pumps, 20);
  const int painted = PaintedPixels(cut, clWhite32);
  EXPECT_GT(painted, 20);
  EXPECT_LT(painted, PaintedPixels(full, clWhite32));
  for (int i = 0; i < 40 * 30; ++i) EXPECT_NE(cut.Bits()[i], clBlack32) << i;
}

// FNV-1a over the pixel words.
uint64_t PixelHash(const TBitmap32& b) {
  uint64_t h = 14695981039346656037ull;
  for (TColor32 c : Pixels(b))
    for (int k = 0; k < 4; ++k) {
      h ^= (c >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

// Blocks of random colours with a random grain, so that strokes follow
// edges and the fine layers still find something to fix.
TBitmap32 RandomScene(int w, int h, uint32_t seed) {
  TRandomLcg g{seed};
  std::vector<TColor32> blocks(64);
  for (TColor32& c : blocks) c = g.Step() | 0xFF000000u;
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 c = blocks[size_t((x / 13 + 5 * (y / 11)) % 64)];
      const int n = static_cast<int>(g.Next(21)) - 10;
      auto ch = [n](int v) { return static_cast<uint8_t>(std::clamp(v + n, 0, 255)); };
      b.SetPixel(x, y, Color32(ch(RedComponent(c)), ch(GreenComponent(c)), ch(BlueComponent(c))));
    }
  return b;
}

// The paintings of the routine as first written, kept bit for bit: any
// faster drawing must give the very same pixels (the hashes were taken from
// the plain version).
TEST(PainterlyFilter, PaintingsStayBitForBit) {
  struct TCase {
    const char* name;
    TPainterlyParams params;
    uint64_t hash;
  };
  TPainterlyParams jitter;
  jitter.HueJitter = 0.3f;
  jitter.SaturationJitter = 0.2f;
  jitter.ValueJitter = 0.25f;
  jitter.RedJitter = 40;
  jitter.GreenJitter = 20;
  jitter.BlueJitter = 60;
  jitter.Opacity = 170;
  jitter.TransparentPaper = true;
  TPainterlyParams edges;
  edges.DrawEdges = true;
  edges.EdgeThreshold = 30;
  edges.BrushSize = 16;
  edges.Curvature = 0.6f;
  edges.PaperColor = Color32(250, 240, 200, 255);
  TPainterlyParams dots;
  dots.MaxLength = 0;
  dots.MinLength = 0;
  dots.BrushSize = 9;
  dots.GridSize = 1.5f;
  TPainterlyParams thin;
  thin.BrushSize = 3;
  thin.Threshold = 20;
  thin.Blur = 0.01f;
  const TCase cases[] = {
      {"defaults", TPainterlyParams{}, 11629127492748945462ull},
      {"jitter, opacity, transparent paper", jitter, 3216721845964174433ull},
      {"edges", edges, 17993065901965950720ull},
      {"dots", dots, 9221904334170109342ull},
      {"thin", thin, 5642909905058432400ull},
  };
  const TBitmap32 src = RandomScene(97, 71, 5);
  for (const TCase& c : cases) {
    TBitmap32 result;
    FilterSeed() = 31;
    PainterlyFilter(src, result, c.params);
    EXPECT_EQ(PixelHash(result), c.hash) << c.name;
  }
}

// The grid scan of a layer reads a sample per pixel, two draws each. In work
// that may stop half-way it lets the program answer as it goes: a stop asked
// for once the scan has drawn ends the run there, before a stroke is drawn.
// Not asked to stop, the same work paints the very pixels it paints outside
// such work, with the same draws.
TEST(PainterlyFilter, AStopDuringTheGridScanEndsTheRunThere) {
  // Asks to stop as soon as the filters' generator has moved from Start.
  class TStopOnceDrawn : public TSilentProgress {
   public:
    uint32_t Start = 0;
    bool Stops = true;
    bool Aborted() const override { return Stops && FilterSeed() != Start; }
  } sink;
  const int w = 320, h = 240;
  const TBitmap32 src = RandomScene(w, h, 9);
  const TBitmap32 before(src);
  const TPainterlyParams p;  // the first layer: cells of 5 x 5, one sample a pixel
  TBitmap32 result;
  FilterSeed() = sink.Start = 17;
  SetProgress(&sink);
  {
    TStoppableWork work;
    EXPECT_THROW(PainterlyFilter(src, result, p), EAbort);
  }
  SetProgress(nullptr);
  TRandomLcg g{17};
  int draws = 0;
  while (g.Seed != FilterSeed() && draws <= 4 * w * h) {
    g.Step();
    ++draws;
  }
  EXPECT_GT(draws, 0);
  EXPECT_LT(draws, w * h);  // within the first half of the first layer's scan
  EXPECT_EQ(Pixels(result), Pixels(FlatBitmap(w, h, clWhite32)));
  EXPECT_EQ(Pixels(src), Pixels(before));

  TBitmap32 plain, stoppable;
  FilterSeed() = 23;
  PainterlyFilter(src, plain, p);
  const uint32_t plainSeed = FilterSeed();
  sink.Stops = false;
  SetProgress(&sink);
  FilterSeed() = 23;
  {
    TStoppableWork work;
    PainterlyFilter(src, stoppable, p);
  }
  SetProgress(nullptr);
  EXPECT_EQ(FilterSeed(), plainSeed);
  EXPECT_EQ(Pixels(stoppable), Pixels(plain));
  EXPECT_NE(Pixels(plain), Pixels(FlatBitmap(w, h, clWhite32)));
}

TEST(PainterlyFilter, DegenerateArgumentsNeverCrashOrHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TBitmap32 empty, result = FlatBitmap(2, 2, clRed32);
  PainterlyFilter(empty, result, TPainterlyParams{});
  EXPECT_EQ(Pixels(result), Pixels(FlatBitmap(2, 2, clRed32)));  // an empty source changes nothing

  const TBitmap32 one = FlatBitmap(1, 1, Color32(9, 8, 7));
  const TBitmap32 small = RedBlue(6, 5);
  std::vector<TPainterlyParams> odd(8);
  odd[0].BrushSize = 5000;  // layers of radius 5000, 2500 ... with grid cells held to 1024
  odd[1].Blur = nan;
  odd[1].GridSize = inf;
  odd[1].Curvature = nan;
  odd[2].Threshold = nan;
  odd[2].EdgeThreshold = nan;
  odd[2].DrawEdges = true;
  odd[3].MaxLength = std::numeric_limits<int>::max();  // held to 1024 points
  odd[3].Curvature = 0;
  odd[4].MinLength = -5;
  odd[4].MaxLength = -5;
  odd[4].GridSize = -3;
  odd[4].Opacity = 1000;
  odd[5].Blur = 1e9f;
  odd[5].BrushSize = 3;
  odd[6].HueJitter = inf;
  odd[6].RedJitter = nan;
  odd[6].BlueJitter = -1e30f;
  odd[7].Curvature = 1e30f;
  odd[7].DrawEdges = true;
  for (const TBitmap32* s : {&one, &small}) {
    for (const auto& p : odd) {
      TBitmap32 r;
      PainterlyFilter(*s, r, p);
      EXPECT_EQ(r.Width(), s->Width());
      EXPECT_EQ(r.Height(), s->Height());
    }
    TBitmap32 same(*s);
    PainterlyFilter(same, same, TPainterlyParams{});  // one bitmap as source and result
    EXPECT_EQ(same.Width(), s->Width());
  }
}

}  // namespace
}  // namespace qtx
