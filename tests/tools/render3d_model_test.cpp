// The 3D preview without OpenGL: the object list, loading with its messages
// and colours, the camera under the mouse and its limits, the matrices of a
// frame, the cube, the two looks, and the texture's rows, size and levels.
#include "tools/render3d_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "test_support.h"
#include "tools/model_3ds_writer.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// The parent folder is made first so that a name such as "sub/Deep.3ds" can be written. The stream
// is a temporary, so the file is flushed and closed when the statement ends and a load straight
// afterwards finds all its bytes.
void WriteTextFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A one-triangle object file with the given materials (one mesh each).
std::string ObjectFile(const std::vector<std::string>& materials, uint32_t version = 3) {
  std::vector<T3dsObject> objects;
  // Each entry becomes a mesh of its own even when a material name repeats. The third vertex has z
  // = i, so the triangles of one file differ.
  for (size_t i = 0; i < materials.size(); ++i)
    objects.push_back({"Tri" + std::to_string(i), {{0, 0, 0}, {1, 0, 0}, {0, 1, float(i)}}, {{0, 1, 2}},
                       {{0, 0}, {1, 0}, {0, 1}}, materials[i]});
  return Compose3ds(objects, version);
}

std::vector<std::string> Names(const std::vector<TPreviewObject>& objects) {
  std::vector<std::string> names;
  for (const auto& o : objects) names.push_back(o.Name);
  return names;
}

// ------------------------------------------------------------ object list

TEST(Render3DObjects, ListsTheFolderFilesWithTheCubeSortedIgnoringCase) {
  test::TTempDir dir;
  // The files hold only "x", which is no object file, so the listing can go by names alone. A
  // case-sensitive sort would give A, Box1, Zed, b. The text file, the file in the subfolder and
  // the name ending in .bak must not appear.
  for (const char* name : {"b.3ds", "A.3DS", "Zed.3ds", "notes.txt", "sub/Deep.3ds", "x.3ds.bak"})
    WriteTextFile(dir / name, "x");
  const auto objects = ListPreviewObjects(dir.Path);
  EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "b", "Box1", "Zed"}));
  // Each name loads the file it was found as (the extension's case kept).
  EXPECT_EQ(objects[0].File, dir / "A.3DS");
  EXPECT_EQ(objects[1].File, dir / "b.3ds");

  // A folder that does not exist is no error: the cube is still offered.
  EXPECT_EQ(Names(ListPreviewObjects(dir / "missing")), std::vector<std::string>{"Box1"});
}

TEST(Render3DObjects, WithoutObjectFilesIndexOneSelectsNothingAndTheViewIsEmpty) {
  test::TTempDir dir;
  TRender3DModel m;
  m.Initialise(dir.Path);
  EXPECT_EQ(Names(m.Objects), std::vector<std::string>{"Box1"});
  // Initialise selects index 1, the second entry. With the cube alone there is no such entry, so
  // the selection is -1 and the name stays empty; the cube is listed but not shown until index 0
  // is chosen.
  EXPECT_EQ(m.ItemIndex, -1);
  EXPECT_EQ(m.CurrentObjectName, "");
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 0u);
  EXPECT_FALSE(m.ShowsBox());
  EXPECT_FALSE(m.RenderStopped);

  m.ComboBoxChange(0);
  EXPECT_EQ(m.CurrentObjectName, "Box1");
  EXPECT_TRUE(m.ShowsBox());
  // The cube does not come from a file, so no meshes are loaded for it; ShowsBox is what tells it
  // from an empty view.
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 0u);
}

// ------------------------------------------------------------ loading

struct Render3DLoad : ::testing::Test {
  struct TMessage {
    std::string Caption, Text;
    bool Error;
    // RenderStopped as it was at the moment of the message. It has to be copied here because the
    // flag is false again once the load returns.
    bool StoppedMeanwhile;
  };
  Render3DLoad() {
    m.OnMessage = [this](const std::string& caption, const std::string& text, bool error) {
      messages.push_back({caption, text, error, m.RenderStopped});
    };
    // A fixed seed lets a test replay the same draws with a generator of its own.
    m.FixedSeed = true;
    m.Random.Seed = 1234;
  }
  test::TTempDir dir;
  TRender3DModel m;
  std::vector<TMessage> messages;
};

