// The relief pictures of the gallery's texture folder:
//
//   Data/Textures/<overlay>.jpg   the twenty texture overlays ("Brick" ..
//                                 "Rough 3": emboss0002.jpg .. "Stucco 2.jpg"),
//                                 grey height maps the overlay embosses
//   Data/Textures/GlassNNN.jpg    Glass002 .. Glass022, the displacement maps
//                                 of the Glass effect (Glass007 is also the
//                                 "Grid" overlay)
//   Data/Textures/HalftoneN.jpg   Halftone1 .. Halftone24, the threshold
//                                 screens of the Halftone effect: one or a few
//                                 cells whose grey orders the pixels of a cell
//                                 from the first to turn white to the last
//
//   qtx_texture_reliefs <resources folder> [look folder]
//
// Every picture is a height field over the unit square that repeats with it,
// so that each tiles without a seam; the fields are sums of tileable noise,
// cellular patterns and shapes, drawn with 3 x 3 samples a pixel and
// stretched to the full grey range. No random numbers are drawn, so every run
// writes the same files. With a look folder, contact sheets of the pictures
// (each 2 x 2 tiled) and of each applied to a picture go there as PNG files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "document/layer_commands.h"
#include "effects/coordinate_transforms.h"
#include "effects/tone.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/texture_overlay_wrappers.h"
#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "procedural.h"

using namespace qtx;
using namespace qtx::assets;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kJpegQuality = 90;

// A height over the unit square, repeating with it; any range.
using TField = std::function<double(double u, double v)>;

double Frac(double x) { return x - std::floor(x); }
double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// A rounded ridge 0 .. 1 .. 0 across t = 0 .. 1.
double Cylinder(double t) {
  const double c = 2 * t - 1;
  return c * c >= 1 ? 0 : std::sqrt(1 - c * c);
}

// ---------------------------------------------------------------- drawing

// The field at size x size pixels, 3 x 3 samples a pixel, stretched so that
// the darkest and lightest half percent go to `lo` and `hi` of the grey range
// (gamma shapes the middle). The overlays light the picture by the grey of
// their relief, so a rough surface stays light and shows its relief in
// moderate shades rather than in large dark patches.
TBitmap32 Render(int size, const TField& f, double gamma = 1.0, double lo = 0.0, double hi = 1.0) {
  std::vector<double> h(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum = 0;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) sum += f((x + (i + 0.5) / 3) / size, (y + (j + 0.5) / 3) / size);
      h[static_cast<size_t>(y) * size + x] = sum / 9;
    }
  std::vector<double> sorted = h;
  std::sort(sorted.begin(), sorted.end());
  const double bottom = sorted[sorted.size() / 200], top = sorted[sorted.size() - 1 - sorted.size() / 200];
  TBitmap32 b(size, size);
  for (size_t k = 0; k < h.size(); ++k) {
    const double t = top > bottom ? Clamp01((h[k] - bottom) / (top - bottom)) : 0.5;
    b.Bits()[k] = Gray32(static_cast<uint8_t>(std::lround((lo + (hi - lo) * std::pow(t, gamma)) * 255)));
  }
  return b;
}

// ---------------------------------------------------------------- cellular patterns

struct TCellHit {
  double f1 = 1e9, f2 = 1e9;  // distances to the nearest and second point, in cells
  double dx = 0, dy = 0;      // from the nearest point to the sample, in cells
  uint32_t id = 0;            // the nearest point's cell
};

// The jittered points of an nx x ny grid over the unit square, wrapping.
TCellHit Cells(double u, double v, int nx, int ny, uint32_t seed, double jitter = 0.9, bool offsetRows = false) {
  TCellHit hit;
  const double x = u * nx, y = v * ny;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = WrapLattice(gx, nx), wy = WrapLattice(gy, ny);
      const double shift = offsetRows && (wy % 2) ? 0.5 : 0.0;
      const double px = gx + 0.5 + shift + jitter * (Hash(wx, wy, seed) - 0.5);
      const double py = gy + 0.5 + jitter * (Hash(wx, wy, seed + 7) - 0.5);
      const double d = std::hypot(x - px, y - py);
      if (d < hit.f1) {
        hit.f2 = hit.f1;
        hit.f1 = d;
        hit.dx = x - px;
        hit.dy = y - py;
        hit.id = static_cast<uint32_t>(wy * nx + wx);
      } else if (d < hit.f2) {
        hit.f2 = d;
      }
    }
  return hit;
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// The smallest offset of d on a torus of the unit square.
double Wrap(double d) { return d - std::round(d); }

// ---------------------------------------------------------------- the overlays

