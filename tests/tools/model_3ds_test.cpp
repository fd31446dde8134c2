// The 3DS object reader: chunks read into the model (axes, faces, groups,
// lights), files it refuses, corner normals by the angle threshold, the box
// and the scaling, and the triangles drawn per material. Every file is built
// here with the chunk writer.
#include "tools/model_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "test_support.h"
#include "tools/model_3ds_writer.h"

namespace qtx {
namespace {

// ------------------------------------------------------------ file pieces

std::string Chunk(uint16_t id, std::string_view body) { return T3dsChunkWriter().Chunk(id, body).Bytes(); }

std::string Main(std::string_view editorBody) { return Chunk(k3dsMain, Chunk(k3dsEditor, editorBody)); }

std::string Object(std::string_view name, std::string_view body) {
  return Chunk(k3dsNamedObject, std::string(name) + '\0' + std::string(body));
}

std::string Vertices(std::initializer_list<Vertex3ds> vs) {
  T3dsChunkWriter w;
  w.Begin(k3dsVertexList).U16(uint16_t(vs.size()));
  for (const Vertex3ds& v : vs) w.Float(v[0]).Float(v[1]).Float(v[2]);
  return w.End().Bytes();
}

// A face list; its groups (already whole chunks) go inside it.
std::string Faces(std::initializer_list<std::array<uint16_t, 3>> fs, std::string_view groups = {}) {
  T3dsChunkWriter w;
  w.Begin(k3dsFaceList).U16(uint16_t(fs.size()));
  for (const auto& f : fs) w.U16(f[0]).U16(f[1]).U16(f[2]).U16(7);
  return w.Raw(groups).End().Bytes();
}

std::string Group(std::string_view material, std::initializer_list<uint16_t> faces) {
  T3dsChunkWriter w;
  w.Begin(k3dsMaterialGroup).Name(material).U16(uint16_t(faces.size()));
  for (uint16_t f : faces) w.U16(f);
  return w.End().Bytes();
}

std::string Coords(std::initializer_list<Coord3ds> cs) {
  T3dsChunkWriter w;
  w.Begin(k3dsTexCoords).U16(uint16_t(cs.size()));
  for (const Coord3ds& c : cs) w.Float(c.U).Float(c.V);
  return w.End().Bytes();
}

std::string Floats(float a, float b, float c) { return T3dsChunkWriter().Float(a).Float(b).Float(c).Bytes(); }

std::string Mesh(std::string_view body) { return Chunk(k3dsTriangleMesh, body); }

// One triangle of material "Red".
std::string Triangle(std::string_view name, std::string_view material = "Red") {
  return Object(name, Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}, Group(material, {0}))));
}

File3ds Read(const std::string& bytes, T3dsLoadReport* report = nullptr) {
  T3dsLoadReport local;
  File3ds model;
  Read3dsBytes(bytes, model, report ? *report : local);
  return model;
}

std::filesystem::path WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  test::WriteBytes(file, bytes);
  return file;
}

void ExpectVertex(const Vertex3ds& v, float x, float y, float z, float tolerance = 0) {
  EXPECT_NEAR(v[0], x, tolerance);
  EXPECT_NEAR(v[1], y, tolerance);
  EXPECT_NEAR(v[2], z, tolerance);
}

// ------------------------------------------------------------ reading

TEST(Read3ds, KeepsVerticesAsXZMinusYWithFacesCoordsAndGroups) {
  const std::string file =
      Main(Object("Wedge", Mesh(Vertices({{1, 2, 3}, {4, 5, 6}, {-1, -2, -3}, {7, 8, 9}}) +
                                Coords({{0.25f, 0.5f}, {1, 0}}) +
                                Faces({{0, 1, 2}, {2, 1, 3}, {3, 0, 2}}, Group("Red", {2, 0}) + Group("Blue", {1})))));
  const File3ds model = Read(file);
  ASSERT_EQ(model.NumMeshes(), 1u);
  const TMesh& m = *model.Meshes[0];
  EXPECT_EQ(m.Name, "Wedge");
  ASSERT_EQ(m.NumVerts, 4u);
  ExpectVertex(m.V[0], 1, 3, -2);
  ExpectVertex(m.V[1], 4, 6, -5);
  ExpectVertex(m.V[2], -1, -3, 2);
  ExpectVertex(m.V[3], 7, 9, -8);
  ASSERT_EQ(m.NumFaces, 3u);
  EXPECT_EQ(m.F[1], (FaceData{2, 1, 3, 7}));
  ASSERT_EQ(m.NumCoords, 2u);
  EXPECT_EQ(m.U[0].U, 0.25f);
  EXPECT_EQ(m.U[0].V, 0.5f);
  ASSERT_EQ(m.Materials.size(), 2u);
  EXPECT_EQ(m.Materials[0].MatName, "Red");
  EXPECT_EQ(m.Materials[0].GlobalID, 0);
  EXPECT_EQ(m.Materials[0].NFaces, 2);
  EXPECT_EQ(m.Materials[0].F, (std::vector<uint16_t>{2, 0}));
  EXPECT_EQ(m.Materials[1].GlobalID, 1);
  ASSERT_EQ(model.NumMaterials(), 2u);
  EXPECT_EQ(model.Materials[1].MatName, "Blue");
  EXPECT_FALSE(m.HasCoords || m.HasMatrix || m.DontRender);
  EXPECT_EQ(m.Pivot[0], -999888777.0f);
  EXPECT_TRUE(m.N.empty());  // normals come with the preparation of a load
}

