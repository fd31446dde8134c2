// Spherize: the angle helpers, the globe's reverse map at points worked out
// by hand (the disc's centre, poles and rim), its forward map as the inverse,
// the box rasterizer's boxes, and the dialog's model (view size, dragging,
// radius box, the soft-edged result).
#include "tools/sphere_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_support.h"

namespace qtx {
namespace {

using namespace test;

constexpr double kPi = 3.14159265358979323846;

TEST(SphereMath, WrapAngleIntoZeroExclusiveTwoPiInclusive) {
  const struct {
    float In, Out;
  } cases[] = {
      {0, kSphereTwoPi},
      {float(-kPi / 2), float(3 * kPi / 2)},
      {kSphereTwoPi, kSphereTwoPi},
      {7.0f, float(7.0 - 2 * kPi)},
      {-7.0f, float(-7.0 + 4 * kPi)},
      {1.0f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(WrapAngle(c.In), c.Out, 2e-6) << c.In;
  EXPECT_FLOAT_EQ(ArcCos(1.0000001f), 0);
  EXPECT_FLOAT_EQ(ArcCos(-1.0000001f), kSpherePi);
  EXPECT_FLOAT_EQ(ArcCos(0), kSphereHalfPi);
  EXPECT_FLOAT_EQ(ArcTan2(0, 0), 0);
  EXPECT_FLOAT_EQ(ArcTan2(1, 0), kSphereHalfPi);
  EXPECT_FLOAT_EQ(ArcTan2(-1, 0), -kSphereHalfPi);
}

TEST(SphereTransformation, StartsAtTheOriginAndPreparesTheLongitude) {
  TSphereTransformation st;
  EXPECT_EQ(st.CenterX(), 0);
  EXPECT_EQ(st.CenterY(), 0);
  EXPECT_EQ(st.Ray(), 1);
  st.PrepareTransform();
  EXPECT_FLOAT_EQ(st.Longitude(), kSphereTwoPi);  // 0 is prepared as 2 pi
  st.SetLongitude(float(-kPi / 2));
  st.PrepareTransform();
  EXPECT_NEAR(st.Longitude(), 3 * kPi / 2, 2e-6);
  for (float bad : {0.0f, -5.0f}) {
    st.SetRay(bad);
    EXPECT_EQ(st.Ray(), 1);
  }
  st.SetRay(2.5f);
  EXPECT_EQ(st.Ray(), 2.5f);
}

// A 101 x 51 map: longitude 2 pi spans 100 pixels, colatitude pi spans 50.
// The disc of radius 100 around (150, 150).
TSphereTransformation Globe(float longitude, float lattitude) {
  TSphereTransformation st;
  st.SrcRect = TFloatRect{0, 0, 101, 51};
  st.SetCenterX(150);
  st.SetCenterY(150);
  st.SetRay(100);
  st.SetLongitude(longitude);
  st.SetLattitude(lattitude);
  return st;
}

TEST(SphereTransformation, ReverseMapOfTheCentreRimAndPoles) {
  const struct {
    const char* What;
    float Longitude, Lattitude;
    double X, Y, Sx, Sy;
  } cases[] = {
      {"centre: the middle column at mid-height", kSpherePi, 0, 150, 150, 50, 25},
      {"top point: the top row", kSpherePi, 0, 150, 50, 50, 0},
      {"bottom point: the bottom row", kSpherePi, 0, 150, 250, 50, 50},
      {"right rim: a quarter turn east", kSpherePi, 0, 250, 150, 75, 25},
      {"left rim: a quarter turn west", kSpherePi, 0, 50, 150, 25, 25},
      {"longitude 2 pi: the centre shows the right edge (2 pi itself is kept)", kSphereTwoPi, 0, 150, 150, 100, 25},
      {"longitude pi / 2: the centre shows the first quarter", kSphereHalfPi, 0, 150, 150, 25, 25},
      // Just short of a quarter turn, so that the pole's column is the middle one.
      {"tilted down a quarter turn: the centre shows the south pole", kSpherePi, 1.5707963f, 150, 150, 50, 50},
      {"tilted up a quarter turn: the centre shows the north pole", kSpherePi, -1.5707963f, 150, 150, 50, 0},
      {"tilted down a quarter turn: the top point shows the equator", kSpherePi, 1.5707963f, 150, 50, 50, 25},
      {"outside the disc", kSpherePi, 0, 251, 150, -1, -1},
      {"outside the disc, diagonally", kSpherePi, 0, 70, 70, -1, -1},
  };
  for (const auto& c : cases) {
    const TSphereTransformation st = Globe(c.Longitude, c.Lattitude);
    double sx = 0, sy = 0;
    ASSERT_TRUE(st.ReverseTransform(c.X, c.Y, sx, sy)) << c.What;
    EXPECT_NEAR(sx, c.Sx, 1e-3) << c.What;
    EXPECT_NEAR(sy, c.Sy, 1e-3) << c.What;
  }
  const TSphereTransformation st = Globe(kSpherePi, 0);
  EXPECT_EQ(st.GetTransformedBounds(), (TFloatRect{50, 50, 250, 250}));
  EXPECT_TRUE(st.IsInSphere(250, 150));
  EXPECT_FALSE(st.IsInSphere(250, 151));
  const TFloatPoint centre = st.SphericalCoordinate(150, 150);
  EXPECT_NEAR(centre.X, kPi, 1e-5);
  EXPECT_NEAR(centre.Y, 0, 1e-5);
  const TFloatPoint top = st.SphericalCoordinate(150, 50);
  EXPECT_NEAR(top.Y, -kPi / 2, 1e-5);
  EXPECT_EQ(st.SphericalCoordinate(0, 0), (TFloatPoint{0, 0}));
}

TEST(SphereTransformation, ForwardMapInvertsTheReverseMapOnTheVisibleSide) {
  for (float lat : {0.0f, 0.4f, -1.1f}) {
    const TSphereTransformation st = Globe(2.0f, lat);
    for (int y = 60; y <= 240; y += 30) {
      for (int x = 60; x <= 240; x += 30) {
        if (!st.IsInSphere(x, y)) continue;
        const TFloatPoint sc = st.SphericalCoordinate(x, y);
        float lon = sc.X, colat = sc.Y + kSphereHalfPi;
        ASSERT_TRUE(st.ScreenCoordinate(lon, colat)) << x << "," << y << " lat " << lat;
        EXPECT_NEAR(lon, x, 0.05) << x << "," << y << " lat " << lat;
        EXPECT_NEAR(colat, y, 0.05) << x << "," << y << " lat " << lat;
      }
    }
  }
  // The point opposite the viewer is on the far side and stays as it was.
  const TSphereTransformation st = Globe(kSpherePi, 0);
  float lon = 0, colat = kSphereHalfPi;
  EXPECT_FALSE(st.ScreenCoordinate(lon, colat));
  EXPECT_EQ(lon, 0);
  EXPECT_EQ(colat, kSphereHalfPi);
  // The source's middle pixel lands on the disc's centre.
  const TFloatPoint p = st.Transform(50, 25);
  EXPECT_NEAR(p.X, 150, 1e-3);
  EXPECT_NEAR(p.Y, 150, 1e-3);
}

// A sampler whose colour names the pixel it was asked for.
TColor32 Naming(int x, int y) { return Color32(uint8_t(x), uint8_t(y), 7, 255); }

TEST(BoxRasterizer, BoxesAndBands) {
  TBoxRasterizer r;
  EXPECT_EQ(r.BoxSize(), 4);
  r.SetBoxSize(1);
  EXPECT_EQ(r.BoxSize(), 4);  // a box of 1 is refused
  const struct {
    TRect Rect;
    std::vector<int> Lefts, Tops;  // box starts along each axis
  } cases[] = {
      {{0, 0, 10, 10}, {0, 4, 8}, {0, 4, 8}},  // boxes 4, 4 and 2 wide; the last band cut
      {{0, 0, 8, 4}, {0, 4}, {0}},
      {{0, 0, 9, 5}, {0, 4, 8}, {0, 4}},
      {{0, 0, 3, 3}, {0}, {0}},
      {{2, 3, 12, 9}, {2, 6, 10}, {3, 7}},
  };
  for (const auto& c : cases) {
    TBitmap32 dst(14, 12);
    dst.Clear(0xDEADBEEF);
    int changes = 0;
    dst.OnChange = [&] { ++changes; };
    r.Rasterize(dst, c.Rect, Naming);
    EXPECT_EQ(changes, 1);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 14; ++x) {
        TColor32 expected = 0xDEADBEEF;
        if (c.Rect.Contains(x, y)) {
          int bx = c.Lefts[0], by = c.Tops[0];
          for (int l : c.Lefts)
            if (l <= x) bx = l;
          for (int t : c.Tops)
            if (t <= y) by = t;
          expected = Naming(bx, by);
        }
        ASSERT_EQ(Hex(dst.Pixel(x, y)), Hex(expected)) << x << "," << y << " in " << c.Rect.Right;
      }
    }
  }
  // Another size takes effect.
  r.SetBoxSize(3);
  TBitmap32 dst(7, 1);
  r.Rasterize(dst, dst.BoundsRect(), Naming);
  EXPECT_EQ(Hex(dst.Pixel(5, 0)), Hex(Naming(3, 0)));  // boxes 3, 3 and 1 wide
  EXPECT_EQ(Hex(dst.Pixel(6, 0)), Hex(Naming(6, 0)));
  TRegularRasterizer regular;
  regular.Rasterize(dst, TRect{1, 0, 3, 1}, Naming);
  EXPECT_EQ(Hex(dst.Pixel(2, 0)), Hex(Naming(2, 0)));
  EXPECT_EQ(Hex(dst.Pixel(3, 0)), Hex(Naming(3, 0)));
}

// A 101 x 51 source whose pixels name their position; read nearest.
TBitmap32 NamedMap() {
  TBitmap32 src(101, 51);
  for (int y = 0; y < 51; ++y)
    for (int x = 0; x < 101; ++x) src.SetPixel(x, y, Naming(x, y));
  src.Resampler = TNearestResampler();
  return src;
}

TEST(SphereTool, DefaultGlobeShowsTheMiddleColumnAtTheCentre) {
  TSphereTool tool(300, 200, 100);
  EXPECT_EQ(tool.Src.Resampler, TDraftResampler());
  tool.SetSource(NamedMap());
  tool.DoTransform();
  // 2 x 100 + 30 = 230 against the 300 x 200 viewport.
  ASSERT_EQ(tool.View.Width(), 300);
  ASSERT_EQ(tool.View.Height(), 230);
  EXPECT_EQ(tool.ST.CenterX(), 150);
  EXPECT_EQ(tool.ST.CenterY(), 115);
  EXPECT_EQ(Hex(tool.View.Pixel(150, 115)), Hex(Naming(50, 25)));
  EXPECT_EQ(Hex(tool.View.Pixel(150, 15)), Hex(Naming(50, 0)));  // the disc's top point: the top row
  for (TPoint p : {TPoint{0, 0}, TPoint{150, 14}, TPoint{251, 115}, TPoint{299, 229}})
    EXPECT_EQ(tool.View.Pixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
  // Every pixel of the disc is opaque.
  int inside = 0;
  for (int y = 0; y < 230; ++y)
    for (int x = 0; x < 300; ++x)
      if (tool.ST.IsInSphere(x, y) && x < 250 && y < 215) {
        ++inside;
        ASSERT_EQ(AlphaComponent(tool.View.Pixel(x, y)), 255) << x << "," << y;
      }
  EXPECT_GT(inside, 31000);
}

TEST(SphereTool, DraggingTurnsTheGlobeAQuarterPerRadius) {
  TSphereTool tool(300, 300, 100);
  tool.SetSource(NamedMap());
  int renders = 0;
  tool.ProcessMessages = [&] { ++renders; };
  EXPECT_EQ(tool.Cursor(), 252);
  EXPECT_FALSE(tool.MouseMove(5, 5, false));

  tool.MouseDown(10, 10);
  EXPECT_EQ(tool.Cursor(), 253);
  ASSERT_TRUE(tool.MouseMove(110, 10, false));
  EXPECT_NEAR(tool.ST.Longitude(), kPi / 2, 1e-6);
  ASSERT_TRUE(tool.MouseMove(110, 110, false));
  EXPECT_NEAR(tool.ST.Lattitude(), -kPi / 2, 1e-6);
  // With Shift the globe stays but the view renders again.
  ASSERT_TRUE(tool.MouseMove(200, 200, true));
  EXPECT_NEAR(tool.ST.Longitude(), kPi / 2, 1e-6);
  EXPECT_NEAR(tool.ST.Lattitude(), -kPi / 2, 1e-6);
  EXPECT_EQ(renders, 3);
  tool.MouseUp();
  EXPECT_EQ(renders, 3);
  EXPECT_EQ(tool.Cursor(), 252);
  // Tilted up a quarter turn, the centre shows the north pole.
  EXPECT_EQ(GreenComponent(tool.View.Pixel(150, 150)), 0);

  // Fast preview: boxes while the button is down, one full render on release.
  tool.FastPreview = true;
  tool.MouseDown(0, 0);
  EXPECT_EQ(tool.Rasterizer, &tool.RasterizerBoxed);
  tool.MouseMove(0, 0, true);
  // Each 4 x 4 box from the disc's bounds on holds one colour.
  EXPECT_EQ(tool.View.Pixel(150, 150), tool.View.Pixel(153, 153));
  tool.MouseUp();
  EXPECT_EQ(tool.Rasterizer, &tool.RasteriserRegular);
  EXPECT_EQ(renders, 5);
}

TEST(SphereTool, RadiusBox) {
  TSphereTool tool(100, 100, 100);
  const struct {
    const char* Text;
    const char* Shown;
    float Ray;
    int ViewSide;
  } cases[] = {
      {"2000", "1600", 1600, 3230}, {"50", "50", 50, 130}, {"abc", "abc", 50, 130},
      {"0", "0", 50, 130},          {"-20", "-20", 50, 130}, {"12.5", "12.5", 12.5f, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tool.RadiusChanged(c.Text), c.Shown) << c.Text;
    EXPECT_EQ(tool.ST.Ray(), c.Ray) << c.Text;
    EXPECT_EQ(tool.View.Width(), c.ViewSide) << c.Text;
  }
}

TEST(SphereTool, ResultIsASoftDiscOnATransparentSquare) {
  TSphereTool tool(300, 200, 100);
  TBitmap32 flat(64, 32);
  flat.Clear(Color32(200, 100, 50, 255));
  tool.SetSource(flat);
  tool.DoTransform();
  tool.ApplyResult();
  ASSERT_EQ(tool.View.Width(), 210);
  ASSERT_EQ(tool.View.Height(), 210);
  // The disc's centre (150, 115) lands at (105, 105).
  EXPECT_EQ(Hex(tool.View.Pixel(105, 105)), Hex(Color32(200, 100, 50, 255)));
  // Outside the disc: transparent grey, drawn blended (a copy that takes
  // the draw mode shows what lies beneath there, not the grey).
  EXPECT_EQ(tool.View.DrawMode, dmBlend);
  EXPECT_EQ(Hex(tool.View.Pixel(0, 0)), Hex(0x007F7F7Fu));
  EXPECT_EQ(Hex(tool.View.Pixel(209, 209)), Hex(0x007F7F7Fu));
  EXPECT_EQ(AlphaComponent(tool.View.Pixel(105, 2)), 0);
  // The rim is soft: partial alpha where the disc's edge meets the square.
  int partial = 0;
  for (int y = 0; y < 210; ++y) {
    const uint8_t a = AlphaComponent(tool.View.Pixel(105, y));
    if (a > 0 && a < 255) ++partial;
  }
  EXPECT_GE(partial, 2);
  // Rows and columns hold the disc centred: the alpha is symmetric left to
  // right up to the one-pixel lean of the window that starts at each pixel.
  for (int x = 0; x < 100; ++x)
    EXPECT_NEAR(AlphaComponent(tool.View.Pixel(x, 105)), AlphaComponent(tool.View.Pixel(208 - x, 105)), 90) << x;
}

TEST(SphereTool, MeanOfTheWindowRightAndDown) {
  TBitmap32 b(3, 2);
  const uint8_t v[6] = {0, 9, 18, 27, 36, 45};
  for (int i = 0; i < 6; ++i) b.Bits()[i] = Color32(v[i], 0, 0, 255);
  Mean3x3(b);
  // (0, 0): rows 0, 1, 1 and columns 0, 1, 2 -> (0 + 9 + 18 + 2 * (27 + 36 + 45)) / 9 = 27.
  // (2, 1): the last pixel repeated nine times -> 45.
  EXPECT_EQ(RedComponent(b.Pixel(0, 0)), 27);
  EXPECT_EQ(RedComponent(b.Pixel(2, 1)), 45);
  // (1, 1): columns 1, 2, 2 of row 1 three times -> (36 + 45 + 45) * 3 / 9 = 42.
  EXPECT_EQ(RedComponent(b.Pixel(1, 1)), 42);
  EXPECT_EQ(AlphaComponent(b.Pixel(1, 0)), 255);
}

}  // namespace
}  // namespace qtx
