#include "tools/model_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <unordered_map>

#include "progress/progress.h"

namespace qtx {
namespace {

std::string HexId(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(id));
  return text;
}

// Reads one chunk after another from the bytes of a whole file into a model.
class TChunkReader {
 public:
  TChunkReader(std::string_view bytes, File3ds& model, T3dsLoadReport& report)
      : FBytes(bytes), FModel(model), FReport(report) {}

  void ReadRoot() {
    FPos = 0;
    Read3DSChunk(uint32_t(FBytes.size()), 0, nullptr);
  }

 private:
  // The chunk being read: where it starts and ends, for its body's bounds.
  struct Chunk {
    uint16_t ID;
    uint32_t Start, End;
  };

  [[noreturn]] void Fail(const Chunk& c, const std::string& why) const {
    throw E3dsError("chunk " + HexId(c.ID) + " at byte " + std::to_string(c.Start) + ": " + why);
  }

  // Reads one chunk that must lie within [FPos, parentEnd). ObjectMesh is the
  // slot of the mesh that the enclosing named object created (null outside
  // any named object; the slot is emptied when a light or camera drops it).
  void Read3DSChunk(uint32_t parentEnd, int depth, TMesh** objectMesh) {
    const uint32_t start = FPos;
    if (parentEnd - start < 6) {
      throw E3dsError("a chunk header at byte " + std::to_string(start) + " does not fit in the " +
                      std::to_string(parentEnd - start) + " bytes left of its parent");
    }
    const uint16_t id = U16At(start);
    const uint32_t length = U32At(start + 2);
    FReport.LastChunkId = HexId(id);
    Progress().Pump();
    Chunk c{id, start, start};
    if (length < 6) Fail(c, "its length " + std::to_string(length) + " is shorter than its 6-byte header");
    if (length > parentEnd - start) {
      Fail(c, "its length " + std::to_string(length) + " reaches past " +
                  (parentEnd == FBytes.size() && depth == 0 ? std::string("the end of the file")
                                                            : std::string("the end of its parent")));
    }
    if (depth > k3dsMaxDepth) Fail(c, "chunks are nested deeper than " + std::to_string(k3dsMaxDepth));
    c.End = start + length;
    FPos = start + 6;

    TMesh* const last = FModel.Meshes.empty() ? nullptr : FModel.Meshes.back().get();
    switch (id) {
      case k3dsMain:
      case k3dsEditor:
      case k3dsTriangleMesh:
        ReadSubChunks(c, depth, objectMesh);
        break;
      case k3dsVersion:
        if (ReadU32(c) > 3) FReport.VersionWarning = true;
        break;
      case k3dsNamedObject: {
        std::string name = ReadString(c);
        if (FModel.Meshes.size() >= k3dsMaxObjects) Fail(c, "more than " + std::to_string(k3dsMaxObjects) + " objects");
        auto mesh = std::make_unique<TMesh>();
        mesh->Name = std::move(name);
        TMesh* created = mesh.get();
        FModel.Meshes.push_back(std::move(mesh));
        ReadSubChunks(c, depth, &created);
        break;
      }
      case k3dsVertexList:
        if (!last) {
          Skip(c);
          break;
        }
        {
          const uint16_t count = ReadCount(c, 12, "vertices");
          std::vector<Vertex3ds> v(count);
          for (Vertex3ds& p : v) {
            const float x = ReadFloat(c), y = ReadFloat(c), z = ReadFloat(c);
            p = {x, z, -y};
          }
          last->V = std::move(v);
          last->NumVerts = count;
        }
        break;
      case k3dsFaceList:
        if (!last) {
          Skip(c);
          break;
        }
        {
          const uint16_t count = ReadCount(c, 8, "faces");
          std::vector<FaceData> f(count);
          for (FaceData& face : f)
            for (uint16_t& w : face) w = ReadU16(c);
          last->F = std::move(f);
          last->NumFaces = count;
        }
        // The face list's own sub-chunks follow as sub-chunks of the mesh.
        break;
      case k3dsMaterialGroup:
        if (!last) {
          Skip(c);
          break;
        }
        ReadMaterialGroup(c, *last);
        break;
      case k3dsTexCoords:
        if (!last) {
          Skip(c);
          break;
        }
        {
          const uint16_t count = ReadCount(c, 8, "texture coordinates");
          std::vector<Coord3ds> u(count);
          for (Coord3ds& t : u) {
            t.U = ReadFloat(c);
            t.V = ReadFloat(c);
          }
          last->U = std::move(u);
          last->NumCoords = count;
        }
        break;
      case k3dsLight: {
        const float x = ReadFloat(c), y = ReadFloat(c), z = ReadFloat(c);
        DropObjectMesh(objectMesh);
        if (FModel.Lights.size() >= k3dsMaxObjects) Fail(c, "more than " + std::to_string(k3dsMaxObjects) + " lights");
        TLight light;
        light.P = {x, z, y};
        FModel.Lights.push_back(light);
        // The light's own sub-chunks follow as sub-chunks of the object.
        break;
      }
      case k3dsColour:
        if (FModel.Lights.empty()) {
          Skip(c);
          break;
        }
        {
          const float r = ReadFloat(c), g = ReadFloat(c), b = ReadFloat(c);
          TLight& light = FModel.Lights.back();
          light.R = r;
          light.G = g;
          light.B = b;
        }
        break;
      case k3dsCamera:
        DropObjectMesh(objectMesh);
        Skip(c);
        break;
      default:
        Skip(c);
        break;
    }
  }

