// Small 3DS objects whose normals once cost far more than their size, for
// tests, fuzz seeds and benchmarks: faces that meet at one corner many times
// over with normals that do not come in runs of equal values. Each is one
// object of one mesh, written chunk by chunk.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_3ds_writer.h"

namespace qtx::test::costly {

// The file of one object "obj" holding the vertices (in the file's axes) and
// the faces (flags 0).
inline std::string Mesh3ds(const std::vector<Vertex3ds>& vertices, const std::vector<std::array<uint16_t, 3>>& faces) {
  T3dsChunkWriter w;
  w.Begin(k3dsMain).Begin(k3dsVersion).U32(3).End();
  w.Begin(k3dsEditor).Begin(0x3D3E).U32(3).End();
  w.Begin(k3dsNamedObject).Name("obj").Begin(k3dsTriangleMesh);
  w.Begin(k3dsVertexList).U16(uint16_t(vertices.size()));
  for (const Vertex3ds& v : vertices) w.Float(v[0]).Float(v[1]).Float(v[2]);
  w.End().Begin(k3dsFaceList).U16(uint16_t(faces.size()));
  for (const auto& f : faces) w.U16(f[0]).U16(f[1]).U16(f[2]).U16(0);
  w.End().End().End().End().End();
  return w.Bytes();
}

// The tip of a flat cone: `faces` faces (at most 65533) share the tip, each
// with a normal of its own, all within a few degrees of each other. The tip
// sits 1000 above a circle of radius 20000 cut into faces + 1 steps.
inline std::string ConeTip3ds(int faces) {
  std::vector<Vertex3ds> v{{0.0f, 0.0f, 1000.0f}};
  for (int k = 0; k <= faces; ++k) {
    const double a = 2 * M_PI * k / (faces + 1);
    v.push_back({float(20000 * std::cos(a)), float(20000 * std::sin(a)), 0.0f});
  }
  std::vector<std::array<uint16_t, 3>> f;
  for (int k = 0; k < faces; ++k) f.push_back({0, uint16_t(1 + k), uint16_t(2 + k)});
  return Mesh3ds(v, f);
}

// `faces` faces on the same two corners whose third corner alternates
// between two points: two normals, each face's neighbours in face order
// alternating between them.
inline std::string AlternateNormals3ds(int faces) {
  const std::vector<Vertex3ds> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0.01f}};
  std::vector<std::array<uint16_t, 3>> f;
  for (int k = 0; k < faces; ++k) f.push_back(k % 2 == 0 ? std::array<uint16_t, 3>{0, 1, 2} : std::array<uint16_t, 3>{0, 1, 3});
  return Mesh3ds(v, f);
}

}  // namespace qtx::test::costly
