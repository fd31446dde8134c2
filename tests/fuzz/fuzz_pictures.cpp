// The picture decoders, within the fuzzing budget. A refusal (or, for a file,
// a read that fails) leaves the target bitmap as it was.
#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/metafile_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "document/picture_helpers.h"
#include "fuzz_targets.h"
#include "ini/ini_file.h"

#include <QGuiApplication>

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
// Within the program's own budget: what a GIF may make is bounded by the
// data it holds (its screen included), not only by the budget.
void FuzzGif(std::string_view input) {
  FuzzPicture([&](TBitmap32& b) { DecodeGif(input, b, nullptr, kDefaultPictureMemoryBudget); });
}
// A GIF opened as a picture: the colour its first image names transparent
// becomes clear, every other pixel opaque.
void FuzzGifTransparency(std::string_view input) {
  TBitmap32 bitmap(2, 2);
  try {
    LoadGIF(Scratch().Write("in.gif", input), bitmap, false, kPictureBudget);
  } catch (const EPictureError&) {
    Expect(bitmap.Width() == 2 && bitmap.Height() == 2);
    return;
  } catch (const EFileError&) {
    Expect(bitmap.Width() == 2 && bitmap.Height() == 2);
    return;
  }
  const TColor32* p = bitmap.Bits();
  for (size_t i = 0, n = size_t(bitmap.Width()) * size_t(bitmap.Height()); i < n; ++i)
    Expect(AlphaComponent(p[i]) == 0 || AlphaComponent(p[i]) == 255);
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
void FuzzMetafile(std::string_view input) {
  // Text is drawn only with an application's font database.
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qtx_fuzz";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  FuzzPicture([&](TBitmap32& b) { DecodeMetafile(input, b, kPictureBudget); });
}

}  // namespace qtx::fuzz

// Font matching for the metafile target's text (fonts named by the input)
// keeps fontconfig patterns in Qt's font cache, which the leak checker
// cannot follow; leaks allocated by fontconfig are not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