  void ReadSubChunks(const Chunk& c, int depth, TMesh** objectMesh) {
    while (FPos < c.End) Read3DSChunk(c.End, depth + 1, objectMesh);
  }

  void Skip(const Chunk& c) { FPos = c.End; }

  // An object that holds a light or a camera is no mesh.
  void DropObjectMesh(TMesh** objectMesh) {
    if (!objectMesh || !*objectMesh) return;
    auto& meshes = FModel.Meshes;
    auto it = std::find_if(meshes.begin(), meshes.end(), [&](const auto& m) { return m.get() == *objectMesh; });
    if (it != meshes.end()) meshes.erase(it);
    *objectMesh = nullptr;
  }

  void ReadMaterialGroup(const Chunk& c, TMesh& mesh) {
    std::string name = ReadString(c);
    const uint16_t count = ReadCount(c, 2, "face indices");
    if (mesh.Materials.size() >= k3dsMaxObjects)
      Fail(c, "more than " + std::to_string(k3dsMaxObjects) + " material groups in one object");
    MatGroup group;
    auto found = FMaterialIndex.find(name);
    if (found == FMaterialIndex.end()) {
      if (FModel.Materials.size() >= k3dsMaxObjects)
        Fail(c, "more than " + std::to_string(k3dsMaxObjects) + " materials");
      found = FMaterialIndex.emplace(name, uint16_t(FModel.Materials.size())).first;
      MaterialList entry;
      entry.MatName = name;
      FModel.Materials.push_back(std::move(entry));
    }
    group.GlobalID = found->second;
    group.MatName = std::move(name);
    group.NFaces = count;
    group.F.resize(count);
    for (uint16_t& f : group.F) f = ReadU16(c);
    mesh.Materials.push_back(std::move(group));
  }

