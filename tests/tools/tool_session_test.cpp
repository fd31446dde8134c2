// The live-preview bracket of the tool dialogs on a real document: one undo
// point when the dialog shows, previews from the saved copy, Cancel puts the
// picture back exactly, OK keeps it and one Undo takes it back.
#include "document/tool_session.h"

#include <gtest/gtest.h>

#include "document/document.h"
#include "progress/progress.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

TBitmap32 Picture() {
  TBitmap32 b(7, 5);
  for (int i = 0; i < 35; ++i) b.Bits()[i] = 0x80000000u | uint32_t(i * 0x030507);
  return b;
}

void Invert(const TBitmap32& src, TBitmap32& dst) {
  for (int i = 0; i < src.Width() * src.Height(); ++i) dst.Bits()[i] = src.Bits()[i] ^ 0x00FFFFFFu;
}

TEST(ToolSession, CancelRestoresOkKeepsAndOneUndoTakesItBack) {
  test::TTempDir dir;
  for (bool ok : {false, true}) {
    TDocument doc(dir.Path);
    doc.Background = Picture();
    test::TFakeToolHost host(&doc);
    TToolSession s(host);
    ASSERT_TRUE(s.Begin());
    EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);  // the undo point of the dialog
    s.Preview(Invert);
    s.Preview(Invert);  // previews never accumulate: each starts from the copy
    EXPECT_EQ(doc.Background.Bits()[3], Picture().Bits()[3] ^ 0x00FFFFFFu);
    if (ok) s.Accept(); else s.Reject();
    s.Close();
    EXPECT_GE(host.Repaints, 3);
    if (!ok) {
      EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
      continue;
    }
    EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));
    EXPECT_EQ(s.Saved().Width(), 10);  // the copy is given back
    doc.UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
  }
}

TEST(ToolSession, WorksOnTheSelectedLayerAndNeedsADocument) {
  test::TTempDir dir;
  TToolSession none;
  EXPECT_FALSE(none.Begin());  // no host, no document
  EXPECT_EQ(none.Target(), nullptr);
  none.Preview(Invert);  // harmless

  TDocument doc(dir.Path);
  doc.Background = Picture();
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(3, 2);
  layer->Bitmap.Clear(0xFF102030u);
  test::TFakeToolHost host(&doc);
  {
    TToolSession s(host);
    ASSERT_TRUE(s.Begin());
    EXPECT_EQ(s.Target(), &layer->Bitmap);
    s.Preview(Invert);
    EXPECT_EQ(layer->Bitmap.Pixel(0, 0), 0xFFEFDFCFu);
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
  }  // destroyed without OK: the layer comes back
  EXPECT_EQ(layer->Bitmap.Pixel(2, 1), 0xFF102030u);

  // A document closed under a modeless dialog is left alone.
  TToolSession s(host);
  ASSERT_TRUE(s.Begin());
  host.Doc = nullptr;
  s.Close();
  EXPECT_FALSE(s.Active());
}

// A preview the user stops half-way shows the saved picture again, not a
// half-made one, and says so until a preview runs to its end.
TEST(ToolSession, APreviewStoppedHalfWayShowsTheSavedPictureAgain) {
  test::TTempDir dir;
  TDocument doc(dir.Path);
  doc.Background = Picture();
  test::TFakeToolHost host(&doc);
  TToolSession s(host);
  ASSERT_TRUE(s.Begin());
  const int repaints = host.Repaints;
  EXPECT_FALSE(s.Preview([](const TBitmap32& saved, TBitmap32& target) {
    Invert(saved, target);
    throw EAbort();
  }));
  EXPECT_TRUE(s.Stopped());
  EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
  EXPECT_GT(host.Repaints, repaints);
  EXPECT_TRUE(s.Preview(Invert));
  EXPECT_FALSE(s.Stopped());
  EXPECT_EQ(doc.Background.Bits()[3], Picture().Bits()[3] ^ 0x00FFFFFFu);
}

}  // namespace
}  // namespace qtx
