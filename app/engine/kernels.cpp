/*
 * Filters bitmaps in place by weighted sums over neighbouring pixels and builds emboss and relief
 * effects on top of that. Adjust is the common path for 3x3 kernels: it copies the image with a
 * wrapped one-pixel frame into the scratch bitmap, then Convolve3x3 reads that copy and writes the
 * target, so the two bitmaps must be different objects. The TCal methods run inside Framed and
 * work on bmap, with tBufr as scratch where one is needed; SoftenVeryLess takes the caller's
 * bitmap instead. Relief chains several of these methods and therefore saves and restores bmap and
 * imBuffer itself.
 */
#include "engine/kernels.h"

#include <cstring>

#include "engine/convolution.h"
#include "engine/gaussian_blur.h"
#include "engine/cal.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

// The weights sum to 0 (-12, 0, 24, 0, -12 by row), so the weighted sum over an area of one flat
// colour is 0.
const std::array<int32_t, 25> kFindEdgesLaplace5x5 = {
    -1, -3, -4, -3, -1,  //
    -3, 0,  6,  0,  -3,  //
    -4, 6,  20, 6,  -4,  //
    -3, 0,  6,  0,  -3,  //
    -1, -3, -4, -3, -1,
};

namespace {

// scratch := bmp framed by one pixel that wraps around (corner cells: the
// image's own corner pixels).
void FrameWrapped(const TBitmap32& bmp, TBitmap32& scratch) {
  // Needs at least one pixel, since w - 1 and h - 1 serve as indexes; Adjust returns before this
  // call when the bitmap is empty.
  const int w = bmp.Width(), h = bmp.Height();
  scratch.SetSize(w + 2, h + 2);
  auto copyRow = [&](int fromRow, int toRow) {
    TColor32* d = scratch.ScanLine(toRow);
    const TColor32* s = bmp.ScanLine(fromRow);
    std::memcpy(d + 1, s, sizeof(TColor32) * static_cast<size_t>(w));
    d[0] = s[w - 1];
    d[w + 1] = s[0];
  };
  for (int y = 0; y < h; ++y) {
    if (y % 64 == 0) StopPoint();
    copyRow(y, y + 1);
  }
  copyRow(h - 1, 0);
  copyRow(0, h + 1);
  // The row copies leave the diagonally opposite pixel in each frame corner, so these four writes
  // must come after them.
  scratch.SetPixel(0, 0, bmp.Pixel(0, 0));
  scratch.SetPixel(w + 1, 0, bmp.Pixel(w - 1, 0));
  scratch.SetPixel(0, h + 1, bmp.Pixel(0, h - 1));
  scratch.SetPixel(w + 1, h + 1, bmp.Pixel(w - 1, h - 1));
}

// The 3x3 walk: for every pixel of a w x h image, its nine cells in the
// framed copy, rows up, middle and down.
template <typename Acc>
void Convolve3x3(const TKernel3x3& K, int32_t z, TBitmap32& bmp, const TBitmap32& framed) {
  const int w = bmp.Width(), h = bmp.Height();
  // Rows read only the framed copy, so they may run on several threads.
  ParallelForStoppable(h, 64, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const TColor32* rows[3] = {framed.ScanLine(y), framed.ScanLine(y + 1), framed.ScanLine(y + 2)};
      TColor32* out = bmp.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        Acc r = 0, g = 0, b = 0;
        for (int j = 0; j < 3; ++j) {
          const TColor32* p = rows[j] + x;
          for (int i = 0; i < 3; ++i) {
            const Acc k = K[j * 3 + i];
            const TColor32 c = p[i];
            r += k * static_cast<Acc>((c >> 16) & 0xFF);
            g += k * static_cast<Acc>((c >> 8) & 0xFF);
            b += k * static_cast<Acc>(c & 0xFF);
          }
        }
        // Sharpen on a pixel of 100 among neighbours of 120 gives (1600 - 960) / 8 = 80; a
        // negative quotient ends as 0.
        auto channel = [z](Acc s) { return static_cast<int>(Clamp<Acc>(s / z, 0, 255)); };
        out[x] = WithRGB(out[x], channel(r), channel(g), channel(b));
      }
    }
  });
}

}  // namespace

void Adjust(const TKernel3x3& K, uint16_t z, TBitmap32& bmp, TBitmap32& scratch) {
  if (bmp.Empty()) return;
  const int32_t divisor = z == 0 ? 1 : z;
  FrameWrapped(bmp, scratch);
  // Nine products of 255 stay within 32 bits for weights up to 2^20.
  bool small = true;
  for (int32_t k : K) small = small && k >= -(1 << 20) && k <= (1 << 20);
  if (small)
    Convolve3x3<int32_t>(K, divisor, bmp, scratch);
  else
    Convolve3x3<int64_t>(K, divisor, bmp, scratch);
  bmp.Changed();
}

TKernel3x3 TurnedEmbossKernel(uint16_t Direction) {
  TKernel3x3 k{0, 100, 0, 100, 0, -200, 0, 100, 0};
  // The ring clockwise from the top-left; a turn gives each cell the value of the next one.
  constexpr int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
  // Part steps are dropped: 100 degrees makes two turns. One turn (45) gives the rows 100 0 -200 /
  // 0 0 0 / 100 0 100; the centre weight stays 0.
  const int turns = (Direction / 45) % 8;  // eight turns give the start kernel again
  for (int t = 0; t < turns; ++t) {
    const int32_t first = k[ring[0]];
    for (int i = 0; i < 7; ++i) k[ring[i]] = k[ring[i + 1]];
    k[ring[7]] = first;
  }
  return k;
}

