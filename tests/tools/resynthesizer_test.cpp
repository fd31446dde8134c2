// The resynthesizer on tiny pictures: the order of the neighbour offsets, the
// difference tables, the shuffle and its refinement passes, the neighbourhood
// with and without tiling, the candidate rule with its early exits, and whole
// runs (a hole filled only from the picture's own colours, the rest kept; one
// seed, one result). Then the walk for neighbours on pictures of several
// shapes: its offsets in their order (every offset sorted by distance, row
// order within a distance) however few of them are held, the neighbourhoods
// it finds, whole runs that give the pixels they always gave, and a
// preparation that holds memory in proportion to the picture and lets the
// program answer the user as it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <stdexcept>
#include <vector>

#include "gr32/bytemap.h"
#include "progress/progress.h"
#include "test_support.h"
#include "tools/resynthesizer.h"

namespace qtx {
namespace {

// Gives the numbers it is told (0 once they run out) and records the calls.
class TScriptedRandom : public IResynthRandom {
 public:
  explicit TScriptedRandom(std::vector<int> values = {}) : Values(values.begin(), values.end()) {}
  void Randomize() override { ++Randomizes; }
  int Random(int range) override {
    Ranges.push_back(range);
    if (Values.empty()) return 0;
    const int v = Values.front();
    Values.pop_front();
    EXPECT_LT(v, range);  // a number the range allows
    return v;
  }
  std::deque<int> Values;
  std::vector<int> Ranges;
  int Randomizes = 0;
};

TBitmap32 Filled(int w, int h, const std::vector<TColor32>& pixels) {
  TBitmap32 b(w, h);
  for (int i = 0; i < w * h; ++i) b.SetPixel(i % w, i / w, pixels[i]);
  return b;
}

// A small texture of a few colours: diagonal stripes with a dotted grid.
TBitmap32 Texture(int w, int h) {
  const TColor32 palette[] = {0xFF203040u, 0xFF806020u, 0xFFC0C0A0u, 0xFF4080C0u};
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (x % 4 == 0 && y % 4 == 0) ? palette[3] : palette[((x + y) / 3) % 3]);
  return b;
}

class Resynthesizer : public ::testing::Test {
 protected:
  Resynthesizer() {
    r.SetRandom(&random);
    r.SetProgress(&progress);
  }
  TResynthesizer r;
  TScriptedRandom random;
  TSilentProgress progress;
};

TEST_F(Resynthesizer, OffsetsRunNearestFirstInRowOrderWithinADistance) {
  // 2 x 2 output over a 3 x 3 input: the smaller extents give -1..1 both ways.
  r.Data() = TBitmap32(2, 2);
  r.Corpus() = TBitmap32(3, 3);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  const TCoordList expected = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  EXPECT_EQ(r.SortedOffsets(), expected);

  // A 4 x 3 output over a 5 x 2 input: (2 * 4 - 1) x (2 * 2 - 1) offsets.
  r.Data() = TBitmap32(4, 3);
  r.Corpus() = TBitmap32(5, 2);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  EXPECT_EQ(r.SortedOffsets().size(), 21u);
  for (size_t i = 1; i < r.SortedOffsets().size(); ++i) {
    const TPoint a = r.SortedOffsets()[i - 1], b = r.SortedOffsets()[i];
    EXPECT_LE(a.X * a.X + a.Y * a.Y, b.X * b.X + b.Y * b.Y) << i;
  }
}

TEST_F(Resynthesizer, DifferenceTablesFollowTheLogCurve) {
  struct Case {
    double autism;
    int d, cost;
  };
  const Case cases[] = {
      {1.0, -256, 65536}, {1.0, -128, 21097}, {1.0, -1, 1},     {1.0, 0, 0},        {1.0, 128, 21097},
      {1.0, 255, 65166},  {0.117, -256, 65536}, {0.117, 1, 16}, {0.117, 128, 45035}, {0.117, 255, 65418},
      {0.01, 1, 1010},    {0.01, -128, 55674},
      // No sensitivity at all is taken as the smallest one.
      {0.0, 1, 1010},     {-3.0, -128, 55674},
  };
  r.Data() = TBitmap32(1, 1);
  r.Corpus() = TBitmap32(1, 1);
  for (const Case& c : cases) {
    r.SetAutism(c.autism);
    ASSERT_EQ(r.Prepare(), TResynthResult::Done);
    EXPECT_EQ(r.DiffTable(c.d), c.cost) << "autism " << c.autism << " d " << c.d;
  }
  EXPECT_EQ(r.MapDiffTable(10), 200);  // 10² * 0.5 * 4
  EXPECT_EQ(r.MapDiffTable(-256), 131072);
}

TEST_F(Resynthesizer, ShuffleSwapsWithDrawnPartnersAndAppendsRefinementGroups) {
  r.Data() = TBitmap32(2, 2);
  r.Corpus() = TBitmap32(1, 1);
  // Partners 7 mod 4 = 3, 0, 0, 6 mod 4 = 2.
  random.Values = {7, 0, 0, 6};
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  // [a b c d] -> i0<->3 [d b c a] -> i1<->0 [b d c a] -> i2<->0 [c d b a] -> i3<->2 [c d a b];
  // then the first 3, the first 2 and the first 1 again (4 * 3 / 4 = 3, 2, 1, 0).
  const TPoint a{0, 0}, b{1, 0}, c{0, 1}, d{1, 1};
  const TCoordList expected = {c, d, a, b, c, d, a, c, d, c};
  EXPECT_EQ(r.DataPoints(), expected);
  EXPECT_EQ(random.Randomizes, 1);
  EXPECT_EQ(random.Ranges, std::vector<int>(4, TResynthesizer::kRandomRange));
}

TEST_F(Resynthesizer, ShufflePartnersComeFromTheWholeList) {
  // One draw per entry, Random(n) mod the count: n = 32767 up to that many
  // output pixels (the numbers drawn stay as they were), n = the count
  // beyond, so the last entry can be drawn too.
  struct Case {
    int w, h;
    int range;
    TPoint firstEntry;  // where entry 0 goes to with the highest draw, the others swapping with themselves
  };
  const Case cases[] = {
      {181, 181, TResynthesizer::kRandomRange, {32766 % 32761, 0}},
      {256, 200, 256 * 200, {255, 199}},
  };
  for (const Case& c : cases) {
    const int count = c.w * c.h;
    r.Data() = TBitmap32(c.w, c.h);
    r.Corpus() = TBitmap32(1, 1);
    random.Values = {c.range - 1};
    for (int i = 1; i < count; ++i) random.Values.push_back(i);
    random.Ranges.clear();
    ASSERT_EQ(r.Prepare(), TResynthResult::Done);
    EXPECT_EQ(random.Ranges, std::vector<int>(count, c.range)) << c.w;
    EXPECT_EQ(r.DataPoints()[0], c.firstEntry) << c.w;
    EXPECT_EQ(r.DataPoints()[c.firstEntry.Y * c.w + c.firstEntry.X], (TPoint{0, 0})) << c.w;
  }
}

TEST_F(Resynthesizer, NeighbourhoodWrapsOnlyAcrossTileableEdges) {
  // 3 x 3 output, every pixel known; pixel value = its index.
  std::vector<TColor32> pixels;
  for (int i = 0; i < 9; ++i) pixels.push_back(0xFF000000u | uint32_t(i));
  r.Data() = Filled(3, 3, pixels);
  r.Corpus() = TBitmap32(3, 3);
  struct Case {
    bool hTile, vTile;
    TCoordList offsets;
  };
  const Case cases[] = {
      {false, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}}},
      // Left of the left edge is the right edge; nothing above the top.
      {true, false,
       {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}, {-2, 0}, {2, 0}, {0, 2}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2},
        {-2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    r.SetHorizTile(c.hTile);
    r.SetVertTile(c.vTile);
    ASSERT_EQ(r.Prepare(), TResynthResult::Done);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) r.Status().At(x, y).HasValue = true;
    r.FindNeighbors({0, 0});
    ASSERT_EQ(r.NNeighbors(), int(c.offsets.size())) << c.hTile;
    for (int i = 0; i < r.NNeighbors(); ++i) {
      EXPECT_EQ(r.Neighbor(i), c.offsets[i]) << i;
      const int wx = (c.offsets[i].X + 3) % 3, wy = c.offsets[i].Y;
      EXPECT_EQ(r.NeighborValue(i), pixels[wy * 3 + wx]) << i;
    }
  }
  // Only pixels with a value count, the pixel itself first once it has one;
  // tiled both ways, offsets as long as the picture reach the same pixel
  // again round either edge.
  r.SetHorizTile(true);
  r.SetVertTile(true);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  r.Status().At(1, 1).HasValue = true;
  r.Status().At(2, 2).HasValue = true;
  r.FindNeighbors({2, 2});
  const TCoordList expected = {{0, 0}, {-1, -1}, {2, -1}, {-1, 2}, {2, 2}};
  ASSERT_EQ(r.NNeighbors(), int(expected.size()));
  for (int i = 0; i < r.NNeighbors(); ++i) EXPECT_EQ(r.Neighbor(i), expected[i]) << i;
}

