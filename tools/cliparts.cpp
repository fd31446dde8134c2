// The cliparts and frames of the clipart and frame codes:
//
//   Data/Cliparts/<name>.cvx   the cliparts (kShippedCliparts): small pictures
//                              with alpha (leaves, stars, a heart, flowers, a
//                              drop, a shell, a snowflake, a butterfly, a
//                              bubble, a moon, a cloud), PNG scrambled with
//                              the program's .cvx key
//   Data/Textures/FrameNNN.jpg the frames and masks (kShippedFrames, but for
//                              Frame001.jpg, which qtx_start_pictures draws):
//                              grey pictures, white where a framed layer stays
//                              and black where it is cut away
//
//   qtx_cliparts <resources folder> [look folder]
//
// Each clipart is a few signed-distance shapes, filled with anti-aliased
// edges and shaded from formulas (light from the top left); the frames are
// shapes with soft or ragged rims. No random numbers are drawn, so every run
// writes the same files. With a look folder, a contact sheet of the cliparts
// (over a checker board and over a dark ground), one of the frames, a
// scatter of all cliparts made by code 995 itself and a picture framed by
// each frame go there as PNG files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "hosts/test_hosts.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "document/document.h"
#include "engine/scrambled_picture.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "procedural.h"
#include "textures/preset_store.h"
#include "textures/shipped_pictures.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

using namespace qtx;
using namespace qtx::assets;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kFrameSize = 512;
constexpr int kFrameJpegQuality = 92;

// ---------------------------------------------------------------- vectors

struct TV {
  double x, y;
};
TV operator+(TV a, TV b) { return {a.x + b.x, a.y + b.y}; }
TV operator-(TV a, TV b) { return {a.x - b.x, a.y - b.y}; }
TV operator*(TV a, double k) { return {a.x * k, a.y * k}; }
double Dot(TV a, TV b) { return a.x * b.x + a.y * b.y; }
double Len(TV a) { return std::hypot(a.x, a.y); }
TV Rot(TV p, double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}
double Mix(double a, double b, double t) { return a + (b - a) * t; }

// ---------------------------------------------------------------- colours

// Straight (not premultiplied) colour, channels 0 .. 1.
struct TC {
  double r, g, b, a = 1;
};
TC Mix(TC p, TC q, double t) { return {Mix(p.r, q.r, t), Mix(p.g, q.g, t), Mix(p.b, q.b, t), Mix(p.a, q.a, t)}; }
TC Hex(int rgb, double a = 1) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a}; }
TC Shade(TC c, double k) { return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0), std::clamp(c.b * k, 0.0, 1.0), c.a}; }
TC Alpha(TC c, double a) { return {c.r, c.g, c.b, c.a * a}; }

