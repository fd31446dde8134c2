// The "Randomize Gradient" dialog without its window: random multi-stop
// gradients, either from hue, saturation and luminance ranges or with the
// colours of the gradient the dialog was shown with ("Preserve Hue").
//
// The contract with its callers (the colour dialog, the texture parameters
// form, the gallery): the caller copies its gradient into GradientEditor
// through its gradient string, shows the dialog modally (FormShow runs
// first), and on OK copies GradientEditor's gradient back the same way.
#pragma once

#include <string>
#include <string_view>

#include "engine/gradient_editor_model.h"
#include "gr32/bitmap32.h"

namespace qtx {

class TGradEditModel {
 public:
  TGradEditModel();

  // The dialog's editor, and the hidden copy of the gradient it was shown
  // with, whose ramp (256 x 5, no checkers) "Preserve Hue" samples.
  TGradientEditorModel GradientEditor;
  TGradientEditorModel Snapshot;
  TBitmap32 SnapshotRamp;

  // The controls: node counts (Mini 2..20, Maxi 2..30) and the ranges of hue,
  // saturation and luminance in percent (0..100). The form keeps HM, HP, SM,
  // SP, LM, LP and Hue between runs, not Mini and Maxi.
  int Mini = 2;
  int Maxi = 10;
  int HM = 0, HP = 100;
  int SM = 0, SP = 100;
  int LM = 0, LP = 100;
  bool Hue = false;  // "Preserve Hue"

  // The ranges can be edited while "Preserve Hue" is off.
  bool RangesEnabled() const { return !Hue; }

  // The contract's two directions.
  void SetGradientText(std::string_view gradient);
  std::string GradientText() const;

  // Each time the dialog shows: the editor's gradient (the caller's) into the
  // snapshot and its ramp drawn into SnapshotRamp.
  void FormShow();

  // "Random": Mini .. Maxi nodes (MainRandomRange on the main generator),
  // each at a random position p; its colour from the ranges
  // (hue, then saturation, then luminance, each Round(RandomRange(low, high
  // + 1) / 100 x 255)) or, with "Preserve Hue", the snapshot ramp's colour at
  // column Round(p held to 0.1 .. 0.9 x 256) of row 2, through the integer
  // HSL conversion, opaque. The nodes go to the editor in generation order;
  // the last one is selected and its position set again, which sorts the
  // stops by position.
  void btnGenerateClick();
};

// A number of the range [AFrom, ATo) from the main generator: AFrom <= r < ATo
// (ATo <= r < AFrom when AFrom > ATo; AFrom when they are equal, after one draw).
int MainRandomRange(int AFrom, int ATo);

}  // namespace qtx