TEST_F(Resynthesizer, NeighbourhoodStopsAtThirtyEntries) {
  r.Data() = TBitmap32(10, 10);
  r.Corpus() = TBitmap32(10, 10);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) r.Status().At(x, y).HasValue = true;
  r.FindNeighbors({5, 5});
  EXPECT_EQ(r.NNeighbors(), 30);
  EXPECT_EQ(r.Neighbor(29), r.SortedOffsets()[29]);  // nothing skipped in the middle
}

// A 3 x 1 output over a 4 x 1 input of four colours, no tiling.
class ResynthesizerCandidates : public Resynthesizer {
 protected:
  static constexpr TColor32 A = 0xFF100000u, B = 0xFF002000u, C = 0xFF000030u, D = 0xFF404040u;
  void SetUp() override {
    r.Corpus() = Filled(4, 1, {A, B, C, D});
    r.Data() = TBitmap32(3, 1);
    r.SetHorizTile(false);
    r.SetVertTile(false);
    r.SetAutism(1.0);
    ASSERT_EQ(r.Prepare(), TResynthResult::Done);
    random.Ranges.clear();
    random.Randomizes = 0;
  }
  // Output pixel x holds colour `c`, copied from input pixel `source`.
  void Known(int x, TColor32 c, TPoint source) {
    r.Data().SetPixel(x, 0, c);
    TStatusRec& s = r.Status().At(x, 0);
    s.HasValue = s.HasSource = true;
    s.Source = source;
  }
};