// Running-bond bricks: courses x bricks a course, mortar grooves.
double Brick(double u, double v) {
  const int courses = 4, bricks = 2;
  const int row = static_cast<int>(std::floor(v * courses));
  const double bu = u * bricks + (row % 2 ? 0.5 : 0.0);
  const int col = static_cast<int>(std::floor(bu));
  const double x = Frac(bu), y = Frac(v * courses);
  // Distance to the mortar in pixels of a 256 tile.
  const double d = std::min(std::min(x, 1 - x) * 256.0 / bricks, std::min(y, 1 - y) * 256.0 / courses);
  const double face = SmoothStep(2.5, 8, d);
  const uint32_t id = static_cast<uint32_t>(WrapLattice(col, bricks) + 10 * row);
  const double grit = TileFbm(u, v, 16, 16, 3, 4);
  const double pits = SmoothStep(0.68, 0.74, TileFbm(u, v, 24, 24, 11, 3));
  const double brick = 0.74 + 0.1 * Hash(static_cast<int>(id), 1, 5) + 0.14 * grit - 0.12 * pits;
  const double mortar = 0.12 + 0.12 * TileFbm(u, v, 32, 32, 9, 2);
  return mortar + (brick - mortar) * face;
}

// Jigsaw pieces: n x n cells whose shared edges carry a round knob on one side.
double PuzzlePiece(double u, double v, int n, uint32_t seed, int* piece) {
  const double x = u * n, y = v * n;
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  const int ox = cx, oy = cy;
  // The knobs of the four edges of this cell and of the neighbours reaching in.
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      if ((i != 0) == (j != 0)) continue;  // the four neighbours only
      const int ax = ox + std::max(i, 0), ay = oy + std::max(j, 0);  // the edge's far corner
      // Vertical edge at x = ax between cells ax-1 and ax, knob on row oy;
      // horizontal edge at y = ay between rows ay-1 and ay, knob on column ox.
      const bool vertical = i != 0;
      const int ex = WrapLattice(vertical ? ax : ox, n), ey = WrapLattice(vertical ? oy : ay, n);
      const double sign = Hash(ex, ey, seed + (vertical ? 1 : 2)) < 0.5 ? -1.0 : 1.0;
      const double along = 0.5 + 0.12 * (Hash(ex, ey, seed + 3) - 0.5);
      const double kx = vertical ? ax + sign * 0.2 : ox + along, ky = vertical ? oy + along : ay + sign * 0.2;
      const double r = 0.15;
      const bool inKnob = std::hypot(x - kx, y - ky) < r;
      const double ex0 = vertical ? ax : ox + along, ey0 = vertical ? oy + along : ay;
      const bool inNeck = vertical ? (std::abs(y - ey0) < 0.08 && (x - ex0) * sign >= 0 && (x - ex0) * sign < 0.12)
                                   : (std::abs(x - ex0) < 0.08 && (y - ey0) * sign >= 0 && (y - ey0) * sign < 0.12);
      if (inKnob || inNeck) {
        // The knob belongs to the cell on the other side of the edge from where it points.
        if (vertical) cx = sign > 0 ? ax - 1 : ax;
        else cy = sign > 0 ? ay - 1 : ay;
      }
    }
  *piece = WrapLattice(cy, n) * n + WrapLattice(cx, n);
  return 0;
}

// Pieces drawn as raised surfaces with grooves where the piece changes.
TBitmap32 Puzzle(int size) {
  const int n = 7, s = size * 2;
  std::vector<int> id(static_cast<size_t>(s) * s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) PuzzlePiece((x + 0.5) / s, (y + 0.5) / s, n, 77, &id[static_cast<size_t>(y) * s + x]);
  const int r = 7;
  std::vector<double> dist(id.size());
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const int me = id[static_cast<size_t>(y) * s + x];
      double best = r;
      for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
          const double d = std::hypot(i, j);
          if (d >= best) continue;
          if (id[static_cast<size_t>(WrapLattice(y + j, s)) * s + WrapLattice(x + i, s)] != me) best = d;
        }
      dist[static_cast<size_t>(y) * s + x] = best;
    }
  return Render(size, [&](double u, double v) {
    const int x = std::min(static_cast<int>(u * s), s - 1), y = std::min(static_cast<int>(v * s), s - 1);
    const size_t k = static_cast<size_t>(y) * s + x;
    const double bevel = SmoothStep(0.5, static_cast<double>(r), dist[k]);
    return 0.15 + bevel * (0.7 + 0.08 * Hash(id[k], 3, 4)) + 0.08 * TileFbm(u, v, 24, 24, 5, 3);
  });
}

// Bark: deep vertical furrows between ridged plates, warped.
double Bark(double u, double v) {
  const double warp = TileFbm(u, v, 3, 6, 21, 3);
  const double n = TileFbm(u + 0.06 * warp, v, 10, 2, 22, 4);
  const double ridge = 1 - std::abs(2 * n - 1);
  const double plates = SmoothStep(0.35, 0.75, TileFbm(u, v, 4, 8, 23, 3));
  const double cracks = 1 - std::abs(2 * TileFbm(u, v, 6, 16, 24, 3) - 1);
  return std::pow(ridge, 3) * (0.6 + 0.4 * plates) - 0.35 * std::pow(cracks, 8) + 0.1 * TileFbm(u, v, 32, 8, 25, 3);
}

