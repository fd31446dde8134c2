#include <gtest/gtest.h>

#include <functional>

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

// A layer's index follows every change of the collection (the index is
// found through a table that the changes keep or rebuild); a layer that
// left it, or was never in it, has none.
TEST(DocumentTest, IndexOfFollowsEveryChangeOfTheCollection) {
  test::TTempDir dir;
  TDocument doc(dir.Path);
  doc.Background.SetSize(4, 4);
  std::vector<const TBitmapLayer*> gone;
  const TBitmapLayerPlus stranger;
  auto expectIndexes = [&](const char* after) {
    SCOPED_TRACE(after);
    for (int i = 0; i < doc.LayerCount(); ++i) EXPECT_EQ(doc.IndexOf(doc.Layer(i)), i);
    for (const TBitmapLayer* l : gone) EXPECT_EQ(doc.IndexOf(l), -1);
    EXPECT_EQ(doc.IndexOf(&stranger), -1);
    EXPECT_EQ(doc.IndexOf(nullptr), -1);
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"layers on top", [&] { for (int i = 0; i < 5; ++i) doc.NewBitmapLayer(1, 1); }},
      {"a mask on top", [&] { doc.AddLayer(std::make_unique<TMaskLayer>()); }},
      {"a layer under the mask", [&] { doc.NewBitmapLayer(1, 1); }},
      {"a layer at the bottom", [&] { doc.AddLayer(std::make_unique<TBitmapLayerPlus>(), 0); }},
      {"a move up", [&] { doc.MoveLayer(1, 5); }},
      {"a move down", [&] { doc.MoveLayer(6, 0); }},
      {"a delete in the middle", [&] { gone.push_back(doc.Layer(3)); doc.DeleteLayer(3); }},
      {"a delete at the top", [&] { gone.push_back(doc.Layer(doc.LayerCount() - 1)); doc.DeleteLayer(doc.LayerCount() - 1); }},
      {"a layer on top after them", [&] { doc.AddLayer(std::make_unique<TBitmapLayerPlus>()); }},
      {"another collection taken", [&] {
         for (int i = 0; i < doc.LayerCount(); ++i) gone.push_back(doc.Layer(i));
         std::vector<std::unique_ptr<TBitmapLayer>> layers;
         for (int i = 0; i < 3; ++i) layers.push_back(std::make_unique<TBitmapLayerPlus>());
         doc.TakeLayers(std::move(layers));
       }},
      {"cleared", [&] {
         for (int i = 0; i < doc.LayerCount(); ++i) gone.push_back(doc.Layer(i));
         doc.ClearLayers();
       }},
  };
  for (const auto& step : steps) {
    expectIndexes(step.what);  // asked before the change too, so the table is built
    // A layer freed in an earlier step may share its address with a new one.
    gone.clear();
    step.change();
    expectIndexes(step.what);
  }
}

}  // namespace
}  // namespace qtx
