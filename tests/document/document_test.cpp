#include <gtest/gtest.h>

#include "document/blend_modes.h"
#include "document/document.h"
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

}  // namespace
}  // namespace qtx