// A circuit board: traces between the nodes of a grid, pads where a trace
// ends, and chips.
double Electronic(double u, double v) {
  const int n = 16;
  const double x = u * n, y = v * n;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  auto right = [&](int i, int j) { return Hash(WrapLattice(i, n), WrapLattice(j, n), 31) < 0.5; };
  auto down = [&](int i, int j) { return Hash(WrapLattice(i, n), WrapLattice(j, n), 32) < 0.42; };
  double h = 0.6 + 0.05 * TileFbm(u, v, 32, 32, 33, 2);
  double trace = 1e9;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gi = cx + i, gj = cy + j;
      const double nx = gi + 0.5, ny = gj + 0.5;
      if (right(gi, gj)) trace = std::min(trace, SegmentDistance(x, y, nx, ny, nx + 1, ny));
      if (down(gi, gj)) trace = std::min(trace, SegmentDistance(x, y, nx, ny, nx, ny + 1));
      const int degree = right(gi, gj) + down(gi, gj) + right(gi - 1, gj) + down(gi, gj - 1);
      if (degree == 1) {
        const double d = std::hypot(x - nx, y - ny);
        if (d < 0.32) h = d < 0.12 ? 0.15 : std::max(h, 0.95);
      }
    }
  h = std::max(h, 0.6 + 0.3 * SmoothStep(0.13, 0.08, trace));
  // Chips: raised blocks over 2 x 3 nodes with pins along their long sides.
  const int bx = WrapLattice(cx / 4, n / 4), by = WrapLattice(cy / 4, n / 4);
  if (Hash(bx, by, 34) < 0.3) {
    const double lx = x - std::floor(x / 4) * 4, ly = y - std::floor(y / 4) * 4;
    if (lx > 0.9 && lx < 3.1 && ly > 0.6 && ly < 3.4) h = 1.0 - 0.5 * SmoothStep(0.15, 0.0, std::min({lx - 0.9, 3.1 - lx, ly - 0.6, 3.4 - ly}));
    else if (lx > 0.6 && lx < 3.4 && ly > 0.8 && ly < 3.2 && Frac(ly * 2) < 0.45) h = std::max(h, 0.8);
  }
  return h;
}

// A woven cloth: threads per tile, `twill` shifts the crossings by one each
// row, `loose` widens the gaps, `hairs` roughens the threads.
double Weave(double u, double v, int threads, bool twill, double loose, double hairs, uint32_t seed) {
  const double x = u * threads, y = v * threads;
  const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  const double wobble = 0.08 * loose;
  const double fx = Frac(x + wobble * (TileFbm(u, v, 2, 8, seed, 2) - 0.5) * 4);
  const double fy = Frac(y + wobble * (TileFbm(u, v, 8, 2, seed + 1, 2) - 0.5) * 4);
  const double width = 0.9 - 0.3 * loose;
  auto across = [&](double t) { return Cylinder(Clamp01((t - 0.5) / width + 0.5)); };
  double warpZ, weftZ;
  if (twill) {
    warpZ = 0.5 * std::cos(kPi / 2 * (y + i - 1));
    weftZ = -0.5 * std::cos(kPi / 2 * (x + j + 1 - 2));
  } else {
    warpZ = 0.5 * std::cos(kPi * (y - 0.5 + i));
    weftZ = -0.5 * std::cos(kPi * (x - 0.5 + j));
  }
  const double fibreU = TileFbm(u, v, threads * 4, 2, seed + 2, 2), fibreV = TileFbm(u, v, 2, threads * 4, seed + 3, 2);
  const double warp = warpZ + 0.8 * across(fx) + hairs * (fibreV - 0.5) - (across(fx) > 0 ? 0 : 2);
  const double weft = weftZ + 0.8 * across(fy) + hairs * (fibreU - 0.5) - (across(fy) > 0 ? 0 : 2);
  return std::max(std::max(warp, weft), -1.2);
}

// Feathers in overlapping rows, each with its shaft and slanted barbs; the
// tips of a row cover the roots of the next one down.
double Feathers(double u, double v) {
  const int columns = 6, rows = 6;
  const double reach = 1.9;  // a feather's length, in rows
  const int row0 = static_cast<int>(std::floor(v * rows));
  for (int r = row0 - 2; r <= row0; ++r) {
    const double t = (v * rows - r) / reach;  // along from the root, 0 .. 1
    if (t <= 0 || t >= 1) continue;
    const double shift = (WrapLattice(r, rows) % 2) ? 0.5 : 0.0;
    // The feather of this row whose shaft is nearest.
    const double along = u * columns - 0.5 - shift;
    const int c = static_cast<int>(std::lround(along));
    const double s = (along - c) / 0.62;  // across, -1 .. 1 at the widest
    const double halfWidth = std::sin(kPi * std::pow(t, 0.7)) * (1 - 0.3 * t);
    if (std::abs(s) >= halfWidth) continue;
    const double edge = std::abs(s) / halfWidth;
    const double shaft = std::exp(-std::pow(s / 0.04, 2)) * (1 - t);
    const double barbs = 0.5 + 0.5 * std::cos(2 * kPi * (t * 26 + std::abs(s) * 6));
    const double split = Hash(WrapLattice(c, columns), WrapLattice(r, rows), 41);
    const double gap = std::abs(s - (split - 0.5) * halfWidth) < 0.025 && t > 0.3 ? -0.25 : 0.0;
    return 0.3 + 0.4 * (1 - edge * edge) + 0.16 * barbs * (1 - 0.5 * edge) + 0.4 * shaft + gap - 0.25 * t;
  }
  return 0.0;
}