TEST_F(ResynthesizerCandidates, APerfectSourceCandidateEndsTheSearch) {
  // The right neighbour came from input (2, 0): its left neighbour there,
  // (1, 0), is the candidate, and it matches exactly.
  Known(1, C, {2, 0});
  r.SynthesizePoint({0, 0}, 0);
  EXPECT_EQ(r.Best(), 0);
  EXPECT_EQ(r.BestPoint(), (TPoint{1, 0}));
  EXPECT_EQ(r.Data().Pixel(0, 0), B);
  EXPECT_TRUE(r.Status().At(0, 0).HasSource);
  EXPECT_EQ(r.Status().At(0, 0).Source, (TPoint{1, 0}));
  EXPECT_EQ(random.Randomizes, 1);  // a new start for every point ...
  EXPECT_TRUE(random.Ranges.empty());  // ... but no random candidate drawn
}

TEST_F(ResynthesizerCandidates, ThePointOnItsOwnTakesTheFirstRandomCandidate) {
  random.Values = {2};
  r.SynthesizePoint({1, 0}, 0);
  EXPECT_EQ(r.Best(), 0);  // only itself to compare, and itself is not compared
  EXPECT_EQ(r.Data().Pixel(1, 0), C);
  EXPECT_EQ(random.Ranges.size(), 1u);
}

TEST_F(ResynthesizerCandidates, RandomCandidatesRunUntilAPerfectOne) {
  // The right neighbour shows C but came from (0, 0): its suggestion (-1, 0)
  // lies outside the input, so only random candidates remain. Candidate
  // (0, 0) puts B beside it (a cost), (3, 0) nothing (worse), (1, 0) puts C
  // beside it: perfect, and the tries end.
  Known(2, C, {0, 0});
  random.Values = {0, 3, 1, 2};
  r.SynthesizePoint({1, 0}, 0);
  EXPECT_EQ(random.Ranges.size(), 3u);  // (0, 0), (3, 0), then (1, 0) ends it
  EXPECT_EQ(r.Best(), 0);
  EXPECT_EQ(r.Data().Pixel(1, 0), B);
  EXPECT_EQ(r.Status().At(1, 0).Source, (TPoint{1, 0}));
}

