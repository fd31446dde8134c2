// What the effect routines need of the adjustment tools and the engine.
//
// The levels tool, the integer HSL helpers of the colour library and the
// engine's Gaussian blur live in other subsystems; the effects reach them
// only through the few calls below. The levels mapping is a hook the
// adjustment tools install; until they do, a stand-in applies the gammas as
// the levels tool does at otherwise neutral settings. The engine blur goes
// through the engine the gallery installs, or runs the same blur headless.
#pragma once

#include <functional>

#include "gr32/bitmap32.h"

namespace qtx {

class TCal;

// ---------------------------------------------------------------- integer helpers

// Value held to Low .. High.
constexpr int ClampInt(int Value, int Low, int High) { return Value < Low ? Low : (Value > High ? High : Value); }
// Value held to 0 .. 255.
constexpr int ClampToByte(int Value) { return ClampInt(Value, 0, 255); }

// Hue, saturation and lightness 0..255 of a colour's red, green and blue
// (alpha ignored), integer arithmetic truncating toward zero.
void RGBToHSLInt(TColor32 C, int& H, int& S, int& L);
// The colour of H, S, L (0..255) with alpha 0.
TColor32 HSLToRGBInt(int H, int S, int L);

// ---------------------------------------------------------------- levels gammas

// Levels gamma of a percentage slider: v / 100 + 1.01 below 0, v / 10
// otherwise; 0 means "no gamma".
double GammaFromPercent(double v);

// Remaps a bitmap through the levels tool with the overall gamma V0 and the
// red, green and blue gammas V1..V3 (each GammaFromPercent of the value).
// A bitmap with zero width or height is left alone.
using TChannelGammasRoutine = std::function<void(TBitmap32& bitmap, double v0, double v1, double v2, double v3)>;
void ApplyChannelGammas(TBitmap32& Bitmap, double V0, double V1, double V2, double V3);
// The adjustment tools install the levels tool's mapping here; empty restores the stand-in.
void SetChannelGammasRoutine(TChannelGammasRoutine routine);
// The stand-in: each colour channel through its own gamma, then the overall
// one, x = v^(1/g) x 255 + 0.5 rounded; a gamma of 0 or 1 changes nothing,
// so neutral settings are the identity. Alpha is kept.
void StandInChannelGammas(TBitmap32& bitmap, double v0, double v1, double v2, double v3);

// ---------------------------------------------------------------- the engine

// The engine whose working image the effects blur masks in (nullptr: none;
// the caller keeps ownership).
void SetEffectEngine(TCal* engine);
TCal* EffectEngine();

// The engine's GaussianBlur(radius) applied to a bitmap: with an engine
// installed the bitmap goes through its working image (which keeps the
// blurred copy, with the engine's frame); without one the same blur runs
// headless. A radius of 0 is taken as 0.1.
void EngineGaussianBlur(TBitmap32& bitmap, double radius);

}  // namespace qtx
