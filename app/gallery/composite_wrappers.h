// The gallery's composite effects: "Watercolor Painting", "Draw Edges", "Art
// Fragmentation", "Painterly", "Watercolor Frame", "Chroma From Texture" and
// "Brush Stroke Texture". Each chains several effect routines, engine
// operations and pixel loops of its own (RegisterCompositeWrappers,
// effect_wrappers.h). The engine's `bmap` is shared: these effects leave it
// holding their last intermediate image.
#pragma once

#include <string>
#include <string_view>

#include "gallery/gallery_context.h"

namespace qtx {

// The frame width of a bitmap: Round(min(width, height) x Fraction), halves to even.
int BorderFromPercent(const TBitmap32& Bitmap, float Fraction);

// Where the blue channel of a mask pixel is below the alpha of the bitmap
// pixel at the same place, that alpha takes the mask's value; colours stay.
// The bitmap then reports a change. Of bitmaps of different sizes only the
// part both cover is compared.
void ClampAlphaToMask(const TBitmap32& Mask, TBitmap32& Bitmap);

// The texture pack of a brush-stroke style by its item index: "TP22" for
// items 0 to 11 (and no selection), "TP23" for 12 to 23, "TP24" from 24 on.
std::string BrushStylePack(int itemIndex);
// The marker file whose presence says that a pack is installed: the
// texture-pack folder's Data\TPTools\<pack>.cfg, as a native path.
std::string TexturePackMarkerFile(const std::string& pack);
// The brush-set code of a style item: its fourth field, split at ";" only
// (blanks kept); empty when the item has fewer fields.
std::string BrushStyleCode(std::string_view item);

// The wrappers of this group.
void ExeWatercolorPainting(TGalleryContext& g);
void ExeDrawEdges(TGalleryContext& g);
void ExeArtFragmentation(TGalleryContext& g);
void ExePainterly(TGalleryContext& g);
void ExeWatercolorFrame(TGalleryContext& g);
void ExeChromaTextureFromBuffer(TGalleryContext& g);
void ExeBrushStrokeTexture(TGalleryContext& g);

}  // namespace qtx