TEST_F(Render3DLoad, InitialiseLoadsTheSecondEntryWithOneRandomColourPerMaterial) {
  WriteTextFile(dir / "Alpha.3ds", ObjectFile({"red"}));
  // Three meshes share two material names, so meshes and materials give different counts: 3 and 2.
  WriteTextFile(dir / "Beta.3ds", ObjectFile({"one", "two", "one"}));
  m.Initialise(dir.Path);
  ASSERT_EQ(Names(m.Objects), (std::vector<std::string>{"Alpha", "Beta", "Box1"}));
  EXPECT_EQ(m.ItemIndex, 1);
  EXPECT_EQ(m.CurrentObjectName, "Beta");
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 3u);
  ASSERT_EQ(m.PreviewModel.NumMaterials(), 2u);
  EXPECT_TRUE(messages.empty());

  // The colours are the generator's draws, four per material, in order.
  TRandomLcg r{1234};
  ASSERT_EQ(m.MaterialColours.size(), 2u);
  for (const LVertex& c : m.MaterialColours) {
    // The declarators are initialised from left to right, which fixes the order of the draws.
    // Calling NextFloat four times inside the argument list would leave that order to the
    // compiler.
    const double r0 = r.NextFloat(), r1 = r.NextFloat(), r2 = r.NextFloat(), r3 = r.NextFloat();
    EXPECT_EQ(c, MaterialColour(r0, r1, r2, r3));
  }
}

TEST_F(Render3DLoad, MessagesOfALoadComeWhileDrawingIsStopped) {
  WriteTextFile(dir / "Later.3ds", ObjectFile({"m"}, 4));
  WriteTextFile(dir / "Broken.3ds", ObjectFile({"m"}).substr(0, 40));
  // The list is set directly rather than through Initialise, which would load index 1, the broken
  // file, and report it before the test starts counting messages.
  m.Objects = ListPreviewObjects(dir.Path);  // Box1, Broken, Later

  // The file that loads comes first, so that the broken one afterwards has a mesh and a colour to
  // clear away.
  m.ComboBoxChange(2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, "Incorrect Version");
  EXPECT_EQ(messages[0].Text, "This file is from a later version of 3DS. It may not load correctly.");
  EXPECT_FALSE(messages[0].Error);
  EXPECT_TRUE(messages[0].StoppedMeanwhile);
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 1u);  // the later version still loads
  EXPECT_FALSE(m.RenderStopped);

  messages.clear();
  m.ComboBoxChange(1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, "3DS Loading Error");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // model separates the lines with carriage returns.
  EXPECT_EQ(messages[0].Text.rfind("Error While loading 3DS file!\r\rLast Processed File Segment: ", 0), 0u)
      << messages[0].Text;
  EXPECT_TRUE(messages[0].Error);
  EXPECT_TRUE(messages[0].StoppedMeanwhile);
  // The refused file leaves nothing of the previous object behind.
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 0u);
  EXPECT_TRUE(m.MaterialColours.empty());
  // The name follows the choice in the list even though its file could not be loaded.
  EXPECT_EQ(m.CurrentObjectName, "Broken");
  EXPECT_FALSE(m.RenderStopped);
}

TEST_F(Render3DLoad, DoubleClickTogglesTheSpecularLookAndReloadsWithNewColours) {
  WriteTextFile(dir / "Cone.3ds", ObjectFile({"m"}));
  m.Initialise(dir.Path);  // Box1, Cone: Cone
  ASSERT_EQ(m.CurrentObjectName, "Cone");
  const auto generation = m.ModelGeneration;
  const auto colours = m.MaterialColours;
  // A value other than the starting 40, so that a reload which also reset the camera would show.
  m.RotX = 7;

  m.DblClick();
  EXPECT_TRUE(m.SpecularOn);
  EXPECT_GT(m.ModelGeneration, generation);
  EXPECT_EQ(m.CurrentObjectName, "Cone");
  EXPECT_EQ(m.PreviewModel.NumMeshes(), 1u);
  ASSERT_EQ(m.MaterialColours.size(), 1u);
  // Even with the fixed seed, a reload must not begin again at 1234: the same four draws would
  // give the same colour.
  EXPECT_NE(m.MaterialColours, colours);
  EXPECT_EQ(m.RotX, 7);  // the camera stays

  m.DblClick();
  EXPECT_FALSE(m.SpecularOn);
}