void ShiftEmboss(TBitmap32& bmp, TBitmap32& scratch, int32_t GrayValue) {
  if (bmp.Empty()) return;
  // Source pixels come from this copy because the last two rows wrap round to rows 0 and 1, which
  // bmp has overwritten by then.
  scratch.Assign(bmp);
  const int w = bmp.Width(), h = bmp.Height();
  const int64_t half = Div(GrayValue, 2);
  for (int y = 0; y < h; ++y) {
    StopPoint();
    const TColor32* srcQ = scratch.ScanLine(y);
    const TColor32* srcP = scratch.ScanLine((y + 2) % h);
    TColor32* out = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const TColor32 q = srcQ[x], p = srcP[(x + 2) % w];
      auto channel = [&](int shift) {
        // With GrayValue 256 a flat area becomes 128, while p = 200 over q = 50 gives 278, held to
        // 255.
        const int64_t v = int64_t((p >> shift) & 0xFF) + half - int64_t((q >> shift) & 0xFF);
        return static_cast<int>(Clamp<int64_t>(v, 0, 255));
      };
      out[x] = WithRGB(q, channel(16), channel(8), channel(0));
    }
  }
  bmp.Changed();
}

// ---------------------------------------------------------------- TCal

#define QTX_FIXED_KERNEL_OP(Name)                                                                         \
  void TCal::Name() {                                                                                     \
    Framed(TFrame::Full, [&] { Adjust(kernel3x3::Name.Weights, kernel3x3::Name.Divisor, bmap, tBufr); }); \
  }

// Name picks both the method and its kernel3x3 entry, so a further operation needs a kernel of the
// same name and a declaration in TCal.
QTX_FIXED_KERNEL_OP(SoftenMore)
QTX_FIXED_KERNEL_OP(SoftenLess)
QTX_FIXED_KERNEL_OP(EdgeMore)
QTX_FIXED_KERNEL_OP(EdgeLess)
QTX_FIXED_KERNEL_OP(EdgeEmbossMore)
QTX_FIXED_KERNEL_OP(ColorEmboss)
QTX_FIXED_KERNEL_OP(EdgeEmbossLess)
QTX_FIXED_KERNEL_OP(HiPass)
QTX_FIXED_KERNEL_OP(Sharpen)
QTX_FIXED_KERNEL_OP(SharpenMore)
QTX_FIXED_KERNEL_OP(UnshapMask)
QTX_FIXED_KERNEL_OP(Laplace)
QTX_FIXED_KERNEL_OP(Blur)
QTX_FIXED_KERNEL_OP(FindEdges)
QTX_FIXED_KERNEL_OP(GaussianSoft)

#undef QTX_FIXED_KERNEL_OP

void TCal::SoftenVeryLess(TBitmap32& bmp) {
  Framed(TFrame::StepOnly,
         [&] { Adjust(kernel3x3::SoftenVeryLess.Weights, kernel3x3::SoftenVeryLess.Divisor, bmp, tBufr); });
}

void TCal::EdgeEmbossLess2(uint16_t z, uint16_t Direction) {
  Framed(TFrame::Full, [&] { Adjust(TurnedEmbossKernel(Direction), z, bmap, tBufr); });
}

void TCal::FindEdgesLaplace() {
  Framed(TFrame::Full, [&] { Convolve5x5(kFindEdgesLaplace5x5, 1, bmap); });
}

void TCal::GaussianBlur(double Amount) {
  // An exact 0 is replaced before the blur; other amounts are passed on as given.
  if (Amount == 0) Amount = 0.1;
  Framed(TFrame::Full, [&] { SeparableGaussianBlur(bmap, Amount); });
}

void TCal::EmBoss(int32_t GrayValue) {
  Framed(TFrame::Full, [&] { ShiftEmboss(bmap, tBufr, GrayValue); });
}

void TCal::Relief(int32_t GrayValue, float Coeff, int32_t Direction) {
  if (GrayValue == 0) return;
  Direction = Clamp(Direction, 0, 360);
  // The magnitude is taken in 64 bits because negating the smallest int32_t would overflow; only
  // its low 16 bits go on as the divisor.
  const auto z = static_cast<uint16_t>((GrayValue < 0 ? -int64_t(GrayValue) : int64_t(GrayValue)) & 0xFFFF);
  Framed(TFrame::Full, [&] {
    // Both bitmaps are saved first: the steps below turn bmap into the relief map, and
    // CopyToBuffer changes what imBuffer shows.
    const TBitmap32 shown(imBuffer), image(bmap);
    GrayScale();
    if (GrayValue < 0) Negative();
    Sharpen();
    // The turned weights sum to 100, so a flat grey v becomes 100 v / z: z = 100 keeps it, z = 200
    // halves it.
    EdgeEmbossLess2(z, static_cast<uint16_t>(Direction));
    CopyToBuffer();  // the relief map becomes the MAP buffer
    // The picture has to be back in bmap before MapTexture, which is to work on the image and not
    // on the relief map.
    bmap.Assign(image);
    MapTexture(Coeff);
    imBuffer.Assign(shown);  // the buffer view shows what it showed before; buf keeps the map
  });
}

}  // namespace qtx