  void Need(const Chunk& c, uint64_t bytes, const char* what) const {
    if (bytes > uint64_t(c.End - FPos)) {
      Fail(c, std::string(what) + " need " + std::to_string(bytes) + " bytes at byte " + std::to_string(FPos) +
                  ", but the chunk holds only " + std::to_string(c.End - FPos) + " more");
    }
  }
  // A 16-bit count followed by count records of recordSize bytes, all inside the chunk.
  uint16_t ReadCount(const Chunk& c, uint32_t recordSize, const char* what) {
    const uint16_t count = ReadU16(c);
    Need(c, uint64_t(count) * recordSize, (std::to_string(count) + " " + what).c_str());
    return count;
  }
  uint16_t ReadU16(const Chunk& c) {
    Need(c, 2, "a 16-bit number");
    const uint16_t v = U16At(FPos);
    FPos += 2;
    return v;
  }
  uint32_t ReadU32(const Chunk& c) {
    Need(c, 4, "a 32-bit number");
    const uint32_t v = U32At(FPos);
    FPos += 4;
    return v;
  }
  float ReadFloat(const Chunk& c) {
    const uint32_t bits = ReadU32(c);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // One byte per character up to a zero byte, which must lie in the chunk.
  std::string ReadString(const Chunk& c) {
    const std::string_view rest = FBytes.substr(FPos, c.End - FPos);
    const size_t zero = rest.find('\0');
    if (zero == std::string_view::npos) Fail(c, "a name at byte " + std::to_string(FPos) + " has no terminating zero");
    FPos += uint32_t(zero + 1);
    return std::string(rest.substr(0, zero));
  }

  uint16_t U16At(uint32_t at) const {
    return uint16_t(uint8_t(FBytes[at]) | uint8_t(FBytes[at + 1]) << 8);
  }
  uint32_t U32At(uint32_t at) const { return uint32_t(U16At(at)) | uint32_t(U16At(at + 2)) << 16; }

  std::string_view FBytes;
  File3ds& FModel;
  T3dsLoadReport& FReport;
  uint32_t FPos = 0;
  std::unordered_map<std::string, uint16_t> FMaterialIndex;
};

// Faces name vertices of their mesh, material groups faces of their mesh.
void CheckIndices(const File3ds& model) {
  for (const auto& mesh : model.Meshes) {
    const size_t verts = mesh->V.size(), faces = mesh->F.size();
    for (size_t f = 0; f < faces; ++f)
      for (int j = 0; j < 3; ++j)
        if (mesh->F[f][j] >= verts) {
          throw E3dsError("face " + std::to_string(f) + " of object \"" + mesh->Name + "\" names vertex " +
                          std::to_string(mesh->F[f][j]) + ", but the object has " + std::to_string(verts) +
                          " vertices");
        }
    for (const MatGroup& group : mesh->Materials)
      for (uint16_t f : group.F)
        if (f >= faces) {
          throw E3dsError("material group \"" + group.MatName + "\" of object \"" + mesh->Name + "\" names face " +
                          std::to_string(f) + ", but the object has " + std::to_string(faces) + " faces");
        }
  }
}

// ------------------------------------------------------------------ normals

using TVec = std::array<double, 3>;

TVec ToVec(const Vertex3ds& v) { return {v[0], v[1], v[2]}; }
TVec Sub(const TVec& a, const TVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
TVec Cross(const TVec& a, const TVec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const TVec& a) { return std::sqrt(Dot(a, a)); }

constexpr double kWeldDistance = 0.001;

bool Close(const Vertex3ds& a, const Vertex3ds& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(double(a[i]) - double(b[i])) <= kWeldDistance)) return false;
  return true;
}

// Where each vertex index ends after the weld: for p = 0, 1, 2, ... in turn,
// every face index i != p whose vertex lies within the weld distance of p's
// becomes p. An index therefore first jumps to the lowest other vertex close
// to it, then on to the lowest higher vertex close to where it is, and so on.
// Cells of twice the weld distance hold the vertices, so that close vertices
// lie in the same or neighbouring cells and the search stays local.
std::vector<uint32_t> WeldTargets(const std::vector<Vertex3ds>& v) {
  const uint32_t n = uint32_t(v.size());
  struct TKey {
    int64_t X, Y, Z;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      // Unsigned: the products wrap instead of overflowing.
      return size_t(uint64_t(k.X) * 73856093u ^ uint64_t(k.Y) * 19349663u ^ uint64_t(k.Z) * 83492791u);
    }
  };
  auto cellOf = [](float c) {
    constexpr double kClamp = double(int64_t(1) << 40);  // far cells share the last one; NaN goes there too
    double s = std::floor(double(c) / (2 * kWeldDistance));
    if (!(s > -kClamp)) s = -kClamp;
    if (s > kClamp) s = kClamp;
    return int64_t(s);
  };
  auto keyOf = [&](const Vertex3ds& p) { return TKey{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])}; };
  std::unordered_map<TKey, std::vector<uint32_t>, THash> cells;
  for (uint32_t i = 0; i < n; ++i) cells[keyOf(v[i])].push_back(i);  // ascending in each cell

  constexpr uint32_t kNone = UINT32_MAX;
  // The lowest vertex index above `above` (or any but `except` when above is
  // kNone) that lies close to vertex p.
  auto lowestClose = [&](uint32_t p, uint32_t above, uint32_t except) {
    const TKey k = keyOf(v[p]);
    uint32_t best = kNone;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto cell = cells.find(TKey{k.X + dx, k.Y + dy, k.Z + dz});
          if (cell == cells.end()) continue;
          const std::vector<uint32_t>& list = cell->second;
          auto it = above == kNone ? list.begin() : std::upper_bound(list.begin(), list.end(), above);
          for (; it != list.end() && *it < best; ++it)
            if (*it != except && Close(v[*it], v[p])) {
              best = *it;
              break;
            }
        }
    return best;
  };
  // From vertex p at step p + 1 on.
  std::vector<uint32_t> onward(n);
  for (uint32_t p = n; p-- > 0;) {
    const uint32_t next = lowestClose(p, p, kNone);
    onward[p] = next == kNone ? p : onward[next];
  }
  std::vector<uint32_t> target(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t first = lowestClose(i, kNone, i);
    target[i] = first == kNone ? i : onward[first];
  }
  return target;
}

}  // namespace