// ------------------------------------------------------------ camera

struct TDragCase {
  const char* Object;  // "Box1" or an object file's name
  TPreviewButton Button;
  // The whole way from the point of the press, in pixels with y downwards.
  int Dx, Dy;
  float RotX, RotY, CameraDistance;
};

TEST(Render3DCamera, DragsTurnTheObjectOrMoveTheCameraWithinItsLimits) {
  // A new model starts at RotX 40, RotY 40 and distance -24. A pixel turns by half a degree or
  // moves the camera by 2. For the cube, 10 down would give -24 + 20 = -4, but with the cube's
  // offset of 19 the translation may not pass -1, so the distance stops at -20.
  const TDragCase cases[] = {
      {"Cone", TPreviewButton::Left, 0, 10, 45, 40, -24},    // 10 down: RotX + 5
      {"Cone", TPreviewButton::Left, -10, 0, 40, 35, -24},   // 10 left: RotY - 5
      {"Cone", TPreviewButton::Right, 0, 10, 40, 40, -4},    // 10 down: distance + 20
      {"Cone", TPreviewButton::Right, 0, -5, 40, 40, -34},   //
      {"Cone", TPreviewButton::Right, 0, 20, 40, 40, 0},     // an object file: translation at most 0
      {"Box1", TPreviewButton::Right, 0, 10, 40, 40, -20},   // the cube: translation at most -1
      {"Box1", TPreviewButton::Right, 0, 1, 40, 40, -22},    // within the limit
      {"Cone", TPreviewButton::Other, 30, 30, 40, 40, -24},  // the middle button does nothing
  };
  for (const TDragCase& c : cases) {
    SCOPED_TRACE(std::string(c.Object) + " " + std::to_string(c.Dx) + "," + std::to_string(c.Dy));
    TRender3DModel m;
    m.CurrentObjectName = c.Object;
    // Assigning the name loads nothing, so the offset that belongs to the object has to be brought
    // up to date by hand before dragging.
    m.UpdateDistanceOffset();
    // If the press did not take its own position, the first move of the drag would be measured
    // from (300, 300).
    m.MouseMove(300, 300);  // where the pointer was before
    m.MouseDown(c.Button, 100, 100);
    // The drag comes in two steps, which must add up to the whole. Integer division makes them
    // uneven: -5 is split into -2 and -3, and 1 into 0 and 1.
    m.MouseMove(100 + c.Dx / 2, 100 + c.Dy / 2);
    m.MouseMove(100 + c.Dx, 100 + c.Dy);
    m.MouseUp(c.Button);
    m.MouseMove(0, 0);  // released: no further change
    EXPECT_FLOAT_EQ(m.RotX, c.RotX);
    EXPECT_FLOAT_EQ(m.RotY, c.RotY);
    EXPECT_FLOAT_EQ(m.CameraDistance, c.CameraDistance);
    // Distance plus offset is the translation along z, and it is this sum that the limit applies
    // to.
    EXPECT_LE(m.CameraDistance + m.DistanceOffset, m.ShowsBox() ? -1 : 0);
  }
}

TEST(Render3DCamera, TheOffsetFollowsTheObjectShownAndResetKeepsTheObject) {
  TRender3DModel m;
  m.CurrentObjectName = "Box1";
  m.CameraDistance = -5;
  m.UpdateDistanceOffset();
  EXPECT_EQ(m.DistanceOffset, 19);
  // -5 + 19 = 14 lies beyond the cube's limit of -1, so the update also pulls the distance back,
  // to -1 - 19 = -20.
  EXPECT_EQ(m.CameraDistance, -20);

  m.CurrentObjectName = "Torus";
  m.CameraDistance = 3;
  m.UpdateDistanceOffset();
  EXPECT_EQ(m.DistanceOffset, 0);
  EXPECT_EQ(m.CameraDistance, 0);

  const auto generation = m.ModelGeneration;
  m.RotX = 1;
  m.RotY = 2;
  m.ResetCamera();
  EXPECT_EQ(m.CameraDistance, -24);
  EXPECT_EQ(m.RotX, 40);
  EXPECT_EQ(m.RotY, 40);
  // An unchanged generation shows that the reset did not read the object again.
  EXPECT_EQ(m.ModelGeneration, generation);
  EXPECT_EQ(m.CurrentObjectName, "Torus");
}

