#include "tools/model_3ds.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <new>
#include <system_error>
#include <utility>
#include <unordered_map>

#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"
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
    PumpOrStop();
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
  auto cellOf = [](float c) {
    constexpr double kClamp = double(int64_t(1) << 40);  // far cells share the last one; NaN goes there too
    double s = std::floor(double(c) / (2 * kWeldDistance));
    if (!(s > -kClamp)) s = -kClamp;
    if (s > kClamp) s = kClamp;
    return int64_t(s);
  };
  auto keyOf = [&](const Vertex3ds& p) { return TKey{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])}; };
  // The vertices by cell, each cell's in ascending order: a run of `byCell`
  // from a cell's start to the next's. The cells numbered in order of first
  // appearance through an open-addressing table of their keys (all held in a
  // few flat arrays: a cell and its neighbours' are looked up for every
  // vertex).
  auto hashOf = [](const TKey& k) {
    // Unsigned: the products wrap instead of overflowing.
    const uint64_t h =
        uint64_t(k.X) * 0x9E3779B97F4A7C15u ^ uint64_t(k.Y) * 0xC2B2AE3D27D4EB4Fu ^ uint64_t(k.Z) * 0x165667B19E3779F9u;
    return h ^ (h >> 29);
  };
  size_t slots = 16;
  while (slots < 2 * size_t(n)) slots *= 2;
  std::vector<uint32_t> table(slots, UINT32_MAX);  // cell numbers
  std::vector<TKey> key(n);
  // Per cell: its first vertex; its count, then its start in byCell.
  std::vector<uint32_t> cellNumber(n), cellFirst, cellStart;
  for (uint32_t i = 0; i < n; ++i) {
    key[i] = keyOf(v[i]);
    for (size_t slot = hashOf(key[i]) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] == UINT32_MAX) {
        table[slot] = uint32_t(cellFirst.size());
        cellFirst.push_back(i);
        cellStart.push_back(0);
      }
      if (key[cellFirst[table[slot]]] == key[i]) {
        cellNumber[i] = table[slot];
        break;
      }
    }
    ++cellStart[cellNumber[i]];
  }
  cellStart.push_back(0);
  uint32_t start = 0;  // the counts become starts
  for (uint32_t& c : cellStart) start += std::exchange(c, start);
  std::vector<uint32_t> byCell(n), fill(cellStart.begin(), cellStart.end() - 1);
  for (uint32_t i = 0; i < n; ++i) byCell[fill[cellNumber[i]]++] = i;
  // The vertices of the cell with that key, ascending (none: an empty range).
  auto cellAt = [&](const TKey& k) -> std::pair<const uint32_t*, const uint32_t*> {
    for (size_t slot = hashOf(k) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      const uint32_t c = table[slot];
      if (c == UINT32_MAX) return {nullptr, nullptr};
      if (key[cellFirst[c]] == k) return {byCell.data() + cellStart[c], byCell.data() + cellStart[c + 1]};
    }
  };

  constexpr uint32_t kNone = UINT32_MAX;
  // The lowest vertex index close to vertex p other than p (first) and above
  // p (next), kNone for none. Only the cells a close vertex can lie in are
  // looked at: on each axis p's own, and the one beyond a side of it that p
  // lies within the weld distance of (a twentieth of a cell to spare for
  // rounding); all 27 round a cell far out, where the cells are clamped.
  auto closest = [&](uint32_t p, uint32_t& first, uint32_t& next) {
    const Vertex3ds& at = v[p];
    const TKey& k = key[p];
    int64_t from[3], to[3];
    for (int i = 0; i < 3; ++i) {
      const double s = double(at[i]) / (2 * kWeldDistance);
      if (!(std::fabs(s) < 0x1p39)) {  // NaN too
        from[i] = -1, to[i] = 1;
        continue;
      }
      const double f = s - std::floor(s);
      from[i] = f <= 0.55 ? -1 : 0;
      to[i] = f >= 0.45 ? 1 : 0;
    }
    first = next = kNone;
    for (int64_t dx = from[0]; dx <= to[0]; ++dx)
      for (int64_t dy = from[1]; dy <= to[1]; ++dy)
        for (int64_t dz = from[2]; dz <= to[2]; ++dz) {
          const auto [begin, end] = cellAt(TKey{k.X + dx, k.Y + dy, k.Z + dz});
          for (const uint32_t* it = begin; it != end && *it < first; ++it)
            if (*it != p && Close(v[*it], at)) {
              first = *it;
              break;
            }
          for (const uint32_t* it = std::upper_bound(begin, end, p); it != end && *it < next; ++it)
            if (Close(v[*it], at)) {
              next = *it;
              break;
            }
        }
  };
  // From vertex p at step p + 1 on.
  std::vector<uint32_t> onward(n), first(n);
  for (uint32_t p = n; p-- > 0;) {
    uint32_t next;
    closest(p, first[p], next);
    onward[p] = next == kNone ? p : onward[next];
  }
  std::vector<uint32_t> target(n);
  for (uint32_t i = 0; i < n; ++i) target[i] = first[i] == kNone ? i : onward[first[i]];
  return target;
}

