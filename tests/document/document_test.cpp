#include <gtest/gtest.h>

#include <functional>

#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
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

// A picture whose rows from `clearFrom` on let the base through (alpha
// 128), the others opaque.
TBitmap32 PartlyClearPicture(int w, int h, int clearFrom, uint32_t seed) {
  TBitmap32 b = NoiseBitmap(w, h, seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, SetAlpha(b.Pixel(x, y), y >= clearFrom ? 128 : 255));
  return b;
}

// The distinct rows of the picture that spans name.
int RowsNamed(const std::vector<TRowSpan>& spans, int height) {
  std::vector<uint8_t> named(size_t(height), 0);
  for (const TRowSpan& s : spans)
    for (int y = std::max(s.First, 0); y <= std::min(s.Last, height - 1); ++y) named[size_t(y)] = 1;
  return int(std::count(named.begin(), named.end(), 1));
}

// A window reads a row of the picture for each of its rows, and the rows
// around it; the picture over white is made only on those rows, where it is
// kept, and holds there exactly the composite over white. A window that
// scrolls has the rows it reads then made from the document; the rows of
// earlier scrolls go before they come to more than a quarter of the
// picture; nothing is made once the document has another size.
TEST(ViewCompositeTest, ThePictureOverWhiteIsMadeOnTheRowsTheWindowReads) {
  test::TTempDir dir;
  TDocument doc(dir.Path);
  const int band = TViewComposite::kBandRows, height = 20 * band + 9;
  doc.Background = PartlyClearPicture(37, height, 0, 5);
  doc.Background.DrawMode = dmOpaque;
  BackgroundToLayer(doc);
  TBitmap32 white;
  doc.PaintOver(white, kCheckerWhite, 1.0);
  const auto expectMade = [&](const TViewComposite& view, const std::vector<TRowSpan>& reads) {
    for (const TRowSpan& s : reads) {
      ASSERT_TRUE(view.WhiteMade(s.First, s.Last)) << s.First << " to " << s.Last;
      for (int y = std::max(s.First, 0); y <= std::min(s.Last, height - 1); ++y)
        ASSERT_TRUE(SameRows(white, view.White(), y, 1)) << "row " << y;
    }
  };

  // Fitted into 64 rows: 4 rows of every 20.
  const std::vector<TRowSpan> fitted = ViewReads(height, 0, 64, false, 0, 63);
  EXPECT_EQ(fitted.front(), (TRowSpan{8, 11}));
  EXPECT_EQ(fitted.size(), 64u);
  TViewComposite view;
  view.Compose(doc, 1.0, fitted);
  TBitmap32 grey;
  doc.PaintOver(grey, kCheckerGrey, 1.0);
  EXPECT_TRUE(test::SamePixels(view.Picture(), grey));
  ASSERT_EQ(view.White().Height(), height);
  expectMade(view, fitted);
  EXPECT_EQ(view.WhiteRowsMade(), RowsNamed(fitted, height));
  EXPECT_LT(view.WhiteRowsMade(), height / 4);
  EXPECT_FALSE(view.WhiteMade(3, 3));

  // At 100 %, 80 rows high, scrolled down by 100 rows, then 300, then...
  for (int scrolled = 100; scrolled + 80 <= height; scrolled += 200) {
    SCOPED_TRACE(testing::Message() << "scrolled by " << scrolled);
    const std::vector<TRowSpan> reads = ViewReads(height, -scrolled, height, false, 0, 79);
    EXPECT_EQ(reads.front(), (TRowSpan{scrolled - 1, scrolled + 2}));
    view.MakeWhite(doc, reads);
    expectMade(view, reads);
    EXPECT_LE(view.WhiteRowsMade(), RowsNamed(reads, height) + height / 4);
  }
  EXPECT_FALSE(view.WhiteMade(0, 1));

  // Tiled: every tile reads the same rows.
  const std::vector<TRowSpan> tiled = ViewReads(height, 0, 32, true, 0, 95);
  EXPECT_EQ(tiled.size(), 96u);
  EXPECT_EQ(tiled[0], tiled[32]);
  EXPECT_EQ(tiled[31], tiled[95]);

  // The whole picture over white, the rows of every band where it differs.
  view.Compose(doc, 1.0);
  EXPECT_EQ(view.WhiteRowsMade(), height);
  expectMade(view, {TRowSpan{0, height - 1}});

  view.Compose(doc, 1.0, fitted);
  doc.Background.SetSizeSparse(37, height + 1);
  view.MakeWhite(doc, {TRowSpan{0, height - 1}});
  EXPECT_EQ(view.WhiteRowsMade(), RowsNamed(fitted, height));
}

