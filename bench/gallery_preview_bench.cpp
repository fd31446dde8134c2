// From a slider change in the gallery window to the document showing the
// result: the gallery open on a 1024 x 1024 document with Gaussian Blur, the
// radius slider moved (a settled change), the run through the dispatcher and
// the result put into the document. Target: under 150 ms. When the Gaussian
// Blur wrapper is not registered, an engine blur of the same shape stands in.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/forms/slider_control.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_wrappers.h"
#include "gallery/forms/filter_gallery_form.h"
#include "os/folders.h"

namespace qtx {
namespace {

class TBenchHost : public test::TTestGalleryProgramHost {
 public:
  TDocument* Doc = nullptr;
  int Changes = 0;
  TDocument* ActiveDocument() override { return Doc; }
  void DocumentChanged(TDocument&) override { ++Changes; }
};

void BM_GallerySliderToDocument(benchmark::State& state) {
  if (!EffectWrapperFor("Gaussian Blur"))
    RegisterEffectWrapper("Gaussian Blur", [](TGalleryContext& g) {
      g.RefreshFilter();
      g.LoadEngine(g.SourceBitmap());
      g.ProgressStepIt();
      g.ProgressStepIt();
      Cal().GaussianBlur(g.Value("Slider6") / 100.0 * 10);
      g.TakeEngineResult();
    });
  TDocument doc(GetWorkFolder());
  doc.Background.SetSize(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      doc.Background.SetPixel(x, y, 0xFF000000u | ((uint32_t(x * 131 + y * 17) * 2654435761u) >> 8));
  doc.ImageWidth = doc.ImageHeight = 1024;
  TBenchHost host;
  host.Doc = &doc;
  TFilterGalleryForm form(nullptr, host);
  form.HideEdit();
  form.SelectEffect("Gaussian Blur");
  form.show();
  form.Timers[2]->stop();
  auto* slider = static_cast<TSlider*>(form.ControlWidget("Slider6"));
  int value = 30;
  for (auto _ : state) {
    const int before = host.Changes;
    value = value == 30 ? 31 : 30;
    slider->SetValue(value);
    emit slider->OnChanged(slider);
    if (host.Changes == before) state.SkipWithError("the document was not repainted");
  }
  form.hide();
}
BENCHMARK(BM_GallerySliderToDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
