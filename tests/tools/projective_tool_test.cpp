// The projective tool's model: output size from the quadrilateral, the
// rectified pixels for quadrilaterals whose mapping is known exactly,
// convexity, the vertex text and the editing rules of the source view.
#include "tools/projective_tool.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qtx {
namespace {

using namespace test;

void SetVertices(TProjectiveTool& t, std::array<TPoint, 4> v) { t.Vertices = v; }

TEST(ProjectiveTool, AutoSizeTakesTheMeanLengthsOfOppositeEdges) {
  const struct {
    const char* What;
    std::array<TPoint, 4> V;
    int W, H;
  } cases[] = {
      {"the source corners", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}}, 40, 30},
      {"a trapezoid", {{{0, 0}, {100, 0}, {80, 50}, {20, 50}}}, 80, 50},
      {"a tilted quadrilateral: (110 + 90 - 10 - 0) / 2, (70 + 80 - 0 - 20) / 2", {{{10, 0}, {110, 20}, {90, 80}, {0, 70}}}, 95, 65},
      // Crossed edges give a zero width; the layer keeps one pixel so that OK
      // never returns an empty image.
      {"crossed edges", {{{0, 0}, {100, 0}, {0, 100}, {100, 100}}}, 1, 100},
      {"all on one point", {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}, 1, 1},
  };
  for (const auto& c : cases) {
    TProjectiveTool t;
    t.SetSource(NoiseBitmap(40, 30, 1));
    SetVertices(t, c.V);
    t.DoTransform();
    EXPECT_EQ(t.Output.Width(), c.W) << c.What;
    EXPECT_EQ(t.Output.Height(), c.H) << c.What;
    EXPECT_FLOAT_EQ(t.OutputRect.Width(), float(c.W)) << c.What;
    TBitmap32 result;
    ASSERT_TRUE(t.Result(result)) << c.What;
    EXPECT_EQ(result.Width(), c.W) << c.What;
    EXPECT_EQ(result.Height(), c.H) << c.What;
  }
}

TEST(ProjectiveTool, CornerVerticesReproduceTheSource) {
  const TBitmap32 src = NoiseBitmap(37, 23, 5);
  TProjectiveTool t;
  t.SetSource(src);
  t.InitVertices();
  EXPECT_EQ(t.GetVerticesString(), "Vertices: [0] = (0, 0) [1] = (37, 0) [2] = (37, 23) [3] = (0, 23) ");
  t.DoTransform();
  EXPECT_TRUE(SamePixels(t.Output, src));
  EXPECT_EQ(t.OutputRectString(), "Left: 0 Top: 0 Right: 37 Bottom: 23");
  TBitmap32 result;
  ASSERT_TRUE(t.Result(result));
  EXPECT_TRUE(SamePixels(result, src));
}

TEST(ProjectiveTool, PartsMappingOutsideTheSourceStayTransparent) {
  // The quadrilateral reaches 20 pixels left of the source: output column c
  // reads source column c - 20.
  const TBitmap32 src = NoiseBitmap(20, 10, 9);
  TProjectiveTool t;
  t.SetSource(src);
  SetVertices(t, {{{-20, 0}, {20, 0}, {20, 10}, {-20, 10}}});
  t.DoTransform();
  ASSERT_EQ(t.Output.Width(), 40);
  ASSERT_EQ(t.Output.Height(), 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      const TColor32 expected = x < 20 ? 0 : src.Pixel(x - 20, y);
      ASSERT_EQ(Hex(t.Output.Pixel(x, y)), Hex(expected)) << x << "," << y;
    }
  // A quadrilateral left of the source entirely shows nothing.
  SetVertices(t, {{{-50, 0}, {-30, 0}, {-30, 10}, {-50, 10}}});
  t.DoTransform();
  EXPECT_TRUE(HasPixels(t.Output, 20, 10, std::vector<TColor32>(200, 0)));
}

TEST(ProjectiveTool, HalfPixelShiftReadsBilinearly) {
  // A black and a white column; the quadrilateral shifted by half a pixel
  // reads their mean.
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0, 255));
  src.SetPixel(1, 0, Color32(200, 100, 50, 255));
  TProjectiveTool t;
  t.SetSource(src);
  t.Vertices = {TPoint{0, 0}, TPoint{1, 0}, TPoint{1, 1}, TPoint{0, 1}};
  t.DoTransform();
  ASSERT_EQ(t.Output.Width(), 1);
  EXPECT_EQ(Hex(t.Output.Pixel(0, 0)), Hex(src.Pixel(0, 0)));
  // Two output columns over one source column: the second reads x = 0.5.
  t.Vertices = {TPoint{0, 0}, TPoint{1, 0}, TPoint{1, 1}, TPoint{0, 1}};
  t.AutoSize = false;
  t.OutputRect = TFloatRect{0, 0, 2, 1};
  t.DoTransform();
  ASSERT_EQ(t.Output.Width(), 2);
  EXPECT_EQ(Hex(t.Output.Pixel(1, 0)), Hex(Color32(100, 50, 25, 255)));
}