// A picture opened from a file becomes a layer over an empty transparent
// background, and that background is never read to show the document, to
// build its window's pictures or to flatten it: none of its pages comes
// into memory, and every picture is the one a written transparent
// background gives.
TEST(DocumentTest, TheEmptyBackgroundUnderAnOpenedPictureIsNeverRead) {
  test::TTempDir dir;
  const int w = 1500, h = 1000;  // large enough for pages of its own
  const std::filesystem::path file = dir.Path / "opened.png";
  test::WriteBytes(file, EncodePng(PartlyClearPicture(w, h, h / 2, 7), 1));
  TDocument doc(dir.Path);
  const TPictureKind kind = OpenPictureInto(doc, file, kDefaultPictureMemoryBudget, TBitmap32());
  EXPECT_EQ(kind, TPictureKind::Png);
  ASSERT_TRUE(PictureOpensAsLayer(kind));
  ASSERT_EQ(doc.Background.DrawMode, dmOpaque);
  TViewComposite view;
  view.Compose(doc, 1.0);
  BackgroundToLayer(doc);
  ASSERT_EQ(doc.LayerCount(), 1);

  TDocument written(dir.Path);
  written.Background.SetSize(w, h);
  written.Background.Clear(0);
  written.Background.DrawMode = dmBlend;
  written.NewBitmapLayer(0, 0)->Bitmap.Assign(doc.Layer(0)->Bitmap);
  written.Layer(0)->Location = doc.Layer(0)->Location;

  view.Compose(doc, 1.0);
  TViewComposite expected;
  expected.Compose(written, 1.0);
  EXPECT_TRUE(test::SamePixels(view.Picture(), expected.Picture()));
  EXPECT_TRUE(test::SamePixels(view.White(), expected.White()));
  for (const bool forDisplay : {true, false}) {
    TBitmap32 got, want;
    doc.PaintTo(got, forDisplay);
    written.PaintTo(want, forDisplay);
    EXPECT_TRUE(test::SamePixels(got, want)) << forDisplay;
  }
  const int64_t held = test::ResidentPixelPages(doc.Background);
  if (held < 0) GTEST_SKIP() << "the system does not tell which pages it holds";
  EXPECT_EQ(held, 0);
}

// Whatever writes to the empty background shows: a fill, an undo back to
// before it and a redo, the layer flattened into it; the pictures are those
// of a document whose background was written from the start.
TEST(DocumentTest, EveryWriteToTheEmptyBackgroundShows) {
  test::TTempDir dir;
  const int w = 64, h = 48;
  std::filesystem::create_directories(dir.Path / "written");
  TDocument doc(dir.Path), written(dir.Path / "written");
  doc.Background = PartlyClearPicture(w, h, 10, 9);
  doc.Background.DrawMode = dmOpaque;
  BackgroundToLayer(doc);
  ASSERT_TRUE(doc.Background.KnownBlank());
  written.Background.SetSize(w, h);
  written.Background.Clear(0);
  written.Background.DrawMode = dmBlend;
  written.NewBitmapLayer(0, 0)->Bitmap.Assign(doc.Layer(0)->Bitmap);
  written.Layer(0)->Location = doc.Layer(0)->Location;
  const auto expectSame = [&](const char* step) {
    SCOPED_TRACE(step);
    TViewComposite got, want;
    got.Compose(doc, 1.0);
    want.Compose(written, 1.0);
    EXPECT_TRUE(test::SamePixels(got.Picture(), want.Picture()));
    EXPECT_TRUE(test::SamePixels(got.White(), want.White()));
    TBitmap32 flat, wantFlat;
    doc.PaintTo(flat, false);
    written.PaintTo(wantFlat, false);
    EXPECT_TRUE(test::SamePixels(flat, wantFlat));
  };
  expectSame("opened");

  for (TDocument* d : {&doc, &written}) {
    d->SetSelection(nullptr);
    ModifyScope undoPoint(d->UndoRedo());
    d->TargetBitmap().FillRectS(5, 5, 40, 30, 0xFF2080C0u);
  }
  EXPECT_FALSE(doc.Background.KnownBlank());
  expectSame("filled");
  TViewComposite filled;
  filled.Compose(doc, 1.0);
  for (TDocument* d : {&doc, &written}) d->UndoRedo().Undo();
  expectSame("undone");
  TViewComposite undone;
  undone.Compose(doc, 1.0);
  EXPECT_FALSE(test::SamePixels(filled.Picture(), undone.Picture()));
  for (TDocument* d : {&doc, &written}) d->UndoRedo().Redo();
  expectSame("redone");

  TDocument flattened(dir.Path);
  flattened.Background = PartlyClearPicture(w, h, 10, 9);
  flattened.Background.DrawMode = dmOpaque;
  BackgroundToLayer(flattened);
  written.ClearLayers();
  written.Background.Clear(0);
  written.NewBitmapLayer(0, 0)->Bitmap.Assign(flattened.Layer(0)->Bitmap);
  written.Layer(0)->Location = flattened.Layer(0)->Location;
  for (TDocument* d : {&flattened, &written}) FlattenLayer(*d, false);
  EXPECT_EQ(flattened.LayerCount(), 0);
  EXPECT_FALSE(flattened.Background.KnownBlank());
  TBitmap32 got, want;
  flattened.PaintTo(got);
  written.PaintTo(want);
  EXPECT_TRUE(test::SamePixels(got, want));
}

}  // namespace
}  // namespace qtx
