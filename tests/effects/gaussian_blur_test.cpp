#include "engine/gaussian_blur.h"

#include <gtest/gtest.h>

#include "numerics/numerics.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/engine_test_util.h"
#include "test_support.h"

namespace qtx::test {
namespace {

TBitmap32 Impulse21() {
  TBitmap32 b = Flat(21, 1, clBlack32);
  b.SetPixel(10, 0, clWhite32);
  return b;
}

std::vector<int> Reds(const TBitmap32& b) {
  std::vector<int> r;
  for (int x = 0; x < b.Width(); ++x) r.push_back(RedComponent(b.Pixel(x, 0)));
  return r;
}

// ------------------------------------------------------------------ TgmGaussianFilter

TEST(TgmGaussianFilter, KernelLengthsAndCut) {
  EXPECT_EQ(TgmGaussianFilter().Radius(), 2.0f);
  EXPECT_EQ(TgmGaussianFilter().Kernel().Width(), 5);
  const TgmGaussianFilter f(2.5f);
  ASSERT_EQ(f.Kernel().Width(), 7);
  EXPECT_EQ(f.Kernel().GetKernelData(0), 0.0f);  // 9 > 6.25
  EXPECT_EQ(f.Kernel().GetKernelData(6), 0.0f);
  EXPECT_GT(f.Kernel().GetKernelData(1), 0.0f);
  const auto& w = f.Kernel().Data();
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6);
  EXPECT_EQ(f.ToString(), "Blur/Gaussian Blur...");
  for (float bad : {0.0f, -3.0f, NAN}) EXPECT_EQ(GaussianFilterWeights(bad), std::vector<float>{1.0f}) << bad;
}

// Radius 1: sigma 1/3, weights exp(-4.5), 1, exp(-4.5) normalised: 0.01087,
// 0.97826, 0.01087. Row 0 255 0: the ends mirror to the white pixel: 2 *
// 0.01087 * 255 = 5.54 -> 6; centre 249.45 -> 249. One row high: the column
// pass sees a line of one pixel and keeps it.
TEST(TgmGaussianFilter, MirroredEdgesAndRounding) {
  TBitmap32 row = GreyBitmap(3, 1, {0, 255, 0}), out;
  TgmGaussianFilter f(1.0f);
  ASSERT_TRUE(f.Execute(&row, &out));
  EXPECT_TRUE(SamePixels(out, GreyBitmap(3, 1, {6, 249, 6})));
  ASSERT_TRUE(f.Execute(&row, &row));  // source and target may be one bitmap
  EXPECT_TRUE(SamePixels(row, out));
}

TEST(TgmGaussianFilter, AlphaOptionAndRefusals) {
  TBitmap32 half = Noise(6, 5);
  half.ResetAlpha(128);
  TgmGaussianFilter f(1.5f);
  f.IsAlpha = false;
  TBitmap32 out;
  ASSERT_TRUE(f.Execute(&half, &out));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(AlphaComponent(out.Bits()[i]), 255);
  f.IsAlpha = true;
  ASSERT_TRUE(f.Execute(&half, &out));
  EXPECT_EQ(AlphaComponent(out.Pixel(3, 3)), 128);
  TBitmap32 empty;
  EXPECT_FALSE(f.Execute(nullptr, &out));
  EXPECT_FALSE(f.Execute(&half, nullptr));
  EXPECT_FALSE(f.Execute(&empty, &out));
  // A radius far beyond the image folds its mirror again and again.
  TgmGaussianFilter wide(40.0f);
  TBitmap32 small = Noise(3, 2);
  EXPECT_TRUE(wide.Execute(&small, &small));
}

// The filter as first written: every output pixel sums its taps in kernel
// order, skipping zero weights, reading mirrored neighbours at the ends.
TBitmap32 PlainGaussianFilter(const TBitmap32& src, const TgmGaussianFilter& f) {
  const int W = src.Width(), H = src.Height();
  const std::vector<float>& kw = f.Kernel().Data();
  const int h = f.Kernel().Width() / 2;
  auto mirror = [](int64_t i, int n) {
    if (n <= 1) return 0;
    const int64_t period = 2 * int64_t(n) - 2;
    int64_t m = i % period;
    if (m < 0) m += period;
    return static_cast<int>(m >= n ? period - m : m);
  };
  auto toByte = [](float s) { return static_cast<TColor32>(std::clamp<int64_t>(Round(s), 0, 255)); };
  std::vector<TColor32> a(src.Bits(), src.Bits() + size_t(W) * H), b(a.size());
  auto pass = [&](const std::vector<TColor32>& in, std::vector<TColor32>& out, int len, int lines) {
    for (int i = 0; i < lines; ++i)
      for (int j = 0; j < len; ++j) {
        float sa = 0, sr = 0, sg = 0, sb = 0;
        for (int k = -h; k <= h; ++k) {
          const float w = kw[size_t(k + h)];
          if (w == 0) continue;
          const TColor32 c = in[size_t(i) * len + mirror(int64_t(j) + k, len)];
          sa += w * static_cast<float>(c >> 24);
          sr += w * static_cast<float>((c >> 16) & 0xFF);
          sg += w * static_cast<float>((c >> 8) & 0xFF);
          sb += w * static_cast<float>(c & 0xFF);
        }
        const TColor32 alpha = f.IsAlpha ? toByte(sa) : 255u;
        out[size_t(j) * lines + i] = (alpha << 24) | (toByte(sr) << 16) | (toByte(sg) << 8) | toByte(sb);
      }
  };
  pass(a, b, W, H);
  pass(b, a, H, W);
  TBitmap32 r(W, H);
  std::copy(a.begin(), a.end(), r.Bits());
  return r;
}

TEST(TgmGaussianFilter, EqualsThePlainTapByTapSums) {
  TRandomLcg g{77};
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {23, 17}, {64, 3}, {5, 40}})
    for (float r : {0.0f, 0.4f, 1.0f, 2.5f, 7.0f, 19.0f, 60.0f})
      for (bool alpha : {true, false}) {
        TBitmap32 src(w, h);
        for (int i = 0; i < w * h; ++i) src.Bits()[i] = g.Step();
        TgmGaussianFilter f(r);
        f.IsAlpha = alpha;
        const TBitmap32 want = PlainGaussianFilter(src, f);
        for (unsigned threads : {1u, 3u}) {
          SetParallelThreads(threads);
          TBitmap32 got;
          ASSERT_TRUE(f.Execute(&src, &got));
          EXPECT_TRUE(SamePixels(got, want)) << w << " x " << h << " r " << r << " alpha " << alpha << " on " << threads;
        }
        SetParallelThreads(0);
      }
}

