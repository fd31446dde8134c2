/*
 * Draws the engine's gradient styles into GradBmp and blends that picture into the working bitmap.
 * DrawGradient sizes GradBmp and stores colours, angle and style in members; RenderGradient reads
 * them back and picks a route: direct banded fills, the gradient control's stretched pattern, a
 * grey function recoloured through the colour form, or a loaded picture. MergeGradient does
 * nothing until its enabling flag is set, which DrawGradient does, and MergeBuffer blends a second
 * bitmap under a flag of its own. Both merges use the same scratch bitmap.
 */
#include "engine/gradients.h"

#include <cmath>
#include <numbers>

#include "engine/bitmap_helpers.h"
#include "numerics/numerics.h"
#include "engine/texture_parameters_state.h"
#include "engine/gradient_map.h"
#include "engine/pixel_walk.h"

namespace qtx {

namespace {

// Colour step i of n between two TColor values (red in the low byte).
struct TSteps {
  // Start channels and signed differences; a difference is negative where the end colour is
  // darker.
  int R0, G0, B0, dR, dG, dB;
  TSteps(TColor begin, TColor end) {
    const uint32_t b = static_cast<uint32_t>(begin), e = static_cast<uint32_t>(end);
    R0 = b & 0xFF, G0 = (b >> 8) & 0xFF, B0 = (b >> 16) & 0xFF;
    dR = static_cast<int>(e & 0xFF) - R0;
    dG = static_cast<int>((e >> 8) & 0xFF) - G0;
    dB = static_cast<int>((e >> 16) & 0xFF) - B0;
  }
  TColor32 At(int i, int n) const {
    auto ch = [&](int base, int d) {
      // The product is formed in 64 bits before dividing. A channel running from 10 to 110 at step
      // 51 of 255 gives 10 + 5100 / 255 = 30, and step n lands exactly on the end colour.
      return static_cast<uint8_t>(ClampChannel(base + static_cast<int>(Div<int64_t>(int64_t(i) * d, n))));
    };
    return Color32(ch(R0, dR), ch(G0, dG), ch(B0, dB));
  }
};

// A filled ellipse inscribed in (l, t, r, b), right and bottom excluded,
// sampled at pixel centres.
void GradientEllipse(TBitmap32& bmp, int l, int t, int r, int b, TColor32 c) {
  // Shrinking ellipses can cross their own edges; leaving here also avoids dividing by a zero
  // radius.
  if (r <= l || b <= t) return;
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  const int y0 = std::max(t, 0), y1 = std::min(b, bmp.Height());
  for (int y = y0; y < y1; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q < 0) continue;
    const double half = rx * std::sqrt(q);
    // Picks the columns whose centres lie inside the ellipse. For a 4 x 4 box, row 0 has half =
    // 1.32 around cx = 2, so x0 = ceil(0.18) = 1 and x1 = floor(2.82) = 2.
    const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    const int x1 = static_cast<int>(std::floor(cx + half - 0.5));
    if (x1 >= x0) bmp.FillRectS(x0, y, x1 + 1, y + 1, c);
  }
}

// The radial styles: each pixel takes the colour of the last 2-degree wedge
// drawn over it, wedge k covering the angles start + k .. start + k + 2
// (degrees clockwise from straight up).
void FillWedges(TBitmap32& bmp, int startAngle, const std::function<TColor32(int)>& colourOfWedge) {
  const int W = bmp.Width(), H = bmp.Height();
  // The halves are integer divisions: a width of 5 puts the centre at 2.0, not 2.5.
  const double cx = W / 2, cy = H / 2;
  for (int y = 0; y < H; ++y) {
    StopPoint();
    TColor32* row = bmp.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Swapping the arguments and negating dy turns the usual angle into one measured clockwise
      // from straight up: a point directly to the right gives 90.
      double theta = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
      double phi = std::fmod(theta - startAngle, 360.0);
      if (phi < 0) phi += 360.0;
      int k = static_cast<int>(std::floor(phi));
      // Wedges overlap by a degree and the later one wins, so at phi 1.4 wedge 1 covers wedge 0.
      // At phi 0.4 the last wedge, 359, has come round over wedge 0, whose colour therefore never
      // shows.
      if (k < 1) k = 359;  // the last wedge reaches one degree past the start
      row[x] = colourOfWedge(std::min(k, 359));
    }
  }
}

}  // namespace

// One cosine wave scaled to bytes: entry 0 is 255, entry 255 is 1 and entry 510 is 255 again. The
// period is thus 510, not quite the table's 512 entries.
std::array<uint8_t, 512> MakeCosTab() {
  std::array<uint8_t, 512> t{};
  for (int i = 0; i < 512; ++i)
    t[static_cast<size_t>(i)] = static_cast<uint8_t>(Round(std::cos(i * std::numbers::pi / 255.0) * 127.0 + 128.0));
  return t;
}