// ------------------------------------------------------------ matrices

void ExpectPoint(const std::array<float, 4>& p, float x, float y, float z) {
  // Dividing by the fourth component gives the projected position for a perspective matrix; a
  // model-view matrix leaves it at 1.
  EXPECT_NEAR(p[0] / p[3], x, 1e-5);
  EXPECT_NEAR(p[1] / p[3], y, 1e-5);
  EXPECT_NEAR(p[2] / p[3], z, 1e-5);
}

TEST(Render3DMatrices, ModelViewTranslatesThenTurnsAboutXThenY) {
  TRender3DModel m;
  m.CameraDistance = -20;
  m.DistanceOffset = 19;
  m.RotX = 0;
  m.RotY = 0;
  ExpectPoint(TransformPoint(m.ModelView(), 0, 0, 0), 0, 0, -1);
  m.RotX = 90;
  ExpectPoint(TransformPoint(m.ModelView(), 0, 1, 0), 0, 0, 0);  // y turns to +z
  m.RotX = 0;
  m.RotY = 90;
  ExpectPoint(TransformPoint(m.ModelView(), 1, 0, 0), 0, 0, -2);  // x turns to -z
  // Both: the y turn acts on the object first, then the x turn.
  m.RotX = 90;
  // The y turn takes (1, 0, 0) to (0, 0, -1), the x turn takes that to (0, 1, 0), and the
  // translation of -1 gives (0, 1, -1). In the other order the x turn would leave the point alone
  // and the result would be (0, 0, -2).
  ExpectPoint(TransformPoint(m.ModelView(), 1, 0, 0), 0, 1, -1);
}

TEST(Render3DMatrices, ProjectionSees45DegreesFromNear1ToFar300) {
  const double t = std::tan(22.5 * 3.14159265358979 / 180);
  const TMatrix4 p = PreviewProjection(200, 100);
  ExpectPoint(TransformPoint(p, 0, 0, -1), 0, 0, -1);
  ExpectPoint(TransformPoint(p, 0, 0, -300), 0, 0, 1);
  // At depth 10 the upper edge of the view is 10 * tan(22.5°), and the right edge twice that for a
  // 200 x 100 view, so this point lands in the corner (1, 1). Depth is not what is tested here:
  // the expected z comes from the same matrix, divided by 10, the fourth component at that depth.
  ExpectPoint(TransformPoint(p, float(2 * t * 10), float(t * 10), -10), 1, 1, TransformPoint(p, 0, 0, -10)[2] / 10);
  // A height of 0 counts as 1, which keeps the aspect ratio from dividing by zero.
  EXPECT_EQ(PreviewProjection(50, 0), PreviewProjection(50, 1));
}

// ------------------------------------------------------------ looks and cube

TEST(Render3DLighting, TheSpecularLookIsShinyOneSidedAndGlowing) {
  const TPreviewLighting plain = PreviewLighting(false), shiny = PreviewLighting(true);
  EXPECT_EQ(plain.Shininess, 20);
  EXPECT_TRUE(plain.TwoSided);
  EXPECT_EQ(plain.Emission, (LVertex{0, 0, 0, 0}));
  EXPECT_EQ(shiny.Shininess, 50);
  EXPECT_FALSE(shiny.TwoSided);
  EXPECT_EQ(shiny.Emission, (LVertex{1, 1, 1, 0}));
  TRender3DModel m;
  m.SpecularOn = true;
  EXPECT_EQ(m.Lighting().Shininess, 50);
}

