/*
 * Draws gradients of several colour stops into GradBmp and looks after the picture that can stand
 * in for them. RenderMultiStop sizes GradBmp, has the stops put into the parameter form's gradient
 * editor, and calls DrawMultiStop, which reads them back from there; the stops must therefore be
 * loaded first. DrawMultiStop paints one period through DrawPeriod and repeats it with
 * TileStripes, or rotates a simpler layout for the diagonal ones. The result goes to imGrad and,
 * if Gradrawn is set, on to the image. The picture methods load a file or the host's image source,
 * and FGsLoadButtonFile records what the tool button last showed.
 */
#include "engine/multi_stop_gradients.h"

#include <cmath>
#include <numbers>
#include <string>

#include "codecs/picture_loader.h"
#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "gr32/transformation.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "engine/texture_parameters_state.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// srcRect of src over the whole of dst with src's resampler, all four bytes.
void StretchOpaque(TBitmap32& dst, const TBitmap32& src, const TRect& srcRect) {
  // The copy is needed because src is const and its draw mode has to change: opaque drawing
  // replaces dst's pixels, alpha included, where a blending mode would mix them.
  TBitmap32 s = src;
  s.DrawMode = dmOpaque;
  dst.Draw(dst.BoundsRect(), srcRect, s);
}

// The weight of step `x` on a segment of `span` steps from its start `a`.
int Weight(int64_t x, int64_t a, int64_t span) {
  // Distance along the segment in 256ths, counted towards the first colour given to CombineReg: x
  // = 25 on a span of 50 from 0 gives 128. Start and span may both be negative, as in the lead-in
  // of DrawPeriod.
  if (span == 0) span = 1;
  return static_cast<int>(Clamp<int64_t>(Div<int64_t>((x - a) * 256, span), -1, 256));
}

// One period of the stops along a line of P units; `paint(i, colour)`
// draws unit i (a column, a row or a ring), a stop point before each.
template <typename PaintUnit>
void DrawPeriod(const TArrayOfColor32& c, const TArrayOfSingle& s, double P, int64_t lastUnit, PaintUnit paintUnit) {
  auto paint = [&](int64_t i, TColor32 col) {
    StopPoint();
    paintUnit(i, col);
  };
  // If the lists differ in length, the surplus entries of the longer one are ignored.
  const int K = static_cast<int>(std::min(c.size(), s.size()));
  if (K == 0) return;
  const int last = K - 1;
  // Before the first stop the colour comes from the last stop of the preceding period. With P =
  // 100 and stops from 0.2 to 0.9, m = 20 and e = -10: unit 0 takes 162/256 of the last colour and
  // unit 19 is purely the first.
  if (s[0] > 0) {
    const int64_t m = Round(P * s[0]);
    int64_t e = Round(P * s[last] - P);
    if (e == m) ++e;
    for (int64_t j = 1; j <= m; ++j) paint(j - 1, CombineReg(c[last], c[0], Weight(j, m, e - m)));
  }
  for (int k = 0; k <= last - 1; ++k) {
    const int64_t a = Round(P * s[k]);
    int64_t b = Round(P * s[k + 1]);
    // Two stops on the same unit still get a span of 1, avoiding a zero-length segment. That unit
    // shows c[k] until the following segment, starting at the same place, paints over it, which
    // gives a hard colour edge.
    if (a == b) ++b;
    for (int64_t x = a; x <= b - 1; ++x) paint(x, CombineReg(c[k + 1], c[k], Weight(x, a, b - a)));
  }
  // After the last stop the colour heads for the first stop of the next period: with the same
  // stops the ramp runs from 90 to 120 and is cut off at lastUnit. That unit is included and can
  // lie just past the bitmap, so the painters of layouts 0 and 1 check their range.
  if (s[last] < 1) {
    const int64_t a = Round(P * s[last]);
    int64_t g = Round(P + P * s[0]);
    if (g == a) ++g;
    for (int64_t x = a; x <= lastUnit; ++x) paint(x, CombineReg(c[0], c[last], Weight(x, a, g - a)));
  }
}

}  // namespace

