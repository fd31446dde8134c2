#include <gtest/gtest.h>

#include "document/image_export.h"
#include "document/layer_commands.h"
#include "test_support.h"

namespace qtx {
namespace {

class LayerCommandsTest : public ::testing::Test {
 protected:
  LayerCommandsTest() : doc(dir.Path) {
    doc.Background.SetSize(200, 100);
    test::FillNoise(doc.Background, 1);
    doc.Background.ResetAlpha();
  }
  TBitmapLayerPlus* Layer(int i) { return dynamic_cast<TBitmapLayerPlus*>(doc.Layer(i)); }
  TMaskLayer* AddMask() {
    auto mask = std::make_unique<TMaskLayer>();
    mask->Bitmap.SetSize(200, 100);
    mask->Location = TFloatRect{0, 0, 200, 100};
    return static_cast<TMaskLayer*>(doc.AddLayer(std::move(mask)));
  }
  // A pending selection rectangle, as the make-selection drag leaves it.
  void PendSelection(TFloatRect r) {
    TBitmapLayerPlus* l = doc.NewBitmapLayer(0, 0);
    l->Location = r;
    doc.SetSelection(l);
    doc.Selector = doc.IndexOf(l);
  }
  test::TTempDir dir;
  TDocument doc;
};

TEST_F(LayerCommandsTest, NewLayersArePlacedAndNamed) {
  TBitmapLayerPlus* a = NewBitmapLayerAt(doc, 5, 3, 100, 50);
  EXPECT_EQ(a->Location, (TFloatRect{98, 49, 103, 52}));
  TBitmapLayerPlus* b = NewBitmapLayerAt(doc, 200, 100, 7, 7);  // the image's size goes to (0, 0)
  EXPECT_EQ(b->Location, (TFloatRect{0, 0, 200, 100}));
  EXPECT_EQ(b->LayerName, "Layer 2");
  EXPECT_EQ(doc.Selection(), b);
  TBitmap32 pic(3, 4);
  TBitmapLayerPlus* c = AddPictureLayer(doc, std::move(pic), 10, 10, true);
  EXPECT_EQ(c->Location, (TFloatRect{8.5f, 8, 11.5f, 12}));  // halves in floating point
  EXPECT_TRUE(c->NoSave);
}

// The background's picture moves into a new layer of the image's size, the
// same pixels in the same memory, named and selected as a new layer is; the
// background is left transparent black of its size, in blend mode.
TEST_F(LayerCommandsTest, TheBackgroundMovesIntoALayerUncopied) {
  doc.NewBitmapLayer(2, 2);
  const TBitmap32 picture = doc.Background;
  const TColor32* pixels = doc.Background.Bits();
  TBitmapLayerPlus* l = BackgroundToLayer(doc);
  EXPECT_EQ(l->Bitmap.Bits(), pixels);
  EXPECT_TRUE(test::SamePixels(l->Bitmap, picture));
  EXPECT_EQ(l->Location, (TFloatRect{0, 0, 200, 100}));
  EXPECT_EQ(doc.IndexOf(l), 1);
  EXPECT_EQ(l->LayerName, "Layer 2");
  EXPECT_EQ(doc.Selection(), l);
  EXPECT_EQ(doc.Background.Width(), 200);
  EXPECT_EQ(doc.Background.Height(), 100);
  EXPECT_EQ(doc.Background.DrawMode, dmBlend);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(doc.Background.Pixel(x, y), 0u) << x << "," << y;
}

TEST_F(LayerCommandsTest, ProposedNamesAndPlaceOfNewEmptyLayers) {
  EXPECT_EQ(ProposedLayerName(doc), "Layer 1");
  doc.NewBitmapLayer(2, 2);
  doc.NewBitmapLayer(2, 2);
  AddMask();
  EXPECT_EQ(ProposedLayerName(doc), "Layer 3");
  // Above the selected layer...
  doc.SetSelection(doc.Layer(0));
  TBitmapLayerPlus* l = NewEmptyLayer(doc, "Clouds");
  EXPECT_EQ(doc.IndexOf(l), 1);
  EXPECT_EQ(l->Bitmap.Width(), 200);
  EXPECT_EQ(l->Bitmap.Pixel(3, 3), 0u);
  EXPECT_EQ(doc.IndexOf(doc.MaskLayer()), doc.LayerCount() - 1);  // the mask stays on top
  // ...or at the bottom without a selection.
  doc.SetSelection(nullptr);
  EXPECT_EQ(doc.IndexOf(NewEmptyLayer(doc, "Ground")), 0);
}

TEST_F(LayerCommandsTest, FlatteningMergesAndKeepsTheMask) {
  const TBitmap32 original = doc.Background;
  TBitmapLayerPlus* top = NewBitmapLayerAt(doc, 10, 10, 5, 5);
  top->Bitmap.Clear(0xFFFF0000u);
  TBitmapLayerPlus* hidden = NewBitmapLayerAt(doc, 10, 10, 5, 5);
  hidden->Bitmap.Clear(0xFF00FF00u);
  hidden->Visible = false;
  doc.SetSelection(top);
  FlattenLayer(doc);
  EXPECT_EQ(doc.LayerCount(), 1);
  EXPECT_FALSE(doc.Layer(0)->Visible);  // the other layer keeps its visibility
  EXPECT_EQ(doc.Background.Pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(doc.Background.Pixel(50, 50), original.Pixel(50, 50));

  AddMask();
  FlattenAll(doc);
  ASSERT_EQ(doc.LayerCount(), 1);
  EXPECT_NE(doc.MaskLayer(), nullptr);
  EXPECT_EQ(doc.Background.Pixel(3, 3), 0xFFFF0000u);  // the hidden green layer is left out
  doc.UndoRedo().Undo();
  EXPECT_EQ(doc.LayerCount(), 2);
}

TEST_F(LayerCommandsTest, ReorderDeleteAndVisibility) {
  TBitmapLayerPlus* a = NewBitmapLayerAt(doc, -1, -1, 0, 0);
  TBitmapLayerPlus* b = NewBitmapLayerAt(doc, -1, -1, 0, 0);
  AddMask();
  doc.SetSelection(a);
  ReorderLayer(doc, TReorder::BringToFront);
  EXPECT_EQ(doc.IndexOf(a), 1);
  EXPECT_EQ(doc.IndexOf(doc.MaskLayer()), 2);
  ReorderLayer(doc, TReorder::SendToBack);
  EXPECT_EQ(doc.IndexOf(a), 0);
  ReorderLayer(doc, TReorder::DownOneLevel);
  EXPECT_EQ(doc.IndexOf(a), 0);
  ToggleLayerVisible(doc);
  EXPECT_FALSE(a->Visible);
  // Delete and visibility do nothing while a selection is pending.
  doc.Selector = doc.IndexOf(b);
  DeleteSelectedLayer(doc);
  ToggleLayerVisible(doc);
  EXPECT_EQ(doc.LayerCount(), 3);
  EXPECT_FALSE(a->Visible);
  doc.Selector = -1;
  DeleteSelectedLayer(doc);
  EXPECT_EQ(doc.LayerCount(), 2);
  EXPECT_EQ(doc.Selection(), nullptr);
}

TEST_F(LayerCommandsTest, ResizeAsBackgroundStartsFromTheUntransformedSource) {
  TBitmapLayerPlus* l = NewBitmapLayerAt(doc, 10, 10, 50, 50);
  l->Bitmap.SetSize(10, 10);
  l->Bitmap.Clear(0xFF0000FFu);
  l->DataTransform = "0,1,2,3,4,2,2,0,0";
  l->SrcBitmap = std::make_unique<TBitmap32>(20, 10);
  l->SrcBitmap->Clear(0xFFFF0000u);
  EXPECT_TRUE(CanResizeAsBackground(*l));
  ResizeAsBackground(doc);
  EXPECT_EQ(l->Location, (TFloatRect{0, 0, 200, 100}));
  EXPECT_EQ(l->Bitmap.Width(), 200);
  EXPECT_EQ(l->Bitmap.Height(), 100);
  EXPECT_EQ(l->Bitmap.Pixel(100, 50), 0xFFFF0000u);
  EXPECT_TRUE(l->DataTransform.empty());
  struct Case {
    const char* transform;
    const char* font;
    bool ok;
  } cases[] = {{"", "", true}, {"0,1,2,3,4,1,1,0,0", "", true}, {"30,1,2,3,4,1,1,0,0", "", false},
               {"0,1,2,3,4,1,1,0.5,0", "", false}, {"", "Arial,12", false}};
  for (const Case& c : cases) {
    TBitmapLayerPlus t;
    t.DataTransform = c.transform;
    t.DataFont = c.font;
    EXPECT_EQ(CanResizeAsBackground(t), c.ok) << c.transform;
  }
}

TEST_F(LayerCommandsTest, SelectionRectangles) {
  EXPECT_FALSE(SelectionTooSmall(TFloatRect{0, 0, 4, 100}));
  EXPECT_TRUE(SelectionTooSmall(TFloatRect{0, 0, 5, 5}));
  struct Case {
    TFloatRect r;
    TRect pixels;
  } cases[] = {{{-10, -10, 50.5f, 60.7f}, {0, 0, 50, 60}},
               {{10.2f, 20.8f, 110, 120}, {11, 21, 110, 100}},
               {{300, 300, 400, 400}, {199, 99, 200, 100}},
               {{5.5f, 5.5f, 5.6f, 5.6f}, {6, 6, 7, 7}}};
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionPixelRect(ClampSelection(c.r, 200, 100, true)), c.pixels) << c.r.Left;
  }
}

TEST_F(LayerCommandsTest, CropToSelectionMovesTheOtherLayers) {
  TBitmapLayerPlus* other = NewBitmapLayerAt(doc, 10, 10, 50, 50);
  other->Location = TFloatRect{30, 40, 40, 50};
  const TColor32 corner = doc.Background.Pixel(11, 21);
  PendSelection(TFloatRect{10.2f, 20.8f, 110, 120});
  ASSERT_TRUE(CropToSelection(doc));
  EXPECT_EQ(doc.Background.Width(), 99);
  EXPECT_EQ(doc.Background.Height(), 79);
  EXPECT_EQ(doc.Background.Pixel(0, 0), corner);
  EXPECT_EQ(doc.LayerCount(), 1);
  EXPECT_EQ(other->Location, (TFloatRect{19, 19, 29, 29}));
  EXPECT_EQ(doc.Selector, -1);
  // Too small: nothing changes.
  PendSelection(TFloatRect{0, 0, 5, 5});
  EXPECT_FALSE(CropToSelection(doc));
  EXPECT_EQ(doc.Background.Width(), 99);
}

// Over layers that show inside the rectangle the conversion takes the
// picture as it is seen (each layer by its draw mode; where the background is
// transparent, a layer's own colour and alpha) and puts the new layer above
// them, under the mask overlay. Hidden and fully transparent layers do not
// count: the background's pixels at the back, as without layers.
TEST_F(LayerCommandsTest, ConvertOverLayersTakesThePictureAsSeen) {
  // An opaque background, a red layer over the left half of the rectangle.
  TBitmapLayerPlus* red = NewBitmapLayerAt(doc, -1, -1, 0, 0);
  red->Bitmap.SetSize(10, 20);
  red->Bitmap.Clear(0xFFFF0000u);
  red->Location = TFloatRect{10, 10, 20, 30};
  TMaskLayer* mask = AddMask();
  doc.SetSelection(nullptr);
  PendSelection(TFloatRect{10, 10, 30, 30});
  TBitmapLayer* sel = doc.Selection();
  ConvertToLayer(doc);
  EXPECT_EQ(doc.IndexOf(sel), doc.LayerCount() - 2);
  EXPECT_EQ(doc.IndexOf(mask), doc.LayerCount() - 1);
  EXPECT_EQ(sel->Bitmap.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(sel->Bitmap.Pixel(9, 19), 0xFFFF0000u);
  EXPECT_EQ(sel->Bitmap.Pixel(10, 0), doc.Background.Pixel(20, 10));
  doc.DeleteLayer(doc.IndexOf(sel));
  doc.SetSelection(nullptr);

  // A transparent background: a half-transparent layer pixel keeps its own
  // colour and alpha, where nothing shows stays transparent.
  doc.Background.Clear(0);
  doc.Background.DrawMode = dmBlend;
  red->Bitmap.SetPixel(0, 0, 0x80336699u);
  PendSelection(TFloatRect{10, 10, 30, 30});
  sel = doc.Selection();
  ConvertToLayer(doc);
  EXPECT_EQ(doc.IndexOf(sel), doc.LayerCount() - 2);
  EXPECT_EQ(sel->Bitmap.Pixel(0, 0), 0x80336699u);
  EXPECT_EQ(sel->Bitmap.Pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(sel->Bitmap.Pixel(10, 0), 0u);
  doc.DeleteLayer(doc.IndexOf(sel));
  doc.SetSelection(nullptr);

  // The layer hidden: nothing shows over the background.
  red->Visible = false;
  PendSelection(TFloatRect{10, 10, 30, 30});
  sel = doc.Selection();
  ConvertToLayer(doc);
  EXPECT_EQ(doc.IndexOf(sel), 0);
  EXPECT_EQ(sel->Bitmap.Pixel(0, 0), 0u);
}

TEST_F(LayerCommandsTest, ConvertSelectAllDeselectAndCut) {
  for (int i = 0; i < 3; ++i) NewBitmapLayerAt(doc, -1, -1, 0, 0);
  PendSelection(TFloatRect{10, 10, 20, 30});
  TBitmapLayer* sel = doc.Selection();
  ConvertToLayer(doc);
  EXPECT_EQ(doc.IndexOf(sel), 0);  // below the three layers
  EXPECT_EQ(sel->Bitmap.Width(), 10);
  EXPECT_EQ(sel->Bitmap.Pixel(0, 0), doc.Background.Pixel(10, 10));
  EXPECT_EQ(doc.Selector, -1);
  EXPECT_EQ(doc.Selection(), sel);

  doc.SetSelection(nullptr);
  SelectAll(doc);
  ASSERT_NE(doc.Selector, -1);
  EXPECT_EQ(doc.Layer(doc.Selector)->Location, (TFloatRect{0, 0, 200, 100}));
  Deselect(doc);
  EXPECT_EQ(doc.Selector, -1);
  EXPECT_EQ(doc.LayerCount(), 4);

  PendSelection(TFloatRect{20, 20, 30, 25});
  TBitmap32 cut;
  const TColor32 inside = doc.Background.Pixel(20, 20);
  CutCopyToSelection(doc, true, cut);
  EXPECT_EQ(cut.Width(), 10);
  EXPECT_EQ(cut.Pixel(0, 0), inside);
  EXPECT_EQ(doc.Background.Pixel(20, 20), 0u);  // a transparent hole
  EXPECT_EQ(doc.Background.Pixel(29, 24), 0u);
  EXPECT_NE(doc.Background.Pixel(30, 24), 0u);
  EXPECT_NE(doc.Selector, -1);  // still pending
}

TEST_F(LayerCommandsTest, UnscaledLayersKeepTheirSizeOnScreen) {
  TBitmapLayerPlus* l = NewBitmapLayerAt(doc, 20, 10, 0, 0);
  l->Location = TFloatRect{20, 20, 40, 30};
  l->Bitmap.Clear(0xFFFF0000u);
  l->Scaled = false;
  TBitmap32 at200;
  doc.PaintTo(at200, true, 2.0);  // at 200 % it covers (10, 10)-(20, 15) of the image
  EXPECT_EQ(at200.Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(at200.Pixel(19, 14), 0xFFFF0000u);
  EXPECT_NE(at200.Pixel(20, 20), 0xFFFF0000u);
  TBitmap32 at100;
  doc.PaintTo(at100);  // at 1:1 view pixels are image pixels
  EXPECT_EQ(at100.Pixel(20, 20), 0xFFFF0000u);
}

TEST_F(LayerCommandsTest, ResizeAndExpandTheImage) {
  // 200 x 100 to 100 x 50: a pending selection scales along, other layers stay.
  TBitmapLayerPlus* other = NewBitmapLayerAt(doc, 10, 10, 50, 50);
  other->Location = TFloatRect{30, 40, 40, 50};
  PendSelection(TFloatRect{40, 20, 80, 60});
  doc.Background.DrawMode = dmBlend;
  ResizeImage(doc, 100, 50, TNearestResampler());
  EXPECT_EQ(doc.Background.Width(), 100);
  EXPECT_EQ(doc.Background.DrawMode, dmBlend);  // its transparency stays
  EXPECT_EQ(doc.Layer(doc.Selector)->Location, (TFloatRect{20, 10, 40, 30}));
  EXPECT_EQ(other->Location, (TFloatRect{30, 40, 40, 50}));

  // Expanding by 10 left and 20 top: the old image lands at (10, 20), layers follow.
  const TColor32 corner = doc.Background.Pixel(0, 0);
  ExpandCanvas(doc, 110, 70, 10, 20, 0xFF00FF00u);
  EXPECT_EQ(doc.Background.Width(), 110);
  EXPECT_EQ(doc.Background.Height(), 70);
  EXPECT_EQ(doc.Background.Pixel(10, 20), corner);
  EXPECT_EQ(doc.Background.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(other->Location, (TFloatRect{40, 60, 50, 70}));
  EXPECT_EQ(doc.Layer(doc.Selector)->Location, (TFloatRect{30, 30, 50, 50}));
  doc.UndoRedo().Undo();
  EXPECT_EQ(doc.Background.Width(), 100);
}

// Opening a picture with transparency gives a transparent background under one
// image-sized layer. Resizing resamples the background only; the layer keeps
// its size and place and must stay on screen there, and the export must hold
// what the screen shows.
TEST_F(LayerCommandsTest, ResizingAPictureWithTransparencyKeepsItsLayerOnScreenAndInTheExport) {
  doc.Background.SetSize(800, 600);
  doc.Background.Clear(0);
  doc.Background.DrawMode = dmBlend;
  TBitmapLayerPlus* picture = doc.NewBitmapLayer(-1, -1);
  picture->Bitmap.Clear(0);
  picture->Bitmap.FillRectS(100, 100, 300, 250, 0xFFC03020u);
  ResizeImage(doc, 512, 512, TKernelResampler(TKernelKind::Lanczos));
  EXPECT_EQ(picture->Location, (TFloatRect{0, 0, 800, 600}));

  TBitmap32 screen;
  doc.PaintTo(screen);
  EXPECT_EQ(screen.Pixel(150, 150), 0xFFC03020u);  // the layer where it was
  EXPECT_EQ(screen.Pixel(400, 400), 0xFFB0B0B0u);  // the checkerboard around it
  EXPECT_EQ(screen.Pixel(408, 400), 0xFFFFFFFFu);
  TBitmap32 png;
  FlattenToBitmap(doc, png, true);
  EXPECT_EQ(png.Pixel(150, 150), 0xFFC03020u);
  EXPECT_EQ(AlphaComponent(png.Pixel(400, 400)), 0);

  // A background drawn opaquely shows its colours, whatever its alpha bytes
  // hold (a document saved that way reopens so), and the export equals the screen.
  doc.Background.DrawMode = dmOpaque;
  doc.PaintTo(screen);
  EXPECT_EQ(screen.Pixel(150, 150), 0xFFC03020u);
  EXPECT_EQ(screen.Pixel(400, 400), clBlack32);
  FlattenToBitmap(doc, png, true);
  EXPECT_TRUE(test::SamePixels(png, screen));
}

// A layer picture whose columns lo .. hi (and every row) are opaque.
TBitmap32 OpaqueColumns(int w, int h, int lo, int hi) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = lo; x <= hi; ++x) b.SetPixel(x, y, 0xFF000000u | TColor32(x));
  return b;
}

TEST(CropToOpaqueArea, CutsTransparentEdgesAndMovesTheLocation) {
  // Two transparent columns on each side: four columns go, each edge moves by 2.
  const TBitmap32 copy = OpaqueColumns(10, 3, 2, 7);
  TBitmap32 layer = copy;
  layer.DrawMode = dmCustom;
  const TFloatRect r = CropToOpaqueArea(copy, layer, TFloatRect{100, 50, 110, 53});
  EXPECT_EQ(r, (TFloatRect{102, 50, 108, 53}));
  EXPECT_EQ(layer.Width(), 6);
  EXPECT_EQ(layer.Height(), 3);
  EXPECT_EQ(layer.Pixel(0, 0), 0xFF000002u);
  EXPECT_EQ(layer.Pixel(5, 2), 0xFF000007u);
  EXPECT_EQ(layer.DrawMode, dmCustom);  // the layer keeps its drawing properties
}

TEST(CropToOpaqueArea, KeepsWhatCannotBeCut) {
  for (const TBitmap32& copy : {TBitmap32(4, 4), OpaqueColumns(4, 4, 0, 3)}) {
    TBitmap32 layer = copy;
    const TFloatRect loc{1, 2, 5, 6};
    EXPECT_EQ(CropToOpaqueArea(copy, layer, loc), loc);
    EXPECT_TRUE(test::SamePixels(layer, copy));
  }
}

TEST(CropToOpaqueArea, MapsTheBoxAtTheLayersScale) {
  // A layer shown at twice its bitmap's size moves by two image pixels per column.
  const TBitmap32 copy = OpaqueColumns(10, 3, 2, 7);
  TBitmap32 layer = copy;
  EXPECT_EQ(CropToOpaqueArea(copy, layer, TFloatRect{0, 0, 20, 6}), (TFloatRect{4, 0, 16, 6}));
}

// After an effect: the selected layer is cut to its opaque pixels and, unless
// it is a text layer, its pixels become its new untransformed source.
TEST_F(LayerCommandsTest, ClearDataTransformCropsTheLayerAndDropsItsTransform) {
  for (const bool textLayer : {false, true}) {
    SCOPED_TRACE(textLayer ? "text layer" : "bitmap layer");
    TBitmapLayerPlus* l = NewBitmapLayerAt(doc, 10, 3, 0, 0);
    l->Bitmap = OpaqueColumns(10, 3, 2, 7);
    l->Location = TFloatRect{100, 50, 110, 53};
    l->DataTransform = "30,100,50,5,1,1,1,0,0";
    l->SrcBitmap = std::make_unique<TBitmap32>(4, 4);
    if (textLayer) l->DataFont = "Arial";
    ClearDataTransform(doc);
    EXPECT_EQ(l->Location, (TFloatRect{102, 50, 108, 53}));
    EXPECT_EQ(l->Bitmap.Width(), 6);
    EXPECT_EQ(l->DataTransform.empty(), !textLayer);
    EXPECT_EQ(l->SrcBitmap->Empty(), !textLayer);
  }
  // Without a selected layer nothing changes.
  doc.SetSelection(nullptr);
  const TBitmap32 before = doc.Background;
  ClearDataTransform(doc);
  EXPECT_TRUE(test::SamePixels(before, doc.Background));
}

}  // namespace
}  // namespace qtx
