// "Replace Colors" without its window: pixels whose hue lies within a range
// of an old colour's hue take a new colour's hue, their saturation and
// lightness shifted by two percentages, blended over the saved picture by a
// weight that falls off with the hue distance. Also the fill of "Modify Fill
// Color", which the main window runs on the target after that dialog.
#pragma once

#include <string>

#include "gr32/bitmap32.h"
#include "document/tool_session.h"
#include "services/translated_text.h"

namespace qtx {

class TDocument;

struct TReplaceColorsSettings {
  TColor32 OriginalColor = 0xFFFF0000u;  // "Old color": its hue is replaced
  TColor32 ChangeColor = 0xFF0000FFu;    // "New color": its hue is put in
  int Saturation = 0;                    // -100 .. 100 %
  int Lightness = 0;                     // -100 .. 100 %
  int Range = 10;                        // 0 .. 100 %
  int BlendLevel = 100;                  // 0 .. 100 %
};

// The fall-off K of the blend weight (255 - K per hue step): 0 at blend
// level 100, 32 at blend level 0.
int ReplaceBlendFalloff(int BlendLevel);
// The hue range R (a pixel d hue steps away on the circle of 255 is replaced
// when d < R): 7 at range 10, 128 at range 100, 0 at ranges 0 and 1.
int ReplaceHueRange(int Range);

// Hsl takes Saved's size; each pixel holds hue, saturation and lightness
// (0..255, the integer conversion) in its red, green and blue bytes, alpha 255.
void MakeHslCoded(const TBitmap32& Saved, TBitmap32& Hsl);

// Dest (which takes HslSource's size and keeps its own alpha) gets the
// replaced picture: a pixel within the hue range becomes the new hue with
// the shifted saturation and lightness, blended over Saved's pixel by the
// weight 255 - m x K (m its hue distance); every other pixel, and one whose
// hue, saturation and lightness would not change, keeps Saved's colour.
// Nothing when HslSource is empty or the three sizes differ.
void ReplaceColors(const TBitmap32& HslSource, TBitmap32& Dest, const TBitmap32& Saved,
                   const TReplaceColorsSettings& Settings);

// The hue selector's picture: 267 x 25, each column one fully saturated hue,
// red at the left through magenta, blue, cyan, green and yellow back to red.
TBitmap32 HueStripPicture();

// The "Replace Colors" dialog's state and handlers.
class TChangeFormModel {
 public:
  explicit TChangeFormModel(IToolHost* host = nullptr);

  TReplaceColorsSettings Settings;
  // The colour button a pick in the hue strip goes to ("OriginalCl" or
  // "ChangeCl"; empty: none).
  std::string ActiveButton = "OriginalCl";
  // False: the result shows ("Und&o"); true: the saved picture ("Red&o").
  bool UndoToggle = false;
  bool Dragging = false;

  // The dialog shows: undo point, saved copy, its HSL coding, one replacement.
  void FormShow();
  // The replacement from the HSL coding into the target; shows the result.
  void ApplyReplaceColors();
  // "Und&o" / "Red&o".
  void btnUndoClick();
  std::string UndoCaption() const {
    return UndoToggle ? TranslatedText("SToolRedo", "Red&o") : TranslatedText("SToolUndo", "Und&o");
  }
  // A pick in the hue strip (mouse down, then moves while dragging): the
  // active button takes the colour and the replacement runs.
  void HueMouseDown(TColor32 picked);
  void HueMouseMove(TColor32 picked);
  void HueMouseUp() { Dragging = false; }
  // The colour of a button by name; false for an unknown name.
  bool SetButtonColor(const std::string& name, TColor32 color);

  void btnOkClick() { FSession.Accept(); }
  void btnCancelClick() { FSession.Reject(); }
  // The dialog closes: back to the saved picture unless OK was pressed.
  void FormClose();

  TToolSession& Session() { return FSession; }
  const TBitmap32& HslCoded() const { return FHsl; }

 private:
  void Pick(TColor32 picked);
  TToolSession FSession;
  TBitmap32 FHsl;
};

// The fill of "Modify Fill Color": the target bitmap cleared to Color
// (opaque) or, with MakeTransparent, to transparent black; a background
// target draws blended after a transparent fill and opaque after a colour
// fill. Nothing without a target.
void ModifyFillColor(TDocument& doc, TColor32 Color, bool MakeTransparent);

}  // namespace qtx