TEST(Render3DBox, SixOutwardFacesEachWithTheWholeTexture) {
  for (const TBoxFace& f : Box1Faces()) {
    const auto& n = f.Normal;
    EXPECT_FLOAT_EQ(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 0.5f);
    // Each normal lies along one axis, so the first component that is not zero names the axis, and
    // its sign the side of the cube.
    const int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
    const float side = n[axis] > 0 ? 1.f : -1.f;
    for (const auto& c : f.Corners) {
      EXPECT_EQ(c[axis], side);  // on the face's plane of the cube
      for (float v : c) EXPECT_EQ(std::abs(v), 1.f);
    }
    // Counter-clockwise seen from outside: the corners turn about the normal.
    const auto& a = f.Corners[0];
    const auto& b = f.Corners[1];
    const auto& c = f.Corners[2];
    // u and v are two successive edges, and their cross product points towards the side from which
    // the corners run counter-clockwise. For corners (-1,-1,1), (1,-1,1), (1,1,1) it is (0, 0, 4),
    // along +z. The order matters for the one-sided look, as OpenGL by default takes
    // counter-clockwise faces as front faces.
    const std::array<float, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const std::array<float, 3> cross{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0);
    // The four corners of the texture, each once.
    std::set<std::pair<float, float>> tex;
    // The set drops repeats, so a corner used twice among the four would leave another one
    // missing.
    for (const auto& t : f.TexCoords) tex.insert({t[0], t[1]});
    EXPECT_EQ(tex, (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  }
}

TEST(Render3DColours, MaterialColoursLieInTheUnitRangeAndKeepTheirAngle) {
  EXPECT_EQ(MaterialColour(0, 0, 0, 0), (LVertex{0.5f, 0.5f, 0.5f, 0}));
  const LVertex c = MaterialColour(0.25, 0.1, 0.5, 0.9);
  // With the angle a about 1.5708, red is 0.5 + 0.5 * sin(a + 0.3), about 0.978, and blue about
  // 0.048. The offsets 0.3 and 2.7 are three times the second and fourth draws. The last component
  // holds the angle itself, not an opacity, and can exceed 1.
  const double a = 0.25 * 6.283184;
  EXPECT_FLOAT_EQ(c[0], float(0.5 + 0.5 * std::sin(a + 0.3)));
  EXPECT_FLOAT_EQ(c[2], float(0.5 + 0.5 * std::sin(a + 2.7)));
  EXPECT_FLOAT_EQ(c[3], float(a));
}

// ------------------------------------------------------------ texture

TEST(Render3DTexture, SidesGoToTheNearestPowerOfTwoThenHalveToFit) {
  // A value halfway between two powers goes up: 3 to 4, 96 to 128, 384 to 512. Zero and negative
  // sizes give 0, and 1 << 30 is the largest power of two a 32-bit int can hold.
  const struct {
    int In, Out;
  } powers[] = {{0, 0}, {-3, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {7, 8}, {80, 64}, {96, 128},
                {100, 128}, {256, 256}, {383, 256}, {384, 512}, {70000, 65536}, {1 << 30, 1 << 30}};
  for (const auto& p : powers) EXPECT_EQ(NearestPowerOfTwo(p.In), p.Out) << p.In;

  // Both sides are rounded first and then halved together until they fit, but never below 1. So
  // 3000 x 10 becomes 2048 x 8 and then 1024 x 4, while 100 x 3 goes through 128 x 4, 64 x 2 and
  // 32 x 1 to 16 x 1. A side of 0 makes the whole size 0 x 0.
  const struct {
    int W, H, Max;
    TTextureSize Size;
  } sizes[] = {
      {512, 384, 4096, {512, 512}}, {3000, 10, 1024, {1024, 4}}, {100, 3, 16, {16, 1}},
      {5000, 5000, 2048, {2048, 2048}}, {70000, 2, 16384, {16384, 1}}, {0, 5, 64, {0, 0}},
  };
  for (const auto& s : sizes) {
    const TTextureSize got = MipmapBaseSize(s.W, s.H, s.Max);
    EXPECT_EQ(got, s.Size) << s.W << "x" << s.H << " max " << s.Max << ": " << got.Width << "x" << got.Height;
  }
}

TEST(Render3DTexture, RowsGoBottomFirstAsRgbaWithFullAlpha) {
  TBitmap32 b(2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) b.SetPixel(x, y, Color32(uint8_t(10 * y + x), uint8_t(100 + y), uint8_t(200 + x), 7));
  const std::vector<uint8_t> rgba = BitmapTextureBuffer(b);
  ASSERT_EQ(rgba.size(), 2u * 3 * 4);
  for (int i = 0; i < 3; ++i)
    for (int x = 0; x < 2; ++x) {
      const uint8_t* p = &rgba[(size_t(i) * 2 + x) * 4];
      // Row i of the buffer is image row 2 - i, so the first red byte is 20, from row 2. This is
      // the order OpenGL expects, with the lowest row first. The source's alpha of 7 must not come
      // through.
      const int y = 2 - i;
      EXPECT_EQ(p[0], 10 * y + x);
      EXPECT_EQ(p[1], 100 + y);
      EXPECT_EQ(p[2], 200 + x);
      EXPECT_EQ(p[3], 255);
    }
}

TEST(Render3DTexture, LevelsRunFromTheBaseSizeDownToOnePixel) {
  // A power-of-two image is its own level 0; the next levels average.
  TBitmap32 b(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 40), uint8_t(y * 100), 50));
  auto levels = BuildTextureLevels(b, 4096);
  // The levels are 4x2, 2x1 and 1x1: a side that has reached 1 stays there while the other goes on
  // halving.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].Rgba, BitmapTextureBuffer(b));
  EXPECT_EQ(levels[1].Width, 2);
  EXPECT_EQ(levels[1].Height, 1);
  EXPECT_EQ(levels[1].Rgba[0], 20);  // red of x 0 and 1
  EXPECT_EQ(levels[1].Rgba[1], 50);  // green of rows 0 and 1
  EXPECT_EQ(levels[2].Width * levels[2].Height, 1);
  // The reds 0, 40, 80, 120 average to 20 and 100 in the level before, and these to 60.
  EXPECT_EQ(levels[2].Rgba[0], 60);
  EXPECT_EQ(levels[2].Rgba[3], 255);

  // Any other size is resampled to the base size; a plain colour stays plain.
  TBitmap32 plain(5, 7);
  plain.Clear(Color32(30, 140, 220));
  levels = BuildTextureLevels(plain, 4096);
  ASSERT_EQ(levels.size(), 4u);  // 4x8, 2x4, 1x2, 1x1
  EXPECT_EQ(levels[0].Width, 4);
  EXPECT_EQ(levels[0].Height, 8);
  // Neither resampling nor averaging may shift a uniform colour by even one step, at any level.
  for (const TTextureLevel& l : levels) {
    ASSERT_EQ(l.Rgba.size(), size_t(l.Width) * l.Height * 4);
    for (size_t i = 0; i < l.Rgba.size(); i += 4) {
      EXPECT_EQ(l.Rgba[i], 30);
      EXPECT_EQ(l.Rgba[i + 1], 140);
      EXPECT_EQ(l.Rgba[i + 2], 220);
      EXPECT_EQ(l.Rgba[i + 3], 255);
    }
  }
  // An empty bitmap gives no levels at all, rather than one of size zero.
  EXPECT_TRUE(BuildTextureLevels(TBitmap32(), 4096).empty());
}

TEST(Render3DTexture, EachNewImageIsCountedAndKeptAsACopy) {
  TRender3DModel m;
  TBitmap32 b(3, 3);
  b.Clear(Color32(1, 2, 3));
  m.SetPreviewTexture(b);
  b.SetSize(10, 10);  // the caller shrinks its composite afterwards
  EXPECT_EQ(m.TextureGeneration, 1u);
  // Still the old size and colour: had the model only referred to the caller's bitmap, resizing
  // that would have changed it here too.
  EXPECT_EQ(m.TextureSource.Width(), 3);
  EXPECT_EQ(m.TextureSource.Pixel(1, 1), Color32(1, 2, 3));
  m.SetPreviewTexture(b);
  EXPECT_EQ(m.TextureGeneration, 2u);
}

}  // namespace
}  // namespace qtx
