/*
 * Decodes the first image of a GIF into a 32-bit bitmap, and encodes a 32-bit bitmap as a
 * single-image GIF, with giflib doing the LZW work in both directions. Reading feeds the library
 * from a memory buffer, checks sizes before pixels are allocated, paints the image onto a logical
 * screen in a temporary bitmap and swaps that into the caller's bitmap at the end. Writing first
 * reduces the picture to palette indices, optionally dithered, then passes the rows to the
 * library, whose output callback appends to a string. The gif handle is owned by a local guard, so
 * a throw still closes it.
 */
#include "codecs/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

// Read cursor over the caller's bytes, which it does not own. Pos never exceeds Size, so Size -
// Pos is the number of bytes left and cannot wrap.
struct TGifSource {
  const unsigned char* Data;
  size_t Size;
  size_t Pos;
};

// Input callback for giflib, with the cursor in UserData. At the end of the data it returns fewer
// bytes than asked, which the library treats as a failed read.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* src = static_cast<TGifSource*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(size_t(length), src->Size - src->Pos);
  std::memcpy(out, src->Data + src->Pos, n);
  src->Pos += n;
  return int(n);
}

// GifErrorString gives null for a code it does not know, hence the numeric fallback.
std::string GifText(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unknown error " + std::to_string(code);
}

// Why the library stopped reading: where it has read the whole file, the
// file is cut short (the library then names a failed read, or nothing).
std::string DamageOf(const TGifSource& source, int error) {
  if (source.Pos >= source.Size) return "the file ends before its image is complete";
  return GifText(error);
}

// A missing table or an index outside it gives opaque black instead of a read past the table;
// callers rely on this, one passing -1 when there is no global table.
TColor32 MapColour(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return clBlack32;
  const GifColorType& c = map->Colors[index];
  return Color32(c.Red, c.Green, c.Blue);
}

// An LZW code of b bits (at most 12) stands for at most 2^b bytes, so one
// byte of codes gives at most 8 x 4096 / 12 bytes.
constexpr int64_t kLzwMaxExpansion = 2731;

// A logical screen of up to this many pixels (a 1024 x 1024 screen, 4 MiB)
// is taken whatever the file holds; a larger one no larger than the image
// data from the first image on could describe (see gif_codec.h).
constexpr int64_t kGifFreeScreenPixels = int64_t(1) << 20;

// The bytes of image data in the file from `at`, where the first image's
// data sub-blocks start, to the trailer: the sub-blocks of that image and
// of every image after it, without their length bytes. Extensions
// (comments, application data, graphic controls) count nothing. The walk
// ends where the file does or where a block is no block of a GIF: the
// decoder tells such a file damaged.
int64_t GifImageDataBytes(const unsigned char* data, size_t size, size_t at) {
  int64_t bytes = 0;
  // Sub-blocks from `at` up to their terminator; gives the position after it.
  const auto subBlocks = [&](size_t p, bool count) {
    // Each sub-block is a length byte followed by that many bytes, and a zero length ends the
    // chain. The bytes 3 a b c 2 d e 0 add 5 to the count and move the position on by 8.
    while (p < size && data[p] != 0) {
      if (count) bytes += data[p];
      // May step beyond size when the last sub-block is cut short; the loops compare with size
      // before reading again.
      p += size_t(data[p]) + 1;
    }
    return p + 1;
  };
  size_t p = subBlocks(at, true);
  while (p < size) {
    const unsigned char introducer = data[p];
    if (introducer == 0x21) {
      // Skips the introducer and the label byte; what follows is an ordinary chain of sub-blocks.
      p = subBlocks(p + 2, false);
    } else if (introducer == 0x2C) {
      // Its descriptor (10 bytes), its colour table, its code size.
      if (size - p < 10) break;
      const unsigned char packed = data[p + 9];
      p += 10;
      // The low three bits n of the packed byte give a table of 2^(n+1) entries of 3 bytes: 0x87
      // has the table flag set and n = 7, so 3 << 8 = 768 bytes are skipped.
      if (packed & 0x80) p += size_t(3) << ((packed & 0x07) + 1);
      p = subBlocks(p + 1, true);
    } else {
      break;
    }
  }
  return bytes;
}