TC Hsv(double h, double s, double v, double a = 1) {
  h = (h - std::floor(h)) * 6;
  const int i = static_cast<int>(h) % 6;
  const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

// ---------------------------------------------------------------- shapes (signed distances, negative inside)

double Circle(TV p, TV c, double r) { return Len(p - c) - r; }

double Ellipse(TV p, TV c, double rx, double ry, double degrees = 0) {
  const TV q = Rot(p - c, -degrees);
  const double k = Len({q.x / rx, q.y / ry});
  return (k - 1) * std::min(rx, ry);
}

double Segment(TV p, TV a, TV b, double r) {
  const TV pa = p - a, ba = b - a;
  const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
  return Len(pa - ba * h) - r;
}

// A square of half side `half` with corners rounded by `radius`.
double RoundedBox(TV p, double half, double radius) {
  const TV q{std::abs(p.x) - half + radius, std::abs(p.y) - half + radius};
  return Len({std::max(q.x, 0.0), std::max(q.y, 0.0)}) + std::min(std::max(q.x, q.y), 0.0) - radius;
}

double Union(double a, double b) { return std::min(a, b); }
double Cut(double a, double b) { return std::max(a, -b); }
// A union with a rounded seam of width k.
double SmoothUnion(double a, double b, double k) {
  const double h = std::clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return Mix(b, a, h) - k * h * (1 - h);
}

// A five-pointed star of outer radius r, a point straight up (screen y down).
double Star5(TV p, double r, double rf) {
  p.y = -p.y;
  const TV k1{0.809016994375, -0.587785252292}, k2{-k1.x, k1.y};
  p.x = std::abs(p.x);
  p = p - k1 * (2 * std::max(Dot(k1, p), 0.0));
  p = p - k2 * (2 * std::max(Dot(k2, p), 0.0));
  p.x = std::abs(p.x);
  p.y -= r;
  const TV ba = TV{-k1.y, k1.x} * rf - TV{0, 1};
  const double h = std::clamp(Dot(p, ba) / Dot(ba, ba), 0.0, r);
  const double s = p.y * ba.x - p.x * ba.y;
  return Len(p - ba * h) * (s < 0 ? -1 : 1);
}

// A heart whose tip is at (0, 0) and whose lobes reach up to y = -1.
double Heart(TV p) {
  p = {std::abs(p.x), -p.y};
  if (p.y + p.x > 1) return Len(p - TV{0.25, 0.75}) - std::sqrt(2.0) / 4;
  const double a = Dot(p - TV{0, 1}, p - TV{0, 1});
  const double m = 0.5 * std::max(p.x + p.y, 0.0);
  const double b = Dot(p - TV{m, m}, p - TV{m, m});
  return std::sqrt(std::min(a, b)) * (p.x - p.y < 0 ? -1 : 1);
}

// A pointed oval (two circle arcs of radius r, centres d apart from the axis), tips up and down.
double Vesica(TV p, double r, double d) {
  p = {std::abs(p.x), std::abs(p.y)};
  const double b = std::sqrt(r * r - d * d);
  return (p.y - b) * d > p.x * b ? Len(p - TV{0, b}) : Len(p - TV{-d, 0}) - r;
}

// A circle of radius r1 at (0, 0) narrowing to one of r2 at height h above it (screen y down).
double Drop(TV p, double r1, double r2, double h) {
  p = {std::abs(p.x), -p.y};
  const double b = (r1 - r2) / h, a = std::sqrt(1 - b * b);
  const double k = Dot(p, {-b, a});
  if (k < 0) return Len(p) - r1;
  if (k > a * h) return Len(p - TV{0, h}) - r2;
  return Dot(p, {a, b}) - r1;
}

// ---------------------------------------------------------------- canvas

// Premultiplied RGBA in doubles; shapes are laid over one another.
class TCanvas {
 public:
  TCanvas(int w, int h) : W(w), H(h), FPix(size_t(w) * size_t(h), TC{0, 0, 0, 0}) {}

  // Shape space: (0, 0) at the centre, one unit = half the shorter side (less a margin).
  TV ToShape(int x, int y) const {
    const double unit = Unit();
    return {(x + 0.5 - W / 2.0) / unit, (y + 0.5 - H / 2.0) / unit};
  }
  double Unit() const { return std::min(W, H) / 2.0 * 0.94; }

  // Lays the colour over every pixel by the shape's anti-aliased coverage.
  // `feather` widens the edge (in shape units) for soft shapes.
  void Fill(const std::function<double(TV)>& shape, const std::function<TC(TV, double)>& paint,
            double feather = 0) {
    const double unit = Unit();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const TV p = ToShape(x, y);
        const double d = shape(p);
        const double edge = 0.5 / unit + feather;
        if (d > edge) continue;
        const double cover = std::clamp(0.5 - d / (2 * edge), 0.0, 1.0);
        Over(x, y, paint(p, d), cover);
      }
  }

  void Over(int x, int y, TC c, double cover) {
    TC& b = FPix[size_t(y) * size_t(W) + size_t(x)];
    const double a = std::clamp(c.a * cover, 0.0, 1.0);
    b = {c.r * a + b.r * (1 - a), c.g * a + b.g * (1 - a), c.b * a + b.b * (1 - a), a + b.a * (1 - a)};
  }

  // The picture with straight alpha. Clear pixels take the colour of the
  // picture next to them, so a clip scaled or turned by a kernel gets no
  // dark fringe from the black of "nothing".
  TBitmap32 Picture() const {
    std::vector<TC> straight(FPix.size());
    for (size_t i = 0; i < FPix.size(); ++i) {
      const TC& c = FPix[i];
      straight[i] = c.a > 0 ? TC{c.r / c.a, c.g / c.a, c.b / c.a, c.a} : TC{0, 0, 0, 0};
    }
    std::vector<double> weight(FPix.size());
    for (size_t i = 0; i < FPix.size(); ++i) weight[i] = FPix[i].a;
    for (int pass = 0; pass < 6; ++pass) {
      std::vector<TC> next = straight;
      std::vector<double> nextWeight = weight;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const size_t i = size_t(y) * size_t(W) + size_t(x);
          if (weight[i] > 0) continue;
          TC sum{0, 0, 0, 0};
          double total = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
              const size_t j = size_t(ny) * size_t(W) + size_t(nx);
              sum = {sum.r + straight[j].r * weight[j], sum.g + straight[j].g * weight[j],
                     sum.b + straight[j].b * weight[j], 0};
              total += weight[j];
            }
          if (total <= 0) continue;
          next[i] = {sum.r / total, sum.g / total, sum.b / total, 0};
          nextWeight[i] = total / 9 * 0.5;
        }
      straight.swap(next);
      weight.swap(nextWeight);
    }
    TBitmap32 out(W, H);
    const auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0)); };
    for (size_t i = 0; i < FPix.size(); ++i) {
      const TC& c = straight[i];
      out.Bits()[i] = Color32(byte(c.r), byte(c.g), byte(c.b), byte(FPix[i].a));
    }
    return out;
  }

  const int W, H;

 private:
  std::vector<TC> FPix;
};

// Brightness of a surface turned toward `normal` (screen y down), lit from the top left.
double Light(TV normal) {
  const TV l{-0.6, -0.8};
  const double n = Len(normal);
  return n > 0 ? Dot(normal * (1 / n), l) : 0;
}

