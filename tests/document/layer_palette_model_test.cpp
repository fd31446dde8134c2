/*
 * Checks the palette's model without widgets: first the thumbnail sizes and pixels, then the row
 * list and the palette commands against a real TDocument. The fixture's Rows() builds the list on
 * first use and hands the existing one back later, so layers have to be added before it, or
 * InitLayerPalette called again. Row 0 is the background and row r stands over layer r - 1, which
 * the arrange and new-layer tests check after the command has changed document and rows together.
 * Undo changes the document alone, so the rows need a rebuild after it.
 */
#include "document/layer_palette_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace qtx {
namespace {

// ---------------------------------------------------------------- pictures

struct SizeCase {
  int w, h, tw, th;
};

TEST(LayerPaletteThumbnail, ReducedCopySizes) {
  // The longer side is cut to 300 and the other follows the ratio, rounded: 1000 x 200 gives 300 /
  // 5 = 60, and 301 x 2 gives 1.99, so 2. Pictures within 300 keep their size, and 0 x 0 must pass
  // without a division by zero.
  const SizeCase cases[] = {
      {1000, 200, 300, 60}, {299, 10, 299, 10}, {300, 300, 300, 300}, {10, 10, 10, 10},
      // 300 / (600 / 7 in single precision) lies just under 3.5.
      {600, 7, 300, 3},     {7, 600, 3, 300},   {301, 2, 300, 2},     {200, 1000, 60, 300},
      {0, 0, 0, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(ThumbnailSize(c.w, c.h), (TThumbSize{c.tw, c.th}));
    TBitmap32 src(c.w, c.h), thumb(5, 5);
    MakeThumbnail(thumb, src);
    EXPECT_EQ(thumb.Width(), c.tw);
    EXPECT_EQ(thumb.Height(), c.th);
  }
}

TEST(LayerPaletteThumbnail, RowThumbnailFitsInto32) {
  // Both sides are divided by the larger of w / 32 and h / 32, and halves round to even: 100 x 50
  // has the factor 3.125, and 50 / 3.125 = 16. A picture that already fits, such as 10 x 10, is
  // not enlarged.
  const SizeCase cases[] = {
      {64, 16, 32, 8},  {16, 64, 8, 32},  {10, 10, 10, 10}, {32, 32, 32, 32}, {100, 50, 32, 16},
      {40, 36, 32, 29},                   // both too large: the larger factor 1.25; 28.8 rounds to 29
      {64, 5, 32, 2},   {64, 7, 32, 4},   // 2.5 and 3.5 round to the even neighbour
      {400, 100, 32, 8},                  // through the 300 x 75 copy
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TBitmap32 src(c.w, c.h), thumb;
    MakeRowThumbnail(thumb, src);
    EXPECT_EQ(thumb.Width(), c.tw);
    EXPECT_EQ(thumb.Height(), c.th);
  }
}

TEST(LayerPaletteThumbnail, CentredInHolder) {
  // The 40-pixel holder of a 42-pixel row inside its two bevels: 40 x 38.
  EXPECT_EQ(CenterInHolder(40, 38, 10, 10, {}), (TPoint{14, 13}));
  // The position is half the holder less half the picture less 1: for 32 x 8 that is 20 - 16 - 1 =
  // 3 across and 19 - 4 - 1 = 14 down.
  EXPECT_EQ(CenterInHolder(40, 38, 32, 8, {}), (TPoint{3, 14}));
  EXPECT_EQ(CenterInHolder(40, 38, 32, 32, {}), (TPoint{3, 2}));
  EXPECT_EQ(CenterInHolder(20, 20, 32, 8, {7, 9}), (TPoint{7, 9}));  // too small a holder: left as is
}

TEST(LayerPaletteThumbnail, CheckerboardStartsGreyWithClearAlpha) {
  // Squares are 8 pixels wide and grey where x / 8 + y / 8, in whole numbers, is even: (23, 8)
  // gives 2 + 1, so white, and (23, 16) gives 2 + 2, so grey. The height of 17 leaves a last row
  // of squares that is cut off.
  TBitmap32 b(24, 17);
  PaintCheckerboard(b);
  constexpr TColor32 grey = 0x00B0B0B0u, white = 0x00FFFFFFu;
  struct {
    int x, y;
    TColor32 c;
  } probes[] = {{0, 0, grey}, {7, 7, grey}, {8, 0, white}, {0, 8, white}, {8, 8, grey},
                {15, 0, white}, {16, 0, grey}, {23, 8, white}, {23, 16, grey}};
  for (const auto& p : probes) EXPECT_EQ(b.Pixel(p.x, p.y), p.c) << p.x << "," << p.y;
}

TEST(LayerPaletteThumbnail, RowThumbnailKeepsColoursAndAlphaAndShowsTheCheckerboardThroughHoles) {
  // 64 x 16: left half opaque red, right half transparent.
  TBitmap32 src(64, 16);
  src.FillRectS(0, 0, 32, 16, clRed32);
  src.DrawMode = dmCustom;
  TBitmap32 thumb;
  MakeRowThumbnail(thumb, src);
  EXPECT_EQ(src.DrawMode, dmCustom);  // given back
  ASSERT_EQ(thumb.Width(), 32);
  EXPECT_EQ(thumb.Pixel(2, 2), clRed32);
  // The hole stays transparent in the stored thumbnail; the checkerboard comes in when
  // RenderRowThumbnail draws into a separate bitmap.
  EXPECT_EQ(thumb.Pixel(29, 2), 0u);

  TBitmap32 shown;
  RenderRowThumbnail(thumb, shown);
  ASSERT_EQ(shown.Width(), 32);
  // Columns 0-15 hold the red half; the checkerboard shows through 16-31.
  EXPECT_EQ(shown.Pixel(2, 2), clRed32);        // opaque shows its own colour
  EXPECT_EQ(shown.Pixel(15, 0), clRed32);
  EXPECT_EQ(shown.Pixel(16, 0), 0xFFB0B0B0u);   // a grey square through the hole
  EXPECT_EQ(shown.Pixel(24, 0), 0xFFFFFFFFu);   // then a white one
  TBitmap32 clear(16, 16);
  RenderRowThumbnail(clear, shown);
  EXPECT_EQ(shown.Pixel(8, 0), 0xFFFFFFFFu);    // white square, shown opaque
}

// ---------------------------------------------------------------- rows

class LayerPaletteModelTest : public ::testing::Test {
 protected:
  LayerPaletteModelTest() : doc(dir.Path) {
    doc.Background.SetSize(80, 40);
    doc.Background.Clear(clGreen32);
    // Without this flag InitLayerPalette builds no rows, and Rows() would dereference a null list.
    palette.FlagFocused = true;
  }
  // Adds a layer filled with one colour above the earlier ones. It becomes the document's
  // selection, which the tests rely on when they expect the last row to be selected.
  TBitmapLayerPlus* Add(const std::string& name, TColor32 fill = clBlue32) {
    TBitmapLayerPlus* l = doc.NewBitmapLayer(-1, -1);
    l->Bitmap.Clear(fill);
    l->LayerName = name;
    return l;
  }
  TMaskLayer* AddMask() {
    auto mask = std::make_unique<TMaskLayer>();
    mask->Bitmap.SetSize(80, 40);
    return static_cast<TMaskLayer*>(doc.AddLayer(std::move(mask)));
  }
  void AddABC() {
    Add("A");
    Add("B");
    Add("C");
  }
  // Builds the list at the first call and returns the existing one after that, so changes made
  // directly to the document stay out of the rows until InitLayerPalette runs again. FlagFocused
  // must be true when the list is built.
  TLayerPanelList& Rows() {
    if (!palette.LayerPanelList()) palette.InitLayerPalette(&doc, false);
    return *palette.LayerPanelList();
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Rows().Count(); ++i) names.push_back(Rows().Row(i).LayerName);
    return names;
  }
  std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    for (int i = 0; i < doc.LayerCount(); ++i) {
      // A mask is no TBitmapLayerPlus, so the cast gives null and it is listed as "mask", keeping
      // its place in the order.
      auto* l = dynamic_cast<TBitmapLayerPlus*>(doc.Layer(i));
      names.push_back(l ? l->LayerName : "mask");
    }
    return names;
  }
  // Counts the flags of the rows themselves, so a second marked row would show even if
  // SelectedIndex were right.
  int SelectedRows() {
    int n = 0;
    for (int i = 0; i < Rows().Count(); ++i) n += Rows().Row(i).IsSelected;
    return n;
  }
  test::TTempDir dir;
  TDocument doc;
  TLayerPaletteModel palette;
};