// Does the decoding for both public readers; subject is how error messages name the source.
// Returns whether the image has a transparent index, even when alpha is not Keyed and the result
// is therefore opaque.
bool DecodeGifAs(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour, const std::string& subject,
                 int64_t memoryBudget, TGifAlpha alpha) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 6 || std::memcmp(data, "GIF", 3) != 0)
    throw EPictureError(subject + " is not a valid GIF picture (the GIF signature is missing)");

  // The library keeps a pointer to this cursor, so it must outlive gif; the guard declared later
  // is destroyed first.
  TGifSource source{data, bytes.size(), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, GifRead, &error);
  if (!gif) throw EPictureError(subject + " is damaged (" + DamageOf(source, error) + ")");
  struct TGuard {
    GifFileType* Gif;
    ~TGuard() {
      int ignored = 0;
      DGifCloseFile(Gif, &ignored);
    }
  } guard{gif};
  // Builds the exception while gif is still open: gif->Error has to be read before unwinding runs
  // the guard.
  const auto damaged = [&] { return EPictureError(subject + " is damaged (" + DamageOf(source, gif->Error) + ")"); };

  // Extensions up to the first image; the last graphic control block before
  // it is the one that applies to it.
  GraphicsControlBlock control{};
  // Zero is a valid palette index, so a zeroed control block alone would make index 0 transparent
  // in files without a graphic control.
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
          // Converted into a separate block, so a malformed control extension leaves the previous
          // one in force.
          if (DGifExtensionToGCB(block[0], block + 1, &read) == GIF_OK) control = read;
        }
        // The extension's remaining sub-blocks must be consumed up to the terminator, or the next
        // record type would be read from the middle of its data.
        while (block) {
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw damaged();
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE:
        // Also reads the local colour table and the LZW code size, which leaves source.Pos at the
        // first data sub-block, where GifImageDataBytes expects to start.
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
  CheckPictureSize(frame.Width, frame.Height, subject, memoryBudget);
  // The bytes left in the file bound what the image can hold: each can expand to at most
  // kLzwMaxExpansion pixels of 8 bits.
  CheckPictureData(frame.Width, frame.Height, 8, int64_t(source.Size - source.Pos), kLzwMaxExpansion, subject);
  // A screen size of 0 falls back to the extent of the image: Left 10 and Width 20 give a screen
  // 30 wide. The sum is taken in 64 bits.
  const int64_t screenWidth = gif->SWidth > 0 ? gif->SWidth : int64_t(frame.Left) + frame.Width;
  const int64_t screenHeight = gif->SHeight > 0 ? gif->SHeight : int64_t(frame.Top) + frame.Height;
  if (screenWidth <= 0 || screenHeight <= 0)
    throw EPictureError(subject + " is not a valid GIF picture (a size of " + std::to_string(screenWidth) + " x " +
                        std::to_string(screenHeight) + " pixels)");
  CheckPictureSize(screenWidth, screenHeight, subject, memoryBudget);
  if (screenWidth * screenHeight > kGifFreeScreenPixels)
    CheckPictureData(screenWidth, screenHeight, 8, GifImageDataBytes(data, source.Size, source.Pos), kLzwMaxExpansion,
                     subject);

  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) throw EPictureError(subject + " is damaged (the image has no colour table)");
  const bool transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
  const TColor32 transparentValue = transparent ? MapColour(map, control.TransparentColor) : 0;
  const bool keyed = transparent && alpha == TGifAlpha::Keyed;
  // Shows wherever the image does not cover the screen. With a transparent index it is that
  // index's colour, at alpha 0 when keyed and 255 otherwise; without one it is the global
  // background colour, or black when there is no global table.
  const TColor32 background = transparent ? SetAlpha(transparentValue, keyed ? 0 : 255)
                                          : MapColour(gif->SColorMap, gif->SColorMap ? gif->SBackGroundColor : -1);

  TBitmap32 temp;
  AllocatePicture(temp, int(screenWidth), int(screenHeight), subject, memoryBudget);
  temp.Clear(background);

  TColor32 palette[256];
  // Filling all 256 entries lets the pixel loop index with any byte unchecked; indices past the
  // colour table come out black.
  for (int i = 0; i < 256; ++i) palette[i] = MapColour(map, i);
  // The index is transparent, not its colour: another index of the same
  // colour stays opaque.
  if (keyed) palette[control.TransparentColor & 0xFF] = background;

  std::vector<GifPixelType> line;
  std::vector<int> rowOrder;
  try {
    line.resize(size_t(frame.Width));
    rowOrder.reserve(size_t(frame.Height));
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory", TPictureErrorKind::TooLarge);
  }
  if (frame.Width == 0) {
    // Nothing to read: the image covers no pixel.
  } else if (frame.Interlace) {
    // Passes of every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    // Maps the order of rows in the stream to rows of the image. For a height of 10 the passes
    // give 0 8, then 4, then 2 6, then 1 3 5 7 9.
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) rowOrder.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) rowOrder.push_back(y);
  }

  // Columns of the image that fall on the screen: with a screen of 100, Left 90 and Width 20, only
  // 10 are copied. An image wholly to the right of the screen gives 0.
  const int visibleWidth = int(std::clamp<int64_t>(screenWidth - frame.Left, 0, frame.Width));
  for (const int row : rowOrder) {
    // Rows off the screen are decoded too, because the LZW stream is sequential and later rows
    // depend on it.
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) throw damaged();
    const int64_t y = int64_t(frame.Top) + row;
    // The zero-width test also keeps frame.Left from being added to a row pointer when it lies
    // beyond the row.
    if (y >= screenHeight || visibleWidth == 0) continue;
    TColor32* dst = temp.ScanLine(int(y)) + frame.Left;
    for (int x = 0; x < visibleWidth; ++x) dst[x] = palette[line[x]];
  }

  // The decoding steps that can throw come before this point, so a damaged file leaves both the
  // target bitmap and transparentColour as they were.
  bitmap.SwapPixels(temp);
  bitmap.Changed();
  if (transparentColour) *transparentColour = transparentValue;
  return transparent;
}

}  // namespace