// Bare footprints on sand: tracks of left and right feet.
double Footprints(double u, double v) {
  double h = 0.55 + 0.12 * TileFbm(u, v, 8, 8, 51, 4) + 0.05 * std::sin(2 * kPi * (u * 9 + 3 * v + TileFbm(u, v, 4, 4, 52, 2)));
  struct TTrack {
    double x0, y0;  // start
    int dx, dy;     // whole tiles crossed per track
    int steps;
  };
  const TTrack tracks[] = {{0.15, 0.0, 0, 1, 5}, {0.6, 0.3, 1, 1, 7}};
  for (const TTrack& tr : tracks) {
    const double len = std::hypot(tr.dx, tr.dy);
    const double ax = tr.dx / len, ay = tr.dy / len;  // walking direction
    for (int k = 0; k < tr.steps; ++k) {
      const double t = (k + 0.5) / tr.steps;
      const double side = k % 2 ? 1 : -1;
      const double cx = tr.x0 + tr.dx * t - ay * side * 0.03, cy = tr.y0 + tr.dy * t + ax * side * 0.03;
      // The sample in the foot's frame: along the walk (toes ahead) and across.
      const double px = Wrap(u - cx), py = Wrap(v - cy);
      const double along = (px * ax + py * ay) / 0.075, across = (-px * ay + py * ax) / 0.075 * side;
      if (std::abs(along) > 1.6 || std::abs(across) > 1.2) continue;
      auto ellipse = [&](double ex, double ey, double rx, double ry) {
        const double d = std::pow((along - ex) / rx, 2) + std::pow((across - ey) / ry, 2);
        return d;
      };
      double d = std::min({ellipse(-0.55, 0.0, 0.42, 0.32), ellipse(0.3, -0.08, 0.55, 0.42),
                           ellipse(-0.1, -0.15, 0.6, 0.22)});
      const double toes[5][3] = {{1.0, -0.25, 0.16}, {0.98, 0.02, 0.11}, {0.92, 0.2, 0.1}, {0.84, 0.36, 0.09},
                                 {0.74, 0.5, 0.08}};
      for (const auto& toe : toes) d = std::min(d, ellipse(toe[0], toe[1], toe[2], toe[2]));
      // A soft hollow with a rim of pushed-up sand.
      h -= 0.3 * SmoothStep(1.05, 0.5, d);
      h += 0.12 * SmoothStep(1.7, 1.15, d) * SmoothStep(0.8, 1.1, d);
    }
  }
  return h;
}

// Frost: fine crystals and grain.
double Frost(double u, double v, int cells, int grain) {
  const TCellHit c = Cells(u, v, cells, cells, 61);
  const double facet = Hash(static_cast<int>(c.id), 2, 62) * 0.5 + 0.5 * (c.dx * 0.7 + c.dy * 0.3);
  return 0.45 * facet + 0.35 * (c.f2 - c.f1) + 0.4 * TileFbm(u, v, grain, grain, 63, 3);
}

// Raised squares with bevelled edges: n x n per tile.
double Pillows(double u, double v, int n, double groove, double bevel, uint32_t seed, double tilt = 0) {
  const double x = u * n, y = v * n;
  const double fx = Frac(x), fy = Frac(y);
  const double d = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
  const int i = WrapLattice(static_cast<int>(std::floor(x)), n), j = WrapLattice(static_cast<int>(std::floor(y)), n);
  const double plane = tilt * ((Hash(i, j, seed) - 0.5) * (fx - 0.5) + (Hash(i, j, seed + 1) - 0.5) * (fy - 0.5));
  return SmoothStep(groove, groove + bevel, d) * (1 + plane);
}

// Long thin ridges along wavy rows.
double WavyLines(double u, double v, int lines, double wave, double sharp, uint32_t seed) {
  const double f = Frac(v * lines + wave * (TileFbm(u, v, 3, 2, seed, 3) - 0.5) * 4);
  const double thick = 0.35 + 0.3 * TileFbm(u, v, 4, lines / 2, seed + 1, 2);
  return std::pow(Cylinder(Clamp01((f - 0.5) / thick + 0.5)), sharp) + 0.08 * TileFbm(u, v, 64, 64, seed + 2, 2);
}

// Ridged mountains.
double Mountains(double u, double v) {
  double sum = 0, amp = 0.5;
  int p = 6;
  for (int o = 0; o < 6; ++o) {
    const double n = 1 - std::abs(2 * TileNoise(u * p, v * p, p, p, 71 + o) - 1);
    sum += amp * n * n;
    amp *= 0.7;
    p *= 2;
  }
  return sum;
}

// Rust flakes: layered plateaus with lifted rims and pitted grain.
double RustFlakes(double u, double v) {
  double h = 0.2 * TileFbm(u, v, 32, 32, 81, 3);
  for (int k = 0; k < 3; ++k) {
    const double n = TileFbm(u, v, 6 + 3 * k, 6 + 3 * k, 82 + k, 5);
    const double t = 0.52 + 0.04 * k;
    h += 0.3 * SmoothStep(t - 0.005, t + 0.005, n) + 0.15 * SmoothStep(t - 0.03, t, n) * SmoothStep(t + 0.03, t, n);
  }
  return h - 0.15 * SmoothStep(0.7, 0.8, TileFbm(u, v, 48, 48, 86, 2));
}

