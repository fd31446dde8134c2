// The tool palette's thumbnail sheet (resources/Data/PicClip.jpg): every
// button of the palette list generated as a double click on it generates it,
// into a new 600 x 600 document (the New Image dialog's default size), and
// the document reduced into the button's 60 x 64 cell. Cell k belongs to
// line k of the list (the picture field -1 of the shipped list); the sheet
// has 16 columns and as many rows as the list needs. qtx_palette_check
// compares the shipped sheet with the buttons' documents.
//
//   qtx_palette_sheet <output.jpg> [--list ToolPal.cfg] [--store presets.cfg] [--seed 20261213]
//                     [--side 600]
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "codecs/jpeg_codec.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "palette/palette_catalogue.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/tool_palette_list.h"

using namespace qtx;

int main(int argc, char** argv) {
  const std::filesystem::path list = TakeOption(argc, argv, "--list", (GetExeFolder() / kToolPaletteFile).string());
  const std::filesystem::path store = TakeOption(argc, argv, "--store", (GetExeFolder() / kPresetStoreFile).string());
  const auto seed = static_cast<uint32_t>(StrToIntDef(TakeOption(argc, argv, "--seed", "20261213"), 20261213));
  const int side = StrToIntDef(TakeOption(argc, argv, "--side", std::to_string(kThumbnailDocumentSide)),
                               kThumbnailDocumentSide);
  if (argc != 2 || side < kThumbnailWidth) {
    std::fprintf(stderr, "usage: qtx_palette_sheet <output.jpg> [--list ToolPal.cfg] [--store presets.cfg] [--seed S] "
                 "[--side N]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    const std::vector<std::string> lines = ReadPaletteList(list);
    const int columns = TThumbnailSheet::kColumns, cellW = kThumbnailWidth, cellH = TThumbnailSheet::kRowHeight;
    const int rows = std::max(1, (int(lines.size()) + columns - 1) / columns);
    TBitmap32 sheet(columns * cellW, rows * cellH);
    sheet.Clear(clWhite32);
    TLibraryRenderer renderer(store, GetExeFolder());
    const std::vector<TLibraryCode> codes = LibraryCodes(lines);
    for (const TLibraryCode& c : codes)
      if (!IsDocumentCode(c.Code)) {
        renderer.SetBasePicture(renderer.Render(c.Code, 256, CodeSeed(c.Code, seed)));
        break;
      }
    int failed = 0;
    for (const TLibraryCode& c : codes) {
      const std::optional<TPaletteButton> b = PaletteButtonAt(lines, c.Line);
      const int cell = b && b->Picture >= 0 ? b->Picture : c.Line;
      if (cell >= columns * rows) continue;
      TBitmap32 picture;
      try {
        picture = ThumbnailCell(renderer.RenderAsButton(c.Code, side, CodeSeed(c.Code, seed)));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%010d %s: %s\n", c.Code, c.Name.c_str(), e.what());
        ++failed;
        continue;
      }
      picture.DrawMode = dmOpaque;
      sheet.Draw((cell % columns) * cellW, (cell / columns) * cellH, picture);
    }
    WriteFileAtomic(argv[1], EncodeJpeg(sheet, kThumbnailSheetQuality));
    std::printf("%s: %d cells, %d failed\n", argv[1], int(codes.size()) - failed, failed);
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