bool DecodeGif(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour, int64_t memoryBudget,
               TGifAlpha alpha) {
  return DecodeGifAs(bytes, bitmap, transparentColour, kPictureDataSubject, memoryBudget, alpha);
}

bool LoadGifFile(const std::filesystem::path& file, TBitmap32& bitmap, TColor32* transparentColour,
                 int64_t memoryBudget, TGifAlpha alpha) {
  const std::string subject = "\"" + file.string() + "\"";
  return WithinMemory(subject, [&] {
    const std::string bytes = ReadFileBytes(file, PictureFileLimit(memoryBudget));
    return DecodeGifAs(bytes, bitmap, transparentColour, subject, memoryBudget, alpha);
  });
}

}  // namespace qtx

// --- writing ---

namespace qtx {

namespace {

// Drops the alpha byte, so colours are compared, counted and cached by their RGB alone.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

struct THistEntry {
  uint32_t Rgb;
  uint32_t Count;
};

// Channel 0 is red, 1 green and 2 blue: for 0x123456, channel 1 shifts by 8 and gives 0x34.
int Channel(uint32_t rgb, int ch) { return int((rgb >> (16 - 8 * ch)) & 0xFF); }

// The 6 x 6 x 6 cube with channel steps of 51, 216 colours in all; the entry for (r, g, b) is at
// 36r + 6g + b.
std::vector<TColor32> WebPalette() {
  std::vector<TColor32> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(Color32(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
  return p;
}

// Adds 35 greys between those of the cube: k = 1 gives 6.375, stored as 6. Multiples of 8 are
// skipped because they land on multiples of 51, which the cube already has. The 251 entries leave
// room for a transparent one.
std::vector<TColor32> HalftonePalette() {
  std::vector<TColor32> p = WebPalette();
  for (int k = 1; k < 40; ++k) {
    if (k % 8 == 0) continue;
    const auto v = uint8_t(Round(k * 51 / 8.0));
    p.push_back(Gray32(v));
  }
  return p;
}

// Median cut of the histogram into at most maxColours boxes.
std::vector<TColor32> MedianCut(std::vector<THistEntry> hist, size_t maxColours) {
  struct TBox {
    size_t Begin, End;
  };
  const auto range = [&](const TBox& b, int ch) {
    int lo = 255, hi = 0;
    for (size_t i = b.Begin; i < b.End; ++i) {
      const int v = Channel(hist[i].Rgb, ch);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return hi - lo;
  };
  // The boxes are half-open ranges that together always cover hist without gaps or overlap. Each
  // split replaces one box by two neighbours.
  std::vector<TBox> boxes{{0, hist.size()}};
  while (boxes.size() < maxColours) {
    int best = -1, bestCh = 0, bestRange = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // A box of one colour cannot be split, and skipping it guarantees that the chosen box can
      // yield two non-empty halves.
      if (boxes[i].End - boxes[i].Begin < 2) continue;
      for (int ch = 0; ch < 3; ++ch) {
        const int r = range(boxes[i], ch);
        if (r > bestRange) {
          best = int(i);
          bestCh = ch;
          bestRange = r;
        }
      }
    }
    if (best < 0) break;
    TBox box = boxes[size_t(best)];
    // Sorts only inside the chosen box, so the other boxes keep their contents. Ties on the
    // channel fall back to the whole colour, which makes the result independent of the sort's
    // handling of equals.
    std::sort(hist.begin() + ptrdiff_t(box.Begin), hist.begin() + ptrdiff_t(box.End),
              [bestCh](const THistEntry& a, const THistEntry& b) {
                const int va = Channel(a.Rgb, bestCh), vb = Channel(b.Rgb, bestCh);
                return va != vb ? va < vb : a.Rgb < b.Rgb;
              });
    uint64_t total = 0;
    for (size_t i = box.Begin; i < box.End; ++i) total += hist[i].Count;
    // The first entry at which half of the box's pixels are reached ends the lower half.
    uint64_t acc = 0;
    size_t cut = box.Begin + 1;
    for (size_t i = box.Begin; i < box.End; ++i) {
      acc += hist[i].Count;
      if (2 * acc >= total) {
        cut = i + 1;
        break;
      }
    }
    // Keeps both halves non-empty. Counts 1, 1, 8 reach half of 10 only at the third entry, which
    // would put the cut at End; it is moved back one, leaving two colours below and one above.
    cut = std::clamp(cut, box.Begin + 1, box.End - 1);
    boxes[size_t(best)] = TBox{box.Begin, cut};
    boxes.insert(boxes.begin() + best + 1, TBox{cut, box.End});
  }
  std::vector<TColor32> palette;
  for (const TBox& b : boxes) {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (size_t i = b.Begin; i < b.End; ++i) {
      for (int ch = 0; ch < 3; ++ch) sum[ch] += uint64_t(Channel(hist[i].Rgb, ch)) * hist[i].Count;
      n += hist[i].Count;
    }
    uint8_t c[3];
    // The box's colour is the mean weighted by pixel count, so frequent colours pull it towards
    // themselves.
    for (int ch = 0; ch < 3; ++ch) c[ch] = uint8_t(Round(double(sum[ch]) / double(std::max<uint64_t>(n, 1))));
    palette.push_back(Color32(c[0], c[1], c[2]));
  }
  return palette;
}

std::vector<TColor32> OptimizedPalette(const TBitmap32& bitmap, const TGifWriteOptions& options, size_t maxColours) {
  std::vector<uint32_t> all;
  all.reserve(size_t(bitmap.Width()) * size_t(bitmap.Height()));
  const uint32_t key = options.TransparentColour & kRgbMask;
  for (int i = 0; i < bitmap.Width() * bitmap.Height(); ++i) {
    const uint32_t rgb = bitmap.Bits()[i] & kRgbMask;
    // Key pixels get their own entry later, so they must not use up a place here or shift the
    // averages.
    if (options.Transparent && rgb == key) continue;
    all.push_back(rgb);
  }
  // Sorting brings equal colours together, so one pass over the list builds the histogram with
  // each colour once.
  std::sort(all.begin(), all.end());
  std::vector<THistEntry> hist;
  for (const uint32_t c : all) {
    if (!hist.empty() && hist.back().Rgb == c)
      ++hist.back().Count;
    else
      hist.push_back({c, 1});
  }
  if (hist.empty()) return {};
  // Few enough colours: each is kept exactly, in ascending RGB order, and nothing is lost.
  if (hist.size() <= maxColours) {
    std::vector<TColor32> p;
    for (const auto& h : hist) p.push_back(h.Rgb | 0xFF000000u);
    return p;
  }
  return MedianCut(std::move(hist), maxColours);
}

// Nearest palette entry by squared distance, lowest index on ties, with a
// small direct-mapped cache.
class TNearest {
 public:
  // Keeps a reference to the palette, which must outlive this object and not change while cached
  // answers are in use.
  explicit TNearest(const std::vector<TColor32>& palette) : FPalette(palette), FCache(1 << 16, kEmpty) {}
  // Expects channels in 0..255; a value outside would spill into its neighbour's bits in the cache
  // key.
  int Find(int r, int g, int b) {
    const uint32_t rgb = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    // Multiplicative hash: bits 16 to 31 of the product choose one of 65536 slots. Colliding
    // colours simply overwrite each other.
    const uint32_t slot = ((rgb * 2654435761u) >> 16) & 0xFFFF;
    if ((FCache[slot] & kRgbMask) == rgb && FCache[slot] != kEmpty) return int(FCache[slot] >> 24);
    int best = 0;
    int bestD = INT32_MAX;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const int dr = r - RedComponent(FPalette[i]), dg = g - GreenComponent(FPalette[i]),
                db = b - BlueComponent(FPalette[i]);
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestD) {
        bestD = d;
        best = int(i);
      }
    }
    // The index sits in the top byte above the colour it answers for, which limits the palette to
    // 256 entries.
    FCache[slot] = (uint32_t(best) << 24) | rgb;
    return best;
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // index 255 of white is refilled on need
  const std::vector<TColor32>& FPalette;
  std::vector<uint32_t> FCache;
};

// One target of error diffusion: the pixel at offset (Dx, Dy) receives Weight / divisor of the
// error.
struct TTap {
  int Dx, Dy, Weight;
};

}  // namespace

TGifIndexedPicture QuantizeForGif(const TBitmap32& bitmap, const TGifWriteOptions& options) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as GIF");
  const int w = bitmap.Width(), h = bitmap.Height();
  const uint32_t key = options.TransparentColour & kRgbMask;
  // One of the 256 indices is held back for the transparent entry.
  const size_t maxColours = options.Transparent ? 255 : 256;

