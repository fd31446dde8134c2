#include "gallery/gallery_context.h"

#include <algorithm>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/stage_editor.h"
#include "progress/progress.h"
#include "textures/texture_state.h"

namespace qtx {

void TGalleryContext::BeginResult() {
  Run.ResultBitmap.Assign(Run.SourceBitmap);
  ProgressStepIt();
  ProgressStepIt();
}

void TGalleryContext::ProgressStepIt() { Progress().StepIt(); }

bool TGalleryContext::Poll() {
  Progress().Pump();
  return Run.FilterAbort;
}

void TGalleryContext::BetweenSteps() {
  if (Run.RunsOnStack > 0) Progress().Pump();
}

void TGalleryContext::RefreshFilter() {
  if (Editor) Editor->RefreshFilter();
}

void TGalleryContext::LoadEngine(const TBitmap32& input) { Cal().bmap.Assign(input); }

void TGalleryContext::TakeEngineResult() { Run.ResultBitmap.Assign(Cal().bmap); }

float TGalleryContext::ScaleStage(float X, double divisor) const {
  if (!Model.StageEditMode || Run.StageScalingOff || TextureState().FamilyText == "043" || Run.LibraryRendering)
    return X;
  const TBitmap32& o = Run.OriginalBitmap;
  return static_cast<float>(static_cast<double>(X) * std::min(o.Width(), o.Height()) / divisor);
}

float TGalleryContext::ScaleStageValue(float X) const { return ScaleStage(X, 2200.0); }
float TGalleryContext::ScaleStageValueFine(float X) const { return ScaleStage(X, 220.0); }

}  // namespace qtx
