#include "effects/effect_conventions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine_test_util.h"

namespace qtx::test {
namespace {

const TColor32 kC1 = Color32(10, 20, 30), kC2 = Color32(200, 0, 0), kC3 = Color32(0, 200, 0),
               kC4 = Color32(40, 50, 60, 128);

TEST(GradientStrip, LooksUpRowTwo) {
  EXPECT_EQ(GradientStrip(), nullptr);
  EXPECT_EQ(GradientStripColor(0.5f), 0u);  // no strip
  TGradientStripScope scope(kC1, kC2, kC3, kC4);
  ASSERT_NE(GradientStrip(), nullptr);
  EXPECT_EQ(GradientStrip()->Width(), 256);
  EXPECT_EQ(GradientStrip()->Height(), 5);
  EXPECT_EQ(GradientStripColor(0), kC1);
  EXPECT_EQ(GradientStripColor(0.999f), kC4);  // Round(255.74) = 256, held to column 255
  EXPECT_EQ(GradientStripColor(2.0f), kC4);
  EXPECT_EQ(GradientStripColor(-1.0f), kC1);
  EXPECT_EQ(GradientStripColorClamped(1.0f), GradientStripColor(0.95f));
  EXPECT_EQ(GradientStripColorClamped(0.0f), GradientStripColor(0.05f));
  EXPECT_NE(GradientStripColor(0.95f), GradientStripColor(0.05f));
}

TEST(GradientStrip, ScopesNestAndRestoreOnEveryPath) {
  TBitmap32* outer = nullptr;
  {
    TGradientStripScope a(kC1, kC2, kC3, kC4);
    outer = GradientStrip();
    try {
      auto own = std::make_unique<TBitmap32>(256, 5);
      own->Clear(clWhite32);
      TGradientStripScope b(std::move(own));
      EXPECT_EQ(GradientStripColor(0.3f), clWhite32);
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GradientStrip(), outer);
  }
  EXPECT_EQ(GradientStrip(), nullptr);
}

TEST(GradientStrip, RendererGetsTheFourStops) {
  std::vector<TColor32> seenColors;
  std::vector<float> seenStops;
  SetGradientRampRenderer([&](const std::vector<TColor32>& c, const std::vector<float>& s, TBitmap32& t) {
    seenColors = c;
    seenStops = s;
    t.Clear(clGray32);
  });
  auto strip = MakeGradientStrip(kC1, kC2, kC3, kC4);
  SetGradientRampRenderer(nullptr);
  EXPECT_EQ(seenColors, (std::vector<TColor32>{kC1, kC2, kC3, kC4}));
  EXPECT_EQ(seenStops, (std::vector<float>{0.0f, 0.33f, 0.66f, 1.0f}));
  EXPECT_EQ(strip->Pixel(100, 2), clGray32);
}

TEST(GradientStrip, LinearStandInJoinsTheStops) {
  TBitmap32 t(256, 5);
  DrawLinearRamp({Gray32(0), Gray32(255)}, {0.0f, 1.0f}, t);
  EXPECT_EQ(t.Pixel(0, 4), Gray32(0));
  EXPECT_EQ(t.Pixel(51, 2), Gray32(51));
  EXPECT_EQ(t.Pixel(255, 0), Gray32(255));
}

class RefreshCounter : public IEffectHost {
 public:
  void RefreshFilter() override { ++Calls; }
  int Calls = 0;
};

TEST(EffectRun, StartCallAndRowPolling) {
  RefreshCounter host;
  SetEffectHost(&host);
  BeginGalleryEffect();
  SetEffectHost(nullptr);
  BeginGalleryEffect();  // the default host does nothing
  EXPECT_EQ(host.Calls, 1);

  TAbortAfterProgress abortAfter(3);
  SetProgress(&abortAfter);
  std::vector<int> rows;
  EXPECT_FALSE(ForEachRowPolled(10, [&](int y) { rows.push_back(y); }));
  EXPECT_TRUE(FilterAbort());
  SetProgress(nullptr);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));  // the third poll reports the abort
  EXPECT_TRUE(ForEachRowPolled(4, [](int) {}));
  EXPECT_FALSE(FilterAbort());
}

TEST(EffectRun, UsableBitmaps) {
  EXPECT_TRUE(EffectBitmapsUsable(TBitmap32(2, 3), TBitmap32(2, 3)));
  EXPECT_FALSE(EffectBitmapsUsable(TBitmap32(), TBitmap32()));
  EXPECT_FALSE(EffectBitmapsUsable(TBitmap32(2, 3), TBitmap32(3, 2)));
}

}  // namespace
}  // namespace qtx::test