// The outward direction of a shape at p (its distance's gradient).
TV Gradient(const std::function<double(TV)>& shape, TV p) {
  const double e = 1e-3;
  return {shape(p + TV{e, 0}) - shape(p - TV{e, 0}), shape(p + TV{0, e}) - shape(p - TV{0, e})};
}

// A dome over a shape: rims lean outward, the middle faces the viewer.
// `depth` is how far in from the rim the dome rises (shape units).
double DomeLight(const std::function<double(TV)>& shape, TV p, double d, double depth) {
  const double rim = std::clamp(1 + d / depth, 0.0, 1.0);  // 1 at the edge, 0 inside
  return Light(Gradient(shape, p)) * rim;
}

// ---------------------------------------------------------------- the cliparts

TBitmap32 Leaf(int w, int h, bool autumn) {
  TCanvas c(w, h);
  const double tilt = autumn ? -25 : 32;
  const double size = autumn ? 1.0 : 1.25;
  auto local = [&](TV p) { return Rot(p, -tilt) * (1 / size); };
  const std::function<double(TV)> blade = [&](TV p) {
    const TV q = local(p);
    double d = Vesica(q, 1.0, autumn ? 0.48 : 0.6);
    if (autumn) {
      // Teeth along the rim.
      const double a = std::atan2(q.y, std::abs(q.x));
      d += 0.035 * std::abs(std::sin(a * 9)) - 0.02;
    }
    return d * size;
  };
  const TC light = autumn ? Hex(0xF6B73C) : Hex(0x9BD45A), dark = autumn ? Hex(0xC8361C) : Hex(0x2F7A2A);
  const TC vein = autumn ? Hex(0xFFE08A) : Hex(0xD8F0A0);
  // The stalk first, under the blade.
  const TV stalkA = Rot(TV{0, 0.7} * size, tilt), stalkB = Rot(TV{0.06, 1.0} * size, tilt);
  c.Fill([&](TV p) { return Segment(p, stalkA, stalkB, 0.035); },
         [&](TV, double) { return autumn ? Hex(0x7A3B12) : Hex(0x4E6B22); });
  c.Fill(blade, [&](TV p, double d) {
    const TV q = local(p);
    // Colour runs from the stalk to the tip and from the rib outward; the
    // half toward the light is lighter.
    const double along = std::clamp((q.y + 0.8) / 1.6, 0.0, 1.0);
    TC col = Mix(light, dark, 0.25 + 0.5 * along + 0.25 * std::abs(q.x) / 0.4);
    if (autumn) col = Mix(col, Hex(0x8E1B10), 0.5 * SmoothStep(0.55, 0.85, Fbm(q.x * 3 + 4, q.y * 3 + 1, 7, 3)));
    col = Shade(col, q.x < 0 ? 1.08 : 0.9);
    // Rib and side veins, fading toward the rim.
    const double rib = SmoothStep(0.03, 0.008, std::abs(q.x)) * SmoothStep(0.82, 0.6, std::abs(q.y));
    const double t = (q.y + std::abs(q.x) * 1.1) / 0.2;
    const double side = SmoothStep(0.1, 0.02, std::abs(t - std::round(t)) * 0.2) * SmoothStep(0.0, 0.05, std::abs(q.x)) *
                        SmoothStep(-0.02, -0.12, d);
    col = Mix(col, vein, std::max(rib * 0.9, side * 0.55));
    // A darker rim.
    col = Mix(col, Shade(dark, 0.7), SmoothStep(-0.05, 0.0, d) * 0.6);
    return col;
  });
  return c.Picture();
}

TBitmap32 GoldStar() {
  TCanvas c(128, 128);
  const auto shape = [](TV p) { return Star5(p + TV{0, 0.06}, 1.0, 0.45); };
  c.Fill(shape, [&](TV p, double d) {
    const TV q = p + TV{0, 0.06};
    // Each arm is two facets meeting along its axis.
    const double a = std::atan2(q.x, -q.y);  // 0 for the top point, clockwise
    const double arm = std::round(a / (2 * kPi / 5)) * (2 * kPi / 5);
    const TV axis{std::sin(arm), -std::cos(arm)};
    const TV across{-axis.y, axis.x};
    // The ridge along the axis is a soft crease a pixel or two wide.
    const double side = std::clamp(Dot(q, across) / 0.025, -1.0, 1.0);
    const double facet = Mix(Light(axis * 0.45 - across), Light(axis * 0.45 + across), (side + 1) / 2);
    TC col = Shade(Hex(0xF5C02A), 0.82 + 0.42 * facet);
    col = Mix(col, Hex(0xFFF6C8), SmoothStep(0.2, 0.05, Len(q)) * 0.5);
    return Mix(col, Hex(0xA8660C), SmoothStep(-0.05, 0.0, d) * 0.8);
  });
  return c.Picture();
}

