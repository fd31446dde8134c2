#include "effects/motion_blur.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "engine/effect_conventions.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Round14(double v) { return std::round(v * 1e14) / 1e14; }

// sums[4x + k] += times x byte k of row sy's pixel clamp(x + shift) for every
// x < W: the part of the row inside the image shifted, the rest its edge
// pixel.
QTX_VECTOR_CLONES void AddShiftedRow(uint32_t* sums, const TBitmap32& S, int sy, int shift, int W, uint32_t times) {
  const auto* row = reinterpret_cast<const uint8_t*>(S.ScanLine(sy));
  const int lo = std::clamp(-shift, 0, W), hi = std::clamp(W - shift, lo, W);
  auto addEdge = [&](int from, int to, const uint8_t* p) {
    for (int x = from; x < to; ++x)
      for (int k = 0; k < 4; ++k) sums[4 * x + k] += times * p[k];
  };
  addEdge(0, lo, row);
  const uint8_t* src = row + 4 * static_cast<ptrdiff_t>(lo + shift);
  uint32_t* out = sums + 4 * static_cast<ptrdiff_t>(lo);
  const int n = 4 * (hi - lo);
  if (times == 1) {
    for (int j = 0; j < n; ++j) out[j] += src[j];
  } else {
    for (int j = 0; j < n; ++j) out[j] += times * src[j];
  }
  addEdge(hi, W, row + 4 * (W - 1));
}

}  // namespace

double MotionBlurCos(int a) { return Round14(std::cos(a * kPi / 180.0)); }
double MotionBlurSin(int a) { return Round14(std::fabs(std::sin(a * kPi / 180.0))); }

void MotionBlurFilter(const TBitmap32& Src, TBitmap32& Dst, int Distance, int Angle) {
  if (Src.Width() != Dst.Width() || Src.Height() != Dst.Height()) return;
  if (Angle < -90 || Angle > 90 || Src.Empty()) return;
  const int W = Src.Width(), H = Src.Height();
  const int64_t distance = std::max(Distance, 0);
  const int64_t divisor = 2 * distance + 1;
  const double c = MotionBlurCos(Angle), s = MotionBlurSin(Angle);
  const int64_t dxMax = Round(c * static_cast<double>(distance)), dyMax = Round(s * static_cast<double>(distance));
  // Offsets of the first sample point of step i (the second is its mirror).
  // Once both offsets have left the image (or one never moves), every further
  // step samples the same clamped pixels: the walk stops there and counts the
  // remaining steps on its last pair.
  const int64_t side = std::max(W, H);
  std::vector<int> ox, oy;
  int64_t lastTimes = 1;
  for (int64_t i = 1; i <= distance; ++i) {
    const int64_t DX = Round(c * static_cast<double>(i)), DY = Round(s * static_cast<double>(i));
    int64_t x1, y1;
    if (dxMax == dyMax) {
      x1 = Angle < 0 ? -i : i;
      y1 = -i;
    } else if (dxMax > dyMax) {
      x1 = Angle < 0 ? -i : i;
      y1 = -DY;
    } else {
      x1 = Angle < 0 ? -DX : DX;
      y1 = -i;
    }
    ox.push_back(static_cast<int>(std::clamp<int64_t>(x1, -side, side)));
    oy.push_back(static_cast<int>(std::clamp<int64_t>(y1, -side, side)));
    const bool xDone = std::abs(x1) >= side || (x1 == 0 && (dxMax == 0 || c == 0));
    const bool yDone = std::abs(y1) >= side || (y1 == 0 && (dyMax == 0 || s == 0));
    if (xDone && yDone) {
      lastTimes = distance - i + 1;
      break;
    }
  }
  const int D = static_cast<int>(ox.size());
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  // The sums are of whole bytes, so their order does not matter: each output
  // row adds whole shifted source rows into one sum per byte, the pixels
  // going through the vector registers together. 32-bit sums hold any walk
  // shorter than 2^24 steps; longer ones keep 64-bit sums.
  if (divisor >= (int64_t(1) << 24)) {
    ParallelForStoppable(H, 8, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        TColor32* d = Dst.ScanLine(y);
        for (int x = 0; x < W; ++x) {
          int64_t sum[4] = {0, 0, 0, 0};
          auto addPixel = [&](int px, int py, int64_t times) {
            const TColor32 p = S.Pixel(std::clamp(px, 0, W - 1), std::clamp(py, 0, H - 1));
            for (int k = 0; k < 4; ++k) sum[k] += times * ((p >> (24 - 8 * k)) & 0xFF);
          };
          addPixel(x, y, 1);
          for (int i = 0; i < D; ++i) {
            const int64_t times = i == D - 1 ? lastTimes : 1;
            addPixel(x + ox[i], y + oy[i], times);
            addPixel(x - ox[i], y - oy[i], times);
          }
          TColor32 out = 0;
          for (int k = 0; k < 4; ++k)
            out |= static_cast<TColor32>(std::min<int64_t>(255, sum[k] / divisor)) << (24 - 8 * k);
          d[x] = out;
        }
      }
    });
    Dst.Changed();
    return;
  }
  const double div = static_cast<double>(divisor);
  ParallelForStoppable(H, 8, [&](int y0, int y1) {
    std::vector<uint32_t> sums(static_cast<size_t>(W) * 4);
    for (int y = y0; y < y1; ++y) {
      std::fill(sums.begin(), sums.end(), 0u);
      AddShiftedRow(sums.data(), S, y, 0, W, 1);
      for (int i = 0; i < D; ++i) {
        const uint32_t times = static_cast<uint32_t>(i == D - 1 ? lastTimes : 1);
        AddShiftedRow(sums.data(), S, std::clamp(y + oy[i], 0, H - 1), ox[i], W, times);
        AddShiftedRow(sums.data(), S, std::clamp(y - oy[i], 0, H - 1), -ox[i], W, times);
      }
      // A sum below 2^32 over a divisor below 2^24: the correctly rounded
      // double quotient never reaches the next whole number, so its floor is
      // the integer quotient.
      auto* d = reinterpret_cast<uint8_t*>(Dst.ScanLine(y));
      for (int j = 0; j < W * 4; ++j)
        d[j] = static_cast<uint8_t>(std::min(255.0, std::floor(static_cast<double>(sums[static_cast<size_t>(j)]) / div)));
    }
  });
  Dst.Changed();
}

}  // namespace qtx