TEST_F(LayerPaletteModelTest, RowsRunFromTheBackgroundUpToTheTopLayer) {
  Add("A");
  TBitmapLayerPlus* b = Add("B");
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Background", "A", "B"}));
  EXPECT_EQ(Rows().Row(0).AssociatedLayer, nullptr);
  EXPECT_EQ(Rows().Row(2).AssociatedLayer, b);
  // The selected layer's row is the selected one.
  EXPECT_EQ(Rows().SelectedIndex(), 2);
  EXPECT_EQ(Rows().SelectedLayer(), b);
  EXPECT_EQ(SelectedRows(), 1);
  EXPECT_EQ(b->Bitmap.DrawMode, dmCustom);
}

TEST_F(LayerPaletteModelTest, NoSelectionSelectsTheBackgroundRow) {
  AddABC();
  doc.SetSelection(nullptr);
  EXPECT_EQ(Rows().SelectedIndex(), 0);
  EXPECT_EQ(Rows().SelectedLayer(), nullptr);
  EXPECT_TRUE(Rows().Row(0).IsSelected);
  EXPECT_EQ(SelectedRows(), 1);
}

TEST_F(LayerPaletteModelTest, MaskOverlayAndPendingSelectionGetNoRow) {
  AddABC();
  AddMask();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Background", "A", "B", "C"}));

  // A pending selection rectangle: no row, and the background row is selected.
  TBitmapLayerPlus* sel = doc.NewBitmapLayer(0, 0);
  doc.Selector = doc.IndexOf(sel);
  // The list was built by the RowNames call above, so a rebuild is needed for the pending layer to
  // be considered at all.
  palette.InitLayerPalette(&doc, false);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Background", "A", "B", "C"}));
  EXPECT_EQ(Rows().SelectedIndex(), 0);
}

