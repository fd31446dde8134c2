// The engine's long operations in work that may stop half-way (a
// generation, a gallery effect, a tool's preview): each lets the program
// answer the user as it goes and stops when asked to, and where nobody asks
// it gives the pixels it gives outside such work, on one thread or several.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/cal.h"
#include "engine_test_util.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx::test {
namespace {

// Asks to stop once told to.
class TStopping : public TSilentProgress {
 public:
  bool Stop = false;
  bool Aborted() const override { return Stop; }
};

using TOp = std::function<void(TCal&)>;

const std::vector<std::pair<std::string, TOp>>& Ops() {
  static const std::vector<std::pair<std::string, TOp>> ops = {
      {"GaussianBlur", [](TCal& c) { c.GaussianBlur(4.5); }},
      {"EmBoss", [](TCal& c) { c.EmBoss(90); }},
      {"Relief", [](TCal& c) { c.Relief(20, 20, 45); }},
      {"AntiAliasPicture", [](TCal& c) { c.AntiAliasPicture(c.bmap, &c.bmap); }},
      {"ReSizeFast", [](TCal& c) { c.ReSizeFast(331, 257); }},
      {"ReSizeSmooth", [](TCal& c) { c.ReSizeSmooth(331, 257); }},
      {"Seamless4Square", [](TCal& c) { c.Seamless4Square(); }},
      {"ScrollLR", [](TCal& c) { c.ScrollLR(37); }},
      {"Rotate90", [](TCal& c) { c.Rotate90(); }},
      {"RotateSeamless", [](TCal& c) { c.RotateSeamless(45); }},
      {"Crop", [](TCal& c) { c.Crop(10, 10, 200, 150); }},
      {"SineWaveUD", [](TCal& c) { c.SineWaveUD(3, 20, true, true); }},
      {"SineWaveBothRnd", [](TCal& c) { c.SineWaveBothRnd(3, 20, 2, 15); }},
      {"FishEye", [](TCal& c) { c.FishEye(0.4f); }},
      {"ConcRects", [](TCal& c) { c.ConcRects(40); }},
      {"Rainbow", [](TCal& c) { c.Rainbow(300, 300); }},
      {"DoPlasma", [](TCal& c) { c.DoPlasma(30); }},
      {"Marble", [](TCal& c) { c.Marble(40, 3.0f, 5); }},
      {"MarblePlus", [](TCal& c) { c.MarblePlus(40, 0, 0); }},
      {"ColorNoise", [](TCal& c) { c.ColorNoise(40); }},
      {"Spray", [](TCal& c) { c.Spray(6); }},
      {"Swizzle", [](TCal& c) { c.Swizzle(5); }},
      {"GrayScale", [](TCal& c) { c.GrayScale(); }},
      {"DrawGradient",
       [](TCal& c) {
         c.DrawGradient(300, 300, 0x102030, 0xF0E0D0, 30, gsRadialC);
         c.bmap.Assign(c.GradBmp);
       }},
      {"DrawGradient in rectangles",
       [](TCal& c) {
         c.DrawGradient(300, 300, 0x102030, 0xF0E0D0, 0, gsRectangle);
         c.bmap.Assign(c.GradBmp);
       }},
      {"DrawGradient in ellipses",
       [](TCal& c) {
         c.DrawGradient(300, 300, 0x102030, 0xF0E0D0, 0, gsElliptic);
         c.bmap.Assign(c.GradBmp);
       }},
  };
  return ops;
}

// The engine's picture after `op`, from a square noise picture (several
// operations want one) and a fixed seed.
TBitmap32 After(const TOp& op) {
  TCal cal;
  cal.bmap = Noise(300, 300, 5);
  cal.bmap.ResetAlpha(255);
  MainSeed() = 4711;
  op(cal);
  return cal.bmap;
}

TEST(EngineStopPoints, EveryLongOperationStopsWhenTheUserAsks) {
  TStopping stopping;
  SetProgress(&stopping);
  for (const auto& [name, op] : Ops()) {
    TStoppableWork work;
    stopping.Stop = true;
    EXPECT_THROW(After(op), EAbort) << name;
    stopping.Stop = false;
  }
  SetProgress(nullptr);
}

TEST(EngineStopPoints, NotAskedToStopTheyGiveThePixelsTheyGiveElsewhere) {
  TStopping never;
  SetProgress(&never);
  for (const auto& [name, op] : Ops()) {
    SetParallelThreads(1);
    const TBitmap32 plain = After(op);
    SetParallelThreads(3);
    TStoppableWork work;
    EXPECT_TRUE(SamePixels(After(op), plain)) << name;
  }
  SetParallelThreads(0);
  SetProgress(nullptr);
}

}  // namespace
}  // namespace qtx::test
