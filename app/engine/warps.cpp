/*
 * Moves the pixels of a bitmap along sine waves, a twist, a fish-eye, a spiral and power curves.
 * The free functions take the bitmap and a scratch bitmap of the caller's; most copy the image to
 * scratch first and then write the bitmap while reading the copy, so the two must be different
 * objects. SineWaveBothWays works the other way round and copies its result back. The TCal methods
 * at the end run these functions on bmap inside Framed, with tBufr as the scratch, so whatever
 * tBufr held is lost.
 */
#include "engine/warps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/cal.h"
#include "engine/engine_prompts.h"
#include "engine/geometry.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

constexpr double kPi = std::numbers::pi;

// The true remainder of i by n, in 0 .. n-1.
inline int Wrap(int64_t i, int n) {
  // C++ gives the remainder the sign of i, so -1 by 5 yields -1 and becomes 4 here. n must be
  // above 0.
  int64_t m = i % n;
  if (m < 0) m += n;
  return static_cast<int>(m);
}

// A shift held to an int (sines times amplitudes never exceed the amplitude).
inline int Shift(double v) { return static_cast<int>(Clamp<int64_t>(Round(v), INT32_MIN / 2, INT32_MAX / 2)); }

// The whole-number peak count of the waves: Round(v), 0 taken as `zero`.
inline float Peaks(float v, float zero) {
  // Callers divide by the result, so a value such as 0.4, which rounds to 0, must not come through
  // as 0.
  const auto a = static_cast<float>(Round(v));
  return a == 0 ? zero : a;
}

// Output line position y' of a line of n pixels shifted by d with padding p
// (no wrap): the source index, or -1 for the first pixel, -2 for the last.
inline int PaddedSource(int yOut, int d, int p, int n) {
  const int64_t y = int64_t(yOut) - d;
  if (y >= 0 && y < n) return static_cast<int>(y);
  return int64_t(yOut) + p >= n - 1 ? -2 : -1;
}

}  // namespace

std::vector<int> SineShifts(int count, double b, int h) {
  std::vector<int> d(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) d[static_cast<size_t>(i)] = Shift(std::sin(i / b) * h);
  return d;
}

namespace {

// The common part of SineWaveUD and SineWaveLR: lines of n pixels, the shift
// taken from the position across them (count positions).
struct TWaveArgs {
  double b;
  int h;
};

TWaveArgs WaveArgs(float Amount, int Lenth, bool peaks, int across, int along) {
  const float a = Peaks(Amount, 0.001f);
  if (Lenth == 0) Lenth = 1;
  const double b = peaks ? (across - 1) / kPi / a : a;
  // Only the upper side is limited. A negative Lenth passes through and mirrors the wave, which is
  // why the callers take its magnitude for the padding.
  return TWaveArgs{b, std::min(Lenth, along)};
}

}  // namespace

void SineWaveColumns(TBitmap32& bmp, TBitmap32& scratch, float Amount, int Lenth, bool peaks, bool wrap) {
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  const TWaveArgs w = WaveArgs(Amount, Lenth, peaks, W, H);
  const std::vector<int> d = SineShifts(W, w.b, w.h);
  const int p = w.h < 0 ? -w.h : w.h;
  AssignPixels(scratch, bmp);
  // Each band writes its own rows of bmp and reads only scratch and d, so the bands can run in any
  // order.
  ParallelForStoppable(H, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      TColor32* out = bmp.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        const int dx = d[static_cast<size_t>(x)];
        if (wrap) {
          out[x] = scratch.Pixel(x, Wrap(int64_t(y) - dx, H));
        } else {
          const int s = PaddedSource(y, dx, p, H);
          out[x] = scratch.Pixel(x, s >= 0 ? s : (s == -1 ? 0 : H - 1));
        }
      }
    }
  });
  bmp.Changed();
}

void SineWaveRows(TBitmap32& bmp, TBitmap32& scratch, float Amount, int Lenth, bool peaks, bool wrap) {
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  const TWaveArgs w = WaveArgs(Amount, Lenth, peaks, H, W);
  const std::vector<int> d = SineShifts(H, w.b, w.h);
  const int p = w.h < 0 ? -w.h : w.h;
  AssignPixels(scratch, bmp);
  ParallelForStoppable(H, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      TColor32* out = bmp.ScanLine(y);
      const TColor32* in = scratch.ScanLine(y);
      const int dy = d[static_cast<size_t>(y)];
      for (int x = 0; x < W; ++x) {
        if (wrap) {
          out[x] = in[Wrap(int64_t(x) - dy, W)];
        } else {
          const int s = PaddedSource(x, dy, p, W);
          out[x] = in[s >= 0 ? s : (s == -1 ? 0 : W - 1)];
        }
      }
    }
  });
  bmp.Changed();
}