TEST(Read3ds, MaterialNamesAreSharedByExactName) {
  const File3ds model = Read(Main(Triangle("A", "Red") + Triangle("B", "red") + Triangle("C", "Red")));
  ASSERT_EQ(model.NumMaterials(), 2u);
  EXPECT_EQ(model.Materials[0].MatName, "Red");
  EXPECT_EQ(model.Materials[1].MatName, "red");
  ASSERT_EQ(model.NumMeshes(), 3u);
  EXPECT_EQ(model.Meshes[0]->Materials[0].GlobalID, 0);
  EXPECT_EQ(model.Meshes[1]->Materials[0].GlobalID, 1);
  EXPECT_EQ(model.Meshes[2]->Materials[0].GlobalID, 0);
}

TEST(Read3ds, LightsAndCamerasDropTheMeshOfTheirObject) {
  const std::string file = Main(Chunk(k3dsColour, Floats(9, 9, 9)) +  // no light yet: skipped
                                Triangle("First") +
                                Object("Lamp", Chunk(k3dsLight, Floats(1, 2, 3) + Chunk(0x4610, Floats(0, 0, 0))) +
                                                   Chunk(k3dsColour, Floats(0.5f, 0.25f, 1))) +
                                Object("Camera", Chunk(k3dsCamera, std::string(32, '\x01'))) + Triangle("Last"));
  const File3ds model = Read(file);
  ASSERT_EQ(model.NumMeshes(), 2u);
  EXPECT_EQ(model.Meshes[0]->Name, "First");
  EXPECT_EQ(model.Meshes[1]->Name, "Last");
  ASSERT_EQ(model.NumLights(), 1u);
  ExpectVertex(model.Lights[0].P, 1, 3, 2);
  EXPECT_EQ(model.Lights[0].R, 0.5f);
  EXPECT_EQ(model.Lights[0].G, 0.25f);
  EXPECT_EQ(model.Lights[0].B, 1.0f);
}

TEST(Read3ds, SkipsChunksItDoesNotRead) {
  const std::string file = Chunk(
      k3dsMain, Chunk(0x0100, Floats(1, 1, 1)) +
                    Chunk(k3dsEditor, Vertices({{5, 5, 5}}) +  // no mesh yet: skipped whole
                                          Chunk(0xAFFF, Chunk(0xA000, std::string("Red\0", 4)) +
                                                            Chunk(k3dsColour, Floats(1, 1, 1))) +
                                          Triangle("Only")) +
                    Chunk(0xB000, std::string(40, '\xFF')));
  const File3ds model = Read(file);
  ASSERT_EQ(model.NumMeshes(), 1u);
  EXPECT_EQ(model.Meshes[0]->NumVerts, 3u);
  EXPECT_EQ(model.NumLights(), 0u);
  // A file whose root is not the main chunk holds nothing.
  EXPECT_EQ(Read(Chunk(0x1234, Main(Triangle("Hidden")))).NumMeshes(), 0u);
}

TEST(Read3ds, AVersionAboveThreeWarnsAndReadingGoesOn) {
  for (uint32_t version : {0u, 3u, 4u, 0xFFFFFFFFu}) {
    T3dsLoadReport report;
    const File3ds model =
        Read(Chunk(k3dsMain, T3dsChunkWriter().Begin(k3dsVersion).U32(version).End().Bytes() +
                                 Chunk(k3dsEditor, Triangle("T"))),
             &report);
    EXPECT_EQ(report.VersionWarning, version > 3) << version;
    EXPECT_EQ(model.NumMeshes(), 1u) << version;
  }
}

// ------------------------------------------------------------ refusals

std::string Header(uint16_t id, uint32_t length) { return T3dsChunkWriter().U16(id).U32(length).Bytes(); }

std::string Nested(int depth) {
  std::string s = Triangle("Deep");
  for (int i = 0; i < depth; ++i) s = Chunk(k3dsEditor, s);
  return Chunk(k3dsMain, s);
}

struct TRefusal {
  const char* What;
  std::string File;
  const char* Cause;  // a part of the error message
};