// Grey level of a function style at x and y, both expected in 0..255; that range keeps divisors
// such as 256 - x at 1 or more. For gsFunc11, x = 128 and y = 100 give 25500 / 128 = 199. A style
// outside gsFunc03..gsFunc24 gives 0.
uint8_t GradientFunc(TGradientStyle style, int x, int y, const std::array<uint8_t, 512>& cosTab) {
  // The mask wraps indexes of either sign into the table: -4 reads entry 508.
  auto cs = [&](int i) { return static_cast<int>(cosTab[static_cast<size_t>(i & 511)]); };
  int v = 0;
  switch (style) {
    case gsFunc03: v = (x + y) / 2; break;
    case gsFunc04: v = x * y / 256; break;
    case gsFunc05: v = 255 - (((255 - x) * (255 - y)) >> 8); break;
    case gsFunc06: v = std::min(x, y); break;
    case gsFunc07: v = std::max(x, y); break;
    case gsFunc08: v = std::abs(x - y); break;
    case gsFunc09: v = std::abs(255 - x - y); break;
    case gsFunc10: v = (x + y - (x * y / 128)) & 0xFF; break;
    case gsFunc11: v = std::min(255, 255 * y / (256 - x)); break;
    case gsFunc12: v = std::min(255, x * x / (256 - y)); break;
    case gsFunc13: v = std::min(255, x + y); break;
    case gsFunc14: v = std::max(0, x + y - 256); break;
    case gsFunc15: v = std::min(255, cs(x) + cs(y)); break;
    case gsFunc16: v = Clamp(x + 2 * y - 256, 0, 255); break;
    case gsFunc17: v = cs(x); break;
    case gsFunc18: v = cs(2 * x); break;
    case gsFunc19: v = (255 - cs(2 * x)) * (255 - cs(2 * y)) / 255; break;
    case gsFunc20: v = cs(2 * x) * cs(2 * y) / 255; break;
    case gsFunc21: v = 255 - cs(2 * y); break;
    case gsFunc22: v = cs((4 * (x - y)) & 511); break;
    case gsFunc23: v = (cs(2 * x) + cs(2 * y)) / 2; break;
    case gsFunc24: v = x ^ y; break;
    default: break;
  }
  return static_cast<uint8_t>(ClampChannel(v));
}

// Rotation that RenderGradient hands to the gradient control, within its -100..100 range. The
// cases are the engine's constants, not the control's values of the same names.
int GradientControlRotation(TGradientStyle style) {
  switch (style) {
    case gsRadialC:
    case gsReflectedH:
    case gsReflectedV:
    case gsButterfly2: return 50;
    case gsLinearH:
    case gsLinearV: return 25;
    default: return 0;
  }
}

