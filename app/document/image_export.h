// Writing pictures: the composite of a document (FlattenToBitmap) and one
// bitmap in the format its file name asks for (SaveImage), with the export
// options of the save options window.
//
// Save and Save As flatten the document (keeping alpha only for PNG) and
// write the composite; a ".qtx" name writes the layered container instead.
// Every file is written to a temporary file that is renamed over the target,
// so a failed write leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "gr32/bitmap32.h"

namespace qtx {

// The palette choices of the GIF export ("Optimized", "Web", "Halftone").
enum class TGifColorReduction : uint8_t { Optimized = 0, Web = 1, Halftone = 2 };
// The dither choices of the GIF export ("No Dither", "Diffusion", "Distort").
enum class TGifDitherMode : uint8_t { NoDither = 0, Diffusion = 1, Distort = 2 };

// The options the export reads from the save options window.
struct TExportOptions {
  int JpegQuality = 90;          // SliderJPEG, 0..100 (0 is written as 1)
  bool JpegProgressive = false;  // CheckBox1 "Progressive Encoding"
  bool JpegGrayscale = false;    // CheckBox2 "Grayscale"
  TGifColorReduction GifColorReduction = TGifColorReduction::Optimized;
  TGifDitherMode GifDitherMode = TGifDitherMode::Diffusion;
  bool GifTransparent = false;       // CheckTransparency
  int32_t GifTransparentColor = -1;  // Windows colour $00BBGGRR; negative: none chosen
};

// Composes the document into `composite` at the background's size.
//  - saveLayerMode: a copy of the selected bitmap layer's bitmap (the
//    background without one), made opaque;
//  - otherwise the background and the visible layers as the view shows them
//    at 1:1, without the checkerboard backdrop (composed over transparent
//    black);
//  - without keepAlpha, or when the background is opaque, every alpha
//    becomes 255 (master alpha 255);
//  - with keepAlpha over a background with transparency, the picture in
//    sight with its transparency (ShownPart over the whole image): the
//    background keeps its own colours and alpha, a layer over an opaque pixel
//    mixes as the view shows it, and where the picture below is transparent
//    a layer keeps its own colour and coverage; the mask overlay is left out.
void FlattenToBitmap(const TDocument& doc, TBitmap32& composite, bool keepAlpha, bool saveLayerMode = false);

enum class TSaveImageResult {
  Written,        // the file was written
  NotWritten,     // ".jng", ".ico": nothing is written and nothing shown
  UnknownFormat,  // any other extension: the caller shows "File format error"
};

// The text the caller shows for TSaveImageResult::UnknownFormat.
inline constexpr const char* kFileFormatErrorText = "File format error";

// Writes `image` in the format of the file's extension (any letter case):
//   .bmp            32-bit BMP with alpha (top row first)
//   .tif .tiff      TIFF, with the alpha as an extra sample when some pixel
//                   is not opaque
//   .qtx            the whole document through the container (image unused)
//   .gif            the options' palette, dither and transparent colour
//   .jpg .jpeg      the options' quality, progressive and grey-scale encoding
//                   (alpha dropped)
//   .png            8-bit RGBA, compression level 9
// When the file was written, `doc` (may be null) is marked unmodified unless
// exportingToWeb is set. Throws ESaveError when the picture cannot be
// encoded or the file cannot be written; the document then stays modified
// and an existing file stays as it was.
TSaveImageResult SaveImage(const TBitmap32& image, const std::filesystem::path& file, const TExportOptions& options,
                           TDocument* doc, bool exportingToWeb = false);

// Save step of Save and Save As: the document flattened (alpha kept only for
// ".png") into `composite` and written to `file` with SaveImage (a ".qtx" name
// writes the container); the composite is shrunk to 10 x 10 afterwards, also
// when the write fails. Returns what SaveImage returned; throws ESaveError.
TSaveImageResult SaveDocumentImage(TDocument& doc, const std::filesystem::path& file, const TExportOptions& options,
                                   TBitmap32& composite);

// --- the save dialog's file types ---

// The extensions of the save dialog's six file types, in its order:
// ".qtx", ".gif", ".jpg", ".bmp", ".png", ".tif" (type 1 is ".qtx").
const std::vector<std::string>& SaveExtensions();
// Whether the save dialog's "Options..." button is enabled for an extension
// (with dot, any case): ".gif", ".jpg", ".jpeg", ".ico".
bool OptionsButtonEnabledFor(std::string_view ext);
// The chosen name with the extension of the chosen file type in lower case:
// a typed extension is replaced, a name without one gets it appended.
std::filesystem::path WithSaveExtension(const std::filesystem::path& chosen, std::string_view ext);
// Whether SaveImage writes a file for the extension (with dot, any case).
bool WritesFormat(std::string_view ext);
// The name Save As writes: the typed name itself when its extension is one
// this program writes (that extension decides the format); otherwise the
// chosen file type's extension, in lower case, appended to it.
std::filesystem::path SaveAsFileName(const std::filesystem::path& typed, std::string_view typeExt);

}  // namespace qtx