TEST_F(ResynthesizerCandidates, ScoresAndEarlyExitOfOneCandidate) {
  // Neighbourhood of (0, 0): itself, (1, 0) showing C, (2, 0) showing D.
  Known(1, C, {2, 0});
  Known(2, D, {3, 0});
  r.Status().At(0, 0).HasValue = true;
  r.FindNeighbors({0, 0});
  ASSERT_EQ(r.NNeighbors(), 3);
  const int missing = 65536 * 4;
  struct Case {
    TPoint c;
    int best;  // the best before the try
    int score;  // the best after it (unchanged when not better)
    int64_t entries;  // entries compared
  };
  // Differences are neighbour minus input, channel by channel (r, g, b; alpha equal).
  const int cb = r.DiffTable(0 - 0x00) + r.DiffTable(0 - 0x20) + r.DiffTable(0x30 - 0);  // C shown, B in the input
  const int dc = r.DiffTable(0x40 - 0) + r.DiffTable(0x40 - 0) + r.DiffTable(0x40 - 0x30);  // D shown, C in the input
  const int cd = r.DiffTable(0 - 0x40) + r.DiffTable(0 - 0x40) + r.DiffTable(0x30 - 0x40);  // C shown, D in the input
  const Case cases[] = {
      {{1, 0}, 0x40000000, 0, 3},                // C, D follow B in the input too: perfect
      {{0, 0}, 0x40000000, cb + dc, 3},          // B and C where C and D are shown
      {{2, 0}, 0x40000000, cd + missing, 3},     // D where C is shown, then off the input's edge
      {{3, 0}, 0x40000000, 2 * missing, 3},      // both neighbours off the edge
      {{3, 0}, missing, missing, 2},             // stops once the sum reaches the best
      {{0, 0}, 1, 1, 2},
  };
  EXPECT_GT(cb, 0);
  for (const Case& c : cases) {
    r.SetBest(c.best);
    const int64_t before = r.EntriesScored();
    r.TryPoint(c.c);
    EXPECT_EQ(r.Best(), c.score) << c.c.X;
    EXPECT_EQ(r.EntriesScored() - before, c.entries) << c.c.X;
  }
}

TEST_F(Resynthesizer, RandomCandidatesComeFromTheWholeInput) {
  // A point on its own takes the first random candidate: Random(n) mod the
  // number of input pixels, n = 32767 up to that many input pixels (the
  // numbers drawn stay as they were), n = their count beyond, so the highest
  // draw reaches the last input pixel.
  struct Case {
    int w, h;
    int range;
    TPoint taken;
  };
  const Case cases[] = {
      {4, 1, TResynthesizer::kRandomRange, {32766 % 4, 0}},
      {181, 181, TResynthesizer::kRandomRange, {32766 % 32761, 0}},
      {256, 256, 256 * 256, {255, 255}},
      {300, 400, 300 * 400, {299, 399}},
  };
  for (const Case& c : cases) {
    r.Data() = TBitmap32(1, 1);
    r.Corpus() = test::NoiseBitmap(c.w, c.h, 3);
    random.Values = {0};  // the shuffle of the one output pixel
    ASSERT_EQ(r.Prepare(), TResynthResult::Done);
    random.Values = {c.range - 1};
    random.Ranges.clear();
    r.SynthesizePoint({0, 0}, 0);
    EXPECT_EQ(random.Ranges, std::vector<int>{c.range}) << c.w;
    EXPECT_EQ(r.Status().At(0, 0).Source, c.taken) << c.w;
    EXPECT_EQ(r.Data().Pixel(0, 0), r.Corpus().Pixel(c.taken.X, c.taken.Y)) << c.w;
  }
}

