// The effect dispatcher of the filter gallery: every run of an effect, or in
// stage-edit mode of the whole stage list, goes through ExeFilter.
//
// A run works on the GUI thread and lets the user act while it works: the
// wrappers and effect routines pump the program's messages (Progress().Pump())
// and look at FilterAbort. A call that arrives meanwhile (a slider moved, an
// effect picked) only sets FilterAbort; the running call stops at its next
// poll and then starts again with the combo box's effect and the newest
// values. Only one run is ever on the stack: restarts follow one another in
// the outermost call instead of nesting, and no call, timer or key starts a
// run while one is on the stack.
//
// During a run the dispatcher installs a progress sink of its own (steps and
// pumps go on to the sink in force; Aborted() reports FilterAbort) and an
// effect host (engine/effect_conventions.h) that serves the stage editor's
// state and RefreshFilter to the routines.
//
// Timer1 (3000 ms while a run works) steps the progress bar and, when the
// stop key is held at that moment, asks whether to stop. Timer2 (500 ms,
// started after a restarted run when a list or the combo box has the focus)
// runs an effect picked while that run was going; a tick during a run leaves
// the run alone. The window (or a test) fires them through Timer1Timer and
// Timer2Timer as IGalleryHost::TimerChanged tells it to start and stop them.
#pragma once

#include <string>

#include "gallery/gallery_context.h"

namespace qtx {

class TStageEditor;

// The question of the stop key (English; the language table's "SMsg_Gallery1"
// and "SMsg_Gallery4" on two lines).
inline constexpr const char* kStopFilterQuestion =
    "The filter process is not correctly finished.\n\rDo you want to interrupt this filter process?";
std::string StopFilterQuestion();
// The pause before each line of a Generate run, for its status text.
inline constexpr int kGenerateStageWait = 2000;

class TEffectDispatcher {
 public:
  TEffectDispatcher(TGalleryModel& model, TGalleryRunState& run, IGalleryHost& host, TStageEditor* editor = nullptr);
  TEffectDispatcher(const TEffectDispatcher&) = delete;
  TEffectDispatcher& operator=(const TEffectDispatcher&) = delete;

  TGalleryContext& Context() { return FContext; }

  // Runs the effect `Name` (a display name or the effect's own; in stage-edit
  // mode the stages give the names). A stage whose line cannot be read ends
  // the run as a stop does (no restart); once the run has ended the host
  // shows which stage it was and why.
  void ExeFilter(const std::string& Name);
  // Runs the effect of the combo box (the window's change handlers).
  void RunEffect() { ExeFilter(FContext.Model.EffectText); }
  // The dispatcher forgets the effect it ran last.
  void ForgetLastEffect() { FContext.Run.LastEffectName.clear(); }

  // The texture generator's run of the prepared stage list: a Generate run
  // while it renders into the document (RenderToDocument), else a preview
  // run; the result stays in ResultBitmap (the gallery's result bitmap).
  void RunFilter();
  // "&Generate" (stage-edit mode): the stage list at full size into the
  // document; pressed during its run, it asks whether to stop.
  void btnGenerateClick();

  // The handlers of the two run timers and the stop question (Yes sets
  // FilterAbort and StopRequested).
  void Timer1Timer();
  void Timer2Timer();
  void ConfirmStopFilter();
  bool TimerEnabled(TGalleryTimer timer) const;

  // The main window's preview hand-back: ResultBitmap into the active
  // document's selected layer or background (the target keeps its drawing
  // properties). Nothing while it runs already, while the library
  // submission renders or while ResultBitmap is empty.
  void TimerPreviewTimer();

  // The picture a distortion works on in plain mode when auto expand applies:
  // a bitmap smaller than the document both ways is resized to the layer's
  // shown size (Lanczos) and centred, opaque, on a transparent canvas of
  // min(document side, 2 x the larger layer side); any other bitmap is copied.
  void ExpandSourceForLayer(TBitmap32& Bitmap, int DocWidth, int DocHeight);

 private:
  class TRunScope;
  bool PassesGuards();
  void RunChain(std::string name);
  // The run that the user's input stopped, once that input has been taken.
  void RunAgainAfterInput();
  int FRunsStarted = 0;  // passes begun, to tell whether the input began one
  void EndChain(bool restarted);
  bool RunPass(const std::string& name);
  bool RunPassBody(std::string name);
  bool Abandon();
  bool FinishFilterRun();
  void Dispatch(const std::string& name);
  void ShowOriginalInPreview();
  void StageInput();
  void PutIntoStageCanvas();
  void ShowInPreview(const TBitmap32& picture);
  // The preview shows the stage's output (its shown part when the stages
  // work on the whole image).
  void ShowResultInPreview();
  std::string RunningText() const;
  // The status text of a Generate run's line named `name` (the text before
  // its first "="): the effect's display name for a stage that runs one,
  // else only the wait (never the make-seamless line's "MS").
  std::string StageText(const std::string& name) const;
  void SetTimer(TGalleryTimer timer, bool enabled);
  void RestartTimer(TGalleryTimer timer);

  TGalleryContext FContext;
  bool FTimer1 = false;
  bool FTimer2 = false;
  bool FPassFinished = false;
  bool FPreviewBusy = false;
};

}  // namespace qtx
