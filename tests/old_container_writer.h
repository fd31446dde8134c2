// Writes component-resource streams and old containers byte by byte, for
// fixtures. Kept apart from the readers on purpose: it follows the layouts
// in component_stream.h and document_container.h, not their code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/bmp_codec.h"
#include "gr32/bitmap32.h"

namespace qtx::test::old {

inline std::string LE(uint64_t v, int size) {
  std::string s;
  for (int i = 0; i < size; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  return s;
}
inline std::string U32(uint32_t v) { return LE(v, 4); }

// u8 length, then the bytes.
inline std::string Short(std::string_view s) { return char(s.size()) + std::string(s); }

// Values: the type byte and its payload.
inline std::string Int8(int v) { return "\x02" + LE(uint8_t(int8_t(v)), 1); }
inline std::string Int16(int v) { return "\x03" + LE(uint16_t(int16_t(v)), 2); }
inline std::string Int32(int32_t v) { return "\x04" + LE(uint32_t(v), 4); }
inline std::string Ident(std::string_view s) { return "\x07" + Short(s); }
inline std::string String(std::string_view s) { return "\x06" + Short(s); }
inline std::string Binary(std::string_view data) { return "\x0A" + U32(uint32_t(data.size())) + std::string(data); }
// Items are property lists (each Property(...) concatenated).
inline std::string Collection(const std::vector<std::string>& items) {
  std::string s = "\x0E";
  for (const std::string& item : items) s += "\x01" + item + std::string(1, '\0');
  return s + std::string(1, '\0');
}
inline std::string Property(std::string_view name, std::string_view value) { return Short(name) + std::string(value); }

// Signature, a component without children, the end markers.
inline std::string Component(std::string_view className, std::string_view name, std::string_view properties) {
  return "TPF0" + Short(className) + Short(name) + std::string(properties) + std::string(2, '\0');
}
// Header FF, type 10, the name with its NUL, flags 0x1030, data size; then the data.
inline std::string Resource(std::string_view name, std::string_view data) {
  return "\xFF\x0A" + std::string(1, '\0') + std::string(name) + std::string(1, '\0') + "\x30\x10" +
         U32(uint32_t(data.size())) + std::string(data);
}

// A bitmap's streamed data: int32 width, int32 height, pixels top row first
// as B, G, R, A.
inline std::string BitmapData(const TBitmap32& b) {
  std::string s = U32(uint32_t(b.Width())) + U32(uint32_t(b.Height()));
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) s += U32(b.Pixel(x, y));
  }
  return s;
}
inline std::string BitmapItem(const TBitmap32& b) { return Property("Bitmap.Data", Binary(BitmapData(b))); }

// The bitmap list as the old builds streamed it, with the form position that
// a list placed on a form carries.
inline std::string BitmapList(const std::vector<std::string>& items) {
  return Resource("QTX", Component("TBitmap32List", "BitmapList",
                                   Property("Left", Int16(328)) + Property("Top", Int8(8)) +
                                       Property("Bitmaps", Collection(items))));
}

// preview, the stream at P, the 8-bit key text, u32 P.
inline std::string Container(std::string_view preview, std::string_view stream, std::string_view keyText) {
  return std::string(preview) + std::string(stream) + std::string(keyText) + U32(uint32_t(preview.size()));
}

// An old container of a background and layer bitmaps, with a BMP preview of
// the background (its size must make the file start with "BM6").
inline std::string Container(const TBitmap32& background, const std::vector<TBitmap32>& layers,
                             std::string_view keyText) {
  std::vector<std::string> items{BitmapItem(background)};
  for (const TBitmap32& l : layers) items.push_back(BitmapItem(l));
  return Container(EncodeBmp32(background), BitmapList(items), keyText);
}

}  // namespace qtx::test::old
