// What the program keeps beside the picture it puts on the clipboard: the
// alpha block stored with the picture, and the properties of the last cut or
// copied layer, which a paste as a new layer gives back while the clipboard
// still holds this program's picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/blend_modes.h"
#include "gr32/bitmap32.h"

namespace qtx {

class TBitmapLayerPlus;

// The name of the clipboard format of the alpha block.
inline constexpr const char* kAlphaChannelFormatName = "Bitmap32 Alpha Channel";

// The alpha block of a bitmap: the pixel count (width x height) as a signed
// 32-bit little-endian number, then the alpha byte of each pixel, top row
// first, left to right.
std::string EncodeAlphaBlock(const TBitmap32& bitmap);
// Puts the alpha bytes of a block into the bitmap. Only a block written for a
// picture of this size is taken: a count that differs from the bitmap's pixel
// count, or a block shorter than its count, is refused (false) and the bitmap
// is left as it is.
bool ApplyAlphaBlock(TBitmap32& bitmap, std::string_view block);

// The properties of the last cut or copied layer.
struct TCopiedLayer {
  uint8_t MasterAlpha = 255;
  // The layer bitmap's combiner (its blend mode).
  TPixelCombineEvent PixelCombine = GetViewBlendCombiner(0);
  std::string DataTransform;
  // Untransformed source, 0 x 0 when DataTransform is empty.
  TBitmap32 SrcBitmapCopy;
  std::string DataFont;
  std::string Text;
  // Fill picture of a text layer, 0 x 0 when DataFont is empty.
  TBitmap32 TextureCopy;
};

// The clipboard as the program sees it: ClipboardHasAlpha is true while the
// clipboard holds a picture together with an alpha block (after a cut or
// copy of this program), recomputed on every clipboard change.
struct TClipboardState {
  bool ClipboardHasAlpha = false;
  // A cut or copy of this run put a picture on the clipboard.
  bool PictureCopied = false;
  TCopiedLayer CopiedLayer;
};
TClipboardState& ClipboardState();

// CopiedLayer takes the layer's properties: master alpha and combiner, the
// transform data with a copy of the source (only when there is transform
// data), the text data with a copy of the texture (only for a text layer).
void StoreLayerProperties(const TBitmapLayerPlus& layer);
// CopiedLayer back to its reset state: master alpha 255, the "Normal"
// combiner, no texts, both bitmaps 0 x 0.
void ResetLayerProperties();
// A pasted layer takes the copied properties, but only while the clipboard
// holds this program's picture (ClipboardHasAlpha); otherwise CopiedLayer is
// only reset and the layer keeps what it has.
void ApplyLayerProperties(TBitmapLayerPlus& layer);

}  // namespace qtx
