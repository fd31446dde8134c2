// "Adjust Colors" without its window: the hue shift of the integer HSL model,
// the hue strip the dialog shows, and the dialog's model, which brings the
// active document's target to a set of brightness, contrast, gamma,
// saturation and hue settings, always from the copy kept when it opened.
#pragma once

#include <memory>
#include <optional>

#include "gr32/bitmap32.h"
#include "tools/image_info.h"
#include "document/tool_session.h"

namespace qtx {

// Src's hue turned by HueDegrees (Round(HueDegrees / 360 x 255) steps of the
// 0..254 hue circle) and its saturation and lightness moved by SatDelta and
// LightDelta (each held to 0..255), through RGBToHSLInt and HSLToRGBInt, into
// Dst (Dst takes Src's size and keeps its own alpha bytes). An empty Src
// changes nothing; no turn and no deltas leave the colours as they are.
void HueShift(const TBitmap32& Src, TBitmap32& Dst, int HueDegrees, int SatDelta, int LightDelta);

// The hue strip: red at the left, through magenta, blue, cyan, green and
// yellow back to red, full saturation and middle lightness, opaque.
TBitmap32 HueSpectrum(int width, int height);
// Spectrum shifted right by Round(width / 2 x (hue / 180)) columns with
// wrap-around (a negative count shifts left), into Strip.
void ShiftHueStrip(const TBitmap32& Spectrum, TBitmap32& Strip, int hue);

class TLutModel {
 public:
  // host nullptr: the program's host.
  explicit TLutModel(IToolHost* host = nullptr);

  TToolSession& Session() { return *FSession; }
  // The target as it was when the dialog opened.
  const TBitmap32& LutSourceBitmap() const { return FSession->Saved(); }
  // LutSourceBitmap adjusted by everything but the hue.
  const TBitmap32& LutWorkBitmap() const { return FWork; }
  // The settings that made LutWorkBitmap; none right after the dialog opened.
  const std::optional<TImageInfo>& LutLastInfo() const { return FLastInfo; }
  bool LutCancelled() const { return FCancelled; }
  // How often LutWorkBitmap was rebuilt since the dialog opened (a hue-only
  // change reuses it).
  int WorkBuilds() const { return FWorkBuilds; }

  // The dialog opens: Cancel is the outcome until OK; the target is kept
  // (with an undo point). False without a document.
  bool FormShow();
  // The document's target to Info: the work copy is rebuilt when any field
  // but Hue changed, then turned by the hue into the target (or copied).
  void ProcessAdjust(const TImageInfo& Info);
  // A slide ended: the shared record is reset, takes the five slider values
  // and is applied.
  void SliderChanged(int Brightness, int Contrast, int Gamma, int Saturation, int Hue);
  void btnOkClick() { FCancelled = false; }
  void btnCancelClick() { FCancelled = true; }
  // The target goes back to the kept copy unless OK; the copies are freed.
  void FormClose();

 private:
  std::unique_ptr<TToolSession> FSession;
  TBitmap32 FWork;
  std::optional<TImageInfo> FLastInfo;
  bool FCancelled = true;
  int FWorkBuilds = 0;
};

}  // namespace qtx
