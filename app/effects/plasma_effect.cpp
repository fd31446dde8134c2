/*
 * Builds a picture from integer gradient noise. PlasmaFilter fills one set of lattice tables, then
 * makes three layers, each filled with turbulence, tinted through a colour ramp and inverted. The
 * first layer becomes the accumulator A; the other two pass through the buffer B and are folded
 * into A one after the other. The tables and the layer parameters and colours draw from one shared
 * generator, so adding, dropping or reordering a draw changes everything that follows it. The
 * drawing is serial, and only the pixel loop of a layer runs in parallel.
 */
#include "effects/plasma_effect.h"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// Division by 2^n rounding toward zero.
int64_t DivPow2(int64_t v, int n) { return v < 0 ? -((-v) >> n) : v >> n; }

double Draw() { return RandomFloat(); }

}  // namespace

void TPlasmaTables::Build() {
  P.assign(2 * B + 2, 0);
  GX.assign(2 * B + 2, 0);
  GY.assign(2 * B + 2, 0);
  // One gradient component in steps of 1/256, from -1 to 255/256.
  auto component = [] { return static_cast<double>(Trunc(Draw() * 2 * B) - B) / B; };
  for (int i = 0; i < B; ++i) {
    P[i] = i;
    (void)component();  // the one-dimensional gradient, never read
    double x = component(), y = component();
    double len = std::sqrt(x * x + y * y);
    // Only the vector (0, 0) fails this test, as the shortest other one has length 1/256; it stays
    // zero instead of being divided by zero.
    if (len > 0.00001) {
      x /= len;
      y /= len;
    }
    GX[i] = static_cast<int32_t>(Trunc(x * 1024));
    GY[i] = static_cast<int32_t>(Trunc(y * 1024));
    for (int k = 0; k < 3; ++k) (void)component();  // the three-dimensional gradient, never read
  }
  for (int i = 0; i < B; ++i) {
    const int j = static_cast<int>(Trunc(Draw() * B));
    std::swap(P[i], P[std::clamp(j, 0, B - 1)]);
  }
  // The copy past B lets Noise index P[i + by] with a sum of up to 510 without masking. It must
  // run upwards: the last two entries, 2B and 2B + 1, are read from P[B] and P[B + 1], written at
  // the start of this same loop.
  for (int i = 0; i < B + 2; ++i) {
    P[B + i] = P[i];
    GX[B + i] = GX[i];
    GY[B + i] = GY[i];
  }
}

int32_t TPlasmaTables::Noise(int32_t x, int32_t y) const {
  // 2^30 is a multiple of the 256-cell period (2^18), so the offset leaves cell and fraction
  // alone. Negative input carries on the pattern: x = -1 gives cell 255, fraction 1023.
  const uint32_t tx = static_cast<uint32_t>(x) + (1u << 30), ty = static_cast<uint32_t>(y) + (1u << 30);
  const int bx0 = (tx >> 10) & 255, bx1 = (bx0 + 1) & 255;
  const int by0 = (ty >> 10) & 255, by1 = (by0 + 1) & 255;
  const int64_t rx0 = tx & 1023, rx1 = rx0 - 1024, ry0 = ty & 1023, ry1 = ry0 - 1024;
  const int i = P[bx0], j = P[bx1];
  const int b00 = P[i + by0], b10 = P[j + by0], b01 = P[i + by1], b11 = P[j + by1];
  // Fade weight 3t^2 - 2t^3 with t and the result scaled by 1024: rx0 = 512 gives 512, and the
  // slope is zero at both cell edges, which hides the lattice lines.
  const int64_t sx = (rx0 * rx0 * (3072 - 2 * rx0)) >> 20;
  const int64_t sy = (ry0 * ry0 * (3072 - 2 * ry0)) >> 20;
  // 64-bit intermediates: the same results as 32-bit wrap-around arithmetic
  // wherever the final values fit, without its overflow.
  int64_t u = rx0 * GX[b00] + ry0 * GY[b00];
  int64_t v = rx1 * GX[b10] + ry0 * GY[b10];
  // u and v carry 20 fractional bits and the weight adds 10, so dividing by 2^20 returns to 10.
  const int64_t a = DivPow2(u * 1024 + sx * (v - u), 20);
  u = rx0 * GX[b01] + ry1 * GY[b01];
  v = rx1 * GX[b11] + ry1 * GY[b11];
  const int64_t b = DivPow2(u * 1024 + sx * (v - u), 20);
  return static_cast<int32_t>(DivPow2(a * 1024 + sy * (b - a), 10));
}

int32_t TPlasmaTables::Turbulence(int32_t x, int32_t y, int octaves) const {
  int64_t sum = 0, c = 1;
  // Unsigned, so that doubling the coordinates wraps instead of overflowing.
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  for (int n = 0; n < octaves; ++n) {
    const int64_t v = Noise(static_cast<int32_t>(ux), static_cast<int32_t>(uy));
    // Each octave doubles the frequency and halves the weight; taking the magnitude leaves creases
    // where the noise crosses zero. Zero octaves give 0.
    sum += (v < 0 ? -v : v) / c;
    ux *= 2;
    uy *= 2;
    c *= 2;
  }
  return static_cast<int32_t>(sum);
}