TBitmap32 Sparkle() {
  TCanvas c(128, 128);
  // A soft halo, then a four-pointed star with a white core.
  c.Fill([](TV p) { return Circle(p, {0, 0}, 0.55); },
         [](TV p, double) { return Alpha(Hex(0xBFE4FF), 0.55 * SmoothStep(0.55, 0.0, Len(p))); }, 0.3);
  const auto star = [](TV p) {
    const double k = std::pow(std::abs(p.x), 0.55) + std::pow(std::abs(p.y), 0.55);
    return (k - 1.0) * 0.5;
  };
  const auto diagonal = [](TV p) {
    const TV q = Rot(p, 45);
    const double k = std::pow(std::abs(q.x), 0.55) + std::pow(std::abs(q.y), 0.55);
    return (k - 0.62) * 0.5;
  };
  c.Fill(diagonal, [](TV p, double) { return Mix(Hex(0xFFFFFF), Hex(0x8CCBFF), SmoothStep(0.0, 0.35, Len(p))); }, 0.01);
  c.Fill(star, [](TV p, double) { return Mix(Hex(0xFFFFFF), Hex(0x5FA8F0), SmoothStep(0.05, 0.8, Len(p))); }, 0.01);
  return c.Picture();
}

TBitmap32 GlossyHeart() {
  TCanvas c(128, 128);
  const auto shape = [](TV p) { return Heart((p - TV{0, 0.9}) * (1 / 1.65)) * 1.65; };
  c.Fill(shape, [&](TV p, double d) {
    TC col = Mix(Hex(0xFF5A6E), Hex(0xA8102A), SmoothStep(-0.9, 0.9, p.x * 0.6 + p.y * 0.8));
    col = Shade(col, 1 + 0.25 * DomeLight(shape, p, d, 0.35));
    return Mix(col, Hex(0x6E0818), SmoothStep(-0.04, 0.0, d) * 0.7);
  });
  // The gloss on the left lobe.
  c.Fill([](TV p) { return Ellipse(p, {-0.52, -0.5}, 0.24, 0.12, -40); },
         [](TV, double) { return Hex(0xFFFFFF, 0.7); }, 0.06);
  return c.Picture();
}

TBitmap32 Daisy() {
  TCanvas c(128, 128);
  constexpr int kPetals = 14;
  const auto petal = [](TV p) {
    const double a = std::atan2(p.y, p.x);
    const double step = 2 * kPi / kPetals;
    const double k = std::round(a / step) * step;
    const TV q = Rot(p, -k * 180 / kPi);
    return Ellipse(q, {0.58, 0}, 0.42, 0.12);
  };
  c.Fill(petal, [&](TV p, double d) {
    const double r = Len(p);
    TC col = Mix(Hex(0xD9D2EE), Hex(0xFFFFFF), SmoothStep(0.2, 0.6, r));
    col = Shade(col, 1 + 0.12 * DomeLight(petal, p, d, 0.08));
    return Mix(col, Hex(0xA79CC4), SmoothStep(-0.02, 0.0, d) * 0.7);
  });
  const auto heart = [](TV p) { return Circle(p, {0, 0}, 0.27); };
  c.Fill(heart, [&](TV p, double d) {
    TC col = Mix(Hex(0xFFD23A), Hex(0xE08A0E), SmoothStep(0.0, 0.27, Len(p - TV{-0.06, -0.06})));
    // Florets.
    const double n = Noise(p.x * 24 + 3, p.y * 24 + 3, 11);
    col = Shade(col, 0.88 + 0.25 * n);
    return Mix(col, Hex(0x9A5406), SmoothStep(-0.03, 0.0, d) * 0.8);
  });
  return c.Picture();
}

TBitmap32 Blossom() {
  TCanvas c(128, 128);
  const auto petals = [](TV p) {
    const double a = std::atan2(p.x, -p.y);
    const double step = 2 * kPi / 5;
    const double k = std::round(a / step) * step;
    const TV q = Rot(p, -k * 180 / kPi);  // this petal points up
    const double body = Circle(q, {0, -0.55}, 0.42);
    const double notch = Circle(q, {0, -1.07}, 0.13);
    return SmoothUnion(Cut(body, notch), Circle(q, {0, 0}, 0.3), 0.05);
  };
  c.Fill(petals, [&](TV p, double d) {
    const double r = Len(p);
    TC col = Mix(Hex(0xFFF0F4), Hex(0xF58AB0), SmoothStep(0.15, 0.95, r));
    // Fine veins from the middle.
    const double a = std::atan2(p.y, p.x);
    col = Shade(col, 1 - 0.05 * SmoothStep(0.6, 1.0, std::abs(std::sin(a * 20))) * SmoothStep(0.2, 0.5, r));
    col = Shade(col, 1 + 0.1 * DomeLight(petals, p, d, 0.12));
    return Mix(col, Hex(0xD0507C), SmoothStep(-0.025, 0.0, d) * 0.7);
  });
  c.Fill([](TV p) { return Circle(p, {0, 0}, 0.13); }, [](TV, double) { return Hex(0xF7D65A); });
  for (int i = 0; i < 10; ++i) {
    const double a = i * 2 * kPi / 10 + 0.3;
    const TV tip{0.24 * std::cos(a), 0.24 * std::sin(a)};
    c.Fill([&](TV p) { return Segment(p, tip * 0.4, tip, 0.012); }, [](TV, double) { return Hex(0xE07A9A); });
    c.Fill([&](TV p) { return Circle(p, tip, 0.035); }, [](TV, double) { return Hex(0xF2B02E); });
  }
  return c.Picture();
}

