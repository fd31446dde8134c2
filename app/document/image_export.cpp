/*
 * Turns a document or a single bitmap into an encoded image and puts it on disk. A document save
 * flattens into the caller's composite and passes that on to SaveImage, where the upper-cased file
 * extension picks the encoder; the ".qtx" branch reads the document itself and ignores the
 * composite. Standard exceptions raised while encoding or writing come out as ESaveError, and the
 * document loses its modified mark after a successful write. The small functions at the end settle
 * file names and extensions for the save dialog, with WritesFormat as the test they share with
 * SaveImage.
 */
#include "document/image_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "document/document_container.h"
#include "document/file_errors.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

std::string UpperExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // toupper is undefined for negative values, which a plain char holding a non-ASCII byte may
  // have, hence the cast.
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The background and the visible layers over transparent black, as the
// document view draws them without its backdrop.
void ComposeLayers(const TDocument& doc, TBitmap32& dst) {
  dst.Draw(0, 0, doc.Background);
  // Index 0 is drawn first, so a layer with a higher index ends up above it.
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    if (!layer->Visible || layer->Bitmap.Empty()) continue;
    dst.Draw(layer->PixelRect(), layer->Bitmap.BoundsRect(), layer->Bitmap);
  }
}

TGifWriteOptions GifOptions(const TExportOptions& options) {
  TGifWriteOptions g;
  switch (options.GifColorReduction) {
    case TGifColorReduction::Optimized: g.Palette = TGifPalette::Optimized; break;
    case TGifColorReduction::Web: g.Palette = TGifPalette::Web; break;
    case TGifColorReduction::Halftone: g.Palette = TGifPalette::Halftone; break;
  }
  switch (options.GifDitherMode) {
    case TGifDitherMode::NoDither: g.Dither = TGifDither::NoDither; break;
    case TGifDitherMode::Diffusion: g.Dither = TGifDither::FloydSteinberg; break;
    case TGifDitherMode::Distort: g.Dither = TGifDither::StevensonArce; break;
  }
  // The check box alone is not enough: when it is set while the colour is still -1, no transparent
  // colour is written and the conversion below is skipped.
  g.Transparent = options.GifTransparent && options.GifTransparentColor >= 0;
  g.TransparentColour = g.Transparent ? Color32FromWin(options.GifTransparentColor) : 0;
  return g;
}

}  // namespace

void FlattenToBitmap(const TDocument& doc, TBitmap32& composite, bool keepAlpha, bool saveLayerMode) {
  const int W = doc.Background.Width(), H = doc.Background.Height();
  composite.SetSize(W, H);
  // The layers are blended over what the composite holds, so a reused bitmap has to start from
  // transparent black.
  composite.Clear(0);
  if (saveLayerMode) {
    // The options window shows no PNG page while a layer is saved, so the
    // copy is always made opaque.
    const TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
    const TBitmap32& src = layer ? layer->Bitmap : doc.Background;
    // A layer can have another size than the background, and the raw copy below needs both buffers
    // to match exactly.
    composite.SetSize(src.Width(), src.Height());
    if (!src.Empty())
      std::memcpy(composite.Bits(), src.Bits(), size_t(src.Width()) * size_t(src.Height()) * sizeof(TColor32));
    keepAlpha = false;
  } else if (keepAlpha && doc.Background.DrawMode != dmOpaque) {
    // A background with transparency: the picture in sight with its own
    // transparency, the background's included, so that the file shows what
    // the document shows (a layer's soft edge keeps its colour, a background
    // that a tool left partly transparent keeps its alpha).
    bool covered = false;
    TBitmap32 shown = ShownPart(doc, nullptr, doc.Background.BoundsRect(), covered);
    composite.SwapPixels(shown);
    composite.MasterAlpha = 255;
    // Leaves here because the alpha reset at the end would wipe out the transparency just
    // composed.
    composite.Changed();
    return;
  } else {
    ComposeLayers(doc, composite);
  }
  // Where nothing covered the transparent black, the picture turns opaque black.
  composite.ResetAlpha(255);
  composite.MasterAlpha = 255;
  composite.Changed();
}

