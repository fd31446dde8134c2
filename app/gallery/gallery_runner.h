// The filter gallery's runner for the texture generator (the interface:
// textures/gallery_runner.h). The gallery window installs its own; without
// one a stand-in is installed that runs no stage: its result is the image it
// was handed (the engine's working image), and it keeps the seed scale and
// the make-seamless option in a gallery model of its own.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"
#include "textures/gallery_runner.h"

namespace qtx {

class TGalleryModel;

// The runner without a gallery window: no stage runs.
class TStandInGalleryRunner : public IGalleryRunner {
 public:
  // The seed scale and the make-seamless option live in `model`.
  explicit TStandInGalleryRunner(TGalleryModel& model) : FModel(model) {}
  void InitFilter() override {}
  // The result is the engine's working image, unchanged.
  void RunFilter() override;
  void SaveMSValue() override;
  void RestoreMSValue() override;
  int32_t GallerySeedScale() const override;
  void SetGallerySeedScale(int32_t scale) override;
  const TBitmap32& GalleryResultBitmap() const override { return FResult; }

 private:
  TGalleryModel& FModel;
  TBitmap32 FResult;
};

// The installed runner; nullptr installs the stand-in again.
void SetGalleryRunner(IGalleryRunner* runner);

}  // namespace qtx