TBitmap32 WaterDrop() {
  TCanvas c(96, 128);
  const auto shape = [](TV p) { return Drop(p - TV{0, 0.5}, 0.8, 0.03, 1.5); };
  c.Fill(shape, [&](TV p, double d) {
    const double rim = SmoothStep(-0.25, 0.0, d);
    TC col = Mix(Hex(0x7CC4FF), Hex(0x1E64C8), SmoothStep(-0.6, 1.2, p.y + p.x * 0.4));
    col.a = 0.55 + 0.4 * rim;
    return Mix(col, Hex(0x0E3E8A, 0.95), SmoothStep(-0.035, 0.0, d) * 0.8);
  });
  // Light through the drop gathers at the bottom right; a gloss at the top left.
  c.Fill([](TV p) { return Cut(Circle(p, {0.07, 0.52}, 0.66), Circle(p, {-0.08, 0.37}, 0.64)); },
         [](TV, double) { return Hex(0xE8F6FF, 0.75); }, 0.04);
  c.Fill([](TV p) { return Ellipse(p, {-0.34, 0.1}, 0.11, 0.26, 20); }, [](TV, double) { return Hex(0xFFFFFF, 0.9); },
         0.03);
  return c.Picture();
}

TBitmap32 Shell() {
  TCanvas c(144, 120);
  const TV hinge{0, 0.8};
  constexpr int kRibs = 13;
  const double spread = 58 * kPi / 180;
  const auto fan = [&](TV p) {
    const TV q = p - hinge;
    const double r = Len(q), a = std::atan2(q.x, -q.y);
    const double edge = 1.52 + 0.045 * std::cos(a * kRibs / spread * kPi) - 0.1 * std::pow(a / spread, 2);
    const double dr = r - edge;
    const double da = (std::abs(a) - spread) * std::min(r, 1.0);
    return std::max(dr, da);
  };
  // The two ears at the hinge, under the fan.
  const auto ears = [&](TV p) { return RoundedBox({p.x / 1.9, (p.y - 0.72) / 0.9}, 0.2, 0.05) * 0.9; };
  c.Fill(ears, [&](TV p, double d) {
    TC col = Mix(Hex(0xD86A4A), Hex(0xF6B38E), SmoothStep(1.0, 0.6, p.y));
    col = Shade(col, 0.95 + 0.08 * std::sin(p.x * 40));
    return Mix(col, Hex(0x9A4028), SmoothStep(-0.03, 0.0, d) * 0.75);
  });
  c.Fill(fan, [&](TV p, double d) {
    const TV q = p - hinge;
    const double r = Len(q), a = std::atan2(q.x, -q.y);
    const double rib = std::cos(a * kRibs / spread * kPi);
    TC col = Mix(Hex(0xE9825E), Hex(0xFFE3C2), SmoothStep(0.2, 1.5, r));
    col = Shade(col, 0.9 + 0.14 * rib + 0.05 * std::sin(r * 38));
    col = Shade(col, 1 + 0.1 * Light({std::sin(a), -std::cos(a)}) * SmoothStep(0.4, 1.4, r));
    return Mix(col, Hex(0xA44A2E), SmoothStep(-0.03, 0.0, d) * 0.75);
  });
  return c.Picture();
}

TBitmap32 Snowflake() {
  TCanvas c(128, 128);
  const auto flake = [](TV p, double grow) {
    // Folded into one twelfth: an arm along +x with two pairs of branches.
    double a = std::atan2(p.y, p.x);
    const double step = kPi / 3;
    a = a - std::round(a / step) * step;
    const double r = Len(p);
    const TV q{r * std::cos(a), r * std::abs(std::sin(a))};
    double d = Segment(q, {0, 0}, {0.92, 0}, 0.055 + grow);
    d = Union(d, Segment(q, {0.38, 0}, TV{0.38, 0} + TV{0.5, 0.866} * 0.28, 0.04 + grow));
    d = Union(d, Segment(q, {0.62, 0}, TV{0.62, 0} + TV{0.5, 0.866} * 0.2, 0.035 + grow));
    d = Union(d, Circle(q, {0.92, 0}, 0.06 + grow));
    const double hex = Len(q) * std::cos(std::min(a, step - a) - step / 2);
    d = Union(d, std::max(hex - 0.2 - grow, -(hex - 0.12 + grow)));
    return d;
  };
  // A pale blue outline so the flake shows on white too.
  c.Fill([&](TV p) { return flake(p, 0.035); }, [](TV, double) { return Hex(0x5B8FD0, 0.75); }, 0.02);
  c.Fill([&](TV p) { return flake(p, 0.0); }, [](TV p, double) {
    return Mix(Hex(0xFFFFFF), Hex(0xCFE6FF), SmoothStep(0.0, 0.9, Len(p)));
  });
  return c.Picture();
}

