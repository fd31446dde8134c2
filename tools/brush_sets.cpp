// The brush sets of the brush-stroke texture and their mask:
//
//   Data/Textures/BS/<code>-1.cvx .. <code>-16.cvx   one set of 16 brush pictures for each of
//                                                    the 39 brush-stroke styles (the codes of
//                                                    BrushSetCodes, in the styles' order)
//   Data/Textures/BS/Frame2.cvx                      the mask whose brightness becomes each
//                                                    brush's alpha in texture-generator runs
//   Data/TPTools/TP22.cfg .. TP24.cfg                the marker files of the three texture
//                                                    packs the sets belong to (styles 0-11,
//                                                    12-23, 24-38): the gallery paints a
//                                                    style only when its pack's marker is there
//
//   qtx_brush_sets <resources folder> [look folder]
//
// Every picture is a grey JPEG scrambled with the program's own .cvx key.
// A brush picture is a patch of painting in one medium: oil strokes with
// bristle marks and impasto ridges lit from the top left (post-impressionist
// strokes along flow fields, impressionist dabs, sponge dabs, dry and large
// brushes, tempera hatching, fine and flowing strokes, broad modern
// strokes), or marks on grained paper (pastel, chalk, pencil, felt tip,
// watercolour washes). Strokes fade toward the patch's border, where stamps
// overlap. Sizes differ between the sets (112 to 232 pixels) and by up to
// 15% within each; the sixteenth picture has the set's own size, which sets
// the stamp grid. Everything is drawn from formulas and the program's own
// generator with fixed seeds, so every run writes the same files.
//
// With a look folder, contact sheets of each set (its brushes as read back
// from the written files) and a texture made from it with the effect itself
// (interactive and texture-generator runs) go there as PNG files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "hosts/test_hosts.h"
#include "codecs/png_codec.h"
#include "engine/scrambled_picture.h"
#include "effects/brush_stroke_texture.h"
#include "engine/effect_conventions.h"
#include "engine/resize.h"
#include "gallery/composite_wrappers.h"
#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "procedural.h"

using namespace qtx;
using namespace qtx::assets;

