// Opening the tool palette over the whole shipped library: the base list and
// the thumbnail sheet read, a user-tool root of 300 tools scanned and
// merged, the gallery tree built, the default toolbox opened and its first
// page of 24 buttons drawn (thumbnails cut or read from tool files, cards
// drawn). Aim: under 200 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "codecs/jpeg_codec.h"
#include "os/folders.h"
#include "palette/tool_palette_model.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace {

using namespace qtx;
namespace fs = std::filesystem;

// Names measured at 6 pixels a character; nothing drawn.
class TBenchCardText : public ICardText {
 public:
  int Width(const std::string& t) override { return int(t.size()) * 6; }
  void Draw(TBitmap32&, int, int, const std::string&) override {}
};

fs::path UserTools() {
  const fs::path root = fs::temp_directory_path() / "qtx_palette_bench_tools";
  if (fs::exists(root / "done")) return root;
  TBitmap32 icon(60, 64);
  icon.Clear(0xFF336699);
  const std::string bytes = ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n");
  for (int g = 0; g < 3; ++g)
    for (int t = 0; t < 100; ++t) {
      const fs::path folder = root / ("Bench " + std::to_string(g)) / "Tools";
      fs::create_directories(folder);
      std::ofstream(folder / ("Tool " + std::to_string(t) + ".qvx"), std::ios::binary) << bytes;
    }
  std::ofstream(root / "done") << "";
  return root;
}

void BM_PaletteOpen(benchmark::State& state) {
  const fs::path tools = UserTools();
  TBenchCardText text;
  const TCardColours colours;
  for (auto _ : state) {
    TToolPaletteModel model;
    model.Roots = {tools};
    model.FormCreate(GetExeFolder());
    model.Page.SetPanelSize(6 * kPaletteButtonWidth + 17, 4 * kPaletteButtonHeight + 1);
    model.Init();
    TBitmap32 thumbnail, card;
    for (const TPageButton& b : model.Page.Buttons) {
      thumbnail.Delete();
      model.ButtonThumbnail(b, thumbnail);
      DrawToolCard(card, thumbnail, b.Name, b.Tag == model.Page.State.BtnClick, TCardMode::Show, colours, text);
    }
    benchmark::DoNotOptimize(card.Bits());
    // A user toolbox's page: its icons come from the tool files.
    model.SetFilterFocus("Bench 1", "Tools", "");
    for (const TPageButton& b : model.Page.Buttons) {
      thumbnail.Delete();
      model.ButtonThumbnail(b, thumbnail);
      DrawToolCard(card, thumbnail, b.Name, false, TCardMode::Show, colours, text);
    }
    benchmark::DoNotOptimize(card.Bits());
  }
  ResetTextureState();
}
BENCHMARK(BM_PaletteOpen)->Unit(benchmark::kMillisecond);

}  // namespace