TBitmap32 Butterfly() {
  TCanvas c(144, 112);
  const auto wings = [](TV p) {
    const TV q{std::abs(p.x), p.y};
    const double upper = Ellipse(q, {0.55, -0.3}, 0.6, 0.42, -28);
    const double lower = Ellipse(q, {0.42, 0.38}, 0.4, 0.3, 32);
    return SmoothUnion(upper, lower, 0.08);
  };
  c.Fill(wings, [&](TV p, double d) {
    const TV q{std::abs(p.x), p.y};
    const double r = Len(q - TV{0.05, 0});
    TC col = Mix(Hex(0x38E0F0), Hex(0x2948C8), SmoothStep(0.15, 0.9, r));
    col = Mix(col, Hex(0x5A1E9E), SmoothStep(0.7, 1.1, r) * 0.6);
    // A dark border with white dots, and dark veins.
    const double border = SmoothStep(-0.14, -0.11, d);
    col = Mix(col, Hex(0x14122A), border);
    const double a = std::atan2(q.y, q.x - 0.05);
    const double dots = SmoothStep(0.035, 0.02, std::abs(d + 0.065)) *
                        SmoothStep(0.55, 0.8, std::abs(std::sin(a * 9)));
    col = Mix(col, Hex(0xFFFFFF), dots);
    const double veins = SmoothStep(0.92, 1.0, std::abs(std::sin(a * 5 + 0.4))) * SmoothStep(0.25, 0.5, r) * (1 - border);
    return Mix(col, Hex(0x14122A), veins * 0.6);
  });
  const auto body = [](TV p) { return Segment(p, {0, -0.38}, {0, 0.52}, 0.065); };
  c.Fill(body, [&](TV p, double d) { return Shade(Hex(0x3A2A22), 1 + 0.6 * DomeLight(body, p, d, 0.06)); });
  c.Fill([](TV p) { return Circle(p, {0, -0.48}, 0.09); }, [](TV, double) { return Hex(0x2A1E18); });
  for (double side : {-1.0, 1.0}) {
    c.Fill([&](TV p) { return Segment(p, {0.03 * side, -0.52}, {0.3 * side, -0.95}, 0.012); },
           [](TV, double) { return Hex(0x2A1E18); });
    c.Fill([&](TV p) { return Circle(p, {0.3 * side, -0.95}, 0.035); }, [](TV, double) { return Hex(0x2A1E18); });
  }
  return c.Picture();
}

TBitmap32 Bubble() {
  TCanvas c(128, 128);
  const auto ball = [](TV p) { return Circle(p, {0, 0}, 0.98); };
  c.Fill(ball, [](TV p, double d) {
    const double a = std::atan2(p.y, p.x);
    const double rim = SmoothStep(-0.35, 0.0, d);
    TC col = Hsv(a / (2 * kPi) + 0.4 * Len(p), 0.45, 1.0);
    col.a = 0.12 + 0.6 * rim * rim;
    return col;
  });
  c.Fill([](TV p) { return Ellipse(p, {-0.42, -0.45}, 0.26, 0.14, -40); }, [](TV, double) { return Hex(0xFFFFFF, 0.85); },
         0.06);
  c.Fill([](TV p) { return Ellipse(p, {0.5, 0.55}, 0.1, 0.05, -40); }, [](TV, double) { return Hex(0xFFFFFF, 0.6); },
         0.04);
  return c.Picture();
}

TBitmap32 Crescent() {
  TCanvas c(128, 128);
  const auto moon = [](TV p) { return Cut(Circle(p, {0, 0}, 0.92), Circle(p, {0.42, -0.22}, 0.78)); };
  c.Fill(moon, [&](TV p, double d) {
    TC col = Mix(Hex(0xFFF4C4), Hex(0xE8C25A), SmoothStep(-0.9, 0.9, p.x * 0.3 + p.y * 0.7));
    // Craters.
    const double n = Fbm(p.x * 4 + 10, p.y * 4 + 10, 23, 4);
    col = Shade(col, 1 - 0.18 * SmoothStep(0.52, 0.7, n));
    col = Shade(col, 1 + 0.12 * DomeLight(moon, p, d, 0.2));
    return Mix(col, Hex(0xB8862A), SmoothStep(-0.03, 0.0, d) * 0.7);
  });
  return c.Picture();
}

TBitmap32 Cloud() {
  TCanvas c(160, 104);
  const auto shape = [](TV p) {
    double d = Circle(p, {-0.82, 0.22}, 0.36);
    d = SmoothUnion(d, Circle(p, {-0.3, -0.12}, 0.56), 0.1);
    d = SmoothUnion(d, Circle(p, {0.32, -0.25}, 0.52), 0.1);
    d = SmoothUnion(d, Circle(p, {0.85, 0.12}, 0.4), 0.1);
    d = SmoothUnion(d, Ellipse(p, {0.0, 0.42}, 1.1, 0.34), 0.12);
    return d;
  };
  c.Fill(shape, [&](TV p, double d) {
    TC col = Mix(Hex(0xFFFFFF), Hex(0xB9C8DC), SmoothStep(-0.2, 0.75, p.y));
    col = Shade(col, 1 + 0.06 * DomeLight(shape, p, d, 0.25));
    return Mix(col, Hex(0x8A9BB4), SmoothStep(-0.03, 0.0, d) * 0.6);
  });
  return c.Picture();
}

