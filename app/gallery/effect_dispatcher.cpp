#include "gallery/effect_dispatcher.h"

#include <algorithm>
#include <exception>

#include "document/document.h"
#include "document/layer_commands.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_closing.h"
#include "gallery/gallery_finishing.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_preview.h"
#include "gallery/stage_editor.h"
#include "gallery/stage_layers.h"
#include "textures/stage_list.h"
#include "numerics/numerics.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "services/translated_text.h"
#include "textures/texture_state.h"

namespace qtx {

// Named, not anonymous: the run scope of the dispatcher's class holds these.
namespace dispatcher_run {

// The progress sink of a run: steps and pumps go on to the sink in force,
// the routines see the gallery's abort flag. A stop that the program asks
// for (the user acted while the run went on) sets that flag too, at the
// pump that brought the user's input.
class TRunProgress : public IProgress {
 public:
  TRunProgress(IProgress& outer, TGalleryRunState& run) : FOuter(outer), FRun(run) {}
  void StepIt() override { FOuter.StepIt(); }
  void Complete() override { FOuter.Complete(); }
  void Pump() override {
    FOuter.Pump();
    Aborted();
  }
  // (Also where the input came in by another way than this sink's pump, the
  // pause between two stages: the run must learn of the stop as such, or
  // a routine that ends early would pass for one that ran to its end.)
  bool Aborted() const override {
    if (FOuter.Aborted()) FRun.FilterAbort = FRun.StoppedForInput = true;
    return FRun.FilterAbort;
  }
  void BeginWork() override { FOuter.BeginWork(); }
  void EndWork() override { FOuter.EndWork(); }

 private:
  IProgress& FOuter;
  TGalleryRunState& FRun;
};

// What the effect routines ask of the gallery during a run.
class TRunEffectHost final : public IEffectHost {
 public:
  explicit TRunEffectHost(TGalleryContext& g) : FG(g) {}
  void RefreshFilter() override { FG.RefreshFilter(); }
  TStageState& StageState() override { return FG.Run.Stage; }
  bool FilterRunForDocument() const override { return FG.Run.FilterRunForDocument; }
  void ShowErrorMessage(const std::string& text) override { FG.Host.ShowError(text); }

