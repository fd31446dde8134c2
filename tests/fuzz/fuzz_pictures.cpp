// The picture decoders, within the fuzzing budget. A refusal leaves the
// target bitmap as it was.
#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "fuzz_targets.h"

namespace qtx::fuzz {

namespace {

template <typename Decode>
void FuzzPicture(Decode decode) {
  TBitmap32 bitmap(2, 2);
  try {
    decode(bitmap);
  } catch (const EPictureError&) {
    Expect(bitmap.Width() == 2 && bitmap.Height() == 2);
  }
}

}  // namespace

void FuzzPng(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodePng(input, b, kPictureBudget); });
}
void FuzzJpeg(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeJpeg(input, b, kPictureBudget); });
}
void FuzzGif(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeGif(input, b, nullptr, kPictureBudget); });
}
void FuzzTiff(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeTiff(input, b, kPictureBudget); });
}
void FuzzBmp(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeBmp(input, b, kPictureBudget); });
}
void FuzzIco(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeIco(input, b, kPictureBudget); });
}

}  // namespace qtx::fuzz
