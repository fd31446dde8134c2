#include <gtest/gtest.h>

#include "document/blend_modes.h"
#include "document/document.h"
#include "document/view_composite.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::NoiseBitmap;

// A transparent background under a stretched layer that crosses the image's
// edges, a layer in another blend mode and an unscaled layer.
std::unique_ptr<TDocument> LayeredDocument(const std::filesystem::path& work) {
  auto doc = std::make_unique<TDocument>(work);
  doc->Background = NoiseBitmap(37, 29, 1);
  doc->Background.DrawMode = dmBlend;
  TBitmapLayerPlus* stretched = doc->NewBitmapLayer(9, 7);
  test::FillNoise(stretched->Bitmap, 2);
  stretched->Location = TFloatRect{-3.5f, 2.25f, 20, 40};
  TBitmapLayerPlus* screen = doc->NewBitmapLayer(11, 11);
  test::FillNoise(screen->Bitmap, 3);
  screen->Bitmap.OnPixelCombine = GetViewBlendCombiner(2);
  screen->Location = TFloatRect{20, 5, 31, 16};
  TBitmapLayerPlus* unscaled = doc->NewBitmapLayer(6, 6);
  test::FillNoise(unscaled->Bitmap, 4);
  unscaled->Location = TFloatRect{10, 30, 22, 42};
  unscaled->Scaled = false;
  return doc;
}

TEST(DocumentTest, RowsOfTheCompositeAreThoseOfTheWholeComposite) {
  test::TTempDir dir;
  auto doc = LayeredDocument(dir.Path);
  for (const bool forDisplay : {true, false}) {
    for (const double viewScale : {1.0, 2.0}) {
      TBitmap32 whole;
      doc->PaintTo(whole, forDisplay, viewScale);
      ASSERT_EQ(whole.Height(), 29);
      for (const auto& [top, rows] : {std::pair{0, 29}, {5, 1}, {7, 9}, {28, 1}}) {
        SCOPED_TRACE(testing::Message() << forDisplay << " " << viewScale << " rows " << top << "+" << rows);
        TBitmap32 part;
        doc->PaintRows(part, top, rows, forDisplay, viewScale);
        ASSERT_EQ(part.Width(), 37);
        ASSERT_EQ(part.Height(), rows);
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < 37; ++x) ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x, top + y)) << x << "," << y;
      }
    }
  }
}

// The rows of `part` from row `top` on equal those of `whole`.
::testing::AssertionResult SameRows(const TBitmap32& whole, const TBitmap32& part, int top, int rows) {
  for (int y = top; y < top + rows; ++y)
    for (int x = 0; x < whole.Width(); ++x)
      if (part.Pixel(x, y) != whole.Pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ")";
  return ::testing::AssertionSuccess();
}

// The window's pictures: over an opaque background the composite alone;
// over a transparent one the composite over the checkerboard's grey, and the
// one over its white made in the bands of rows where the two differ and in
// the bands next to those, none where nothing lets the base show through.
TEST(ViewCompositeTest, ThePictureOverWhiteIsMadeWhereItDiffersAndBesideThat) {
  test::TTempDir dir;
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(37, 5 * TViewComposite::kBandRows + 9, 1);
  const int height = doc.Background.Height();
  TViewComposite view;
  view.Compose(doc, 1.0);
  TBitmap32 expected;
  doc.PaintTo(expected, true, 1.0);
  EXPECT_TRUE(test::SamePixels(view.Picture(), expected));
  EXPECT_TRUE(view.White().Empty());
  EXPECT_FALSE(view.WhiteMade(0, 0));

  // A transparent background under an opaque layer: one picture.
  doc.Background.Clear(0);
  doc.Background.DrawMode = dmBlend;
  TBitmapLayerPlus* cover = doc.NewBitmapLayer(-1, -1);
  test::FillNoise(cover->Bitmap, 2);
  cover->Bitmap.ResetAlpha(255);
  view.Compose(doc, 1.0);
  doc.PaintOver(expected, kCheckerGrey, 1.0);
  EXPECT_TRUE(test::SamePixels(view.Picture(), expected));
  EXPECT_TRUE(view.White().Empty());

  // One pixel of band 2 lets the base through.
  cover->Bitmap.SetPixel(5, 2 * TViewComposite::kBandRows + 3, 0x80FF0000u);
  view.Compose(doc, 1.0);
  TBitmap32 white;
  doc.PaintOver(white, kCheckerWhite, 1.0);
  ASSERT_EQ(view.White().Height(), height);
  const int band = TViewComposite::kBandRows;
  EXPECT_TRUE(SameRows(white, view.White(), band, 3 * band));
  EXPECT_TRUE(view.WhiteMade(band, 4 * band - 1));
  EXPECT_TRUE(view.WhiteMade(2 * band, 2 * band));
  EXPECT_FALSE(view.WhiteMade(band - 1, band));
  EXPECT_FALSE(view.WhiteMade(4 * band - 1, 4 * band));
  EXPECT_FALSE(view.WhiteMade(height - 1, height + 5));

  // In the last band, shorter than the others: rows past the edge count as
  // the edge row.
  cover->Bitmap.SetPixel(0, height - 1, 0u);
  view.Compose(doc, 1.0);
  doc.PaintOver(white, kCheckerWhite, 1.0);
  EXPECT_TRUE(SameRows(white, view.White(), 4 * band, height - 4 * band));
  EXPECT_TRUE(view.WhiteMade(4 * band, height + 5));
  EXPECT_FALSE(view.WhiteMade(-3, 0));

  view.Clear();
  EXPECT_TRUE(view.Picture().Empty());
  EXPECT_TRUE(view.White().Empty());
}

}  // namespace
}  // namespace qtx