TEST_F(LayerPaletteModelTest, RebuildRules) {
  AddABC();
  palette.FlagFocused = false;
  // A palette that is not open refuses even a forced rebuild. The return value tells whether the
  // rows changed, which includes dropping them for a null document.
  EXPECT_FALSE(palette.InitLayerPalette(&doc, false));  // palette not open
  EXPECT_EQ(palette.LayerPanelList(), nullptr);
  palette.FlagFocused = true;
  EXPECT_TRUE(palette.InitLayerPalette(&doc, true));
  const TLayerPanelList* first = palette.LayerPanelList();
  EXPECT_FALSE(palette.InitLayerPalette(&doc, true));  // the same document: kept
  EXPECT_EQ(palette.LayerPanelList(), first);
  EXPECT_TRUE(palette.InitLayerPalette(&doc, false));  // a change of layers: always rebuilt
  ASSERT_NE(palette.LayerPanelList(), nullptr);
  EXPECT_EQ(palette.LayerPanelList()->Count(), 4);

  TDocument other(dir.Path);
  other.Background.SetSize(4, 4);
  EXPECT_TRUE(palette.InitLayerPalette(&other, true));  // another document
  EXPECT_EQ(palette.LayerPanelList()->Count(), 1);
  EXPECT_TRUE(palette.InitLayerPalette(nullptr, true));  // no document: no rows
  EXPECT_EQ(palette.LayerPanelList(), nullptr);
  EXPECT_TRUE(palette.InitLayerPalette(&other, true));
  // `other` is destroyed at the end of this test, before the fixture's palette, so the model must
  // drop its pointer and rows when it is told of the closing.
  palette.DocumentClosed(&other);
  EXPECT_EQ(palette.LayerPanelList(), nullptr);
  EXPECT_EQ(palette.PaletteDocument(), nullptr);
}