TEST_F(Resynthesizer, ErrorsLeaveTheDestinationAlone) {
  const TBitmap32 original = Texture(5, 4);
  struct Case {
    int dataW, dataH, corpusW, corpusH;
    bool maskCorpus;
    TResynthResult result;
  };
  const Case cases[] = {
      {5, 4, 0, 0, false, TResynthResult::InputTooSmall},
      {0, 0, 5, 4, false, TResynthResult::OutputTooSmall},
      {0, 0, 0, 0, false, TResynthResult::InputTooSmall},  // the input is named first
      {5, 4, 5, 4, true, TResynthResult::InputTooSmall},   // every input pixel masked out
  };
  for (const Case& c : cases) {
    r.Data().SetSize(c.dataW, c.dataH);
    r.Corpus() = Texture(c.corpusW, c.corpusH);
    TBitmap32 dest = original;
    TByteMap none(c.corpusW, c.corpusH);
    EXPECT_EQ(r.Run(dest, nullptr, c.maskCorpus ? &none : nullptr), c.result);
    EXPECT_TRUE(test::SamePixels(dest, original));
  }
  EXPECT_STREQ(ResynthResultText(TResynthResult::InputTooSmall), "The input texture is too small.");
  EXPECT_STREQ(ResynthResultText(TResynthResult::OutputTooSmall), "The output image is too small.");
  // A mask of the wrong size is a caller's mistake.
  r.Data() = Texture(5, 4);
  r.Corpus() = Texture(5, 4);
  TBitmap32 dest;
  TByteMap wrong(4, 4);
  EXPECT_THROW(r.Run(dest, &wrong), std::invalid_argument);
  EXPECT_THROW(r.Run(dest, nullptr, &wrong), std::invalid_argument);
}

TEST_F(Resynthesizer, AHoleIsFilledFromThePictureAndTheRestIsKept) {
  const int w = 24, h = 24;
  TBitmap32 picture = Texture(w, h);
  const TRect hole{9, 8, 15, 14};
  TByteMap dataMask(w, h), corpusMask(w, h);
  std::set<TColor32> usable;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inHole = hole.Contains(x, y);
      if (inHole) picture.SetPixel(x, y, 0xFFFF00FFu);  // a colour the texture lacks
      dataMask.SetValue(x, y, inHole ? 255 : 0);
      corpusMask.SetValue(x, y, inHole ? 0 : 255);
      if (!inHole) usable.insert(picture.Pixel(x, y));
    }
  for (bool useBorder : {true, false}) {
    TSeededResynthRandom seeded(1234);
    r.SetRandom(&seeded);
    r.SetUseBorder(useBorder);
    r.Data() = picture;
    r.Corpus() = picture;
    TBitmap32 out;
    ASSERT_EQ(r.Run(out, &dataMask, &corpusMask), TResynthResult::Done);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (hole.Contains(x, y)) {
          EXPECT_TRUE(usable.count(out.Pixel(x, y))) << x << "," << y;
          const TPoint s = r.Status().At(x, y).Source;
          EXPECT_FALSE(hole.Contains(s.X, s.Y));
          EXPECT_EQ(out.Pixel(x, y), picture.Pixel(s.X, s.Y));
        } else {
          EXPECT_EQ(out.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
        }
      }
  }
}

TEST_F(Resynthesizer, OneSeedGivesOneResult) {
  auto run = [this](uint32_t seed, bool tile) {
    TSeededResynthRandom seeded(seed);
    r.SetRandom(&seeded);
    r.SetHorizTile(tile);
    r.SetVertTile(tile);
    r.Data() = TBitmap32(20, 16);
    r.Corpus() = Texture(13, 11);
    TBitmap32 out;
    EXPECT_EQ(r.Run(out), TResynthResult::Done);
    // Every output pixel is the input pixel it records as its source.
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) {
        const TPoint s = r.Status().At(x, y).Source;
        EXPECT_EQ(out.Pixel(x, y), r.Corpus().Pixel(s.X, s.Y));
      }
    return out;
  };
  for (bool tile : {true, false}) {
    const TBitmap32 first = run(77, tile);
    EXPECT_TRUE(test::SamePixels(first, run(77, tile))) << tile;
    EXPECT_FALSE(test::SamePixels(first, run(78, tile))) << tile;
  }
  EXPECT_GT(progress.Steps, 0);
}


// An input of 256 x 256 pixels of noise: its first 32,767 pixels in row
// order end in row 127. Drawn over the whole input, runs from several starts
// of the generator also copy from row 200 and below; every output pixel is
// the input pixel it records as its source.
TEST_F(Resynthesizer, ALargeInputIsCopiedFromItsLowerRowsToo) {
  TBitmap32 input = test::NoiseBitmap(256, 256, 5);
  input.ResetAlpha(255);
  int fromLowerRows = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    TSeededResynthRandom seeded(seed);
    r.SetRandom(&seeded);
    r.Data() = TBitmap32(24, 24);
    r.Corpus() = input;
    TBitmap32 out;
    ASSERT_EQ(r.Run(out), TResynthResult::Done);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const TPoint s = r.Status().At(x, y).Source;
        EXPECT_EQ(out.Pixel(x, y), input.Pixel(s.X, s.Y));
        fromLowerRows += s.Y >= 200;
      }
  }
  EXPECT_GT(fromLowerRows, 0);
}