// Written back into its own source, the filter splits the rows into bands
// over the threads, and a band reads source rows within a reach of its
// ends that the band beside it may already have overwritten: the result
// must be that of the source as it was. Tall pictures, so that there are
// several bands; some rows opaque, so that opaque and translucent rows
// meet in one column sum.
TEST(TgmGaussianFilter, InPlaceBandsReadTheSourceAsItWas) {
  TRandomLcg g{31};
  for (auto [w, h] : {std::pair{19, 301}, {70, 530}})
    for (float r : {2.5f, 10.0f, 19.0f}) {
      TBitmap32 src(w, h);
      for (int i = 0; i < w * h; ++i) src.Bits()[i] = g.Step();
      for (int y = h / 3; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) *src.PixelPtr(x, y) |= 0xFF000000u;
      const TgmGaussianFilter f(r);
      const TBitmap32 want = PlainGaussianFilter(src, f);
      ForEachVectorLevel([&] {
        for (unsigned threads : {1u, 3u, 8u}) {
          SetParallelThreads(threads);
          TBitmap32 got;
          got.Assign(src);
          ASSERT_TRUE(f.Execute(&got, &got));
          EXPECT_TRUE(SamePixels(got, want)) << w << " x " << h << " r " << r << " on " << threads;
        }
      });
      SetParallelThreads(0);
    }
}

// In work that may stop half-way (a gallery run), the filter lets the
// program answer the user as its rows go: asked to stop once its first rows
// are written, it stops there, each row either blurred or as it was, the
// source of another bitmap untouched; not asked, it gives the pixels it
// gives elsewhere. Wide rows and a long kernel, so that a step is a few
// rows; one band and three (the bands advance together), in place too.
TEST(TgmGaussianFilter, StopsBetweenItsRowsInWorkThatMayStop) {
  // Asks to stop once the first row of the bitmap written holds its blurred pixels.
  class TStopOnceBegun : public TSilentProgress {
   public:
    const TBitmap32* Written = nullptr;
    const TBitmap32* Blurred = nullptr;
    bool Aborted() const override {
      return Written && Written->Width() == Blurred->Width() &&
             std::equal(Blurred->ScanLine(0), Blurred->ScanLine(0) + Blurred->Width(), Written->ScanLine(0));
    }
  } sink;
  struct TCase {
    int W, H;
    float R;
    unsigned Threads;
  };
  for (const TCase c : {TCase{2000, 160, 60.0f, 1u}, TCase{4000, 260, 20.0f, 3u}})
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " r " << c.R << " on " << c.Threads
                                      << (inPlace ? " in place" : ""));
      SetParallelThreads(c.Threads);
      const TBitmap32 src = Noise(c.W, c.H, 23);
      const TgmGaussianFilter f(c.R);
      TBitmap32 want;
      ASSERT_TRUE(f.Execute(&src, &want));
      TBitmap32 source(src), other(c.W, c.H);
      TBitmap32& out = inPlace ? source : other;
      const TBitmap32& before = inPlace ? src : other;
      const TBitmap32 untouched(before);
      SetProgress(&sink);
      sink.Written = &out;
      sink.Blurred = &want;
      {
        TStoppableWork work;
        EXPECT_THROW(f.Execute(&source, &out), EAbort);
      }
      sink.Written = nullptr;
      int blurred = 0, kept = 0;
      for (int y = 0; y < c.H; ++y) {
        const TColor32* row = out.ScanLine(y);
        if (std::equal(row, row + c.W, want.ScanLine(y)))
          ++blurred;
        else if (std::equal(row, row + c.W, untouched.ScanLine(y)))
          ++kept;
        else
          ADD_FAILURE() << "row " << y << " is neither blurred nor as it was";
      }
      EXPECT_GE(blurred, 1);
      EXPECT_GE(kept, 1);
      if (!inPlace) {
        EXPECT_TRUE(SamePixels(source, src));
      }
      // Not asked to stop: the pixels of the blur outside such work.
      TBitmap32 again(src);
      {
        TStoppableWork work;
        ASSERT_TRUE(f.Execute(&again, inPlace ? &again : &other));
      }
      EXPECT_TRUE(SamePixels(inPlace ? again : other, want));
      SetProgress(nullptr);
    }
  SetParallelThreads(0);
}

