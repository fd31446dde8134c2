// The 3D objects of the 3D preview, written as 3DS files:
//
//   Objects/<name>.3ds   Cube, Sphere, Cylinder, Cone, Torus, Vase, Knot
//
//   qtx_objects_3ds <resources folder>
//
// Each file holds one mesh named after the object, with texture coordinates
// for every vertex and one material ("Surface") over all faces. The objects
// are built in the preview's axes (y up, z towards the viewer), faces
// counter-clockwise seen from outside, and stored in the file's axes (the
// reader turns the file's (x, y, z) into (x, z, -y)). Round objects are
// lathed from a profile in the (radius, height) half-plane; a seam repeats
// its vertices so that the texture wraps once around without a jump. The
// texture is upright and unmirrored seen from outside: u grows to the right,
// v upwards. No random numbers are drawn, so every run writes the same files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "tools/model_3ds_writer.h"

using namespace qtx;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kMaterial = "Surface";

struct TPoint3 {
  double X, Y, Z;
};
TPoint3 operator-(TPoint3 a, TPoint3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TPoint3 operator+(TPoint3 a, TPoint3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TPoint3 operator*(double s, TPoint3 a) { return {s * a.X, s * a.Y, s * a.Z}; }
TPoint3 Cross(TPoint3 a, TPoint3 b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
double Dot(TPoint3 a, TPoint3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TPoint3 Unit(TPoint3 a) { return (1 / std::sqrt(Dot(a, a))) * a; }

// An object being built in the preview's axes.
class TBuilder {
 public:
  explicit TBuilder(std::string name) { FObject.Name = std::move(name), FObject.Material = kMaterial; }

  uint16_t Vertex(TPoint3 p, double u, double v) {
    if (FPoints.size() >= 65535) throw std::length_error("too many vertices in " + FObject.Name);
    FPoints.push_back(p);
    FObject.Coords.push_back({float(u), float(v)});
    return uint16_t(FPoints.size() - 1);
  }
  // A triangle, counter-clockwise seen from outside; one that collapses to a
  // line or a point (at a pole or an axis) is left out.
  void Triangle(uint16_t a, uint16_t b, uint16_t c) {
    const TPoint3 n = Cross(FPoints[b] - FPoints[a], FPoints[c] - FPoints[a]);
    if (Dot(n, n) < 1e-18) return;
    FObject.Faces.push_back({a, b, c});
  }
  // A grid of (columns + 1) x (rows + 1) vertices from Surface(s, t) with s
  // and t in 0..1, texture coordinates (s x uScale, t x vScale); the faces
  // point along d/ds x d/dt.
  void Grid(int columns, int rows, double uScale, double vScale, const std::function<TPoint3(double, double)>& Surface) {
    const int first = int(FPoints.size());
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= columns; ++i) {
        const double s = double(i) / columns, t = double(j) / rows;
        Vertex(Surface(s, t), s * uScale, t * vScale);
      }
    auto at = [&](int i, int j) { return uint16_t(first + j * (columns + 1) + i); };
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  }
  // A surface of revolution about the y axis: Profile(t) = (radius, height),
  // run counter-clockwise in the (radius, height) half-plane so that the
  // faces point outwards; the angle grows from +x towards -z, to the right
  // seen from outside.
  void Lathe(int segments, int steps, double uScale, double vScale, const std::function<std::pair<double, double>(double)>& Profile) {
    Grid(segments, steps, uScale, vScale, [&](double s, double t) {
      const auto [r, h] = Profile(t);
      const double a = 2 * kPi * s;
      return TPoint3{r * std::cos(a), h, -r * std::sin(a)};
    });
  }
  // A flat disc of the given radius at height h, facing up or down, mapped
  // flat onto the texture.
  void Disc(int segments, double radius, double h, bool up) {
    const uint16_t centre = Vertex({0, h, 0}, 0.5, 0.5);
    const int first = int(FPoints.size());
    for (int i = 0; i <= segments; ++i) {
      const double a = 2 * kPi * i / segments, x = std::cos(a), z = -std::sin(a);
      // Seen from above x runs right and -z up the picture; from below x runs right and z up.
      Vertex({radius * x, h, radius * z}, 0.5 + 0.5 * x, up ? 0.5 - 0.5 * z : 0.5 + 0.5 * z);
    }
    for (int i = 0; i < segments; ++i) {
      const uint16_t a = uint16_t(first + i), b = uint16_t(first + i + 1);
      if (up)
        Triangle(centre, a, b);
      else
        Triangle(centre, b, a);
    }
  }

  // The object in the file's axes: (x, y, z) of the preview is (x, -z, y) there.
  T3dsObject Finish() {
    double volume = 0;
    for (const auto& f : FObject.Faces)
      volume += Dot(FPoints[f[0]], Cross(FPoints[f[1]], FPoints[f[2]])) / 6;
    if (!(volume > 0)) throw std::logic_error(FObject.Name + " is not closed with its faces outwards");
    for (const TPoint3& p : FPoints) FObject.Vertices.push_back({float(p.X), float(-p.Z), float(p.Y)});
    return FObject;
  }

 private:
  T3dsObject FObject;
  std::vector<TPoint3> FPoints;
};

T3dsObject Cube() {
  TBuilder b("Cube");
  // Each side: its outward direction, then the directions of u and v (u x v = outward).
  const TPoint3 sides[6][3] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& side : sides)
    b.Grid(1, 1, 1, 1, [&](double s, double t) { return side[0] + (2 * s - 1) * side[1] + (2 * t - 1) * side[2]; });
  return b.Finish();
}

T3dsObject Sphere() {
  TBuilder b("Sphere");
  b.Lathe(48, 24, 1, 1, [](double t) {
    const double a = kPi * t;
    return std::pair{std::sin(a), -std::cos(a)};
  });
  return b.Finish();
}

T3dsObject Cylinder() {
  TBuilder b("Cylinder");
  b.Lathe(48, 4, 1, 1, [](double t) { return std::pair{1.0, 2 * t - 1}; });
  b.Disc(48, 1, 1, true);
  b.Disc(48, 1, -1, false);
  return b.Finish();
}

T3dsObject Cone() {
  TBuilder b("Cone");
  b.Lathe(48, 8, 1, 1, [](double t) { return std::pair{1 - t, 2 * t - 1}; });
  b.Disc(48, 1, -1, false);
  return b.Finish();
}

T3dsObject Torus() {
  TBuilder b("Torus");
  // The tube once round is about 2.5 times shorter than the ring: the texture goes twice round the ring.
  b.Lathe(64, 32, 2, 1, [](double t) {
    const double a = 2 * kPi * t - kPi;  // the seam on the inside of the ring
    return std::pair{1 + 0.4 * std::cos(a), 0.4 * std::sin(a)};
  });
  return b.Finish();
}

// A vase with a wall: out along the foot, up the belly and the neck to a
// flared lip, over the rim, down the inside to the inner floor.
T3dsObject Vase() {
  TBuilder b("Vase");
  auto outer = [](double h) {  // radius of the outer wall at height h (0..3)
    return 0.45 + 0.45 * std::sin(kPi * h / 2.2) * std::exp(-0.25 * h) + 0.18 * std::pow(h / 3, 6);
  };
  constexpr double kWall = 0.06, kFloor = 0.12, kTop = 3;
  const double foot = outer(0);
  b.Disc(64, foot, 0, false);
  b.Lathe(64, 40, 1, 1, [&](double t) { return std::pair{outer(kTop * t), kTop * t}; });
  // The rim: a half round from outside to inside.
  b.Lathe(64, 8, 1, 0.05, [&](double t) {
    const double a = kPi * t, mid = outer(kTop) - kWall / 2;
    return std::pair{mid + kWall / 2 * std::cos(a), kTop + kWall / 2 * std::sin(a)};
  });
  // Down the inside: the height falls, so the faces point into the opening.
  b.Lathe(64, 40, 1, 1, [&](double t) {
    const double h = kTop - (kTop - kFloor) * t;
    return std::pair{outer(h) - kWall, h};
  });
  b.Disc(64, outer(kFloor) - kWall, kFloor, true);
  return b.Finish();
}

// A (2, 3) torus knot: a tube round the curve that winds twice round the
// axis while it winds three times through the hole.
T3dsObject Knot() {
  TBuilder b("Knot");
  auto curve = [](double t) {
    const double a = 2 * kPi * t, r = 2 + std::cos(3 * a);
    return TPoint3{r * std::cos(2 * a), std::sin(3 * a), -r * std::sin(2 * a)};
  };
  constexpr double kTube = 0.45, kStep = 1e-4;
  b.Grid(16, 256, 1, 12, [&](double s, double t) {
    // The tube's ring at t lies in the plane across the curve's tangent.
    const TPoint3 here = curve(t), ahead = curve(t + kStep), behind = curve(t - kStep);
    const TPoint3 tangent = Unit(ahead - behind);
    const TPoint3 bend = Unit(Cross(tangent, Cross(ahead + behind - 2 * here, tangent)));
    const TPoint3 side = Cross(tangent, bend);
    const double a = 2 * kPi * s;
    return here + (kTube * std::cos(a)) * bend + (kTube * std::sin(a)) * side;
  });
  return b.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Objects";
  try {
    std::filesystem::create_directories(folder);
    for (const T3dsObject& o : {Cube(), Sphere(), Cylinder(), Cone(), Torus(), Vase(), Knot()}) {
      WriteFileAtomic(folder / (o.Name + ".3ds"), Compose3ds({o}));
      std::printf("%s: %zu vertices, %zu faces\n", o.Name.c_str(), o.Vertices.size(), o.Faces.size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
