// Speed of the special texture codes 400 to 999 at 512^2, each from the same
// seed and preset at every iteration, with the shipped gradient presets,
// cliparts and frames. The document codes (994, 996, 998) work on a fresh
// 512^2 document with one layer per iteration (the copy is not timed).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/shipped_pictures.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

// Each row looks up one recipe by its code and times that call alone, writing to a 512 by 512
// engine bitmap. The first call builds a shared TSetup, which writes a preset file to a temporary
// folder and plugs its own forms, engine and host into the program's global hooks. Each iteration
// then resets the texture state, the bitmap size and the seed with the clock stopped. The document
// rows also swap in a new document there.
constexpr int kSide = 512;

class TBenchHost : public test::TTestTextureAndColorFormHost {
 public:
  // Null until FreshDocument first runs; after that, rows that make no document still see the last
  // one made.
  TDocument* ActiveDocument() override { return Doc.get(); }
  TCal* Engine() override { return &Cal(); }
  std::unique_ptr<TDocument> Doc;
};

// The program's surroundings of a generation, made once.
struct TSetup {
  TSetup() : Folder(std::filesystem::temp_directory_path() / "qtx_special_textures_bench") {
    std::filesystem::create_directories(Folder);
    std::string cliparts;
    // Joins the names with commas and no leading one, so A and B give "A,B" for the Map entry of
    // section 3.
    for (std::string_view n : kShippedCliparts) cliparts += (cliparts.empty() ? "" : ",") + std::string(n);
    const std::string warp = "P1=0.1\nP2=3\nP3=2\nP4=3\nMap=Fire1\nR1=60\nR2=20\nR3=135\n";
    WriteFileAtomic(Folder / "presets.cfg",
                    "[Default]\nP1=0\n\n[0]\nMap=Gradient.jpg\n\n[501]\n" + warp + "\n[1]\n" + warp +
                        "\n[2]\nP1=150\nP3=3\nMap=Fire1\nGS=7\nR1=60\nR2=20\nR3=135\n\n"
                        "[3]\nP1=40\nP2=2\nP5=2\nMap=" + cliparts + "\n\n"
                        "[4]\nMap=Frame005.jpg\n\n[5]\nMap=Leaf01.cvx\n\n[6]\nMap=Fire1\n\n"
                        "[7]\nP1=5\nMap=Gradient.jpg\nR1=60\nR2=20\nR3=135\n\n");
    store.SetStore(Folder / "presets.cfg", {});
    SetPropertiesForm(&store);
    parameters.LoadGradientPresets(GetExeFolder());
    SetParametersForm(&parameters);
    SetColorForm(&colorForm);
    colorForm.SetHost(&host);
    SetCal(&cal);
    SetProgress(&progress);
    SetTextureGenerationHost(&host);
    RegisterSpecialTextureRecipes();
  }
  // The hooks are cleared in the body, while the members they point to are still alive, since
  // members are destroyed only after it ends.
  ~TSetup() {
    SetTextureGenerationHost(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    colorForm.SetHost(nullptr);
    SetColorForm(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    std::error_code ec;
    // The error code overload keeps a failed delete from throwing out of the destructor.
    std::filesystem::remove_all(Folder, ec);
  }
  void FreshDocument() {
    host.Doc = std::make_unique<TDocument>(Folder);
    host.Doc->Background.SetSize(kSide, kSide);
    host.Doc->Background.Clear(0xFFE8E0D0u);
    TBitmapLayerPlus* layer = host.Doc->NewBitmapLayer(-1, -1);
    layer->Bitmap.Clear(0xFF4070A0u);
  }

  std::filesystem::path Folder;
  TPropertiesForm store;
  TParametersFormState parameters;
  TColorFormState colorForm;
  TCal cal;
  TSilentProgress progress;
  // Declared last and so destroyed first: its document goes while the folder path and engine still
  // exist.
  TBenchHost host;
};

// Args: code, preset section.
void BM_SpecialTexture(benchmark::State& state) {
  // Static, because the library may call this function several times per row; it must also come
  // before the lookup below, as its constructor registers the recipes.
  static TSetup setup;
  const int code = static_cast<int>(state.range(0));
  const std::string preset = std::to_string(state.range(1));
  const TTextureRecipe recipe = TextureRecipeFor(code);
  const bool document = code == 994 || code == 996 || code == 998;
  for (auto _ : state) {
    state.PauseTiming();
    ResetTextureState();
    TTextureState& s = TextureState();
    s.GroupText = "000";
    s.TextureWidth = s.TextureHeight = kSide;
    setup.cal.Prima.SetSize(kSide, kSide);
    if (document) setup.FreshDocument();
    // Seeded last, so that no earlier preparation can shift the random sequence the recipe starts
    // from.
    MainSeed() = 1;
    state.ResumeTiming();
    recipe(preset);
    benchmark::DoNotOptimize(setup.cal.Prima.Bits());
  }
  // Items are pixels, 262144 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
// The second number picks the preset section: {994, 4} passes "4", the section whose Map is
// Frame005.jpg.
BENCHMARK(BM_SpecialTexture)
    ->Args({400, 1})->Args({500, 1})->Args({550, 2})->Args({600, 1})->Args({700, 1})->Args({710, 1})
    ->Args({800, 1})->Args({801, 1})->Args({810, 1})->Args({820, 1})->Args({821, 1})->Args({994, 4})
    ->Args({995, 3})->Args({996, 5})->Args({997, 1})->Args({998, 6})->Args({999, 7})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