TEST_F(LayerPaletteModelTest, RowClickSelectsTheLayerInTheDocument) {
  TBitmapLayerPlus* a = Add("A");
  Add("B");
  TLayerPanelList& rows = Rows();
  // True means the selection changed. The row already selected and row 9, past the last row 2,
  // give false and leave the selection alone.
  EXPECT_TRUE(rows.RowClick(1));
  EXPECT_EQ(doc.Selection(), a);
  EXPECT_EQ(rows.SelectedLayer(), a);
  EXPECT_FALSE(rows.RowClick(1));  // already selected
  EXPECT_TRUE(rows.RowClick(0));
  EXPECT_EQ(doc.Selection(), nullptr);
  EXPECT_EQ(rows.SelectedLayer(), nullptr);
  EXPECT_FALSE(rows.RowClick(9));
  EXPECT_EQ(SelectedRows(), 1);
}

TEST_F(LayerPaletteModelTest, EyeHidesAndShowsALayerWithoutUndoPoint) {
  TBitmapLayerPlus* a = Add("A");
  Add("B");
  TLayerPanelList& rows = Rows();
  int changes = 0;
  // Hiding the layer fires OnChange once, although no pixel of the bitmap changes.
  a->Bitmap.OnChange = [&] { ++changes; };
  const int undoPos = doc.UndoRedo().UndoPos();
  EXPECT_FALSE(rows.EyeClick(0));  // the background cannot be hidden
  EXPECT_TRUE(rows.EyeClick(1));
  EXPECT_FALSE(a->Visible);
  EXPECT_FALSE(rows.Row(1).IsLayerVisible);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(rows.EyeClick(1));
  EXPECT_TRUE(a->Visible);
  EXPECT_TRUE(rows.Row(1).IsLayerVisible);
  EXPECT_EQ(doc.UndoRedo().UndoPos(), undoPos);
  EXPECT_EQ(rows.SelectedIndex(), 2);  // the eye does not select
}

TEST_F(LayerPaletteModelTest, RowsPickUpHiddenLayers) {
  Add("A")->Visible = false;
  Add("B");
  EXPECT_FALSE(Rows().Row(1).IsLayerVisible);
  EXPECT_TRUE(Rows().Row(2).IsLayerVisible);
}

TEST_F(LayerPaletteModelTest, DeleteAsksOnlyForALayerRowAndUndoBringsItBack) {
  AddABC();
  TLayerPanelList& rows = Rows();
  std::vector<std::string> asked;
  auto answer = [&](bool ok) {
    // `ok` is captured by value because the returned function outlives the call of `answer`;
    // `asked` is a reference to the test's own list.
    return [&asked, ok](const std::string& text) {
      asked.push_back(text);
      return ok;
    };
  };
  rows.RowClick(2);  // B
  EXPECT_FALSE(PaletteDeleteLayer(doc, rows, answer(false)));
  EXPECT_EQ(asked, (std::vector<std::string>{"Delete the Layer \"B\" ?"}));
  EXPECT_EQ(doc.LayerCount(), 3);
  EXPECT_EQ(rows.Count(), 4);

  EXPECT_TRUE(PaletteDeleteLayer(doc, rows, answer(true)));
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"A", "C"}));
  // After the delete the document has no selection, while the row list marks row 1, where A
  // stands.
  EXPECT_EQ(doc.Selection(), nullptr);
  EXPECT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.SelectedIndex(), 1);  // the row below

  doc.UndoRedo().Undo();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"A", "B", "C"}));

  // The background row selected: nothing asked.
  palette.InitLayerPalette(&doc, false);
  asked.clear();
  Rows().RowClick(0);
  EXPECT_FALSE(PaletteDeleteLayer(doc, Rows(), answer(true)));
  EXPECT_FALSE(Rows().DeleteSelectedLayer(answer(true)));
  EXPECT_TRUE(asked.empty());
}