// ------------------------------------------------------------------ trimmed kernels

// The lines of each pass run on several threads; the split must not show.
TEST(TgmGaussianFilter, SplitOverThreadsDoesNotShow) {
  TBitmap32 src(53, 37);
  TRandomLcg g{5};
  for (int i = 0; i < 53 * 37; ++i) src.Bits()[i] = g.Step();
  for (float r : {1.5f, 7.0f, 40.0f}) {
    TBitmap32 one, many;
    SetParallelThreads(1);
    TgmGaussianFilter(r).Execute(&src, &one);
    SetParallelThreads(5);
    TgmGaussianFilter(r).Execute(&src, &many);
    SetParallelThreads(0);
    EXPECT_EQ(std::vector<TColor32>(one.Bits(), one.Bits() + 53 * 37),
              std::vector<TColor32>(many.Bits(), many.Bits() + 53 * 37))
        << r;
  }
}

TEST(MakeBlurKernel, TrimmingAndLimits) {
  // Radius 1: exp(-j^2/2) normalised; the taps from 3 on carry less than 1/510.
  const TBlurKernel k = MakeBlurKernel(1.0, 10);
  ASSERT_EQ(k.Size, 2);
  EXPECT_NEAR(k.Weight(0), 0.40262, 1e-5);
  EXPECT_NEAR(k.Weight(1), 0.24420, 1e-5);
  EXPECT_NEAR(k.Weight(-2), 0.05449, 1e-5);
  EXPECT_EQ(MakeBlurKernel(1e9, 10).Size, 9);
  EXPECT_EQ(MakeBlurKernel(1e9, 100).Size, 99);
  EXPECT_EQ(MakeBlurKernel(0.1, 100).Size, 1);
  EXPECT_EQ(MakeBlurKernel(0.0, 10).Size, 1);
  EXPECT_EQ(MakeBlurKernel(NAN, 10).Weight(0), 1.0f);
  EXPECT_EQ(MakeBlurKernel(-1.0, 10).Weights, k.Weights);
}

// In place, index 0 upward: position i reads blurred values below i. Worked
// with the radius-1 weights 0.05449, 0.24420, 0.40262:
// 8: 255 * 0.05449 = 13.9; 9: 255 * 0.24420 + 13 * 0.24420 = 65.4;
// 10: 255 * 0.40262 + 65 * 0.24420 + 13 * 0.05449 = 119.3; 11: 119 * 0.24420 +
// 65 * 0.05449 = 32.6; 12: 14.3; 13: 5.2; 14: 2.0 -> 1 (truncated).
TEST(SeparableGaussianBlur, LeansTowardHigherIndexes) {
  TBitmap32 b = Impulse21();
  SeparableGaussianBlur(b, 1.0);
  const std::vector<int> expected{0, 0, 0, 0, 0, 0, 0, 0, 13, 65, 119, 32, 14, 5, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Reds(b), expected);
  EXPECT_EQ(b.Pixel(10, 0), Gray32(119));  // alpha 255 stays 255
}

// From an unchanged copy the spread is symmetric: 13.9, 62.3, 102.7 (truncated).
TEST(GaussianBlurBitmap, SymmetricAndTruncated) {
  TBitmap32 b = Impulse21();
  TSilentProgress pumps;
  SetProgress(&pumps);
  GaussianBlurBitmap(b, 1.0);
  SetProgress(nullptr);
  const std::vector<int> expected{0, 0, 0, 0, 0, 0, 0, 0, 13, 62, 102, 62, 13, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Reds(b), expected);
  EXPECT_EQ(pumps.Pumps, 1);  // before row 0: one pass down the picture, which has no 50th row
}