// Fills the bitmap for the styles up to gsRadial2 and draws nothing for others. The angle matters
// only to the two wedge styles.
void DrawBandedGradient(TBitmap32& bmp, TGradientStyle style, TColor begin, TColor end, int angle) {
  const int W = bmp.Width(), H = bmp.Height();
  const TSteps st(begin, end);
  switch (style) {
    case gsHorizontal:
      // Each band ends where the next begins, so no gaps appear. Below 256 pixels some bands are
      // empty: at W = 100 bands 0 and 1 cover nothing and band 2 paints column 0.
      for (int i = 0; i <= 255; ++i) bmp.FillRectS(i * W / 256, 0, (i + 1) * W / 256, H, st.At(i, 255));
      break;
    case gsVertical:
      for (int i = 0; i <= 255; ++i) bmp.FillRectS(0, i * H / 256, W, (i + 1) * H / 256, st.At(i, 255));
      break;
    case gsElliptic: {
      // The outermost ellipse is about 1.5 times the bitmap in each direction, more than the
      // factor of root two needed to cover the corners.
      double l = -W / 4.0, t = -H / 4.0, r = W + W / 4.0 + 4, b = H + H / 4.0 + 4;
      const double sx = (W / 4.0 + W / 2.0) / 155.0, sy = (H / 4.0 + H / 2.0) / 155.0;
      for (int i = 0; i <= 155; ++i) {
        StopPoint();
        // The step comes before the fill. At W = 620 sx is 3, so the first ellipse spans -152 to
        // 776; by the last, l = 313 has passed r = 311 and GradientEllipse skips it.
        l += sx, r -= sx, t += sy, b -= sy;
        GradientEllipse(bmp, static_cast<int>(Trunc(l)), static_cast<int>(Trunc(t)), static_cast<int>(Trunc(r)),
                    static_cast<int>(Trunc(b)), st.At(i, 155));
      }
      bmp.ResetAlpha(255);
      break;
    }
    case gsRectangle: {
      // The rectangles grow inward before the first is filled: from 510
      // pixels across on, the first one misses the outer row and column, and
      // they would keep whatever the bitmap held. They take the begin colour
      // of the outermost ring instead.
      bmp.FillRectS(0, 0, W, H, st.At(0, 255));
      // The extra 2 keeps the last rectangle open in smaller bitmaps: at W = 100 it ends as column
      // 50 to 51, where without it the edges would have crossed.
      double l = 0, t = 0, r = W + 2, b = H + 2;
      const double sx = W / 2.0 / 255.0, sy = H / 2.0 / 255.0;
      for (int i = 0; i <= 255; ++i) {
        StopPoint();
        l += sx, t += sy, r -= sx, b -= sy;
        bmp.FillRectS(static_cast<int>(Trunc(l)), static_cast<int>(Trunc(t)), static_cast<int>(Trunc(r)),
                      static_cast<int>(Trunc(b)), st.At(i, 255));
      }
      break;
    }
    case gsVertCenter: {
      // Rows are painted in pairs from both edges inward, and the loop includes n so that the
      // middle is reached. With H = 4, step 2 repaints rows 2 and 1, so both middle rows take the
      // end colour.
      const int n = H / 2;
      for (int i = 0; i <= n; ++i) {
        bmp.FillRectS(0, i, W, i + 1, st.At(i, n));
        bmp.FillRectS(0, H - 1 - i, W, H - i, st.At(i, n));
      }
      break;
    }
    case gsHorizCenter: {
      const int n = W / 2;
      for (int i = 0; i <= n; ++i) {
        bmp.FillRectS(i, 0, i + 1, H, st.At(i, n));
        bmp.FillRectS(W - 1 - i, 0, W - i, H, st.At(i, n));
      }
      break;
    }
    case gsRadial1:
      // Runs up over half a turn and back down: wedges 179 and 180 both take step 179, so there is
      // no seam opposite the start.
      FillWedges(bmp, angle, [&](int k) { return k < 180 ? st.At(k, 180) : st.At(359 - k, 180); });
      bmp.ResetAlpha(255);
      break;
    case gsRadial2:
      // The up-and-down run is made twice per turn, so opposite points match: wedges 100 and 280
      // both take step 79.
      FillWedges(bmp, angle, [&](int k) {
        if (k < 90) return st.At(k, 90);
        if (k < 180) return st.At(179 - k, 90);
        if (k < 270) return st.At(k - 180, 90);
        return st.At(359 - k, 90);
      });
      bmp.ResetAlpha(255);
      break;
    default: break;
  }
}

void MergeBitmaps(TBitmap32& base, const TBitmap32& top, int Amount, TBitmap32& scratch) {
  // An amount of 0 still blends in one percent of the top picture.
  if (Amount == 0) Amount = 1;
  const float a = static_cast<float>(Amount / 100.0);
  const float b = 1.0f - a;
  // Works on a copy because top is const and the draw mode and resampler have to be set for a
  // plain stretch.
  TBitmap32 src = top;
  src.DrawMode = dmOpaque;
  src.Resampler = TNearestResampler();
  scratch.SetSize(base.Width(), base.Height());
  scratch.Draw(scratch.BoundsRect(), src.BoundsRect(), src);
  const size_t n = static_cast<size_t>(base.Width()) * static_cast<size_t>(base.Height());
  // Taken after SetSize, which may replace the pixel storage.
  TColor32* s = scratch.Bits();
  const TColor32* w = base.Bits();
  auto mix = [&](int g, int v) {
    return static_cast<uint32_t>(
        Clamp<int64_t>(Round(static_cast<double>(g) * a + static_cast<double>(v) * b), 0, 255));
  };
  ForEachIndexStoppable(n, [&](size_t i) {
    const TColor32 g = s[i], v = w[i];
    // The alpha is the base picture's; only the colours are mixed. At Amount 25, a top value of
    // 200 over 100 gives 50 + 75 = 125.
    s[i] = (v & 0xFF000000u) | (mix(RedComponent(g), RedComponent(v)) << 16) |
           (mix(GreenComponent(g), GreenComponent(v)) << 8) | mix(BlueComponent(g), BlueComponent(v));
  });
  scratch.DrawMode = dmOpaque;
  CopyMe(base, scratch);
}

// ---------------------------------------------------------------- TCal