TEST_F(LayerPaletteModelTest, DeleteWithOnlyTheBackgroundRowAsksNothing) {
  TLayerPanelList& rows = Rows();
  bool asked = false;
  // The assignment records the call and answers yes in one expression, so a delete could go
  // through if the question came.
  EXPECT_FALSE(rows.DeleteSelectedLayer([&](const std::string&) { return asked = true; }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(rows.Count(), 1);
}

// `layers` is the expected order from the bottom up and `row` the row where the moved layer ends;
// with `mask` set, a mask layer lies on top of the three.
struct ArrangeCase {
  const char* name;
  bool mask;
  int clickRow;
  TArrangeLayerMode mode;
  std::vector<std::string> layers;
  int row;
};

TEST_F(LayerPaletteModelTest, ArrangeMovesLayerAndRow) {
  // A move past either end is held at the limit: C on row 3 stays there, and with a mask on top
  // the highest place for a layer is just below it, index 2 or row 3.
  const ArrangeCase cases[] = {
      {"front from the bottom", false, 1, almBringToFront, {"B", "C", "A"}, 3},
      {"front on the top", false, 3, almBringToFront, {"A", "B", "C"}, 3},
      {"forward", false, 1, almBringForward, {"B", "A", "C"}, 2},
      {"forward on the top", false, 3, almBringForward, {"A", "B", "C"}, 3},
      {"to back", false, 3, almSendToBack, {"C", "A", "B"}, 1},
      {"backward", false, 2, almSendBackward, {"B", "A", "C"}, 1},
      {"backward on row 1", false, 1, almSendBackward, {"A", "B", "C"}, 1},
      {"front under the mask", true, 1, almBringToFront, {"B", "C", "A", "mask"}, 3},
      {"forward under the mask", true, 3, almBringForward, {"A", "B", "C", "mask"}, 3},
      {"to back with a mask", true, 2, almSendToBack, {"B", "A", "C", "mask"}, 1},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDocument fresh(dir.Path);
    fresh.Background.SetSize(8, 8);
    for (const char* n : {"A", "B", "C"}) fresh.NewBitmapLayer(-1, -1)->LayerName = n;
    if (c.mask) fresh.AddLayer(std::make_unique<TMaskLayer>());
    TLayerPaletteModel model;
    model.FlagFocused = true;
    model.InitLayerPalette(&fresh, false);
    TLayerPanelList& rows = *model.LayerPanelList();
    rows.RowClick(c.clickRow);
    TBitmapLayer* moved = fresh.Selection();
    const int undoPos = fresh.UndoRedo().UndoPos();
    ASSERT_TRUE(PaletteArrangeLayer(fresh, rows, c.mode));
    // The undo position goes up by 1 even where the order stays the same, as with "front on the
    // top"; the call returns true there too.
    EXPECT_EQ(fresh.UndoRedo().UndoPos(), undoPos + 1);

    std::vector<std::string> names;
    for (int i = 0; i < fresh.LayerCount(); ++i) {
      auto* l = dynamic_cast<TBitmapLayerPlus*>(fresh.Layer(i));
      names.push_back(l ? l->LayerName : "mask");
    }
    EXPECT_EQ(names, c.layers);
    EXPECT_EQ(rows.SelectedIndex(), c.row);
    EXPECT_EQ(rows.Row(c.row).AssociatedLayer, moved);
    EXPECT_TRUE(rows.Row(c.row).IsSelected);
    // Every row still stands over its layer.
    for (int r = 1; r < rows.Count(); ++r) EXPECT_EQ(rows.Row(r).AssociatedLayer, fresh.Layer(r - 1)) << r;
  }
}

TEST_F(LayerPaletteModelTest, ArrangeUndoRestoresTheOrder) {
  AddABC();
  Rows().RowClick(1);
  ASSERT_TRUE(PaletteArrangeLayer(doc, Rows(), almBringToFront));
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"B", "C", "A"}));
  doc.UndoRedo().Undo();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(LayerPaletteModelTest, CommandsWaitWhileASelectionIsPending) {
  AddABC();
  Rows().RowClick(2);
  TBitmapLayerPlus* sel = doc.NewBitmapLayer(0, 0);
  doc.Selector = doc.IndexOf(sel);
  // Layer 1 is B, so the commands have a target and the pending selection is what stops them.
  // `count` below includes the selection's own layer, making 4.
  doc.SetSelection(doc.Layer(1));
  const int undoPos = doc.UndoRedo().UndoPos();
  const int count = doc.LayerCount();
  EXPECT_EQ(PaletteNewLayer(doc, Rows()), nullptr);
  EXPECT_FALSE(PaletteArrangeLayer(doc, Rows(), almBringToFront));
  EXPECT_FALSE(PaletteDeleteLayer(doc, Rows(), [](const std::string&) { return true; }));
  EXPECT_EQ(doc.LayerCount(), count);
  EXPECT_EQ(LayerNames()[1], "B");
  EXPECT_EQ(doc.UndoRedo().UndoPos(), undoPos);
}