void RotateInto(const TBitmap32& Src, TBitmap32& Dst, int Angle) {
  const double w = Src.Width(), h = Src.Height();
  const double rad = Angle * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
  // The size of the turned picture's bounding box: 101 x 101 at 45 degrees gives 141 x 141. Dst
  // must not be Src, because it is resized and cleared before Src is copied.
  const int dw = static_cast<int>(Round((w - 1) * c + (h - 1) * s));
  const int dh = static_cast<int>(Round((w - 1) * s + (h - 1) * c));
  TAffineTransformation t;
  t.SrcRect = TFloatRect{0, 0, static_cast<float>(w), static_cast<float>(h)};
  // The order matters: the source centre moves to the origin, the turn happens about it, and the
  // last Translate moves it to the middle of Dst, whose size must be set by then.
  t.Translate(-(w - 1) / 2, -(h - 1) / 2);
  t.Rotate(Angle);
  Dst.SetSize(dw, dh);
  Dst.Clear(0xFF7F7F7Fu);
  t.Translate(Dst.Width() / 2.0, Dst.Height() / 2.0);
  TBitmap32 src = Src;
  src.DrawMode = dmOpaque;
  src.Resampler = TNearestResampler();
  Transform(Dst, src, t);
}

std::filesystem::path ResolveGradientPicture(std::string_view ref) {
  const std::filesystem::path p = NativePath(ref);
  if (p.is_absolute()) return p;
  return GetExeFolder() / "Data" / "Textures" / p;
}

// ---------------------------------------------------------------- TCal

void TCal::RenderMultiStop(int Width, int Height, int Stripes, TGradientStyle GradientStyle,
                           const std::function<void()>& LoadStops) {
  Stripes = Clamp(Stripes, 1, 30);
  // One short side is enough: 400 x 50 is drawn as 100 x 100 and then stretched to 400 x 50.
  const bool enlarged = Width < 100 || Height < 100;
  if (enlarged)
    GradBmp.SetSize(100, 100);
  else
    GradBmp.SetSize(Width, Height);
  // Has to run before DrawMultiStop, which takes its stops from the editor and not from an
  // argument.
  LoadStops();
  DrawMultiStop(Stripes, static_cast<uint8_t>(GradientStyle));
  if (enlarged) {
    TBitmap32 tmp = GradBmp;
    tmp.Resampler = TKernelResampler(TKernelKind::Spline);
    GradBmp.SetSize(std::max(Width, 0), std::max(Height, 0));
    StretchOpaque(GradBmp, tmp, tmp.BoundsRect());
  }
  imGrad.Assign(GradBmp);
  PastetoImageEnabled = true;
  if (Gradrawn) PasteGradientToImage();
}

void TCal::DrawGradient32(int Width, int Height, const std::string& Map, int Stripes, TGradientStyle GradientStyle) {
  RenderMultiStop(Width, Height, Stripes, GradientStyle, [&] { ParametersForm().LookupNamedGradient(Map); });
}

void TCal::SetDrawGradient32(int Width, int Height, int Stripes, TColor32 Cl0, TColor32 Cl1, TColor32 Cl2,
                             TColor32 Cl3, float Pos0, float Pos1, float Pos2, float Pos3,
                             TGradientStyle GradientStyle) {
  auto opaque = [](TColor32 winColor) { return Color32FromWin(static_cast<int32_t>(winColor & 0xFFFFFFu)); };
  RenderMultiStop(Width, Height, Stripes, GradientStyle, [&] {
    // The stops replace the editor's current gradient and stay there after drawing.
    ParametersForm().GradientEditor.SetGradient({opaque(Cl0), opaque(Cl1), opaque(Cl2), opaque(Cl3)},
                                                {Pos0, Pos1, Pos2, Pos3});
  });
}