// Snake skin: rounded diamond scales in offset rows, each lying over the
// front of the next one down, domed, with a keel along its middle.
double SnakeSkin(double u, double v) {
  const int columns = 10, rows = 14;
  const int row0 = static_cast<int>(std::floor(v * rows));
  for (int r = row0 - 2; r <= row0 + 1; ++r) {
    const double shift = (WrapLattice(r, rows) % 2) ? 0.5 : 0.0;
    const double along = u * columns - 0.5 - shift;
    const int c = static_cast<int>(std::lround(along));
    const double s = (along - c) / 0.62;           // across, -1 .. 1
    const double t = (v * rows - r - 0.5) / 1.05;  // along, -1 .. 1, the tip at +1
    const double d = std::pow(std::abs(s), 1.6) + std::pow(std::abs(t), 1.6);
    if (d >= 1) continue;
    const double rim = SmoothStep(1.0, 0.8, d);
    const double dome = 1 - 0.6 * d;
    const double keel = 0.25 * std::exp(-std::pow(s / 0.08, 2)) * (1 - std::abs(t));
    const double grain = 0.06 * Hash(WrapLattice(c, columns), WrapLattice(r, rows), 93);
    return 0.25 + rim * (0.55 * dome + 0.2 * (t + 1) / 2 + keel + grain);
  }
  return 0.2;
}

// Strands: bundles of thin fibres along flowing curves, crossing.
double Strands(double u, double v) {
  double h = 0;
  const int counts[] = {41, 67, 29};
  for (int k = 0; k < 3; ++k) {
    const double warp = TileFbm(u, v, 2, 2, 101 + k, 3);
    const double phase = k == 1 ? u + 0.25 * warp : v + 0.3 * (warp - 0.5) + 0.1 * std::sin(2 * kPi * u);
    const double f = Frac(phase * counts[k] + 2 * TileFbm(u, v, 4, 4, 111 + k, 2));
    const double fibre = std::pow(Cylinder(f), 4) * (0.6 + 0.4 * TileFbm(u, v, 8, 8, 121 + k, 2));
    h = std::max(h, fibre * (k == 1 ? 0.8 : 1.0));
  }
  return h;
}

// Stucco: trowelled blobs with soft plateaus over fine grain.
double Stucco(double u, double v) {
  const double blobs = TileFbm(u, v, 10, 10, 131, 4);
  return 0.5 * SmoothStep(0.42, 0.58, blobs) + 0.3 * SmoothStep(0.3, 0.7, TileFbm(u, v, 20, 20, 132, 3)) +
         0.25 * TileFbm(u, v, 64, 64, 133, 2);
}

struct TPicture {
  std::string name;
  TBitmap32 picture;
};

std::vector<TPicture> Overlays() {
  std::vector<TPicture> p;
  p.push_back({"emboss0002.jpg", Render(256, Brick)});
  p.push_back({"Puzzle.jpg", Puzzle(512)});
  p.push_back({"emboss0003.jpg", Render(256, Bark, 0.7, 0.2, 1.0)});
  p.push_back({"emboss0004.jpg", Render(256, Electronic, 1.0, 0.45, 1.0)});
  p.push_back({"emboss0005.jpg", Render(256, [](double u, double v) { return Weave(u, v, 24, false, 0.1, 0.3, 141); })});
  p.push_back({"emboss006.jpg", Render(256, [](double u, double v) { return WavyLines(u, v, 16, 0.02, 1.5, 151); })});
  p.push_back({"emboss009.jpg", Render(256, [](double u, double v) {
                 const double f = Frac((u + v) * 12 + 0.4 * TileFbm(u, v, 4, 4, 152, 3));
                 return std::pow(Cylinder(f), 0.7) + 0.1 * TileFbm(u, v, 32, 32, 153, 2);
               })});
  p.push_back({"emboss010.jpg", Render(256, [](double u, double v) { return Weave(u, v, 14, false, 0.25, 0.4, 161); })});
  p.push_back({"emboss011.jpg", Render(256, [](double u, double v) { return Weave(u, v, 10, false, 0.9, 0.8, 171); })});
  p.push_back({"emboss012.jpg", Render(256, [](double u, double v) { return Weave(u, v, 20, true, 0.2, 0.35, 181); })});
  p.push_back({"Feathers.jpg", Render(512, Feathers)});
  p.push_back({"Footprints.jpg", Render(512, Footprints, 1.0, 0.3, 1.0)});
  p.push_back({"Frosted Glass.jpg", Render(512, [](double u, double v) { return Frost(u, v, 96, 96); }, 1.0, 0.35, 1.0)});
  p.push_back({"Glass007.jpg", Render(256, [](double u, double v) { return Pillows(u, v, 4, 0.02, 0.06, 191); })});
  p.push_back({"Lines.jpg", Render(512, [](double u, double v) { return WavyLines(u, v, 48, 0.05, 1.0, 201); })});
  p.push_back({"Mountains 1.jpg", Render(512, Mountains, 1.0, 0.5, 1.0)});
  p.push_back({"Rust Flakes.jpg", Render(512, RustFlakes, 1.0, 0.35, 1.0)});
  p.push_back({"Snake Skin.jpg", Render(512, SnakeSkin)});
  p.push_back({"Strands 1.jpg", Render(512, Strands, 1.0, 0.3, 1.0)});
  p.push_back({"Stucco 2.jpg", Render(512, Stucco, 1.0, 0.6, 1.0)});
  return p;
}