TEST(Read3ds, RefusesCraftedFilesAndLeavesTheModelAlone) {
  const std::string twoVertices = T3dsChunkWriter().U16(3).Float(0).Float(0).Float(0).Float(1).Float(1).Float(1).Bytes();
  const TRefusal cases[] = {
      {"an empty file", "", "does not fit"},
      {"a cut header", Header(k3dsMain, 6).substr(0, 5), "does not fit"},
      {"a length under the header", Header(k3dsMain, 5) + std::string(10, '\0'), "shorter than its 6-byte header"},
      {"a zero length", Header(k3dsMain, 0), "shorter than its 6-byte header"},
      {"the main chunk past the file", Header(k3dsMain, 100) + std::string(10, '\0'), "past the end of the file"},
      {"a child past its parent", Header(k3dsMain, 20) + Header(k3dsEditor, 30) + std::string(40, '\0'),
       "past the end of its parent"},
      {"a huge length", Header(k3dsMain, 0xFFFFFFFF) + std::string(10, '\0'), "past the end of the file"},
      {"a vertex count past the chunk", Main(Object("O", Mesh(Chunk(k3dsVertexList, twoVertices)))),
       "3 vertices need 36 bytes"},
      {"a face count past the chunk",
       Main(Object("O", Mesh(Vertices({{0, 0, 0}}) +
                             Chunk(k3dsFaceList, T3dsChunkWriter().U16(2).U16(0).U16(0).U16(0).U16(0).Bytes())))),
       "2 faces need 16 bytes"},
      {"a coordinate count past the chunk",
       Main(Object("O", Mesh(Chunk(k3dsTexCoords, T3dsChunkWriter().U16(1).Float(0).Bytes())))),
       "1 texture coordinates need 8 bytes"},
      {"a group count past the chunk",
       Main(Object("O", Mesh(Vertices({{0, 0, 0}}) +
                             Faces({{0, 0, 0}}, Chunk(k3dsMaterialGroup, std::string("M\0", 2) +
                                                                            T3dsChunkWriter().U16(4).U16(0).Bytes()))))),
       "4 face indices need 8 bytes"},
      {"a count without its bytes", Main(Object("O", Mesh(Chunk(k3dsVertexList, "\x01")))), "a 16-bit number need 2"},
      {"an object name without its zero", Main(Chunk(k3dsNamedObject, "Box")), "has no terminating zero"},
      {"a material name without its zero",
       Main(Object("O", Mesh(Vertices({{0, 0, 0}}) + Faces({{0, 0, 0}}, Chunk(k3dsMaterialGroup, "Red"))))),
       "has no terminating zero"},
      {"a face past the vertices",
       Main(Object("Bad", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 3}})))),
       "face 0 of object \"Bad\" names vertex 3, but the object has 3 vertices"},
      {"faces without vertices", Main(Object("Bad", Mesh(Faces({{0, 0, 0}})))), "names vertex 0, but the object has 0"},
      {"a group past the faces",
       Main(Object("Bad", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}, Group("Red", {0, 1}))))),
       "material group \"Red\" of object \"Bad\" names face 1, but the object has 1 faces"},
      {"a short version", Chunk(k3dsMain, Chunk(k3dsVersion, "\x04\x00")), "a 32-bit number need 4 bytes"},
      {"a short light", Main(Object("L", Chunk(k3dsLight, Floats(1, 2, 3).substr(0, 10)))), "need 4 bytes"},
      {"a short colour", Main(Object("L", Chunk(k3dsLight, Floats(1, 2, 3)) + Chunk(k3dsColour, "\0\0\0\0"))),
       "need 4 bytes"},
      {"chunks nested too deep", Nested(k3dsMaxDepth + 1), "nested deeper than 64"},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.What);
    File3ds model;
    model.Meshes.push_back(std::make_unique<TMesh>());
    model.Meshes[0]->Name = "kept";
    T3dsLoadReport report;
    try {
      Read3dsBytes(c.File, model, report);
      ADD_FAILURE() << "read without an error";
    } catch (const E3dsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Cause), std::string::npos) << e.what();
    }
    ASSERT_EQ(model.NumMeshes(), 1u);
    EXPECT_EQ(model.Meshes[0]->Name, "kept");
  }
  // Just inside the depth limit reads.
  EXPECT_EQ(Read(Nested(k3dsMaxDepth - 4)).NumMeshes(), 1u);
}

// ------------------------------------------------------------ loading a file

TEST(Load3ds, AMissingFileChangesNothingAndABadFileGivesTheErrorText) {
  test::TTempDir dir;
  File3ds model;
  ASSERT_TRUE(Load3DSFile(model, WriteFile(dir / "good.3ds", Main(Triangle("Good")))));
  ASSERT_EQ(model.NumMeshes(), 1u);

  T3dsLoadReport report;
  EXPECT_FALSE(Load3DSFile(model, dir / "missing.3ds", &report));
  EXPECT_TRUE(report.ErrorText.empty());
  ASSERT_EQ(model.NumMeshes(), 1u);

  // Three vertices announced, two given.
  const std::string twoOfThree = T3dsChunkWriter().U16(3).Raw(Floats(0, 0, 0) + Floats(1, 1, 1)).Bytes();
  EXPECT_FALSE(Load3DSFile(model, WriteFile(dir / "cut.3ds", Main(Object("O", Mesh(Chunk(k3dsVertexList, twoOfThree))))),
                           &report));
  EXPECT_EQ(report.LastChunkId, "4110");
  EXPECT_EQ(report.ErrorText,
            "Error While loading 3DS file!\r\rLast Processed File Segment: 4110\rMsg: chunk 4110 at byte 26: 3 vertices "
            "need 36 bytes at byte 34, but the chunk holds only 24 more");
  ASSERT_EQ(model.NumMeshes(), 1u);
  EXPECT_EQ(model.Meshes[0]->Name, "Good");

  EXPECT_FALSE(Load3DSFile(model, dir.Path, &report));  // exists, cannot be read as a file
  EXPECT_EQ(report.ErrorText.rfind("Error While loading 3DS file!\r\r", 0), 0u);
  EXPECT_EQ(model.Meshes[0]->Name, "Good");

  Clear3DS(model);
  EXPECT_EQ(model.NumMeshes() + model.NumLights() + model.NumMaterials(), 0u);
}

// A closed box of 24 vertices (four per side, each side its own texture
// square) from -1 to 1 on every axis, faces counter-clockwise from outside
// in the file's axes.
T3dsObject FileCube() {
  T3dsObject cube{"Cube", {}, {}, {}, "Skin"};
  const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
  for (int side = 0; side < 6; ++side) {
    const float s = side % 2 ? -1.0f : 1.0f;  // the side's outward direction on its normal axis
    const int u = axes[side][0], v = axes[side][1], n = axes[side][2];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const uint16_t base = uint16_t(cube.Vertices.size());
    for (const auto& c : corners) {
      Vertex3ds p{};
      p[u] = c[0] * s;
      p[v] = c[1];
      p[n] = s;
      cube.Vertices.push_back(p);
      cube.Coords.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
    }
    cube.Faces.push_back({base, uint16_t(base + 1), uint16_t(base + 2)});
    cube.Faces.push_back({base, uint16_t(base + 2), uint16_t(base + 3)});
  }
  return cube;
}

