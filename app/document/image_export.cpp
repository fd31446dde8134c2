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
#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

std::string UpperExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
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
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    if (!layer->Visible || layer->Bitmap.Empty()) continue;
    dst.Draw(layer->PixelRect(), layer->Bitmap.BoundsRect(), layer->Bitmap);
  }
}

// Rebuilds the composite's alpha from the visible layers (the background's
// own alpha does not count) and brightens the pixels the layers cover.
void RebuildAlpha(const TDocument& doc, TBitmap32& composite) {
  const int W = composite.Width(), H = composite.Height();
  std::vector<uint8_t> A(size_t(W) * size_t(H), 0);
  std::vector<uint8_t> D(size_t(W) * size_t(H), 0);
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    const TBitmap32& bmp = layer->Bitmap;
    if (!layer->Visible || bmp.Empty() || bmp.MasterAlpha == 0) continue;
    const double L = layer->Location.Left, T = layer->Location.Top;
    const double R = layer->Location.Right, B = layer->Location.Bottom;
    if (!(R > L) || !(B > T)) continue;
    const double sx = bmp.Width() / (R - L), sy = bmp.Height() / (B - T);
    // Full opacity covers fully; lower master alphas keep their weight.
    const double u = bmp.MasterAlpha == 255 ? 1.0 : 256.0 / bmp.MasterAlpha;
    const double f = u <= 2 ? u : 2;
    const int y0 = int(std::clamp<double>(std::ceil(T), 0, H));
    const int x0 = int(std::clamp<double>(std::ceil(L), 0, W));
    for (int y = y0; y < H && y < B; ++y) {
      const int ry = int(std::clamp<int64_t>(Round((y - T) * sy), -1, int64_t(bmp.Height())));
      for (int x = x0; x < W && x < R; ++x) {
        const int rx = int(std::clamp<int64_t>(Round((x - L) * sx), -1, int64_t(bmp.Width())));
        const int a = AlphaComponent(bmp.PixelS(rx, ry));
        if (a == 0) continue;
        const size_t k = size_t(y) * size_t(W) + size_t(x);
        int64_t v = Round(a / u);
        if (u <= 2)
          v = Round(double(v) + A[k] / u);
        else
          v += A[k];
        if (v > 255) v = Round(double(v) - double(v - 255) * f);
        A[k] = uint8_t(std::clamp<int64_t>(v, 0, 255));
        if (D[k] == 0) {
          composite.SetPixel(x, y, BrightenByFactor(composite.Pixel(x, y), u));
          D[k] = 255;
        }
      }
    }
  }
  for (int y = 0; y < H; ++y) {
    TColor32* row = composite.ScanLine(y);
    for (int x = 0; x < W; ++x) row[x] = SetAlpha(row[x], A[size_t(y) * size_t(W) + size_t(x)]);
  }
}

bool HasTransparency(const TBitmap32& image) {
  for (int i = 0; i < image.Width() * image.Height(); ++i)
    if (AlphaComponent(image.Bits()[i]) != 255) return true;
  return false;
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
  g.Transparent = options.GifTransparent && options.GifTransparentColor >= 0;
  g.TransparentColour = g.Transparent ? Color32FromWin(options.GifTransparentColor) : 0;
  return g;
}

}  // namespace

TColor32 BrightenByFactor(TColor32 color, double u) {
  const auto one = [u](int channel) {
    int64_t n = Round(channel * u);
    if (n > 255) n = Round(double(n) / u);
    return uint8_t(std::clamp<int64_t>(n, 0, 255));
  };
  return Color32(one(RedComponent(color)), one(GreenComponent(color)), one(BlueComponent(color)),
                 AlphaComponent(color));
}

void FlattenToBitmap(const TDocument& doc, TBitmap32& composite, bool keepAlpha, bool saveLayerMode) {
  const int W = doc.Background.Width(), H = doc.Background.Height();
  composite.SetSize(W, H);
  composite.Clear(0);
  if (saveLayerMode) {
    // The options window shows no PNG page while a layer is saved, so the
    // copy is always made opaque.
    const TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
    const TBitmap32& src = layer ? layer->Bitmap : doc.Background;
    composite.SetSize(src.Width(), src.Height());
    if (!src.Empty())
      std::memcpy(composite.Bits(), src.Bits(), size_t(src.Width()) * size_t(src.Height()) * sizeof(TColor32));
    keepAlpha = false;
  } else {
    ComposeLayers(doc, composite);
  }
  const bool k = keepAlpha && doc.Background.DrawMode != dmOpaque;
  if (!k) {
    composite.ResetAlpha(255);
    composite.MasterAlpha = 255;
    composite.Changed();
    return;
  }
  RebuildAlpha(doc, composite);
  composite.Changed();
}

TSaveImageResult SaveImage(const TBitmap32& image, const std::filesystem::path& file, const TExportOptions& options,
                           TDocument* doc, bool exportingToWeb) {
  const std::string ext = UpperExtension(file);
  if (ext == ".JNG" || ext == ".ICO") return TSaveImageResult::NotWritten;
  if (!WritesFormat(ext)) return TSaveImageResult::UnknownFormat;

  if (ext == ".QTX") {
    if (!doc) throw ESaveError(file);
    SaveTexture2(*doc, file, false);  // throws ESaveError itself
  } else {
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

bool WritesFormat(std::string_view ext) {
  const std::string e = Upper(ext);
  return e == ".BMP" || e == ".TIF" || e == ".TIFF" || e == ".QTX" || e == ".GIF" || e == ".JPG" || e == ".JPEG" ||
         e == ".PNG";
}

std::filesystem::path SaveAsFileName(const std::filesystem::path& typed, std::string_view typeExt) {
  if (WritesFormat(typed.extension().string())) return typed;
  std::filesystem::path out = typed;
  out += Lower(typeExt);
  return out;
}

std::filesystem::path WithSaveExtension(const std::filesystem::path& chosen, std::string_view ext) {
  std::filesystem::path out = chosen;
  out.replace_extension(Lower(ext));
  return out;
}

}  // namespace qtx
