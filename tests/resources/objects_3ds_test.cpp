// The 3D preview's objects are shipped beside the executables and read back
// through the program's own 3DS reader: one closed, outward-facing textured
// mesh each, with one material over every face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "os/folders.h"
#include "tools/model_3ds.h"

namespace qtx {
namespace {

const char* const kObjects[] = {"Cone", "Cube", "Cylinder", "Knot", "Sphere", "Torus", "Vase"};

std::filesystem::path ObjectsFolder() { return GetExeFolder() / "Objects"; }

TEST(ShippedObjects, TheFolderHoldsExactlyTheListedObjects) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(ObjectsFolder()))
    if (entry.path().extension() == ".3ds") found.insert(entry.path().stem().string());
  EXPECT_EQ(found, std::set<std::string>(std::begin(kObjects), std::end(kObjects)));
}

// Positions on a fine grid, so that the copies of a seam vertex count as one.
using TKey = std::array<long, 3>;
TKey KeyOf(const Vertex3ds& v) { return {std::lround(v[0] * 1000), std::lround(v[1] * 1000), std::lround(v[2] * 1000)}; }

TEST(ShippedObjects, ReadBackAsClosedOutwardTexturedMeshesOfSizeTen) {
  for (const char* name : kObjects) {
    SCOPED_TRACE(name);
    File3ds model;
    T3dsLoadReport report;
    ASSERT_TRUE(Load3DSFile(model, ObjectsFolder() / (std::string(name) + ".3ds"), &report)) << report.ErrorText;
    EXPECT_FALSE(report.VersionWarning);
    ASSERT_EQ(model.NumMeshes(), 1u);
    ASSERT_EQ(model.NumMaterials(), 1u);
    EXPECT_EQ(model.NumLights(), 0u);
    const TMesh& m = *model.Meshes[0];
    EXPECT_EQ(m.Name, name);
    EXPECT_EQ(m.NumCoords, m.NumVerts);
    ASSERT_GE(m.NumFaces, 12u);
    // One material over every face, each face drawn once.
    ASSERT_EQ(m.Materials.size(), 1u);
    EXPECT_EQ(m.Materials[0].NFaces, m.NumFaces);
    EXPECT_EQ(MaterialTriangles(model, 0).size(), 3 * m.NumFaces);

    // Scaled to a largest extent of 10 about the centre.
    Vertex3ds lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex3ds& v : m.V)
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    float largest = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lo[i] + hi[i], 0, 1e-4);
      largest = std::max(largest, hi[i] - lo[i]);
    }
    EXPECT_NEAR(largest, 10, 1e-4);

    // Closed: every edge is met once in each direction. Outward: a positive
    // volume, and every corner normal on its face's side.
    std::map<std::pair<TKey, TKey>, int> edges;
    double volume = 0;
    for (size_t f = 0; f < m.F.size(); ++f) {
      const Vertex3ds &a = m.V[m.F[f][0]], &b = m.V[m.F[f][1]], &c = m.V[m.F[f][2]];
      for (int j = 0; j < 3; ++j) ++edges[{KeyOf(m.V[m.F[f][j]]), KeyOf(m.V[m.F[f][(j + 1) % 3]])}];
      const double n[3] = {double(b[1] - a[1]) * (c[2] - a[2]) - double(b[2] - a[2]) * (c[1] - a[1]),
                           double(b[2] - a[2]) * (c[0] - a[0]) - double(b[0] - a[0]) * (c[2] - a[2]),
                           double(b[0] - a[0]) * (c[1] - a[1]) - double(b[1] - a[1]) * (c[0] - a[0])};
      volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6;
      for (int j = 0; j < 3; ++j) {
        const Vertex3ds& normal = m.N[m.nF[f][j]];
        EXPECT_NEAR(std::hypot(normal[0], normal[1], normal[2]), 1, 1e-5) << "face " << f;
        ASSERT_GT(normal[0] * n[0] + normal[1] * n[1] + normal[2] * n[2], 0) << "face " << f << " corner " << j;
      }
    }
    EXPECT_GT(volume, 10);
    int open = 0;
    for (const auto& [edge, count] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      if (count != 1 || back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0);
    // Texture coordinates cover the texture at least once.
    float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
    for (const Coord3ds& c : m.U) {
      uMin = std::min(uMin, c.U), uMax = std::max(uMax, c.U), vMin = std::min(vMin, c.V), vMax = std::max(vMax, c.V);
    }
    EXPECT_LE(uMin, 0.0f);
    EXPECT_GE(uMax, 1.0f);
    EXPECT_LE(vMin, 0.0f);
    EXPECT_GE(vMax, 1.0f);
  }
}

}  // namespace
}  // namespace qtx