TEST(Load3ds, CubeCornersKeepTheirSideNormalAndTheCubeSpansTen) {
  test::TTempDir dir;
  File3ds model;
  ASSERT_TRUE(Load3DSFile(model, WriteFile(dir / "cube.3ds", Compose3ds({FileCube()}))));
  const TMesh& m = *model.Meshes[0];
  ASSERT_EQ(m.NumNormals, 36u);
  for (size_t f = 0; f < m.F.size(); ++f) {
    // The side's outward direction: the centre of its triangle pushed to the side.
    Vertex3ds c{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) c[i] += m.V[m.F[f][j]][i] / 3;
    const int axis = std::fabs(c[0]) > 4 ? 0 : std::fabs(c[1]) > 4 ? 1 : 2;
    Vertex3ds outward{};
    outward[axis] = c[axis] > 0 ? 1.0f : -1.0f;
    for (int j = 0; j < 3; ++j) ExpectVertex(m.N[m.nF[f][j]], outward[0], outward[1], outward[2], 1e-6f);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(std::fabs(m.V[m.F[f][j]][i]), 5.0f);  // scaled from 2 to 10
  }
  ExpectVertex(model.BBMin, -1, -1, -1);  // the box of the file, not of the scaled vertices
  ExpectVertex(model.BBMax, 1, 1, 1);
}

// ------------------------------------------------------------ normals

// Two triangles on the edge from A = (0, 0, 0) to C = (0, 1, 0): the first
// in the xy plane, the second folded about the edge so that the dot product
// of their unit normals is Dot. The second's copies of A and C may sit a
// little away from the first's.
TMesh Hinge(double dot, Vertex3ds offset, bool shareVertices) {
  TMesh m;
  const float s = float(std::sqrt(1 - dot * dot));
  m.V = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-float(dot), 0, s}};
  if (shareVertices) {
    m.F = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  } else {
    m.V.push_back({offset[0], offset[1], offset[2]});
    m.V.push_back({offset[0], 1 + offset[1], offset[2]});
    m.F = {{0, 1, 2, 0}, {4, 5, 3, 0}};
  }
  m.NumVerts = uint32_t(m.V.size());
  m.NumFaces = 2;
  return m;
}

struct THingeCase {
  double Dot;
  float Angle;
  Vertex3ds Offset;
  bool Share;
  bool Summed;
};

TEST(CalcNormals, NeighboursAreSummedAboveTheAngleAndWithinTheWeldDistance) {
  const THingeCase cases[] = {
      {0.0, 0.2f, {}, true, false},     // a right angle keeps its own normals
      {0.5, 0.2f, {}, true, true},      // summed
      {0.25, 0.2f, {}, true, true},     //
      {0.15, 0.2f, {}, true, false},    //
      {-0.5, 0.2f, {}, true, false},    //
      {0.0, -0.1f, {}, true, true},     // a right angle above a negative threshold
      {0.5, 0.6f, {}, true, false},     //
      {0.5, 0.2f, {0.0005f, 0.0005f, 0.0005f}, false, true},  // within 0.001 on every axis: one vertex
      {0.5, 0.2f, {0.002f, 0, 0}, false, false},                // 0.002 apart on one axis: two
      {0.5, 0.2f, {0, 0, -0.002f}, false, false},
  };
  for (const THingeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dot " << c.Dot << " angle " << c.Angle << " offset " << c.Offset[0] << ","
                                    << c.Offset[1] << "," << c.Offset[2]);
    TMesh m = Hinge(c.Dot, c.Offset, c.Share);
    const std::vector<FaceData> faces = m.F;
    m.CalcNormals(c.Angle);
    ASSERT_EQ(m.NumNormals, 6u);
    EXPECT_EQ(m.F, faces);  // the weld leaves the faces as they were
    const double s = std::sqrt(1 - c.Dot * c.Dot);
    const double n1[3] = {0, 0, 1}, n2[3] = {s, 0, c.Dot};  // outward unit normals, equal areas
    double sum[3], len = 0;
    for (int i = 0; i < 3; ++i) {
      sum[i] = n1[i] + n2[i];
      len += sum[i] * sum[i];
    }
    len = std::sqrt(len);
    // The first face's corner at A (shared), then at B (only its own).
    // Moved copies tilt the faces a little (the weld takes one copy's place).
    const float tolerance = c.Share ? 1e-5f : 5e-3f;
    const Vertex3ds atA = m.N[m.nF[0][0]], atB = m.N[m.nF[0][1]], secondAtA = m.N[m.nF[1][0]];
    if (c.Summed) {
      ExpectVertex(atA, float(sum[0] / len), float(sum[1] / len), float(sum[2] / len), tolerance);
      ExpectVertex(secondAtA, float(sum[0] / len), float(sum[1] / len), float(sum[2] / len), tolerance);
    } else {
      ExpectVertex(atA, 0, 0, 1, tolerance);
      ExpectVertex(secondAtA, float(s), 0, float(c.Dot), tolerance);
    }
    ExpectVertex(atB, 0, 0, 1, tolerance);
  }
}

TEST(CalcNormals, AFlatFaceGetsAZeroNormal) {
  TMesh m;
  m.V = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  m.F = {{0, 1, 2, 0}};
  m.CalcNormals(0.2f);
  for (int j = 0; j < 3; ++j) ExpectVertex(m.N[m.nF[0][j]], 0, 0, 0);
}

