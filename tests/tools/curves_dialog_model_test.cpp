// The curves window's model on a real document: mouse mapping on the graph,
// adding, moving and removing points, freehand drawing, the resets, curves
// files, and the preview with OK / Cancel.
#include "tools/curves_dialog_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "document/document.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

TBitmap32 Picture() {
  TBitmap32 b(16, 16);
  for (int i = 0; i < 256; ++i)
    b.Bits()[i] = (TColor32(255 - i) << 24) | (TColor32(i) << 16) | (TColor32((i * 3) & 255) << 8) | TColor32(i ^ 0x5A);
  return b;
}

// Graph pixel of a curve coordinate (the inverse of the mapping, for a 256
// graph: 3 + v x 250 / 255).
int G(int v) { return 3 + (v * 250 + 127) / 255; }

struct TFixture {
  test::TTempDir Dir;
  TDocument Doc{Dir.Path};
  test::TFakeToolHost Host{&Doc};
  TCurvesDialogModel Model{&Host};
  TFixture() {
    Doc.Background = Picture();
    EXPECT_TRUE(Model.FormShow());
  }
  const auto& Points(int c = 0) { return Model.Tool().f_curves.points[static_cast<size_t>(c)]; }
  const auto& Curve(int c = 0) { return Model.Tool().f_curves.curve[static_cast<size_t>(c)]; }
};

TEST(CurvesModelMouse, GraphPositionAndNearestSlot) {
  TFixture f;
  struct TCase {
    int X, Y, x, y;
  };
  const TCase cases[] = {{3, 3, 0, 0},       {0, 0, 0, 0},       {253, 253, 255, 255}, {255, 255, 255, 255},
                         {4, 4, 1, 1},       {128, 128, 128, 128},  // 127.5 rounds to the even 128
                         {53, 203, 51, 204}, {-40, 400, 0, 255}};
  for (const auto& c : cases) {
    const auto p = f.Model.GraphPosition(c.X, c.Y);
    EXPECT_EQ(p.x, c.x) << c.X;
    EXPECT_EQ(p.y, c.y) << c.Y;
  }
  // Reset channel: slots 0 (x 0) and 16 (x 255).
  const std::pair<int, int> nearest[] = {{0, 0}, {8, 0}, {9, 1}, {128, 8}, {247, 16}, {246, 15}, {255, 16}};
  for (const auto& [x, slot] : nearest) EXPECT_EQ(f.Model.NearestSlot(x), slot) << x;
}