  std::vector<TColor32> palette;
  switch (options.Palette) {
    case TGifPalette::Optimized:
      palette = OptimizedPalette(bitmap, options, maxColours);
      break;
    case TGifPalette::Web:
      palette = WebPalette();
      break;
    case TGifPalette::Halftone:
      palette = HalftonePalette();
      break;
  }
  if (palette.empty()) palette.push_back(clBlack32);  // every pixel is transparent

  static const TTap kFloyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
  static const TTap kStevenson[] = {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16}, {-2, 2, 12},
                                    {0, 2, 26}, {2, 2, 12},  {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}};
  const TTap* taps = nullptr;
  size_t tapCount = 0;
  int divisor = 1;
  if (options.Dither == TGifDither::FloydSteinberg) {
    taps = kFloyd;
    tapCount = std::size(kFloyd);
    divisor = 16;
  } else if (options.Dither == TGifDither::StevensonArce) {
    taps = kStevenson;
    tapCount = std::size(kStevenson);
    divisor = 200;
  }

  // Weighted errors of the current row and the three below, 3 pixels of margin each side.
  constexpr int kMargin = 3, kRows = 4;
  const size_t stride = size_t(w + 2 * kMargin) * 3;
  std::vector<int32_t> err(taps ? stride * kRows : 0, 0);
  // The rows form a ring indexed by y % 4, which is enough because no tap reaches further than
  // three rows down.
  const auto errAt = [&](int y, int x) { return err.data() + size_t(y % kRows) * stride + size_t(x + kMargin) * 3; };
  // Rounds a weighted error sum to whole channel steps (halves away from zero).
  const auto settle = [divisor](int32_t acc) {
    // Integer division truncates towards zero, so the negative side is mirrored to avoid a bias.
    // With divisor 16, 24 gives 2, -24 gives -2 and 23 gives 1.
    return acc >= 0 ? (acc + divisor / 2) / divisor : -((-acc + divisor / 2) / divisor);
  };

