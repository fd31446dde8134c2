// The special texture codes 400 to 999: recipes of their own instead of a
// MAP and a P part.
//
//   400, 500, 600  a multi-stop gradient warped by sine waves, lightened,
//                  softened and marbled (400 over a MAP, which it maps in)
//   550            a formula pattern
//   700, 710       two code-500 textures blended as layers
//   800/801, 820/821  plasma layers burnt and screened together (the odd
//                  codes keep the transparency of the layers)
//   810            a coloured plasma
//   994            a frame or mask cut into the selected layer
//   995            cliparts scattered over the texture
//   996            a clipart as a new layer
//   997            a plain multi-stop gradient
//   998            a gradient map over the active document
//   999            a picture file stretched over a MAP
//
// Each recipe reads its preset section into CurrentSetting() and runs on the
// program's engine (Cal()) at TextureWidth() x TextureHeight(). Codes 994,
// 996 and 998 write into the document themselves; in preview mode
// (GenerateIntoDocument off) they leave it alone.
#pragma once

#include <string>

#include "gr32/bitmap32.h"

namespace qtx {

class TBitmapLayer;

// Registers every recipe of this file with the generation driver.
void RegisterSpecialTextureRecipes();

void TextureRecipe400(const std::string& Preset);
void TextureRecipe500(const std::string& Preset);
void TextureRecipe550(const std::string& Preset);
void TextureRecipe600(const std::string& Preset);
void TextureRecipe700(const std::string& Preset);
void TextureRecipe710(const std::string& Preset);
void TextureRecipe800(const std::string& Preset, bool KeepAlpha);
void TextureRecipe810(const std::string& Preset);
void TextureRecipe820(const std::string& Preset, bool KeepAlpha);
void TextureRecipe994(const std::string& Preset);
void TextureRecipe995(const std::string& Preset);
void TextureRecipe996(const std::string& Preset);
void TextureRecipe997(const std::string& Preset);
void TextureRecipe998(const std::string& Preset);
void TextureRecipe999(const std::string& Preset);

// |(MainRandom(Round(X x 200)) - 100) / 200 + X|: one draw, a value near X
// (for 0.16 between 0.185 and 0.34, for 2.3 between 1.8 and 4.095).
double JitterValue(double X);

// The clip layers of the scatter, over the engine's visible image (the
// driver's blend-layer collection).
// A layer at (X, Y) of the bitmap's size holding a copy of it, blended by
// alpha and resampled with the Lanczos kernel; it becomes the current layer.
void AddClipLayer(int X, int Y, const TBitmap32& Bitmap);
// The layers rendered in order over `Prima`'s own picture (without KeepAlpha
// the result is made opaque); `Prima` is drawn opaquely afterwards.
void FlattenClipLayers(bool KeepAlpha);
// The layer's bitmap resized to Round(width x Percent / 100) x
// Round(height x Percent / 100) (Lanczos in document mode, nearest-neighbour
// in preview mode). The location is the caller's.
void ScaleClipLayer(int Percent, TBitmapLayer& Layer);
// The layer's bitmap turned by Angle degrees (counter-clockwise on screen)
// into a bitmap the size of the turned (width - 1) x (height - 1) box,
// transparent outside the picture. The location is the caller's.
void RotateClipLayer(float Angle, TBitmapLayer& Layer);

}  // namespace qtx
