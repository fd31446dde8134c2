// The warping brush, its dabs and the mesh file, against values worked out
// by hand from the brush curves and the dab rule.
#include "tools/image_warping.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(ImageWarping, BrushProfiles) {
  TGenericBrush cone;  // pinch 0, feather 0, pressure 1
  EXPECT_FLOAT_EQ(cone.Weight(0, 0), 1);
  EXPECT_NEAR(cone.Weight(0.5f, 0), 0.5f, 1e-6);
  EXPECT_EQ(cone.Weight(1, 0), 0);
  EXPECT_EQ(cone.Weight(0.8f, 0.8f), 0);  // the square's corner lies outside the circle

  TGenericBrush feathered;
  feathered.SetFeather(0.12f);
  EXPECT_FLOAT_EQ(FeatherCurve(0.88f, 0.12f), 1);  // the inner 88 % is not feathered
  EXPECT_NEAR(FeatherCurve(0.94f, 0.12f), 0.5f, 1e-5);

  TGenericBrush flat;
  flat.SetPinch(1);
  EXPECT_EQ(flat.Weight(0.9f, 0), 1);
  TGenericBrush needle;
  needle.SetPinch(-1);
  EXPECT_EQ(needle.Weight(0, 0), 1);
  EXPECT_EQ(needle.Weight(0.01f, 0), 0);
  EXPECT_NEAR(PinchCurve(0.6f, 0.5f), std::sqrt(1 - 0.36f), 1e-5);  // the dome

  TGenericBrush held;
  held.SetPressure(3);
  held.SetPinch(-7);
  held.SetFeather(-1);
  EXPECT_EQ(held.Pressure(), 1);
  EXPECT_EQ(held.Pinch(), -1);
  EXPECT_EQ(held.Feather(), 0);
}

TEST(ImageWarping, ToolParameters) {
  EXPECT_EQ(WarpToolParam(TWarpTool::Flower, 0), 1);
  EXPECT_EQ(WarpToolParam(TWarpTool::Flower, 100), 17);
  EXPECT_FLOAT_EQ(WarpToolParam(TWarpTool::Zoom, 20), 0.8f);
  EXPECT_FLOAT_EQ(WarpToolParam(TWarpTool::Twirl, 20), 0.2f);
  // Zoom: the left button pulls the sources in (magnifies), the right pushes them out.
  for (TBrushToolMode mode : {btmLeft, btmRight}) {
    float r = 0.5f, theta = 1;
    ApplyWarpOperator(TWarpTool::Zoom, mode, 0.8f, r, theta);
    EXPECT_FLOAT_EQ(r, mode == btmLeft ? 0.5f - 0.06f : 0.5f + 0.06f);
    EXPECT_EQ(theta, 1);
  }
}

// A smooth picture whose content position is readable: red = x x 8.
TBitmap32 Ramp(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 8), uint8_t(y * 8), 0));
  return b;
}

TEST(ImageWarping, WarpDabsFollowHalfTheSmoothedMovement) {
  TImageWarp warp;
  warp.BrushSize = 9;
  warp.UpdateBrush();
  warp.SetSource(Ramp(30, 20));
  const TPoint start{10, 10};
  warp.MouseDownAt(start, 0);
  EXPECT_EQ(warp.LastDelta, TFixedVector{});
  const double expected[] = {-5, -7.5, -8.75};
  for (int k = 0; k < 3; ++k) {
    warp.MouseMoveAt(TPoint{start.X + 10 * (k + 1), start.Y}, 0);
    EXPECT_DOUBLE_EQ(warp.LastDelta.X / 65536.0, expected[k]) << k;
    EXPECT_EQ(warp.LastDelta.Y, 0);
    if (k == 0) {
      // Weight 1 at the brush centre (cell 4 of 9) over an empty map: the
      // content under it comes from 5 pixels to the left.
      EXPECT_EQ(warp.Map.At(20, 10).X, -5 * 65536);
      EXPECT_EQ(RedComponent(warp.View.Pixel(20, 10)), 15 * 8);
      EXPECT_EQ(warp.Src.Pixel(20, 10), Ramp(30, 20).Pixel(20, 10));  // the source never changes
    }
  }
}

