/*
 * Moves pictures between the run's bitmaps and the engine's shared working bitmap, and keeps the
 * program responsive while a run is on the stack. A stop is noticed by pumping the current
 * progress sink and then reading FilterAbort, so a loop that does not poll cannot be interrupted.
 * CopyStep replaces that sink for the length of one copy.
 */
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

namespace {
// The sink of a run's own step: its pumps go on to the run's sink (which
// notes a stop in the run's flag), and it never asks the step to stop.
class TPumpOnlyScope : public IProgress {
 public:
  // The current sink is captured before this object takes its place; in the opposite order FOuter
  // would refer to this object and each call would recurse without end.
  TPumpOnlyScope() : FOuter(Progress()) { SetProgress(this); }
  ~TPumpOnlyScope() override { SetProgress(&FOuter); }
  TPumpOnlyScope(const TPumpOnlyScope&) = delete;
  TPumpOnlyScope& operator=(const TPumpOnlyScope&) = delete;

  void StepIt() override { FOuter.StepIt(); }
  void Complete() override { FOuter.Complete(); }
  void Pump() override { FOuter.Pump(); }
  bool Aborted() const override { return false; }
  void BeginWork() override { FOuter.BeginWork(); }
  void EndWork() override { FOuter.EndWork(); }

 private:
  IProgress& FOuter;
};
}  // namespace

void TGalleryContext::CopyStep(const std::function<void()>& copy) {
  if (Run.RunsOnStack == 0) {
    copy();
    return;
  }
  // Declared before the stoppable work, so it is destroyed after it and the work ends with this
  // sink still installed.
  TPumpOnlyScope sink;
  TStoppableWork stoppable;
  copy();
}

void TGalleryContext::RefreshFilter() {
  if (Editor) Editor->RefreshFilter();
}

void TGalleryContext::LoadEngine(const TBitmap32& input) { Cal().bmap.Assign(input); }

void TGalleryContext::TakeEngineResult() { Run.ResultBitmap.Assign(Cal().bmap); }

// With a 1100 x 1650 original in stage-edit mode, a value of 10 becomes 10 * 1100 / 2200 = 5, or
// 50 with the fine divisor of 220.
float TGalleryContext::ScaleStage(float X, double divisor) const {
  if (!Model.StageEditMode || Run.StageScalingOff || TextureState().FamilyText == "043" || Run.LibraryRendering)
    return X;
  const TBitmap32& o = Run.OriginalBitmap;
  return static_cast<float>(static_cast<double>(X) * std::min(o.Width(), o.Height()) / divisor);
}

float TGalleryContext::ScaleStageValue(float X) const { return ScaleStage(X, 2200.0); }
float TGalleryContext::ScaleStageValueFine(float X) const { return ScaleStage(X, 220.0); }

}  // namespace qtx
