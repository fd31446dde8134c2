// The preview geometry of the gallery's stage-edit mode: the part of the
// image shown at each zoom level and the panning of that part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/gallery_preview.h"

namespace qtx {
namespace {

struct TCropCase {
  TPreviewZoom Zoom;
  int Width, Height;
  TRect Expected;
  bool Cropped;
};

class PreviewCrop : public ::testing::TestWithParam<TCropCase> {};

TEST_P(PreviewCrop, ShowsThePartCentredOnTheImage) {
  const TCropCase& c = GetParam();
  TGalleryRunState R;
  R.PreviewSize = PreviewSizeOf(c.Zoom);
  TBitmap32 source(c.Width, c.Height);
  InitPreviewFrom(R, source, true);
  EXPECT_EQ(R.PreviewRect, c.Expected);
  EXPECT_EQ(R.PreviewCropped, c.Cropped);
  EXPECT_EQ(R.PreviewBitmap.Width(), std::min(c.Width, R.PreviewSize));
  EXPECT_EQ(R.PreviewBitmap.Height(), std::min(c.Height, R.PreviewSize));
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, PreviewCrop,
    ::testing::Values(TCropCase{TPreviewZoom::Zoom1_4, 5000, 4000, MakeRect(1900, 1400, 3100, 2600), true},
                      TCropCase{TPreviewZoom::Zoom1_1, 5000, 4000, MakeRect(2350, 1850, 2650, 2150), true},
                      TCropCase{TPreviewZoom::Zoom2_1, 400, 100, MakeRect(125, 0, 275, 100), true},
                      // smaller than PreviewSize both ways: whole, not cropped
                      TCropCase{TPreviewZoom::Zoom1_1, 200, 120, MakeRect(0, 0, 200, 120), false},
                      TCropCase{TPreviewZoom::Zoom1_2, 600, 500, MakeRect(0, 0, 600, 500), false}));

TEST(PreviewZoom, SizesAndScales) {
  EXPECT_EQ(PreviewSizeOf(TPreviewZoom::Zoom2_1), 150);
  EXPECT_EQ(PreviewSizeOf(TPreviewZoom::Zoom1_1), 300);
  EXPECT_EQ(PreviewSizeOf(TPreviewZoom::Zoom1_2), 600);
  EXPECT_EQ(PreviewSizeOf(TPreviewZoom::Zoom1_4), 1200);
  for (TPreviewZoom z : {TPreviewZoom::Zoom2_1, TPreviewZoom::Zoom1_1, TPreviewZoom::Zoom1_2, TPreviewZoom::Zoom1_4})
    EXPECT_EQ(PreviewSizeOf(z) * PreviewScaleOf(z), kPreviewControlSize);
}

class PreviewPanning : public ::testing::Test {
 protected:
  // A 5000 x 4000 image whose pixels tell their column.
  void Open(int zoomSize, int width = 5000, int height = 4000) {
    R.PreviewSize = zoomSize;
    R.OriginalBitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) R.OriginalBitmap.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x));
    InitPreviewFrom(R, R.OriginalBitmap, true);
  }
  TGalleryRunState R;
};

TEST_F(PreviewPanning, DragRightMovesTheCropTwiceAsFarLeftFrom600On) {
  Open(1200);
  ASSERT_EQ(R.PreviewRect, MakeRect(1900, 1400, 3100, 2600));
  EXPECT_TRUE(PreviewPan(R, 100, 100, 110, 100));
  EXPECT_EQ(R.PreviewRect, MakeRect(1880, 1400, 3080, 2600));
  // The preview shows the new part: its first column is image column 1880.
  EXPECT_EQ(R.PreviewBitmap.Pixel(0, 0) & 0xFFFFFF, 1880u);
}

TEST_F(PreviewPanning, OneToOneMovesByTheMouseDistance) {
  Open(300);
  const TRect before = R.PreviewRect;
  EXPECT_TRUE(PreviewPan(R, 100, 100, 90, 95));
  EXPECT_EQ(R.PreviewRect, MakeRect(before.Left + 10, before.Top + 5, before.Right + 10, before.Bottom + 5));
}

