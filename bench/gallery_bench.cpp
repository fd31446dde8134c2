// Speed of the gallery's stage-list preview on a 400 x 400 picture: the
// dispatcher running each stage through its wrapper, the stage layers and
// the final merge. Effects whose wrappers are not in the table yet get a
// wrapper here that follows their rows (engine chain, repeat, single routine).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "hosts/test_hosts.h"
#include "effects/colour_filters.h"
#include "effects/smoothing.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_dispatcher.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_macro.h"
#include "textures/stage_list.h"
#include "numerics/numerics.h"

namespace qtx {
namespace {

constexpr int kSide = 400;

void RegisterMissing(const char* name, TEffectWrapper wrapper) {
  if (!EffectWrapperFor(name)) RegisterEffectWrapper(name, std::move(wrapper));
}

void RegisterBenchWrappers() {
  RegisterMissing("Gaussian Blur", [](TGalleryContext& g) {
    const double radius = g.Value("Slider6") / 100.0 * 10;
    g.RefreshFilter();
    g.LoadEngine(g.SourceBitmap());
    g.ProgressStepIt();
    g.ProgressStepIt();
    Cal().GaussianBlur(radius);
    g.TakeEngineResult();
  });
  RegisterMissing("Mosaic", [](TGalleryContext& g) {
    const int cell = static_cast<int>(Round(g.ScaleStageValue(static_cast<float>(g.Value("Slider7")))));
    g.RefreshFilter();
    g.LoadEngine(g.SourceBitmap());
    g.ProgressStepIt();
    g.ProgressStepIt();
    Cal().Mosaic(cell);
    g.TakeEngineResult();
  });
  RegisterMissing("Median", [](TGalleryContext& g) {
    g.BeginResult();
    g.RepeatRoutine(g.Value("Slider188"), MedianFilter);
  });
  RegisterMissing("Posterize", [](TGalleryContext& g) {
    g.BeginResult();
    PosterizeFilter(g.ResultBitmap(), g.Value("Slider19"));
  });
}

std::string Macro(std::string_view effect, std::initializer_list<std::pair<const char*, int>> values) {
  TGalleryValues v;
  for (const auto& [name, value] : values) v.SetValue(name, value);
  return FilterToMacro(v, TGalleryList::BuiltIn(), effect, "", 1);
}

// A stage-edit gallery showing the whole 400 x 400 picture in its preview.
struct TStageGallery {
  TGalleryModel Model;
  TGalleryRunState Run;
  test::TTestGalleryHost Host;
  TEffectDispatcher Dispatcher{Model, Run, Host};
  explicit TStageGallery(TStageLines lines) {
    RegisterBenchWrappers();
    StageList() = std::move(lines);
    Model.StageEditMode = true;
    Run.GalleryReady = true;
    Run.OriginalBitmap = bench::NoiseImage(kSide);
    Run.PreviewSize = kSide;
    Run.PreviewWidth = kSide;
    Run.PreviewHeight = kSide;
    Run.PreviewRect = Run.OriginalBitmap.BoundsRect();
  }
  void Preview(benchmark::State& state) {
    for (auto _ : state) {
      Dispatcher.RunEffect();
      benchmark::DoNotOptimize(Run.ResultBitmap.Bits());
    }
    if (Run.ResultBitmap.Width() != kSide) state.SkipWithError("the preview did not come out at 400 x 400");
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
  }
};

// One effect's preview.
void BM_StagePreviewOneEffect(benchmark::State& state) {
  TStageGallery gallery({Macro("Gaussian Blur", {{"Slider6", 50}}), "MS=CheckBox7=0,Slider80=5"});
  gallery.Preview(state);
}
BENCHMARK(BM_StagePreviewOneEffect)->Unit(benchmark::kMillisecond);

// A list of four effects with a layer, a work buffer and a merge.
void BM_StagePreviewList(benchmark::State& state) {
  TStageGallery gallery({
      Macro("Gaussian Blur", {{"Slider6", 30}}),
      Macro("Copy to Buffer#1", {}),
      Macro("Median", {{"Slider188", 1}}),
      Macro("From Buffer#1", {{"Slider92", 50}, {"cbBlendMode1", 1}}),
      Macro("Mosaic", {{"Slider7", 10}}),
      Macro("Merge All", {}),
      Macro("Posterize", {{"Slider19", 6}}),
      "MS=CheckBox7=0,Slider80=5",
  });
  gallery.Preview(state);
}
BENCHMARK(BM_StagePreviewList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
