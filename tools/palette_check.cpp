// Whether the tool palette's thumbnails show what their buttons give: every
// button of the palette list generated as a double click on it generates it,
// into a new document of the size the thumbnails stand for, reduced into a
// cell as the sheet tool reduces it and compared with the button's cell of
// the shipped sheet (resources/Data/PicClip.jpg beside the program). A cell
// whose mean difference (R, G and B over 4 x 4 blocks, the generated cell
// coded into the sheet's JPEG as the sheet tool codes it) is above the
// tolerance is listed; with --out, the
// pair is written there side by side (cell, then document), enlarged.
//
//   qtx_palette_check [--sheet PicClip.jpg] [--list ToolPal.cfg] [--store presets.cfg]
//                     [--seed 20261213] [--side 600] [--tolerance 4] [--out folder] [code ...]
//
// Codes given on the command line are checked alone. The exit code is 1 when
// a button differs or fails, 0 when all match.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "codecs/jpeg_codec.h"
#include "codecs/picture_loader.h"
#include "gr32/qimage_view.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "palette/palette_catalogue.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/tool_palette_list.h"

using namespace qtx;

static_assert(kThumbnailColumns == TThumbnailSheet::kColumns && kThumbnailHeight == TThumbnailSheet::kRowHeight);

namespace {

void WritePair(const std::filesystem::path& file, const TBitmap32& cell, const TBitmap32& generated) {
  QImage pair(2 * kThumbnailWidth + 4, kThumbnailHeight, QImage::Format_ARGB32);
  pair.fill(Qt::black);
  const QImage a = AsQImage(cell).copy(), b = AsQImage(generated).copy();
  for (int y = 0; y < kThumbnailHeight; ++y)
    for (int x = 0; x < kThumbnailWidth; ++x) {
      pair.setPixel(x, y, a.pixel(x, y));
      pair.setPixel(kThumbnailWidth + 4 + x, y, b.pixel(x, y));
    }
  pair.scaled(pair.width() * 4, pair.height() * 4).save(QString::fromStdString(file.string()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path sheetFile =
      TakeOption(argc, argv, "--sheet", (GetExeFolder() / "Data" / TThumbnailSheet::kFileName).string());
  const std::filesystem::path list = TakeOption(argc, argv, "--list", (GetExeFolder() / kToolPaletteFile).string());
  const std::filesystem::path store = TakeOption(argc, argv, "--store", (GetExeFolder() / kPresetStoreFile).string());
  const auto seed = static_cast<uint32_t>(StrToIntDef(TakeOption(argc, argv, "--seed", "20261213"), 20261213));
  const int side = StrToIntDef(TakeOption(argc, argv, "--side", std::to_string(kThumbnailDocumentSide)),
                               kThumbnailDocumentSide);
  const double tolerance = StrToFloatDef(TakeOption(argc, argv, "--tolerance", "4"), 4);
  const std::string out = TakeOption(argc, argv, "--out", "");
  std::set<int32_t> only;
  for (int i = 1; i < argc; ++i) {
    const int32_t code = StrToIntDef(argv[i], -1);
    if (code < 0) {
      std::fprintf(stderr,
                   "usage: qtx_palette_check [--sheet PicClip.jpg] [--list ToolPal.cfg] [--store presets.cfg] "
                   "[--seed S] [--side N] [--tolerance T] [--out folder] [code ...]\n");
      return 2;
    }
    only.insert(code);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    TBitmap32 sheet;
    LoadPictureFile(sheetFile, sheet);
    const std::vector<std::string> lines = ReadPaletteList(list);
    const std::vector<TLibraryCode> codes = LibraryCodes(lines);
    TLibraryRenderer renderer(store, GetExeFolder());
    // The picture a frame or a colour map works on, as the sheet tool makes it.
    for (const TLibraryCode& c : codes)
      if (!IsDocumentCode(c.Code)) {
        renderer.SetBasePicture(renderer.Render(c.Code, 256, CodeSeed(c.Code, seed)));
        break;
      }
    if (!out.empty()) std::filesystem::create_directories(out);
    const int cells = TThumbnailSheet::kColumns * (sheet.Height() / kThumbnailHeight);
    int checked = 0, differing = 0;
    double largest = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const TLibraryCode& c : codes) {
      if (!only.empty() && !only.count(c.Code)) continue;
      const std::optional<TPaletteButton> b = PaletteButtonAt(lines, c.Line);
      const int cell = b && b->Picture >= 0 ? b->Picture : c.Line;
      char code[16];
      std::snprintf(code, sizeof code, "%010d", c.Code);
      ++checked;
      if (cell >= cells || sheet.Width() < TThumbnailSheet::kColumns * kThumbnailWidth) {
        std::printf("%s\t%s\tno cell %d in the sheet\n", code, c.Name.c_str(), cell);
        ++differing;
        continue;
      }
      TBitmap32 generated;
      try {
        generated = ThumbnailCell(renderer.RenderAsButton(c.Code, side, CodeSeed(c.Code, seed)));
      } catch (const std::exception& e) {
        std::printf("%s\t%s\tfails: %s\n", code, c.Name.c_str(), e.what());
        ++differing;
        continue;
      }
      const TBitmap32 shipped = SheetCell(sheet, cell);
      const double d = CellDifference(shipped, AsInSheet(sheet, cell, generated));
      largest = std::max(largest, d);
      if (d > tolerance) {
        std::printf("%s\t%s\tdiffers by %.1f\n", code, c.Name.c_str(), d);
        ++differing;
        if (!out.empty()) WritePair(std::filesystem::path(out) / (std::string(code) + ".png"), shipped, generated);
      }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d buttons checked at %d x %d in %.0f s, %d differ (tolerance %.1f, largest difference %.1f)\n",
                checked, side, side, s, differing, tolerance, largest);
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_palette_check: %s\n", e.what());
    return 2;
  }
}
