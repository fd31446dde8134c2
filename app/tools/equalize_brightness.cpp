/*
 * Evens out the target's lighting with a live preview. Each preview starts from the session's
 * saved copy, so repeated slider moves do not add up, and a cancelled close steps back through the
 * document's undo store.
 */
#include "tools/equalize_brightness.h"

#include "document/document.h"
#include "effects/tone.h"

namespace qtx {

TEqualizeBrightnessModel::TEqualizeBrightnessModel(IToolHost* host)
    : FHost(host), FSession(host ? *host : ToolHost()) {}

void TEqualizeBrightnessModel::FormShow() {
  FSession.Begin();
  Preview();
}

void TEqualizeBrightnessModel::Preview() {
  const float correction = static_cast<float>(SliderIntensity) / 100.0f;
  const float variance = static_cast<float>(SliderVariance) / 100.0f;
  FSession.Preview([&](const TBitmap32& saved, TBitmap32& target) {
    EqualizeBrightnessFilter(saved, target, correction, variance);
  });
}

void TEqualizeBrightnessModel::FormClose() {
  TDocument* doc = FSession.Document();
  // Asked before the Accept below, which would otherwise settle the answer.
  const bool undo = FSession.RestoreOnClose();
  // The session itself must not put its copy back: the undo store does.
  FSession.Accept();
  FSession.Close();
  FSession.Reject();
  if (!undo || !doc || !Host().IsOpen(doc)) return;
  doc->UndoRedo().Undo();
  Host().DocumentChanged(*doc);
}

}  // namespace qtx
