/*
 * Tests the free transform of a bitmap layer, from its text form up to mouse gestures on its
 * frame. The first tests call the text, matrix, pivot and angle functions directly. The fixture
 * tests go through a document: EnterFreeTransform hides the layer and puts a copy under
 * doc.ERBLayer, the test changes that frame, and CommitFreeTransform or CancelFreeTransform ends
 * it. A commit keeps the old pixels in SrcBitmap and the nine numbers in DataTransform, so a later
 * entry starts again from the source.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/document_container.h"
#include "document/free_transform.h"
#include "test_support.h"

namespace qtx {
namespace {

TTransformParams FreeTransformParams(float angle, TSinglePoint pos, TSinglePoint pivot, TSinglePoint scale,
                                     TSinglePoint skew) {
  TTransformParams p;
  p.Angle = angle;
  p.Position = pos;
  p.PivotPoint = pivot;
  p.Scaling = scale;
  p.Skew = skew;
  return p;
}

// Fifteen significant digits bring a single back unchanged, so 0.1f is written as
// 0.100000001490116. Negative zero is written as plain 0.
TEST(FreeTransformData, TextIsNineSinglesWithFifteenDigits) {
  struct Case {
    TTransformParams params;
    const char* text;
  } cases[] = {
      {FreeTransformParams(0.1f, {10, -2.5f}, {50, 20}, {1, 1}, {0, 0}), "0.100000001490116,10,-2.5,50,20,1,1,0,0"},
      {FreeTransformParams(-90, {0, 0}, {0, 0}, {0.5f, 2}, {0.25f, -0.1f}),
       "-90,0,0,0,0,0.5,2,0.25,-0.100000001490116"},
      {FreeTransformParams(-0.0f, {-0.0f, 3}, {1, 1}, {1, 1}, {0, 0}), "0,0,3,1,1,1,1,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SaveTransformData(c.params), c.text);
    const auto back = LoadTransformData(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(SaveTransformData(*back), c.text);  // round trip, bit for bit
  }
  const auto read = LoadTransformData(" 30 , 1.5,2,3,4,1.5,1.5,0,0");  // blanks around numbers are read
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Angle, 30);
  EXPECT_EQ(read->Position, (TSinglePoint{1.5f, 2}));
  EXPECT_EQ(read->PivotPoint, (TSinglePoint{3, 4}));
  EXPECT_EQ(read->Scaling, (TSinglePoint{1.5f, 1.5f}));
}

TEST(FreeTransformData, BadTextsAreRefused) {
  // The refused texts cover a wrong count, an empty or non-numeric field, a scaling factor of 0,
  // nan and a number beyond a double. 1e30 would fit a single, yet it is refused as a position.
  const char* bad[] = {"", "1,2,3", "0,0,0,0,0,1,1,0,0,0", "a,0,0,0,0,1,1,0,0", "0,0,0,0,0,1,1,0,",
                       "0,0,0,0,0,0,1,0,0", "0,0,0,0,0,1,0,0,0", "nan,0,0,0,0,1,1,0,0", "1e400,0,0,0,0,1,1,0,0",
                       "0,1e30,0,0,0,1,1,0,0", "0,0,0,0,0,1,1,0,0x", "\"0,0\",0,0,0,1,1,0,0"};
  for (const char* t : bad) EXPECT_FALSE(LoadTransformData(t)) << t;
}

TEST(FreeTransformMatrix, PivotScaleSkewRotateAndPosition) {
  // A 100 x 40 copy turned by 90 degrees about its centre stands upright
  // about the same centre; its top-left corner goes to the bottom-left.
  TTransformParams p = FreeTransformParams(90, {20, 30}, {50, 20}, {1, 1}, {0, 0});
  // Traced for the corner (0, 0): less the pivot it is (-50, -20), a quarter turn against the
  // clock with y pointing down makes it (-20, 50), and adding pivot and position (70, 50) gives
  // (50, 100).
  const TAffineTransformation m = TransformMatrix(p);
  const TFloatPoint tl = m.Transform(0, 0);
  EXPECT_NEAR(tl.X, 50, 1e-9);
  EXPECT_NEAR(tl.Y, 100, 1e-9);
  // Scaling about the pivot: the pivot stays at position + pivot.
  p = FreeTransformParams(0, {10, 10}, {50, 20}, {2, 0.5f}, {0, 0});
  TFloatPoint q = TransformMatrix(p).Transform(50, 20);
  EXPECT_NEAR(q.X, 60, 1e-9);
  EXPECT_NEAR(q.Y, 30, 1e-9);
  q = TransformMatrix(p).Transform(0, 0);
  EXPECT_NEAR(q.X, 10 + 50 - 100, 1e-9);
  EXPECT_NEAR(q.Y, 10 + 20 - 10, 1e-9);
  // Skew after scaling: x += fx * y about the pivot.
  p = FreeTransformParams(0, {0, 0}, {0, 0}, {2, 1}, {0.5f, 0});
  // Scaling first gives (20, 10), and the skew then adds 0.5 * 10 to x for 25. The other order
  // would give (10 + 5) * 2 = 30, so this point tells the two apart.
  q = TransformMatrix(p).Transform(10, 10);
  EXPECT_NEAR(q.X, 25, 1e-9);
  EXPECT_NEAR(q.Y, 10, 1e-9);
}

TEST(FreeTransformRules, PivotByTagAndTheCheckRule) {
  // Tag 1 is the centre and 2 to 5 are the corners clockwise from the top right. PivotTagOf is the
  // way back and answers 0 when no place is near enough.
  const double w = 100, h = 40;
  EXPECT_EQ(PivotForTag(1, w, h), (TSinglePoint{50, 20}));
  EXPECT_EQ(PivotForTag(2, w, h), (TSinglePoint{100, 0}));
  EXPECT_EQ(PivotForTag(3, w, h), (TSinglePoint{100, 40}));
  EXPECT_EQ(PivotForTag(4, w, h), (TSinglePoint{0, 40}));
  EXPECT_EQ(PivotForTag(5, w, h), (TSinglePoint{0, 0}));
  // The tolerance shows in the cases: 1.9 off a corner still matches, while {2, 0}, exactly 2 off
  // the top left, gives 0.
  struct Case {
    TSinglePoint pivot;
    double w, h;
    int tag;
  } cases[] = {
      {{50, 20}, w, h, 1},   {{98.1f, 1.9f}, w, h, 2}, {{100, 40}, w, h, 3}, {{0, 40}, w, h, 4},
      {{-1.9f, 1.9f}, w, h, 5}, {{2, 0}, w, h, 0},   {{30, 20}, w, h, 0},
      // A copy smaller than the tolerance matches every place; the centre, checked last, wins.
      {{0.5f, 0.5f}, 1, 1, 1},
      // Corners within 2 of each other: the later one in the order wins.
      {{1, 0}, 1.5, 30, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PivotTagOf(c.pivot, c.w, c.h), c.tag) << c.pivot.X << "," << c.pivot.Y << " in " << c.w << "x" << c.h;
}

TEST(FreeTransformRules, AngleStaysWithinAHalfTurnEachWay) {
  // The range includes -180 but not 180: 180 turns into -180, 190 into 190 - 360 = -170 and -181
  // into -181 + 360 = 179.
  const int cases[][2] = {{190, -170}, {180, -180}, {-180, -180}, {179, 179}, {-179, -179},
                          {-181, 179}, {0, 0},      {360, 0},     {-360, 0}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeFreeTransformAngle(c[0]), c[1]) << c[0];
}

// Holds a 200 x 200 document with a 100 x 40 layer at (20, 30), so the layer's centre is (50, 20)
// in its own pixels and (70, 50) in the image.
class FreeTransformDocTest : public ::testing::Test {
 protected:
  FreeTransformDocTest() : doc(dir.Path) {
    doc.Background.SetSize(200, 200);
    doc.Background.Clear(0xFF204060u);
    layer = doc.NewBitmapLayer(100, 40);
    layer->Location = TFloatRect{20, 30, 120, 70};
    // Distinct opaque pixels, left half and right half told apart by alpha.
    test::FillNoise(layer->Bitmap, 7);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x)
        layer->Bitmap.SetPixel(x, y, (layer->Bitmap.Pixel(x, y) & 0x00FFFFFFu) | (x < 50 ? 0xFF000000u : 0x80000000u));
    original = layer->Bitmap;
  }
  // Must stay above doc: members are built in the order they are declared, and doc takes dir.Path.
  test::TTempDir dir;
  TDocument doc;
  TBitmapLayerPlus* layer = nullptr;
  TBitmap32 original;
};

TEST_F(FreeTransformDocTest, EnteringShowsTheCopyExactlyOverTheHiddenLayer) {
  TBitmap32 before, during;
  doc.PaintTo(before);
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  ASSERT_TRUE(doc.ERBLayer);
  // Hiding the layer matters because its right half is half transparent: drawn under the copy as
  // well, it would be blended twice and the two pictures would differ.
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 0);
  EXPECT_EQ(doc.ERBLayer->Target, layer);
  EXPECT_TRUE(doc.ERBLayer->Options & rboAllowPivotMove);
  EXPECT_EQ(doc.ERBLayer->PivotPoint, (TSinglePoint{50, 20}));
  EXPECT_EQ(doc.ERBLayer->TransformedBounds(), layer->Location);
  doc.PaintTo(during);
  EXPECT_TRUE(test::SamePixels(before, during));
  // Validated without a change: the same pixels, a source, angle and skew 0.
  CommitFreeTransform(doc, 255);
  EXPECT_FALSE(doc.ERBLayer);
  EXPECT_EQ(layer->DataTransform, "0,20,30,50,20,1,1,0,0");
  ASSERT_TRUE(layer->SrcBitmap);
  EXPECT_TRUE(test::SamePixels(*layer->SrcBitmap, original));
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, original));
  EXPECT_EQ(layer->Location, (TFloatRect{20, 30, 120, 70}));
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 255);
}

TEST_F(FreeTransformDocTest, AQuarterTurnStandsTheLayerUpAboutItsCentre) {
  ASSERT_EQ(EnterFreeTransform(doc, false), TFreeTransformEntry::Entered);
  doc.ERBLayer->Angle = 90;
  doc.ERBLayer->SyncChild();
  CommitFreeTransform(doc, 200);
  // The centre (70, 50) stays and the size becomes 40 x 100, so the layer spans 70 - 20 to 70 + 20
  // across and 50 - 50 to 50 + 50 down.
  EXPECT_EQ(layer->Location, (TFloatRect{50, 0, 90, 100}));
  ASSERT_EQ(layer->Bitmap.Width(), 40);
  ASSERT_EQ(layer->Bitmap.Height(), 100);
  // Counter-clockwise: the source's top row becomes the left column, read upwards.
  int wrong = 0;
  // Pixel (0, 99) must come from source (0, 0). Mismatches are counted, so a wrong turn gives one
  // failure and not thousands.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 40; ++x) wrong += layer->Bitmap.Pixel(x, y) != original.Pixel(99 - y, x);
  EXPECT_EQ(wrong, 0);
  // The opaque half (source columns 0..49) is the lower half now.
  EXPECT_EQ(layer->Bitmap.Pixel(0, 99) >> 24, 0xFFu);
  EXPECT_EQ(layer->Bitmap.Pixel(0, 0) >> 24, 0x80u);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 200);
  EXPECT_EQ(layer->Bitmap.DrawMode, dmCustom);
  // The position is still 20,30 although Location now starts at (50, 0): the numbers describe the
  // way from the source, not from the turned pixels.
  EXPECT_EQ(layer->DataTransform, "90,20,30,50,20,1,1,0,0");

  // A second free transform starts from the source with the stored angle.
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  const TExtBitmapLayer& copy = *doc.ERBLayer->ChildLayer;
  EXPECT_TRUE(test::SamePixels(copy.Bitmap, original));
  EXPECT_EQ(copy.Angle, 90);
  const TFloatRect b = doc.ERBLayer->TransformedBounds();
  EXPECT_NEAR(b.Left, 50, 1e-4);
  EXPECT_NEAR(b.Top, 0, 1e-4);

  // Saved and read again, the document keeps the transform and its source.
  CancelFreeTransform(doc, 200);
  const auto file = dir.Path / "turned.qtx";
  SaveTexture2(doc, file, false);
  TDocument again(dir.Path);
  LoadTexture2(again, file, false);
  auto* l = dynamic_cast<TBitmapLayerPlus*>(again.Layer(0));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->DataTransform, "90,20,30,50,20,1,1,0,0");
  ASSERT_TRUE(l->SrcBitmap);
  EXPECT_TRUE(test::SamePixels(*l->SrcBitmap, original));
  again.SetSelection(l);
  ASSERT_EQ(EnterFreeTransform(again, true), TFreeTransformEntry::Entered);
  EXPECT_EQ(again.ERBLayer->ChildLayer->Angle, 90);
}

TEST_F(FreeTransformDocTest, CancelShowsTheLayerAgainUnchanged) {
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  doc.ERBLayer->Angle = 33;
  doc.ERBLayer->SyncChild();
  CancelFreeTransform(doc, 255);
  EXPECT_FALSE(doc.ERBLayer);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 255);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, original));
  EXPECT_TRUE(layer->DataTransform.empty());
}

TEST_F(FreeTransformDocTest, BoundsTooLargeToHoldAreRefusedWithNothingChanged) {
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  doc.ERBLayer->Scaling = {1e5f, 1e5f};
  doc.ERBLayer->SyncChild();
  // The copy would become 10,000,000 x 4,000,000 pixels. The commit throws with the layer's pixels
  // and text unchanged, and the frame stays, so the transform can still be cancelled.
  EXPECT_THROW(CommitFreeTransform(doc, 255), std::exception);
  ASSERT_TRUE(doc.ERBLayer);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, original));
  EXPECT_TRUE(layer->DataTransform.empty());
  CancelFreeTransform(doc, 255);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 255);
}

TEST_F(FreeTransformDocTest, NoBitmapLayerOrDamagedDataChangesNothing) {
  doc.SetSelection(nullptr);
  EXPECT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::NoBitmapLayer);
  EXPECT_FALSE(FreeTransformAllowed(&doc));
  EXPECT_FALSE(FreeTransformAllowed(nullptr));
  doc.SetSelection(layer);
  EXPECT_TRUE(FreeTransformAllowed(&doc));
  layer->DataTransform = "90,20,30,x,20,1,1,0,0";
  layer->SrcBitmap = std::make_unique<TBitmap32>(original);
  EXPECT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::BadTransformData);
  EXPECT_FALSE(doc.ERBLayer);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 255);
  // The frame goes with its layer.
  layer->DataTransform.clear();
  // LoadTransformData refuses an empty text, but for a layer it means no transform yet, so entry
  // succeeds.
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  doc.DeleteLayer(doc.IndexOf(layer));
  EXPECT_FALSE(doc.ERBLayer);
}

TEST_F(FreeTransformDocTest, FrameGestures) {
  ASSERT_EQ(EnterFreeTransform(doc, true), TFreeTransformEntry::Entered);
  TExtRubberBandLayer& f = *doc.ERBLayer;
  int changes = 0;
  f.OnChange = [&] { ++changes; };
  using H = TExtRubberBandLayer::THit;
  // With a radius of 3, the pivot wins over the move area it lies in. (128, 76) is 10 pixels from
  // the corner (120, 70), too far to resize but near enough to rotate.
  EXPECT_EQ(f.HitTest({70, 50}, 3), H::Pivot);
  EXPECT_EQ(f.HitTest({40, 50}, 3), H::Move);
  EXPECT_EQ(f.HitTest({120, 70}, 3), H::BottomRight);
  EXPECT_EQ(f.HitTest({70, 30}, 3), H::Top);
  EXPECT_EQ(f.HitTest({128, 76}, 3), H::Rotate);
  EXPECT_EQ(f.HitTest({190, 190}, 3), H::None);
  // Move.
  f.BeginDrag(H::Move, {40, 50});
  f.DragTo({45, 40}, false);
  f.EndDrag();
  EXPECT_EQ(f.TransformedBounds(), (TFloatRect{25, 20, 125, 60}));
  EXPECT_EQ(f.ChildLayer->Position, f.Position);
  // The bottom-right corner doubles the size; the top-left corner stays.
  f.BeginDrag(H::BottomRight, {125, 60});
  // The size goes from 100 x 40 to 200 x 80. Scaling works about the pivot, so holding the top
  // left still takes a new Position: (75, 40) with the pivot at (50, 20).
  f.DragTo({225, 100}, false);
  f.EndDrag();
  TFloatRect b = f.TransformedBounds();
  EXPECT_NEAR(b.Left, 25, 1e-3);
  EXPECT_NEAR(b.Top, 20, 1e-3);
  EXPECT_NEAR(b.Right, 225, 1e-3);
  EXPECT_NEAR(b.Bottom, 100, 1e-3);
  EXPECT_EQ(f.Scaling, (TSinglePoint{2, 2}));
  // The pivot moves without moving the picture.
  f.BeginDrag(H::Pivot, f.PivotInImage());
  // PivotPoint is in the copy's own unscaled pixels, so the picture's top left becomes (0, 0).
  // Position has to make up for the change, or the picture would jump.
  f.DragTo({25, 20}, false);
  f.EndDrag();
  EXPECT_NEAR(f.PivotPoint.X, 0, 1e-3);
  EXPECT_NEAR(f.PivotPoint.Y, 0, 1e-3);
  b = f.TransformedBounds();
  EXPECT_NEAR(b.Left, 25, 1e-3);
  EXPECT_NEAR(b.Bottom, 100, 1e-3);
  // A quarter turn against the clock about the pivot (the top-left corner).
  f.BeginDrag(H::Rotate, {125, 20});
  // Seen from the pivot (25, 20), the pointer goes from 100 to the right to 100 straight up, which
  // is +90 because angles grow against the clock.
  f.DragTo({25, -80}, false);
  f.EndDrag();
  EXPECT_NEAR(f.Angle, 90, 1e-3);
  const auto c = f.Corners();
  EXPECT_NEAR(c[0].X, 25, 1e-3);
  EXPECT_NEAR(c[0].Y, 20, 1e-3);
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace qtx