std::string Load3dsErrorText(std::string_view lastChunkId, std::string_view message) {
  return "Error While loading 3DS file!\r\rLast Processed File Segment: " + std::string(lastChunkId) + "\rMsg: " +
         std::string(message);
}

void Read3dsBytes(std::string_view bytes, File3ds& Model, T3dsLoadReport& Report) {
  if (int64_t(bytes.size()) > k3dsMaxFileSize) {
    throw E3dsError("the file has " + std::to_string(bytes.size()) + " bytes, more than the " +
                    std::to_string(k3dsMaxFileSize) + " a 3DS object may have here");
  }
  File3ds read;
  TChunkReader(bytes, read, Report).ReadRoot();
  CheckIndices(read);
  Model = std::move(read);
}

void TMesh::CalcNormals(float Angle) {
  const size_t faces = F.size();
  for (const FaceData& face : F)
    for (int j = 0; j < 3; ++j)
      if (face[j] >= V.size()) throw E3dsError("object \"" + Name + "\" has a face past its vertex list");
  // The weld only serves the neighbour search; F keeps its own indices.
  const std::vector<uint32_t> target = WeldTargets(V);
  std::vector<std::array<uint32_t, 3>> welded(faces);
  for (size_t f = 0; f < faces; ++f)
    for (int j = 0; j < 3; ++j) welded[f][j] = target[F[f][j]];

  // The faces of each (welded) vertex, in face order, each once; slot[f][j]
  // is the place of face f in the list of its corner j's vertex.
  std::vector<uint32_t> firstFace(V.size() + 1, 0);
  std::vector<uint32_t> lastAdded(V.size(), UINT32_MAX);
  for (size_t f = 0; f < faces; ++f)
    for (uint32_t w : welded[f])
      if (lastAdded[w] != f) {
        lastAdded[w] = uint32_t(f);
        ++firstFace[w + 1];
      }
  for (size_t i = 0; i < V.size(); ++i) firstFace[i + 1] += firstFace[i];
  std::vector<uint32_t> faceOf(firstFace.back());
  std::vector<std::array<uint32_t, 3>> slot(faces);
  std::vector<uint32_t> fill(firstFace.begin(), firstFace.end() - 1);
  std::fill(lastAdded.begin(), lastAdded.end(), UINT32_MAX);
  for (size_t f = 0; f < faces; ++f)
    for (int j = 0; j < 3; ++j) {
      const uint32_t w = welded[f][j];
      if (lastAdded[w] != f) {
        lastAdded[w] = uint32_t(f);
        faceOf[fill[w]++] = uint32_t(f);
      }
      slot[f][j] = fill[w] - 1;
    }

  std::vector<TVec> raw(faces), unit(faces);
  for (size_t f = 0; f < faces; ++f) {
    const TVec a = ToVec(V[welded[f][0]]), b = ToVec(V[welded[f][1]]), c = ToVec(V[welded[f][2]]);
    raw[f] = Cross(Sub(a, b), Sub(c, b));
    const double len = Length(raw[f]);
    unit[f] = len != 0 ? TVec{raw[f][0] / len, raw[f][1] / len, raw[f][2] / len} : raw[f];
  }

  // A corner's normal: its face's raw normal, then in face order the raw
  // normals of the vertex's other faces whose unit normal is within Angle of
  // its own, summed, negated and made unit length. The sum of a face f
  // depends only on f's raw normal and on the values it adds in turn, so the
  // faces of a vertex whose raw normals are the same bits share their
  // neighbours, and share their sum too when no neighbour of another normal
  // lies between them in face order: dropping one or the other from the same
  // run of equal values leaves the same values in the same order. Each such
  // run is summed once, a vertex of many copies of one face in one pass.
  std::vector<Vertex3ds> normalAt(faceOf.size());
  std::vector<uint32_t> order;
  std::vector<uint8_t> near;
  const auto sameBits = [&](uint32_t f, uint32_t g) { return std::memcmp(&raw[f], &raw[g], sizeof(TVec)) == 0; };
  for (size_t w = 0; w < V.size(); ++w) {
    const uint32_t first = firstFace[w], count = firstFace[w + 1] - first;
    if (count == 0) continue;
    const uint32_t* list = faceOf.data() + first;
    order.resize(count);
    for (uint32_t k = 0; k < count; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const int c = std::memcmp(&raw[list[a]], &raw[list[b]], sizeof(TVec));
      return c != 0 ? c < 0 : a < b;
    });
    near.resize(count);
    for (uint32_t g0 = 0; g0 < count;) {
      // Places g0 .. g1 - 1 of `order`: the faces with one raw normal, in face order.
      uint32_t g1 = g0 + 1;
      while (g1 < count && sameBits(list[order[g0]], list[order[g1]])) ++g1;
      const uint32_t own = list[order[g0]];
      for (uint32_t k = 0; k < count; ++k) near[k] = Dot(unit[list[k]], unit[own]) > double(Angle);
      // The faces of the group are each other's neighbours unless their
      // normal is flat (or the angle asks for more than itself).
      const bool grouped = near[order[g0]] != 0;
      for (uint32_t m = g0; m < g1;) {
        // The run of the group from its member m: members up to the next
        // neighbour of another normal.
        uint32_t end = m + 1;
        if (grouped) {
          while (end < g1) {
            bool between = false;
            for (uint32_t k = order[end - 1] + 1; k < order[end] && !between; ++k) between = near[k] != 0;
            if (between) break;
            ++end;
          }
        } else {
          end = g1;
        }
        const uint32_t skip = order[m];
        TVec sum = raw[own];
        for (uint32_t k = 0; k < count; ++k) {
          if (k == skip || !near[k]) continue;
          for (int i = 0; i < 3; ++i) sum[i] += raw[list[k]][i];
        }
        const double len = Length(sum);
        if (len != 0) {
          for (double& s : sum) s = -s / len;
        }
        const Vertex3ds normal{float(sum[0]), float(sum[1]), float(sum[2])};
        for (uint32_t r = m; r < end; ++r) normalAt[first + order[r]] = normal;
        m = end;
      }
      g0 = g1;
    }
  }

  N.clear();
  N.reserve(faces * 3);
  nF.assign(faces, NormalFace3ds{});
  for (size_t f = 0; f < faces; ++f)
    for (int j = 0; j < 3; ++j) {
      N.push_back(normalAt[slot[f][j]]);
      nF[f][j] = uint32_t(N.size() - 1);
    }
  NumNormals = uint32_t(N.size());
}