TEST(CurvesModelMouse, AddMoveAndRemovePoints) {
  TFixture f;
  // A click at x 128, output 192 adds slot 8 and bends the curve through it.
  f.Model.img32GraphMouseDown(G(128), G(255 - 192));
  EXPECT_TRUE(f.Model.f_CurvesDrawing);
  EXPECT_EQ((f.Points()[8]), (std::array<int32_t, 2>{128, 192}));
  EXPECT_EQ(f.Curve()[128], 192);
  EXPECT_EQ(f.Model.Tool().f_leftmost, 0);
  EXPECT_EQ(f.Model.Tool().f_rightmost, 255);
  // Dragged to x 64: it moves into the empty slot (64 + 8) div 16 = 4.
  f.Model.img32GraphMouseMove(G(64), G(255 - 100));
  EXPECT_EQ(f.Points()[8][0], -1);
  EXPECT_EQ((f.Points()[4]), (std::array<int32_t, 2>{64, 100}));
  EXPECT_EQ(f.Curve()[64], 100);
  EXPECT_EQ(f.Model.XCoordText, "X: 64");
  EXPECT_EQ(f.Model.YCoordText, "Y: 155");
  // Beyond its right neighbour it leaves the curve ...
  f.Model.img32GraphMouseMove(G(255), G(0));
  EXPECT_EQ(f.Points()[4][0], -1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(f.Curve()[static_cast<size_t>(i)], i);
  // ... and comes back between the neighbours.
  f.Model.img32GraphMouseMove(G(200), G(255 - 60));
  EXPECT_EQ((f.Points()[13]), (std::array<int32_t, 2>{200, 60}));  // slot (200 + 8) div 16
  f.Model.img32GraphMouseUp();
  EXPECT_FALSE(f.Model.f_CurvesDrawing);
  EXPECT_EQ(f.Model.Tool().f_grab_point, -1);
  // The release shows the result: blue 200 -> 60 in every pixel that had it.
  const int i = 200 ^ 0x5A;
  EXPECT_EQ(BlueComponent(f.Doc.Background.Bits()[i]), 60);

  // Released outside its neighbours the point is gone.
  f.Model.img32GraphMouseDown(G(200), G(255 - 60));
  f.Model.img32GraphMouseMove(G(255), G(0));
  f.Model.img32GraphMouseUp();
  for (const auto& p : f.Points()) EXPECT_NE(p[0], 200);
  EXPECT_EQ(f.Curve()[200], 200);
}

TEST(CurvesModelMouse, CursorAndFreehand) {
  TFixture f;
  f.Model.img32GraphMouseMove(G(128), G(5));  // nearest slot 8 is empty
  EXPECT_EQ(f.Model.Cursor, TCurvesDialogModel::TGraphCursor::SizeAll);
  f.Model.img32GraphMouseMove(G(2), G(5));  // slot 0 holds a point
  EXPECT_EQ(f.Model.Cursor, TCurvesDialogModel::TGraphCursor::Cross);
  EXPECT_EQ(f.Model.YCoordText, "Y: 5");

  f.Model.ChangneCurvesType(false, true);
  EXPECT_EQ(f.Model.Tool().f_curves.curve_type[0], 1);
  // Free: a click sets one entry, a drag fills every x between by linear
  // interpolation, in either direction.
  f.Model.img32GraphMouseDown(G(10), G(255 - 100));
  EXPECT_EQ(f.Curve()[10], 100);
  f.Model.img32GraphMouseMove(G(20), G(255 - 200));
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(f.Curve()[static_cast<size_t>(x)], 100 + (x - 10) * 10) << x;
  f.Model.img32GraphMouseMove(G(16), G(255 - 0));
  EXPECT_EQ(f.Curve()[16], 0);
  EXPECT_EQ(f.Curve()[18], 100);
  EXPECT_EQ(f.Curve()[21], 21);
  f.Model.img32GraphMouseUp();

  // Pressing the free button again while free: through smooth and back.
  f.Model.ChangneCurvesType(false, true);
  EXPECT_EQ(f.Model.Tool().f_curves.curve_type[0], 1);
  // Smooth: nine points sampled from the drawn curve.
  f.Model.ChangneCurvesType(true, false);
  EXPECT_EQ(f.Model.Tool().f_curves.curve_type[0], 0);
  EXPECT_EQ((f.Points()[0]), (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ((f.Points()[2]), (std::array<int32_t, 2>{32, 32}));
}

TEST(CurvesModelSession, ResetsChannelsAndOkCancel) {
  for (bool ok : {false, true}) {
    TFixture f;
    f.Model.ChangeCurvesChannel(1);
    f.Model.img32GraphMouseDown(G(128), G(255 - 10));
    f.Model.img32GraphMouseUp();
    EXPECT_FALSE(test::SamePixels(f.Doc.Background, Picture()));
    f.Model.ChangeCurvesChannel(0);
    EXPECT_TRUE(f.Model.SmoothDown);
    f.Model.btnCurveChannelRestClick();  // the value channel was untouched
    EXPECT_FALSE(test::SamePixels(f.Doc.Background, Picture()));
    f.Model.btnCurvesResetAllChannelsClick();
    EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));  // neutral is the identity
    f.Model.ChangeCurvesChannel(1);
    f.Model.img32GraphMouseDown(G(128), G(255 - 10));
    f.Model.img32GraphMouseUp();
    const TBitmap32 shown = f.Doc.Background;
    f.Model.FormClose(ok);
    EXPECT_FALSE(f.Model.f_QTXCurvesTool);
    if (!ok) {
      EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));
      continue;
    }
    EXPECT_TRUE(test::SamePixels(f.Doc.Background, shown));
    f.Doc.UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));
  }
}

TEST(CurvesModelFiles, SaveOpenAndRefuse) {
  TFixture f;
  f.Model.ChangeCurvesChannel(2);
  f.Model.img32GraphMouseDown(G(100), G(255 - 30));
  f.Model.img32GraphMouseUp();
  const TCurves saved = f.Model.Tool().f_curves;
  const TBitmap32 shown = f.Doc.Background;
  EXPECT_EQ(f.Model.SaveCurvesFile((f.Dir / "mine.txt").string()), "");
  EXPECT_TRUE(std::filesystem::exists(f.Dir / "mine.crv"));  // the extension is replaced

  f.Model.btnCurvesResetAllChannelsClick();
  f.Model.ChangeCurvesChannel(0);
  EXPECT_EQ(f.Model.LoadCurvesFile((f.Dir / "mine").string()), "");
  EXPECT_EQ(std::memcmp(&f.Model.Tool().f_curves, &saved, sizeof saved), 0);
  EXPECT_TRUE(test::SamePixels(f.Doc.Background, shown));

  // A crafted file: the message names it, curves and picture stay.
  std::vector<uint8_t> bytes = CurvesFileBytes(saved);
  bytes[24 + 8 * 3] = 0x40;  // channel 0, slot 3: x far out of range
  bytes[24 + 8 * 3 + 1] = 0x1F;
  {
    std::ofstream out((f.Dir / "bad.crv").string(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  f.Model.btnCurveChannelRestClick();
  const TCurves before = f.Model.Tool().f_curves;
  const TBitmap32 picture = f.Doc.Background;
  const std::string bad = (f.Dir / "bad.crv").string();
  EXPECT_EQ(f.Model.LoadCurvesFile(bad), "Error in reading file '" + bad + "'.");
  EXPECT_EQ(std::memcmp(&f.Model.Tool().f_curves, &before, sizeof before), 0);
  EXPECT_TRUE(test::SamePixels(f.Doc.Background, picture));
  EXPECT_NE(f.Model.LoadCurvesFile((f.Dir / "none").string()), "");
}

}  // namespace
}  // namespace qtx