struct NewLayerCase {
  const char* name;
  int clickRow;
  int newIndex;  // collection index of the new layer
  int newRow;
};

TEST_F(LayerPaletteModelTest, NewLayerGoesAboveTheSelectedRowOrOnTop) {
  // From row r the new layer takes index r, directly above layer r - 1, and so row r + 1: row 1
  // gives index 1 and row 2. The background has no layer to go above, so the new one goes on top
  // at index 3.
  const NewLayerCase cases[] = {
      {"above the bottom layer", 1, 1, 2},
      {"on the top layer", 3, 3, 4},
      {"background selected", 0, 3, 4},
  };
  for (const NewLayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDocument fresh(dir.Path);
    fresh.Background.SetSize(30, 20);
    fresh.Background.Clear(clWhite32);
    for (const char* n : {"A", "B", "C"}) fresh.NewBitmapLayer(-1, -1)->LayerName = n;
    TLayerPaletteModel model;
    model.FlagFocused = true;
    model.InitLayerPalette(&fresh, false);
    TLayerPanelList& rows = *model.LayerPanelList();
    rows.RowClick(c.clickRow);
    const int undoPos = fresh.UndoRedo().UndoPos();

    TBitmapLayerPlus* l = PaletteNewLayer(fresh, rows);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(fresh.UndoRedo().UndoPos(), undoPos + 1);
    EXPECT_EQ(fresh.LayerCount(), 4);
    EXPECT_EQ(fresh.IndexOf(l), c.newIndex);
    EXPECT_EQ(fresh.Selection(), l);
    // The size comes from the background, and the pixel value 0 shows a transparent layer even
    // though the background is white.
    EXPECT_EQ(l->Bitmap.Width(), 30);
    EXPECT_EQ(l->Bitmap.Height(), 20);
    EXPECT_EQ(l->Bitmap.Pixel(15, 10), 0u);
    EXPECT_EQ(rows.SelectedIndex(), c.newRow);
    EXPECT_EQ(rows.Row(c.newRow).AssociatedLayer, l);
    // The rows of a rebuild counted 0 to 3; the new row keeps the next default name.
    EXPECT_EQ(rows.Row(c.newRow).LayerName, "Layer 4");
    for (int r = 1; r < rows.Count(); ++r) EXPECT_EQ(rows.Row(r).AssociatedLayer, fresh.Layer(r - 1)) << r;

    fresh.UndoRedo().Undo();
    EXPECT_EQ(fresh.LayerCount(), 3);
  }
}