// ---------------------------------------------------------------- glass

double Ripples(double u, double v) {
  const double d = std::hypot(Wrap(u - 0.5), Wrap(v - 0.5));
  const double d2 = std::hypot(Wrap(u - 0.1), Wrap(v - 0.15));
  return std::cos(2 * kPi * 9 * d) * (1 - d) + 0.6 * std::cos(2 * kPi * 13 * d2) * (1 - d2);
}

double Bubbles(double u, double v, int n, double minR, double maxR, uint32_t seed, double stretch = 1) {
  double h = 0;
  const double x = u * n, y = v * n;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j, wx = WrapLattice(gx, n), wy = WrapLattice(gy, n);
      const double px = gx + 0.2 + 0.6 * Hash(wx, wy, seed), py = gy + 0.2 + 0.6 * Hash(wx, wy, seed + 1);
      const double r = minR + (maxR - minR) * Hash(wx, wy, seed + 2);
      const double d = std::hypot(x - px, (y - py) / stretch) / r;
      if (d < 1) h = std::max(h, r * std::sqrt(1 - d * d));
    }
  return h;
}

std::vector<TPicture> GlassMaps(const TBitmap32& grid) {
  std::vector<TField> f = {
      Ripples,                                                                          // 002 ripples
      [](double u, double v) {                                                          // 003 glass blocks
        const double fx = Frac(u * 4) - 0.5, fy = Frac(v * 4) - 0.5;
        return Pillows(u, v, 4, 0.03, 0.12, 301) * (1 - 0.8 * (fx * fx + fy * fy));
      },
      [](double u, double v) { return Frost(u, v, 40, 48); },                          // 004 frosted
      [](double u, double v) {                                                          // 005 waves
        return std::sin(2 * kPi * (v * 6 + 0.6 * TileFbm(u, v, 3, 3, 311, 3)));
      },
      [](double u, double v) { return Pillows(u, v, 8, 0.02, 0.05, 321, 2.5); },       // 006 tilted tiles
      nullptr,                                                                          // 007 grid
      [](double u, double v) {                                                          // 008 honeycomb
        const TCellHit c = Cells(u, v, 8, 10, 331, 0.0, true);
        return SmoothStep(0.0, 0.25, c.f2 - c.f1) * (1 - 0.6 * c.f1 * c.f1);
      },
      [](double u, double v) { return Bubbles(u, v, 8, 0.2, 0.5, 341); },              // 009 bubbles
      [](double u, double) { return Cylinder(Frac(u * 12)); },                       // 010 reeded
      [](double u, double v) {                                                          // 011 diagonal waves
        return std::sin(2 * kPi * (3 * u + 5 * v + 0.4 * TileFbm(u, v, 2, 2, 351, 3)));
      },
      [](double u, double v) {                                                          // 012 cross ribs
        return std::max(Cylinder(Frac((u + v) * 8)), Cylinder(Frac((u - v) * 8)));
      },
      [](double u, double v) { return std::cos(2 * kPi * 8 * u) * std::cos(2 * kPi * 8 * v); },  // 013 dimples
      [](double u, double v) {                                                          // 014 crackle
        const TCellHit c = Cells(u, v, 10, 10, 361);
        const double plane = (Hash(static_cast<int>(c.id), 1, 362) - 0.5) * c.dx + (Hash(static_cast<int>(c.id), 2, 362) - 0.5) * c.dy;
        return 0.6 * plane + 0.4 * SmoothStep(0.0, 0.06, c.f2 - c.f1);
      },
      [](double u, double v) {                                                          // 015 swirls
        return std::sin(2 * kPi * (u * 2 + 2.5 * TileFbm(u, v, 3, 3, 371, 4)));
      },
      [](double u, double v) {                                                          // 016 rain drops
        return std::max(Bubbles(u, v, 12, 0.1, 0.35, 381, 1.4), 0.6 * Bubbles(u, v, 24, 0.08, 0.3, 382));
      },
      [](double u, double v) {                                                          // 017 prisms
        const double fx = std::abs(Frac(u * 8) - 0.5), fy = std::abs(Frac(v * 8) - 0.5);
        return 1 - (fx + fy);
      },
      [](double u, double v) {                                                          // 018 pebbles
        const TCellHit c = Cells(u, v, 6, 6, 391);
        return SmoothStep(0.0, 0.3, c.f2 - c.f1) * std::sqrt(std::max(0.0, 1 - c.f1 * c.f1 * 1.2));
      },
      [](double u, double v) { return TileFbm(u, v, 2, 48, 401, 4); },                 // 019 streaks
      [](double u, double v) { return Pillows(u, v, 16, 0.03, 0.12, 411); },           // 020 small squares
      [](double u, double v) { return TileFbm(u, v, 3, 3, 421, 3); },                  // 021 wavy glass
      [](double u, double v) {                                                          // 022 lenses
        const double fx = Frac(u * 6) - 0.5, fy = Frac(v * 6) - 0.5;
        return std::sqrt(std::max(0.0, 0.25 - fx * fx - fy * fy));
      },
  };
  std::vector<TPicture> p;
  for (size_t k = 0; k < f.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Glass%03d.jpg", static_cast<int>(k) + 2);
    p.push_back({name, f[k] ? Render(256, f[k]) : grid});
  }
  return p;
}