// The blur written out plainly: rows, then columns, each sum over the
// kernel with the ends repeated, truncated. Its weights keep every sum
// exact in double, so the order of the additions cannot show.
TBitmap32 PlainGaussian(const TBitmap32& in, double radius) {
  const TBlurKernel k = MakeBlurKernel(radius, 100);
  const int w = in.Width(), h = in.Height();
  auto pass = [&](const TBitmap32& src, bool rows) {
    TBitmap32 out(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        TColor32 c = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          double sum = 0;
          for (int t = -k.Size; t <= k.Size; ++t) {
            const int xx = rows ? std::clamp(x - t, 0, w - 1) : x, yy = rows ? y : std::clamp(y - t, 0, h - 1);
            sum += static_cast<double>(k.Weight(t)) * ((src.Pixel(xx, yy) >> shift) & 0xFF);
          }
          c |= static_cast<TColor32>(TruncToRange(0, 255, sum)) << shift;
        }
        out.SetPixel(x, y, c);
      }
    return out;
  };
  return pass(pass(in, true), false);
}

// Odd sizes, with alpha, opaque and opaque but for a few rows, at one
// thread and at several (bands of rows that read their neighbours' rows),
// at every vector level.
TEST(GaussianBlurBitmap, EqualsThePlainRowAndColumnSums) {
  TBitmap32 opaque = Noise(67, 301, 3), someRows = Noise(45, 280, 6);
  for (int i = 0; i < opaque.Width() * opaque.Height(); ++i) opaque.Bits()[i] |= 0xFF000000u;
  for (int y = 0; y < someRows.Height(); ++y)
    if (y < 120 || y > 126)
      for (int x = 0; x < someRows.Width(); ++x) *someRows.PixelPtr(x, y) |= 0xFF000000u;
  const TBitmap32 pictures[] = {Noise(37, 290, 5), opaque, someRows, Noise(131, 9, 4)};
  for (double radius : {0.8, 3.0, 10.0}) {
    for (const TBitmap32& in : pictures) {
      const TBitmap32 want = PlainGaussian(in, radius);
      ForEachVectorLevel([&] {
        for (unsigned threads : {1u, 7u}) {
          SetParallelThreads(threads);
          TBitmap32 b(in);
          GaussianBlurBitmap(b, radius);
          EXPECT_TRUE(SamePixels(b, want)) << radius << " " << in.Width() << " threads " << threads;
        }
        SetParallelThreads(0);
      });
    }
  }
}

TEST(GaussianBlurBitmap, WhiteStaysWhiteAtRadiusOneTenth) {
  TBitmap32 b = Flat(7, 6, clWhite32);
  GaussianBlurBitmap(b, 0.1);
  EXPECT_TRUE(SamePixels(b, Flat(7, 6, clWhite32)));
}

// Flat in, flat out: the normalised single-precision weights must not darken
// a flat image by truncation, alpha included.
TEST(GaussianBlurs, FlatImagesStayFlat) {
  for (TColor32 c : {clWhite32, Color32(128, 64, 1, 200), Color32(254, 3, 77, 1)}) {
    for (double r : {0.3, 0.5, 1.0, 1.7, 2.0, 3.7, 10.0, 50.0, 1e6}) {
      TBitmap32 a = Flat(23, 11, c), b = a, d = a;
      SeparableGaussianBlur(a, r);
      EXPECT_TRUE(SamePixels(a, d)) << "separable " << r << std::hex << " " << c;
      GaussianBlurBitmap(b, r);
      EXPECT_TRUE(SamePixels(b, d)) << "bitmap " << r << std::hex << " " << c;
      TBitmap32 e;
      TgmGaussianFilter(static_cast<float>(std::min(r, 10.0))).Execute(&d, &e);
      EXPECT_TRUE(SamePixels(e, d)) << "filter " << r << std::hex << " " << c;
    }
  }
}

TEST(GaussianBlurs, TinyAndEmptyImages) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{0, 0}}) {
    TBitmap32 a = Noise(w, h), b = a, c = a;
    SeparableGaussianBlur(a, 50);
    GaussianBlurBitmap(b, 50);
    TgmGaussianFilter(50).Execute(&c, &c);
    EXPECT_EQ(a.Width(), w);
    EXPECT_EQ(b.Width(), w);
    EXPECT_EQ(c.Width(), w);
  }
  TBitmap32 one = Flat(1, 1, Color32(9, 8, 7, 6));
  SeparableGaussianBlur(one, 3);
  EXPECT_EQ(one.Pixel(0, 0), Color32(9, 8, 7, 6));
}

}  // namespace
}  // namespace qtx::test