// The weld and the neighbour sums done step by step as described, with no
// cells and no shortcuts.
std::vector<Vertex3ds> StepByStepNormals(const TMesh& m, float angle) {
  std::vector<FaceData> f = m.F;
  const size_t n = m.V.size();
  auto close = [&](size_t a, size_t b) {
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(double(m.V[a][i]) - double(m.V[b][i])) <= 0.001)) return false;
    return true;
  };
  for (size_t p = 0; p < n; ++p)
    for (size_t i = 0; i < n; ++i)
      if (i != p && close(i, p))
        for (FaceData& face : f)
          for (int j = 0; j < 3; ++j)
            if (face[j] == i) face[j] = uint16_t(p);
  std::vector<std::array<double, 3>> raw(f.size()), unit(f.size());
  for (size_t k = 0; k < f.size(); ++k) {
    double a[3], c[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = double(m.V[f[k][0]][i]) - m.V[f[k][1]][i];
      c[i] = double(m.V[f[k][2]][i]) - m.V[f[k][1]][i];
    }
    raw[k] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2], a[0] * c[1] - a[1] * c[0]};
    const double len = std::sqrt(raw[k][0] * raw[k][0] + raw[k][1] * raw[k][1] + raw[k][2] * raw[k][2]);
    for (int i = 0; i < 3; ++i) unit[k][i] = len != 0 ? raw[k][i] / len : raw[k][i];
  }
  std::vector<Vertex3ds> out;
  for (size_t k = 0; k < f.size(); ++k)
    for (int j = 0; j < 3; ++j) {
      std::array<double, 3> sum = raw[k];
      for (size_t g = 0; g < f.size(); ++g) {
        const bool uses = f[g][0] == f[k][j] || f[g][1] == f[k][j] || f[g][2] == f[k][j];
        const double dot = unit[g][0] * unit[k][0] + unit[g][1] * unit[k][1] + unit[g][2] * unit[k][2];
        if (g != k && uses && dot > angle)
          for (int i = 0; i < 3; ++i) sum[i] += raw[g][i];
      }
      const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
      if (len != 0)
        for (double& s : sum) s = -s / len;
      out.push_back({float(sum[0]), float(sum[1]), float(sum[2])});
    }
  return out;
}

// Each corner normal of m at the angle is the step-by-step sum's, bit for bit.
void ExpectStepByStepBits(TMesh& m, float angle) {
  const std::vector<Vertex3ds> expected = StepByStepNormals(m, angle);
  m.CalcNormals(angle);
  ASSERT_EQ(m.N.size(), expected.size());
  for (size_t k = 0; k < m.F.size(); ++k)
    for (int j = 0; j < 3; ++j) {
      const Vertex3ds& e = expected[3 * k + j];
      const Vertex3ds& n = m.N[m.nF[k][j]];
      ASSERT_EQ(std::memcmp(&n, &e, sizeof n), 0) << "face " << k << " corner " << j << ": " << n[0] << "," << n[1]
                                                  << "," << n[2] << " for " << e[0] << "," << e[1] << "," << e[2];
    }
}

TEST(CalcNormals, MatchesTheStepByStepWeldOnClusteredVertices) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TMesh m;
    // Vertices near a few grid points, some within the weld distance of each
    // other, some in chains of near neighbours, some just too far.
    const float jitter[] = {0, 0.0004f, -0.0004f, 0.0009f, 0.0016f, -0.0012f};
    std::uniform_int_distribution<int> grid(0, 2), pick(0, 5);
    const int n = 30 + round * 3;
    for (int i = 0; i < n; ++i)
      m.V.push_back({grid(random) + jitter[pick(random)], grid(random) + jitter[pick(random)] / 2,
                     float(grid(random)) * 0.5f + jitter[pick(random)]});
    std::uniform_int_distribution<int> vertex(0, n - 1);
    for (int k = 0; k < 2 * n; ++k)
      m.F.push_back({uint16_t(vertex(random)), uint16_t(vertex(random)), uint16_t(vertex(random)), 0});
    ExpectStepByStepBits(m, round % 2 ? 0.2f : -0.3f);
  }
}

// Vertices in clusters about cell sides of the weld's search at every scale,
// from a few thousandths to far beyond where its cells are clamped, now and
// then one not a number: welded as step by step.
TEST(CalcNormals, MatchesTheStepByStepWeldAtEveryScale) {
  std::mt19937 random(99);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const double scales[] = {0.002, 1, 1000, 1e6, 5e8, 2e9, 1e12, 1e30};
  const float offsets[] = {0, 0.001f, 0.0009999f, 0.0010001f, 0.0005f, 0.0015f, 0.002f, 0.000999f, 0.0011f};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    TMesh m;
    const double base = scales[pick(8)] * (pick(2) ? 1 : -1) * pick(1000);
    const int n = 10 + pick(40);
    for (int i = 0; i < n; ++i) {
      Vertex3ds p;
      for (float& c : p) c = float(base + (pick(3) - 1) * 0.002 * pick(3)) + offsets[pick(9)] * (pick(2) ? 1.0f : -1.0f);
      if (pick(50) == 0) p[pick(3)] = NAN;
      m.V.push_back(p);
    }
    for (int k = 0; k < 2 * n; ++k) m.F.push_back({uint16_t(pick(n)), uint16_t(pick(n)), uint16_t(pick(n)), 0});
    ExpectStepByStepBits(m, pick(2) ? 0.2f : -1.5f);
    if (HasFatalFailure()) return;
  }
}