// The pictures by the names of kShippedCliparts, in its order.
std::vector<TBitmap32> MakeCliparts() {
  return {Leaf(112, 144, false), Leaf(128, 128, true), GoldStar(), Sparkle(),  GlossyHeart(),
          Daisy(),              Blossom(),           WaterDrop(), Shell(),   Snowflake(),
          Butterfly(),          Bubble(),            Crescent(),  Cloud()};
}

// ---------------------------------------------------------------- the frames

// A grey picture: white where `keep` is 1, black where 0.
TBitmap32 GreyPicture(int size, const std::function<double(TV)>& keep) {
  TBitmap32 b(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const TV p{(x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1};
      const double v = std::clamp(keep(p), 0.0, 1.0);
      b.SetPixel(x, y, Gray32(static_cast<uint8_t>(std::floor(v * 255 + 0.5))));
    }
  return b;
}

// Soft edge over `width` (picture units, the picture spanning -1 .. 1).
double Inside(double d, double width) { return SmoothStep(width / 2, -width / 2, d); }

std::vector<TBitmap32> MakeFrames() {
  const int s = kFrameSize;
  const double px = 2.0 / s;
  return {
      // Frame002: an oval vignette.
      GreyPicture(s, [](TV p) { return Inside(Ellipse(p, {0, 0}, 0.86, 0.78), 0.32); }),
      // Frame003: a heart.
      GreyPicture(s, [&](TV p) { return Inside(Heart((p - TV{0, 0.84}) * (1 / 1.55)) * 1.55, 3 * px); }),
      // Frame004: a star.
      GreyPicture(s, [&](TV p) { return Inside(Star5(p - TV{0, 0.06}, 0.95, 0.42), 3 * px); }),
      // Frame005: torn paper.
      GreyPicture(s, [&](TV p) {
        const double a = std::atan2(p.y, p.x);
        const double tear = 0.06 * (Fbm(std::cos(a) * 3 + 7, std::sin(a) * 3 + 7, 31, 5) - 0.5) +
                            0.025 * (Fbm(p.x * 40, p.y * 40, 32, 2) - 0.5);
        return Inside(RoundedBox(p, 0.86, 0.02) - tear, 2 * px);
      }),
      // Frame006: a postage stamp's perforated edge.
      GreyPicture(s, [&](TV p) {
        const double pitch = 0.1;
        double d = RoundedBox(p, 0.9, 0.0);
        d = Cut(d, Circle(p, {std::round(p.x / pitch) * pitch, p.y > 0 ? 0.9 : -0.9}, 0.032));
        d = Cut(d, Circle(p, {p.x > 0 ? 0.9 : -0.9, std::round(p.y / pitch) * pitch}, 0.032));
        return Inside(d, 2 * px);
      }),
      // Frame007: a round window.
      GreyPicture(s, [&](TV p) { return Inside(Circle(p, {0, 0}, 0.9), 2 * px); }),
      // Frame008: a rough brushed border.
      GreyPicture(s, [&](TV p) {
        const double n = Fbm(p.x * 5 + 1, p.y * 5 + 2, 41, 5);
        const double streak = Fbm(p.x * 1.5 + 3, p.y * 22 + 3, 42, 3) * 0.5 + Fbm(p.x * 22 + 5, p.y * 1.5 + 5, 43, 3) * 0.5;
        return Inside(RoundedBox(p, 0.8, 0.12) - 0.16 * (n - 0.5) - 0.12 * (streak - 0.5), 0.06);
      }),
  };
}

// ---------------------------------------------------------------- writing and looking

void WriteClipart(const std::filesystem::path& folder, std::string_view name, const TBitmap32& picture) {
  WriteFileAtomic(folder / name, ScrambleCvx(EncodePng(picture)));
}

TBitmap32 WriteFrame(const std::filesystem::path& folder, std::string_view name, const TBitmap32& picture) {
  const std::string jpeg = EncodeJpeg(picture, kFrameJpegQuality, false, true);
  WriteFileAtomic(folder / name, jpeg);
  TBitmap32 shipped;
  DecodeJpeg(jpeg, shipped);
  return shipped;
}

// The pictures side by side in cells of `cell` pixels over `ground` (a
// checker board when ground is 0), enlarged up to `zoom` times to fill them.
TBitmap32 Sheet(const std::vector<TBitmap32>& pictures, int cell, int columns, TColor32 ground, double zoom = 1) {
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  TBitmap32 sheet(columns * cell, rows * cell);
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x)
      sheet.SetPixel(x, y, ground ? ground : ((x / 12 + y / 12) % 2 ? Gray32(205) : Gray32(245)));
  for (size_t i = 0; i < pictures.size(); ++i) {
    TBitmap32 p(pictures[i]);
    p.DrawMode = dmBlend;
    const double k = std::min(zoom, (cell - 8.0) / std::max(p.Width(), p.Height()));
    const int w = static_cast<int>(p.Width() * k), h = static_cast<int>(p.Height() * k);
    const int x = static_cast<int>(i % size_t(columns)) * cell + (cell - w) / 2;
    const int y = static_cast<int>(i / size_t(columns)) * cell + (cell - h) / 2;
    p.Resampler = TKernelResampler(TKernelKind::Lanczos);
    sheet.Draw(TRect{x, y, x + w, y + h}, p.BoundsRect(), p);
  }
  return sheet;
}

