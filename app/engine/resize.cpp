/*
 * Resizes bitmaps bilinearly or by nearest pixel, and smooths edges with a box average followed by
 * a sharpening. Both resizers first build a table per axis, so the position arithmetic is done
 * once and the pixel loops only look up and blend. The bilinear path swaps its finished target
 * into the caller's bitmap, while the nearest path copies its result back out of the scratch
 * bitmap. The TCal methods run these routines inside Framed and lend tBufr where scratch space is
 * needed.
 */
#include "engine/resize.h"

#include <algorithm>
#include <vector>

#include "engine/cal.h"
#include "engine/kernels.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

namespace {

// One axis of the bilinear mapping: target index i reads source position
// i / q with q = target / (source - 1), taps i0 and i0 + 1 (held inside).
struct TLinearTap {
  int I0, I1;
  float F;  // weight of I1; I0 weighs 1 - F
};

// For a source of 5 and a target of 8, q is 2: target 3 reads position 1.5, so taps 1 and 2 with F
// = 0.5, and target 7 reads 3.5, halfway between pixels 3 and 4. A one-pixel source has no span to
// divide by, so both taps are pixel 0 with F = 0. Both sizes must be at least 1, which
// SmoothResize checks before calling.
std::vector<TLinearTap> LinearTaps(int target, int source) {
  std::vector<TLinearTap> taps(static_cast<size_t>(target));
  const float q = source > 1 ? static_cast<float>(static_cast<double>(target) / (source - 1)) : 0.0f;
  for (int i = 0; i < target; ++i) {
    const float s = source > 1 ? static_cast<float>(static_cast<double>(i) / q) : 0.0f;
    const int i0 = Clamp(static_cast<int>(Trunc(s)), 0, source - 1);
    taps[static_cast<size_t>(i)] = TLinearTap{i0, std::min(i0 + 1, source - 1), s - static_cast<float>(i0)};
  }
  return taps;
}

}  // namespace

// Round half to even of a value in 0 .. 2^23 (the resize's sums).
inline int RoundSmall(float v) {
  // The negated test also catches NaN, which gives 0 just as zero and negative values do.
  if (!(v > 0)) return 0;
  int i = static_cast<int>(v);
  const float f = v - static_cast<float>(i);
  // Ties go to the even neighbour: 2.5 stays 2, 3.5 becomes 4.
  if (f > 0.5f || (f == 0.5f && (i & 1))) ++i;
  return i;
}

void SmoothResize(TBitmap32& abmp, int NuWidth, int NuHeight) {
  TBitmap32 tmp(NuWidth, NuHeight);
  if (!tmp.Empty() && !abmp.Empty()) {
    const std::vector<TLinearTap> cols = LinearTaps(tmp.Width(), abmp.Width());
    const std::vector<TLinearTap> rows = LinearTaps(tmp.Height(), abmp.Height());
    // A band of rows writes only its own lines of tmp and merely reads abmp and the tap tables, so
    // bands can run side by side.
    ParallelForStoppable(tmp.Height(), 64, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        const TLinearTap& ty = rows[static_cast<size_t>(r)];
        const float wy0 = 1.0f - ty.F, wy1 = ty.F;
        const TColor32* line0 = abmp.ScanLine(ty.I0);
        const TColor32* line1 = abmp.ScanLine(ty.I1);
        TColor32* out = tmp.ScanLine(r);
        for (int c = 0; c < tmp.Width(); ++c) {
          const TLinearTap& tx = cols[static_cast<size_t>(c)];
          const float wx0 = 1.0f - tx.F, wx1 = tx.F;
          // Taps (ix + i, iy + j) summed in the order (0,0), (1,0), (0,1), (1,1).
          const float w00 = wx0 * wy0, w10 = wx1 * wy0, w01 = wx0 * wy1, w11 = wx1 * wy1;
          const TColor32 c00 = line0[tx.I0], c10 = line0[tx.I1], c01 = line1[tx.I0], c11 = line1[tx.I1];
          TColor32 result = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            float sum = w00 * static_cast<float>((c00 >> shift) & 0xFF);
            sum += w10 * static_cast<float>((c10 >> shift) & 0xFF);
            sum += w01 * static_cast<float>((c01 >> shift) & 0xFF);
            sum += w11 * static_cast<float>((c11 >> shift) & 0xFF);
            // The weights add up to 1 apart from float rounding; the cap keeps a channel from
            // spilling into the next one's bits. With all four weights at 0.25, channel values 10,
            // 20, 30 and 40 give 25.
            result |= static_cast<TColor32>(std::min(RoundSmall(sum), 255)) << shift;
          }
          out[c] = result;
        }
      }
    });
  }
  // abmp is untouched up to here, because every target row may read any part of the source.
  abmp.SwapPixels(tmp);
  abmp.Changed();
}

