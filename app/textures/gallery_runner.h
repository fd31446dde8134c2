// What the texture generator asks of the filter gallery: texture families 43
// and 44 hand an image to the gallery, which runs its current stages
// (StageList()) over it, and take the result back.
//
// The gallery sits above the texture generator and installs its runner here
// (gallery/gallery_runner.h: its window's, or its stand-in). Until it does,
// no stage runs: the result is the image handed over (the engine's working
// image), and the seed scale is kept.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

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

// The runner the texture recipes use: the installed one, else one that runs
// no stage.
IGalleryRunner& GalleryRunner();
// Installs the gallery's runner (nullptr: none); the gallery does it through
// SetGalleryRunner.
void InstallGalleryRunner(IGalleryRunner* runner);

}  // namespace qtx