void PlasmaFillTurbulence(const TPlasmaTables& tables, std::vector<uint32_t>& values, int W, int H) {
  const int octaves = static_cast<int>(Round(Draw() * 8));
  const double xScale = std::sqrt(Draw() + 0.5);
  const double yScale = std::sqrt(Draw() + 0.5);
  const double xOffset = Draw() * 100;
  const double yOffset = Draw() * 100;
  // Tested after the five draws, so an empty size still advances the generator by the same amount;
  // `values` is then left as it was.
  if (W <= 0 || H <= 0) return;
  const uint32_t x0 = static_cast<uint32_t>(Round(xOffset * 1024));
  const uint32_t y0 = static_cast<uint32_t>(Round(yOffset * 1024));
  // Step per pixel in 1/1024 of a cell: xScale 1 and W = 256 give 4, so a row crosses one cell.
  const uint32_t dx = static_cast<uint32_t>(Round(xScale * 1024 / W));
  const uint32_t dy = static_cast<uint32_t>(Round(yScale * 1024 / H));
  values.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  // The random draws are made; every value now depends on its position only.
  ParallelForStoppable(H, 8, [&](int r0, int r1) {
    for (int row = r0; row < r1; ++row) {
      const uint32_t y = y0 + dy * static_cast<uint32_t>(row);
      uint32_t x = x0;
      uint32_t* out = values.data() + static_cast<size_t>(row) * W;
      for (int col = 0; col < W; ++col) {
        // Turbulence 512 (one half) becomes t = 128, stored as 0x808080.
        const uint32_t t = static_cast<uint32_t>(tables.Turbulence(static_cast<int32_t>(x), static_cast<int32_t>(y), octaves)) >> 2;
        out[col] = t * 65536u + t * 256u + t;
        x += dx;
      }
    }
  });
}

void PlasmaColorize(std::vector<uint32_t>& values, uint32_t Color) {
  int64_t R, G, B;
  // The test covers the alpha byte too: 0xFF000000 counts as a given black, not as a request for a
  // random colour.
  if (Color != 0) {
    R = (Color >> 16) & 0xFF;
    G = (Color >> 8) & 0xFF;
    B = Color & 0xFF;
  } else {
    // Rejected colours cost three draws each, so the number of draws here varies with the seed.
    do {
      R = Round(Draw() * 255);
      G = Round(Draw() * 255);
      B = Round(Draw() * 255);
    } while (R + G + B <= 550);
  }
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    // The ramp reaches the colour at 127 and runs on to twice that, capped: c = 200 gives 200 at
    // 127 and 255 at 254.
    auto ramp = [i](int64_t c) { return static_cast<uint32_t>(std::min<int64_t>(255, Round(static_cast<double>(c) * i / 127))); };
    table[i] = (ramp(R) << 16) + (ramp(G) << 8) + ramp(B);
  }
  for (uint32_t& v : values) v = table[v & 255];
}

void PlasmaInvertSquare(std::vector<uint32_t>& values) {
  for (uint32_t& v : values) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
      const uint32_t c = 255 - ((v >> s) & 0xFF);
      out |= ((c * c) / 256) << s;
    }
    v = out;
  }
}

void PlasmaCombine(std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
      const uint32_t a = (A[i] >> s) & 0xFF, b = (B[i] >> s) & 0xFF;
      // A scales B by roughly 0.5 to 2: a = 0 halves it, a = 86 gives the factor 256 / 256 and
      // keeps it, a = 254 nearly doubles it. Swapping the arguments therefore changes the result.
      out |= std::min<uint32_t>(255, (b * (a * 3 / 2 + 127)) / 256) << s;
    }
    A[i] = out;
  }
}

void PlasmaFilter(TBitmap32& Bitmap) {
  if (Bitmap.Empty()) return;
  const int W = Bitmap.Width(), H = Bitmap.Height();
  TPlasmaTables tables;
  tables.Build();
  std::vector<uint32_t> A, B;
  // Each pass goes over every pixel (a tenth of a second on 4000 x 3000): a
  // stop point between two.
  PlasmaFillTurbulence(tables, A, W, H);
  StopPoint();
  PlasmaColorize(A, 0);
  StopPoint();
  PlasmaInvertSquare(A);
  for (int k = 0; k < 2; ++k) {
    StopPoint();
    PlasmaFillTurbulence(tables, B, W, H);
    StopPoint();
    PlasmaColorize(B, 0);
    StopPoint();
    PlasmaInvertSquare(B);
    StopPoint();
    PlasmaCombine(A, B);
  }
  TColor32* p = Bitmap.Bits();
  // The first write to the bitmap, made once the three layers are combined; the layers carry no
  // alpha, so it is set here.
  for (size_t i = 0; i < A.size(); ++i) p[i] = (A[i] & 0xFFFFFFu) | 0xFF000000u;
  Bitmap.Changed();
}

}  // namespace qtx
