/*
 * Checks bitmap stretching, affine and projective transformations, byte maps and colour arithmetic
 * against results worked out by hand or by slow reference code. Most cases build a tiny source
 * bitmap, set its resampler, draw it into a target filled with a marker colour and compare pixels
 * exactly, so both the written area and the untouched rest are tested. The stretch tests also look
 * one level down, at the taps (a first source index and a run of weights) that pixels are summed
 * from. One shared table of resamplers drives many loops, and some tests pick its entries by
 * index. PlainStretch and PlainMergeReg restate the stretch and the merge in their simplest form,
 * so that the library's results can be held to them bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "test_support.h"
#include "gr32/bytemap.h"
#include "gr32/color32.h"
#include "gr32/resampler.h"
#include "gr32/transformation.h"
#include "numerics/random.h"

namespace qtx {
namespace {

using test::FromPixels;
using test::HasPixels;
using test::Hex;

// The name only labels failures, because a resampler on its own would not show which loop round
// went wrong.
struct NamedResampler {
  const char* name;
  TResampler r;
};

// The order matters: the linear interpolation test takes entries 1 and 2, and the identity test
// takes 0, 1, 2, 3, 5 and 7 to pass over spline and mitchell. Append new resamplers at the end, or
// adjust those indices, otherwise the tests quietly run with other filters.
const NamedResampler kResamplers[] = {
    {"nearest", TNearestResampler()},
    {"linear", TLinearResampler()},
    {"draft", TDraftResampler()},
    {"box", TKernelResampler(TKernelKind::Box)},
    {"spline", TKernelResampler(TKernelKind::Spline)},
    {"lanczos", TKernelResampler(TKernelKind::Lanczos)},
    {"mitchell", TKernelResampler(TKernelKind::Mitchell)},
    {"cubic", TKernelResampler(TKernelKind::Cubic)},
};

// One row of opaque greys.
TBitmap32 GreyRow(const std::vector<int>& levels) {
  // Each level is cut to a byte, so callers must stay within 0..255.
  TBitmap32 b(static_cast<int>(levels.size()), 1);
  for (size_t i = 0; i < levels.size(); ++i) b.SetPixel(static_cast<int>(i), 0, Gray32(static_cast<uint8_t>(levels[i])));
  return b;
}

// `src` stretched over a new w x h bitmap with resampler r.
TBitmap32 Stretched(TBitmap32 src, const TResampler& r, int w, int h) {
  // The source comes in by value, so choosing a resampler here leaves the caller's bitmap as it
  // was and one source can serve a whole loop of resamplers.
  src.Resampler = r;
  TBitmap32 dst(w, h);
  dst.Draw(MakeRect(0, 0, w, h), src.BoundsRect(), src);
  return dst;
}


::testing::AssertionResult SamePixels(const TBitmap32& a, const TBitmap32& b) {
  // The second bitmap is the expectation: its pixels are copied out row after row and passed on
  // with its size, so that the comparison has dimensions to hold the first bitmap to as well as
  // colours.
  std::vector<TColor32> px(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
  return HasPixels(a, b.Width(), b.Height(), px);
}

::testing::AssertionResult HasTaps(const TTaps& t, int first, const std::vector<double>& weights, double tol = 1e-6) {
  // The start and the count are compared first, because the loop below indexes the actual weights
  // by the expected count and would read past the end of a shorter list.
  if (t.First != first || t.Weights.size() != weights.size()) {
    auto f = ::testing::AssertionFailure() << "taps from " << t.First << ":";
    for (float w : t.Weights) f << " " << w;
    return f << "; expected " << weights.size() << " from " << first;
  }
  // The actual weights are floats and the expected ones doubles such as 1/6, so equality is only
  // asked for within the tolerance.
  for (size_t k = 0; k < weights.size(); ++k)
    if (std::fabs(t.Weights[k] - weights[k]) > tol)
      return ::testing::AssertionFailure() << "weight " << k << " is " << t.Weights[k] << ", expected " << weights[k];
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- stretching

TEST(ResampleStretch, SameSizeIsAnExactCopy) {
  // The pixels include transparent, nearly transparent and half-transparent values, so that a path
  // which blends or premultiplies would show up.
  const std::vector<TColor32> px = {0x80FF0000, 0x00000000, 0xFF123456, 0x01FFFFFF, 0xFF000000, 0x7F7F7F7F};
  for (const auto& [name, r] : kResamplers) {
    TBitmap32 src = FromPixels(3, 2, px);
    src.Resampler = r;
    TBitmap32 dst(5, 4);
    dst.Clear(0xEE);
    // The target rectangle 1..4 by 1..3 is 3 x 2, the size of the source. That makes the scale
    // exactly one, and the pixels must then arrive unfiltered whatever the resampler.
    dst.Draw(MakeRect(1, 1, 4, 3), src.BoundsRect(), src);
    constexpr TColor32 E = 0xEE;
    EXPECT_TRUE(HasPixels(dst, 5, 4, {E, E, E, E, E, E, px[0], px[1], px[2], E, E, px[3], px[4], px[5], E, E, E, E, E, E}))
        << name;
    // Seven pixels onto seven, with the source span starting at 3: target i has the single tap 3 +
    // i. This holds for spline and mitchell too, although they would smooth if sampled at a pixel
    // centre.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(HasTaps(StretchTaps(r, i, 7, 3, 7), 3 + i, {1.0})) << name << " " << i;
  }
}

TEST(ResampleStretch, AFlatImageStaysExactlyFlat) {
  // The four channels differ, so a mix-up between them would show, and none is 0 or 255, so
  // clamping cannot hide a sum of weights that is slightly off.
  const TColor32 flat = 0x80C04020;
  // Some sizes shrink one axis while they enlarge the other, for example 4 x 17 from 5 x 4, so
  // both kinds of taps meet in one stretch.
  const struct {
    int w, h;
  } sizes[] = {{13, 9}, {2, 3}, {11, 2}, {1, 1}, {4, 17}, {40, 1}};
  for (const auto& [name, r] : kResamplers) {
    TBitmap32 src(5, 4);
    src.Clear(flat);
    for (const auto& s : sizes) {
      const TBitmap32 dst = Stretched(src, r, s.w, s.h);
      EXPECT_TRUE(HasPixels(dst, s.w, s.h, std::vector<TColor32>(static_cast<size_t>(s.w) * s.h, flat)))
          << name << " to " << s.w << "x" << s.h;
    }
  }
}

TEST(ResampleStretch, NearestRepeatsAndDropsWholePixels) {
  constexpr TColor32 a = 0xFF0000AA, b = 0xFF0000BB, c = 0xFF0000CC, d = 0xFF0000DD;
  const TBitmap32 src = FromPixels(2, 2, {a, b, c, d});
  // Target pixel i of n has its centre at (i + 0.5) * source / n - 0.5 in source pixels. For two
  // to four that is -0.25, 0.25, 0.75 and 1.25, which round to 0, 0, 1, 1.
  EXPECT_TRUE(HasPixels(Stretched(src, TNearestResampler(), 4, 4), 4, 4,
                        {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
  // Two to six gives centres -0.33, 0, 0.33, 0.67, 1 and 1.33, hence three copies of each pixel.
  EXPECT_TRUE(HasPixels(Stretched(FromPixels(2, 1, {a, b}), TNearestResampler(), 6, 1), 6, 1, {a, a, a, b, b, b}));
  // Shrinking by three reads the middle pixel of each group.
  const TBitmap32 row = GreyRow({0, 30, 90, 120, 150, 210});
  EXPECT_TRUE(HasPixels(Stretched(row, TNearestResampler(), 2, 1), 2, 1, {Gray32(30), Gray32(150)}));
}

TEST(ResampleStretch, LinearInterpolatesBetweenPixelCentres) {
  const struct {
    std::vector<int> src;
    std::vector<int> expected;
  } cases[] = {
      // Target centres at -0.25, 0.25, 0.75, 1.25: 0, 63.75, 191.25, 255.
      {{0, 255}, {0, 64, 191, 255}},
      // -0.25 repeats the edge: 100, not 75 as with black beyond it; 2.25 likewise 40.
      {{100, 200, 40}, {100, 125, 175, 160, 80, 40}},
      {{0, 200}, {0, 0, 25, 75, 125, 175, 200, 200}},  // centres -0.375 .. 1.375 in steps of 0.25
  };
  // The braces copy two entries of the table, picked by position.
  for (const auto& [name, r] : {kResamplers[1], kResamplers[2]}) {  // draft enlarges linearly too
    for (const auto& c : cases) {
      const int n = static_cast<int>(c.expected.size());
      std::vector<TColor32> expected;
      for (int v : c.expected) expected.push_back(Gray32(static_cast<uint8_t>(v)));
      // In the three-pixel case the centre 1.25 gives 0.75 * 200 + 0.25 * 40 = 160, and 1.75 gives
      // 0.25 * 200 + 0.75 * 40 = 80.
      EXPECT_TRUE(HasPixels(Stretched(GreyRow(c.src), r, n, 1), n, 1, expected)) << name << " to " << n;
      // The same along the other axis.
      TBitmap32 column = GreyRow(c.src);
      // A clockwise turn puts the leftmost pixel at the top, so the column reads downwards in the
      // order the row read across and the same expected list serves both.
      column.Rotate90();
      EXPECT_TRUE(HasPixels(Stretched(column, r, 1, n), 1, n, expected)) << name << " column to " << n;
    }
  }
}

TEST(ResampleStretch, ShrinkingAveragesOnlyWithWideningResamplers) {
  // Six pixels to two: target centres fall on source pixels 1 and 4.
  const TBitmap32 row = GreyRow({0, 30, 90, 120, 150, 210});
  // Nearest and linear sample at the target centre alone, so neighbours are lost when shrinking.
  // Draft and box spread over all the source pixels that a target pixel covers.
  const struct {
    TResampler r;
    int left, right;
  } cases[] = {
      {TNearestResampler(), 30, 150},
      {TLinearResampler(), 30, 150},
      {TDraftResampler(), 40, 160},  // (0 + 30 + 90) / 3, (120 + 150 + 210) / 3
      {TKernelResampler(TKernelKind::Box), 40, 160},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(HasPixels(Stretched(row, c.r, 2, 1), 2, 1,
                          {Gray32(static_cast<uint8_t>(c.left)), Gray32(static_cast<uint8_t>(c.right))}))
        << int(c.r.Kind);
  }
}

TEST(ResampleStretch, AlphaIsResampledLikeColour) {
  // Transparent red to opaque blue, straight (not premultiplied) channels.
  const TBitmap32 two = FromPixels(2, 1, {0x00FF0000, 0xFF0000FF});
  // At centre 0.25 the alpha is 0.25 * 255 = 63.75, so 0x40, and red is 0.75 * 255 = 191.25, so
  // 0xBF. Premultiplied mixing would give no red here, as the red pixel is fully transparent.
  EXPECT_TRUE(HasPixels(Stretched(two, TLinearResampler(), 4, 1), 4, 1,
                        {0x00FF0000, 0x40BF0040, 0xBF4000BF, 0xFF0000FF}));

  // Every resampler: alpha equal to blue before gives alpha equal to blue after.
  TBitmap32 src(4, 3);
  const int levels[12] = {0, 255, 17, 200, 255, 0, 90, 3, 128, 250, 0, 64};
  // Blue and alpha get the same level while red and green stay zero. The sharp jumps between 0 and
  // 255 drive kernels with negative weights out of range, so clamping has to treat the alpha like
  // a colour as well.
  for (int i = 0; i < 12; ++i) src.Bits()[i] = Color32(0, 0, static_cast<uint8_t>(levels[i]), static_cast<uint8_t>(levels[i]));
  for (const auto& [name, r] : kResamplers) {
    for (auto [w, h] : {std::pair{9, 7}, std::pair{3, 2}, std::pair{2, 5}}) {
      const TBitmap32 dst = Stretched(src, r, w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TColor32 p = dst.Pixel(x, y);
          EXPECT_EQ(AlphaComponent(p), BlueComponent(p)) << name << " " << w << "x" << h << " at " << x << "," << y;
          // The mask keeps red and green, which were zero in every source pixel and must not pick
          // up anything from the other channels.
          EXPECT_EQ(p & 0x00FFFF00u, 0u) << name << " " << w << "x" << h << " at " << x << "," << y;
        }
    }
  }
}

TEST(ResampleStretch, ASourceRectangleRepeatsItsOwnEdges) {
  // A flat 4 x 2 patch in white surroundings: nothing from outside the patch may leak in.
  TBitmap32 src(6, 4);
  src.Clear(clWhite32);
  // Right and bottom are exclusive, so this fills columns 1 to 4 and rows 1 and 2, exactly the
  // rectangle that is drawn from below.
  src.FillRectS(1, 1, 5, 3, 0x80402010);
  for (const auto& [name, r] : kResamplers) {
    src.Resampler = r;
    // The small targets matter most: shrinking widens the kernels, so their taps reach furthest
    // beyond the patch and have to be folded back onto its edge pixels.
    for (auto [w, h] : {std::pair{9, 5}, std::pair{3, 1}, std::pair{2, 1}, std::pair{13, 3}}) {
      TBitmap32 dst(w, h);
      dst.Draw(MakeRect(0, 0, w, h), MakeRect(1, 1, 5, 3), src);
      EXPECT_TRUE(HasPixels(dst, w, h, std::vector<TColor32>(static_cast<size_t>(w) * h, 0x80402010)))
          << name << " to " << w << "x" << h;
    }
  }
}

TEST(ResampleStretch, StretchingIntoPartOfTheTargetLeavesTheRest) {
  // Both source pixels are opaque and the marker 0xEE has alpha 0, so alpha alone tells a written
  // pixel from an untouched one without fixing what each resampler computes.
  const TBitmap32 src = FromPixels(2, 1, {0xFF000010, 0xFF000020});
  for (const auto& [name, r] : kResamplers) {
    TBitmap32 s = src;
    s.Resampler = r;
    TBitmap32 dst(6, 3);
    dst.Clear(0xEE);
    dst.SetClipRect(MakeRect(0, 0, 5, 3));
    dst.Draw(MakeRect(1, 1, 7, 2), s.BoundsRect(), s);  // partly beyond the clip rectangle
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        // The target rectangle covers columns 1 to 6 of row 1, and the clip ends before column 5,
        // which leaves columns 1 to 4.
        const bool written = y == 1 && x >= 1 && x < 5;
        if (written) {
          EXPECT_EQ(AlphaComponent(dst.Pixel(x, y)), 255) << name << " " << x << "," << y;
        } else {
          EXPECT_EQ(dst.Pixel(x, y), 0xEEu) << name << " " << x << "," << y;
        }
      }
  }
}

// The stretch from its taps the plain way: each source row summed along x
// (a float multiply, then an add, tap by tap from 0), those sums summed
// along y the same way, rounded half to even and held to 0..255.
TBitmap32 PlainStretch(TBitmap32 dst, const TRect& dstRect, const TRect& srcRect, const TBitmap32& src) {
  // Clipping the source changes the scale, as the taps below are taken over the clipped span.
  // Clipping the target does not, as they still use the full target rectangle. For a source of
  // -4..40 on a bitmap 53 wide, the span becomes 0..40.
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  const TRect d = IntersectRect(dstRect, dst.ClipRect());
  for (int y = d.Top; y < d.Bottom; ++y) {
    // The index counts from the rectangle's own top, not from the clip. With a rectangle starting
    // at -5, the first visible column of the bitmap is target pixel 5.
    const TTaps rows = StretchTaps(src.Resampler, y - dstRect.Top, dstRect.Height(), s.Top, s.Height());
    for (int x = d.Left; x < d.Right; ++x) {
      // Working out the column taps again for every pixel is slow but leaves no state that could
      // go wrong, which suits a reference.
      const TTaps cols = StretchTaps(src.Resampler, x - dstRect.Left, dstRect.Width(), s.Left, s.Width());
      TColor32 c = 0;
      for (int ch = 0; ch < 4; ++ch) {
        float acc = 0;
        for (size_t j = 0; j < rows.Weights.size(); ++j) {
          // The order of the sums is part of the result: float addition is not associative, so
          // summing down the columns first could move a value lying near a half to the other side
          // and change a pixel by one.
          float across = 0;
          for (size_t i = 0; i < cols.Weights.size(); ++i) {
            const TColor32 p = src.Pixel(cols.First + static_cast<int>(i), rows.First + static_cast<int>(j));
            across += cols.Weights[i] * static_cast<float>((p >> (8 * ch)) & 0xFF);
          }
          acc += rows.Weights[j] * across;
        }
        // Kernels with negative weights can go below 0 or above 255, so the value is clamped
        // before it is shifted into its byte. Without that, it would spill into the neighbouring
        // channels.
        c |= static_cast<TColor32>(std::clamp<long>(std::lrint(static_cast<double>(acc)), 0, 255)) << (8 * ch);
      }
      dst.SetPixel(x, y, c);
    }
  }
  // The target came in by value, so pixels outside the clipped rectangle still hold what the
  // caller's bitmap held.
  return dst;
}

TEST(ResampleStretch, EveryTargetPixelIsThePlainSumOfItsTaps) {
  // Noise with alpha; targets wider and narrower than the taps of a shrink,
  // source rectangles reaching past the bitmap, targets cut by the clip.
  TBitmap32 src(53, 29);
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  TRandomLcg random{7};
  for (int i = 0; i < src.Width() * src.Height(); ++i) src.Bits()[i] = random.Next(0xFFFFFFFFu);
  const struct {
    int w, h;
    TRect dstRect, srcRect;
  } cases[] = {
      {26, 15, MakeRect(0, 0, 26, 15), MakeRect(0, 0, 53, 29)},     // to about half
      {97, 41, MakeRect(0, 0, 97, 41), MakeRect(0, 0, 53, 29)},     // enlarged
      {7, 40, MakeRect(0, 0, 7, 40), MakeRect(0, 0, 53, 29)},       // the taps wider than a narrow span
      {30, 20, MakeRect(-5, 3, 35, 19), MakeRect(-4, 2, 40, 25)},   // both rectangles past the edges
      {19, 11, MakeRect(0, 0, 19, 11), MakeRect(10, 5, 21, 9)},     // a span of 11 x 4
      {64, 33, MakeRect(2, 1, 61, 30), MakeRect(0, 0, 53, 29)},     // an odd count of columns
  };
  // Target and expectation are rebuilt inside the callback and the resampler is set afresh, so no
  // result carries over from one call of it to the next.
  test::ForEachVectorLevel([&] {
    for (const auto& [name, r] : kResamplers) {
      src.Resampler = r;
      for (const auto& c : cases) {
        TBitmap32 dst(c.w, c.h);
        dst.Clear(0x5A5A5A5A);
        // The expectation has to be computed before the draw, since it starts from the marked
        // target. Taken afterwards, it would inherit the drawn pixels and hide a write outside the
        // rectangle.
        const TBitmap32 expected = PlainStretch(dst, c.dstRect, c.srcRect, src);
        dst.Draw(c.dstRect, c.srcRect, src);
        EXPECT_TRUE(SamePixels(dst, expected)) << name << " to " << c.w << "x" << c.h;
      }
    }
  });
}

// ---------------------------------------------------------------- taps

TEST(ResampleTaps, WeightsSumToOneAndStayInsideTheSpan) {
  // The pairs run from strong shrinking, 1000 to 2, to enlarging a single pixel. The latter leaves
  // just one source pixel to carry the whole weight.
  const struct {
    int dst, src;
  } sizes[] = {{3, 12}, {12, 3}, {7, 5}, {5, 7}, {1, 9}, {9, 1}, {10, 10}, {2, 1000}};
  for (const auto& [name, r] : kResamplers)
    for (const auto& s : sizes)
      for (int i = 0; i < s.dst; ++i) {
        // The span starts at 4 instead of 0, so taps that forget to add the offset fall below the
        // lower bound.
        const TTaps t = StretchTaps(r, i, s.dst, 4, s.src);
        ASSERT_FALSE(t.Weights.empty());
        EXPECT_GE(t.First, 4) << name;
        EXPECT_LE(t.First + static_cast<int>(t.Weights.size()), 4 + s.src) << name << " " << s.dst << "/" << s.src;
        const double sum = std::accumulate(t.Weights.begin(), t.Weights.end(), 0.0);
        // Weights are floats, and over a span of 1000 many rounding errors add up, hence a
        // tolerance wider than the one used for single weights.
        EXPECT_NEAR(sum, 1.0, 1e-5) << name << " " << i << " of " << s.dst << " over " << s.src;
      }
}

TEST(ResampleTaps, ShrinkingWidensKernelsAndDraftOnly) {
  // Twelve pixels to three: target pixel 1 lies over source pixels 4..7, centre 5.5.
  const auto taps = [](const TResampler& r) { return StretchTaps(r, 1, 3, 0, 12); };
  // The centre lies exactly between pixels 5 and 6, and nearest settles the tie upwards.
  EXPECT_TRUE(HasTaps(taps(TNearestResampler()), 6, {1}));
  EXPECT_TRUE(HasTaps(taps(TLinearResampler()), 5, {0.5, 0.5}));
  EXPECT_TRUE(HasTaps(taps(TDraftResampler()), 4, {0.25, 0.25, 0.25, 0.25}));
  EXPECT_TRUE(HasTaps(taps(TKernelResampler(TKernelKind::Box)), 4, {0.25, 0.25, 0.25, 0.25}));
  // Radius 2 or 3 widened four times reaches past both ends of the twelve pixels.
  for (TKernelKind k : {TKernelKind::Spline, TKernelKind::Lanczos, TKernelKind::Mitchell, TKernelKind::Cubic}) {
    const TTaps shrink = taps(TKernelResampler(k));
    // Four times radius 2 is 8, so the kernel reaches from -2.5 to 13.5. What falls outside is
    // folded onto the end pixels, which leaves one tap for each of the twelve.
    EXPECT_EQ(shrink.First, 0) << int(k);
    EXPECT_EQ(shrink.Weights.size(), 12u) << int(k);
    // Enlarging keeps the plain radius: 2 * radius taps around centre 4.75.
    const TTaps enlarge = StretchTaps(TKernelResampler(k), 10, 24, 0, 12);
    // Around 4.75, radius 2 takes pixels 3 to 6 and radius 3 takes 2 to 7. Both runs lie inside
    // the span, so folding does not shorten the count.
    EXPECT_EQ(enlarge.Weights.size(), static_cast<size_t>(2 * KernelRadius(k))) << int(k);
  }
}

TEST(ResampleTaps, KernelWeightsMatchTheirDefinitions) {
  // The Lanczos weights contain the square of pi, while the polynomial kernels in the table have
  // plain fractions.
  const double pi2 = 3.14159265358979323846 * 3.14159265358979323846;
  // Lanczos at distances 0.5, 1.5, 2.5: 6/pi^2, -4/(3 pi^2), 0.24/pi^2, normalised to sum 1.
  const double l5 = 6 / pi2, l15 = -4 / (3 * pi2), l25 = 0.24 / pi2, lsum = 2 * (l5 + l15 + l25);
  // The polynomial rows can be checked by hand. Cubic at 4.25 has pixel 4 at distance d = 0.25,
  // where 1.5 d^3 - 2.5 d^2 + 1 gives 111/128. Spline at 4.5 has its outer taps at distance 1.5,
  // where (2 - d)^3 / 6 gives 1/48.
  const struct {
    TKernelKind kernel;
    double pos;
    int first;
    std::vector<double> weights;
  } cases[] = {
      {TKernelKind::Box, 4.5, 4, {1}},  // 1 on [-0.5, 0.5): the pixel left of the midpoint
      {TKernelKind::Box, 4.25, 4, {1}},
      {TKernelKind::Spline, 4.0, 3, {1 / 6.0, 4 / 6.0, 1 / 6.0}},
      {TKernelKind::Spline, 4.5, 3, {1 / 48.0, 23 / 48.0, 23 / 48.0, 1 / 48.0}},
      {TKernelKind::Mitchell, 4.0, 3, {1 / 18.0, 16 / 18.0, 1 / 18.0}},
      {TKernelKind::Mitchell, 4.5, 3, {-5 / 144.0, 77 / 144.0, 77 / 144.0, -5 / 144.0}},
      {TKernelKind::Cubic, 4.0, 4, {1}},
      {TKernelKind::Cubic, 4.5, 3, {-1 / 16.0, 9 / 16.0, 9 / 16.0, -1 / 16.0}},
      {TKernelKind::Cubic, 4.25, 3, {-9 / 128.0, 111 / 128.0, 29 / 128.0, -3 / 128.0}},
      {TKernelKind::Lanczos, 4.5, 2, {l25 / lsum, l15 / lsum, l5 / lsum, l5 / lsum, l15 / lsum, l25 / lsum}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(HasTaps(PointTaps(TKernelResampler(c.kernel), c.pos, 0, 10), c.first, c.weights))
        << int(c.kernel) << " at " << c.pos;

  // Lanczos interpolates: at a pixel centre all weight is on that pixel.
  const TTaps t = PointTaps(TKernelResampler(TKernelKind::Lanczos), 4.0, 0, 10);
  // Only the weights are checked, not their number: the other taps sit on zeros of the kernel,
  // where a computed sine may leave a tiny remainder, so a list with or without them is accepted.
  for (size_t k = 0; k < t.Weights.size(); ++k)
    EXPECT_NEAR(t.Weights[k], t.First + int(k) == 4 ? 1.0 : 0.0, 1e-6) << k;

  EXPECT_TRUE(HasTaps(PointTaps(TNearestResampler(), 4.4, 0, 10), 4, {1}));
  EXPECT_TRUE(HasTaps(PointTaps(TNearestResampler(), 4.6, 0, 10), 5, {1}));
  // The fraction 0.25 goes to the farther pixel: 4.25 is 0.75 pixel spacings from 5, so pixel 5
  // weighs 1 - 0.75. Draft acts the same here because a point sample has no shrink factor.
  EXPECT_TRUE(HasTaps(PointTaps(TLinearResampler(), 4.25, 0, 10), 4, {0.75, 0.25}));
  EXPECT_TRUE(HasTaps(PointTaps(TDraftResampler(), 4.25, 0, 10), 4, {0.75, 0.25}));
}

TEST(ResampleTaps, PositionsPastTheEdgesReadTheEdgePixels) {
  // Cubic at -0.5 over [0, 4): taps at -2, -1, 0 fold onto pixel 0.
  EXPECT_TRUE(HasTaps(PointTaps(TKernelResampler(TKernelKind::Cubic), -0.5, 0, 4), 0, {17 / 16.0, -1 / 16.0}));
  // The mirrored case: the taps fall on 2, 3, 4 and 5, and the last three fold onto pixel 3,
  // giving 9/16 + 9/16 - 1/16 = 17/16.
  EXPECT_TRUE(HasTaps(PointTaps(TKernelResampler(TKernelKind::Cubic), 3.5, 0, 4), 2, {-1 / 16.0, 17 / 16.0}));
  EXPECT_TRUE(HasTaps(PointTaps(TLinearResampler(), -0.25, 0, 4), 0, {1}));
  // The last two arguments are the start and the length of the span, so start 2 and length 4 make
  // pixel 5 the last one.
  EXPECT_TRUE(HasTaps(PointTaps(TLinearResampler(), 20.5, 2, 4), 5, {1}));
  EXPECT_TRUE(HasTaps(PointTaps(TNearestResampler(), -7, 2, 4), 2, {1}));
  for (const auto& [name, r] : kResamplers) {
    // So far out, all of a kernel's taps lie beyond the edge. They must collapse into a single tap
    // of weight 1, not into several entries for the same pixel.
    EXPECT_TRUE(HasTaps(PointTaps(r, -10, 0, 4), 0, {1})) << name;
    EXPECT_TRUE(HasTaps(PointTaps(r, 30, 0, 4), 3, {1})) << name;
  }
}

// ---------------------------------------------------------------- affine transformations

class AffineTransform : public ::testing::Test {
 protected:
  static constexpr TColor32 E = 0x000000EE;  // marks target pixels left alone
  // Pixel (x, y) holds 0xFF000000 + 16 * y + x + 1, all different.
  static TBitmap32 Numbered(int w, int h) {
    // The values stay distinct only up to a width of 16. Beyond that, the end of one row would
    // repeat the start of the next.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u + 16u * y + x + 1);
    return b;
  }
  static TBitmap32 Marked(int w, int h) {
    TBitmap32 b(w, h);
    b.Clear(E);
    return b;
  }
  // dst(x, y) = src(f(x, y)), or E where f leads outside src.
  static std::vector<TColor32> Mapped(const TBitmap32& src, int w, int h,
                                      const std::function<std::pair<int, int>(int, int)>& f) {
    // The function runs backwards, from a target pixel to the source pixel it shows. Tests return
    // (-1, -1) from it to mean that a pixel is left alone.
    std::vector<TColor32> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto [sx, sy] = f(x, y);
        out.push_back(src.BoundsRect().Contains(sx, sy) ? src.Pixel(sx, sy) : E);
      }
    return out;
  }
};

TEST_F(AffineTransform, IdentityIsACopy) {
  // Spline and Mitchell are left out: they smooth even at pixel centres.
  for (const auto& [name, r] : {kResamplers[0], kResamplers[1], kResamplers[2], kResamplers[3], kResamplers[5],
                                kResamplers[7]}) {
    TBitmap32 src = Numbered(4, 3);
    // Fully and partly transparent pixels must replace the marker as they are. Blending would
    // leave the marker visible under the first one.
    src.SetPixel(1, 1, 0x00000000);
    src.SetPixel(2, 1, 0x7F123456);
    src.Resampler = r;
    TBitmap32 dst = Marked(4, 3);
    TAffineTransformation t;
    Transform(dst, src, t);
    EXPECT_TRUE(SamePixels(dst, src)) << name;
  }
}

TEST_F(AffineTransform, TranslationByWholePixelsShiftsExactly) {
  for (const auto& [name, r] : kResamplers) {
    // These two mix in neighbours even at whole positions, with only 4/6 and 16/18 of the weight
    // on the pixel itself along each axis, so a shift of theirs is not an exact copy.
    if (r == TKernelResampler(TKernelKind::Spline) || r == TKernelResampler(TKernelKind::Mitchell)) continue;
    TBitmap32 src = Numbered(5, 4);
    src.Resampler = r;
    for (auto [dx, dy] : {std::pair{2, -1}, std::pair{-3, 2}, std::pair{0, 3}}) {
      TBitmap32 dst = Marked(5, 4);
      TAffineTransformation t;
      t.Translate(dx, dy);
      Transform(dst, src, t);
      // Moving the image by (dx, dy) means that target (x, y) shows source (x - dx, y - dy).
      // Pixels whose origin falls outside the source must keep the marker.
      EXPECT_TRUE(HasPixels(dst, 5, 4, Mapped(src, 5, 4, [&](int x, int y) { return std::pair{x - dx, y - dy}; })))
          << name << " by " << dx << "," << dy;
    }
  }
}

TEST_F(AffineTransform, QuarterTurnsAboutTheCentreMapPixelsExactly) {
  const TBitmap32 src = Numbered(5, 5);
  const struct {
    double angle;
    void (TBitmap32::*same)();
  } cases[] = {
      {90, &TBitmap32::Rotate270},   // positive: counter-clockwise on screen
      {-90, &TBitmap32::Rotate90},   // negative: clockwise
      {180, &TBitmap32::Rotate180},
      {270, &TBitmap32::Rotate90},
  };
  for (const auto& c : cases) {
    TBitmap32 dst = Marked(5, 5);
    TAffineTransformation t;
    // Whole coordinates are pixel centres here, so (2, 2) is the middle of a 5 x 5 bitmap and a
    // quarter turn about it takes centres onto centres.
    t.Rotate(2, 2, c.angle);
    Transform(dst, src, t);
    // The bitmap's own turn gives the expected picture without any coordinate arithmetic.
    TBitmap32 expected = src;
    (expected.*c.same)();
    EXPECT_TRUE(SamePixels(dst, expected)) << c.angle;
  }
  // Counter-clockwise: the top-right corner comes to the top-left, the top-left to the bottom-left.
  TBitmap32 dst = Marked(5, 5);
  // Named pixels pin down the direction of the turn, independently of what Rotate90 and Rotate270
  // do.
  TAffineTransformation t;
  t.Rotate(2, 2, 90);
  Transform(dst, src, t);
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(4, 0));
  EXPECT_EQ(dst.Pixel(0, 4), src.Pixel(0, 0));
  EXPECT_EQ(dst.Pixel(4, 4), src.Pixel(0, 4));
  EXPECT_EQ(dst.Pixel(2, 2), src.Pixel(2, 2));
  EXPECT_EQ(dst.Pixel(2, 1), src.Pixel(3, 2));  // the pixel right of the centre moves up
}

TEST_F(AffineTransform, PixelsMappingOutsideTheSourceKeepTheirValue) {
  const TBitmap32 src = Numbered(5, 5);
  TBitmap32 dst = Marked(5, 5);
  TAffineTransformation t;
  // On the axis, a corner arrives at 2 - 2.83 = -0.83, which is past -0.5, where the area of
  // source pixel 0 begins.
  t.Rotate(2, 2, 45);
  Transform(dst, src, t);
  // The corners of the target lie 2.83 pixels from the centre along a diagonal,
  // which the turn brings onto an axis, outside the source.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{0, 4}, std::pair{4, 4}})
    EXPECT_EQ(dst.Pixel(x, y), E) << x << "," << y;
  EXPECT_EQ(dst.Pixel(2, 2), src.Pixel(2, 2));

  // A source smaller than the target leaves everything around its image alone.
  const TBitmap32 small = Numbered(2, 2);
  TBitmap32 big = Marked(6, 6);
  TAffineTransformation shift;
  shift.Translate(3, 1);
  Transform(big, small, shift);
  EXPECT_TRUE(HasPixels(big, 6, 6, Mapped(small, 6, 6, [](int x, int y) { return std::pair{x - 3, y - 1}; })));
}

TEST_F(AffineTransform, EnlargementCoversEveryPixelTheSourceCovers) {
  // Scaled by 2 then moved by (2, 1): source pixel 0 spans [-0.5, 0.5], which becomes
  // [1, 3] across and [0, 2] down; the target pixel centres 1, 2 (across) and 0, 1
  // (down) take it, and so on. Twice the size, whatever the source rectangle says.
  constexpr TColor32 a = 0xFF0000AA, b = 0xFF0000BB, c = 0xFF0000CC, d = 0xFF0000DD;
  const TBitmap32 src = FromPixels(2, 2, {a, b, c, d});
  for (bool explicitRect : {false, true}) {
    TBitmap32 dst = Marked(7, 6);
    TAffineTransformation t;
    // Left unset, the rectangle has to act as the whole bitmap, so both rounds expect the same
    // picture.
    if (explicitRect) t.SrcRect = TFloatRect{0, 0, 2, 2};
    t.Scale(2, 2);
    t.Translate(2, 1);
    // Going backwards, target column 1 gives (1 - 2) / 2 = -0.5, which still belongs to source
    // pixel 0, while column 5 gives 1.5, which is already outside. The lower edge is included and
    // the upper one is not.
    Transform(dst, src, t);
    EXPECT_TRUE(HasPixels(dst, 7, 6,
                          {E, a, a, b, b, E, E,  //
                           E, a, a, b, b, E, E,  //
                           E, c, c, d, d, E, E,  //
                           E, c, c, d, d, E, E,  //
                           E, E, E, E, E, E, E,  //
                           E, E, E, E, E, E, E}))
        << (explicitRect ? "with" : "without") << " a source rectangle";
  }
}

TEST_F(AffineTransform, SourceRectangleAndTargetClipsLimitTheWork) {
  const TBitmap32 src = Numbered(4, 4);
  TAffineTransformation t;
  // The edges 1 and 3 select source pixels 1 and 2 on each axis. The upper edge is exclusive here
  // too.
  t.SrcRect = TFloatRect{1, 1, 3, 3};
  TBitmap32 dst = Marked(4, 4);
  Transform(dst, src, t);
  EXPECT_TRUE(HasPixels(dst, 4, 4, Mapped(src, 4, 4, [](int x, int y) {
                          return (x >= 1 && x < 3 && y >= 1 && y < 3) ? std::pair{x, y} : std::pair{-1, -1};
                        })));

  TAffineTransformation id;
  TBitmap32 clipped = Marked(4, 4);
  // The extra rectangle limits a single call, here to column 1. The clip rectangle set on the
  // bitmap below limits the work in the same way without an argument.
  Transform(clipped, src, id, MakeRect(1, 0, 2, 4));
  EXPECT_TRUE(HasPixels(clipped, 4, 4, Mapped(src, 4, 4, [](int x, int y) {
                          return x == 1 ? std::pair{x, y} : std::pair{-1, -1};
                        })));
  TBitmap32 own = Marked(4, 4);
  own.SetClipRect(MakeRect(0, 3, 4, 4));
  Transform(own, src, id);
  EXPECT_TRUE(HasPixels(own, 4, 4, Mapped(src, 4, 4, [](int x, int y) {
                          return y == 3 ? std::pair{x, y} : std::pair{-1, -1};
                        })));
}

TEST_F(AffineTransform, SamplesAreCombinedByTheSourcesDrawMode) {
  TBitmap32 src(2, 2);
  src.Clear(0x80FFFFFF);
  // The draw mode is read from the source, not the target. Alpha 0x80 white over opaque black
  // gives 255 * 128 / 255 = 128 in each colour, and the result stays opaque.
  src.DrawMode = dmBlend;
  TBitmap32 dst(2, 2);
  dst.Clear(clBlack32);
  Transform(dst, src, TAffineTransformation());
  EXPECT_TRUE(HasPixels(dst, 2, 2, std::vector<TColor32>(4, 0xFF808080)));
}

TEST(AffineTransformation, StepsApplyInCallOrderAndBoundsFollow) {
  TAffineTransformation t;
  t.SrcRect = TFloatRect{0, 0, 4, 2};
  // If the scale came first, (1, 1) would go to x = 2 * 1 + 3 = 5 instead of 8, so the expected
  // point tells the two orders apart.
  t.Translate(3, -1);
  t.Scale(2, 1);  // after the move: x' = 2 (x + 3)
  const TFloatPoint p = t.Transform(1, 1);
  EXPECT_DOUBLE_EQ(p.X, 8);
  EXPECT_DOUBLE_EQ(p.Y, 0);
  double sx = 0, sy = 0;
  ASSERT_TRUE(t.ReverseTransform(8, 0, sx, sy));
  EXPECT_NEAR(sx, 1, 1e-12);
  EXPECT_NEAR(sy, 1, 1e-12);
  // The corners 0 and 4 go to 2 * (0 + 3) = 6 and 2 * (4 + 3) = 14, while 0 and 2 move down by one
  // to -1 and 1.
  const TFloatRect b = t.GetTransformedBounds();
  EXPECT_NEAR(b.Left, 6, 1e-12);
  EXPECT_NEAR(b.Top, -1, 1e-12);
  EXPECT_NEAR(b.Right, 14, 1e-12);
  EXPECT_NEAR(b.Bottom, 1, 1e-12);

  // A quarter turn counter-clockwise on screen: (1, 0) goes to (0, -1), up.
  TAffineTransformation r;
  r.SrcRect = TFloatRect{0, 0, 4, 2};
  // Without a centre the turn is about the origin, so (x, y) goes to (y, -x) and the 4 x 2
  // rectangle becomes 2 wide and 4 high, above the axis.
  r.Rotate(90);
  const TFloatPoint q = r.Transform(1, 0);
  EXPECT_NEAR(q.X, 0, 1e-12);
  EXPECT_NEAR(q.Y, -1, 1e-12);
  const TFloatRect rb = r.GetTransformedBounds();
  EXPECT_NEAR(rb.Left, 0, 1e-12);
  EXPECT_NEAR(rb.Top, -4, 1e-12);
  EXPECT_NEAR(rb.Right, 2, 1e-12);
  EXPECT_NEAR(rb.Bottom, 0, 1e-12);

  TAffineTransformation s;
  // The first factor shifts x in proportion to y: 2 + 0.5 * 2 = 3, while y stays put.
  s.Skew(0.5, 0);
  const TFloatPoint k = s.Transform(2, 2);
  EXPECT_DOUBLE_EQ(k.X, 3);
  EXPECT_DOUBLE_EQ(k.Y, 2);

  // A flat matrix has no inverse.
  TAffineTransformation flat;
  flat.Scale(0, 1);
  EXPECT_FALSE(flat.ReverseTransform(1, 1, sx, sy));
  TBitmap32 src(2, 2), dst(2, 2);
  src.Clear(clRed32);
  // Drawing goes from target back to source, so without an inverse nothing is drawn, and the new
  // target keeps its transparent black.
  Transform(dst, src, flat);
  EXPECT_TRUE(HasPixels(dst, 2, 2, {0, 0, 0, 0}));
}

// ---------------------------------------------------------------- projective transformation

TEST(ProjectiveTransform, AQuadEqualToTheSourceRectangleIsACopy) {
  TBitmap32 src(4, 3);
  // The step differs per channel, so each pixel is unique and swapped channels would be noticed.
  for (int i = 0; i < 12; ++i) src.Bits()[i] = 0xFF000000u + i * 0x010203u;
  for (TResampler r : {TNearestResampler(), TLinearResampler(), TKernelResampler(TKernelKind::Cubic)}) {
    src.Resampler = r;
    TProjectiveTransformation t;
    t.SrcRect = TFloatRect{0, 0, 4, 3};
    // The vertices belong to the source corners top-left, top-right, bottom-right and bottom-left,
    // in this order. A different order would turn or twist the image.
    t.X0 = 0, t.Y0 = 0, t.X1 = 4, t.Y1 = 0, t.X2 = 4, t.Y2 = 3, t.X3 = 0, t.Y3 = 3;
    TBitmap32 dst(4, 3);
    dst.Clear(0xEE);
    Transform(dst, src, t);
    EXPECT_TRUE(SamePixels(dst, src)) << int(r.Kind);
    const TFloatPoint p = t.Transform(1.25, 2.5);
    EXPECT_NEAR(p.X, 1.25, 1e-12);
    EXPECT_NEAR(p.Y, 2.5, 1e-12);
  }
}

TEST(ProjectiveTransform, AMirroredQuadMirrors) {
  // The source rectangle reflected about the image's centre line (x = 1.5 for four
  // columns, y = 1 for three rows): corner x = 0 goes to 3, corner x = 4 to -1.
  TBitmap32 src(4, 3);
  for (int i = 0; i < 12; ++i) src.Bits()[i] = 0xFF000000u + i + 1;
  const struct {
    std::array<double, 8> quad;
    void (TBitmap32::*same)();
  } cases[] = {
      {{3, 0, -1, 0, -1, 3, 3, 3}, &TBitmap32::FlipHorz},
      {{0, 2, 4, 2, 4, -1, 0, -1}, &TBitmap32::FlipVert},
      {{3, 2, -1, 2, -1, -1, 3, -1}, &TBitmap32::Rotate180},
  };
  // The two flips reverse the direction in which the vertices run, while the half turn keeps it.
  // Both directions have to draw.
  for (const auto& c : cases) {
    TProjectiveTransformation t;
    t.SrcRect = TFloatRect{0, 0, 4, 3};
    t.X0 = c.quad[0], t.Y0 = c.quad[1], t.X1 = c.quad[2], t.Y1 = c.quad[3];
    t.X2 = c.quad[4], t.Y2 = c.quad[5], t.X3 = c.quad[6], t.Y3 = c.quad[7];
    TBitmap32 dst(4, 3);
    dst.Clear(0xEE);
    Transform(dst, src, t);
    TBitmap32 expected = src;
    (expected.*c.same)();
    EXPECT_TRUE(SamePixels(dst, expected)) << c.quad[0] << "," << c.quad[1];
  }
}

TEST(ProjectiveTransform, CornersGoToTheVerticesAndTheCentreToTheDiagonalsCrossing) {
  TProjectiveTransformation t;
  t.SrcRect = TFloatRect{0, 0, 4, 4};
  // The left side is 10 high and the right side 6, which calls for true perspective. Averaging the
  // four vertices would put the centre at (5, 5) instead of (6.25, 5).
  t.X0 = 0, t.Y0 = 0, t.X1 = 10, t.Y1 = 2, t.X2 = 10, t.Y2 = 8, t.X3 = 0, t.Y3 = 10;
  const struct {
    double x, y, ex, ey;
  } cases[] = {{0, 0, 0, 0}, {4, 0, 10, 2}, {4, 4, 10, 8}, {0, 4, 0, 10},
               // The diagonals (0,0)-(10,8) and (10,2)-(0,10) cross at (6.25, 5).
               {2, 2, 6.25, 5}};
  for (const auto& c : cases) {
    const TFloatPoint p = t.Transform(c.x, c.y);
    EXPECT_NEAR(p.X, c.ex, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(p.Y, c.ey, 1e-9) << c.x << "," << c.y;
    double sx = 0, sy = 0;
    // The inverse is checked on the same points, so both directions must agree even at the
    // corners, the outermost points of the quad.
    ASSERT_TRUE(t.ReverseTransform(c.ex, c.ey, sx, sy));
    EXPECT_NEAR(sx, c.x, 1e-9);
    EXPECT_NEAR(sy, c.y, 1e-9);
  }
  const TFloatRect b = t.GetTransformedBounds();
  EXPECT_NEAR(b.Left, 0, 1e-9);
  EXPECT_NEAR(b.Top, 0, 1e-9);
  EXPECT_NEAR(b.Right, 10, 1e-9);
  EXPECT_NEAR(b.Bottom, 10, 1e-9);

  // Changing a vertex is picked up.
  t.X2 = 12;
  // By now the object has mapped points with the old vertex, so coefficients kept from earlier
  // calls must not be used again after a plain field assignment.
  EXPECT_NEAR(t.Transform(4, 4).X, 12, 1e-9);
}

TEST(ProjectiveTransform, ACollapsedQuadDrawsNothing) {
  TProjectiveTransformation t;
  t.SrcRect = TFloatRect{0, 0, 2, 2};
  t.X0 = t.X1 = t.X2 = t.X3 = 1;
  t.Y0 = t.Y1 = t.Y2 = t.Y3 = 1;
  double sx = 0, sy = 0;
  // With all vertices in one point, no source position can be told from another, so the inverse
  // reports failure instead of returning coordinates.
  EXPECT_FALSE(t.ReverseTransform(1, 1, sx, sy));
  TBitmap32 src(2, 2), dst(3, 3);
  src.Clear(clRed32);
  Transform(dst, src, t);
  EXPECT_TRUE(HasPixels(dst, 3, 3, std::vector<TColor32>(9, 0)));
}

// ---------------------------------------------------------------- byte maps

TEST(ByteMap, SizeRules) {
  TByteMap m(3, 2);
  EXPECT_EQ(m.Width(), 3);
  EXPECT_EQ(m.Height(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Bits()[i], 0);
  m.Clear(7);
  // Setting the size it already has keeps the contents, so the 7 survives. The next call changes
  // the shape and must clear the map, even though 3 x 2 and 2 x 3 hold the same number of bytes.
  m.SetSize(3, 2);
  EXPECT_EQ(m.Value(2, 1), 7);
  m.SetSize(2, 3);
  EXPECT_EQ(m.Value(1, 2), 0);
  m.SetValue(1, 2, 9);
  EXPECT_EQ(m.ValueS(1, 2), 9);
  // Reads outside the map yield 0 from the bounds-checked accessor. The three probes leave it on
  // the left, the right and the bottom.
  EXPECT_EQ(m.ValueS(-1, 0), 0);
  EXPECT_EQ(m.ValueS(2, 0), 0);
  EXPECT_EQ(m.ValueS(0, 3), 0);
  EXPECT_THROW(m.SetSize(TBitmap32::kMaxSide + 1, 1), EBitmapSizeError);
  // Each side alone is permitted, but their product is too large, so the area has a limit of its
  // own.
  EXPECT_THROW(m.SetSize(TBitmap32::kMaxSide, TBitmap32::kMaxSide), EBitmapSizeError);
  // A refused size must leave the map as it was, dimensions and contents alike, so the check has
  // to come before anything is released or changed.
  EXPECT_EQ(m.Width(), 2);
  EXPECT_EQ(m.Height(), 3);
  EXPECT_EQ(m.Value(1, 2), 9);
  // A negative side is no error. It gives an empty map.
  m.SetSize(-1, 4);
  EXPECT_TRUE(m.Empty());
}

TEST(ByteMap, ReadFromTakesOneChannelOrTheIntensity) {
  const TBitmap32 src = FromPixels(3, 1, {0x80C04020, 0x00FFFFFF, 0xFF000000});
  const struct {
    TConversionType conversion;
    std::array<int, 3> expected;
  } cases[] = {
      {ctRed, {0xC0, 0xFF, 0}},
      {ctGreen, {0x40, 0xFF, 0}},
      {ctBlue, {0x20, 0xFF, 0}},
      {ctAlpha, {0x80, 0, 0xFF}},
      // (192 * 61 + 64 * 174 + 32 * 21) / 256 = 91.875; alpha plays no part.
      {ctUniformRGB, {91, 255, 0}},
      {ctWeightedRGB, {91, 255, 0}},
  };
  for (const auto& c : cases) {
    // The map starts at another size to show that reading adopts the size of the bitmap.
    TByteMap m(7, 7);
    m.ReadFrom(src, c.conversion);
    ASSERT_EQ(m.Width(), 3);
    ASSERT_EQ(m.Height(), 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(m.Value(x, 0), c.expected[x]) << int(c.conversion) << " at " << x;
  }
}

TEST(ByteMap, WriteToFillsOnePartOfEachPixel) {
  const struct {
    TConversionType conversion;
    // Alpha and colours are separate targets: the colour conversions keep the old alpha bytes 0x11
    // and 0x55, and the two intensity conversions write the same value to red, green and blue.
    std::array<TColor32, 2> expected;
  } cases[] = {
      {ctRed, {0x11AA3344, 0x55007788}},        {ctGreen, {0x1122AA44, 0x55660088}},
      {ctBlue, {0x112233AA, 0x55667700}},       {ctAlpha, {0xAA223344, 0x00667788}},
      {ctUniformRGB, {0x11AAAAAA, 0x55000000}}, {ctWeightedRGB, {0x11AAAAAA, 0x55000000}},
  };
  TByteMap m(2, 1);
  m.SetValue(0, 0, 0xAA);
  m.SetValue(1, 0, 0x00);
  for (const auto& c : cases) {
    // The bitmap is built anew for each conversion, as every one of them changes only part of a
    // pixel and leftovers would build up.
    TBitmap32 dst = FromPixels(2, 1, {0x11223344, 0x55667788});
    m.WriteTo(dst, c.conversion);
    EXPECT_TRUE(HasPixels(dst, 2, 1, {c.expected[0], c.expected[1]})) << int(c.conversion);
  }
  // A bitmap of another size is resized first and starts transparent black.
  TBitmap32 other(5, 5);
  other.Clear(clWhite32);
  m.WriteTo(other, ctAlpha);
  EXPECT_TRUE(HasPixels(other, 2, 1, {0xAA000000, 0x00000000}));
}

TEST(ByteMap, WriteToThroughAPalette) {
  std::array<TColor32, 256> palette{};
  // Entry i is grey 255 - i with alpha i, so value 128 becomes 0x807F7F7F. Level and alpha run in
  // opposite directions, so confusing them shows at once.
  for (int i = 0; i < 256; ++i) palette[i] = Gray32(static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i));
  palette[7] = 0x12345678;
  TByteMap m(3, 2);
  const uint8_t values[6] = {0, 7, 255, 128, 7, 1};
  std::copy(values, values + 6, m.Bits());
  TBitmap32 dst = FromPixels(3, 2, {1, 2, 3, 4, 5, 6});
  m.WriteTo(dst, palette);
  EXPECT_TRUE(HasPixels(dst, 3, 2, {0x00FFFFFF, 0x12345678, 0xFF000000, 0x807F7F7F, 0x12345678, 0x01FEFEFE}));
  // A target of the wrong size is resized, and because palette entries replace whole pixels,
  // nothing of its old contents may remain.
  TBitmap32 big(9, 9);
  m.WriteTo(big, palette);
  EXPECT_TRUE(SamePixels(big, dst));
}

// ---------------------------------------------------------------- colour helpers

TEST(Color32Mix, CombineReg) {
  // The weight w counts for x out of 255, and the rest for y: (w * x + (255 - w) * y) / 255,
  // rounded, alpha included. Weights outside 0..255 act like the nearer end.
  const struct {
    TColor32 x, y;
    int w;
    TColor32 expected;
  } cases[] = {
      {0xFF102030, 0x80405060, 0, 0x80405060},
      {0xFF102030, 0x80405060, -5, 0x80405060},
      {0xFF102030, 0x80405060, 255, 0xFF102030},
      {0xFF102030, 0x80405060, 300, 0xFF102030},
      {0xFFFFFFFF, 0x00000000, 128, 0x80808080},
      {0xC8C8C8C8, 0x64646464, 100, 0x8B8B8B8B},  // (100 * 200 + 155 * 100) / 255 = 139.2
      {0x01010101, 0x00000000, 128, 0x01010101},  // 0.502 rounds up
      {0x01010101, 0x00000000, 127, 0x00000000},  // 0.498 rounds down
      {0xFF00FF00, 0x00FF00FF, 51, 0x33CC33CC},   // a fifth of x, four fifths of y
      {0x00000000, 0xFFFFFFFF, 1, 0xFEFEFEFE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CombineReg(c.x, c.y, c.w), c.expected) << Hex(c.x) << " " << Hex(c.y) << " w " << c.w;
}

TEST(Color32Mix, BlendReg) {
  // Colours mix as (f * fa + b * (255 - fa)) / 255 without regard to the background's alpha, while
  // the alphas join as fa + ba * (255 - fa) / 255.
  const struct {
    TColor32 f, b, expected;
  } cases[] = {
      {0x00FF0000, 0x80123456, 0x80123456},  // transparent foreground: the background
      {0xFF123456, 0x80ABCDEF, 0xFF123456},  // opaque foreground: itself
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},  // half red over blue: 128 red, 127 blue
      // The background's alpha does not weigh its colour: red 255 * 128 / 255 over black.
      {0x80FF0000, 0x00000000, 0x80800000},
      {0x80FF0000, 0x800000FF, 0xC080007F},  // alpha 128 + 128 * 127 / 255 = 191.75
      {0x40FFFFFF, 0xFF000000, 0xFF404040},
  };
  for (const auto& c : cases) EXPECT_EQ(BlendReg(c.f, c.b), c.expected) << Hex(c.f) << " over " << Hex(c.b);
}

TEST(Color32Mix, MergeReg) {
  // Unlike BlendReg, the background counts only as far as it is opaque, and the sum is divided by
  // the new alpha. The two therefore differ where both colours are partly transparent.
  const struct {
    TColor32 f, b, expected;
  } cases[] = {
      {0x00FF0000, 0x80123456, 0x80123456},
      {0xFF123456, 0x80ABCDEF, 0xFF123456},
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},
      // Half over half: alpha 128 + 63.75 = 191.75; red 255 * 128 / 191.75 = 170.2;
      // blue 255 * 63.75 / 191.75 = 84.8.
      {0x80FF0000, 0x800000FF, 0xC0AA0055},
      {0x40FFFFFF, 0xFF000000, 0xFF404040},
      {0xFF000000, 0x00FFFFFF, 0xFF000000},
  };
  for (const auto& c : cases) EXPECT_EQ(MergeReg(c.f, c.b), c.expected) << Hex(c.f) << " over " << Hex(c.b);

  // Onto transparent black (or any transparent colour) the foreground arrives exactly.
  for (TColor32 f : {0x01FFFFFFu, 0x80FF0000u, 0x7F123456u, 0xFE010203u, 0x02FF80FFu, 0xC0ABCDEFu}) {
    // With background alpha 0 the formula shrinks to cf * fa * 255 / (fa * 255) = cf, so neither
    // the background's colour nor any rounding may show.
    EXPECT_EQ(MergeReg(f, 0x00000000), f) << Hex(f);
    EXPECT_EQ(MergeReg(f, 0x00FFFFFF), f) << Hex(f);
  }
  // Onto an opaque background it is BlendReg.
  for (TColor32 f : {0x01FFFFFFu, 0x80FF0000u, 0x7F123456u, 0xFE010203u, 0x02FF80FFu, 0xC0ABCDEFu})
    for (TColor32 b : {0xFF000000u, 0xFFFFFFFFu, 0xFF3C7D9Eu})
      EXPECT_EQ(MergeReg(f, b), BlendReg(f, b)) << Hex(f) << " over " << Hex(b);
}

// MergeReg as its formula reads, one division by 255 x the new alpha per channel.
TColor32 PlainMergeReg(TColor32 f, TColor32 b) {
  const int fa = AlphaComponent(f), ba = AlphaComponent(b);
  if (fa == 0) return b;
  if (fa == 255) return f;
  // This is 255 times the new alpha, kept unrounded so that the colours are divided by the exact
  // value. For alpha 128 over 128 it is 32640 + 16256 = 48896, and the alpha byte becomes 192.
  const int ra255 = fa * 255 + ba * (255 - fa);
  if (ra255 == 0) return 0;
  TColor32 r = TColor32((ra255 + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int cf = (f >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Adding half the divisor rounds to nearest. The numerator is at most 255 * 65025 plus that
    // half, about 16.6 million, so an int holds it.
    r |= TColor32((cf * fa * 255 + cb * ba * (255 - fa) + ra255 / 2) / ra255) << shift;
  }
  return r;
}

TEST(Color32Mix, MergeRegEqualsItsFormulaForEveryPairOfAlphas) {
  TRandomLcg g{12};
  int mismatches = 0;
  for (int fa = 0; fa < 256; ++fa)
    for (int ba = 0; ba < 256; ++ba)
      for (int k = 0; k < 24; ++k) {
        // The first two rounds take the extremes, black over white and white over black, where
        // rounding errors push hardest against 0 and 255. The other 22 use random colours from a
        // fixed seed.
        const TColor32 rgbF = k < 2 ? (k == 0 ? 0u : 0xFFFFFFu) : g.Step() & 0xFFFFFFu;
        const TColor32 rgbB = k < 2 ? (k == 0 ? 0xFFFFFFu : 0u) : g.Step() & 0xFFFFFFu;
        const TColor32 f = rgbF | TColor32(fa) << 24, b = rgbB | TColor32(ba) << 24;
        // The counter rises only on a mismatch, and just the first nine are printed, so a broken
        // formula does not flood the log with up to 1.5 million lines. The total is checked after
        // the loops.
        if (MergeReg(f, b) != PlainMergeReg(f, b) && ++mismatches < 10) ADD_FAILURE() << Hex(f) << " over " << Hex(b);
      }
  EXPECT_EQ(mismatches, 0);
}

TEST(Color32Mix, MergeRegEx) {
  // The factor m scales the foreground's alpha by m / 255 before the merge and leaves its colour
  // alone. With m = 1, opaque red over nothing becomes 0x01FF0000, still full red.
  const struct {
    TColor32 f, b;
    int m;
    TColor32 expected;
  } cases[] = {
      {0x80FF0000, 0x800000FF, 255, 0xC0AA0055},  // MergeReg itself
      {0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF},
      {0xFFFFFFFF, 0xFF000000, 128, 0xFF808080},
      {0x80FF0000, 0xFF0000FF, 128, 0xFF4000BF},  // alpha 128 * 128 / 255 = 64.25
      {0xFFFF0000, 0x00000000, 128, 0x80FF0000},
      {0xFFFF0000, 0x00000000, 1, 0x01FF0000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergeRegEx(c.f, c.b, c.m), c.expected) << Hex(c.f) << " over " << Hex(c.b) << " m " << c.m;
}

TEST(Color32, IntensityWeighs61_174_21) {
  // The weights add up to 256, so white stays 255, and the division cuts off the fraction: red
  // gives 255 * 61 / 256 = 60.76, so 60. Alpha is ignored.
  const struct {
    TColor32 c;
    int expected;
  } cases[] = {
      {clWhite32, 255}, {clBlack32, 0},   {clRed32, 60},    {clGreen32, 173}, {clBlue32, 20},
      {0xFF808080, 128}, {0x80C04020, 91}, {0x00FFFFFF, 255}, {0xFFFFFF00, 234},
  };
  for (const auto& c : cases) EXPECT_EQ(Intensity(c.c), c.expected) << Hex(c.c);
}

TEST(Color32, HSLOfPrimariesSecondariesAndGreys) {
  // All three values run from 0 to 1, with hue as a fraction of the full circle. Lightness is (max
  // + min) / 510, so 0xFF8080 gives 383 / 510. Greys have no hue, and hue and saturation are then
  // set to 0.
  const struct {
    TColor32 c;
    double h, s, l;
  } cases[] = {
      {clRed32, 0, 1, 0.5},          {0xFFFFFF00, 1 / 6.0, 1, 0.5}, {clGreen32, 1 / 3.0, 1, 0.5},
      {0xFF00FFFF, 0.5, 1, 0.5},     {clBlue32, 2 / 3.0, 1, 0.5},   {0xFFFF00FF, 5 / 6.0, 1, 0.5},
      {clWhite32, 0, 0, 1},          {clBlack32, 0, 0, 0},          {0xFF808080, 0, 0, 128 / 255.0},
      {0xFF800000, 0, 1, 128 / 510.0}, {0xFFFF8080, 0, 1, 383 / 510.0},
  };
  for (const auto& c : cases) {
    // The start values lie outside the valid range, so an output that is never written fails the
    // comparison.
    float h = -1, s = -1, l = -1;
    RGBtoHSL(c.c, h, s, l);
    EXPECT_NEAR(h, c.h, 1e-6) << Hex(c.c);
    EXPECT_NEAR(s, c.s, 1e-6) << Hex(c.c);
    EXPECT_NEAR(l, c.l, 1e-6) << Hex(c.c);
    // The way back starts from the table's values, not from the results above, so an error in one
    // direction cannot cancel out in the other.
    EXPECT_EQ(HSLtoRGB(static_cast<float>(c.h), static_cast<float>(c.s), static_cast<float>(c.l)), c.c) << Hex(c.c);
  }
}

TEST(Color32, HSLRoundTrips) {
  std::vector<TColor32> colours = {clRed32,    clGreen32,  clBlue32,   0xFFFFFF00, 0xFF00FFFF,
                                   0xFFFF00FF, 0xFF336699, 0xFFC08040, 0xFF010203, 0xFFFEFDFC};
  // All 256 greys are included because their result rests on lightness alone, which has to survive
  // the trip through float for every level.
  for (int v = 0; v < 256; ++v) colours.push_back(Gray32(static_cast<uint8_t>(v)));
  for (TColor32 c : colours) {
    float h, s, l;
    RGBtoHSL(c, h, s, l);
    EXPECT_EQ(HSLtoRGB(h, s, l), c) << Hex(c);
  }
  // The result is always opaque.
  float h, s, l;
  // The alpha 0x40 is lost on the way, since the three values have no place for it. That is also
  // why the colours in the list above are all opaque.
  RGBtoHSL(0x40FF0000, h, s, l);
  EXPECT_EQ(HSLtoRGB(h, s, l), clRed32);
  EXPECT_EQ(AlphaComponent(HSLtoRGB(0.3f, 0.4f, 0.5f)), 255);
}

}  // namespace
}  // namespace qtx
