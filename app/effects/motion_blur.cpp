#include "effects/motion_blur.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "effects/effect_conventions.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Round14(double v) { return std::round(v * 1e14) / 1e14; }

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
  ParallelFor(H, 8, [&](int y0, int y1) {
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
        for (int k = 0; k < 4; ++k) out |= static_cast<TColor32>(std::min<int64_t>(255, sum[k] / divisor)) << (24 - 8 * k);
        d[x] = out;
      }
    }
  });
  Dst.Changed();
}

}  // namespace qtx
