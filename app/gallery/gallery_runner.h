// What the texture generator asks of the filter gallery: texture families 43
// and 44 hand an image to the gallery, which runs its current stages
// (StageList()) over it, and take the result back.
//
// The gallery window installs its own runner; until then a stand-in is
// installed that runs no stage: its result is the image it was handed (the
// engine's working image), and it keeps the seed scale and the make-seamless
// option in a gallery model of its own.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

class TGalleryModel;

class IGalleryRunner {
 public:
  virtual ~IGalleryRunner() = default;
  // Prepares a stage run handed in from outside the gallery: a drawn
  // selection becomes a layer, the stage list is kept for the gallery's own
  // undo, stage-edit mode is entered and the stage tree filled with its
  // first stage focused (change events muted).
  virtual void InitFilter() = 0;
  // Runs the current stages; the result lands in GalleryResultBitmap(). The
  // run pumps messages and ends with EAbort when the user stops it.
  virtual void RunFilter() = 0;
  // Keeps the make-seamless check box and slider, and puts them back (change
  // events muted).
  virtual void SaveMSValue() = 0;
  virtual void RestoreMSValue() = 0;
  // In thousandths: a stage's stored random value seeds the effect filters
  // with Round(value x scale / 1000). 1000 when the gallery is created.
  virtual int32_t GallerySeedScale() const = 0;
  virtual void SetGallerySeedScale(int32_t scale) = 0;
  // The image of the last run.
  virtual const TBitmap32& GalleryResultBitmap() const = 0;
};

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
IGalleryRunner& GalleryRunner();

}  // namespace qtx