void TCal::DrawMultiStop(int Stripes, uint8_t Layout) {
  const int n = std::max(Stripes, 1);
  TArrayOfColor32 c;
  TArrayOfSingle s;
  ParametersForm().GradientEditor.AquireGradient(c, s);
  // Without stops GradBmp keeps the pixels it has.
  if (c.empty() || s.empty()) return;
  switch (Layout) {
    case 0:
    case 1: {
      const int W = GradBmp.Width(), H = GradBmp.Height();
      const double P = (Layout == 0 ? W : H) / static_cast<double>(n);
      // P may be fractional while cells are whole pixels: W = 100 with 3 stripes gives P = 33.33
      // and cells of 33, and TileStripes stretches away the column left over.
      const int64_t lastUnit = Trunc(P);
      if (Layout == 0) {
        DrawPeriod(c, s, P, lastUnit, [&](int64_t x, TColor32 col) {
          if (x >= 0 && x < W) GradBmp.VertLineS(static_cast<int>(x), 0, H - 1, col);
        });
        TileStripes(static_cast<int>(Trunc(P)), H, n);
      } else {
        DrawPeriod(c, s, P, lastUnit, [&](int64_t y, TColor32 col) {
          if (y >= 0 && y < H) GradBmp.HorzLineS(0, static_cast<int>(y), W - 1, col);
        });
        TileStripes(W, static_cast<int>(Trunc(P)), n);
      }
      break;
    }
    case 4: {
      const int W = GradBmp.Width(), H = GradBmp.Height();
      const double half = H / 2.0;
      // Only the top left cell is painted, as nested rectangles. For 100 x 100 and n = 2, ring 10
      // fills 5..45 in both directions. Units arrive in rising order, so each smaller rectangle
      // lands on the larger ones.
      DrawPeriod(c, s, half, Round(half), [&](int64_t j, TColor32 col) {
        const double jj = static_cast<double>(j);
        GradBmp.FillRectS(static_cast<int>(Trunc(jj / n)), static_cast<int>(Trunc(jj / n)),
                          static_cast<int>(Trunc((W - jj) / n)), static_cast<int>(Trunc((H - jj) / n)), col);
      });
      TileStripes(static_cast<int>(Trunc(static_cast<double>(W) / n)),
                  static_cast<int>(Trunc(static_cast<double>(H) / n)), n);
      break;
    }
    case 2:
    case 3:
    case 5: {
      const int H0 = GradBmp.Height();
      // The side is the diagonal of an H0 square (100 gives 141), just enough for the picture
      // turned by 45 degrees to cover the H0 square cut from its middle.
      const int S = static_cast<int>(Round(std::sqrt(2.0 * H0 * H0)));
      GradBmp.SetSize(S, S);
      // Recurses one level only, since layouts 0 and 4 draw directly.
      DrawMultiStop(2 * n, Layout == 5 ? 4 : 0);
      CopyMe(bmap, GradBmp);
      // bmap serves as the work area here, so its former contents are lost.
      RotateInto(GradBmp, bmap, Layout == 3 ? 45 : -45);
      GradBmp.SetSize(H0, H0);
      const int hb = bmap.Height();
      TRect src;
      if (Layout == 5) {
        const int cc = hb / 2 - H0 / 2 + 1;
        src = TRect{cc, cc, cc + H0 - 1, cc + H0 - 1};
      } else {
        // For H0 = 100 the turned picture is 198 high and cc is 50, so the cut is 50..150.
        const int cc = static_cast<int>(Round(hb / 2.0 - H0 / 2.0 + 0.5));
        src = TRect{cc, cc, cc + H0, cc + H0};
      }
      TBitmap32 scratch = bmap;
      scratch.Resampler = TNearestResampler();
      StretchOpaque(GradBmp, scratch, src);
      break;
    }
    default: break;
  }
}

void TCal::TileStripes(int CellWidth, int CellHeight, int Count) {
  const int W = GradBmp.Width(), H = GradBmp.Height();
  const int cw = std::max(CellWidth, 1), ch = std::max(CellHeight, 1), n = std::max(Count, 1);
  {
    TBitmap32 copy = GradBmp;
    copy.DrawMode = dmOpaque;
    // Drawing from a copy keeps the cell intact while GradBmp is written. The second pass takes a
    // fresh copy because it repeats the whole top strip just completed.
    if (cw < W)
      for (int i = 1; i <= n; ++i) GradBmp.Draw(cw * (i - 1), 0, TRect{0, 0, cw, ch}, copy);
  }
  {
    TBitmap32 copy = GradBmp;
    copy.DrawMode = dmOpaque;
    for (int i = 1; i <= n; ++i) GradBmp.Draw(0, ch * (i - 1), TRect{0, 0, W, ch}, copy);
  }
  const int64_t nch = int64_t(n) * ch, ncw = int64_t(n) * cw;
  const bool gapH = nch < H, overH = ch < H && H < nch;
  const bool gapW = ncw < W, overW = cw < W && W < ncw;
  // Done when the cells fill the bitmap exactly. Otherwise the tiled part is stretched over it: 30
  // cells of 3 pixels cover 90 of 100 columns.
  if (!(gapH || gapW || overH || overW)) return;
  const int64_t d = overH ? int64_t(ch) * (n - 1) : (gapH ? nch : ch);
  const int64_t width = overW ? int64_t(cw) * (n - 1) : (gapW ? ncw : cw);
  TBitmap32 copy = GradBmp;
  copy.Resampler = TKernelResampler(TKernelKind::Spline);
  StretchOpaque(GradBmp, copy, TRect{0, 0, static_cast<int>(width - 1), static_cast<int>(d - 1)});
}