TSaveImageResult SaveImage(const TBitmap32& image, const std::filesystem::path& file, const TExportOptions& options,
                           TDocument* doc, bool exportingToWeb) {
  const std::string ext = UpperExtension(file);
  // Has to come before the WritesFormat test, which rejects these two as well and would report
  // them as unknown.
  if (ext == ".JNG" || ext == ".ICO") return TSaveImageResult::NotWritten;
  if (!WritesFormat(ext)) return TSaveImageResult::UnknownFormat;

  if (ext == ".QTX") {
    if (!doc) throw ESaveError(file);
    SaveTexture2(*doc, file, false);  // throws ESaveError itself
  } else {
    // The bytes are complete in memory before the file is touched, so a failing encoder leaves the
    // target alone.
    try {
      std::string bytes;
      if (ext == ".BMP")
        bytes = EncodeBmp32(image);
      else if (ext == ".TIF" || ext == ".TIFF")
        bytes = EncodeTiff(image, HasTransparency(image));
      else if (ext == ".GIF")
        bytes = EncodeGif(image, GifOptions(options));
      else if (ext == ".JPG" || ext == ".JPEG")
        bytes = EncodeJpeg(image, std::clamp(options.JpegQuality, 1, 100), options.JpegProgressive,
                           options.JpegGrayscale);
      else
        bytes = EncodePng(image, 9);
      WriteFileAtomic(file, bytes);
    } catch (const ESaveError&) {
      // Already names the file, so it goes on unchanged instead of being wrapped by the next
      // handler.
      throw;
    } catch (const std::exception& e) {
      throw ESaveError(file, e.what());
    }
  }
  if (doc && !exportingToWeb) doc->UndoRedo().SetModified(false);
  return TSaveImageResult::Written;
}

TSaveImageResult SaveDocumentImage(TDocument& doc, const std::filesystem::path& file, const TExportOptions& options,
                                   TBitmap32& composite) {
  // The destructor runs on every way out, exceptions from flattening included, and gives up the
  // large pixel buffer.
  struct TShrink {
    TBitmap32& Bitmap;
    ~TShrink() { Bitmap.SetSize(10, 10); }
  } shrink{composite};
  const std::string ext = UpperExtension(file);
  if (ext != ".QTX") FlattenToBitmap(doc, composite, ext == ".PNG");
  return SaveImage(composite, file, options, &doc);
}

const std::vector<std::string>& SaveExtensions() {
  static const std::vector<std::string> exts{".qtx", ".gif", ".jpg", ".bmp", ".png", ".tif"};
  return exts;
}

bool OptionsButtonEnabledFor(std::string_view ext) {
  const std::string e = Upper(ext);
  return e == ".GIF" || e == ".JPG" || e == ".JPEG" || e == ".ICO";
}

// Must agree with the branches in SaveImage: an extension accepted here without a branch there
// would be written as PNG.
bool WritesFormat(std::string_view ext) {
  const std::string e = Upper(ext);
  return e == ".BMP" || e == ".TIF" || e == ".TIFF" || e == ".QTX" || e == ".GIF" || e == ".JPG" || e == ".JPEG" ||
         e == ".PNG";
}

std::filesystem::path SaveAsFileName(const std::filesystem::path& typed, std::string_view typeExt) {
  // "photo.JPG" stays as typed, while "photo.v2" with type ".png" becomes "photo.v2.png", because
  // ".v2" is no format and so counts as part of the name.
  if (WritesFormat(typed.extension().string())) return typed;
  std::filesystem::path out = typed;
  out += Lower(typeExt);
  return out;
}

std::filesystem::path WithSaveExtension(const std::filesystem::path& chosen, std::string_view ext) {
  std::filesystem::path out = chosen;
  // Unlike SaveAsFileName this drops what follows the last dot: "photo.v2" with ".png" becomes
  // "photo.png".
  out.replace_extension(Lower(ext));
  return out;
}

}  // namespace qtx
