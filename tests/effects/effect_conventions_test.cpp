/*
 * Checks the conventions effects share: a current gradient strip looked up by position, the call
 * that starts a gallery effect, row loops that poll for an abort, and the size test on source and
 * destination. The strip, colour form, host and progress object are installed as shared state, so
 * each test puts back the default before its local object goes away. Strip scopes do this
 * themselves when they end.
 */
#include "engine/effect_conventions.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine_test_util.h"
#include "engine/gradient_map.h"

namespace qtx::test {
namespace {

// Four different colours let a lookup show which end it read, and the half-transparent kC4 shows
// that alpha survives the strip.
const TColor32 kC1 = Color32(10, 20, 30), kC2 = Color32(200, 0, 0), kC3 = Color32(0, 200, 0),
               kC4 = Color32(40, 50, 60, 128);

TEST(GradientStrip, LooksUpRowTwo) {
  EXPECT_EQ(GradientStrip(), nullptr);
  EXPECT_EQ(GradientStripColor(0.5f), 0u);  // no strip
  // Builds a strip from the four colours and keeps it current until the scope ends.
  TGradientStripScope scope(kC1, kC2, kC3, kC4);
  ASSERT_NE(GradientStrip(), nullptr);
  EXPECT_EQ(GradientStrip()->Width(), 256);
  EXPECT_EQ(GradientStrip()->Height(), 5);
  EXPECT_EQ(GradientStripColor(0), kC1);
  EXPECT_EQ(GradientStripColor(0.999f), kC4);  // Round(255.74) = 256, held to column 255
  EXPECT_EQ(GradientStripColor(2.0f), kC4);
  EXPECT_EQ(GradientStripColor(-1.0f), kC1);
  // The clamped lookup holds the position to 0.05 .. 0.95, so 1.0 reads column Round(243.2) = 243
  // and 0.0 reads column Round(12.8) = 13.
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
      // This scope takes over a ready-made bitmap instead of building one. The throw below unwinds
      // it, and the outer strip must then be current again.
      TGradientStripScope b(std::move(own));
      EXPECT_EQ(GradientStripColor(0.3f), clWhite32);
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GradientStrip(), outer);
  }
  EXPECT_EQ(GradientStrip(), nullptr);
}

TEST(GradientStrip, DrawnByTheColourDialogsEditorEndToEnd) {
  TColorFormState colorForm;
  // The form must be in place before the strip is made, because the strip is drawn through its
  // gradient editor; the stops are read back from that editor afterwards.
  SetColorForm(&colorForm);
  const TColor32 blue = 0xFF0000FFu, yellow = 0xFFFFFF00u, green = 0xFF00FF00u, magenta = 0xFFFF00FFu;
  auto strip = MakeGradientStrip(blue, yellow, green, magenta);
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  colorForm.GradientEditor.AquireGradient(colors, stops);
  SetColorForm(nullptr);
  // The editor shows the strip's stops.
  EXPECT_EQ(colors, (TArrayOfColor32{blue, yellow, green, magenta}));
  EXPECT_EQ(stops, (TArrayOfSingle{0.0f, 0.33f, 0.66f, 1.0f}));
  // Position s on column Round(255 s): the stops on 0, 84 (84.15), 168 (168.3)
  // and 255, the end colour exactly.
  const struct {
    int x;
    TColor32 expected;
  } cases[] = {
      {0, blue},
      {84, yellow},
      {168, green},
      {255, magenta},
      // (42 x 256) div 84 = 128 of yellow over blue: (128 x 255 + 127) div 255 = 128 in red and
      // green, (127 x 255 + 127) div 255 = 127 in blue.
      {42, 0xFF80807Fu},
      // (44 x 256) div 87 = 129 of magenta over green: 129 in red and blue, 126 in green.
      {212, 0xFF817E81u},
  };
  for (const auto& c : cases)
    for (int y = 0; y < kGradientStripHeight; ++y)
      EXPECT_EQ(strip->Pixel(c.x, y), c.expected) << c.x << "," << y;
}

// Counts how often the start of an effect reaches the installed host.
class RefreshCounter : public test::TTestEffectHost {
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

  // Polling comes before each row, so the third poll stops row 2 after rows 0 and 1 are done, and
  // the loop returns false.
  TAbortAfterProgress abortAfter(3);
  SetProgress(&abortAfter);
  std::vector<int> rows;
  EXPECT_FALSE(ForEachRowPolled(10, [&](int y) { rows.push_back(y); }));
  // The abort is still reported while this progress object is installed; once it is removed, a
  // full loop returns true and the flag reads false.
  EXPECT_TRUE(FilterAbort());
  SetProgress(nullptr);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));  // the third poll reports the abort
  EXPECT_TRUE(ForEachRowPolled(4, [](int) {}));
  EXPECT_FALSE(FilterAbort());
}

TEST(EffectRun, UsableBitmaps) {
  // Both bitmaps must be non-empty and agree in width and height; 2 x 3 against 3 x 2 fails
  // although the pixel counts match.
  EXPECT_TRUE(EffectBitmapsUsable(TBitmap32(2, 3), TBitmap32(2, 3)));
  EXPECT_FALSE(EffectBitmapsUsable(TBitmap32(), TBitmap32()));
  EXPECT_FALSE(EffectBitmapsUsable(TBitmap32(2, 3), TBitmap32(3, 2)));
}

}  // namespace
}  // namespace qtx::test