// ------------------------------------------------- neighbour sums at a vertex

// A corner's normal from the sum of its neighbours' raw normals: the sum
// negated and divided by its length, or the sum itself when its length is 0.
Vertex3ds CornerNormal(TVec sum) {
  const double len = Length(sum);
  if (len != 0) {
    for (double& s : sum) s = -s / len;
  }
  return {float(sum[0]), float(sum[1]), float(sum[2])};
}

// The exponent of the lowest set bit of a finite x other than 0.
int LowestBit(double x) {
  int e;
  const double m = std::frexp(std::fabs(x), &e);  // |x| = m 2^e, m in [0.5, 1)
  return e - 53 + std::countr_zero(uint64_t(std::ldexp(m, 53)));
}

// Sums side by side: every lane's sum of each component takes values[0 ..
// count - 1] in turn. The same additions on any instructions.
constexpr size_t kSumLanes = 8;
inline void AddToLanesBody(double (&sum)[3][kSumLanes], const TVec* values, size_t count) {
  double s[3][kSumLanes];  // held apart from the values, so that it can stay in registers
  std::memcpy(s, sum, sizeof s);
  for (size_t p = 0; p < count; ++p)
    for (int i = 0; i < 3; ++i) {
      const double x = values[p][i];
      for (size_t l = 0; l < kSumLanes; ++l) s[i][l] += x;
    }
  std::memcpy(sum, s, sizeof s);
}
void AddToLanes(double (&sum)[3][kSumLanes], const TVec* values, size_t count) {
  AddToLanesBody(sum, values, count);
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void AddToLanesAvx2(double (&sum)[3][kSumLanes], const TVec* values,
                                                    size_t count) {
  AddToLanesBody(sum, values, count);
}
#else
void AddToLanesAvx2(double (&sum)[3][kSumLanes], const TVec* values, size_t count) {
  AddToLanesBody(sum, values, count);
}
#endif

// The corner normals of the faces at one vertex, each the normal of the sum
// that the faces' own raw normal starts and the raw normals of its
// neighbours (the vertex's other faces whose unit normal has a dot product
// with its own above the angle) continue in face order, rounded at every
// step; bit for bit the normals of those sums done one by one, without
// doing them one by one.
//
// The faces go in groups of one raw normal (the same bits): all faces of a
// group have the same neighbours. When there are many groups, those whose
// unit normals lie within a narrow cone round a common axis (the core) are
// each other's neighbours without a look: the cone is narrow enough that
// any two of them have a dot product above the angle with room to spare for
// rounding. Only the others are compared one by one.
//
// A face's sum holds the same values whatever the face of its group, only
// in another order (its own value comes first instead of in its place), so
// the exact value of the sum is the group's. The rounding of each step then
// moves the sum by a bounded amount:
// - Call a value coarse when its lowest set bit is at or above 2^G, with
//   2^(G+52) above the sum of the values' magnitudes. A sum of coarse
//   values is exact at every step, in any order. A value below that grain
//   starts a run of steps that may round; within a run each rounding leaves
//   the sum a multiple of a higher power of two than the last, up to 2^G,
//   so the run's roundings add up to less than 2^G. A sum with F fine values
//   is off its exact value by less than F 2^G.
// - In any case it is off by at most (steps) 2^-53 (1 + tiny) of the sum of
//   the magnitudes (the usual bound of a sum done step by step).
// The group's estimate of its exact value, a sum of the groups' values
// times their counts, is off by as much again. When every sum within those
// bounds gives the same corner normal (its float components; for a sum
// known exactly, its normal), that is the group's normal, found in time
// linear in the groups; only a group whose bounds reach across a rounding
// step of the normal's floats is summed face by face, a run of its faces
// with no other neighbour between them at once.
class TCornerSums {
 public:
  TCornerSums(const std::vector<TVec>& raw, const std::vector<TVec>& unit, float angle)
      : FRaw(raw), FUnit(unit), FAngle(angle) {}

  // The corner normals at the vertex whose faces are list[0 .. count - 1] (in
  // face order, each once) into normals[0 .. count - 1].
  void Vertex(const uint32_t* list, uint32_t count, Vertex3ds* normals) {
    if (count <= kFewFaces) {  // as described, sooner than grouped
      for (uint32_t f = 0; f < count; ++f) {
        TVec sum = FRaw[list[f]];
        for (uint32_t k = 0; k < count; ++k)
          if (k != f && Dot(FUnit[list[k]], FUnit[list[f]]) > double(FAngle))
            for (int i = 0; i < 3; ++i) sum[i] += FRaw[list[k]][i];
        normals[f] = CornerNormal(sum);
      }
      return;
    }
    FList = list;
    FCount = count;
    Group();
    FindCore();
    FOpen.clear();
    FOpenNear.clear();
    for (uint32_t g = 0; g < FGroups.size(); ++g) {
      const std::optional<Vertex3ds> normal = GroupNormal(g);
      if (normal) {
        for (uint32_t m = FMemberStart[g]; m < FMemberStart[g + 1]; ++m) normals[FMembers[m]] = *normal;
      } else {
        FOpen.push_back(g);
        FOpenNear.push_back(FGroups[g].Core ? FNear : std::vector<uint32_t>{g});
      }
    }
    SumFaceByFace(normals);
  }

 private:
  struct TGroup {
    TVec Raw, Unit;
    uint32_t Count = 0;
    bool Core = false;
    std::array<int, 3> Low{};  // the lowest set bit of each value (INT_MAX for 0)
  };

  // What a sum holds, per component: an estimate of its exact value (a sum
  // of values times their counts), its values' magnitudes summed, whether
  // every value is -0 (a sum of exact zeros is -0 only then).
  struct TTerms {
    TVec Estimate{}, Magnitude{};
    std::array<bool, 3> NegativeZeros{true, true, true};
    uint64_t Values = 0;  // values in the sum
    uint32_t Parts = 0;   // products in the estimate
    void Add(const TGroup& g, uint32_t count) {
      for (int i = 0; i < 3; ++i) {
        Estimate[i] += double(count) * g.Raw[i];
        Magnitude[i] += double(count) * std::fabs(g.Raw[i]);
        if (!(g.Raw[i] == 0 && std::signbit(g.Raw[i]))) NegativeZeros[i] = false;
      }
      Values += count;
      ++Parts;
    }
  };

  static constexpr int kLowest = -1074, kHighest = 1023;  // lowest set bits of finite doubles
  // Faces of a vertex up to which their sums are done one by one.
  static constexpr uint32_t kFewFaces = 4;
  // Groups from which on the core is looked for.
  static constexpr size_t kCoreGroups = 32;
  // Sums done side by side.
  static constexpr size_t kLanes = kSumLanes;

  bool Near(uint32_t a, uint32_t b) const { return Dot(FGroups[a].Unit, FGroups[b].Unit) > double(FAngle); }

  // The groups of equal raw normals in order of first appearance; their
  // members (places in the list) in face order.
  void Group() {
    FGroups.clear();
    FGroups.reserve(FCount);
    FGroupOf.resize(FCount);
    size_t slots = 16;
    while (slots < 2 * size_t(FCount)) slots *= 2;
    FSlots.assign(slots, UINT32_MAX);
    auto hash = [](const TVec& v) {
      uint64_t bits[3];
      std::memcpy(bits, v.data(), sizeof bits);
      uint64_t h = 0x9E3779B97F4A7C15u;
      for (uint64_t b : bits) h = (h ^ b) * 0xBF58476D1CE4E5B9u, h ^= h >> 31;
      return h;
    };
    for (uint32_t k = 0; k < FCount; ++k) {
      const TVec& r = FRaw[FList[k]];
      size_t slot = hash(r) & (slots - 1);
      for (;; slot = (slot + 1) & (slots - 1)) {
        const uint32_t g = FSlots[slot];
        if (g == UINT32_MAX) {
          FSlots[slot] = uint32_t(FGroups.size());
          TGroup group;
          group.Raw = r;
          group.Unit = FUnit[FList[k]];
          for (int i = 0; i < 3; ++i) group.Low[i] = r[i] != 0 && std::isfinite(r[i]) ? LowestBit(r[i]) : INT_MAX;
          FGroups.push_back(group);
          FGroupOf[k] = FSlots[slot];
          break;
        }
        if (std::memcmp(&FGroups[g].Raw, &r, sizeof(TVec)) == 0) {
          FGroupOf[k] = g;
          break;
        }
      }
      ++FGroups[FGroupOf[k]].Count;
    }
    FMemberStart.assign(FGroups.size() + 1, 0);
    for (size_t g = 0; g < FGroups.size(); ++g) FMemberStart[g + 1] = FMemberStart[g] + FGroups[g].Count;
    FMembers.resize(FCount);
    FFill.assign(FMemberStart.begin(), FMemberStart.end() - 1);
    for (uint32_t k = 0; k < FCount; ++k) FMembers[FFill[FGroupOf[k]]++] = k;
  }

  // The core: with many groups, those whose unit normal lies within a cone
  // round the axis of their mean so narrow that any two of them have a dot
  // product above the angle however their computed dot products round (the
  // axis's error and the unit normals' lengths off 1 included, with a margin
  // far above them). The core's values summed, and counted by lowest bit.
  void FindCore() {
    FOutliers.clear();
    FCore = TTerms();
    for (auto& c : FCoreFine) c.clear();
    for (auto& c : FCoreFineGroups) c.clear();
    bool any = false;
    constexpr double kMargin = 1e-9;
    if (FGroups.size() >= kCoreGroups && std::isfinite(FAngle) && double(FAngle) + kMargin < 1) {
      auto unitLength = [](const TGroup& g) {
        const double l = Dot(g.Unit, g.Unit);
        return std::fabs(l - 1) <= 1e-12;
      };
      TVec axis{0, 0, 0};
      for (const TGroup& g : FGroups)
        if (unitLength(g))
          for (int i = 0; i < 3; ++i) axis[i] += g.Unit[i];
      const double length = Length(axis);
      if (length > 0 && std::isfinite(length)) {
        // Two unit normals within acos(m) of the axis lie within 2 acos(m) of
        // each other: their dot product is at least 2 m^2 - 1.
        const double m = std::sqrt(std::max(0.0, (1 + double(FAngle) + kMargin) / 2)) + 1e-12;
        for (TGroup& g : FGroups) {
          g.Core = unitLength(g) && Dot(g.Unit, axis) / length >= m;
          any = any || g.Core;
        }
      }
    }
    for (uint32_t g = 0; g < FGroups.size(); ++g)
      if (!FGroups[g].Core) FOutliers.push_back(g);
    if (!any) return;
    for (int i = 0; i < 3; ++i) {
      FCoreFine[i].assign(kHighest - kLowest + 2, 0);
      FCoreFineGroups[i].assign(kHighest - kLowest + 2, 0);
    }
    for (const TGroup& g : FGroups) {
      if (!g.Core) continue;
      FCore.Add(g, g.Count);
      for (int i = 0; i < 3; ++i) {
        if (g.Low[i] == INT_MAX) continue;
        FCoreFine[i][g.Low[i] - kLowest + 1] += g.Count;
        ++FCoreFineGroups[i][g.Low[i] - kLowest + 1];
      }
    }
    // Counts of the core's values (and groups) whose lowest bit is below 2^G
    // at [G - kLowest].
    for (int i = 0; i < 3; ++i)
      for (size_t b = 1; b < FCoreFine[i].size(); ++b) {
        FCoreFine[i][b] += FCoreFine[i][b - 1];
        FCoreFineGroups[i][b] += FCoreFineGroups[i][b - 1];
      }
  }

  // The normal every face of group g takes, when the bounds above settle it.
  std::optional<Vertex3ds> GroupNormal(uint32_t g) {
    const TGroup& own = FGroups[g];
    // The neighbour groups looked at one by one.
    FNear.clear();
    bool selfNear = own.Core;
    if (own.Core) {
      for (uint32_t o : FOutliers)
        if (Near(o, g)) FNear.push_back(o);
    } else {
      for (uint32_t h = 0; h < FGroups.size(); ++h)
        if (Near(h, g)) {
          FNear.push_back(h);
          selfNear = selfNear || h == g;
        }
    }
    TTerms terms = own.Core ? FCore : TTerms();
    for (uint32_t h : FNear) terms.Add(FGroups[h], FGroups[h].Count);
    // The sum of a face that is not its own neighbour holds its own value
    // besides all its neighbours'; otherwise its value stands in for its own
    // place among them.
    if (!selfNear) terms.Add(own, 1);
    TVec lo, hi;
    for (int i = 0; i < 3; ++i) {
      const double magnitude = terms.Magnitude[i] * (1 + 0x1p-30);
      if (terms.Values <= 1 || magnitude == 0) {  // one value, or zeros: exact
        lo[i] = hi[i] = terms.Estimate[i] == 0 ? (terms.NegativeZeros[i] ? -0.0 : 0.0) : terms.Estimate[i];
        continue;
      }
      if (!(magnitude < 0x1p500)) return std::nullopt;
      const int grain = std::max(std::ilogb(magnitude) + 1 - 52, kLowest);
      uint64_t fine = 0, fineGroups = 0;
      if (own.Core) {
        fine = FCoreFine[i][size_t(grain - kLowest)];
        fineGroups = FCoreFineGroups[i][size_t(grain - kLowest)];
      }
      for (uint32_t h : FNear)
        if (FGroups[h].Low[i] < grain) fine += FGroups[h].Count, ++fineGroups;
      if (!selfNear && own.Low[i] < grain) ++fine, ++fineGroups;
      if (fine == 0) {  // every value coarse: every step exact
        lo[i] = hi[i] = terms.Estimate[i] == 0 ? (terms.NegativeZeros[i] ? -0.0 : 0.0) : terms.Estimate[i];
        continue;
      }
      const double byGrain = std::ldexp(double(fine + 2 * fineGroups), grain);
      const double bySteps = double(terms.Values + terms.Parts + 4) * 0x1p-53 * magnitude * (1 + 0x1p-20);
      const double off = std::min(byGrain, bySteps);
      lo[i] = std::nextafter(terms.Estimate[i] - off, -HUGE_VAL);
      hi[i] = std::nextafter(terms.Estimate[i] + off, HUGE_VAL);
    }
    return NormalOfBox(lo, hi);
  }

  // The corner normal of every sum with components within [lo, hi] (a
  // component with lo = hi known exactly, its zero's sign included), when
  // they all have the same one.
  static std::optional<Vertex3ds> NormalOfBox(const TVec& lo, const TVec& hi) {
    if (std::memcmp(&lo, &hi, sizeof(TVec)) == 0) return CornerNormal(lo);
    double least = 0, most = 0;  // squared lengths
    for (int i = 0; i < 3; ++i) {
      if (lo[i] != hi[i] && lo[i] <= 0 && hi[i] >= 0) return std::nullopt;
      const double a = std::fabs(lo[i]), b = std::fabs(hi[i]);
      if (!(std::max(a, b) <= 0x1p500)) return std::nullopt;
      least += std::min(a, b) * std::min(a, b);
      most += std::max(a, b) * std::max(a, b);
    }
    const double shortest = std::sqrt(least) * (1 - 0x1p-50), longest = std::sqrt(most) * (1 + 0x1p-50);
    if (!(shortest >= 0x1p-400)) return std::nullopt;
    Vertex3ds n;
    for (int i = 0; i < 3; ++i) {
      if (lo[i] == 0 && hi[i] == 0) {  // -(+0) / length is -0, -(-0) / length is +0
        n[i] = std::signbit(lo[i]) ? 0.0f : -0.0f;
        continue;
      }
      // -sum / length over the box, widened by far more than the roundings
      // of the length, the division and these bounds.
      double a, b;
      if (lo[i] > 0) {
        a = -hi[i] / shortest, b = -lo[i] / longest;
      } else {
        a = -hi[i] / longest, b = -lo[i] / shortest;
      }
      a -= std::fabs(a) * 0x1p-45 + 0x1p-1000;
      b += std::fabs(b) * 0x1p-45 + 0x1p-1000;
      const float fa = float(a), fb = float(b);
      if (std::memcmp(&fa, &fb, sizeof fa) != 0) return std::nullopt;
      n[i] = fa;
    }
    return n;
  }

  // The groups the bounds left open, face by face: a run of a group's faces
  // with no neighbour of another normal between them shares one sum (the
  // same values in the same order), and a group that is not its own
  // neighbour has one sum for all. Core groups with the same neighbours
  // outside the core see the same values in the same order: their sums go
  // side by side, kLanes at a time, on several threads.
  void SumFaceByFace(Vertex3ds* normals) {
    std::vector<uint32_t> order(FOpen.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Open core groups by their neighbours outside the core; every other
    // group on its own.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const bool coreA = FGroups[FOpen[a]].Core, coreB = FGroups[FOpen[b]].Core;
      if (coreA != coreB) return coreA;
      return coreA ? FOpenNear[a] < FOpenNear[b] : FOpen[a] < FOpen[b];
    });
    for (size_t b = 0; b < order.size();) {
      size_t e = b + 1;
      while (e < order.size() && FGroups[FOpen[order[b]]].Core && FGroups[FOpen[order[e]]].Core &&
             FOpenNear[order[e]] == FOpenNear[order[b]])
        ++e;
      SumBatch(order.data() + b, order.data() + e, normals);
      b = e;
    }
  }

  // The open groups order[b .. e - 1] (indices into FOpen), which have the
  // same neighbours.
  void SumBatch(const uint32_t* b, const uint32_t* e, Vertex3ds* normals) {
    const TGroup& first = FGroups[FOpen[*b]];
    // The neighbours' places in the list and their values, in face order.
    FNearGroup.assign(FGroups.size(), 0);
    if (first.Core) {
      for (uint32_t h = 0; h < FGroups.size(); ++h) FNearGroup[h] = FGroups[h].Core;
      for (uint32_t h : FOpenNear[*b]) FNearGroup[h] = 1;
    } else {
      for (uint32_t h = 0; h < FGroups.size(); ++h) FNearGroup[h] = Near(h, FOpen[*b]);
    }
    FNearPlace.clear();
    FNearValue.clear();
    FNearBefore.resize(FCount + 1);  // neighbours before each place
    for (uint32_t k = 0; k < FCount; ++k) {
      FNearBefore[k] = uint32_t(FNearPlace.size());
      if (FNearGroup[FGroupOf[k]]) {
        FNearPlace.push_back(k);
        FNearValue.push_back(FRaw[FList[k]]);
      }
    }
    FNearBefore[FCount] = uint32_t(FNearPlace.size());
    // Each run: its group, the place its sum skips (none when the group is
    // not its own neighbour) and its members.
    FRuns.clear();
    for (const uint32_t* o = b; o < e; ++o) {
      const uint32_t g = FOpen[*o];
      const uint32_t* members = FMembers.data() + FMemberStart[g];
      const uint32_t count = FGroups[g].Count;
      if (!FNearGroup[g]) {
        FRuns.push_back({g, UINT32_MAX, FMemberStart[g], FMemberStart[g] + count});
        continue;
      }
      for (uint32_t m = 0; m < count;) {
        uint32_t end = m + 1;
        while (end < count && FNearBefore[members[end]] == FNearBefore[members[end - 1] + 1]) ++end;
        FRuns.push_back({g, members[m], FMemberStart[g] + m, FMemberStart[g] + end});
        m = end;
      }
    }
    const int blocks = int((FRuns.size() + kLanes - 1) / kLanes);
    ParallelFor(blocks, 1, [&](int b0, int b1) {
      for (int block = b0; block < b1; ++block) SumLanes(size_t(block) * kLanes, normals);
    });
  }

  // The sums of runs first .. first + kLanes - 1 (those there are), side by
  // side: each lane adds the same values in the same order, but for the
  // place it skips, so each is the sum done on its own.
  void SumLanes(size_t first, Vertex3ds* normals) const {
    const size_t lanes = std::min(kLanes, FRuns.size() - first);
    alignas(64) double sum[3][kLanes];
    // The lanes' skipped values (their indices in FNearPlace), in order.
    std::array<std::pair<size_t, size_t>, kLanes> skips;
    size_t skipCount = 0;
    for (size_t l = 0; l < kLanes; ++l) {
      const TRun& run = FRuns[first + std::min(l, lanes - 1)];
      for (int i = 0; i < 3; ++i) sum[i][l] = FGroups[run.Group].Raw[i];
      if (l < lanes && run.Skip != UINT32_MAX) {
        const size_t at = size_t(std::lower_bound(FNearPlace.begin(), FNearPlace.end(), run.Skip) - FNearPlace.begin());
        skips[skipCount++] = {at, l};
      }
    }
    for (size_t k = 1; k < skipCount; ++k)  // by place
      for (size_t j = k; j > 0 && skips[j] < skips[j - 1]; --j) std::swap(skips[j], skips[j - 1]);
    const bool avx2 = UseAvx2();
    auto add = [&](size_t b, size_t e) {
      if (avx2) {
        AddToLanesAvx2(sum, FNearValue.data() + b, e - b);
      } else {
        AddToLanes(sum, FNearValue.data() + b, e - b);
      }
    };
    size_t p = 0;
    for (size_t k = 0; k < skipCount;) {
      const size_t at = skips[k].first;
      add(p, at);
      // The value at `at` goes to every lane but those that skip it.
      double kept[3][kLanes];
      std::memcpy(kept, sum, sizeof kept);
      add(at, at + 1);
      for (; k < skipCount && skips[k].first == at; ++k)
        for (int i = 0; i < 3; ++i) sum[i][skips[k].second] = kept[i][skips[k].second];
      p = at + 1;
    }
    add(p, FNearPlace.size());
    for (size_t l = 0; l < lanes; ++l) {
      const TRun& run = FRuns[first + l];
      const Vertex3ds normal = CornerNormal({sum[0][l], sum[1][l], sum[2][l]});
      for (uint32_t m = run.MemberBegin; m < run.MemberEnd; ++m) normals[FMembers[m]] = normal;
    }
  }

  const std::vector<TVec>& FRaw;
  const std::vector<TVec>& FUnit;
  const float FAngle;
  const uint32_t* FList = nullptr;
  uint32_t FCount = 0;
  std::vector<TGroup> FGroups;
  std::vector<uint32_t> FGroupOf, FSlots, FMemberStart, FMembers, FFill, FOutliers, FNear;
  TTerms FCore;
  // The groups the bounds left open, with their neighbours outside the core
  // (core groups) or themselves (the others).
  std::vector<uint32_t> FOpen;
  std::vector<std::vector<uint32_t>> FOpenNear;
  // The batch being summed face by face.
  struct TRun {
    uint32_t Group, Skip, MemberBegin, MemberEnd;
  };
  std::vector<uint8_t> FNearGroup;
  std::vector<uint32_t> FNearPlace, FNearBefore;
  std::vector<TVec> FNearValue;
  std::vector<TRun> FRuns;
  std::array<std::vector<uint64_t>, 3> FCoreFine, FCoreFineGroups;
};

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
  // its own, summed, negated and made unit length (see TCornerSums).
  std::vector<Vertex3ds> normalAt(faceOf.size());
  TCornerSums sums(raw, unit, Angle);
  for (size_t w = 0; w < V.size(); ++w) {
    const uint32_t first = firstFace[w], count = firstFace[w + 1] - first;
    if (count > 0) sums.Vertex(faceOf.data() + first, count, normalAt.data() + first);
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