// Both sines are looked up at the output position and added to it, so each pixel is fetched once
// with both shifts; this is not the same as running one wave after the other.
void SineWaveBothWays(TBitmap32& bmp, TBitmap32& scratch, float UDPk, int UDHgt, float LRPk, int LRHgt,
                      bool random) {
  const int W = bmp.Width(), H = bmp.Height();
  const float pu = Peaks(UDPk, 0.0001f), pl = Peaks(LRPk, 0.0001f);
  int hu = UDHgt == 0 ? 1 : UDHgt, hl = LRHgt == 0 ? 1 : LRHgt;
  hl = std::min(hl, W);
  hu = std::min(hu, H);
  const double gu = (W - 1) / kPi / pu, gl = (H - 1) / kPi / pl;
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  // The sines of each column (vertical wave) and row (horizontal wave).
  std::vector<double> su(static_cast<size_t>(W)), sl(static_cast<size_t>(H));
  for (int x = 0; x < W; ++x) su[static_cast<size_t>(x)] = std::sin(x / gu);
  for (int y = 0; y < H; ++y) sl[static_cast<size_t>(y)] = std::sin(y / gl);
  auto sample = [&](int x, int y, int au, int al) {
    const int sy = Wrap(int64_t(y) + Shift(su[static_cast<size_t>(x)] * au), H);
    const int sx = Wrap(int64_t(x) + Shift(sl[static_cast<size_t>(y)] * al), W);
    scratch.SetPixel(x, y, bmp.Pixel(sx, sy));
  };
  if (random) {
    // The draws come column after column, two per pixel (a kept seed relies on it).
    for (int x = 0; x < W; ++x) {
      StopPoint();
      for (int y = 0; y < H; ++y) {
        // The two draws stay separate statements because C++ does not fix the order in which the
        // arguments of one call are evaluated.
        const int au = MainRandom(hu) + hu;
        const int al = MainRandom(hl) + hl;
        sample(x, y, au, al);
      }
    }
  } else {
    ParallelForStoppable(H, 16, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < W; ++x) sample(x, y, hu, hl);
    });
  }
  AssignPixels(bmp, scratch);
}

void TwistWrapped(TBitmap32& bmp, TBitmap32& scratch, int Amount) {
  if (Amount == 0) Amount = 1;
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  const float cx = (bmp.Width() - 1) / 2.0f, cy = (bmp.Height() - 1) / 2.0f;
  const auto halfPi = static_cast<float>(kPi / 2), pi = static_cast<float>(kPi);
  const auto amount = static_cast<float>(Amount);
  ParallelForStoppable(bmp.Height(), 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      TColor32* out = bmp.ScanLine(y);
      for (int x = 0; x < bmp.Width(); ++x) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        const float r = std::sqrt(dx * dx + dy * dy);
        float sx = cx, sy = cy;
        if (r != 0) {
          float t;
          // atan covers only half a turn, so points left of the centre get pi added; dx = 0 is
          // handled apart to avoid the division.
          if (dx == 0)
            t = dy > 0 ? halfPi : -halfPi;
          else
            t = std::atan(dy / dx) + (dx < 0 ? pi : 0.0f);
          // The turn grows with the distance from the centre: with amount 50, a pixel at r = 50 is
          // turned back by 1 radian, on top of the fixed quarter turn. A negative amount reverses
          // the growing part.
          const float A = t - r / amount + halfPi;
          sx = cx + r * std::cos(A);
          sy = cy + r * std::sin(A);
        }
        out[x] = WrappedBilinear(scratch, sx, sy);
      }
    }
  });
  bmp.Changed();
}

void FishEyeWrapped(TBitmap32& bmp, TBitmap32& scratch, float Amount) {
  if (Amount == 0) Amount = 0.001f;
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  const int W = bmp.Width(), H = bmp.Height();
  const double mx = W / 2.0, my = H / 2.0;
  // The radius grows by 0.01 at each pixel (in row order) whose distance
  // equals it exactly; a serial pass finds the radius each row starts with,
  // so the rows can then run in any order.
  std::vector<double> rowRho(static_cast<size_t>(H));
  double rho = W * static_cast<double>(Amount);
  for (int y = 0; y < H; ++y) {
    StopPoint();
    rowRho[static_cast<size_t>(y)] = rho;
    const double dy = y - my;
    for (int x = 0; x < W; ++x) {
      const double dx = x - mx;
      const double r = std::sqrt(dx * dx + dy * dy);
      // This test and the distance formula must match the ones in the parallel pass exactly, or
      // the rows would start with a wrong radius.
      if (r != 0 && r == rho) rho += 0.01;
    }
  }
  ParallelForStoppable(H, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      double rh = rowRho[static_cast<size_t>(y)];
      const double dy = y - my;
      TColor32* out = bmp.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        const double dx = x - mx;
        const double r = std::sqrt(dx * dx + dy * dy);
        double sx = mx, sy = my;
        if (r != 0) {
          // Without this step, r equal to rh would divide by zero below.
          if (r == rh) rh += 0.01;
          // With rh = 200, r = 100 stays at 100, r = 50 samples at about 33 (magnified) and r =
          // 150 at 300. Beyond rh the result is negative, which samples from the opposite side of
          // the centre.
          const double d = rh / 2 * (1 / (1 - r / rh) - 1);
          sx = dx * d / r + mx;
          sy = dy * d / r + my;
        }
        out[x] = WrappedBilinear(scratch, sx, sy);
      }
    }
  });
  bmp.Changed();
}

