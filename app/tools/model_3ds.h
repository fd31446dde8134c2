// The 3DS object reader of the 3D preview: a tree of little-endian chunks
// read into one model record, `File3ds`, then prepared for display (smooth
// per-corner normals chosen by an angle threshold, a bounding box, centring
// and scaling to a fixed size) and turned into one batch of triangles per
// material for the preview's OpenGL widget.
//
// Chunk layout: ID (unsigned 16-bit), Length (unsigned 32-bit, header and
// everything nested included), then the body. Read here:
//
//   0x4D4D main, 0x3D3D editor, 0x4100 triangle mesh     containers
//   0x0002 version         u32; above 3 raises the version warning
//   0x4000 named object    name, then sub-chunks; appends a TMesh
//   0x4110 vertex list     u16 count, count x (x, y, z) floats, kept as (x, z, -y)
//   0x4120 face list       u16 count, count x (a, b, c, flags) u16; its own
//                          sub-chunks follow as sub-chunks of the mesh
//   0x4130 material group  name, u16 count, count x u16 face index
//   0x4140 texture coords  u16 count, count x (u, v) floats
//   0x4600 light           (x, y, z) floats, kept as (x, z, y); drops the mesh
//                          of its named object; its sub-chunks follow as
//                          sub-chunks of the object
//   0x0010 colour          (r, g, b) floats: the last light's colour
//   0x4700 camera          drops the mesh of its named object, skipped
//
// Every other chunk is skipped whole, as are mesh chunks while there is no
// mesh and a colour while there is no light.
//
// Nothing of the file is trusted: a chunk shorter than its header, one that
// reaches past its parent or the file, a body (count, string, numbers) that
// does not fit its chunk, a face that names a vertex past the vertex list, a
// material group that names a face past the face list, nesting deeper than
// k3dsMaxDepth and files or object counts beyond the limits below are
// refused with E3dsError. The file is read into a fresh record that replaces
// the caller's only when the whole read succeeded.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {

// A file that is not a readable 3DS object; the message says why.
class E3dsError : public EFileError {
 public:
  using EFileError::EFileError;
};

// Limits of what a 3DS file may hold here; far above any object the preview
// shows, low enough that a crafted file cannot exhaust memory.
constexpr int64_t k3dsMaxFileSize = int64_t(64) << 20;
constexpr int k3dsMaxDepth = 64;         // chunk nesting
constexpr size_t k3dsMaxObjects = 65536;  // meshes, lights, materials, groups of one mesh

// The model's texts.
constexpr const char* k3dsVersionWarningText = "This file is from a later version of 3DS. It may not load correctly.";
constexpr const char* k3dsVersionWarningCaption = "Incorrect Version";
constexpr const char* k3dsLoadErrorCaption = "3DS Loading Error";

// Chunk IDs the reader handles.
enum : uint16_t {
  k3dsMain = 0x4D4D,
  k3dsVersion = 0x0002,
  k3dsEditor = 0x3D3D,
  k3dsNamedObject = 0x4000,
  k3dsTriangleMesh = 0x4100,
  k3dsVertexList = 0x4110,
  k3dsFaceList = 0x4120,
  k3dsMaterialGroup = 0x4130,
  k3dsTexCoords = 0x4140,
  k3dsLight = 0x4600,
  k3dsColour = 0x0010,
  k3dsCamera = 0x4700,
};

using Vertex3ds = std::array<float, 3>;
using FaceData = std::array<uint16_t, 4>;  // three vertex indices, then the flag word
// For each face corner the index of its normal (fourth word unused). 32-bit:
// a mesh of up to 65535 faces has up to 196605 corner normals.
using NormalFace3ds = std::array<uint32_t, 4>;
struct Coord3ds {
  float U = 0, V = 0;
};

// One vertex of a drawn triangle.
struct T3dsCorner {
  Vertex3ds Position{};
  Vertex3ds Normal{};
  Coord3ds TexCoord;
};

struct MatGroup {
  std::string MatName;
  uint16_t GlobalID = 0;  // index of the material in the model's list
  uint16_t NFaces = 0;
  std::vector<uint16_t> F;  // face indices
};

struct MaterialList {
  std::string MatName;
  uint32_t Texture = 0;  // never set
  uint32_t List = 0;     // free for the display side (a display list id)
};