TEST(ProjectiveTool, ConvexityToleratesCollinearTriples) {
  const struct {
    std::array<TPoint, 4> V;
    bool Convex;
  } cases[] = {
      {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, true},
      {{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}, true},  // turning the other way round
      {{{{0, 0}, {100, 0}, {0, 100}, {100, 100}}}, false},  // crossed edges
      {{{{0, 0}, {50, 0}, {100, 0}, {50, 50}}}, true},     // three collinear
      {{{{0, 0}, {100, 0}, {20, 20}, {0, 100}}}, false},   // a dent
      {{{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}, false},      // all four on a line
      {{{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, false},
  };
  for (const auto& c : cases) {
    TProjectiveTool t;
    t.Vertices = c.V;
    EXPECT_EQ(t.IsConvex(), c.Convex) << t.GetVerticesString();
  }
}

TEST(ProjectiveTool, PressPicksAVertexWithinTenPixelsOnBothAxes) {
  const struct {
    double Scale;
    TFloatPoint Shift;
    int X, Y;
    int Picked;
  } cases[] = {
      {1, {0, 0}, 109, 9, 1},     // vertex 1 at (100, 0): 9 away on both axes
      {1, {0, 0}, 110, 9, 4},     // 10 away on one axis: the whole quadrilateral
      {1, {0, 0}, 5, 5, 0},       // both vertex 0 and nothing else
      {2, {0, 0}, 195, 105, 2},   // vertex 2 at (100, 50) shows at (200, 100)
      {1, {30, 40}, 131, 48, 1},  // the view's shift moves the screen positions
      {1, {30, 40}, 100, 0, 4},
  };
  for (const auto& c : cases) {
    TProjectiveTool t;
    t.Vertices = {TPoint{0, 0}, TPoint{100, 0}, TPoint{100, 50}, TPoint{0, 50}};
    t.Scale = c.Scale;
    t.Shift = c.Shift;
    t.MouseDown(c.X, c.Y);
    EXPECT_EQ(t.DraggedVertex, c.Picked) << c.X << "," << c.Y << " at " << c.Scale;
  }
}

TEST(ProjectiveTool, DraggingMovesInImagePixels) {
  TProjectiveTool t;
  t.SetSource(NoiseBitmap(100, 50, 2));
  t.InitVertices();
  int renders = 0;
  t.ProcessMessages = [&] { ++renders; };

  // At 200 % a drag of 10 screen pixels moves a vertex by 5 image pixels.
  t.Scale = 2;
  t.MouseDown(200, 100);  // vertex 2 at (100, 50)
  ASSERT_EQ(t.DraggedVertex, 2);
  EXPECT_TRUE(t.MouseMove(210, 100));
  EXPECT_EQ(t.Vertices[2], (TPoint{105, 50}));
  EXPECT_EQ(t.Vertices[1], (TPoint{100, 0}));
  EXPECT_EQ(renders, 1);  // Auto Preview renders on every move
  t.MouseUp();
  EXPECT_EQ(t.DraggedVertex, -1);
  EXPECT_FALSE(t.MouseMove(300, 300));
  EXPECT_EQ(renders, 1);

  // Away from every vertex the whole quadrilateral moves; without Auto
  // Preview one render comes at the end of the drag.
  t.Scale = 1;
  t.AutoPreview = false;
  t.MouseDown(50, 25);
  ASSERT_EQ(t.DraggedVertex, 4);
  t.MouseMove(53, 20);
  t.MouseMove(54, 21);
  EXPECT_EQ(t.Vertices[0], (TPoint{4, -4}));
  EXPECT_EQ(t.Vertices[2], (TPoint{109, 46}));
  EXPECT_EQ(renders, 1);
  t.MouseUp();
  EXPECT_EQ(renders, 2);
}

TEST(ProjectiveTool, AutoSizeAllowsMovingButNotResizing) {
  TProjectiveTool t;
  t.SetSource(NoiseBitmap(30, 20, 4));
  t.InitVertices();
  t.DoTransform();
  TFloatRect r = t.SetOutputRect(TFloatRect{5, 7, 100, 100});
  EXPECT_EQ(r, (TFloatRect{5, 7, 35, 27}));
  t.DoTransform();  // keeps the moved left and top
  EXPECT_EQ(t.OutputRect, (TFloatRect{5, 7, 35, 27}));
  EXPECT_EQ(t.Output.Width(), 30);

  // Unchecked, the rectangle takes any size of at least one pixel, and OK
  // stretches the layer to Round(width) x Round(height).
  t.AutoSize = false;
  r = t.SetOutputRect(TFloatRect{0.5f, 0, 11.5f, 0.2f});
  EXPECT_EQ(r, (TFloatRect{0.5f, 0, 11.5f, 1}));
  t.DoTransform();
  EXPECT_EQ(t.Output.Width(), 12);  // Round(11.5) - Round(0.5)
  EXPECT_EQ(t.Output.Height(), 1);
  TBitmap32 result;
  ASSERT_TRUE(t.Result(result));
  EXPECT_EQ(result.Width(), 11);  // Round(11.5 - 0.5)
  EXPECT_EQ(result.Height(), 1);
}

TEST(ProjectiveTool, ZoomStepsAndReentry) {
  TProjectiveTool t;
  EXPECT_EQ(t.ZoomPercent(), 100);
  t.ZoomIn();
  EXPECT_EQ(t.ZoomPercent(), 108);
  t.ZoomIn();
  EXPECT_EQ(t.ZoomPercent(), 117);  // 116.64
  t.ZoomOut();
  t.ZoomOut();
  t.ZoomOut();
  EXPECT_EQ(t.ZoomPercent(), 93);  // 92.59
  t.ZoomOneToOne();
  EXPECT_EQ(t.ZoomPercent(), 100);

  // A render asked for while one runs returns at once.
  int calls = 0;
  t.ProcessMessages = [&] {
    ++calls;
    t.DoTransform();
  };
  t.DoTransform();
  EXPECT_EQ(calls, 1);
  t.DoTransform();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace qtx
