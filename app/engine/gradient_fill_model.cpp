/*
 * Turns two colours into a table of 256 shades and lays it out as a pattern bitmap for a gradient
 * style. A TGradient setter that changes a value calls UpdatePattern, which builds the table with
 * MakeGradientColors, hands it to BuildGradientPattern or, for the custom style, to OnCustom, and
 * ends with OnRepaint. While UpdateCount is above zero the rebuild is only noted in UpdatePended,
 * and the EndUpdate that brings the count to zero carries it out.
 */
#include "engine/gradient_fill_model.h"

#include <cmath>

#include "numerics/numerics.h"

namespace qtx::gradient_fill {

namespace {

// Red comes from the lowest byte, so 0x0000FF gives 255, 0, 0; the top byte is dropped.
std::array<int, 3> Channels(TColor c) {
  const uint32_t v = static_cast<uint32_t>(c) & 0xFFFFFFu;
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

// Distance from the nearer of two centres on an axis of 362 pixels.
int TwoCentre(int v) { return v <= 180 ? 180 - v : v - 181; }

// The far corner of a 181-pixel quarter is Round(sqrt(2 * 180 * 180)) = 255 from its centre, so
// the longest distance just reaches the last table entry.
int RadialIndex(int dx, int dy) {
  const int64_t r = Round(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  return static_cast<int>(std::min<int64_t>(r, 255));
}

}  // namespace

TGradientColors MakeGradientColors(TColor begin, TColor end, int shift, int rotation) {
  std::array<int, 3> s = Channels(begin), e = Channels(end), d{};
  for (int k = 0; k < 3; ++k) {
    // A positive shift moves the begin colour towards the end, a negative one the end towards the
    // begin: for channels 0 and 200, shift 50 gives 100 to 200 and -50 gives 0 to 100.
    if (shift > 0)
      s[k] = s[k] + MulDiv(e[k] - s[k], shift, 100);
    else if (shift < 0)
      e[k] = e[k] + MulDiv(e[k] - s[k], shift, 100);
    d[k] = e[k] - s[k];
  }
  const int R = MulDiv(255, rotation, 100);
  TGradientColors t{};
  for (int i = 0; i < 256; ++i) {
    int ch[3];
    for (int k = 0; k < 3; ++k) {
      int v;
      if (R == 0) {
        v = s[k] + Div(i * d[k], 255);
      } else if (R > 0) {
        // Rotation 20 gives R = 51 and P = 204: the table reaches the end colour at entry 204 and
        // is back at the begin colour at 255. At rotation 100 P is 0, but i < P is then never
        // true, so nothing divides by it.
        const int P = 255 - R;
        v = i < P ? s[k] + Div(i * d[k], P) : s[k] + Div((255 - i) * d[k], 255 - P);
      } else {
        // Rotation -20 gives Q = 51: from the end colour to the begin colour at entry 51, then
        // back by 255. With Q = 255 every i takes the first branch, so 255 - Q = 0 never divides.
        const int Q = -R;
        v = i <= Q ? e[k] - Div(i * d[k], Q) : e[k] - Div((255 - i) * d[k], 255 - Q);
      }
      ch[k] = ClampChannel(v);
    }
    t[static_cast<size_t>(i)] = Color32(static_cast<uint8_t>(ch[0]), static_cast<uint8_t>(ch[1]),
                                        static_cast<uint8_t>(ch[2]));
  }
  return t;
}

void BuildGradientPattern(TGradientStyle style, const TGradientColors& colors, TBitmap32& pattern) {
  using S = TGradientStyle;
  int w = 0, h = 0;
  std::function<int(int, int)> index;
  switch (style) {
    case S::gsCustom: return;
    case S::gsRadialC: w = 362, h = 362, index = [](int x, int y) { return RadialIndex(TwoCentre(x), TwoCentre(y)); }; break;
    case S::gsRadialT: w = 362, h = 181, index = [](int x, int y) { return RadialIndex(TwoCentre(x), y); }; break;
    case S::gsRadialB: w = 362, h = 181, index = [](int x, int y) { return RadialIndex(TwoCentre(x), 180 - y); }; break;
    case S::gsRadialL: w = 181, h = 362, index = [](int x, int y) { return RadialIndex(x, TwoCentre(y)); }; break;
    case S::gsRadialR: w = 181, h = 362, index = [](int x, int y) { return RadialIndex(180 - x, TwoCentre(y)); }; break;
    case S::gsRadialTL: w = 181, h = 181, index = [](int x, int y) { return RadialIndex(x, y); }; break;
    case S::gsRadialTR: w = 181, h = 181, index = [](int x, int y) { return RadialIndex(180 - x, y); }; break;
    case S::gsRadialBL: w = 181, h = 181, index = [](int x, int y) { return RadialIndex(x, 180 - y); }; break;
    case S::gsRadialBR: w = 181, h = 181, index = [](int x, int y) { return RadialIndex(180 - x, 180 - y); }; break;
    case S::gsLinearH: w = 1, h = 256, index = [](int, int y) { return y; }; break;
    case S::gsLinearV: w = 256, h = 1, index = [](int x, int) { return x; }; break;
    case S::gsReflectedH: w = 1, h = 512, index = [](int, int y) { return y <= 255 ? 255 - y : y - 256; }; break;
    case S::gsReflectedV: w = 512, h = 1, index = [](int x, int) { return x <= 255 ? 255 - x : x - 256; }; break;
    // The extra row lets the index run the full table, from 0 at (127, 0) to 255 at (0, 128).
    case S::gsDiagonalLF: w = 128, h = 129, index = [](int x, int y) { return y - x + 127; }; break;
    case S::gsDiagonalLB: w = 128, h = 129, index = [](int x, int y) { return x + y; }; break;
    case S::gsDiagonalRF: w = 256, h = 256, index = [](int x, int y) { return std::abs(x - y); }; break;
    case S::gsDiagonalRB: w = 256, h = 256, index = [](int x, int y) { return std::abs(x + y - 255); }; break;
    case S::gsArrowL: w = 129, h = 256, index = [](int x, int y) { return y <= 127 ? 255 - x - y : y - x; }; break;
    case S::gsArrowR: w = 129, h = 256, index = [](int x, int y) { return y <= 127 ? x - y + 127 : x + y - 128; }; break;
    case S::gsArrowU: w = 256, h = 129, index = [](int x, int y) { return x <= 127 ? 255 - x - y : x - y; }; break;
    case S::gsArrowD: w = 256, h = 129, index = [](int x, int y) { return x <= 127 ? y - x + 127 : x + y - 128; }; break;
    // The index grows from 1 at the four centre pixels to 255 at the corners.
    case S::gsDiamond:
      w = 256, h = 256, index = [](int x, int y) {
        if (y < 128) return x < 128 ? 255 - x - y : x - y;
        return x < 128 ? y - x : x + y - 255;
      };
      break;
    case S::gsButterfly:
    case S::gsButterfly2:
      w = 256, h = 256, index = [](int x, int y) {
        if (y < 128) return x < 128 ? x - y + 128 : 383 - x - y;
        return x < 128 ? x + y - 128 : y - x + 128;
      };
      break;
  }
  pattern.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* row = pattern.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = colors[static_cast<size_t>(Clamp(index(x, y), 0, 255))];
  }
}

TGradient::TGradient() { UpdatePattern(); }

void TGradient::SetColorBegin(TColor v) {
  if (v == fColorBegin) return;
  fColorBegin = v;
  UpdatePattern();
}

void TGradient::SetColorEnd(TColor v) {
  if (v == fColorEnd) return;
  fColorEnd = v;
  UpdatePattern();
}

void TGradient::SetStyle(TGradientStyle v) {
  if (v == fStyle) return;
  fStyle = v;
  UpdatePattern();
}

void TGradient::SetReverse(bool v) {
  if (v == fReverse) return;
  fReverse = v;
  UpdatePattern();
}

void TGradient::SetShift(int v) {
  // Clamped before the comparison, so 150 on a shift already at 100 counts as no change.
  v = Clamp(v, -100, 100);
  if (v == fShift) return;
  fShift = v;
  UpdatePattern();
}

void TGradient::SetRotation(int v) {
  v = Clamp(v, -100, 100);
  if (v == fRotation) return;
  fRotation = v;
  UpdatePattern();
}

void TGradient::EndUpdate() {
  if (UpdateCount <= 0) return;
  if (--UpdateCount == 0 && UpdatePended) UpdatePattern();
}

void TGradient::UpdatePattern() {
  UpdatePended = true;
  if (UpdateCount > 0) return;
  UpdatePended = false;
  TColor begin = fColorBegin, end = fColorEnd;
  // Swapped before the table is built, so shift and rotation act on the reversed pair.
  if (fReverse) std::swap(begin, end);
  const TGradientColors table = MakeGradientColors(begin, end, fShift, fRotation);
  Dirty = true;
  // Clears Dirty on leaving the function, also when OnCustom or OnRepaint throws.
  struct TClean {
    bool& flag;
    ~TClean() { flag = false; }
  } clean{Dirty};
  if (fStyle == TGradientStyle::gsCustom) {
    if (OnCustom) {
      OnCustom(table, fPattern);
    } else {
      // Without a handler the pattern is a 2 x 2 checker of the two plain colours, in which shift
      // and rotation don't show.
      const TColor32 S = Color32FromWin(begin & 0xFFFFFF), E = Color32FromWin(end & 0xFFFFFF);
      fPattern.SetSize(2, 2);
      fPattern.SetPixel(0, 0, S);
      fPattern.SetPixel(1, 1, S);
      fPattern.SetPixel(1, 0, E);
      fPattern.SetPixel(0, 1, E);
    }
  } else {
    BuildGradientPattern(fStyle, table, fPattern);
  }
  if (OnRepaint) OnRepaint();
}

}  // namespace qtx::gradient_fill
