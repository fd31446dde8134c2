#include "document/picture_helpers.h"

#include <cstdint>
#include <cstdlib>

#include "codecs/gif_codec.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "document/document.h"
#include "engine/scrambled_picture.h"
#include "services/app_flags.h"
#include "text/text_codec.h"
#include "numerics/numerics.h"

namespace qtx {

bool HasTransparency(const TBitmap32& bitmap) {
  const TColor32* p = bitmap.Bits();
  const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
  for (size_t i = 0; i < n; ++i)
    if (AlphaComponent(p[i]) != 255) return true;
  return false;
}

void MakeColorTransparent(TBitmap32& bitmap, TColor32 color, float tolerance) {
  if (bitmap.Empty()) return;
  // The product of a single and 250 is exact in double precision.
  const int t = static_cast<uint8_t>(Round(double(tolerance) * 250.0));
  const int r = RedComponent(color), g = GreenComponent(color), b = BlueComponent(color);
  TColor32* p = bitmap.Bits();
  const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
  for (size_t i = 0; i < count; ++i) {
    const TColor32 c = p[i];
    const bool keyed = std::abs(RedComponent(c) - r) <= t && std::abs(GreenComponent(c) - g) <= t &&
                      std::abs(BlueComponent(c) - b) <= t;
    p[i] = SetAlpha(c, keyed ? 0 : 255);
  }
  bitmap.Changed();
}

void LoadGIF(const std::filesystem::path& file, TBitmap32& bitmap, bool flag, int64_t memoryBudget) {
  TBitmap32 gif;
  // The bitmap cleared to the transparent colour c with the rendering copied
  // over it, then made transparent where it holds c: the screen the first
  // image leaves free and the pixels of its transparent index. The format
  // makes an index transparent, not a colour, so other pixels of colour c
  // stay opaque.
  if (LoadGifFile(file, gif, nullptr, memoryBudget, TGifAlpha::Keyed) && flag) gif.ResetAlpha(255);
  bitmap.SwapPixels(gif);
  bitmap.Changed();
}

TBitmap32 LoadPictureByExtension(const std::string& path, bool allowCvx, bool& noSave) {
  TBitmap32 picture;
  const std::string ext = UpperCase(std::filesystem::path(path).extension().string());
  const int64_t budget = ProgramState().PictureMemoryBudget;
  noSave = false;
  if (allowCvx && ext == ".CVX") {
    noSave = true;
    LoadCvxToBitmap32(path, picture, MainGenerator, budget);
    return picture;
  }
  // By what the file holds, as the picture loader reads it (a JPEG named
  // ".png" is read as a JPEG).
  const TPictureKind kind = PictureKindOfFile(path);
  if (kind == TPictureKind::Png) {
    LoadPngToBitmap32(path, picture, budget);
  } else if (kind == TPictureKind::Gif) {
    LoadGIF(path, picture, false, budget);
  } else {
    LoadPictureFile(path, picture, budget);
    if (ext == ".QTX") picture.ResetAlpha();
  }
  return picture;
}

}  // namespace qtx

namespace qtx {

void AlphaFromIntensity(TBitmap32& Dst, const TBitmap32& Src) {
  Dst.SetSize(Src.Width(), Src.Height());
  const size_t n = static_cast<size_t>(Src.Width()) * Src.Height();
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  for (size_t i = 0; i < n; ++i)
    d[i] = (d[i] & 0x00FFFFFFu) | (static_cast<TColor32>(Intensity(s[i])) << 24);
  Dst.Changed();
}

void GreyFromAlpha(TBitmap32& Dst, const TBitmap32& Src) {
  Dst.SetSize(Src.Width(), Src.Height());
  const size_t n = static_cast<size_t>(Src.Width()) * Src.Height();
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  for (size_t i = 0; i < n; ++i) {
    const TColor32 a = s[i] >> 24;
    d[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
  }
  Dst.Changed();
}

TPictureKind OpenPictureInto(TDocument& doc, const std::filesystem::path& file, int64_t memoryBudget, TBitmap32&& read) {
  // By what the file holds, as the picture loader reads it: a JPEG named
  // ".png" opens as a JPEG does, a PNG named ".jpg" as a PNG does.
  const TPictureKind kind = PictureKindOfFile(file);
  TBitmap32 picture;
  if (kind == TPictureKind::Gif) {
    // Read once, with its transparency (the picture loader reads it
    // opaque): an opaque background shows its colours alone.
    read.Delete();
    LoadGIF(file, picture, false, memoryBudget);
  } else if (!read.Empty()) {
    picture.SwapPixels(read);
  } else {
    LoadPictureFile(file, picture, memoryBudget);
  }
  doc.ClearLayers();
  doc.Background.SwapPixels(picture);
  doc.Background.DrawMode = dmOpaque;
  return kind;
}

bool PictureOpensAsLayer(TPictureKind kind) { return kind == TPictureKind::Png || kind == TPictureKind::Gif; }

}  // namespace qtx