 private:
  TGalleryContext& FG;
};

// Raises a flag for its lifetime (also when an exception passes).
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

const TStageLines& StageLinesOf(TStageEditor* editor) { return editor ? editor->List() : StageList(); }

}  // namespace dispatcher_run

using namespace dispatcher_run;

// The outermost call of a run: one run on the stack, with the run's progress
// sink and effect host installed.
class TEffectDispatcher::TRunScope {
 public:
  explicit TRunScope(TEffectDispatcher& d)
      : FD(d),
        FOuterProgress(Progress()),
        FOuterHost(EffectHost()),
        FProgress(FOuterProgress, d.FContext.Run),
        FEffectHost(d.FContext) {
    ++FD.FContext.Run.RunsOnStack;
    SetProgress(&FProgress);
    SetEffectHost(&FEffectHost);
  }
  ~TRunScope() {
    SetEffectHost(&FOuterHost);
    SetProgress(&FOuterProgress);
    --FD.FContext.Run.RunsOnStack;
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TEffectDispatcher& FD;
  IProgress& FOuterProgress;
  IEffectHost& FOuterHost;
  TRunProgress FProgress;
  TRunEffectHost FEffectHost;
  // The run is long work of the program's: what the user does meanwhile
  // waits for its end (and asks it to stop).
  TBusyScope FBusy;
  // Its own steps go to their end; only an effect is given up half-way
  // (Dispatch), for a generation that runs the gallery's stages too.
  TNoStopPoints FNoStopPoints;
};

TEffectDispatcher::TEffectDispatcher(TGalleryModel& model, TGalleryRunState& run, IGalleryHost& host,
                                     TStageEditor* editor)
    : FContext(model, run, host, editor) {}

// ---------------------------------------------------------------- timers

bool TEffectDispatcher::TimerEnabled(TGalleryTimer timer) const {
  return timer == TGalleryTimer::Timer1 ? FTimer1 : FTimer2;
}

void TEffectDispatcher::SetTimer(TGalleryTimer timer, bool enabled) {
  (timer == TGalleryTimer::Timer1 ? FTimer1 : FTimer2) = enabled;
  FContext.Host.TimerChanged(timer, enabled);
}

void TEffectDispatcher::RestartTimer(TGalleryTimer timer) {
  SetTimer(timer, false);
  SetTimer(timer, true);
}

void TEffectDispatcher::Timer1Timer() {
  Progress().StepIt();
  if (FContext.Host.StopKeyDown()) ConfirmStopFilter();
}

std::string StopFilterQuestion() {
  return TranslatedText("SMsg_Gallery1", "The filter process is not correctly finished.") + "\n\r" +
         TranslatedText("SMsg_Gallery4", "Do you want to interrupt this filter process?");
}

void TEffectDispatcher::ConfirmStopFilter() {
  if (!FContext.Host.AskYesNo(StopFilterQuestion())) return;
  FContext.Run.FilterAbort = true;
  FContext.Run.StopRequested = true;
}

void TEffectDispatcher::Timer2Timer() {
  TGalleryRunState& R = FContext.Run;
  // A run in progress is left alone (the timer looks again at its next
  // tick): stopping it here would restart it every half second, without end
  // for any effect that takes longer, and a newer request has stopped it
  // already through ExeFilter.
  if (R.FilterRunning || R.RunsOnStack > 0) return;
  SetTimer(TGalleryTimer::Timer2, false);
  if (FContext.Model.UnTranslated(FContext.Model.EffectText) == R.LastEffectName) return;
  R.FilterRunning = false;
  R.FilterAbort = false;
  RunEffect();
}

// ---------------------------------------------------------------- the run

void TEffectDispatcher::RunAgainAfterInput() {
  TGalleryRunState& R = FContext.Run;
  if (R.FilterRunning || R.RunsOnStack > 0) return;
  R.FilterAbort = false;
  RunEffect();
}

bool TEffectDispatcher::PassesGuards() {
  const TGalleryModel& M = FContext.Model;
  TGalleryRunState& R = FContext.Run;
  if (!R.GalleryReady) return false;
  if (!M.StageEditMode && !R.FlagFocused) return false;
  if (M.StageEditMode && (M.ControlsLoading() || R.StopRequested)) return false;
  if (R.SkipNextRun) {
    R.SkipNextRun = false;
    return false;
  }
  return true;
}

void TEffectDispatcher::ExeFilter(const std::string& Name) {
  TGalleryRunState& R = FContext.Run;
  if (!PassesGuards()) return;
  R.LastEffectName = FContext.Model.UnTranslated(Name);
  // A run on the stack is told to stop; it starts again with the newest
  // request when it has unwound.
  if (R.FilterRunning || R.RunsOnStack > 0) {
    R.FilterAbort = true;
    return;
  }
  R.FilterAbort = false;
  if (R.GalleryCancelled) return;
  RunChain(R.LastEffectName);
}

void TEffectDispatcher::RunChain(std::string name) {
  TGalleryRunState& R = FContext.Run;
  std::exception_ptr error;
  std::string stageError;
  R.StoppedForInput = false;
  // A Generate that the user's input stops leaves the document as it found
  // it: the picture it draws into is kept until the run has ended.
  TDocument* doc = R.GenerateRun ? FContext.Host.ActiveDocument() : nullptr;
  TBitmap32 before;
  if (doc) before.Assign(doc->TargetBitmap());
  {
    TRunScope scope(*this);
    bool restarted = false;
    try {
      while (RunPass(name)) {
        // Stopped for what the user did meanwhile: that comes first (it may
        // change the settings, or end the gallery).
        if (R.StoppedForInput) break;
        restarted = true;
        // The restart: a new call with the combo box's effect.
        if (!PassesGuards()) break;
        name = FContext.Model.UnTranslated(FContext.Model.EffectText);
        R.LastEffectName = name;
        R.FilterAbort = false;
        if (R.GalleryCancelled) break;
      }
      // Input that came as a Generate ended (after its last poll, or while
      // the progress bar ran to its end, which keeps input back until the
      // program looks again) stops it as it would have a moment earlier:
      // it is taken in while the run is still the program's work.
      if (R.GenerateRun && !R.StoppedForInput) Progress().Pump();
    } catch (const EMacroError& e) {
      stageError = e.what();
    } catch (...) {
      error = std::current_exception();
    }
    EndChain(restarted);
  }
  if (R.StoppedForInput) {
    if (doc && FContext.Host.ActiveDocument() == doc) {
      // (The timer that shows a Generate's progress in the document would
      // otherwise hand the abandoned result over again at its next tick.)
      FContext.Host.SetPreviewTimer(0);
      doc->TargetBitmap().AssignPixels(before);
      FContext.Host.DocumentChanged(*doc);
    } else if (!R.GenerateRun) {
      // A preview starts again once the input has been taken, with what it
      // changed (unless it ended the gallery).
      const int runs = FRunsStarted;
      FContext.Host.AfterUserInput([this, runs] {
        if (FRunsStarted == runs) RunAgainAfterInput();
      });
    }
  }
  // A closing of the gallery that came while the run was on the stack.
  RunPendingClose(FContext);
  // The user learns which stage could not be read once the run has ended.
  if (!stageError.empty()) FContext.Host.ShowError(stageError);
  if (error) std::rethrow_exception(error);
}

void TEffectDispatcher::EndChain(bool restarted) {
  TGalleryRunState& R = FContext.Run;
  if (restarted) {
    if (FContext.Host.ListOrComboFocused()) RestartTimer(TGalleryTimer::Timer2);
    R.RunDepth = 0;
  }
  FContext.Host.SetMessagePanel(FContext.Host.StatusHintText());
  R.StopRequested = false;
}

bool TEffectDispatcher::RunPass(const std::string& name) {
  FPassFinished = false;
  try {
    return RunPassBody(name);
  } catch (...) {
    // The closing steps run on every way out; an error never restarts.
    if (!FPassFinished) Abandon();
    throw;
  }
}

std::string TEffectDispatcher::RunningText() const {
  return TranslatedText("SGalleryRunning",
                        "Filter <%s> is running. Maintain the F4 key pressed to stop the filter process.",
                        TextureState().CurrentToolName);
}

std::string TEffectDispatcher::StageText(const std::string& name) const {
  if (name.empty()) return {};
  // (A language file keeps no leading blank: the blank before the text is ours.)
  const std::string wait = " " + TranslatedText("SGalleryStageWait", "Please, wait.");
  // Only a stage that runs an effect is named, by the effect's display name
  // (a tool file hands its lines in quoted). A switched-off stage, the
  // make-seamless line ("MS", or "\"MS" from a tool file) and a line whose
  // name the dispatcher does not run show the wait alone.
  if (name.find('*') != std::string::npos) return wait;
  const std::string effect = StageName(name);
  if (IsMakeSeamlessLine(name) || !EffectWrapperFor(effect)) return wait;
  return " " + TranslatedText("SGalleryStage", "Perform Stage : %s. Please, wait.", FContext.Model.DisplayName(effect));
}

bool TEffectDispatcher::RunPassBody(std::string name) {
  ++FRunsStarted;
  TGalleryModel& M = FContext.Model;
  TGalleryRunState& R = FContext.Run;
  IGalleryHost& H = FContext.Host;
  TStageEditor* editor = FContext.Editor;

  // Start.
  R.FilterRunning = true;
  H.SetRunCursor(true);
  Progress().Pump();
  if (M.StageEditMode && TextureState().GenerateIntoDocument && R.FlagFocused && editor) editor->SetNode();
  SetTimer(TGalleryTimer::Timer1, true);
  if (R.GenerateRun && !R.LibraryRendering) H.SetMessagePanel(RunningText());
  R.UndoButtonEnabled = false;
  R.UndoButtonCaption = "Undo";
  R.ShowingBefore = false;
  R.StageButtonsEnabled = false;
  R.LibraryButtonEnabled = false;
  H.ControlsChanged();

  // The room of the distortions.
  if (TDocument* doc = H.ActiveDocument(); doc && !M.StageEditMode) {
    if (AutoExpand(M))
      ExpandSourceForLayer(R.SourceBitmap, doc->Background.Width(), doc->Background.Height());
    else
      R.ExpandedSource.Assign(R.SourceBitmap);
    Progress().Pump();
  }

  // The stages.
  int remaining = 0, index = 0;
  if (M.StageEditMode) {
    if (editor) editor->PrepareStageRun(R.FlagFocused, R.GenerateRun);
    remaining = static_cast<int>(StageLinesOf(editor).size()) - 1;
    for (TBitmap32& b : R.BufferBitmaps) b.Delete();
    // A distortion after another stage reads that stage's output around the
    // shown part: the preview then works on the whole image, so that it
    // shows what Generate gives, edges included.
    R.WholeImagePreview = !R.GenerateRun && R.PreviewCropped && PreviewNeedsWholeImage(StageLinesOf(editor));
    if (!R.GenerateRun) ShowOriginalInPreview();
    if (R.StagesOnWholeImage()) {
      FContext.CopyStep([&] { R.ResultBitmap.Assign(R.OriginalBitmap); });
      // (A copy of a large picture takes a while: the program answers
      // between two, and the run learns of a stop there.)
      Progress().Pump();
      FContext.CopyStep([&] { R.StageCanvas.Bitmap.AssignPixels(R.ResultBitmap); });
    } else {
      FContext.CopyStep([&] { R.StageCanvas.Bitmap.AssignPixels(R.PreviewBitmap); });
    }
    Progress().Pump();
    R.StageCanvas.Bitmap.DrawMode = dmBlend;
    R.StageCanvas.Bitmap.MasterAlpha = 255;
    R.StageCanvas.ClearLayers();
    R.StageLayer = nullptr;
  }
  TextureState().RequiredTexturePack.clear();
  CurrentTexturePack().clear();

  // The document shows the result as it stands (a copy of a large picture
  // and its redraw are not made twice).
  bool resultShown = false;
  while (remaining >= 0) {
    resultShown = false;
    if (M.StageEditMode) {
      // The list is read afresh for every stage: it may have changed while
      // the user acted during the run.
      const TStageLines& lines = StageLinesOf(editor);
      if (index < static_cast<int>(lines.size())) {
        const std::string line = lines[static_cast<size_t>(index)];
        name = std::string(StageLineName(line));
        TControlsLoadingScope loading(M);
        // A stage that cannot be read ends the run: it would otherwise run
        // with the values of the stage before it.
        std::string error;
        if (!M.MacroToFilter(line, true, &error))
          throw EMacroError("Stage " + std::to_string(index + 1) + " of the list cannot be read. " + error);
      } else {
        remaining = -1;
      }
      if (R.GenerateRun && !R.LibraryRendering) {
        H.SetMessagePanel(RunningText() + StageText(name));
        H.Wait(ProgramState().ShowingPauses ? kGenerateStageWait : 0);
        // A stop asked for during the pause: the next stage does not start.
        Progress().Pump();
      }
      StageInput();
      Progress().Pump();
    }
    R.RunDepth = 1;
    if (M.StageEditMode && remaining == -1) {
      FContext.CopyStep([&] { R.ResultBitmap.Assign(R.SourceBitmap); });
      break;
    }
    H.SetRunCursor(true);
    Dispatch(name);
    if (name.find('*') != std::string::npos) {
      FContext.RefreshFilter();
      FContext.CopyStep([&] { R.ResultBitmap.Assign(R.SourceBitmap); });  // a switched-off stage passes its input on
    }
    if (M.StageEditMode && !R.GenerateRun && !R.FilterAbort) ShowResultInPreview();
    Progress().Pump();
    if (M.StageEditMode) PutIntoStageCanvas();
    Progress().Pump();
    --remaining;
    ++index;
    if (R.FilterAbort) {
      // F4 keeps what a Generate has made so far; a stop for the user's
      // input leaves the document as it was.
      if (R.GenerateRun && !R.StoppedForInput) break;
      return Abandon();
    }
    if (!M.StageEditMode || R.GenerateRun) {
      TimerPreviewTimer();
      resultShown = true;
    }
    R.PreviewBitmap.MasterAlpha = 255;
  }

  H.SetPreviewTimer(0);
  if ((!M.StageEditMode || R.GenerateRun) && !resultShown) TimerPreviewTimer();
  Progress().Pump();
  if (M.StageEditMode) {
    FlattenStageCanvas(FContext, true);
    Progress().Pump();
    R.StageCanvas.Bitmap.SetSize(10, 10);
    // A preview run ends with the shown part, also after working on the whole image.
    if (R.WholeImagePreview) CutToShownPart(R, R.ResultBitmap, R.ResultBitmap);
    if (!R.GenerateRun && !R.FilterAbort) ShowInPreview(R.ResultBitmap);
  }
  if ((R.GenerateRun || !M.StageEditMode) && !R.LibraryRendering) {
    FContext.CopyStep([&] { R.UnseamedResult.Assign(R.ResultBitmap); });
    Progress().Pump();
    ExeSeamless(FContext);
  }
  if (M.StageEditMode && !TextureState().GenerateIntoDocument)
    FContext.CopyStep([&] { Cal().Prima.Assign(R.ResultBitmap); });
  --R.RunDepth;
  return FinishFilterRun();
}

bool TEffectDispatcher::Abandon() {
  --FContext.Run.RunDepth;
  return FinishFilterRun();
}

bool TEffectDispatcher::FinishFilterRun() {
  TGalleryRunState& R = FContext.Run;
  FPassFinished = true;
  R.WholeImagePreview = false;
  if (FContext.Model.StageEditMode) {
    R.StageButtonsEnabled = true;
    R.LibraryButtonEnabled = true;
  }
  SetTimer(TGalleryTimer::Timer1, false);
  Progress().Complete();
  FContext.Host.SetRunCursor(false);
  R.FilterRunning = false;
  FContext.Host.ControlsChanged();
  return R.FilterAbort && R.RunDepth >= 0;
}

void TEffectDispatcher::Dispatch(const std::string& name) {
  TGalleryRunState& R = FContext.Run;
  // A wrapper called now would return at once.
  if (R.FilterAbort) return;
  const TEffectWrapper wrapper = EffectWrapperFor(name);
  if (!wrapper) return;
  R.Stage.StageEditMode = FContext.Model.StageEditMode;
  R.Stage.StageApplyRun = R.StagesOnWholeImage();
  R.Stage.StagePreviewRect = R.PreviewRect;
  try {
    // The effect's long operations let the program answer the user as they
    // go, and stop half-way when asked to.
    TStoppableWork stoppable;
    wrapper(FContext);
  } catch (const EAbort&) {
    // Work that stopped between two of its steps: the run stops as after a poll.
  }
}

void TEffectDispatcher::ShowInPreview(const TBitmap32& picture) {
  TBitmap32& p = FContext.Run.PreviewBitmap;
  p.Assign(picture);
  p.DrawMode = dmBlend;
  p.MasterAlpha = 255;
  FContext.Host.PreviewChanged();
}

void TEffectDispatcher::ShowResultInPreview() {
  TGalleryRunState& R = FContext.Run;
  if (!R.WholeImagePreview) {
    ShowInPreview(R.ResultBitmap);
    return;
  }
  TBitmap32 shown;
  CutToShownPart(R, R.ResultBitmap, shown);
  ShowInPreview(shown);
}

void TEffectDispatcher::ShowOriginalInPreview() {
  ShowOriginalPreview(FContext.Run);
  FContext.Host.PreviewChanged();
}

void TEffectDispatcher::StageInput() {
  TGalleryRunState& R = FContext.Run;
  if (R.StagesOnWholeImage()) {
    FContext.CopyStep([&] { R.SourceBitmap.Assign(R.ResultBitmap); });
    Progress().Pump();
    FContext.CopyStep([&] { R.ExpandedSource.Assign(R.SourceBitmap); });
  } else {
    FContext.CopyStep([&] { R.SourceBitmap.Assign(R.PreviewBitmap); });
    // Not a transparent canvas around the shown part: the distortions would
    // pull its transparency in at the preview's edges, which the applied
    // result does not have.
    PreviewSurround(R, R.PreviewBitmap, R.ExpandedSource);
  }
}

void TEffectDispatcher::PutIntoStageCanvas() {
  TGalleryRunState& R = FContext.Run;
  if (R.StageLayer) {
    TBitmap32& b = R.StageLayer->Bitmap;
    const uint8_t alpha = b.MasterAlpha;
    const TPixelCombineEvent combine = b.OnPixelCombine;
    FContext.CopyStep([&] { b.Assign(R.ResultBitmap); });
    b.MasterAlpha = alpha;
    b.OnPixelCombine = combine;
    b.DrawMode = dmCustom;
  } else {
    FContext.CopyStep([&] { R.StageCanvas.Bitmap.AssignPixels(R.ResultBitmap); });
  }
}

// ---------------------------------------------------------------- document and hand-offs

void TEffectDispatcher::TimerPreviewTimer() {
  TGalleryRunState& R = FContext.Run;
  if (FPreviewBusy || R.LibraryRendering || R.ResultBitmap.Empty()) return;
  TFlagScope busy(FPreviewBusy);
  if (TDocument* doc = FContext.Host.ActiveDocument()) {
    doc->TargetBitmap().AssignPixels(R.ResultBitmap);
    FContext.Host.DocumentChanged(*doc);
  }
}

void TEffectDispatcher::ExpandSourceForLayer(TBitmap32& Bitmap, int DocWidth, int DocHeight) {
  TGalleryRunState& R = FContext.Run;
  if (Bitmap.Empty() || Bitmap.Width() >= DocWidth || Bitmap.Height() >= DocHeight) {
    R.ExpandedSource.Assign(Bitmap);
    return;
  }
  const TFloatRect& L = R.LayerLocation;
  ResizeLayerLanczos(Bitmap, double(L.Width()) / Bitmap.Width(), double(L.Height()) / Bitmap.Height());
  const int64_t r = Round(std::max(L.Width(), L.Height()));
  const int W = DocWidth >= 2 * r ? static_cast<int>(2 * r) : DocWidth;
  const int H = DocHeight >= 2 * r ? static_cast<int>(2 * r) : DocHeight;
  R.ExpandedSource.SetSize(W, H);
  R.ExpandedSource.Clear(0);
  const TDrawMode mode = Bitmap.DrawMode;
  Bitmap.DrawMode = dmOpaque;
  R.ExpandedSource.Draw(W / 2 - Bitmap.Width() / 2, H / 2 - Bitmap.Height() / 2, Bitmap);
  Bitmap.DrawMode = mode;
}

void TEffectDispatcher::RunFilter() {
  TGalleryRunState& R = FContext.Run;
  const bool toDocument = TextureState().GenerateIntoDocument;
  R.GenerateRun = toDocument;
  R.FilterRunForDocument = toDocument;
  struct TReset {
    TGalleryRunState& R;
    ~TReset() {
      R.GenerateRun = false;
      R.FilterRunForDocument = false;
    }
  } reset{R};
  RunEffect();
  if (FContext.Model.StageEditMode && !toDocument) R.PreviewSize = R.SavedPreviewSize;
}

void TEffectDispatcher::btnGenerateClick() {
  TGalleryRunState& R = FContext.Run;
  if (!FContext.Model.StageEditMode) return;
  if (R.GenerateRun) {
    ConfirmStopFilter();
    return;
  }
  R.GenerateRun = true;
  R.StopRequested = false;
  R.GenerateButtonCaption = "Abort";
  FContext.Host.ControlsChanged();
  struct TReset {
    TGalleryRunState& R;
    IGalleryHost& H;
    ~TReset() {
      // Whichever way the run ended, the document no longer follows it.
      H.SetPreviewTimer(0);
      R.GenerateRun = false;
      R.StopRequested = false;
      R.GenerateButtonCaption = "&Generate";
      H.ControlsChanged();
    }
  } reset{R, FContext.Host};
  TDocument* doc = FContext.Host.ActiveDocument();
  if (TextureState().FamilyText == "043" && R.FlagFocused && doc && !doc->Selection()) {
    FContext.Host.NewBitmapLayer(*doc);
    TextureState().NewLayerAdded = true;
  }
  const bool large = R.OriginalBitmap.Width() > 4000 || R.OriginalBitmap.Height() > 4000;
  FContext.Host.SetPreviewTimer(large ? 10000 : 1000);
  ExeFilter(std::string());
}

}  // namespace qtx