// Faces that share their corners many times over, in every order: copies of
// one face, copies turned round (their raw normals equal in value, not always
// in bits), copies facing the other way, and other faces in between. Each
// corner's normal is the step-by-step sum's, bit for bit.
struct TSharedCornersCase {
  const char* Name;
  std::vector<Vertex3ds> Vertices;
  std::vector<FaceData> Pattern;  // repeated in turn
  int Faces;
  float Angle;
};

// The case's faces on its vertices: each corner normal is the step-by-step
// sum's, bit for bit.
void ExpectStepByStepBits(const TSharedCornersCase& c) {
  SCOPED_TRACE(c.Name);
  TMesh m;
  m.V = c.Vertices;
  for (int k = 0; k < c.Faces; ++k) m.F.push_back(c.Pattern[size_t(k) % c.Pattern.size()]);
  ExpectStepByStepBits(m, c.Angle);
}

TEST(CalcNormals, FacesOnSharedCornersGiveTheStepByStepSumsBitForBit) {
  // Corners 0 to 2 hold a tilted triangle with coordinates whose products round.
  const std::vector<Vertex3ds> tilted = {{0.1f, 0.2f, 0.3f},  {1.7f, -0.3f, 0.45f}, {0.35f, 1.9f, -0.2f},
                                         {0.9f, 0.8f, 1.3f},  {-1.1f, 0.6f, 0.25f}, {0.4f, -1.3f, 0.7f}};
  // Flat on z = 0 round corner 0: faces 0-1-2 and 0-2-1 of raw normals -2^80
  // and +2^80 along z, face 0-3-4 of about 0.3 of a step of 2^80's. Summed
  // in face order, small + big + small + (-big) rounds to 0 while small +
  // small + big + (-big) leaves one step: the two copies of the small face
  // parted by the big one get other sums.
  const float big = 1099511627776.0f;  // 2^40
  const std::vector<Vertex3ds> rounding = {{0, 0, 0}, {big, 0, 0}, {0, big, 0}, {16384, 0, 0}, {0, 4915, 0}};
  const TSharedCornersCase cases[] = {
      {"one face copied", tilted, {{0, 1, 2, 0}}, 600, 0.2f},
      {"copied and turned round", tilted, {{0, 1, 2, 0}, {1, 2, 0, 0}, {2, 0, 1, 0}}, 600, 0.2f},
      {"copied and turned over", tilted, {{0, 1, 2, 0}, {0, 2, 1, 0}}, 600, 0.2f},
      {"copies with neighbours between", tilted,
       {{0, 1, 2, 0}, {0, 1, 2, 0}, {0, 3, 1, 0}, {0, 1, 2, 0}, {2, 4, 0, 0}}, 500, 0.2f},
      {"a fan round one corner", tilted, {{0, 1, 3, 0}, {0, 3, 4, 0}, {0, 4, 5, 0}, {0, 5, 1, 0}}, 400, 0.2f},
      {"every pair summed", tilted, {{0, 1, 2, 0}, {0, 2, 1, 0}, {1, 3, 0, 0}}, 300, -1.5f},
      {"no pair summed", tilted, {{0, 1, 2, 0}, {1, 2, 0, 0}}, 300, 1.5f},
      {"flat copies among others", tilted, {{0, 0, 1, 0}, {0, 1, 2, 0}, {1, 1, 1, 0}}, 300, -0.5f},
      {"copies parted by a face that rounds", rounding, {{0, 3, 4, 0}, {0, 1, 2, 0}, {0, 3, 4, 0}, {0, 2, 1, 0}}, 4,
       -1.5f},
      {"copies side by side before it", rounding, {{0, 3, 4, 0}, {0, 3, 4, 0}, {0, 1, 2, 0}, {0, 2, 1, 0}}, 4, -1.5f},
  };
  for (const TSharedCornersCase& c : cases) ExpectStepByStepBits(c);
}

