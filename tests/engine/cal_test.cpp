/*
 * Checks a TCal from the outside: its state after construction, the bookkeeping around each
 * operation, the buffer and gradient pastes, and a few pixel helpers. Operations work on `bmap`;
 * publishing copies it to `Prima`, and a batch holds that back until it ends. The EngineTest
 * fixture gives each test a new engine whose host counts cursor switches and whose progress sink
 * counts steps. Most tests load bitmaps, run an operation, then compare pixels and those counters.
 */
#include "engine/cal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/bitmap_helpers.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

TEST(EngineCreation, WorkingBitmapsAndFields) {
  TCal cal;
  EXPECT_EQ(cal.bmap.Width(), 256);
  EXPECT_EQ(cal.bmap.Height(), 256);
  EXPECT_TRUE(SamePixels(cal.bmap, Flat(256, 256, clBlack32)));
  EXPECT_TRUE(SamePixels(cal.Prima, cal.bmap));
  EXPECT_EQ(cal.GradBmp.Width(), 75);
  EXPECT_EQ(cal.GradBmp.Height(), 75);
  EXPECT_TRUE(cal.buf.Empty());
  EXPECT_TRUE(cal.tBufr.Empty());
  // TColor is $00BBGGRR, so the gradient starts at a dark blue (blue 128) and ends at cyan (green
  // and blue 255).
  EXPECT_EQ(cal.FBeginClr, 0x800000);
  EXPECT_EQ(cal.FEndClr, 0xFFFF00);
  EXPECT_EQ(cal.FGradientStyle, gsVertical);
  EXPECT_EQ(cal.FSteps, 255);
  EXPECT_FALSE(cal.F3D);
  EXPECT_EQ(cal.FAngle, 0);
  EXPECT_FALSE(cal.FastMode());
  EXPECT_FALSE(cal.PasteBuffertoImageEnabled);
  EXPECT_FALSE(cal.PastetoImageEnabled);
  EXPECT_TRUE(cal.Gradrawn);
}

// The table is filled by construction alone. Lighten's expected results in the colour tests, 128
// to 142 and 10 to 16, are entries of this same table.
TEST(EngineCreation, LiteRayTellingEntries) {
  const TCal cal;
  const struct {
    int i, v;
  } cases[] = {{0, 0}, {1, 2}, {2, 4}, {10, 16}, {32, 44}, {64, 79}, {128, 142}, {192, 200}, {254, 254}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(cal.LiteRay[c.i], c.v) << c.i;
}

// ------------------------------------------------------------------ frame

// What one call does to the frame's three observable parts.
struct FrameCase {
  // Becomes the test's suffix, so it must be unique and alphanumeric. The batch test also matches
  // on the prefix "Relief", so renaming such a row changes what is checked.
  std::string name;
  std::function<void(TCal&)> run;
  int steps;       // progress steps
  bool cursor;     // busy cursor shown and put back
  bool publishes;  // `Prima` takes `bmap`
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class EngineFrame : public EngineTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EngineFrame, StepsCursorAndDisplayOutsideABatch) {
  const FrameCase& c = GetParam();
  Cal.bmap = Noise(6, 5);
  // Differs from `bmap` in size and content, so the two can match at the end only if the operation
  // published.
  Cal.Prima = Flat(3, 3, clWhite32);
  c.run(Cal);
  EXPECT_EQ(Steps.Steps, c.steps);
  EXPECT_EQ(Host.BusyOn, c.cursor ? 1 : 0);
  EXPECT_EQ(Host.BusyOff, Host.BusyOn);
  EXPECT_FALSE(Host.Busy);
  EXPECT_EQ(SamePixels(Cal.Prima, Cal.bmap), c.publishes);
}

TEST_P(EngineFrame, InABatchOnlyTheStepRemains) {
  const FrameCase& c = GetParam();
  Cal.bmap = Noise(6, 5);
  Cal.Prima = Flat(3, 3, clWhite32);
  {
    // The guard's constructor opens the batch and turns the busy cursor on, before any operation
    // runs.
    TDrawBatch batch(Cal);
    EXPECT_EQ(Host.BusyOn, 1);
    c.run(Cal);
    EXPECT_EQ(Steps.Steps, c.steps);
    EXPECT_EQ(Host.BusyOn, 1);  // no cursor switching inside the batch
    EXPECT_TRUE(Host.Busy);
    // (Relief's CopyToBuffer shows bmap in a batch too.)
    if (c.publishes && c.name.rfind("Relief", 0) != 0) {
      // rfind at position 0 is a prefix test, so both publishing Relief rows skip this check. For
      // the others `Prima` must still hold the white placeholder.
      EXPECT_TRUE(SamePixels(Cal.Prima, Flat(3, 3, clWhite32)));
    }
  }
  EXPECT_FALSE(Host.Busy);
  // Holds for TintMe, TexErase and the other rows that never publish by themselves, because
  // closing the batch shows whatever `bmap` then contains.
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.bmap));  // EndDraw publishes
}