TGradientStyle TCal::SetGradientStyle(int Index) {
  if (Index < 0 || Index >= kGradientStyleCount) return gsVertical;
  return static_cast<TGradientStyle>(Index);
}

void TCal::DrawGradient(int Width, int Height, TColor GBeginColor, TColor GEndColor, int GStartAngle,
                        TGradientStyle GGradientStyle) {
  // One short side is enough: a 40 x 300 request is rendered at 100 x 100 and then resampled to 40
  // x 300.
  const bool enlarged = Width < 100 || Height < 100;
  if (enlarged)
    GradBmp.SetSize(100, 100);
  else
    GradBmp.SetSize(Width, Height);
  // These members are RenderGradient's only source for colours, angle and style, so they must be
  // set before it is called.
  FBeginClr = GBeginColor;
  FEndClr = GEndColor;
  FAngle = GStartAngle;
  FGradientStyle = GGradientStyle;
  RenderGradient();
  if (enlarged) {
    // The rendered picture has to be copied out before GradBmp takes its requested size.
    TBitmap32 tmp = GradBmp;
    tmp.DrawMode = dmOpaque;
    tmp.Resampler = TKernelResampler(TKernelKind::Spline);
    GradBmp.SetSize(std::max(Width, 0), std::max(Height, 0));
    GradBmp.Draw(GradBmp.BoundsRect(), tmp.BoundsRect(), tmp);
  }
  imGrad.Assign(GradBmp);
  // Opens MergeGradient, which returns at once while this is false.
  PastetoImageEnabled = true;
  if (Gradrawn) PasteGradientToImage();
}

void TCal::RenderGradient() {
  // While the parameters dialog is open its gsLoad button follows the
  // picture that style would load.
  if (ParametersForm().ParametersFormFlagFocused) {
    if (GetFile())
      InitImageToolButton();
    else
      ClearImageToolButton();
  }
  const TGradientStyle s = FGradientStyle;
  if (s <= gsRadial2) {
    DrawBandedGradient(GradBmp, s, FBeginClr, FEndClr, FAngle);
  } else if (s <= gsButterfly2) {
    // Holding the update open makes the five setters cost one rebuild, at EndUpdate; the pattern
    // may only be read after that.
    Gradient.BeginUpdate();
    Gradient.SetColorBegin(FBeginClr);
    Gradient.SetColorEnd(FEndClr);
    Gradient.SetStyle(static_cast<gradient_fill::TGradientStyle>(s - 7));
    Gradient.SetShift(0);
    Gradient.SetRotation(GradientControlRotation(s));
    Gradient.EndUpdate();
    const TBitmap32 pattern = Gradient.Pattern();
    StretchCopy(GradBmp, pattern, GradBmp.BoundsRect(), pattern.BoundsRect());
  } else if (s <= gsFunc24) {
    const std::array<uint8_t, 512> cosTab = MakeCosTab();
    // The function is sampled on a fixed 256 x 256 grid and stretched afterwards. Using 255 - row
    // puts y = 0 on the bottom line.
    TBitmap32 grey(256, 256);
    for (int row = 0; row < 256; ++row)
      for (int x = 0; x < 256; ++x) grey.SetPixel(x, row, Gray32(GradientFunc(s, x, 255 - row, cosTab)));
    GradBmp.Clear(clBlack32);
    grey.Resampler = TKernelResampler(TKernelKind::Lanczos);
    GradBmp.Draw(GradBmp.BoundsRect(), grey.BoundsRect(), grey);
    TColorFormState& colorForm = ColorForm();
    // This replaces the gradient in the shared colour form's editor, and the mapping below
    // replaces that form's table.
    colorForm.GradientEditor.SetGradient({Color32FromWin(FBeginClr), Color32FromWin(FEndClr)}, {0.0f, 1.0f});
    colorForm.ApplyGradientMap(GradBmp);
    // The mapped pixels carry the alpha of the gradient's colours, so the picture is made opaque
    // last.
    GradBmp.ResetAlpha(255);
  } else {
    // Of the listed styles only gsLoad comes here.
    if (GetFile())
      GradLoad();
    else
      GradInit();
  }
}

void TCal::MergeGradient(int Amount) {
  if (!PastetoImageEnabled) return;
  // The stretched and mixed picture passes through tBufr, so whatever that bitmap held before is
  // lost.
  Framed(TFrame::Full, [&] { MergeBitmaps(bmap, GradBmp, Amount, tBufr); });
}

void TCal::MergeBuffer(int Amount) {
  if (!PasteBuffertoImageEnabled) return;
  Framed(TFrame::Full, [&] { MergeBitmaps(bmap, buf, Amount, tBufr); });
}

}  // namespace qtx