// ---------------------------------------------------------------- halftone screens

enum class TSpot { Dot, Line, Cross, Diamond, Square, Ellipse, Ring };

struct TScreen {
  TSpot spot;
  int p, q;  // the cell's first side runs along (p, q)
  int s;     // pixels per unit of (p, q)
};

// A threshold screen: each pixel's grey is its rank in the cell's order of
// turning white (the pixels farthest from the dot's heart first).
TBitmap32 Screen(const TScreen& sc) {
  const int m = sc.p * sc.p + sc.q * sc.q;
  const int period = sc.s * m;
  const int copies = std::max(1, (48 + period - 1) / period);
  const int size = period * copies;
  std::vector<double> key(static_cast<size_t>(period) * period);
  for (int y = 0; y < period; ++y)
    for (int x = 0; x < period; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double a = (cx * sc.p + cy * sc.q) / (sc.s * double(m)), b = (-cx * sc.q + cy * sc.p) / (sc.s * double(m));
      const double fx = Frac(a) - 0.5, fy = Frac(b) - 0.5;
      double k = 0;
      switch (sc.spot) {
        case TSpot::Dot: k = fx * fx + fy * fy; break;
        case TSpot::Line: k = std::abs(fy) + 1e-3 * std::abs(fx); break;
        case TSpot::Cross: k = std::min(std::abs(fx), std::abs(fy)) + 1e-3 * (fx * fx + fy * fy); break;
        case TSpot::Diamond: k = std::abs(fx) + std::abs(fy); break;
        case TSpot::Square: k = std::max(std::abs(fx), std::abs(fy)) + 1e-3 * (fx * fx + fy * fy); break;
        case TSpot::Ellipse: k = fx * fx + 2.4 * fy * fy; break;
        case TSpot::Ring: k = std::abs(std::hypot(fx, fy) - 0.28); break;
      }
      key[static_cast<size_t>(y) * period + x] = -k + 1e-9 * Hash(x, y, 7);
    }
  std::vector<size_t> order(key.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return key[i] < key[j]; });
  std::vector<uint8_t> grey(key.size());
  for (size_t r = 0; r < order.size(); ++r)
    grey[order[r]] = static_cast<uint8_t>(std::lround((r + 0.5) / order.size() * 255));
  TBitmap32 b(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b.SetPixel(x, y, Gray32(grey[static_cast<size_t>(y % period) * period + x % period]));
  return b;
}

std::vector<TPicture> HalftoneScreens() {
  const TScreen screens[] = {
      {TSpot::Dot, 1, 0, 4},     {TSpot::Dot, 1, 0, 6},      {TSpot::Dot, 1, 0, 8},      {TSpot::Dot, 1, 0, 12},
      {TSpot::Dot, 1, 0, 16},    {TSpot::Dot, 1, 0, 24},     {TSpot::Dot, 1, 1, 4},      {TSpot::Dot, 1, 1, 6},
      {TSpot::Dot, 1, 1, 10},    {TSpot::Dot, 3, 1, 3},      {TSpot::Dot, 2, 1, 4},      {TSpot::Line, 1, 0, 6},
      {TSpot::Line, 1, 0, 10},   {TSpot::Line, 0, 1, 8},     {TSpot::Line, 1, 1, 5},     {TSpot::Line, 1, 1, 8},
      {TSpot::Cross, 1, 0, 8},   {TSpot::Cross, 1, 1, 6},    {TSpot::Diamond, 1, 0, 8},  {TSpot::Diamond, 1, 0, 14},
      {TSpot::Square, 1, 0, 10}, {TSpot::Ellipse, 1, 0, 10}, {TSpot::Ring, 1, 0, 16},    {TSpot::Line, 2, 1, 3},
  };
  std::vector<TPicture> p;
  int n = 0;
  for (const TScreen& sc : screens) p.push_back({"Halftone" + std::to_string(++n) + ".jpg", Screen(sc)});
  return p;
}

// ---------------------------------------------------------------- writing and looking

TBitmap32 Write(const std::filesystem::path& folder, const TPicture& p) {
  const std::string jpeg = EncodeJpeg(p.picture, kJpegQuality, false, true);
  WriteFileAtomic(folder / p.name, jpeg);
  TBitmap32 shipped;
  DecodeJpeg(jpeg, shipped);
  return shipped;
}

