#include "codecs/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {

namespace {

struct TGifSource {
  const unsigned char* Data;
  size_t Size;
  size_t Pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* src = static_cast<TGifSource*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(size_t(length), src->Size - src->Pos);
  std::memcpy(out, src->Data + src->Pos, n);
  src->Pos += n;
  return int(n);
}

std::string GifText(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unknown error " + std::to_string(code);
}

TColor32 MapColour(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return clBlack32;
  const GifColorType& c = map->Colors[index];
  return Color32(c.Red, c.Green, c.Blue);
}

bool DecodeGifAs(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour,
                 const std::string& subject) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 6 || std::memcmp(data, "GIF", 3) != 0)
    throw EPictureError(subject + " is not a valid GIF picture (the GIF signature is missing)");

  TGifSource source{data, bytes.size(), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, GifRead, &error);
  if (!gif) throw EPictureError(subject + " is damaged (" + GifText(error) + ")");
  struct TGuard {
    GifFileType* Gif;
    ~TGuard() {
      int ignored = 0;
      DGifCloseFile(Gif, &ignored);
    }
  } guard{gif};
  const auto damaged = [&] { return EPictureError(subject + " is damaged (" + GifText(gif->Error) + ")"); };

  // Extensions up to the first image; the last graphic control block before
  // it is the one that applies to it.
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  for (bool imageFound = false; !imageFound;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw damaged();
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw damaged();
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
          GraphicsControlBlock read{};
          if (DGifExtensionToGCB(block[0], block + 1, &read) == GIF_OK) control = read;
        }
        while (block) {
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw damaged();
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif) == GIF_ERROR) throw damaged();
        imageFound = true;
        break;
      case TERMINATE_RECORD_TYPE:
        throw EPictureError(subject + " holds no image");
      default:
        throw EPictureError(subject + " is damaged (an unknown block)");
    }
  }

  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0)
    throw EPictureError(subject + " is damaged (a negative image position or size)");
  CheckPictureSize(frame.Width, frame.Height, subject);
  const int64_t screenWidth = gif->SWidth > 0 ? gif->SWidth : int64_t(frame.Left) + frame.Width;
  const int64_t screenHeight = gif->SHeight > 0 ? gif->SHeight : int64_t(frame.Top) + frame.Height;
  if (screenWidth <= 0 || screenHeight <= 0)
    throw EPictureError(subject + " is not a valid GIF picture (a size of " + std::to_string(screenWidth) + " x " +
                        std::to_string(screenHeight) + " pixels)");
  CheckPictureSize(screenWidth, screenHeight, subject);

  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) throw EPictureError(subject + " is damaged (the image has no colour table)");
  const bool transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
  const TColor32 transparentValue = transparent ? MapColour(map, control.TransparentColor) : 0;
  const TColor32 background =
      transparent ? transparentValue : MapColour(gif->SColorMap, gif->SColorMap ? gif->SBackGroundColor : -1);

  TBitmap32 temp;
  AllocatePicture(temp, int(screenWidth), int(screenHeight), subject);
  temp.Clear(background);

  TColor32 palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = MapColour(map, i);

  std::vector<GifPixelType> line;
  std::vector<int> rowOrder;
  try {
    line.resize(size_t(frame.Width));
    rowOrder.reserve(size_t(frame.Height));
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory");
  }
  if (frame.Width == 0) {
    // Nothing to read: the image covers no pixel.
  } else if (frame.Interlace) {
    // Passes of every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) rowOrder.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) rowOrder.push_back(y);
  }

  const int visibleWidth = int(std::clamp<int64_t>(screenWidth - frame.Left, 0, frame.Width));
  for (const int row : rowOrder) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) throw damaged();
    const int64_t y = int64_t(frame.Top) + row;
    if (y >= screenHeight || visibleWidth == 0) continue;
    TColor32* dst = temp.ScanLine(int(y)) + frame.Left;
    for (int x = 0; x < visibleWidth; ++x) dst[x] = palette[line[x]];
  }

  bitmap.SwapPixels(temp);
  bitmap.Changed();
  if (transparentColour) *transparentColour = transparentValue;
  return transparent;
}

}  // namespace

bool DecodeGif(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour) {
  return DecodeGifAs(bytes, bitmap, transparentColour, kPictureDataSubject);
}

bool LoadGifFile(const std::filesystem::path& file, TBitmap32& bitmap, TColor32* transparentColour) {
  const std::string bytes = ReadFileBytes(file);
  return DecodeGifAs(bytes, bitmap, transparentColour, "\"" + file.string() + "\"");
}

}  // namespace qtx
