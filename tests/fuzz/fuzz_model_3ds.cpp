// 3DS objects (the 3D preview's Objects folder). A file is read whole or
// refused with the reader's error, leaving the caller's model alone; what is
// read holds only indices inside its arrays, and preparing it for display
// and drawing it per material stays inside them too, from bytes and from a
// file alike.
#include "fuzz_targets.h"
#include "tools/model_3ds.h"

namespace qtx::fuzz {

void Fuzz3ds(std::string_view input) {
  File3ds model;
  model.Meshes.push_back(std::make_unique<TMesh>());
  model.Meshes[0]->Name = "kept";
  T3dsLoadReport report;
  try {
    Read3dsBytes(input, model, report);
  } catch (const E3dsError&) {
    Expect(model.NumMeshes() == 1 && model.Meshes[0]->Name == "kept");
    Expect(report.LastChunkId.empty() || report.LastChunkId.size() == 4);
    T3dsLoadReport fromFile;
    Expect(!Load3DSFile(model, Scratch().Write("object.3ds", input), &fromFile));
    Expect(!fromFile.ErrorText.empty() && model.NumMeshes() == 1 && model.Meshes[0]->Name == "kept");
    return;
  }
  for (const auto& mesh : model.Meshes) {
    Expect(mesh->NumVerts == mesh->V.size() && mesh->NumFaces == mesh->F.size() && mesh->NumCoords == mesh->U.size());
    for (const FaceData& f : mesh->F) Expect(f[0] < mesh->V.size() && f[1] < mesh->V.size() && f[2] < mesh->V.size());
    for (const MatGroup& g : mesh->Materials) {
      Expect(g.GlobalID < model.NumMaterials() && g.NFaces == g.F.size());
      for (uint16_t f : g.F) Expect(f < mesh->F.size());
    }
    mesh->CalcNormals(0.2f);
    Expect(mesh->N.size() == 3 * mesh->F.size() && mesh->NumNormals == mesh->N.size());
    for (const NormalFace3ds& n : mesh->nF) Expect(n[0] < mesh->N.size() && n[1] < mesh->N.size() && n[2] < mesh->N.size());
  }
  CalculateModelBB(model);
  Scale3ds(model, 10);
  for (size_t k = 0; k < model.NumMaterials(); ++k) Expect(MaterialTriangles(model, uint16_t(k)).size() % 3 == 0);

  File3ds loaded;
  T3dsLoadReport fromFile;
  Expect(Load3DSFile(loaded, Scratch().Write("object.3ds", input), &fromFile));
  Expect(fromFile.ErrorText.empty() && fromFile.VersionWarning == report.VersionWarning);
  Expect(loaded.NumMeshes() == model.NumMeshes() && loaded.NumLights() == model.NumLights() &&
         loaded.NumMaterials() == model.NumMaterials());
}

}  // namespace qtx::fuzz