void NearestResize(TBitmap32& bmp, TBitmap32& scratch, int W, int H) {
  scratch.SetSize(W, H);
  if (!scratch.Empty() && !bmp.Empty()) {
    // Target pixel i of n over a source of m reads source pixel floor((i + 0.5) m / n).
    auto nearest = [](int n, int m) {
      // Integer arithmetic keeps the index below m without a clamp, and 64 bits hold the product
      // for large sizes. Going from 2 pixels to 4 gives 0, 0, 1, 1; going from 4 to 2 gives 1, 3.
      std::vector<int> map(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
        map[static_cast<size_t>(i)] = static_cast<int>(((2 * int64_t(i) + 1) * m) / (2 * int64_t(n)));
      return map;
    };
    const std::vector<int> xs = nearest(W, bmp.Width()), ys = nearest(H, bmp.Height());
    for (int y = 0; y < H; ++y) {
      StopPoint();
      const TColor32* src = bmp.ScanLine(ys[static_cast<size_t>(y)]);
      TColor32* out = scratch.ScanLine(y);
      for (int x = 0; x < W; ++x) out[x] = src[xs[static_cast<size_t>(x)]];
    }
  }
  // Resizing bmp has to wait until its old pixels have been read.
  bmp.SetSize(scratch.Width(), scratch.Height());
  if (!bmp.Empty()) std::copy(scratch.Bits(), scratch.Bits() + size_t(W) * size_t(H), bmp.Bits());
  bmp.Changed();
}

void AntiAlias(TBitmap32& Src, TBitmap32* Dst, TBitmap32& scratch) {
  TBitmap32 own;
  // Without a Dst the result is built in a copy, so the box pass reads unmodified Src pixels; the
  // copy goes back into Src at the end.
  if (!Dst) {
    own.Assign(Src);
    Dst = &own;
  }
  const int w = Src.Width(), h = Src.Height();
  if (Dst != &Src) Dst->SetSize(w, h);
  if (Src.Empty()) return;
  // The alpha, kept aside; Src opaque for the averaging.
  std::vector<uint8_t> mask;
  GrowZeroed(mask, static_cast<size_t>(w) * static_cast<size_t>(h));
  ForEachIndexStoppable(mask.size(), [&](size_t i) { mask[i] = AlphaComponent(Src.Bits()[i]); });
  // With a separate Dst, Src stays opaque after the call, since only the result gets the saved
  // alpha back.
  Src.ResetAlpha(255);
  // Box pass: the window (x..x+2, y..y+2) lies at or after (x, y) in row
  // order, so with Dst = Src it reads only pixels not yet rewritten.
  for (int y = 0; y < h; ++y) {
    StopPoint();
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < 3; ++j) {
        const TColor32* row = Src.ScanLine(std::min(y + j, h - 1));
        for (int i = 0; i < 3; ++i) {
          const TColor32 c = row[std::min(x + i, w - 1)];
          for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
        }
      }
      TColor32 avg = 0;
      for (int k = 0; k < 4; ++k) avg |= TColor32(sum[k] / 9) << (8 * k);
      // Src is opaque here, so the average's alpha is 2295 / 9 = 255 and the weight is 255 * 255 *
      // 255 >> 16 = 253.
      const int weight = (AlphaComponent(avg) * 255 * 255) >> 16;
      TColor32& d = *Dst->PixelPtr(x, y);
      d = CombineReg(avg, d, weight);
    }
  }
  Adjust(kernel3x3::Sharpen.Weights, kernel3x3::Sharpen.Divisor, *Dst, scratch);
  // Alpha comes back last, replacing whatever the blend and the sharpening left in that channel.
  ForEachIndexStoppable(mask.size(), [&](size_t i) { Dst->Bits()[i] = SetAlpha(Dst->Bits()[i], mask[i]); });
  Dst->Changed();
  if (Dst == &own) {
    std::copy(own.Bits(), own.Bits() + mask.size(), Src.Bits());
    Src.Changed();
  }
}

// ---------------------------------------------------------------- TCal

void TCal::ReSizeSmooth(int W, int H) {
  Framed(TFrame::Full, [&] { SmoothResize(bmap, W, H); });
}

void TCal::ReSizeFast(int W, int H) {
  Framed(TFrame::NoCursor, [&] { NearestResize(bmap, tBufr, W, H); });
}

void TCal::AntiAliasPicture(TBitmap32& Src, TBitmap32* Dst) {
  Framed(TFrame::StepOnly, [&] { AntiAlias(Src, Dst, tBufr); });
}

}  // namespace qtx