namespace {

constexpr int kJpegQuality = 78;
constexpr double kPi = std::numbers::pi;

struct TRng {
  TRandomLcg g;
  explicit TRng(uint32_t seed) : g{seed} { g.Step(); }
  double U() { return g.NextFloat(); }
  double R(double a, double b) { return a + (b - a) * U(); }
  uint32_t Seed() { return g.Step(); }
};

// ---------------------------------------------------------------- surface

// A patch of painting: paint height (for the lighting) and tone, 0 black .. 1 white.
struct TSurface {
  int W, H;
  std::vector<double> Height, Tone;
  std::vector<double> Ground;  // the tone before the strokes
  TSurface(int w, int h, double tone) : W(w), H(h), Height(size_t(w) * h, 0.0), Tone(size_t(w) * h, tone) {}
  size_t At(int x, int y) const { return size_t(y) * W + x; }
};

struct TPt {
  double x, y;
};

// One stroke: a centre line with about one point per pixel, and its paint.
struct TStroke {
  std::vector<TPt> Path;
  double Width = 10;      // full width at its widest
  double Tone = 0.6;
  double Paint = 1;       // paint height
  double Bristles = 4;    // bristle marks across the width
  double Dryness = 0;     // 0 wet .. 1 breaking up toward the end
  double Ridge = 0.3;     // paint pushed up along the edges
  double Rough = 0;       // ragged edges
  double Streak = 0.1;    // tone streaks along the bristles
  double TaperIn = 0.12, TaperOut = 0.3;
  uint32_t Seed = 1;
};

// A centre line from (x, y) at angle a, bending by `bend` radians a pixel
// and swaying by up to `wobble` x 0.15 radians either way.
std::vector<TPt> Curve(double x, double y, double a, double length, double bend, double wobble, uint32_t seed) {
  std::vector<TPt> p;
  const int n = std::max(2, static_cast<int>(length));
  for (int i = 0; i < n; ++i) {
    p.push_back({x, y});
    const double t = static_cast<double>(i) / n;
    const double heading = a + bend * i + wobble * 0.3 * (Noise(t * 2.5, 0.5, seed) - 0.5);
    x += std::cos(heading);
    y += std::sin(heading);
  }
  return p;
}

// A centre line that follows a direction field from (x, y) for `length` pixels.
template <typename Field>
std::vector<TPt> Streamline(double x, double y, double length, Field field) {
  std::vector<TPt> p;
  double lastA = field(x, y);
  for (int i = 0; i < std::max(2, static_cast<int>(length)); ++i) {
    p.push_back({x, y});
    double a = field(x, y);
    // Keep heading the same way (a field of lines has no arrow).
    if (std::cos(a - lastA) < 0) a += kPi;
    lastA = a;
    x += std::cos(a);
    y += std::sin(a);
  }
  return p;
}

// Calls f(index, t, s, half) for every pixel near the stroke: t the place
// along it (0 .. 1), s the signed distance across, half the half width there.
template <typename F>
void ForStrokePixels(const TSurface& surf, const TStroke& st, F f) {
  if (st.Path.size() < 2) return;
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  for (const TPt& p : st.Path) {
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
  }
  const double reach = st.Width * (0.5 + st.Rough) + 4;
  const int bx1 = std::max(0, static_cast<int>(std::floor(x1 - reach))), by1 = std::max(0, static_cast<int>(std::floor(y1 - reach)));
  const int bx2 = std::min(surf.W - 1, static_cast<int>(std::ceil(x2 + reach)));
  const int by2 = std::min(surf.H - 1, static_cast<int>(std::ceil(y2 + reach)));
  if (bx1 > bx2 || by1 > by2) return;
  const int bw = bx2 - bx1 + 1, bh = by2 - by1 + 1;
  std::vector<double> best(size_t(bw) * bh, 1e18), tt(best.size()), ss(best.size());
  const size_t n = st.Path.size();
  for (size_t i = 0; i < n; ++i) {
    const TPt c = st.Path[i];
    const TPt d = st.Path[std::min(i + 1, n - 1)], b = st.Path[i > 0 ? i - 1 : 0];
    double tx = d.x - b.x, ty = d.y - b.y;
    const double tl = std::hypot(tx, ty);
    if (tl > 0) {
      tx /= tl;
      ty /= tl;
    } else {
      tx = 1;
      ty = 0;
    }
    const int r = static_cast<int>(std::ceil(reach));
    for (int y = std::max(by1, static_cast<int>(c.y) - r); y <= std::min(by2, static_cast<int>(c.y) + r); ++y)
      for (int x = std::max(bx1, static_cast<int>(c.x) - r); x <= std::min(bx2, static_cast<int>(c.x) + r); ++x) {
        const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
        const double d2 = dx * dx + dy * dy;
        const size_t k = size_t(y - by1) * bw + (x - bx1);
        if (d2 < best[k]) {
          best[k] = d2;
          tt[k] = static_cast<double>(i) / (n - 1);
          ss[k] = -dx * ty + dy * tx;
        }
      }
  }
  const double len = static_cast<double>(n);
  for (int y = by1; y <= by2; ++y)
    for (int x = bx1; x <= bx2; ++x) {
      const size_t k = size_t(y - by1) * bw + (x - bx1);
      if (best[k] > 1e17) continue;
      const double t = tt[k];
      // The distance to the nearest point of the line, signed by its side:
      // across the stroke inside, round beyond its ends.
      const double s = std::copysign(std::sqrt(best[k]), ss[k]);
      double taper = SmoothStep(0, st.TaperIn, t) * (1 - 0.55 * SmoothStep(1 - st.TaperOut, 1, t));
      taper = std::max(taper, 0.35);
      double half = st.Width / 2 * taper;
      if (st.Rough > 0) half *= 1 + st.Rough * (Fbm(t * len / 6, s > 0 ? 3.0 : 7.0, st.Seed + 5, 3) - 0.5) * 2;
      if (std::abs(s) > half + 3) continue;
      f(surf.At(x, y), t, s, half);
    }
}

// Oil paint laid over the surface: it covers what was there, with bristle
// furrows, ridges along its edges, more paint where it starts and breaks
// where a dry brush runs out.
void PaintStroke(TSurface& surf, const TStroke& st) {
  const double len = static_cast<double>(st.Path.size());
  ForStrokePixels(surf, st, [&](size_t i, double t, double s, double half) {
    const double b = std::clamp(s / std::max(half, 0.5), -1.0, 1.0);
    double alpha = SmoothStep(half + 0.8, half - 0.8, std::abs(s));
    // The paint's body slopes down over the last pixels of its edge.
    const double body = SmoothStep(half + 1.5, half - 2.5, std::abs(s));
    const double bristle = Fbm((b + 1) * st.Bristles, t * len / 60, st.Seed, 3);
    if (st.Dryness > 0) {
      const double gaps = Fbm((b + 1) * st.Bristles * 1.7, t * len / 12, st.Seed + 9, 3);
      const double need = st.Dryness * (0.2 + 0.8 * t);
      alpha *= SmoothStep(need - 0.08, need + 0.08, gaps);
    }
    if (alpha <= 0 && body <= 0) return;
    const double thick = 1.25 - 0.35 * SmoothStep(0.2, 1, t);
    const double ridge = st.Ridge * SmoothStep(0.55, 0.9, std::abs(b)) * (1 - SmoothStep(0.9, 1.0, std::abs(b)));
    const double h = st.Paint * (thick * (0.4 + 0.6 * bristle) + ridge);
    const double tone = st.Tone + st.Streak * 1.5 * (bristle - 0.5);
    const double cover = std::max(alpha, 0.0) * body;
    surf.Height[i] = surf.Height[i] * (1 - cover) + (0.25 * surf.Height[i] + h) * cover;
    surf.Tone[i] = surf.Tone[i] * (1 - alpha) + tone * alpha;
  });
}

// Pigment rubbed onto grained paper: it catches on the grain's peaks, more
// of it where the stroke presses harder.
void RubStroke(TSurface& surf, const TStroke& st, const std::vector<double>& grain, double pressure) {
  ForStrokePixels(surf, st, [&](size_t i, double t, double s, double half) {
    const double edge = SmoothStep(half + 0.8, half - 0.8, std::abs(s));
    const double press = pressure * edge * (0.7 + 0.3 * std::sin(t * kPi));
    const double take = SmoothStep(1 - press - 0.12, 1 - press + 0.12, grain[i]);
    const double a = take * edge;
    surf.Tone[i] = surf.Tone[i] * (1 - a) + st.Tone * a;
  });
}

// Ink that darkens the paper where it goes over it again (felt tip).
void InkStroke(TSurface& surf, const TStroke& st, double strength) {
  ForStrokePixels(surf, st, [&](size_t i, double t, double s, double half) {
    const double edge = SmoothStep(half + 0.7, half - 0.7, std::abs(s));
    const double blot = 1 + 0.35 * (SmoothStep(0.06, 0, t) + SmoothStep(0.94, 1, t));
    const double a = std::min(1.0, strength * blot) * edge;
    surf.Tone[i] *= 1 - a * (1 - st.Tone);
  });
}

// ---------------------------------------------------------------- styles

enum class TKind {
  Impasto,     // post-impressionist strokes along a flow field
  Dabs,        // impressionist short dabs
  Sponge,      // porous sponge dabs
  DryBrush,    // rough and large: dry bristles breaking up
  Large,       // a few big wet strokes
  Tempera,     // short hatching, matte
  Fine,        // many thin tapered strokes
  Nouveau,     // long flowing whiplash curves
  Modern,      // broad flat strokes with crisp edges
  Pastel,      // broad strokes on grained paper
  Chalk,       // harsh grainy lines
  Pencil,      // hatched graphite lines
  FeltTip,     // inked scribbles
  Watercolor,  // washes with dark rims
};

struct TStyle {
  TKind Kind;
  int Size;           // the sixteenth picture's side
  double Width;       // stroke width, as part of the size
  double Length;      // stroke length, as part of the size
  int Strokes;        // strokes of the top layer
  double Relief;      // strength of the lighting
  int Flow;           // flow field of the impasto strokes
  double Tone;        // mean tone
  double Contrast;    // tone spread between strokes
  double Dryness;
};

// The sets in the order of BrushSetCodes.
const std::array<TStyle, 39>& Styles() {
  using K = TKind;
  static const std::array<TStyle, 39> styles = {{
      {K::Impasto, 176, 0.09, 0.30, 60, 1.0, 0, 0.55, 0.18, 0.05},   // Postimp01: parallel
      {K::Impasto, 176, 0.08, 0.28, 70, 1.1, 1, 0.58, 0.20, 0.05},   // Postimp02: swirl
      {K::Impasto, 160, 0.10, 0.22, 70, 1.0, 2, 0.52, 0.16, 0.10},   // Postimp03: waves
      {K::Impasto, 184, 0.07, 0.35, 80, 1.2, 3, 0.60, 0.22, 0.05},   // Postimp04: radiating
      {K::Impasto, 168, 0.11, 0.20, 60, 0.9, 4, 0.50, 0.18, 0.15},   // Postimp05: turbulent
      {K::Impasto, 200, 0.06, 0.40, 90, 1.1, 1, 0.62, 0.16, 0.05},   // Postimp06: long swirls
      {K::Dabs, 144, 0.10, 0.16, 90, 0.8, 0, 0.60, 0.22, 0.05},      // Impress01
      {K::Dabs, 160, 0.13, 0.20, 70, 0.9, 0, 0.55, 0.20, 0.10},      // Impress02
      {K::Dabs, 128, 0.08, 0.13, 110, 0.7, 0, 0.62, 0.24, 0.00},     // Impress03
      {K::DryBrush, 200, 0.22, 0.75, 16, 1.2, 0, 0.55, 0.20, 0.45},  // Rough01
      {K::DryBrush, 216, 0.28, 0.70, 12, 1.3, 0, 0.50, 0.22, 0.60},  // Rough02
      {K::Pastel, 176, 0.12, 0.55, 30, 0.0, 0, 0.45, 0.25, 0.00},    // Pastel01
      {K::Impasto, 176, 0.10, 0.26, 65, 1.3, 0, 0.54, 0.18, 0.20},   // Postimp07: dry parallel
      {K::Impasto, 192, 0.08, 0.30, 75, 1.0, 2, 0.58, 0.24, 0.05},   // Postimp08
      {K::Impasto, 152, 0.12, 0.18, 55, 1.2, 4, 0.50, 0.20, 0.10},   // Postimp09
      {K::Impasto, 208, 0.07, 0.38, 85, 1.0, 3, 0.57, 0.18, 0.05},   // Postimp10
      {K::Impasto, 168, 0.09, 0.24, 70, 1.4, 1, 0.53, 0.26, 0.00},   // Postimp11
      {K::Dabs, 136, 0.09, 0.18, 100, 1.0, 0, 0.58, 0.18, 0.15},     // Impress04
      {K::Nouveau, 184, 0.07, 1.20, 22, 0.9, 0, 0.60, 0.22, 0.00},   // Nouveau01
      {K::Large, 232, 0.30, 0.90, 6, 1.2, 0, 0.55, 0.22, 0.10},      // Large01
      {K::DryBrush, 208, 0.20, 0.80, 18, 1.1, 0, 0.58, 0.20, 0.65},  // Rough03
      {K::FeltTip, 144, 0.028, 0.8, 30, 0.0, 0, 0.40, 0.12, 0.00},   // FeltTip01
      {K::Pencil, 144, 0.010, 0.7, 70, 0.0, 0, 0.28, 0.12, 0.00},    // Pencil01
      {K::Tempera, 160, 0.030, 0.16, 160, 0.5, 0, 0.58, 0.20, 0.10}, // Tempera01
      {K::Impasto, 184, 0.08, 0.32, 70, 1.1, 0, 0.56, 0.20, 0.08},   // Postimp12
      {K::Impasto, 160, 0.10, 0.21, 65, 1.0, 1, 0.52, 0.18, 0.12},   // Postimp13
      {K::Impasto, 192, 0.065, 0.36, 85, 1.2, 2, 0.60, 0.20, 0.03},  // Postimp14
      {K::Impasto, 152, 0.11, 0.19, 60, 1.1, 3, 0.55, 0.24, 0.10},   // Postimp15
      {K::Impasto, 208, 0.075, 0.30, 80, 1.0, 4, 0.58, 0.16, 0.05},  // Postimp16
      {K::Impasto, 176, 0.095, 0.27, 70, 1.3, 0, 0.50, 0.22, 0.25},  // Postimp17
      {K::Impasto, 176, 0.085, 0.33, 75, 0.9, 1, 0.60, 0.18, 0.05},  // Postimp18
      {K::Impasto, 216, 0.06, 0.42, 95, 1.1, 2, 0.56, 0.20, 0.02},   // Postimp19
      {K::Impasto, 168, 0.10, 0.23, 65, 1.2, 4, 0.54, 0.26, 0.12},   // Postimp20
      {K::Dabs, 152, 0.11, 0.17, 85, 0.9, 0, 0.57, 0.20, 0.30},      // Impress05: drier dabs
      {K::Sponge, 160, 0.30, 0.0, 34, 0.8, 0, 0.58, 0.22, 0.00},     // Impress06: sponge
      {K::Chalk, 160, 0.07, 0.6, 34, 0.0, 0, 0.40, 0.22, 0.00},      // Chalk01
      {K::Modern, 216, 0.40, 1.10, 4, 1.0, 0, 0.55, 0.25, 0.10},     // Modern01
      {K::Watercolor, 184, 0.34, 0.0, 14, 0.0, 0, 0.62, 0.20, 0.00}, // Watercolor01
      {K::Fine, 112, 0.03, 0.45, 70, 0.8, 2, 0.58, 0.22, 0.00},      // Fine01
  }};
  return styles;
}

// The direction (radians) of flow field `kind` at (x, y) of a w x h patch.
double FlowAngle(int kind, double base, double x, double y, int w, int h, uint32_t seed) {
  const double u = x / w - 0.5, v = y / h - 0.5;
  const double jitter = (Fbm(x / 40, y / 40, seed, 2) - 0.5) * 0.8;
  switch (kind) {
    case 0:  // parallel, gently bent
      return base + jitter;
    case 1:  // a spiral round a point off the middle
      return std::atan2(v + 0.3 * std::sin(base * 3), u + 0.3 * std::cos(base * 3)) + kPi / 2 + 0.35 + jitter * 0.6;
    case 2:  // waves
      return base + 0.7 * std::sin((u * std::cos(base) + v * std::sin(base)) * 9) + jitter * 0.5;
    case 3:  // radiating from a point
      return std::atan2(v - 0.3 * std::sin(base), u - 0.3 * std::cos(base)) + jitter * 0.5;
    default:  // turbulent
      return base + (Fbm(x / 70, y / 70, seed + 3, 3) - 0.5) * 2 * kPi;
  }
}

// ---------------------------------------------------------------- media

// Canvas weave and a thin layer of underpaint.
void OilGround(TSurface& surf, TRng& rng, const TStyle& style) {
  const uint32_t s = rng.Seed();
  for (int y = 0; y < surf.H; ++y)
    for (int x = 0; x < surf.W; ++x) {
      surf.Height[surf.At(x, y)] = 0.08 * Fbm(x / 2.0, y / 2.0, s, 2);
      surf.Tone[surf.At(x, y)] = style.Tone + style.Contrast * 0.8 * (Fbm(x / 50.0, y / 50.0, s + 1, 3) - 0.5);
    }
  surf.Ground = surf.Tone;
}

// Paper with a fine tooth; returns the grain (0 .. 1) for the rubbed media.
std::vector<double> PaperGround(TSurface& surf, TRng& rng, double coarse) {
  const uint32_t s = rng.Seed();
  std::vector<double> grain(surf.Tone.size());
  for (int y = 0; y < surf.H; ++y)
    for (int x = 0; x < surf.W; ++x) {
      const double g = 0.6 * Fbm(x / coarse, y / coarse, s, 3) + 0.4 * Hash(x, y, s + 7);
      grain[surf.At(x, y)] = g;
      surf.Tone[surf.At(x, y)] = 0.93 - 0.05 * g;
    }
  surf.Ground = surf.Tone;
  return grain;
}

// A random place in the patch, kept off its border by `margin` (part of the side).
TPt Place(TRng& rng, const TSurface& surf, double margin) {
  return {rng.R(margin, 1 - margin) * surf.W, rng.R(margin, 1 - margin) * surf.H};
}

double StrokeTone(TRng& rng, const TStyle& style) {
  return std::clamp(style.Tone + style.Contrast * (rng.U() - 0.5) * 2, 0.05, 0.95);
}

// ---------------------------------------------------------------- brushes

// `setAngle`: the main direction of the set's strokes; each brush turns it a little.
void PaintBrush(TSurface& surf, const TStyle& style, TRng& rng, double setAngle) {
  const double side = std::min(surf.W, surf.H);
  const double base = setAngle + rng.R(-0.6, 0.6);
  auto oilStroke = [&](std::vector<TPt> path, double width) {
    TStroke st;
    st.Path = std::move(path);
    st.Width = width;
    st.Tone = StrokeTone(rng, style);
    st.Bristles = std::max(2.0, width / 1.6);
    st.Dryness = style.Dryness * rng.R(0.5, 1.5);
    st.Seed = rng.Seed();
    return st;
  };
  switch (style.Kind) {
    case TKind::Impasto:
    case TKind::Dabs:
    case TKind::Tempera:
    case TKind::Fine: {
      OilGround(surf, rng, style);
      const uint32_t fieldSeed = rng.Seed();
      const bool dabs = style.Kind == TKind::Dabs, tempera = style.Kind == TKind::Tempera;
      const int flow = style.Flow;
      // An underlayer that covers the ground, then the strokes on top.
      for (int layer = 0; layer < 2; ++layer) {
        const int count = layer == 0 ? style.Strokes / 2 : style.Strokes;
        for (int k = 0; k < count; ++k) {
          const TPt p = Place(rng, surf, layer == 0 ? -0.05 : 0.02);
          const double width = side * style.Width * rng.R(0.75, 1.25) * (layer == 0 ? 1.3 : 1.0);
          const double length = side * style.Length * rng.R(0.7, 1.3);
          TStroke st;
          if (dabs) {
            st = oilStroke(Curve(p.x, p.y, base + rng.R(-1.2, 1.2), length, rng.R(-0.03, 0.03), 1, rng.Seed()), width);
            st.TaperIn = 0.3;
            st.TaperOut = 0.5;
          } else if (tempera) {
            // Hatching in patches: one direction per quarter of the patch.
            const int quarter = (p.x > surf.W / 2) + 2 * (p.y > surf.H / 2);
            const double a = base + quarter * 0.9 + rng.R(-0.12, 0.12);
            st = oilStroke(Curve(p.x, p.y, a, length, 0, 0, rng.Seed()), width);
            st.Ridge = 0.1;
          } else {
            st = oilStroke(Streamline(p.x, p.y, length,
                                      [&](double x, double y) {
                                        return FlowAngle(flow, base, x, y, surf.W, surf.H, fieldSeed);
                                      }),
                           width);
            if (style.Kind == TKind::Fine) {
              st.TaperIn = 0.3;
              st.TaperOut = 0.6;
              st.Bristles = 2;
            }
          }
          PaintStroke(surf, st);
        }
      }
      break;
    }
    case TKind::Sponge: {
      OilGround(surf, rng, style);
      for (int k = 0; k < 30; ++k) {
        const TPt p = Place(rng, surf, -0.05);
        TStroke st = oilStroke(Curve(p.x, p.y, base + rng.R(-1.5, 1.5), side * 0.15, 0, 1, rng.Seed()), side * 0.12);
        st.Paint = 0.3;
        PaintStroke(surf, st);
      }
      for (int k = 0; k < style.Strokes; ++k) {
        const TPt c = Place(rng, surf, 0.05);
        const double r = side * style.Width * rng.R(0.6, 1.2) / 2;
        const double tone = StrokeTone(rng, style);
        const uint32_t s = rng.Seed();
        for (int y = std::max(0, int(c.y - r - 2)); y < std::min(surf.H, int(c.y + r + 2)); ++y)
          for (int x = std::max(0, int(c.x - r - 2)); x < std::min(surf.W, int(c.x + r + 2)); ++x) {
            const double d = std::hypot(x - c.x, y - c.y) / r + 0.35 * (Fbm(x / 9.0, y / 9.0, s, 3) - 0.5);
            const double pore = Fbm(x / 2.2, y / 2.2, s + 1, 2);
            const double a = SmoothStep(1.0, 0.8, d) * SmoothStep(0.42, 0.55, pore);
            const size_t i = surf.At(x, y);
            surf.Height[i] = surf.Height[i] * (1 - a) + (0.5 + 0.6 * pore) * a;
            surf.Tone[i] = surf.Tone[i] * (1 - a) + (tone + 0.15 * (pore - 0.5)) * a;
          }
      }
      break;
    }
    case TKind::DryBrush:
    case TKind::Large:
    case TKind::Nouveau:
    case TKind::Modern: {
      OilGround(surf, rng, style);
      if (style.Kind != TKind::Modern) {
        // A thin first layer, so that the big strokes lie on paint.
        for (int k = 0; k < 40; ++k) {
          const TPt p = Place(rng, surf, -0.1);
          TStroke st = oilStroke(Curve(p.x, p.y, base + rng.R(-0.8, 0.8), side * 0.4, 0, 1, rng.Seed()), side * 0.16);
          st.Paint = 0.35;
          st.Ridge = 0.1;
          st.TaperIn = 0.2;
          st.TaperOut = 0.2;
          st.Tone = style.Tone + (st.Tone - style.Tone) * 0.5;
          PaintStroke(surf, st);
        }
      }
      const bool nouveau = style.Kind == TKind::Nouveau, modern = style.Kind == TKind::Modern;
      for (int k = 0; k < style.Strokes; ++k) {
        const double width = side * style.Width * rng.R(0.7, 1.2);
        const double length = side * style.Length * rng.R(0.8, 1.2);
        const double a = base + rng.R(-0.5, 0.5) + (nouveau ? rng.R(0, kPi) : 0);
        // Start before the patch so that the stroke crosses it.
        const TPt p = Place(rng, surf, 0.2);
        const double sx = p.x - std::cos(a) * length / 2, sy = p.y - std::sin(a) * length / 2;
        const double bend = nouveau ? rng.R(-1, 1) * 6 / length : modern ? rng.R(-0.3, 0.3) / length : rng.R(-1, 1) / length;
        std::vector<TPt> path = Curve(sx, sy, a, length, bend, nouveau ? 6 : 1, rng.Seed());
        if (nouveau) {
          // A whiplash: the bend turns round halfway.
          double ang = a;
          double x = sx, y = sy;
          path.clear();
          for (int i = 0; i < static_cast<int>(length); ++i) {
            path.push_back({x, y});
            ang += bend * std::cos(i / length * 2 * kPi);
            x += std::cos(ang);
            y += std::sin(ang);
          }
        }
        TStroke st = oilStroke(std::move(path), width);
        st.Bristles = modern ? width / 6 : width / 3;
        st.Ridge = modern ? 0.6 : 0.35;
        st.Rough = style.Kind == TKind::DryBrush ? 0.12 : 0.02;
        st.Streak = modern ? 0.05 : 0.14;
        st.TaperIn = nouveau ? 0.25 : 0.06;
        st.TaperOut = nouveau ? 0.45 : 0.2;
        PaintStroke(surf, st);
      }
      break;
    }
    case TKind::Pastel:
    case TKind::Chalk: {
      const bool chalk = style.Kind == TKind::Chalk;
      const std::vector<double> grain = PaperGround(surf, rng, chalk ? 1.6 : 2.5);
      for (int k = 0; k < style.Strokes; ++k) {
        const TPt p = Place(rng, surf, 0.12);
        const double a = base + (k % 2) * 0.5 + rng.R(-0.25, 0.25);
        const double length = side * style.Length * rng.R(0.6, 1.1);
        TStroke st;
        st.Path = Curve(p.x - std::cos(a) * length / 2, p.y - std::sin(a) * length / 2, a, length, rng.R(-0.004, 0.004),
                        2, rng.Seed());
        st.Width = side * style.Width * rng.R(0.6, 1.3);
        st.Tone = StrokeTone(rng, style);
        st.Seed = rng.Seed();
        st.TaperIn = st.TaperOut = 0.15;
        RubStroke(surf, st, grain, chalk ? rng.R(0.45, 0.75) : rng.R(0.5, 0.85));
      }
      break;
    }
    case TKind::Pencil: {
      const std::vector<double> grain = PaperGround(surf, rng, 1.3);
      // Groups of hatching, each in its own direction.
      for (int group = 0; group < 4; ++group) {
        const TPt c = Place(rng, surf, 0.25);
        const double a = base + group * 0.7 + rng.R(-0.2, 0.2);
        const double nx = -std::sin(a), ny = std::cos(a);
        const int lines = style.Strokes / 4;
        for (int k = 0; k < lines; ++k) {
          const double off = (k - lines / 2.0) * side * 0.018;
          const double length = side * style.Length * rng.R(0.6, 1.0);
          TStroke st;
          const double sx = c.x + nx * off - std::cos(a) * length / 2, sy = c.y + ny * off - std::sin(a) * length / 2;
          st.Path = Curve(sx, sy, a, length, rng.R(-0.001, 0.001), 1, rng.Seed());
          st.Width = std::max(1.2, side * style.Width * rng.R(0.8, 1.3));
          st.Tone = StrokeTone(rng, style);
          st.Seed = rng.Seed();
          st.TaperIn = st.TaperOut = 0.1;
          RubStroke(surf, st, grain, rng.R(0.55, 0.8));
        }
      }
      break;
    }
    case TKind::FeltTip: {
      PaperGround(surf, rng, 4);
      for (int k = 0; k < style.Strokes; ++k) {
        const TPt p = Place(rng, surf, 0.15);
        const double a = base + rng.R(-0.35, 0.35);
        const double length = side * style.Length * rng.R(0.5, 1.0);
        TStroke st;
        st.Path = Curve(p.x - std::cos(a) * length / 2, p.y - std::sin(a) * length / 2, a, length,
                        rng.R(-0.006, 0.006), 2, rng.Seed());
        st.Width = std::max(2.0, side * style.Width * rng.R(0.85, 1.15));
        st.Tone = StrokeTone(rng, style);
        st.TaperIn = st.TaperOut = 0.02;
        st.Seed = rng.Seed();
        InkStroke(surf, st, 0.75);
      }
      break;
    }
    case TKind::Watercolor: {
      const std::vector<double> grain = PaperGround(surf, rng, 2);
      for (int k = 0; k < style.Strokes; ++k) {
        const TPt c = Place(rng, surf, 0.12);
        const double r = side * style.Width * rng.R(0.6, 1.3) / 2;
        const double depth = rng.R(0.08, 0.22);
        const double a = base + rng.R(-0.5, 0.5), stretch = rng.R(1.3, 2.2);
        const double ca = std::cos(a), sa = std::sin(a);
        const uint32_t s = rng.Seed();
        for (int y = 0; y < surf.H; ++y)
          for (int x = 0; x < surf.W; ++x) {
            const double along = (x - c.x) * ca + (y - c.y) * sa, across = -(x - c.x) * sa + (y - c.y) * ca;
            const double d = std::hypot(along / stretch, across) / r * 1.3 + 0.8 * (Fbm(x / 22.0, y / 22.0, s, 4) - 0.5);
            if (d > 1.05) continue;
            const double inside = SmoothStep(1.02, 0.96, d);
            const double rim = SmoothStep(0.7, 0.98, d) * inside;  // pigment gathers at the edge
            const double g = grain[surf.At(x, y)];
            const double a = depth * (inside * (0.8 + 0.3 * g) + 1.2 * rim);
            surf.Tone[surf.At(x, y)] *= 1 - std::min(a, 0.9);
          }
      }
      break;
    }
  }
}

// A 3 x 3 box blur, edges repeated.
std::vector<double> Soften(const std::vector<double>& v, int w, int h) {
  std::vector<double> out(v.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum += v[size_t(std::clamp(y + j, 0, h - 1)) * w + std::clamp(x + i, 0, w - 1)];
      out[size_t(y) * w + x] = sum / 9;
    }
  return out;
}

// Lit paint (oil media) or the tone as it lies (paper media), the strokes
// fading into the ground toward the border, as grey bytes.
TBitmap32 Finish(const TSurface& surf, const TStyle& style) {
  const std::vector<double> height = Soften(Soften(surf.Height, surf.W, surf.H), surf.W, surf.H);
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double k = 1.6 * style.Relief;
  TBitmap32 b(surf.W, surf.H);
  for (int y = 0; y < surf.H; ++y)
    for (int x = 0; x < surf.W; ++x) {
      const size_t i = surf.At(x, y);
      double v = surf.Tone[i];
      if (style.Relief > 0) {
        const double hx = height[surf.At(std::min(x + 1, surf.W - 1), y)] - height[surf.At(std::max(x - 1, 0), y)];
        const double hy = height[surf.At(x, std::min(y + 1, surf.H - 1))] - height[surf.At(x, std::max(y - 1, 0))];
        const double nx = -k * hx, ny = -k * hy;
        const double shade = (nx * lx + ny * ly + lz) / (std::sqrt(nx * nx + ny * ny + 1) * ln) / (lz / ln);
        v *= std::clamp(shade, 0.5, 1.4);
      }
      const double edge = std::min({x + 0.5, y + 0.5, surf.W - x - 0.5, surf.H - y - 0.5}) / std::min(surf.W, surf.H);
      const double ground = surf.Ground.empty() ? v : surf.Ground[i];
      v = ground + (v - ground) * (0.5 + 0.5 * SmoothStep(0, 0.14, edge));
      const auto g = static_cast<uint8_t>(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
      b.SetPixel(x, y, Gray32(g));
    }
  return b;
}

// Brush n (1 .. 16) of set `index`: its size varies a little around the
// set's own, except the last, which has it exactly.
TBitmap32 MakeBrush(size_t index, int n) {
  const TStyle& style = Styles()[index];
  TRng rng(static_cast<uint32_t>(1000 * (index + 1) + n));
  int w = style.Size, h = style.Size;
  if (n < kBrushesPerSet) {
    w = static_cast<int>(style.Size * rng.R(0.85, 1.15));
    h = static_cast<int>(style.Size * rng.R(0.85, 1.15));
  }
  TSurface surf(w, h, style.Tone);
  PaintBrush(surf, style, rng, TRng(static_cast<uint32_t>(77 * (index + 1))).R(0, kPi));
  return Finish(surf, style);
}

// The mask: white inside a rounded blob with a ragged rim, black outside;
// stretched over each brush, it gives the stamp a dabbed outline.
TBitmap32 MakeMask(int size) {
  TBitmap32 b(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
      const double r = std::pow(std::pow(std::abs(u), 3) + std::pow(std::abs(v), 3), 1 / 3.0);
      const double a = std::atan2(v, u);
      const double rim = 0.78 + 0.1 * (Fbm(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, 77, 4) - 0.5) +
                         0.05 * (Fbm(u * 12, v * 12, 78, 2) - 0.5);
      const double light = SmoothStep(rim + 0.12, rim - 0.1, r);
      b.SetPixel(x, y, Gray32(static_cast<uint8_t>(std::clamp(std::floor(light * 255 + 0.5), 0.0, 255.0))));
    }
  return b;
}

// The marker file of each texture pack: an INI naming the pack and the
// brush sets it brings.
void WriteMarkers(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / "Data" / "TPTools";
  std::filesystem::create_directories(folder);
  const auto& codes = BrushSetCodes();
  for (const char* pack : {"TP22", "TP23", "TP24"}) {
    std::string sets;
    for (size_t s = 0; s < codes.size(); ++s)
      if (BrushStylePack(static_cast<int>(s)) == pack) sets += (sets.empty() ? "" : ",") + std::string(codes[s]);
    WriteFileAtomic(folder / (std::string(pack) + ".cfg"),
                    "[Info]\r\nPack=" + std::string(pack) + "\r\nBrushSets=" + sets + "\r\n");
  }
}

// Writes the picture scrambled; returns it as the program will read it back.
TBitmap32 Write(const std::filesystem::path& folder, const std::string& name, const TBitmap32& picture) {
  const std::string jpeg = EncodeJpeg(picture, kJpegQuality, false, true);
  WriteFileAtomic(folder / name, ScrambleCvx(jpeg));
  TBitmap32 shipped;
  DecodeJpeg(jpeg, shipped);
  return shipped;
}

// A brush with the dabbed outline of `mask` as its own alpha, written as a
// PNG: the gallery's stamps then blend into each other instead of ending in
// hard rectangles (the texture generator puts the mask's alpha on anyway).
TBitmap32 WriteWithOutline(const std::filesystem::path& folder, const std::string& name, const TBitmap32& picture,
                           const TBitmap32& mask) {
  TBitmap32 outline(mask);
  SmoothResize(outline, picture.Width(), picture.Height());
  TBitmap32 brush(picture);
  for (int y = 0; y < brush.Height(); ++y) {
    TColor32* b = brush.ScanLine(y);
    const TColor32* m = outline.ScanLine(y);
    for (int x = 0; x < brush.Width(); ++x) {
      // 64 grey levels and 32 alpha levels: the grain of the strokes still
      // shows, and the files stay small.
      const int g = (Intensity(b[x]) & ~3) | (Intensity(b[x]) >> 6);
      const int a = (Intensity(m[x]) & ~7) | (Intensity(m[x]) >> 5);
      b[x] = Color32(g, g, g, a);
    }
  }
  const std::string png = EncodePngGreyAlpha(brush);
  WriteFileAtomic(folder / name, ScrambleCvx(png));
  TBitmap32 shipped;
  DecodePng(png, shipped);
  return shipped;
}

// The set's brushes side by side on a grey sheet, four to a row.
TBitmap32 ContactSheet(const std::vector<TBitmap32>& brushes) {
  int cell = 0;
  for (const TBitmap32& b : brushes) cell = std::max({cell, b.Width(), b.Height()});
  cell += 8;
  TBitmap32 sheet(4 * cell, 4 * cell);
  sheet.Clear(Gray32(40));
  for (size_t i = 0; i < brushes.size(); ++i) sheet.Draw(static_cast<int>(i % 4) * cell + 4, static_cast<int>(i / 4) * cell + 4, brushes[i]);
  return sheet;
}

class TLookHost : public test::TTestEffectHost {
 public:
  bool ForDocument = false;
  bool FilterRunForDocument() const override { return ForDocument; }
  void ShowErrorMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_brush_sets <resources folder> [look folder]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1], look = argc > 2 ? argv[2] : "";
  try {
    WriteMarkers(root);
    const std::filesystem::path folder = root / "Data" / "Textures" / "BS";
    std::filesystem::create_directories(folder);
    if (!look.empty()) std::filesystem::create_directories(look);
    const TBitmap32 outline = MakeMask(256);
    const TBitmap32 mask = Write(folder, std::string(kBrushMaskFile), outline);
    if (!look.empty()) SaveBitmap32ToPng(look / "Frame2.png", mask);
    TLookHost host;
    SetEffectHost(&host);
    SetTexturePackFolder(root);
    const auto& codes = BrushSetCodes();
    for (size_t s = 0; s < codes.size(); ++s) {
      std::vector<TBitmap32> shipped;
      for (int n = 1; n <= kBrushesPerSet; ++n)
        shipped.push_back(WriteWithOutline(folder, std::string(codes[s]) + "-" + std::to_string(n) + ".cvx",
                                           MakeBrush(s, n), outline));
      std::printf("%s\n", (folder / (std::string(codes[s]) + "-*.cvx")).c_str());
      if (look.empty()) continue;
      const std::string stem = std::to_string(s) + "-" + std::string(codes[s]);
      SaveBitmap32ToPng(look / (stem + "-brushes.png"), ContactSheet(shipped));
      for (bool forDocument : {false, true}) {
        host.ForDocument = forDocument;
        TBitmap32 texture(512, 512);
        FilterSeed() = 1;
        BrushStrokeTextureFilter(texture, 1.0f, std::string(kBrushMaskFile), BrushFileList(codes[s], kBrushesPerSet));
        SaveBitmap32ToPng(look / (stem + (forDocument ? "-generator.png" : "-gallery.png")), texture);
      }
    }
    SetEffectHost(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_brush_sets: %s\n", e.what());
    return 1;
  }
  return 0;
}