// Faces whose equal normals alternate, or come back after many others: the
// corner normals are the step-by-step sums', bit for bit, whether the sums
// are exact at every step (coordinates of few bits), round at most steps,
// cancel (faces turned over, or round a cone), or leave a face's normal
// within a rounding of two floats; at vertices of a few normals and of
// many (a cone's fan, with faces far off and flat ones among it).
TEST(CalcNormals, FacesWhoseEqualNormalsAlternateGiveTheStepByStepSumsBitForBit) {
  // Corners 0 and 1 with two third corners: 2 exactly, 3 lifted a little.
  const std::vector<Vertex3ds> few = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0.01f}};
  const std::vector<Vertex3ds> tilted = {{0.1f, 0.2f, 0.3f}, {1.7f, -0.3f, 0.45f}, {0.35f, 1.9f, -0.2f},
                                         {0.36f, 1.9f, -0.17f}, {-1.1f, 0.6f, 0.25f}};
  const float big = 1099511627776.0f;  // 2^40: see FacesOnSharedCornersGiveTheStepByStepSumsBitForBit
  const std::vector<Vertex3ds> rounding = {{0, 0, 0}, {big, 0, 0}, {0, big, 0}, {16384, 0, 0}, {0, 4915, 0}};
  // A cone's tip (corner 0) over a ring of `sides` corners (1 ...), a little
  // uneven; then a corner far off (sides + 1).
  auto cone = [](int sides, float radius, float height, float wobble) {
    std::vector<Vertex3ds> v{{0.01f, height, -0.02f}};
    for (int k = 0; k < sides; ++k) {
      const double a = 2 * M_PI * k / sides;
      v.push_back({float(radius * std::cos(a)), float(wobble * std::sin(3.0 * a)), float(radius * std::sin(a))});
    }
    v.push_back({0.3f, -5.0f, 7.1f});
    return v;
  };
  auto fan = [](int sides) {
    std::vector<FaceData> f;
    for (int k = 1; k <= sides; ++k) f.push_back({0, uint16_t(k), uint16_t(k % sides + 1), 0});
    return f;
  };
  std::vector<FaceData> fanWithOthers = fan(60);
  for (size_t k = 7; k < fanWithOthers.size(); k += 11) {
    fanWithOthers.insert(fanWithOthers.begin() + long(k), FaceData{0, 61, uint16_t(k % 60 + 1), 0});  // far off
    fanWithOthers.insert(fanWithOthers.begin() + long(k), FaceData{0, 0, uint16_t(k % 60 + 1), 0});   // flat
  }
  const TSharedCornersCase cases[] = {
      {"two normals alternating, sums exact", few, {{0, 1, 2, 0}, {0, 1, 3, 0}}, 2000, 0.2f},
      {"two normals alternating, sums that round", tilted, {{0, 1, 2, 0}, {0, 1, 3, 0}}, 2000, 0.2f},
      {"three normals in turn, one of them turned over", tilted,
       {{0, 1, 2, 0}, {0, 1, 3, 0}, {0, 2, 1, 0}, {0, 4, 1, 0}}, 1200, -1.5f},
      {"a face that rounds between copies, over and over", rounding,
       {{0, 3, 4, 0}, {0, 1, 2, 0}, {0, 3, 4, 0}, {0, 2, 1, 0}}, 400, -1.5f},
      {"a cone's fan twice over", cone(96, 20000, 1000, 0), fan(96), 192, 0.2f},
      {"an uneven cone's fan three times over", cone(80, 20000.37f, 1000.3f, 17.1f), fan(80), 240, 0.2f},
      {"a steep cone's fan twice over", cone(64, 3.3f, 9.7f, 0.41f), fan(64), 128, 0.2f},
      {"a fan with faces far off and flat among it", cone(60, 200.7f, 30.1f, 3.3f), fanWithOthers,
       int(fanWithOthers.size()) * 2, 0.2f},
      {"a fan with faces far off, the angle below zero", cone(60, 200.7f, 30.1f, 3.3f), fanWithOthers,
       int(fanWithOthers.size()) * 2, -0.3f},
  };
  for (const TSharedCornersCase& c : cases) ExpectStepByStepBits(c);
}

// Fans round a corner, open or closed, even or uneven, of few or many faces,
// taken once or several times over, with faces far off, flat faces and
// copies among them or all shuffled, of coordinates of few bits or many,
// from 1e-30 to 1e30, now and then one not a number or infinite, at
// several angles: the corner normals are the step-by-step sums', bit for bit.
TEST(CalcNormals, RandomFansGiveTheStepByStepSumsBitForBit) {
  std::mt19937 random(2024);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const float angles[] = {0.2f, -0.3f, 0.9f, -1.5f, 1.5f, 0.0f, 0.99f};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const bool fewBits = pick(2) == 0;
    const double scale = fewBits ? std::ldexp(1.0, pick(200) - 100) : std::pow(10.0, real(-30, 30));
    auto coordinate = [&](double x) { return fewBits ? float(std::round(x / scale * 64) / 64 * scale) : float(x); };
    TMesh m;
    const int sides = 3 + pick(120);
    m.V.push_back({coordinate(real(-0.1, 0.1) * scale), coordinate(real(0.01, 1) * scale * (pick(4) ? 1 : -1)),
                   coordinate(real(-0.1, 0.1) * scale)});
    const double wobble = pick(2) ? 0 : real(0, 0.3);
    for (int k = 0; k < sides; ++k) {
      const double a = 2 * M_PI * k / sides;
      m.V.push_back({coordinate(scale * std::cos(a)), coordinate(scale * wobble * std::sin(3 * a)),
                     coordinate(scale * std::sin(a))});
    }
    for (int k = 0; k < 4; ++k)
      m.V.push_back({coordinate(real(-1, 1) * scale), coordinate(real(-1, 1) * scale), coordinate(real(-1, 1) * scale)});
    const int corners = int(m.V.size());
    if (pick(8) == 0) m.V[size_t(pick(corners))][pick(3)] = pick(2) ? NAN : INFINITY;
    const int kind = pick(5);  // 0, 1 a fan; 2 with others; 3 with copies too; 4 shuffled
    std::vector<FaceData> pattern;
    const bool closed = pick(2) == 0;
    for (int k = 1; k <= sides - (closed ? 0 : 1); ++k) pattern.push_back({0, uint16_t(k), uint16_t(k % sides + 1), 0});
    if (kind >= 2)
      for (int e = 1 + pick(6); e > 0; --e) {
        const FaceData other{0, uint16_t(pick(3) ? pick(corners) : 0), uint16_t(pick(corners)), 0};
        pattern.insert(pattern.begin() + pick(int(pattern.size()) + 1), other);
      }
    if (kind == 4) std::shuffle(pattern.begin(), pattern.end(), random);
    for (int r = 1 + pick(4); r > 0; --r)
      for (const FaceData& f : pattern) {
        m.F.push_back(f);
        if (kind == 3 && pick(3) == 0) m.F.push_back(pattern[size_t(pick(int(pattern.size())))]);
      }
    const float angle = angles[pick(7)];
    SCOPED_TRACE(testing::Message() << "angle " << angle);
    ExpectStepByStepBits(m, angle);
    if (HasFatalFailure()) return;
  }
}