TEST_F(LayerPaletteModelTest, NewLayerStaysUnderTheMask) {
  AddABC();
  AddMask();
  Rows().RowClick(3);
  TBitmapLayerPlus* l = PaletteNewLayer(doc, Rows());
  ASSERT_NE(l, nullptr);
  // C has index 2, so the new layer takes index 3 and moves the mask from 3 to 4.
  EXPECT_EQ(doc.IndexOf(l), 3);
  EXPECT_EQ(doc.IndexOf(doc.MaskLayer()), 4);
}

TEST_F(LayerPaletteModelTest, RenameRules) {
  Add("A");
  TLayerPanelList& rows = Rows();
  const int undoPos = doc.UndoRedo().UndoPos();
  EXPECT_FALSE(PaletteRenameLayer(doc, &rows, ""));  // empty: nothing, no undo point
  EXPECT_EQ(doc.UndoRedo().UndoPos(), undoPos);
  EXPECT_EQ(LayerNames()[0], "A");

  EXPECT_TRUE(PaletteRenameLayer(doc, &rows, "Sky"));
  EXPECT_EQ(LayerNames()[0], "Sky");
  EXPECT_EQ(rows.Row(1).LayerName, "Sky");
  EXPECT_EQ(doc.UndoRedo().UndoPos(), undoPos + 1);
  doc.UndoRedo().Undo();
  EXPECT_EQ(LayerNames()[0], "A");

  doc.SetSelection(nullptr);  // no selected layer: nothing to rename
  EXPECT_FALSE(PaletteRenameLayer(doc, nullptr, "Sea"));
}

TEST_F(LayerPaletteModelTest, UpdateRedrawsOnlyTheSelectedRow) {
  TBitmapLayerPlus* a = Add("A", clBlue32);
  TBitmapLayerPlus* b = Add("B", clBlue32);
  TLayerPanelList& rows = Rows();
  EXPECT_EQ(rows.Row(2).Thumbnail.Pixel(0, 0), clBlue32);
  a->Bitmap.Clear(clRed32);
  b->Bitmap.Clear(clRed32);
  // Thumbnails are copies made when the rows are built, so both bitmaps can turn red without
  // showing in the rows.
  EXPECT_EQ(rows.Row(2).Thumbnail.Pixel(0, 0), clBlue32);  // not before the update
  EXPECT_TRUE(palette.UpdateLayerPalette());
  EXPECT_EQ(rows.Row(2).Thumbnail.Pixel(0, 0), clRed32);
  EXPECT_EQ(rows.Row(1).Thumbnail.Pixel(0, 0), clBlue32);  // not selected

  rows.RowClick(0);
  // With row 0 selected the update takes its picture from the background, as no layer stands
  // behind that row. The factor is 80 / 32 = 2.5, which makes the height 40 / 2.5 = 16.
  doc.Background.Clear(clWhite32);
  palette.UpdateLayerPalette();
  EXPECT_EQ(rows.Row(0).Thumbnail.Pixel(0, 0), clWhite32);
  EXPECT_EQ(rows.Row(0).Thumbnail.Width(), 32);  // 80 x 40 fitted
  EXPECT_EQ(rows.Row(0).Thumbnail.Height(), 16);

  palette.FlagFocused = false;
  EXPECT_FALSE(palette.UpdateLayerPalette());
}

TEST_F(LayerPaletteModelTest, StaleRowsAfterUndoAreLeftAlone) {
  Add("A");
  Add("B");
  // The rows are built before the undo and keep pointers to the layers of that time, which the
  // document no longer holds afterwards.
  TLayerPanelList& rows = Rows();
  { ModifyScope point(doc.UndoRedo()); }
  doc.UndoRedo().Undo();  // the layers are new objects now
  EXPECT_FALSE(rows.EyeClick(1));
  rows.UpdateLayerThumbnail(1);
  // The row list still moves its mark from row 2 to row 1, hence true, but the row's old layer is
  // not in the document, so the selection ends as null.
  EXPECT_TRUE(rows.RowClick(1));
  EXPECT_EQ(doc.Selection(), nullptr);
}

}  // namespace
}  // namespace qtx
