#include "gallery/gallery_runner.h"

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/gallery_model.h"

namespace qtx {

namespace {

IGalleryRunner& StandIn() {
  // The model is declared first because the runner holds a reference to it; statics are destroyed
  // in reverse order, so the model outlives the runner.
  static TGalleryModel model;
  static TStandInGalleryRunner standIn(model);
  return standIn;
}

}  // namespace

void TStandInGalleryRunner::RunFilter() { FResult.Assign(Cal().bmap); }
void TStandInGalleryRunner::SaveMSValue() { FModel.SaveMSValue(); }
void TStandInGalleryRunner::RestoreMSValue() { FModel.RestoreMSValue(); }
int32_t TStandInGalleryRunner::GallerySeedScale() const { return FModel.Seeds.StageSeedFactor; }
void TStandInGalleryRunner::SetGallerySeedScale(int32_t scale) { FModel.Seeds.StageSeedFactor = scale; }

void SetGalleryRunner(IGalleryRunner* runner) { InstallGalleryRunner(runner ? runner : &StandIn()); }

}  // namespace qtx