// ------------------------------------------------------------ box and scale

struct TScaleCase {
  Vertex3ds Min, Max;
  float Size;
  float Scale;  // expected factor
};

TEST(Scale3ds, CentresOnTheBoxAndScalesTheLargestExtent) {
  const TScaleCase cases[] = {
      {{0, 0, 0}, {2, 4, 4}, 10, 2.5f},   // y and z tie: the largest is 4
      {{-1, 3, 0}, {4, 8, 1}, 10, 2.0f},  // x and y tie at 5
      {{0, 0, 0}, {3, 1, 2}, 10, 10 / 3.0f},
      {{0, 0, -8}, {1, 1, 0}, 4, 0.5f},
      {{0, 0, 0}, {2, 1, 1}, 0, 0.5f},   // a size not above 0 counts as 1
      {{0, 0, 0}, {2, 1, 1}, -3, 0.5f},
      {{1, 1, 1}, {1, 1, 1}, 10, 1.0f},  // no extent: only centred
  };
  for (const TScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.Max[0] << "," << c.Max[1] << "," << c.Max[2] << " size " << c.Size);
    File3ds model;
    model.Meshes.push_back(std::make_unique<TMesh>());
    const Vertex3ds probe{c.Min[0] + 0.25f * (c.Max[0] - c.Min[0]), c.Max[1], c.Min[2]};
    model.Meshes[0]->V = {c.Min, c.Max, probe};
    CalculateModelBB(model);
    ExpectVertex(model.Meshes[0]->BBMin, c.Min[0], c.Min[1], c.Min[2]);
    ExpectVertex(model.BBMax, c.Max[0], c.Max[1], c.Max[2]);
    Scale3ds(model, c.Size);
    const Vertex3ds& p = model.Meshes[0]->V[2];
    const float h[3] = {(c.Max[0] - c.Min[0]) / 2, (c.Max[1] - c.Min[1]) / 2, (c.Max[2] - c.Min[2]) / 2};
    ExpectVertex(p, -h[0] / 2 * c.Scale, h[1] * c.Scale, -h[2] * c.Scale, 1e-5f);
    ExpectVertex(model.BBMax, c.Max[0], c.Max[1], c.Max[2]);  // the stored box stays
  }
}

TEST(Scale3ds, MeshBoxesStartAtNinetyNineThousandNineHundredNinetyNine) {
  File3ds model;
  model.Meshes.push_back(std::make_unique<TMesh>());
  model.Meshes.push_back(std::make_unique<TMesh>());
  model.Meshes[1]->V = {{-200000, 5, 5}, {200000, 6, 6}};
  CalculateModelBB(model);
  ExpectVertex(model.Meshes[0]->BBMin, 99999, 99999, 99999);
  ExpectVertex(model.Meshes[0]->BBMax, -99999, -99999, -99999);
  ExpectVertex(model.BBMin, -200000, 5, 5);
  ExpectVertex(model.BBMax, 200000, 6, 6);
}

// ------------------------------------------------------------ drawing

TEST(MaterialTriangles, DrawTheListedFacesOfEachMaterialOnceInFaceOrder) {
  // Faces 0..3; "Red" lists 2, 0 and 2 again, "Blue" lists 1; face 3 belongs to none.
  const std::string file = Main(
      Object("A", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) + Coords({{0.5f, 0.5f}, {1, 0}}) +
                       Faces({{0, 1, 2}, {1, 3, 2}, {2, 3, 0}, {3, 2, 1}}, Group("Red", {2, 0, 2}) + Group("Blue", {1})))) +
      Object("B", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{2, 1, 0}}, Group("Blue", {0})))));
  test::TTempDir dir;
  File3ds model;
  ASSERT_TRUE(Load3DSFile(model, WriteFile(dir / "m.3ds", file)));
  ASSERT_EQ(model.NumMaterials(), 2u);
  const TMesh& a = *model.Meshes[0];
  const std::vector<T3dsCorner> red = MaterialTriangles(model, 0);
  ASSERT_EQ(red.size(), 6u);
  const int redVertices[] = {0, 1, 2, 2, 3, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(red[k].Position, a.V[redVertices[k]]) << k;
    EXPECT_EQ(red[k].Normal, a.N[a.nF[k < 3 ? 0 : 2][k % 3]]) << k;
  }
  // Vertices 2 and 3 have no coordinates of their own: they keep the last given.
  const float u[] = {0.5f, 1, 1, 1, 1, 0.5f};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(red[k].TexCoord.U, u[k]) << k;
  const std::vector<T3dsCorner> blue = MaterialTriangles(model, 1);
  ASSERT_EQ(blue.size(), 6u);  // face 1 of A, then face 0 of B
  EXPECT_EQ(blue[3].Position, model.Meshes[1]->V[2]);
  EXPECT_EQ(blue[0].TexCoord.U, 1.0f);  // vertex 1 of A
  EXPECT_EQ(blue[3].TexCoord.U, 1.0f);  // B has no coordinates: carried over from A
  EXPECT_TRUE(MaterialTriangles(model, 2).empty());
}

TEST(MaterialTriangles, AModelWithoutGroupsHasNoMaterials) {
  const File3ds model = Read(Main(Object("Plain", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}})))));
  EXPECT_EQ(model.NumMaterials(), 0u);
  EXPECT_TRUE(MaterialTriangles(model, 0).empty());
}

}  // namespace
}  // namespace qtx
