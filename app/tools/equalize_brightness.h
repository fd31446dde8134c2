// "Equalize Brightness" without its window: evens out uneven lighting of the
// target live. Cancel goes back through the document's undo store, to the
// state recorded when the dialog showed (the cancelled result stays there as
// a redo step).
#pragma once

#include "document/tool_session.h"

namespace qtx {

class TEqualizeBrightnessModel {
 public:
  explicit TEqualizeBrightnessModel(IToolHost* host = nullptr);

  // The sliders, 0 .. 100 % (the effect gets value / 100).
  int SliderIntensity = 40;  // "&Correction Level : %"
  int SliderVariance = 80;   // "&Light Variance : %"

  // The dialog shows: undo point and saved copy, then one preview.
  void FormShow();
  // The effect from the saved copy into the target (a slider was released).
  void Preview();
  void btnOkClick() { FSession.Accept(); }
  void btnCancelClick() { FSession.Reject(); }
  // The dialog closes; unless OK was pressed the document steps back one
  // undo snapshot.
  void FormClose();

  TToolSession& Session() { return FSession; }

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  IToolHost* FHost;
  TToolSession FSession;
};

}  // namespace qtx