// 2 x 2 copies of a picture: a seam shows as a cross in the middle.
TBitmap32 Tiled(const TBitmap32& b) {
  TBitmap32 t(b.Width() * 2, b.Height() * 2);
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) t.SetPixel(x, y, b.Pixel(x % b.Width(), y % b.Height()));
  return t;
}

TBitmap32 Sheet(const std::vector<TBitmap32>& pictures, int cell, int columns) {
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  TBitmap32 sheet(columns * cell, rows * cell);
  sheet.Clear(Color32(40, 60, 90));
  for (size_t i = 0; i < pictures.size(); ++i) {
    TBitmap32 p(pictures[i]);
    p.Resampler = TKernelResampler(TKernelKind::Lanczos);
    const int x = static_cast<int>(i % size_t(columns)) * cell + 2, y = static_cast<int>(i / size_t(columns)) * cell + 2;
    sheet.Draw(TRect{x, y, x + cell - 4, y + cell - 4}, p.BoundsRect(), p);
  }
  return sheet;
}

// The overlay as the gallery lays it with its default page values on a picture.
TBitmap32 Overlay(const TBitmap32& picture, const TBitmap32& texture, bool fine) {
  TCal& cal = Cal();
  cal.bmap.Assign(texture);
  ResizeLayerLanczos(cal.bmap, double(picture.Width()) / texture.Width(), double(picture.Height()) / texture.Height());
  cal.EdgeEmbossLess2(200, 135);
  TBitmap32 T(cal.bmap);
  cal.Spread(T, cal.bmap, fine ? 4 : 1, fine ? 4 : 1, 0, 0);
  cal.tBufr.Assign(cal.bmap);
  cal.bmap.Assign(picture);
  cal.MapTexture2(static_cast<float>(TextureLightCoeff(50, 100)));
  return cal.bmap;
}

void Look(const std::filesystem::path& root, const std::filesystem::path& look, const std::vector<TPicture>& overlays,
          const std::vector<TPicture>& glass, const std::vector<TPicture>& halftones) {
  std::vector<TBitmap32> tiled, applied, glassTiled, glassApplied, screens, screened;
  TBitmap32 picture;
  LoadPictureFile(root / "Data" / "Textures" / "Gradient.jpg", picture);
  TBitmap32 base(480, 320);
  picture.Resampler = TKernelResampler(TKernelKind::Lanczos);
  base.Draw(base.BoundsRect(), picture.BoundsRect(), picture);
  TCal cal;
  SetCal(&cal);
  for (const TPicture& p : overlays) {
    tiled.push_back(Tiled(p.picture));
    applied.push_back(Overlay(base, p.picture, IsFineGrainedTexture(p.name)));
  }
  // The displacement shows on lines: a grid over the picture.
  TBitmap32 lined(base);
  for (int y = 0; y < lined.Height(); ++y)
    for (int x = 0; x < lined.Width(); ++x)
      if (x % 24 < 3 || y % 24 < 3) lined.SetPixel(x, y, Gray32(250));
  for (const TPicture& p : glass) {
    glassTiled.push_back(Tiled(p.picture));
    TBitmap32 out(lined);
    DisplaceFilter(lined, out, p.picture, 2, 0.1f);
    glassApplied.push_back(out);
  }
  TBitmap32 ramp(256, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, y, Gray32(static_cast<uint8_t>(x)));
  for (const TPicture& p : halftones) {
    screens.push_back(Tiled(p.picture));
    TBitmap32 out(ramp);
    HalftoneFilter(ramp, out, p.picture, 0.1f, false, true);
    screened.push_back(out);
  }
  SetCal(nullptr);
  SaveBitmap32ToPng(look / "overlays.png", Sheet(tiled, 200, 5));
  SaveBitmap32ToPng(look / "overlays-applied.png", Sheet(applied, 240, 5));
  SaveBitmap32ToPng(look / "glass.png", Sheet(glassTiled, 160, 7));
  SaveBitmap32ToPng(look / "glass-applied.png", Sheet(glassApplied, 200, 7));
  SaveBitmap32ToPng(look / "halftones.png", Sheet(screens, 120, 8));
  SaveBitmap32ToPng(look / "halftones-applied.png", Sheet(screened, 200, 6));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_texture_reliefs <resources folder> [look folder]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1], look = argc > 2 ? argv[2] : "";
  try {
    const std::filesystem::path folder = root / "Data" / "Textures";
    std::filesystem::create_directories(folder);
    std::vector<TPicture> overlays = Overlays();
    const TBitmap32 grid = overlays[13].picture;
    std::vector<TPicture> glass = GlassMaps(grid);
    std::vector<TPicture> halftones = HalftoneScreens();
    uintmax_t bytes = 0;
    for (std::vector<TPicture>* set : {&overlays, &glass, &halftones})
      for (TPicture& p : *set) {
        p.picture = Write(folder, p);
        bytes += std::filesystem::file_size(folder / p.name);
        std::printf("%s\n", (folder / p.name).c_str());
      }
    std::printf("%ju bytes in all\n", bytes);
    if (!look.empty()) {
      std::filesystem::create_directories(look);
      Look(root, look, overlays, glass, halftones);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_texture_reliefs: %s\n", e.what());
    return 1;
  }
  return 0;
}
