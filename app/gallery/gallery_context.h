// The gallery as its effect wrappers, finishing passes and closing see it:
// the values of the page controls, the run state, the windows around it and
// the stage editor (nullptr while the gallery has none).
//
// The wrapper protocol. A wrapper is a function of the dispatch table
// (effect_wrappers.h), called only by the dispatcher, that reads its page's
// controls (Value, Checked), reads SourceBitmap (or ExpandedSource,
// OriginalBitmap, a work buffer, as its effect says), writes ResultBitmap,
// steps the progress bar (as a rule twice, BeginResult does both) and
// returns early when the run must stop (Poll, Aborted). A wrapper never
// touches the document; the dispatcher and the make-seamless pass do.
// Wrappers on the image engine load the engine's working bitmap from their
// input (LoadEngine) and copy it into ResultBitmap at the end
// (TakeEngineResult).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "gr32/color32.h"

#include "gallery/gallery_host.h"
#include "gallery/gallery_model.h"
#include "gallery/gallery_run_state.h"

namespace qtx {

class TStageEditor;

class TGalleryContext {
 public:
  TGalleryContext(TGalleryModel& model, TGalleryRunState& run, IGalleryHost& host, TStageEditor* editor = nullptr)
      : Model(model), Run(run), Host(host), Editor(editor) {}

  TGalleryModel& Model;
  TGalleryRunState& Run;
  IGalleryHost& Host;
  TStageEditor* Editor;

  // ---------------------------------------------------------------- the page
  int Value(std::string_view control) const { return Model.Values.Value(control); }
  bool Checked(std::string_view control) const { return Model.Values.Checked(control); }
  // A colour button's colour as a TColor32 with alpha 255.
  TColor32 Color(std::string_view control) const { return Color32FromWin(Model.Values.Value(control)); }
  // A combo box's item index (-1: none) and shown text.
  int ItemIndex(std::string_view control) const { return Model.Values.Value(control); }
  std::string ComboText(std::string_view control) const { return Model.Values.ComboText(control); }
  bool StageEditMode() const { return Model.StageEditMode; }

  // ---------------------------------------------------------------- the run bitmaps
  TBitmap32& SourceBitmap() { return Run.SourceBitmap; }
  TBitmap32& ResultBitmap() { return Run.ResultBitmap; }
  TBitmap32& OriginalBitmap() { return Run.OriginalBitmap; }
  TBitmap32& ExpandedSource() { return Run.ExpandedSource; }
  TBitmap32& BufferBitmap(int n) { return Run.BufferBitmap(n); }

  // ---------------------------------------------------------------- protocol helpers
  // ResultBitmap := a copy of SourceBitmap (size, pixels, alpha), then two
  // progress steps: the first two steps of most wrappers.
  void BeginResult();
  // One step of the main progress bar.
  void ProgressStepIt();
  // The run must stop (FilterAbort).
  bool Aborted() const { return Run.FilterAbort; }
  // Lets the user act once (slider moves, the stop key, OK and Cancel), then
  // tells whether the run must stop.
  bool Poll();
  // Between two large steps of a run's own (copies of the picture, the
  // stages merged): while a run is on the stack the program answers the
  // user there, and the run learns of a stop; elsewhere nothing.
  void BetweenSteps();
  // A copy of the picture that is a run's own step (into a bitmap of
  // another size, whose fresh memory takes a while): while a run is on the
  // stack the memory comes with stop points between its pages, where the
  // program answers the user and the run learns of a stop as at its other
  // polls; the copy itself always goes to its end. Elsewhere the copy alone.
  void CopyStep(const std::function<void()>& copy);
  // In stage-edit mode the focused stage's values go back into the controls.
  void RefreshFilter();
  // The engine's working bitmap `bmap` := a copy of `input`, and back:
  // ResultBitmap := a copy of `bmap`.
  void LoadEngine(const TBitmap32& input);
  void TakeEngineResult();
  // `count` + 1 passes (at least one): T := a copy of ResultBitmap, then
  // routine(T, ResultBitmap) and one progress step. Stops between passes when
  // the run must stop.
  template <typename Routine>
  void RepeatRoutine(int count, Routine&& routine) {
    TBitmap32 T;
    for (int i = 0; i <= count || i == 0; ++i) {
      if (i > 0 && Aborted()) return;
      T.Assign(Run.ResultBitmap);
      routine(static_cast<const TBitmap32&>(T), Run.ResultBitmap);
      ProgressStepIt();
    }
  }

  // ---------------------------------------------------------------- stage scaling
  // Size-dependent stage parameters: X x min(width, height of OriginalBitmap)
  // / 2200 (ScaleStageValue) or / 220 (ScaleStageValueFine), in double
  // precision, returned as a single. X itself outside stage-edit mode, with
  // stage scaling switched off (Ctrl+S), for the texture family "043" and
  // while the library submission renders.
  float ScaleStageValue(float X) const;
  float ScaleStageValueFine(float X) const;

  // ---------------------------------------------------------------- the active document
  TDocument* ActiveDocument() const { return Host.ActiveDocument(); }

 private:
  float ScaleStage(float X, double divisor) const;
};

}  // namespace qtx
