// Small picture files that once cost their readers far more than their size,
// or were refused with untrue words, for tests and fuzz seeds. Put together
// byte by byte from the published layouts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <tiffio.h>

namespace qtx::test::costly {

inline void PutLE(std::string& s, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A GIF of 35 bytes whose logical screen is side x side pixels, with one
// pixel of image: a screen of a gigabyte at side 16000.
inline std::string GifScreenOfOnePixel(int side) {
  std::string g = "GIF89a";
  PutLE(g, uint32_t(side), 2);
  PutLE(g, uint32_t(side), 2);
  g += std::string("\x80\x00\x00", 3);              // a global table of 2 colours
  g += std::string("\x00\x00\x00\xff\xff\xff", 6);  // black, white
  g += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
  g += std::string("\x02\x02\x44\x01\x00;", 6);  // the pixel's codes, the end
  return g;
}

// The same GIF with a comment of commentBytes bytes after its image (in
// sub-blocks of 255): at side 16000 and 94 KB of comment, as many bytes as
// the data of a picture of the screen's size could take, but data of none.
inline std::string GifScreenOfOnePixelAndAComment(int side, size_t commentBytes) {
  std::string g = GifScreenOfOnePixel(side);
  g.pop_back();  // the end comes after the comment
  g += "\x21\xFE";
  for (size_t left = commentBytes; left > 0;) {
    const size_t n = std::min<size_t>(left, 255);
    g.push_back(char(n));
    g += std::string(n, 'c');
    left -= n;
  }
  g += std::string("\x00;", 2);
  return g;
}

// A GIF of a 4 x 4 screen cut right after its image's descriptor, where the
// image's data should start (29 bytes).
inline std::string GifCutAtItsData() { return GifScreenOfOnePixel(4).substr(0, 29); }

// A TIFF of 126 bytes claiming 16000 x 16000 grey pixels, uncompressed, in
// one strip at byte 110 whose byte count is 0: its reader counts the strip
// by the picture's size instead, far past the file.
inline std::string TiffOfACountlessStrip() {
  std::string t = "II";
  PutLE(t, 42, 2);
  PutLE(t, 8, 4);  // the directory
  const uint32_t entries[][4] = {{TIFFTAG_IMAGEWIDTH, TIFF_SHORT, 1, 16000},
                                 {TIFFTAG_IMAGELENGTH, TIFF_SHORT, 1, 16000},
                                 {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8},
                                 {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_NONE},
                                 {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK},
                                 {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, 110},
                                 {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, 0}};
  PutLE(t, uint32_t(std::size(entries)), 2);
  for (const auto& e : entries) {
    PutLE(t, e[0], 2);
    PutLE(t, e[1], 2);
    PutLE(t, e[2], 4);
    PutLE(t, e[3], 4);
  }
  PutLE(t, 0, 4);  // no next directory
  t.resize(126, '\x55');
  return t;
}

}  // namespace qtx::test::costly
