/*
 * Makes pictures tile without visible seams, by cross-fading bands at the edges or by mirroring
 * the whole picture into four. The band operations turn amounts into band sizes, hold them to the
 * picture and send each band through one shared fade loop that reads from copies. Columns are
 * handled before rows, so the second pass works on the first one's result and the corners receive
 * both fades.
 */
#include "engine/seamless.h"

#include <cmath>

#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"

namespace qtx {

// With own 100, other 200 and s = 5, position 1 gives 100 + 25 = 125 and position 4 gives 200. The
// early return also keeps s - 1 from being a zero divisor.
TColor32 CrossFade(TColor32 own, TColor32 other, int i, int s) {
  if (s <= 1) return own;
  auto channel = [&](int shift) {
    const int o = (own >> shift) & 0xFF, t = (other >> shift) & 0xFF;
    return (o + MulDiv(i, t - o, s - 1)) & 0xFF;
  };
  return WithRGB(own, channel(16), channel(8), channel(0));
}

namespace {

// The band walk: for each line across the band (rows for a horizontal band,
// columns for a vertical one) and position i = 0 .. s - 1, target pixel :=
// CrossFade(own(i), other(i), i, s), reading own and other from copies.
template <typename Own, typename Other, typename Target>
void FadeBand(int lines, int s, Own own, Other other, Target target) {
  for (int line = 0; line < lines; ++line) {
    StopPoint();
    for (int i = 0; i < s; ++i) target(line, i) = CrossFade(own(line, i), other(line, i), i, s);
  }
}

// A negative band becomes 0, which skips that direction.
int HoldBand(int64_t band, int size) { return static_cast<int>(Clamp<int64_t>(band, 0, size)); }

}  // namespace

void SeamlessBands(TBitmap32& bmp, TBitmap32& scratch, int n, int k) {
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  n = HoldBand(n, W);
  k = HoldBand(k, H);
  if (n > 0) {
    // scratch: the left band mirrored (column c = image column n-1-c), then the right band.
    scratch.SetSize(2 * n, H);
    // The reversed source rectangle mirrors the copy: for n = 3 it takes columns 2, 1, 0. The fade
    // therefore ends on column 0, which becomes the colour of the picture's last column.
    StretchCopy(scratch, bmp, TRect{0, 0, n, H}, TRect{n - 1, 0, -1, H});
    StretchCopy(scratch, bmp, TRect{n, 0, 2 * n, H}, TRect{W - n, 0, W, H});
    FadeBand(
        H, n, [&](int y, int c) { return scratch.Pixel(n + c, y); }, [&](int y, int c) { return scratch.Pixel(c, y); },
        [&](int y, int c) -> TColor32& { return *bmp.PixelPtr(W - n + c, y); });
  }
  if (k > 0) {
    scratch.SetSize(W, 2 * k);
    StretchCopy(scratch, bmp, TRect{0, 0, W, k}, TRect{0, k - 1, W, -1});
    StretchCopy(scratch, bmp, TRect{0, k, W, 2 * k}, TRect{0, H - k, W, H});
    FadeBand(
        W, k, [&](int x, int r) { return scratch.Pixel(x, k + r); }, [&](int x, int r) { return scratch.Pixel(x, r); },
        [&](int x, int r) -> TColor32& { return *bmp.PixelPtr(x, H - k + r); });
  }
  bmp.Changed();
}

void FadeOppositeBands(TBitmap32& bmp, int n, int k) {
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  n = HoldBand(n, W);
  k = HoldBand(k, H);
  if (n > 0) {
    // A fresh copy is needed because the two bands overlap when n exceeds half the width. Position
    // 0 takes column W - n, so once the right n columns are cropped, column 0 continues from the
    // last one kept: with W = 100 and n = 10, column 0 holds old column 90 and the crop ends at
    // 89.
    const TBitmap32 copy(bmp);
    FadeBand(
        H, n, [&](int y, int c) { return copy.Pixel(W - n + c, y); }, [&](int y, int c) { return copy.Pixel(c, y); },
        [&](int y, int c) -> TColor32& { return *bmp.PixelPtr(c, y); });
  }
  if (k > 0) {
    const TBitmap32 copy(bmp);
    FadeBand(
        W, k, [&](int x, int r) { return copy.Pixel(x, H - k + r); }, [&](int x, int r) { return copy.Pixel(x, r); },
        [&](int x, int r) -> TColor32& { return *bmp.PixelPtr(x, r); });
  }
  bmp.Changed();
}

int SeamlessCropBand(int size, int32_t amount, bool flag) {
  if (amount == 0 || !flag || size <= 0) return 0;
  // Half the amount acts as a percentage: size 200 with amount 20 gives 200 / (100 / 10) = 20. A
  // negative amount ends up as 0.
  const double band = size / (100.0 / (amount / 2.0));
  return static_cast<int>(Clamp<int64_t>(Round(band), 0, size - 1));
}

void MirrorTile2x2(TBitmap32& bmp, TBitmap32& scratch) {
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  scratch.SetSize(2 * W, 2 * H);
  StretchCopy(scratch, bmp, TRect{0, 0, W, H}, TRect{0, 0, W, H});
  // Mirroring repeats the edge pixel at the join, so a row of three columns reads 0, 1, 2, 2, 1,
  // 0.
  StretchCopy(scratch, bmp, TRect{W, 0, 2 * W, H}, TRect{W - 1, 0, -1, H});
  StretchCopy(scratch, bmp, TRect{0, H, W, 2 * H}, TRect{0, H - 1, W, -1});
  StretchCopy(scratch, bmp, TRect{W, H, 2 * W, 2 * H}, TRect{W - 1, H - 1, -1, -1});
  bmp.SwapPixels(scratch);
  bmp.Changed();
  // After the swap scratch holds the old picture, which is dropped here.
  scratch.SetSize(10, 10);
}

// ---------------------------------------------------------------- TCal

void TCal::SeamlessEdge(int32_t Amount) {
  // The amount is a divisor, so 0 is replaced by 1, making the band the whole side; 8 on a width
  // of 200 gives 25.
  if (Amount == 0) Amount = 1;
  Framed(TFrame::Full, [&] { SeamlessBands(bmap, tBufr, Div(bmap.Width(), Amount), Div(bmap.Height(), Amount)); });
}

void TCal::SeamlessEdgeEx(float Amount) {
  if (Amount == 0) Amount = 1;
  auto band = [Amount](int size) {
    // A fractional divisor is allowed: 200 / 2.5 gives a band of 80. The clamp comes before
    // narrowing to int.
    return static_cast<int>(Clamp<int64_t>(Round(size / static_cast<double>(Amount)), 0, size));
  };
  Framed(TFrame::Full, [&] { SeamlessBands(bmap, tBufr, band(bmap.Width()), band(bmap.Height())); });
}

void TCal::MakeSeamlessEx(int32_t AmountX, int32_t AmountY, bool FlagX, bool FlagY) {
  Framed(TFrame::StepOnly, [&] {
    const int W = bmap.Width(), H = bmap.Height();
    const int n = SeamlessCropBand(W, AmountX, FlagX), k = SeamlessCropBand(H, AmountY, FlagY);
    // The fade must precede the crop, since it draws on the right and bottom bands that the crop
    // removes.
    FadeOppositeBands(bmap, n, k);
    Prima.SetSize(W - n, H - k);
    const TRect kept{0, 0, W - n, H - k};
    StretchCopy(Prima, bmap, kept, kept);
    SetPrima(Prima);
  });
}

void TCal::Seamless4Square() {
  Framed(TFrame::Full, [&] { MirrorTile2x2(bmap, tBufr); });
}

}  // namespace qtx
