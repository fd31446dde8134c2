// The lens-flare renderer: a central glow of five concentric rings of fixed
// colours around the flare's centre, and 19 reflections placed along the line
// from the flare's centre through the image's centre.
//
// Colours are three channel weights 0..1 (red, green, blue). A pixel takes a
// colour with a weight k by moving each channel toward 255:
// c := c + Trunc((255 - c) * k * w), w being the colour's weight of that
// channel; alpha never changes.
#pragma once

#include <array>

#include "gr32/bitmap32.h"
#include "document/tool_session.h"

namespace qtx {

struct TFlareColor {
  double R = 0, G = 0, B = 0;
};

// Kinds of reflection: 1 a soft disc (weight p^2), 2 a flat disc with a soft
// edge, 3 a disc that fades toward its middle, 4 a thin ring.
struct TFlareReflection {
  int Kind = 1;
  double Size = 0;  // pixels
  int Xp = 0, Yp = 0;
  TFlareColor Color;
};

inline constexpr int kFlareReflections = 19;
using TFlareReflections = std::array<TFlareReflection, kFlareReflections>;

// The five glow rings of one render, all proportional to the flare's size
// (matt, in pixels): three squared discs, one linear disc and a thin halo.
struct TFlareRings {
  double ColorRadius = 0, GlowRadius = 0, InnerRadius = 0, OuterRadius = 0, HaloRadius = 0;
  TFlareColor ColorColor, GlowColor, InnerColor, OuterColor, HaloColor;
};

TFlareRings SetupFlareRings(int Matt);

// The reflection table of one render: the flare at (X, Y) on an image of
// Width x Height, size Matt pixels, the reflection line stretched to
// LengthPercent percent.
TFlareReflections SetupFlareReflections(int X, int Y, int Width, int Height, int Matt, int LengthPercent);

// The pixel update (see above); Pixel's alpha is kept.
void FlareAddColor(TColor32& Pixel, double Weight, const TFlareColor& Colour);

// The flare's size in pixels for a Size percentage of a Width-pixel image
// (Size below 1 counts as 1).
int FlareMatt(int Width, int Size);
// The stretch of the reflection line in percent for a Length percentage
// (Length below 1 counts as 1): 50 + Length div 2.
int FlareLength(int Length);

// Renders the flare centred at (X, Y) from Source into Dest (Dest takes
// Source's size; it may be Source). Size is a percentage of Source's width,
// Length a percentage that stretches the reflection line. Every pixel keeps
// its alpha. The rows go in blocks of 16 (fewer on a picture wider than
// 4096 pixels, down to one row), with polls of the user between them while
// other threads go on (PumpOrStop: EAbort when they stopped it).
void RenderFlare(const TBitmap32& Source, TBitmap32& Dest, int X, int Y, int Length, int Size);

// ---------------------------------------------------------------- the dialog's model

// The "Flare FX" dialog without its window: position, size and length of
// the flare, the live render into the active document's target from a saved
// copy, OK keeping it and Cancel (or any other close) putting the copy back.
// The main window brackets the whole use in one undo step.
class TFlareFX {
 public:
  TFlareFX() = default;
  explicit TFlareFX(IToolHost& host) : FHost(&host), FSession(host) {}

  // The spin edits ("Horizontal", "Vertical" in pixels; "Size", "Length" in
  // percent), 1..1000, all 100 by default.
  double EditX = 100, EditY = 100, EditS = 100, EditK = 100;
  bool Accepted = false;

  // The dialog shows: keeps a copy of the target (with an active document).
  void Show();
  // Renders the flare with the edits' values from the copy into the target;
  // the progress bar completes in any case. Nothing without a document.
  // A key, a click or a close stops it half-way: the target shows the copy
  // again and PreviewStopped is true until a render runs to its end.
  void ShowFlareFX();
  bool PreviewStopped() const { return FSession.Stopped(); }
  void OK() { Accepted = true; }
  // The dialog closes: unless accepted the target takes the copy back.
  void Close();
  bool Active() const { return FSession.Active(); }

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }

  IToolHost* FHost = nullptr;
  TToolSession FSession;
};

}  // namespace qtx