// Columns after the lambda are steps, cursor and publishes. A Relief amount of 0 does nothing at
// all, and a negative one takes one step more than a positive one.
const FrameCase kFrameCases[] = {
    {"Sharpen", [](TCal& c) { c.Sharpen(); }, 1, true, true},
    {"GrayScale", [](TCal& c) { c.GrayScale(); }, 1, true, true},
    {"Negative", [](TCal& c) { c.Negative(); }, 1, false, true},
    {"ReSizeFast", [](TCal& c) { c.ReSizeFast(4, 4); }, 1, false, true},
    {"ReSizeSmooth", [](TCal& c) { c.ReSizeSmooth(4, 4); }, 1, true, true},
    {"SoftenVeryLess", [](TCal& c) { c.SoftenVeryLess(c.bmap); }, 1, false, false},
    {"AntiAliasPicture", [](TCal& c) { c.AntiAliasPicture(c.bmap, nullptr); }, 1, false, false},
    {"SeamlessEdge", [](TCal& c) { c.SeamlessEdge(3); }, 1, true, true},
    {"Seamless4Square", [](TCal& c) { c.Seamless4Square(); }, 1, true, true},
    {"GaussianBlur", [](TCal& c) { c.GaussianBlur(1.5); }, 1, true, true},
    {"TintMe", [](TCal& c) { c.TintMe(10, 20, 30); }, 0, false, false},
    {"TexErase", [](TCal& c) { c.TexErase(); }, 0, false, false},
    {"Relief", [](TCal& c) { c.Relief(50, 10, 45); }, 5, true, true},
    {"ReliefNegative", [](TCal& c) { c.Relief(-50, 10, 45); }, 6, true, true},
    {"ReliefZero", [](TCal& c) { c.Relief(0, 10, 45); }, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Operations, EngineFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return info.param.name; });

// Ends the batch like EndDraw, with the cursor restored and the step counted, but without copying
// `bmap` to `Prima`.
TEST_F(EngineTest, EndDrawLayersLeavesPrimaAlone) {
  Cal.Prima = Flat(3, 3, clWhite32);
  Cal.BeginDraw();
  Cal.Negative();
  Cal.EndDrawLayers();
  EXPECT_FALSE(Cal.FastMode());
  EXPECT_FALSE(Host.Busy);
  EXPECT_TRUE(SamePixels(Cal.Prima, Flat(3, 3, clWhite32)));
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, BatchClosesWhenAnOperationThrows) {
  // Doubling a bitmap wider than half the largest side cannot be held.
  Cal.bmap = Flat(TBitmap32::kMaxSide / 2 + 1, 1, clWhite32);
  Cal.Prima = Flat(2, 2, clBlack32);
  bool thrown = false;
  try {
    // Unwinding destroys the guard before the catch body runs, so the batch is already closed and
    // published when the checks below are made.
    TDrawBatch batch(Cal);
    Cal.Negative();
    Cal.Seamless4Square();
    ADD_FAILURE() << "no throw";
  } catch (const EBitmapSizeError&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(Cal.FastMode());
  EXPECT_FALSE(Host.Busy);
  EXPECT_EQ(Host.BusyOn, Host.BusyOff);
  EXPECT_EQ(Steps.Steps, 1);  // the failed operation makes no step
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.bmap));
  EXPECT_EQ(Cal.bmap.Pixel(7, 0), clBlack32);  // negated white, size unchanged
  EXPECT_EQ(Cal.bmap.Height(), 1);
}