// Every offset of an output over an input, in row order, then sorted by
// distance keeping that order at one distance: the order the walk follows.
TCoordList FullSortedOffsets(int dataW, int dataH, int corpusW, int corpusH) {
  const int w = std::min(dataW, corpusW), h = std::min(dataH, corpusH);
  TCoordList all;
  for (int y = -(h - 1); y <= h - 1; ++y)
    for (int x = -(w - 1); x <= w - 1; ++x) all.push_back({x, y});
  std::stable_sort(all.begin(), all.end(), [](const TPoint& a, const TPoint& b) {
    return int64_t(a.X) * a.X + int64_t(a.Y) * a.Y < int64_t(b.X) * b.X + int64_t(b.Y) * b.Y;
  });
  return all;
}

struct TShape {
  int dataW, dataH, corpusW, corpusH;
};
const TShape kShapes[] = {
    {1, 1, 1, 1},   {1, 9, 1, 9},    {9, 1, 4, 1},  {1, 12, 5, 7},  {2, 2, 3, 3},   {5, 3, 5, 3},
    {3, 5, 8, 8},   {13, 4, 6, 9},   {17, 17, 17, 17}, {31, 7, 7, 31}, {40, 23, 40, 23},
};

TEST_F(Resynthesizer, OneRingOfEqualDistancesGoesRowByRowLeftToRight) {
  r.Data() = TBitmap32(11, 11);
  r.Corpus() = TBitmap32(11, 11);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  // Squared distance 25: twelve offsets.
  TCoordList ring;
  for (const TPoint& o : r.SortedOffsets())
    if (o.X * o.X + o.Y * o.Y == 25) ring.push_back(o);
  const TCoordList expected = {{0, -5}, {-3, -4}, {3, -4}, {-4, -3}, {4, -3}, {-5, 0},
                               {5, 0},  {-4, 3},  {4, 3},  {-3, 4},  {3, 4},  {0, 5}};
  EXPECT_EQ(ring, expected);
}

TEST(ResynthesizerOrder, TheHeldOffsetsAreTheFirstOfTheFullSortedOrder) {
  TSilentProgress progress;
  for (const TShape& s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.dataW << "x" << s.dataH << " over " << s.corpusW << "x" << s.corpusH);
    const TCoordList full = FullSortedOffsets(s.dataW, s.dataH, s.corpusW, s.corpusH);
    const auto count = int64_t(full.size());
    for (int64_t held : {int64_t(0), int64_t(1), int64_t(2), int64_t(7), count - 1, count + 5}) {
      SCOPED_TRACE(held);
      TResynthesizer r;
      r.SetProgress(&progress);
      r.SetHeldOffsets(held);
      r.Data() = TBitmap32(s.dataW, s.dataH);
      r.Corpus() = TBitmap32(s.corpusW, s.corpusH);
      ASSERT_EQ(r.Prepare(), TResynthResult::Done);
      EXPECT_EQ(r.OffsetCount(), int64_t(full.size()));
      const size_t n = held <= 0 ? full.size() : std::min(full.size(), size_t(std::max<int64_t>(held, 1)));
      EXPECT_EQ(r.SortedOffsets(), TCoordList(full.begin(), full.begin() + ptrdiff_t(n)));
    }
  }
}

// The walk as it was: every offset in order, the first known pixels met
// (wrapped where the tiling allows), at most 30.
TCoordList WalkedNeighbours(const TResynthesizer& r, const TStatus& status, TPoint p, const TCoordList& full) {
  const int w = status.Width(), h = status.Height();
  TCoordList found;
  for (const TPoint& o : full) {
    TPoint q{p.X + o.X, p.Y + o.Y};
    if (q.X < 0 || q.X >= w) {
      if (!r.IsHorizTile()) continue;
      q.X += q.X < 0 ? w : -w;
    }
    if (q.Y < 0 || q.Y >= h) {
      if (!r.IsVertTile()) continue;
      q.Y += q.Y < 0 ? h : -h;
    }
    if (!status.At(q.X, q.Y).HasValue) continue;
    found.push_back(o);
    if (found.size() == 30) break;
  }
  return found;
}