  TGifIndexedPicture out;
  out.Width = w;
  out.Height = h;
  out.Indices.resize(size_t(w) * size_t(h));
  // One past the palette's last entry, a provisional index that is still at most 255 because of
  // maxColours and the sizes of the fixed palettes.
  const int transparentEntry = options.Transparent ? int(palette.size()) : -1;
  TNearest nearest(palette);
  std::vector<bool> used(palette.size() + 1, false);

  for (int y = 0; y < h; ++y) {
    const TColor32* src = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      uint8_t& index = out.Indices[size_t(y) * size_t(w) + size_t(x)];
      const uint32_t rgb = src[x] & kRgbMask;
      // A key pixel neither takes up nor passes on error: what its neighbours sent to it is
      // dropped.
      if (options.Transparent && rgb == key) {
        index = uint8_t(transparentEntry);
        used[size_t(transparentEntry)] = true;
        continue;
      }
      int c[3] = {RedComponent(src[x]), GreenComponent(src[x]), BlueComponent(src[x])};
      if (taps) {
        const int32_t* e = errAt(y, x);
        for (int ch = 0; ch < 3; ++ch) c[ch] = std::clamp(c[ch] + settle(e[ch]), 0, 255);
      }
      const int i = nearest.Find(c[0], c[1], c[2]);
      index = uint8_t(i);
      used[size_t(i)] = true;
      if (taps) {
        const TColor32 p = palette[size_t(i)];
        // Measured from the clamped value, so an excess beyond 0..255 is not carried on to the
        // neighbours.
        const int d[3] = {c[0] - RedComponent(p), c[1] - GreenComponent(p), c[2] - BlueComponent(p)};
        for (size_t t = 0; t < tapCount; ++t) {
          const int tx = x + taps[t].Dx, ty = y + taps[t].Dy;
          if (tx < 0 || tx >= w || ty >= h) continue;
          int32_t* e = errAt(ty, tx);
          // Shares are stored undivided and rounded once, when the pixel is reached. A
          // Floyd-Steinberg error of 10 puts 70 on the right neighbour, which settles to 4 if
          // nothing else arrives.
          for (int ch = 0; ch < 3; ++ch) e[ch] += d[ch] * taps[t].Weight;
        }
      }
    }
    if (taps) std::fill_n(errAt(y, -kMargin), stride, 0);  // this row's slot becomes row y + 4
  }

  // Only the entries used are kept, in palette order.
  std::vector<int> remap(used.size(), -1);
  // Closes the gaps left by unused entries: if only 0, 3 and 7 are used, they become 0, 1 and 2.
  for (size_t i = 0; i < palette.size(); ++i) {
    if (!used[i]) continue;
    remap[i] = int(out.Palette.size());
    out.Palette.push_back(palette[i] | 0xFF000000u);
  }
  // The transparent entry goes last and only if a pixel uses it; otherwise TransparentIndex is not
  // set here.
  if (transparentEntry >= 0 && used[size_t(transparentEntry)]) {
    remap[size_t(transparentEntry)] = int(out.Palette.size());
    out.TransparentIndex = int(out.Palette.size());
    out.Palette.push_back(key | 0xFF000000u);
  }
  // The indices written above were also marked as used, so none of them meets a -1 in remap.
  for (uint8_t& index : out.Indices) index = uint8_t(remap[index]);
  return out;
}

