// "Deformation" without its window: a fixed chain of engine warps (sine
// waves both ways on the picture and on its quarter turn, a softening and a
// marble remap) whose wave lengths are jittered by the main random
// generator. "&Smoothness" sets the waves' peaks and heights, "&Intertwist"
// the marble's grit.
#pragma once

#include <cstdint>
#include <memory>

#include "document/tool_session.h"

namespace qtx {

class TCal;

class TDeformModel {
 public:
  // host nullptr: the program's host; engine nullptr: the program's engine.
  explicit TDeformModel(IToolHost* host = nullptr, TCal* engine = nullptr);

  // "&Smoothness : %" and "&Intertwist : %", 0 .. 100 in steps of 5.
  int SliderSmooth = 20;
  int SliderTwist = 30;

  // The chain's parameters as the last SliderChanged set them: the waves'
  // scale S = Smoothness / 100 * 0.124 (single precision) and the marble's
  // grit T = Round(Intertwist / 100 * 1500).
  float S() const { return FS; }
  int32_t T() const { return FT; }

  // The dialog shows: the target is kept (with an undo point) and the first
  // preview is deferred to the timer (Timer1Enabled), so that the dialog
  // paints before the chain runs.
  void FormShow();
  // The 50 ms timer of the dialog; its first tick stops it and previews.
  bool Timer1Enabled() const { return FTimer1; }
  static constexpr int kTimerInterval = 50;
  bool Timer1Timer();
  // A slider released: S and T from the sliders, then ProcessDeform.
  bool SliderChanged();
  // The chain from the saved copy into the target (with a document only).
  // Six draws of the main random generator, in a fixed order, then the
  // marble's own. The user may stop it between its steps: the target shows
  // the saved copy again and the answer is false (PreviewStopped).
  bool ProcessDeform();
  bool PreviewStopped() const { return FSession->Stopped(); }

  void btnOkClick() { FSession->Accept(); }
  void btnCancelClick() { FSession->Reject(); }
  // The dialog closes: unless OK was pressed the picture goes back.
  void FormClose();

  TToolSession& Session() { return *FSession; }

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  TCal& Engine() const;

  IToolHost* FHost;
  TCal* FEngine;
  std::unique_ptr<TToolSession> FSession;
  float FS = 0;
  int32_t FT = 0;
  bool FTimer1 = false;
};

}  // namespace qtx