void TMesh::CalculateBB() {
  if (DontRender) return;
  BBMin = {99999, 99999, 99999};
  BBMax = {-99999, -99999, -99999};
  for (const Vertex3ds& v : V)
    for (int i = 0; i < 3; ++i) {
      BBMin[i] = std::min(BBMin[i], v[i]);
      BBMax[i] = std::max(BBMax[i], v[i]);
    }
}

void Clear3DS(File3ds& Model) { Model = File3ds(); }

void CalculateModelBB(File3ds& Model) {
  Model.BBMin = {99999, 99999, 99999};
  Model.BBMax = {-99999, -99999, -99999};
  for (const auto& mesh : Model.Meshes) {
    if (mesh->DontRender) continue;
    mesh->CalculateBB();
    for (int i = 0; i < 3; ++i) {
      Model.BBMin[i] = std::min(Model.BBMin[i], mesh->BBMin[i]);
      Model.BBMax[i] = std::max(Model.BBMax[i], mesh->BBMax[i]);
    }
  }
}

void Scale3ds(File3ds& Model, float Size) {
  const double size = Size > 0 ? double(Size) : 1.0;
  const double dx = double(Model.BBMax[0]) - Model.BBMin[0], dy = double(Model.BBMax[1]) - Model.BBMin[1],
               dz = double(Model.BBMax[2]) - Model.BBMin[2];
  double largest = dx;
  if (dy >= dx && dy >= dz) largest = dy;
  if (dz >= dy && dz >= dx) largest = dz;
  // A flat point (or an empty model) is only centred.
  const double factor = largest > 0 && std::isfinite(largest) ? size / largest : 1.0;
  const TVec centre{Model.BBMin[0] + dx / 2, Model.BBMin[1] + dy / 2, Model.BBMin[2] + dz / 2};
  for (const auto& mesh : Model.Meshes)
    for (Vertex3ds& v : mesh->V)
      for (int i = 0; i < 3; ++i) v[i] = float((double(v[i]) - centre[i]) * factor);
}