TEST(ResynthesizerOrder, NeighbourhoodsAreThoseOfTheWalkOverEveryOffset) {
  TSilentProgress progress;
  TRandomLcg g{99};
  for (const TShape& s : kShapes) {
    const TCoordList full = FullSortedOffsets(s.dataW, s.dataH, s.corpusW, s.corpusH);
    for (int tiling = 0; tiling < 4; ++tiling)
      for (int percent : {1, 5, 30, 90})
        for (int64_t held : {int64_t(0), int64_t(1), int64_t(5), int64_t(full.size() / 3)}) {
          SCOPED_TRACE(::testing::Message() << s.dataW << "x" << s.dataH << " over " << s.corpusW << "x"
                                            << s.corpusH << ", tiling " << tiling << ", " << percent
                                            << "% known, " << held << " held");
          TResynthesizer r;
          r.SetProgress(&progress);
          r.SetHorizTile(tiling & 1);
          r.SetVertTile(tiling & 2);
          r.SetHeldOffsets(held);
          r.Data() = test::NoiseBitmap(s.dataW, s.dataH, uint32_t(percent + tiling));
          r.Corpus() = TBitmap32(s.corpusW, s.corpusH);
          ASSERT_EQ(r.Prepare(), TResynthResult::Done);
          for (int y = 0; y < s.dataH; ++y)
            for (int x = 0; x < s.dataW; ++x) r.Status().At(x, y).HasValue = int(g.Next(100)) < percent;
          for (int y = 0; y < s.dataH; ++y)
            for (int x = 0; x < s.dataW; ++x) {
              r.FindNeighbors({x, y});
              const TCoordList expected = WalkedNeighbours(r, r.Status(), {x, y}, full);
              ASSERT_EQ(r.NNeighbors(), int(expected.size())) << x << "," << y;
              for (int i = 0; i < r.NNeighbors(); ++i) {
                ASSERT_EQ(r.Neighbor(i), expected[size_t(i)]) << x << "," << y << " #" << i;
                TPoint q{x + expected[size_t(i)].X, y + expected[size_t(i)].Y};
                q.X = (q.X + s.dataW) % s.dataW;
                q.Y = (q.Y + s.dataH) % s.dataH;
                ASSERT_EQ(r.NeighborValue(i), r.Data().Pixel(q.X, q.Y));
              }
            }
        }
  }
}

struct TRunCase {
  const char* name;
  int dataW, dataH, corpusW, corpusH;
  bool hTile, vTile;
  bool hole;  // only a hole in the middle of the output is synthesised, from the rest
  bool useBorder;
  uint64_t digest;  // of the pixels and sources these runs always gave
};

const TRunCase kRunCases[] = {
    {"square over smaller", 20, 16, 13, 11, true, true, false, true, 0x53ba13615831cdfcull},
    {"square, no tiling", 20, 16, 13, 11, false, false, false, true, 0x4b4fc9a3345b5609ull},
    {"across only", 21, 9, 30, 5, true, false, false, true, 0xb3d20a9471adc6dfull},
    {"down only", 9, 21, 5, 30, false, true, false, true, 0xedb5384a6db26ca6ull},
    {"one pixel wide", 1, 23, 1, 9, true, true, false, true, 0x1e211c9380fbab9bull},
    {"one pixel high", 27, 1, 11, 1, false, true, false, true, 0xf29ca824b063accaull},
    {"one pixel", 1, 1, 3, 2, true, true, false, true, 0xeef4a2f4923ca6daull},
    {"wide over tall", 31, 7, 7, 31, true, true, false, true, 0xbad3da5af3e0e4cfull},
    {"hole, border known", 24, 20, 24, 20, true, true, true, true, 0x56b0c9a315689a96ull},
    {"hole, border unknown", 24, 20, 24, 20, false, true, true, false, 0xc7a087f3f7749cfbull},
};