// Draws 721 spiral arms, each laying one source row along its path from the centre outwards. Later
// arms overwrite earlier ones, and pixels that no arm reaches keep the original image.
void CircularSpiral(TBitmap32& bmp, TBitmap32& scratch) {
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  const int W = bmp.Width(), H = bmp.Height();
  const int cx = W / 2, cy = H / 2;
  int s = 0;
  for (int i = 0; i <= 720; ++i) {
    if (s > H - 1) s -= H;
    double a = i / 0.72, t = 0;
    int c = 0;
    for (int j = 0; j <= 900; ++j) {
      const int64_t px = Round(t * std::cos(a * kPi / 180)) + cx;
      const int64_t py = Round(t * std::sin(a * kPi / 180)) + cy;
      if (c > W - 1) c -= W;
      // Points outside the image are skipped, but the source column still advances, so the row
      // stays in step with the arm.
      if (px >= 0 && px < W && py >= 0 && py < H)
        bmp.SetPixel(static_cast<int>(px), static_cast<int>(py), scratch.Pixel(c, s));
      ++c;
      a += 1;
      // The radius does not depend on the image size: it reaches about 182 at the last step, just
      // past the half diagonal of a 256 x 256 image.
      t += t / (j + 20) + 0.052;
    }
    ++s;
  }
  bmp.Changed();
}

void AstroidCurves(TBitmap32& bmp, TBitmap32& scratch, int Amount) {
  if (Amount == 0) Amount = 1;
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  const int H = bmp.Height();
  const int cx = bmp.Width() / 2, cy = H / 2;
  // Curve points far outside the image (a negative power near a zero base)
  // are held where a line to them is still clipped normally.
  constexpr int64_t kFar = int64_t(1) << 28;
  // Amount is a whole number, so pow is defined for negative bases too; an odd power keeps their
  // sign, while an even one folds the curve to one side of the centre.
  auto at = [&](int centre, double r, double base) {
    return static_cast<int>(centre + Clamp<int64_t>(Round(r * std::pow(base, Amount)), -kFar, kFar));
  };
  int s = 0;
  // The radius runs from 0 to 2 * (H - 1), so the colours, taken from the first source column,
  // start again at row 0 when i reaches H. Larger curves are drawn over smaller ones.
  for (int i = 0; i <= 2 * (H - 1); ++i) {
    if (s > H - 1) s -= H;
    bmp.PenColor = scratch.Pixel(0, s);
    ++s;
    const double r = i;
    bmp.MoveTo(at(cx, r, std::cos(0.0)), at(cy, r, std::sin(0.0)));
    for (int t = 0; t <= 360; ++t) {
      const auto angle = static_cast<float>(t * kPi / 180);
      bmp.LineToAS(at(cx, r, std::cos(angle)), at(cy, r, std::sin(angle)));
    }
  }
  bmp.Changed();
}

// ---------------------------------------------------------------- engine operations

void TCal::SineWaveUD(float Amount, int32_t Lenth, bool ckbxPeaks, bool ckbxWrap) {
  SetPrima(bmap);
  Framed(TFrame::Full, [&] { SineWaveColumns(bmap, tBufr, Amount, Lenth, ckbxPeaks, ckbxWrap); });
}

void TCal::SineWaveLR(float Amount, int32_t Lenth, bool ckbxPeaks, bool ckbxWrap) {
  SetPrima(bmap);
  Framed(TFrame::Full, [&] { SineWaveRows(bmap, tBufr, Amount, Lenth, ckbxPeaks, ckbxWrap); });
}

void TCal::SineWaveBoth(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt) {
  Framed(TFrame::Full, [&] { SineWaveBothWays(bmap, tBufr, UDPk, UDHgt, LRPk, LRHgt, false); });
}

void TCal::SineWaveBothRnd(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt) {
  Framed(TFrame::Full, [&] { SineWaveBothWays(bmap, tBufr, UDPk, UDHgt, LRPk, LRHgt, true); });
}

void TCal::Twist(int32_t Amount) {
  Framed(TFrame::Full, [&] { TwistWrapped(bmap, tBufr, Amount); });
}

void TCal::FishEye(float Amount) {
  Framed(TFrame::Full, [&] { FishEyeWrapped(bmap, tBufr, Amount); });
}

void TCal::Circular() {
  // Either side differing from 256 brings up the question, and a refusal returns before bmap or
  // tBufr is touched.
  if ((Prima.Width() != 256 || Prima.Height() != 256) &&
      !EngineConfirmWarning("Circular only works correctly with a 256 x 256 image. OK?"))
    return;
  Framed(TFrame::Full, [&] { CircularSpiral(bmap, tBufr); });
}

void TCal::Astroid(int32_t Amount) {
  Framed(TFrame::Full, [&] { AstroidCurves(bmap, tBufr, Amount); });
}

}  // namespace qtx
