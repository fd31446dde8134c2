/*
 * Converts a bitmap's alpha to and from a byte block, and carries layer properties from a copy to
 * a paste through one process-wide TClipboardState. StoreLayerProperties fills CopiedLayer and
 * ApplyLayerProperties reads it back. Nothing here locks that state, so calls from several threads
 * must be serialised by the caller.
 */
#include "shell/layer_clipboard.h"

#include <algorithm>

#include "document/layers.h"

namespace qtx {

std::string EncodeAlphaBlock(const TBitmap32& bitmap) {
  const int64_t count = int64_t(bitmap.Width()) * bitmap.Height();
  std::string block(size_t(4 + count), '\0');
  const auto n = static_cast<uint32_t>(count);
  // Low byte first: 300 pixels give the bytes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) block[size_t(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  const TColor32* p = bitmap.Bits();
  for (int64_t i = 0; i < count; ++i) block[size_t(4 + i)] = static_cast<char>(p[i] >> 24);
  return block;
}

bool ApplyAlphaBlock(TBitmap32& bitmap, std::string_view block) {
  if (block.size() < 4) return false;
  uint32_t n = 0;
  // The step through uint8_t matters where char is signed: a byte of FF would otherwise widen to
  // FFFFFFFF and set all higher bits.
  for (int i = 0; i < 4; ++i) n |= uint32_t(static_cast<uint8_t>(block[size_t(i)])) << (8 * i);
  // Both size tests come before the first pixel is changed. Surplus bytes are accepted: 300 pixels
  // need 304 bytes, and a block of 512 passes.
  const int64_t count = int64_t(bitmap.Width()) * bitmap.Height();
  // A negative count reads as a huge one and is refused with any other.
  if (int64_t(static_cast<int32_t>(n)) != count || int64_t(block.size()) - 4 < count) return false;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0; i < count; ++i)
    p[i] = (p[i] & 0x00FFFFFFu) | (TColor32(static_cast<uint8_t>(block[size_t(4 + i)])) << 24);
  bitmap.Changed();
  return true;
}

TClipboardState& ClipboardState() {
  static TClipboardState state;
  return state;
}

void StoreLayerProperties(const TBitmapLayerPlus& layer) {
  TCopiedLayer& c = ClipboardState().CopiedLayer;
  c.MasterAlpha = layer.Bitmap.MasterAlpha;
  c.PixelCombine = layer.Bitmap.OnPixelCombine;
  // Cleared first, so that nothing from an earlier copy is taken for this layer's. A non-empty
  // DataTransform is what later tells a paste to restore the source bitmap.
  c.DataTransform.clear();
  c.SrcBitmapCopy.SetSize(0, 0);
  if (!layer.DataTransform.empty()) {
    c.DataTransform = layer.DataTransform;
    if (layer.SrcBitmap) c.SrcBitmapCopy.Assign(*layer.SrcBitmap);
  }
  c.DataFont.clear();
  c.Text.clear();
  c.TextureCopy.SetSize(0, 0);
  if (!layer.DataFont.empty()) {
    c.DataFont = layer.DataFont;
    c.Text = layer.Text;
    if (layer.Texture) c.TextureCopy.Assign(*layer.Texture);
  }
}

void ResetLayerProperties() {
  TCopiedLayer& c = ClipboardState().CopiedLayer;
  c.MasterAlpha = 255;
  c.PixelCombine = GetViewBlendCombiner(0);
  c.DataTransform.clear();
  c.SrcBitmapCopy.SetSize(0, 0);
  c.DataFont.clear();
  c.Text.clear();
  c.TextureCopy.SetSize(0, 0);
}

void ApplyLayerProperties(TBitmapLayerPlus& layer) {
  if (!ClipboardState().ClipboardHasAlpha) {
    ResetLayerProperties();
    return;
  }
  const TCopiedLayer& c = ClipboardState().CopiedLayer;
  layer.Bitmap.MasterAlpha = c.MasterAlpha;
  layer.Bitmap.OnPixelCombine = c.PixelCombine;
  if (!c.DataTransform.empty()) {
    layer.DataTransform = c.DataTransform;
    // Each paste gets a bitmap of its own, so the same copied layer can be pasted repeatedly.
    layer.SrcBitmap = std::make_unique<TBitmap32>(c.SrcBitmapCopy);
  }
  if (!c.DataFont.empty()) {
    layer.DataFont = c.DataFont;
    layer.Text = c.Text;
    layer.Texture = std::make_unique<TBitmap32>(c.TextureCopy);
  }
  layer.Bitmap.Changed();
}

}  // namespace qtx