// Codes 995 and 994 as the program runs them, on the files just written.
void LookAtTheCodes(const std::filesystem::path& root, const std::filesystem::path& look) {
  TCal cal;
  SetCal(&cal);
  TPropertiesForm store;
  SetPropertiesForm(&store);
  std::string names;
  for (std::string_view n : kShippedCliparts) names += (names.empty() ? "" : ",") + (root / "Data" / "Cliparts" / n).string();
  WriteFileAtomic(look / "presets.cfg", "[Default]\nP1=0\n\n[1]\nP1=70\nP2=2\nP5=2\nMap=" + names +
                                            "\n\n[2]\nP1=30\nMap=" + names + "\n\n");
  store.SetStore(look / "presets.cfg", {});
  TTextureState& state = TextureState();
  // Document quality (kernel resampling), with no document to mask by.
  state.GenerateIntoDocument = true;
  for (const char* preset : {"1", "2"}) {
    cal.Prima.SetSize(768, 512);
    state.TextureWidth = 768;
    state.TextureHeight = 512;
    MainSeed() = 4242;
    TextureRecipe995(preset);
    TBitmap32 shown(768, 512);
    shown.Clear(Color32(236, 241, 247));
    TBitmap32 scatter(cal.Prima);
    scatter.DrawMode = dmBlend;
    shown.Draw(0, 0, scatter);
    SaveBitmap32ToPng(look / (std::string("scatter-") + preset + ".png"), shown);
  }
  // Each frame over the shipped gradient picture, on a selected layer.
  class THost : public test::TTestTextureGenerationHost {
   public:
    TDocument* ActiveDocument() override { return Doc; }
    TDocument* Doc = nullptr;
  } host;
  SetTextureGenerationHost(&host);
  std::vector<TBitmap32> framed;
  for (std::string_view frame : kShippedFrames) {
    TDocument doc(look);
    doc.Background.SetSize(256, 256);
    doc.Background.Clear(Gray32(245));
    TBitmapLayerPlus* layer = doc.NewBitmapLayer(-1, -1);
    TBitmap32 picture;
    LoadPictureFile(root / "Data" / "Textures" / "Gradient.jpg", picture);
    picture.Resampler = TKernelResampler(TKernelKind::Spline);
    layer->Bitmap.Draw(layer->Bitmap.BoundsRect(), picture.BoundsRect(), picture);
    host.Doc = &doc;
    WriteFileAtomic(look / "presets.cfg", "[Default]\nP1=0\n\n[3]\nMap=" +
                                              (root / "Data" / "Textures" / frame).string() + "\n\n");
    store.SetStore(look / "presets.cfg", {});
    TextureRecipe994("3");
    TBitmap32 shown;
    doc.PaintTo(shown, false);
    framed.push_back(shown);
  }
  SaveBitmap32ToPng(look / "framed.png", Sheet(framed, 264, 4, Gray32(60)));
  SetTextureGenerationHost(nullptr);
  SetPropertiesForm(nullptr);
  SetCal(nullptr);
  std::filesystem::remove(look / "presets.cfg");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_cliparts <resources folder> [look folder]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1], look = argc > 2 ? argv[2] : "";
  try {
    const std::filesystem::path cliparts = root / "Data" / "Cliparts", textures = root / "Data" / "Textures";
    std::filesystem::create_directories(cliparts);
    std::filesystem::create_directories(textures);
    const std::vector<TBitmap32> pictures = MakeCliparts();
    const std::vector<TBitmap32> frames = MakeFrames();
    if (pictures.size() != kShippedCliparts.size() || frames.size() + 1 != kShippedFrames.size())
      throw std::logic_error("the pictures and their names differ in number");
    for (size_t i = 0; i < pictures.size(); ++i) WriteClipart(cliparts, kShippedCliparts[i], pictures[i]);
    std::printf("%s\n", (cliparts / "*.cvx").c_str());
    // Frame001.jpg is one of the start pictures.
    std::vector<TBitmap32> shipped;
    for (size_t i = 0; i < frames.size(); ++i) shipped.push_back(WriteFrame(textures, kShippedFrames[i + 1], frames[i]));
    std::printf("%s\n", (textures / "Frame00[2-8].jpg").c_str());
    if (!look.empty()) {
      std::filesystem::create_directories(look);
      SaveBitmap32ToPng(look / "cliparts.png", Sheet(pictures, 160, 5, 0));
      SaveBitmap32ToPng(look / "cliparts-dark.png", Sheet(pictures, 160, 5, Color32(40, 44, 52)));
      SaveBitmap32ToPng(look / "cliparts-large.png", Sheet(pictures, 300, 5, Color32(250, 250, 250), 2));
      SaveBitmap32ToPng(look / "frames.png", Sheet(shipped, 264, 4, Color32(90, 30, 30)));
      LookAtTheCodes(root, look);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_cliparts: %s\n", e.what());
    return 1;
  }
  return 0;
}
