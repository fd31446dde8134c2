// The colour dialog's gradient map on the program's pictures: the active
// document's target bitmap (with its undo point) or the engine's. These
// members of TColorFormState reach the document, so they are built with the
// tools, above it; the rest of the state is the engine's (engine/gradient_map).
#include "engine/gradient_map.h"

#include <optional>

#include "document/document.h"
#include "engine/cal.h"
#include "engine/gradient_fill_model.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "progress/progress.h"

namespace qtx {

void TColorFormState::RefreshGradientMap() {
  GradientMapTable = BuildGradientMapTable(GradientEditor);
  IColorFormHost& host = Host();
  if (host.RenderToDocument()) {
    TDocument* doc = host.ActiveDocument();
    if (!doc) return;
    TBitmap32& target = doc->TargetBitmap();
    if (target.Width() != GreyMap.Width() || target.Height() != GreyMap.Height()) return;
    WriteGradientMap(GreyMap, GradientMapTable, SavedTarget, target);
    if (host.TiledViewShown()) host.ShowTiledView();
    return;
  }
  TCal* cal = host.Engine();
  if (!cal) return;
  TBitmap32& bmap = cal->bmap;
  GreyMap.WriteTo(bmap, GradientMapTable);
  Progress().StepIt();
  cal->Prima.Clear(Color32FromWin(gradient_fill::clBtnFaceRGB));
  const TDrawMode mode = bmap.DrawMode;
  const TResampler resampler = bmap.Resampler;
  bmap.DrawMode = dmBlend;
  bmap.Resampler = TNearestResampler();
  cal->Prima.Draw(GradientMapPreviewRect(bmap.Width(), bmap.Height(), cal->Prima.Width(), cal->Prima.Height()),
                  bmap.BoundsRect(), bmap);
  bmap.DrawMode = mode;
  bmap.Resampler = resampler;
}

namespace {

// The saved target goes back to 10 x 10 on every way out of a mapping.
class TShrinkAfterUse {
 public:
  explicit TShrinkAfterUse(TBitmap32& bitmap) : FBitmap(bitmap) {}
  ~TShrinkAfterUse() { FBitmap.SetSize(10, 10); }
  TShrinkAfterUse(const TShrinkAfterUse&) = delete;
  TShrinkAfterUse& operator=(const TShrinkAfterUse&) = delete;

 private:
  TBitmap32& FBitmap;
};

}  // namespace

void TColorFormState::ApplyGradientPreset(std::string_view Name) {
  const std::string preset = ParametersForm().GradientPresetList.Values(Name);
  {
    // A malformed preset is refused before anything changes.
    TArrayOfColor32 colors;
    TArrayOfSingle stops;
    if (!preset.empty()) DecodeGradient(preset, colors, stops);
  }
  IColorFormHost& host = Host();
  if (host.PicClipMode() || !host.SourceFromDocument()) {
    TCal* cal = host.Engine();
    if (!cal) return;
    TShrinkAfterUse shrink(SavedTarget);
    SavedTarget = cal->Prima;
    GreyMap.ReadFrom(SavedTarget, ctWeightedRGB);
    StringToGradient(preset, GradientEditor);
    RefreshGradientMap();
    return;
  }
  TDocument* doc = host.ActiveDocument();
  if (!doc) return;
  TShrinkAfterUse shrink(SavedTarget);
  {
    std::optional<ModifyScope> undoPoint;
    if (host.RenderToDocument()) undoPoint.emplace(doc->UndoRedo());
    Progress().StepIt();
    SavedTarget = doc->TargetBitmap();
  }
  Progress().StepIt();
  GreyMap.ReadFrom(SavedTarget, ctWeightedRGB);
  Progress().StepIt();
  StringToGradient(preset, GradientEditor);
  Progress().StepIt();
  RefreshGradientMap();
  Progress().StepIt();
}

bool TColorFormState::PasteGradient() {
  if (!GradientClipboard().PasteInto(GradientEditor)) return false;
  RefreshGradientMap();
  return true;
}

}  // namespace qtx