bool TCal::GetFile() {
  const std::string& map = ParametersForm().SettingMAP.Map;
  if (map == kFromImageSource) return true;
  if (map.empty()) return false;
  std::error_code ec;
  // The error_code overload reports a path that cannot be checked as false instead of throwing.
  return std::filesystem::is_regular_file(ResolveGradientPicture(map), ec);
}

void TCal::GradLoad() {
  const std::string map = ParametersForm().SettingMAP.Map;
  TBitmap32 tmp;
  if (map != kFromImageSource) {
    try {
      LoadPictureFile(ResolveGradientPicture(map), tmp);
    } catch (const std::exception&) {
      // Returning before the clears below leaves the former gradient in place when the picture
      // cannot be loaded.
      return;
    }
  } else {
    FHost->GetImageSource(tmp);
  }
  Prima.Clear(clBlack32);
  GradBmp.Clear(clBlack32);
  Prima.DrawMode = GradBmp.DrawMode = bmap.DrawMode = dmOpaque;
  // An empty image source leaves GradBmp black.
  if (!tmp.Empty()) StretchOpaque(GradBmp, tmp, tmp.BoundsRect());
}

void TCal::GradInit() {
  TBitmap32 tmp;
  try {
    LoadPictureFile(ResolveGradientPicture("Gradient.jpg"), tmp);
  } catch (const std::exception&) {
    return;
  }
  if (!tmp.Empty()) StretchOpaque(GradBmp, tmp, tmp.BoundsRect());
}

void TCal::ShowGsLoadPicture(const std::filesystem::path& file) {
  std::error_code ec;
  const auto changed = std::filesystem::last_write_time(file, ec);
  // The write time is part of the key, so a file saved again under the same name is loaded anew.
  const std::string key = file.string() + "|" + std::to_string(ec ? 0 : changed.time_since_epoch().count());
  if (key == FGsLoadButtonFile) return;
  TBitmap32 picture;
  try {
    LoadPictureFile(file, picture);
  } catch (const std::exception&) {
    return;
  }
  if (picture.Empty()) return;
  FHost->GsLoadPictureChanged(picture);
  // Stored only after the host has the picture, so a failed or empty load is tried again on the
  // next call.
  FGsLoadButtonFile = key;
}

void TCal::InitImageToolButton() {
  const std::string map = ParametersForm().SettingMAP.Map;
  if (map != kFromImageSource) {
    ShowGsLoadPicture(ResolveGradientPicture(map));
    return;
  }
  TBitmap32 picture;
  FHost->GetImageSource(picture);
  if (picture.Empty()) return;
  // The image source is known by its size and a grid of its pixels: a
  // picture the button shows already is not drawn to it again.
  constexpr int kGrid = 32;
  std::string key = "image source|" + std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + "|";
  for (int gy = 0; gy < kGrid; ++gy)
    for (int gx = 0; gx < kGrid; ++gx) {
      const TColor32 c =
          picture.Pixel(gx * (picture.Width() - 1) / (kGrid - 1), gy * (picture.Height() - 1) / (kGrid - 1));
      key.append(reinterpret_cast<const char*>(&c), sizeof c);
    }
  if (key == FGsLoadButtonFile) return;
  FHost->GsLoadPictureChanged(picture);
  FGsLoadButtonFile = key;
}

// Goes through the same key check, so repeated calls do not redraw the button.
void TCal::ClearImageToolButton() { ShowGsLoadPicture(ResolveGradientPicture("Gradient.jpg")); }

}  // namespace qtx
