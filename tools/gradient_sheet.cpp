// Contact sheets of the engine's gradients: every gradient style and every
// gradient preset, written as PNG pictures for a look by eye.
//
//   qtx_gradient_sheet [output folder] [presets file]
//
// styles.png: the 55 styles in an 11 x 5 grid, 96 x 96 each, drawn from deep
// blue to orange (gsLoad shows whatever picture the texture folder holds).
// presets.png: one 256 x 14 ramp per line of the presets file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "codecs/png_codec.h"
#include "engine/cal.h"
#include "os/folders.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"

using namespace qtx;

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : ".";
  const std::filesystem::path presetFile = argc > 2 ? argv[2] : GetExeFolder() / kGradientPresetFile;
  try {
    std::filesystem::create_directories(out);
    TCal cal;
    constexpr int kTile = 96, kGap = 4, kCols = 11;
    const int rows = (kGradientStyleCount + kCols - 1) / kCols;
    TBitmap32 sheet(kCols * (kTile + kGap) + kGap, rows * (kTile + kGap) + kGap);
    sheet.Clear(0xFF404040u);
    for (int s = 0; s < kGradientStyleCount; ++s) {
      cal.DrawGradient(kTile, kTile, 0x802010, 0x1080F0, 0, TCal::SetGradientStyle(s));
      const int x = kGap + (s % kCols) * (kTile + kGap), y = kGap + (s / kCols) * (kTile + kGap);
      TBitmap32 tile = cal.GradBmp;
      tile.DrawMode = dmOpaque;
      sheet.Draw(x, y, tile);
    }
    SaveBitmap32ToPng(out / "styles.png", sheet);

    TGradientPresetList list;
    list.LoadFromFile(presetFile);
    constexpr int kRamp = 256, kLine = 14;
    TBitmap32 presets(kRamp + 2 * kGap, std::max(list.Count(), 1) * (kLine + 2) + 2 * kGap);
    presets.Clear(0xFF404040u);
    TGradientEditorModel editor;
    for (int i = 0; i < list.Count(); ++i) {
      StringToGradient(list.ValueFromIndex(i), editor);
      TBitmap32 ramp(kRamp, kLine);
      editor.DrawToBitmap(ramp, false);
      presets.Draw(kGap, kGap + i * (kLine + 2), ramp);
    }
    SaveBitmap32ToPng(out / "presets.png", presets);
    std::printf("%d styles, %d presets written to %s\n", kGradientStyleCount, list.Count(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_gradient_sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