TEST_F(EngineTest, CursorComesBackWhenAnOperationThrowsOutsideABatch) {
  Cal.bmap = Flat(TBitmap32::kMaxSide / 2 + 1, 1, clWhite32);
  EXPECT_THROW(Cal.Seamless4Square(), EBitmapSizeError);
  EXPECT_FALSE(Host.Busy);
  EXPECT_EQ(Host.BusyOn, 1);
  EXPECT_EQ(Host.BusyOff, 1);
  // A step is counted on success, not on entry.
  EXPECT_EQ(Steps.Steps, 0);
}

TEST_F(EngineTest, BatchGuardEndsOnceAndCanChooseLayers) {
  Cal.Prima = Flat(3, 3, clWhite32);
  {
    TDrawBatch batch(Cal, TDrawBatch::TEnd::Layers);
    Cal.GrayScale();
    // Ends the batch early; the destructor must then do nothing. Were it to end a batch again, it
    // would close the one opened two lines below and FastMode would be false after the block.
    batch.End();
    EXPECT_FALSE(Cal.FastMode());
    Cal.BeginDraw();  // a later batch is not closed by the ended guard
  }
  EXPECT_TRUE(Cal.FastMode());
  // This batch has no guard, so it is closed by hand.
  Cal.EndDraw();
  EXPECT_FALSE(Host.Busy);
}

// ------------------------------------------------------------------ MAP buffer

TEST_F(EngineTest, CopyToBufferThenPasteRestoresTheImage) {
  const TBitmap32 pattern = Noise(5, 4);
  Cal.bmap = pattern;
  Cal.CopyToBuffer();
  EXPECT_EQ(Steps.Steps, 0);
  EXPECT_EQ(Steps.Pumps, 1);  // lets pending messages run first
  EXPECT_TRUE(Cal.PasteBuffertoImageEnabled);
  EXPECT_EQ(Cal.imBuffer.DrawMode, dmBlend);
  EXPECT_TRUE(SamePixels(Cal.buf, pattern));
  EXPECT_TRUE(SamePixels(Cal.imBuffer, pattern));
  Cal.Negative();
  // Changes the size as well as the colours, so the paste has to bring back both.
  Cal.ReSizeFast(9, 9);
  Cal.PasteBufferToImage();
  EXPECT_TRUE(SamePixels(Cal.bmap, pattern));
  EXPECT_TRUE(SamePixels(Cal.Prima, pattern));
  EXPECT_EQ(Steps.Steps, 2);  // the two operations only
}

TEST_F(EngineTest, PasteGradientToImage) {
  Cal.GradBmp = Noise(7, 3);
  // `bmap` starts at 256 x 256, so it must take the gradient's 7 x 3 size too.
  Cal.PasteGradientToImage();
  EXPECT_TRUE(SamePixels(Cal.bmap, Cal.GradBmp));
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.GradBmp));
  EXPECT_EQ(Steps.Steps, 0);
}

// ------------------------------------------------------------------ helpers