TEST_F(PreviewPanning, AnAxisThatWouldLeaveTheImageKeepsItsEdges) {
  Open(1200);
  // Far to the right: the crop would pass the left edge; vertically it moves.
  EXPECT_TRUE(PreviewPan(R, 0, 0, 1000, 10));
  EXPECT_EQ(R.PreviewRect.Left, 1900);
  EXPECT_EQ(R.PreviewRect.Top, 1380);
  // Both axes refused: nothing moves.
  EXPECT_FALSE(PreviewPan(R, 0, 0, 1000, 5000));
  EXPECT_EQ(R.PreviewRect, MakeRect(1900, 1380, 3100, 2580));
}

TEST_F(PreviewPanning, EdgesMayBeReachedExactly) {
  Open(300, 400, 300);
  ASSERT_EQ(R.PreviewRect, MakeRect(50, 0, 350, 300));
  EXPECT_TRUE(PreviewPan(R, 50, 0, 0, 0));
  EXPECT_EQ(R.PreviewRect, MakeRect(100, 0, 400, 300));
  EXPECT_FALSE(PreviewPan(R, 1, 0, 0, 0));
}

// Around a stage's preview input: the original while the input is the
// original's own part, else the input's nearest edge pixel (the 2 x 2 part
// at (2, 1) of a 5 x 4 image).
TEST(PreviewSurround, IsTheOriginalOrTheInputsEdgesCarriedOn) {
  TGalleryRunState R;
  R.OriginalBitmap.SetSize(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) R.OriginalBitmap.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 0));
  R.PreviewRect = MakeRect(2, 1, 4, 3);
  TBitmap32 part(2, 2), dst;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) part.SetPixel(x, y, R.OriginalBitmap.Pixel(2 + x, 1 + y));
  PreviewSurround(R, part, dst);
  EXPECT_EQ(std::vector<TColor32>(dst.Bits(), dst.Bits() + 20),
            std::vector<TColor32>(R.OriginalBitmap.Bits(), R.OriginalBitmap.Bits() + 20));
  // A stage changed the part: A B / C D.
  const TColor32 A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD;
  part.SetPixel(0, 0, A), part.SetPixel(1, 0, B), part.SetPixel(0, 1, C), part.SetPixel(1, 1, D);
  PreviewSurround(R, part, dst);
  const std::vector<TColor32> expected = {A, A, A, B, B,  //
                                          A, A, A, B, B,  //
                                          C, C, C, D, D,  //
                                          C, C, C, D, D};
  ASSERT_EQ(dst.Width(), 5);
  ASSERT_EQ(dst.Height(), 4);
  EXPECT_EQ(std::vector<TColor32>(dst.Bits(), dst.Bits() + 20), expected);
}

// A cropped preview runs its stages on the whole image only when a stage
// that reads around the shown part ("Marble", "Ripple", "Glass") follows a
// stage that runs; lines as the stage editor and as a tool file hold them.
TEST(PreviewNeedsWholeImage, OnlyForADistortionAfterAStageThatRuns) {
  const std::string posterize = "Posterize=Slider19=4,Variant=1", ripple = "Ripple=Slider52=10,Variant=2";
  const std::string marble = "Marble=Slider49=20,Variant=3", glass = "Glass=Slider63=10,Variant=4";
  const std::string seamless = "MS=CheckBox7=0,Slider80=5";
  const struct {
    TStageLines Lines;
    bool Whole;
  } cases[] = {
      {{}, false},
      {{ripple, seamless}, false},                      // the distortion first: its surround is the original
      {{ripple, posterize, seamless}, false},           // nothing reads around the part after a stage
      {{"*" + posterize, ripple}, false},               // a switched-off stage passes the picture on
      {{"Nothing=Slider1=1,Variant=1", marble}, false},  // a name without an effect runs nothing
      {{seamless, glass}, false},
      {{posterize, ripple}, true},
      {{posterize, "*" + posterize, marble, seamless}, true},
      {{"\"" + posterize + "\"", "\"" + glass + "\"", "\"" + seamless + "\""}, true},
      {{ripple, marble}, true},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const std::string& line : c.Lines) text += line + " | ";
    EXPECT_EQ(PreviewNeedsWholeImage(c.Lines), c.Whole) << text;
  }
}

}  // namespace
}  // namespace qtx