struct TLight {
  float R = 0, G = 0, B = 0;
  Vertex3ds P{};
};

// A triangle mesh. Texture coordinates are indexed by vertex index; nF holds
// for each face corner the index of its normal in N.
class TMesh {
 public:
  uint32_t NumVerts = 0, NumFaces = 0, NumCoords = 0, NumNormals = 0;
  std::vector<MatGroup> Materials;
  bool HasCoords = false, HasMatrix = false, DontRender = false;
  std::string Name;
  Vertex3ds Pivot{-999888777.0f, 0, 0};
  Vertex3ds BBMin{}, BBMax{};
  uint32_t List = 0;
  std::vector<NormalFace3ds> nF;
  std::vector<FaceData> F;
  std::vector<Coord3ds> U;
  std::vector<Vertex3ds> V;
  std::vector<Vertex3ds> N;

  // Per-corner normals: faces meeting at a vertex (vertices within 0.001 on
  // every axis count as one) are averaged, weighted by area, when their unit
  // normals' dot product is above Angle. Each corner's sum is the one done
  // step by step in face order, bit for bit; a vertex of many faces costs
  // time linear in its faces unless a sum is too close to a rounding step of
  // its normal for its bounds to settle it (a closed fan of many faces, whose
  // sums cancel across it): those are summed face by face, several side by
  // side.
  void CalcNormals(float Angle);
  // The box of the vertices, from 99999 / -99999 (left alone with DontRender).
  void CalculateBB();
  // Appends the corners of the faces that a material group with GlobalID mat
  // lists, in face order and each once; Last carries the texture coordinates
  // from one vertex to the next (a vertex without its own keeps them).
  void DrawMat(uint16_t mat, std::vector<T3dsCorner>& out, Coord3ds& Last) const;
};

struct File3ds {
  std::vector<std::unique_ptr<TMesh>> Meshes;
  std::vector<TLight> Lights;
  std::vector<MaterialList> Materials;
  Vertex3ds BBMin{}, BBMax{};

  size_t NumMeshes() const { return Meshes.size(); }
  size_t NumLights() const { return Lights.size(); }
  size_t NumMaterials() const { return Materials.size(); }
};

// What a load tells its caller to show.
struct T3dsLoadReport {
  bool VersionWarning = false;  // show k3dsVersionWarningText / k3dsVersionWarningCaption
  std::string LastChunkId;      // the last chunk ID read, four upper-case hexadecimal digits
  std::string ErrorText;        // the load error message (caption k3dsLoadErrorCaption); empty when none
};

// The load error message: "Error While loading 3DS file!", two carriage
// returns, "Last Processed File Segment: " and the chunk ID, a carriage
// return, "Msg: " and the cause.
std::string Load3dsErrorText(std::string_view lastChunkId, std::string_view message);

// Reads the chunks of a whole file's bytes into Model (which is replaced only
// when the read succeeds; nothing is prepared). Sets Report.VersionWarning and
// Report.LastChunkId as it goes. Throws E3dsError with the cause.
void Read3dsBytes(std::string_view bytes, File3ds& Model, T3dsLoadReport& Report);

// Reads and prepares the model of FileName: normals with Angle 0.2, the
// bounding box, scaling to size 10. False without touching Model when the
// file does not exist (Report.ErrorText empty) or cannot be read as a 3DS
// object (Report.ErrorText holds the error message; Model stays as it was).
bool Load3DSFile(File3ds& Model, const std::filesystem::path& FileName, T3dsLoadReport* Report = nullptr);

// Empties the model: no meshes, lights or materials (the display side drops
// its own lists).
void Clear3DS(File3ds& Model);

// The model's box over the meshes' boxes (from 99999 / -99999).
void CalculateModelBB(File3ds& Model);

// Centres the model on its box centre and scales its largest box extent to
// Size (not above 0 counts as 1); a largest extent that is not above 0 only
// centres. The stored box is left as it was.
void Scale3ds(File3ds& Model, float Size);

// The triangles of material Mat over all meshes, as the preview draws them:
// for every mesh in order, the faces some material group with GlobalID Mat
// lists, in face order and each once, three corners each. A vertex without
// texture coordinates takes the last coordinates given before it (0, 0 at
// first).
std::vector<T3dsCorner> MaterialTriangles(const File3ds& Model, uint16_t Mat);

}  // namespace qtx
