#include "shell/sister_program.h"

#include <stdexcept>

#include "codecs/bmp_codec.h"
#include "gr32/color32.h"
#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

namespace fs = std::filesystem;

fs::path GetSharedIniPath() { return GetMyDocuments() / "Corvalin MS" / "Corvalin MS.ini"; }

std::string ReadSisterProgramPath() {
  try {
    const TMemIniFile ini(GetSharedIniPath());
    return ini.ReadString("Install", "VKD", "");
  } catch (const std::exception&) {
    return {};
  }
}

fs::path SisterExchangeFile(const fs::path& workFolder) { return workFolder / "data.QTXX2"; }

fs::path SisterAlphaFile(const fs::path& exchangeFile) {
  fs::path p = exchangeFile;
  return p.replace_extension(".bmp");
}

void WriteSisterExchangeFiles(const TBitmap32& image, const fs::path& exchangeFile) {
  TBitmap32 alpha(image.Width(), image.Height());
  const size_t n = size_t(image.Width()) * size_t(image.Height());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t a = AlphaComponent(image.Bits()[i]);
    alpha.Bits()[i] = Color32(a, a, a, 255);
  }
  SaveBitmap32ToBmp(exchangeFile, image);
  SaveBitmap32ToBmp(SisterAlphaFile(exchangeFile), alpha);
}

void ReadSisterExchangeFiles(TBitmap32& image, const fs::path& exchangeFile) {
  TBitmap32 pixels, alpha;
  LoadBmpToBitmap32(exchangeFile, pixels);
  LoadBmpToBitmap32(SisterAlphaFile(exchangeFile), alpha);
  if (pixels.Empty() || alpha.Empty()) throw std::runtime_error("The image came back empty.");
  const int w = alpha.Width(), h = alpha.Height();
  TBitmap32 result(w, h);
  // The image keeps its pixels when both files kept one size; otherwise it
  // is scaled to the alpha picture's size (nearest pixel).
  for (int y = 0; y < h; ++y) {
    const int sy = pixels.Height() == h ? y : int(int64_t(y) * pixels.Height() / h);
    const TColor32* src = pixels.ScanLine(sy);
    const TColor32* a = alpha.ScanLine(y);
    TColor32* dst = result.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int sx = pixels.Width() == w ? x : int(int64_t(x) * pixels.Width() / w);
      dst[x] = (src[sx] & 0x00FFFFFFu) | (TColor32(Intensity(a[x])) << 24);
    }
  }
  image.SwapPixels(result);
  image.Changed();
}

}  // namespace qtx
