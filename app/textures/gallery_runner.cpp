/*
 * Keeps the one pointer through which texture code reaches the gallery, and answers with a runner
 * that returns the image unchanged while that pointer is null.
 */
#include "textures/gallery_runner.h"

#include "engine/cal.h"
#include "engine/engine_instance.h"

namespace qtx {

namespace {

// While no gallery has installed its runner: no stage runs.
class TNoGalleryRunner : public IGalleryRunner {
 public:
  void InitFilter() override {}
  void RunFilter() override { FResult.Assign(Cal().bmap); }
  void SaveMSValue() override {}
  void RestoreMSValue() override {}
  int32_t GallerySeedScale() const override { return FSeedScale; }
  void SetGallerySeedScale(int32_t scale) override { FSeedScale = scale; }
  const TBitmap32& GalleryResultBitmap() const override { return FResult; }

 private:
  int32_t FSeedScale = 1000;
  TBitmap32 FResult;
};

IGalleryRunner* gRunner = nullptr;

}  // namespace

IGalleryRunner& GalleryRunner() {
  static TNoGalleryRunner none;
  return gRunner ? *gRunner : none;
}

// The pointer is not owned, so the runner must outlive its installation; passing nullptr brings
// the fallback back.
void InstallGalleryRunner(IGalleryRunner* runner) { gRunner = runner; }

}  // namespace qtx