bool Load3DSFile(File3ds& Model, const std::filesystem::path& FileName, T3dsLoadReport* Report) {
  T3dsLoadReport local;
  T3dsLoadReport& report = Report ? *Report : local;
  report = T3dsLoadReport();
  std::error_code ec;
  if (!std::filesystem::exists(FileName, ec)) return false;
  try {
    File3ds read;
    Read3dsBytes(ReadFileBytes(FileName, {uint64_t(k3dsMaxFileSize), "the " + MemorySizeText(uint64_t(k3dsMaxFileSize)) +
                                                                          " a 3DS object may hold"}),
                 read, report);
    for (const auto& mesh : read.Meshes) mesh->CalcNormals(0.2f);
    CalculateModelBB(read);
    Scale3ds(read, 10);
    Model = std::move(read);
    return true;
  } catch (const EFileError& e) {
    report.ErrorText = Load3dsErrorText(report.LastChunkId, e.what());
  } catch (const std::bad_alloc&) {
    report.ErrorText = Load3dsErrorText(report.LastChunkId, "Out of memory.");
  }
  return false;
}

void TMesh::DrawMat(uint16_t mat, std::vector<T3dsCorner>& out, Coord3ds& last) const {
  std::vector<bool> listed(F.size(), false);
  bool any = false;
  for (const MatGroup& group : Materials)
    if (group.GlobalID == mat)
      for (uint16_t f : group.F)
        if (f < listed.size()) listed[f] = any = true;
  if (!any) return;
  for (size_t f = 0; f < F.size() && f < nF.size(); ++f) {
    if (!listed[f]) continue;
    for (int j = 0; j < 3; ++j) {
      const uint16_t a = F[f][j];
      if (a >= V.size()) continue;
      if (a < NumCoords && a < U.size()) last = U[a];
      T3dsCorner corner;
      corner.Position = V[a];
      corner.Normal = nF[f][j] < N.size() ? N[nF[f][j]] : Vertex3ds{};
      corner.TexCoord = last;
      out.push_back(corner);
    }
  }
}

std::vector<T3dsCorner> MaterialTriangles(const File3ds& Model, uint16_t Mat) {
  std::vector<T3dsCorner> out;
  Coord3ds last;
  for (const auto& mesh : Model.Meshes) mesh->DrawMat(Mat, out, last);
  return out;
}

}  // namespace qtx
