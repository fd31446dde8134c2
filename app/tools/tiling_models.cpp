#include "tools/tiling_models.h"

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"

namespace qtx {

TTiledPreviewModel::TTiledPreviewModel(IToolHost* host, TCal* engine)
    : FHost(host), FEngine(engine), FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

TCal& TTiledPreviewModel::Engine() const { return FEngine ? *FEngine : Cal(); }

void TTiledPreviewModel::FollowTiledView() {
  if (Host().TiledViewShown()) Host().ShowTiledView();
}

void TTiledPreviewModel::FormShow() {
  Host().SetTiledWindowEnabled(false);
  FUndo = false;
  FSession->Begin();  // nothing without a document; the controls still work
  RunChange();
}

void TTiledPreviewModel::RunChange() {
  if (!CanPreview()) return;
  FUndo = false;
  if (!FSession->Active()) return;
  try {
    FSession->Preview([this](const TBitmap32& saved, TBitmap32& target) { Apply(Engine(), saved, target); });
  } catch (const EBitmapSizeError&) {
    // A result larger than a bitmap can hold (many repeats of a layer shown
    // at another size): the picture stays as it was.
    FSession->ShowSaved();
  }
  FollowTiledView();
}

void TTiledPreviewModel::btnUndoClick() {
  FUndo = !FUndo;
  if (FUndo) {
    FSession->ShowSaved();
    FollowTiledView();
  } else {
    RunChange();
  }
}

void TTiledPreviewModel::ToggleTiledView() {
  Host().EditTextureTiled();
  if (TDocument* doc = FSession->Document()) Host().DocumentChanged(*doc);
}

bool TTiledPreviewModel::EndTiledView() {
  if (!Host().TiledViewShown()) return false;
  ToggleTiledView();
  return true;
}

void TTiledPreviewModel::FormClose() {
  const bool restored = FSession->Active() && FSession->RestoreOnClose();
  FSession->Close();
  if (restored) FollowTiledView();
  FSession->Reject();
  if (Host().TiledViewShown()) Host().EditTextureTiled();
  Host().SetTiledWindowEnabled(true);
}

void TRollModel::Apply(TCal& cal, const TBitmap32& saved, TBitmap32& target) {
  // The saved copy is only read: the shift goes into another bitmap.
  cal.RollEx(const_cast<TBitmap32&>(saved), &target, OffsetX, OffsetY);
}

bool TSpreadModel::CanPreview() const {
  return !Session().Saved().Empty();
}

void TSpreadModel::Apply(TCal& cal, const TBitmap32& saved, TBitmap32& target) {
  TDocument* doc = Session().Document();
  if (TBitmapLayerPlus* layer = doc ? doc->SelectedBitmapLayer() : nullptr) {
    // A layer is filled at the size it is shown at, not its bitmap's.
    const TFloatRect& r = layer->Location;
    const auto vw = static_cast<int32_t>(Round(double(r.Right) - r.Left));
    const auto vh = static_cast<int32_t>(Round(double(r.Bottom) - r.Top));
    cal.Spread(saved, target, OffsetX, OffsetY, vw, vh);
  } else {
    cal.Spread(saved, target, OffsetX, OffsetY, 0, 0);
  }
  target.Resampler = TLinearResampler();
}

}  // namespace qtx
