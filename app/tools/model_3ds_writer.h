// Writing 3DS objects: a chunk writer that nests chunks and fills in their
// lengths, and the file of a few textured meshes built on it. The object
// generator writes the shipped objects with it; the tests build their cases
// (well-formed and crafted) with the chunk writer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model_3ds.h"

namespace qtx {

class T3dsChunkWriter {
 public:
  // Opens a chunk; its length is written when it is closed.
  T3dsChunkWriter& Begin(uint16_t id) {
    U16(id);
    FOpen.push_back(FBytes.size());
    U32(0);
    return *this;
  }
  T3dsChunkWriter& End() {
    const size_t lengthAt = FOpen.back();
    FOpen.pop_back();
    const uint32_t length = uint32_t(FBytes.size() - (lengthAt - 2));
    for (int i = 0; i < 4; ++i) FBytes[lengthAt + i] = char((length >> (8 * i)) & 0xFF);
    return *this;
  }
  T3dsChunkWriter& U16(uint16_t v) {
    FBytes.push_back(char(v & 0xFF));
    FBytes.push_back(char(v >> 8));
    return *this;
  }
  T3dsChunkWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) FBytes.push_back(char((v >> (8 * i)) & 0xFF));
    return *this;
  }
  T3dsChunkWriter& Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
  }
  // A zero-terminated name.
  T3dsChunkWriter& Name(std::string_view name) {
    FBytes.append(name);
    FBytes.push_back('\0');
    return *this;
  }
  T3dsChunkWriter& Raw(std::string_view bytes) {
    FBytes.append(bytes);
    return *this;
  }
  // A whole chunk with the given body.
  T3dsChunkWriter& Chunk(uint16_t id, std::string_view body) { return Begin(id).Raw(body).End(); }

  const std::string& Bytes() const {
    if (!FOpen.empty()) throw std::logic_error("3DS writer: a chunk is still open");
    return FBytes;
  }

 private:
  std::string FBytes;
  std::vector<size_t> FOpen;
};

// One mesh as the file holds it: vertices in the file's axes (the reader
// keeps (x, y, z) as (x, z, -y)), faces counter-clockwise seen from outside,
// texture coordinates per vertex, and one material for all faces.
struct T3dsObject {
  std::string Name;
  std::vector<Vertex3ds> Vertices;
  std::vector<std::array<uint16_t, 3>> Faces;
  std::vector<Coord3ds> Coords;
  std::string Material;
};

// The material chunks: a named material with a grey diffuse colour.
inline void Write3dsMaterial(T3dsChunkWriter& w, std::string_view name) {
  w.Begin(0xAFFF).Begin(0xA000).Name(name).End();
  w.Begin(0xA020).Begin(0x0011).Raw(std::string(3, char(200))).End().End();
  w.End();
}

inline void Write3dsObject(T3dsChunkWriter& w, const T3dsObject& o) {
  if (o.Vertices.size() > 65535 || o.Faces.size() > 65535 || o.Coords.size() > 65535)
    throw std::length_error("3DS writer: more than 65535 vertices or faces in \"" + o.Name + "\"");
  w.Begin(k3dsNamedObject).Name(o.Name).Begin(k3dsTriangleMesh);
  w.Begin(k3dsVertexList).U16(uint16_t(o.Vertices.size()));
  for (const Vertex3ds& v : o.Vertices) w.Float(v[0]).Float(v[1]).Float(v[2]);
  w.End();
  if (!o.Coords.empty()) {
    w.Begin(k3dsTexCoords).U16(uint16_t(o.Coords.size()));
    for (const Coord3ds& c : o.Coords) w.Float(c.U).Float(c.V);
    w.End();
  }
  w.Begin(k3dsFaceList).U16(uint16_t(o.Faces.size()));
  for (const auto& f : o.Faces) w.U16(f[0]).U16(f[1]).U16(f[2]).U16(7);  // flags: all three edges visible
  if (!o.Material.empty()) {
    w.Begin(k3dsMaterialGroup).Name(o.Material).U16(uint16_t(o.Faces.size()));
    for (size_t i = 0; i < o.Faces.size(); ++i) w.U16(uint16_t(i));
    w.End();
  }
  w.End().End().End();
}

// A whole file: version, the editor with the mesh version, one material
// chunk per material name used and the objects.
inline std::string Compose3ds(const std::vector<T3dsObject>& objects, uint32_t version = 3) {
  T3dsChunkWriter w;
  w.Begin(k3dsMain).Begin(k3dsVersion).U32(version).End().Begin(k3dsEditor);
  w.Begin(0x3D3E).U32(3).End();
  std::vector<std::string> materials;
  for (const T3dsObject& o : objects)
    if (!o.Material.empty() && std::find(materials.begin(), materials.end(), o.Material) == materials.end())
      materials.push_back(o.Material);
  for (const std::string& m : materials) Write3dsMaterial(w, m);
  for (const T3dsObject& o : objects) Write3dsObject(w, o);
  w.End().End();
  return w.Bytes();
}

}  // namespace qtx