// A run from a fixed seed: its pixels and every pixel's source, folded.
uint64_t RunDigest(TResynthesizer& r, const TRunCase& c) {
  TSeededResynthRandom seeded(4242);
  r.SetRandom(&seeded);
  r.SetHorizTile(c.hTile);
  r.SetVertTile(c.vTile);
  r.SetUseBorder(c.useBorder);
  r.Data() = Texture(c.dataW, c.dataH);
  r.Corpus() = Texture(c.corpusW, c.corpusH);
  TByteMap dataMask(c.dataW, c.dataH), corpusMask(c.corpusW, c.corpusH);
  const TRect hole{c.dataW / 3, c.dataH / 3, c.dataW * 2 / 3, c.dataH * 2 / 3};
  for (int y = 0; y < c.dataH; ++y)
    for (int x = 0; x < c.dataW; ++x) {
      dataMask.SetValue(x, y, hole.Contains(x, y) ? 255 : 0);
      if (hole.Contains(x, y)) r.Data().SetPixel(x, y, 0xFFFF00FFu);
    }
  for (int y = 0; y < c.corpusH; ++y)
    for (int x = 0; x < c.corpusW; ++x) corpusMask.SetValue(x, y, hole.Contains(x, y) ? 0 : 255);
  TBitmap32 out;
  EXPECT_EQ(c.hole ? r.Run(out, &dataMask, &corpusMask) : r.Run(out), TResynthResult::Done);
  uint64_t digest = 1469598103934665603ull;
  auto fold = [&digest](uint32_t v) {
    for (int i = 0; i < 4; ++i) digest = (digest ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      fold(out.Pixel(x, y));
      const TPoint s = r.Status().At(x, y).Source;
      fold(uint32_t(s.X));
      fold(uint32_t(s.Y));
    }
  return digest;
}

TEST(ResynthesizerOrder, WholeRunsGiveThePixelsTheyAlwaysGave) {
  TSilentProgress progress;
  for (const TRunCase& c : kRunCases)
    for (int64_t held : {int64_t(0), int64_t(1), int64_t(3), int64_t(40)}) {
      TResynthesizer r;
      r.SetProgress(&progress);
      r.SetHeldOffsets(held);
      EXPECT_EQ(RunDigest(r, c), c.digest) << c.name << ", " << held << " offsets held";
    }
}

TEST_F(Resynthesizer, ALargeOutputHoldsOffsetsInProportionToItsPixels) {
  r.Data() = TBitmap32(800, 600);
  r.Corpus() = TBitmap32(800, 600);
  ASSERT_EQ(r.Prepare(), TResynthResult::Done);
  EXPECT_EQ(r.OffsetCount(), int64_t(1599) * 1199);
  // A quarter of the output's pixels, not the four times as many offsets.
  EXPECT_EQ(r.SortedOffsets().size(), size_t(800 * 600 / 4));
  EXPECT_EQ(r.SortedOffsets().capacity(), r.SortedOffsets().size());
  // The points are held once, in one piece: the refinement passes are
  // walked over them, not copied (three times as many entries again).
  EXPECT_EQ(r.ShuffledPoints().size(), size_t(800 * 600));
  EXPECT_EQ(r.ShuffledPoints().capacity(), r.ShuffledPoints().size());
  EXPECT_GT(r.DataPointCount(), int64_t(3) * 800 * 600);
}

// A progress sink that asks to stop at its n-th pump and counts them.
class TStopAtPump : public TSilentProgress {
 public:
  explicit TStopAtPump(int n) : FAt(n) {}
  bool Aborted() const override { return FAt > 0 && Pumps >= FAt; }

 private:
  int FAt;
};

TEST(ResynthesizerOrder, ThePreparationLetsTheProgramAnswerAndStopsWhenAsked) {
  auto prepare = [](IProgress& progress) {
    TResynthesizer r;
    r.SetProgress(&progress);
    r.Data() = TBitmap32(640, 480);
    r.Corpus() = TBitmap32(640, 480);
    return r.Prepare();
  };
  TStopAtPump whole(0);
  ASSERT_EQ(prepare(whole), TResynthResult::Done);
  // A poll every few hundred thousand items: pixels, points, offsets.
  EXPECT_GE(whole.Pumps, 5);
  // Asked to stop at any of them, it stops there.
  for (int n = 1; n <= whole.Pumps; ++n) {
    TStopAtPump stopping(n);
    EXPECT_EQ(prepare(stopping), TResynthResult::Stopped) << "stop asked at pump " << n;
    EXPECT_EQ(stopping.Pumps, n);
  }
}

}  // namespace
}  // namespace qtx