TEST(ImageWarping, ScaleReversesAndResetClears) {
  TImageWarp warp;
  warp.BrushSize = 9;
  warp.UpdateBrush();
  warp.SetSource(Ramp(30, 20));
  warp.MouseDownAt({10, 10}, 0);
  warp.MouseMoveAt({20, 10}, 0);
  warp.SetRemapScale(-1);
  EXPECT_EQ(RedComponent(warp.View.Pixel(20, 10)), 25 * 8);
  warp.SetRemapScale(0);
  EXPECT_TRUE(test::SamePixels(warp.View, warp.Src));
  warp.ResetMesh();
  EXPECT_EQ(warp.Map.At(20, 10), TFixedVector{});
  EXPECT_EQ(warp.RemapScale, 1);
}

TEST(ImageWarping, BrushesAtTheEdgeAreClipped) {
  TImageWarp warp;
  warp.Tool = TWarpTool::Twirl;
  warp.BrushSize = 15;
  warp.UpdateBrush();
  warp.SetSource(Ramp(12, 9));
  warp.MouseDownAt({0, 0}, 1);
  for (int k = 0; k < 5; ++k) warp.TimerTick();  // the tool works at rest while held
  warp.MouseUp();
  warp.TimerTick();
  EXPECT_FALSE(warp.MouseDown);
  EXPECT_NE(warp.Map.At(2, 2), TFixedVector{});
}

TEST(ImageWarping, MeshFileRoundTripAndDamage) {
  test::TTempDir dir;
  TVectorMap map;
  map.SetSize(5, 3);
  map.At(1, 2) = TFixedVector{-5 * 65536 + 3, 255 * 65536 + 65535};
  map.At(4, 0) = TFixedVector{1, -1};
  const auto file = dir / "mesh.msh";
  SaveMeshFile(file, map);
  const std::string bytes = ReadFileBytes(file);
  ASSERT_EQ(bytes.size(), 32u + 15 * 8 + 8);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\2", 4));
  EXPECT_EQ(bytes.substr(4, 4), std::string("y\0f\0", 4));
  TVectorMap back;
  LoadMeshFile(file, back);
  ASSERT_EQ(back.Width(), 5);
  ASSERT_EQ(back.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.At(x, y), map.At(x, y)) << x << "," << y;

  struct TDamage {
    const char* What;
    std::string Bytes;
    const char* Message;
  };
  std::string otherId = bytes;
  otherId[4] = 'x';
  std::string upper = bytes;
  upper[4] = 'Y';  // the identifier is read without regard to case
  std::string huge = bytes;
  huge[27] = '\x7F';
  const TDamage cases[] = {
      {"another identifier", otherId, "Bad format"},
      {"too short for a header", bytes.substr(0, 12), "Bad format"},
      {"cut inside the vectors", bytes.substr(0, 32 + 40), "shorter than"},
      {"a width far beyond the file", huge, "shorter than"},
  };
  for (const auto& c : cases) {
    const auto f = dir / "bad.msh";
    WriteFileAtomic(f, c.Bytes);
    TVectorMap kept = map;
    try {
      LoadMeshFile(f, kept);
      ADD_FAILURE() << c.What << ": read";
    } catch (const EMeshFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
    }
    EXPECT_EQ(kept.At(1, 2), map.At(1, 2)) << c.What;  // nothing changed
  }
  WriteFileAtomic(dir / "upper.msh", upper);
  EXPECT_NO_THROW(LoadMeshFile(dir / "upper.msh", back));
  EXPECT_THROW(LoadMeshFile(dir / "missing.msh", back), EMeshFileError);

  EXPECT_EQ(MeshFileName("a.txt"), std::filesystem::path("a.txt.msh"));
  EXPECT_EQ(MeshFileName("a.MSH"), std::filesystem::path("a.MSH"));
}

}  // namespace
}  // namespace qtx