namespace {

struct TGifSink {
  std::string* Out;
};

// Output callback for giflib. An exception must not travel through the C library's frames, so a
// failed append is reported as 0 bytes written, which the library turns into an error.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto* sink = static_cast<TGifSink*>(gif->UserData);
  if (length <= 0) return 0;
  try {
    sink->Out->append(reinterpret_cast<const char*>(data), size_t(length));
  } catch (...) {
    return 0;
  }
  return length;
}

}  // namespace

std::string EncodeGif(const TBitmap32& bitmap, const TGifWriteOptions& options) {
  // GIF stores widths and heights in 16 bits.
  if (bitmap.Width() > 65535 || bitmap.Height() > 65535)
    throw EPictureError("A picture of more than 65535 pixels a side cannot be saved as GIF");
  const TGifIndexedPicture pic = QuantizeForGif(bitmap, options);

  // A GIF colour table has a power of two of entries: 5 colours need 8, and the spare ones stay
  // black.
  int tableSize = 2;
  while (tableSize < int(pic.Palette.size())) tableSize *= 2;
  std::vector<GifColorType> colours(size_t(tableSize), GifColorType{0, 0, 0});
  for (size_t i = 0; i < pic.Palette.size(); ++i)
    colours[i] = GifColorType{RedComponent(pic.Palette[i]), GreenComponent(pic.Palette[i]),
                              BlueComponent(pic.Palette[i])};

  std::string out;
  // Declared after out and before the guard, so when a throw makes the guard close the file, the
  // closing bytes still have a live string to go to.
  TGifSink sink{&out};
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, GifWrite, &error);
  if (!gif) throw EPictureError("The picture could not be encoded as GIF (" + GifText(error) + ")");
  struct TGuard {
    GifFileType* Gif;
    ~TGuard() {
      if (Gif) {
        int ignored = 0;
        EGifCloseFile(Gif, &ignored);
      }
    }
  } guard{gif};
  const auto fail = [&] { return EPictureError("The picture could not be encoded as GIF (" + GifText(gif->Error) + ")"); };

  ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
  if (!map) throw EPictureError("The picture could not be encoded as GIF (no colour table)");
  // Graphic control extensions belong to GIF89a, and the version is written with the screen
  // descriptor, so it has to be set before that call.
  if (pic.TransparentIndex >= 0) EGifSetGifVersion(gif, true);
  const int screenResult = EGifPutScreenDesc(gif, pic.Width, pic.Height, 8, 0, map);
  // The library makes its own copy of the table, so this one can go at once, before the result is
  // tested, and does not leak on failure.
  GifFreeMapObject(map);
  if (screenResult == GIF_ERROR) throw fail();

  if (pic.TransparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = 0;
    gcb.TransparentColor = pic.TransparentIndex;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_ERROR) throw fail();
  }
  // The null colour map makes the image use the global table.
  if (EGifPutImageDesc(gif, 0, 0, pic.Width, pic.Height, false, nullptr) == GIF_ERROR) throw fail();
  std::vector<GifPixelType> line(size_t(pic.Width));
  for (int y = 0; y < pic.Height; ++y) {
    // The library takes a non-const row pointer while pic is const, so each row goes through a
    // scratch line.
    std::copy_n(pic.Indices.data() + size_t(y) * size_t(pic.Width), pic.Width, line.data());
    if (EGifPutLine(gif, line.data(), pic.Width) == GIF_ERROR) throw fail();
  }
  GifFileType* closing = guard.Gif;
  // Disarmed before closing, because EGifCloseFile frees the handle even when it fails; the guard
  // would otherwise close it a second time. For the same reason the error is taken from the
  // variable and not from gif.
  guard.Gif = nullptr;
  if (EGifCloseFile(closing, &error) == GIF_ERROR)
    throw EPictureError("The picture could not be encoded as GIF (" + GifText(error) + ")");
  // Complete only now, since closing the file is what writes the trailer into out.
  return out;
}

}  // namespace qtx