TEST(EngineHelpers, CopyMeCopiesOrBlendsByTheSourceDrawMode) {
  TBitmap32 target = Flat(2, 1, clWhite32);
  TBitmap32 source = Flat(2, 1, 0x80000000u);  // half-transparent black
  CopyMe(target, source);
  EXPECT_EQ(target.Pixel(0, 0), 0x80000000u);  // opaque draw mode: exact copy
  target = Flat(2, 1, clWhite32);
  source.DrawMode = dmBlend;
  CopyMe(target, source);
  // Black at alpha 128 leaves 255 - 128 = 127 of the white.
  EXPECT_EQ(target.Pixel(1, 0), Gray32(127));  // blended over white
  TBitmap32 fresh;
  CopyMe(fresh, source);
  EXPECT_EQ(fresh.Pixel(0, 0), 0x80000000u);  // over transparent black: the source itself
}

TEST(EngineHelpers, InvertAlphaAndGrayCopy) {
  TBitmap32 src(1, 1), dst;
  src.SetPixel(0, 0, 0x40102030u);
  InvertAlpha(dst, src);
  // Alpha becomes 255 - 0x40 = 0xBF; the colour bytes stay.
  EXPECT_EQ(dst.Pixel(0, 0), 0xBF102030u);
  src.SetPixel(0, 0, Color32(100, 50, 200, 77));
  // Source and target are the same bitmap, so the copy must work in place.
  GrayCopy(src, src);
  EXPECT_EQ(src.Pixel(0, 0), Gray32(81, 77));  // (7700 + 7550 + 5600) shr 8
}

TEST_F(EngineTest, TintMeScalesByTheLargestChannel) {
  Cal.bmap = Flat(1, 1, Color32(10, 200, 50, 128));
  Cal.TintMe(255, 0, 0);
  // The largest channel, 200, sets the brightness: red becomes 255 * 200 / 255 = 200 although the
  // pixel's own red was 10. Alpha is kept.
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Color32(200, 0, 0, 128));
  Cal.bmap = Flat(1, 1, Color32(10, 200, 50, 128));
  Cal.TintMe(100, 1000, 51);  // 100*200/255 = 78.4; 1000 held to 255; 51*200/255 = 40
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Color32(78, 255, 40, 128));
}

TEST_F(EngineTest, EraseAndTexErase) {
  Cal.Prima = Noise(300, 200);
  // Both bitmaps turn black at the size of `Prima`, whatever size `bmap` had.
  Cal.Erase();
  EXPECT_TRUE(SamePixels(Cal.Prima, Flat(300, 200, clBlack32)));
  EXPECT_TRUE(SamePixels(Cal.bmap, Flat(300, 200, clBlack32)));
  EXPECT_EQ(Steps.Steps, 1);
  EXPECT_EQ(Host.BusyOn, 0);
  // Fills `Prima` with grey 127 and leaves `bmap` black, without a progress step.
  Cal.TexErase();
  EXPECT_TRUE(SamePixels(Cal.Prima, Flat(300, 200, 0xFF7F7F7Fu)));
  EXPECT_TRUE(SamePixels(Cal.bmap, Flat(300, 200, clBlack32)));
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, ResetTmpBitmapShrinksPrimaOnlyAbove200) {
  // 200 is the last height kept; at 201 `Prima` drops to 10. The working bitmaps go to 10 x 10 in
  // both cases.
  for (auto [h, kept] : {std::pair{200, true}, std::pair{201, false}}) {
    Cal.Prima = Noise(150, h);
    Cal.bmap = Noise(300, 300);
    Cal.buf = Noise(30, 30);
    Cal.ResetTmpBitmap();
    EXPECT_EQ(Cal.Prima.Height(), kept ? h : 10);
    for (const TBitmap32* b : {&Cal.GradBmp, &Cal.bmap, &Cal.buf, &Cal.tBufr, &Cal.imBuffer, &Cal.imGrad}) {
      EXPECT_EQ(b->Width(), 10);
      EXPECT_EQ(b->Height(), 10);
    }
  }
}

}  // namespace
}  // namespace qtx::test
