#include "tools/deform_model.h"

#include <cmath>

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "progress/progress.h"

namespace qtx {

TDeformModel::TDeformModel(IToolHost* host, TCal* engine)
    : FHost(host),
      FEngine(engine),
      FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

TCal& TDeformModel::Engine() const { return FEngine ? *FEngine : Cal(); }

void TDeformModel::FormShow() {
  FSession->Begin();
  FTimer1 = true;
}

bool TDeformModel::Timer1Timer() {
  FTimer1 = false;
  return SliderChanged();
}

bool TDeformModel::SliderChanged() {
  FS = static_cast<float>(SliderSmooth / 100.0 * 0.124);
  FT = static_cast<int32_t>(Round(SliderTwist / 100.0 * 1500));
  return ProcessDeform();
}

bool TDeformModel::ProcessDeform() {
  if (!FSession->Active()) return true;
  TCal& cal = Engine();
  // On a large picture the chain takes seconds: a key, a click or a close
  // stops it between two of its steps and then acts.
  TBusyScope busy;
  const bool done = FSession->Preview([&](const TBitmap32& saved, TBitmap32& target) {
    cal.bmap.AssignPixels(saved);
    const float peaks = FS != 0 ? 6.0f : 0.0f;
    // A share of the working image's width at the moment of the call (the
    // second pass measures the turned image).
    auto amp = [&cal](double x) { return RoundInt32(cal.bmap.Width() * x); };
    // |x + (Random(Round(200 x)) - 100) / 200|: x moved by a random offset.
    auto jit = [](double x) {
      return std::fabs((MainRandom(static_cast<int32_t>(Round(x * 200))) - 100) / 200.0 + x);
    };
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        PumpOrStop();
        cal.Rotate90();
      }
      // The draws come in this order: the waves' ratio, the rows' height,
      // the columns' length.
      const int32_t udHeight = amp(FS);
      const double ratio = jit(2.3);
      const int32_t lrHeight = amp(FS * jit(0.16));
      PumpOrStop();
      cal.SineWaveBoth(peaks, udHeight, static_cast<float>(peaks * ratio), lrHeight);
      const int32_t length = amp(FS * jit(0.65));
      PumpOrStop();
      cal.SineWaveUD(peaks, length, true, true);
    }
    PumpOrStop();
    cal.SoftenLess();
    PumpOrStop();
    cal.MarblePlus(FT, 0.0f, 0);
    PumpOrStop();
    cal.bmap.Rotate270();
    // The target keeps its own drawing settings (a layer its blend).
    target.AssignPixels(cal.bmap);
  });
  Host().ProgressComplete();
  return done;
}

void TDeformModel::FormClose() {
  FTimer1 = false;
  FSession->Close();
  FSession->Reject();
}

}  // namespace qtx
