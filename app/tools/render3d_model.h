// The 3D preview's state without its OpenGL side: the list of objects, the
// model shown with its random material colours, the camera and its mouse
// handling, the lighting of the plain and the specular look, the matrices of
// a frame, the textured cube "Box1" and the preparation of the document's
// image as a texture (rows, size and mipmap levels as they are uploaded).
//
// The OpenGL widget (tools/forms/render3d_form.h) draws what this model holds;
// everything here runs and is tested without a GL context.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "tools/model_3ds.h"

namespace qtx {

// Four floats: a colour with alpha (or, for the material colours, R, G, B and
// the random base angle), a light position or a material vector.
using LVertex = std::array<float, 4>;
// A 4 x 4 matrix in OpenGL's order (column after column).
using TMatrix4 = std::array<float, 16>;

// The built-in object: a textured cube drawn instead of an object file.
constexpr const char* kBox1Name = "Box1";
// The folder of the object files, beside the program.
constexpr const char* kObjectsFolderName = "Objects";

// The fixed light and material vectors. The light sits at the eye: its
// position is set while the model view is still the identity.
constexpr LVertex kMaterialAmbient{0.35f, 0.35f, 0.35f, 1.0f};
constexpr LVertex kMaterialSpecular{1.0f, 1.0f, 1.0f, 1.0f};
constexpr LVertex kLight0Ambient{0.5f, 0.5f, 0.5f, 1.0f};
constexpr LVertex kLight0Specular{0.5f, 0.5f, 1.0f, 1.0f};
constexpr LVertex kLight0Position{0.0f, 0.0f, 0.0f, 1.0f};

// The material settings that differ between the plain and the specular look.
struct TPreviewLighting {
  float Shininess = 20;
  bool TwoSided = true;  // two-sided lighting
  LVertex Emission{0, 0, 0, 0};
};
TPreviewLighting PreviewLighting(bool specularOn);

// One face of the cube: its normal and four corners with texture coordinates.
struct TBoxFace {
  std::array<float, 3> Normal;
  std::array<std::array<float, 3>, 4> Corners;
  std::array<std::array<float, 2>, 4> TexCoords;
};
// The cube from (-1, -1, -1) to (1, 1, 1): front, back, top, bottom, right,
// left, each with the whole texture and an outward normal of length 0.5.
const std::array<TBoxFace, 6>& Box1Faces();

// A material colour from four random numbers in [0, 1): base angle
// a = r0 x 6.283184, then each of R, G, B is 0.5 + 0.5 sin(a + 3 r) with its
// own r; the fourth element keeps the angle.
LVertex MaterialColour(double r0, double r1, double r2, double r3);

// gluPerspective's matrix, and the preview's projection for a view of
// width x height pixels (45 degrees, near 1, far 300; a height of 0 counts as 1).
TMatrix4 PerspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar);
TMatrix4 PreviewProjection(int width, int height);
// m applied to the point (x, y, z, 1): the four components.
std::array<float, 4> TransformPoint(const TMatrix4& m, float x, float y, float z);

// --- the texture of the document's image ---

// The size a mipmapped texture is built at: each side becomes the nearest
// power of two (a side of the form 1.5 x 2^k or more rounds up, one below
// rounds down: 3 -> 4, 5 -> 4, 6 -> 8, 80 -> 64, 96 -> 128), then both sides
// are halved together until neither exceeds maxTextureSize. Sides below 1
// give 0 x 0 (no texture).
struct TTextureSize {
  int Width = 0, Height = 0;
  friend bool operator==(const TTextureSize&, const TTextureSize&) = default;
};
int NearestPowerOfTwo(int value);
TTextureSize MipmapBaseSize(int width, int height, int maxTextureSize);

// The bitmap as an RGBA byte buffer, bottom row first (row i of the buffer is
// the bitmap's row height - 1 - i), alpha 255.
std::vector<uint8_t> BitmapTextureBuffer(const TBitmap32& bitmap);

// The levels of a mipmapped texture: level 0 at MipmapBaseSize (the image
// resampled there by box averaging where it shrinks and linear reading where
// it grows), each next level half the previous one's sides (at least 1, each
// pixel the mean of the 2 x 2 pixels it covers), down to 1 x 1.
struct TTextureLevel {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // Width x Height x 4 bytes, bottom row first
};
std::vector<TTextureLevel> BuildTextureLevels(const TBitmap32& bitmap, int maxTextureSize);

// --- the object list ---

// The names of the object files ("*.3ds", letter case ignored) directly in
// folder, without folder or extension, with "Box1" added, sorted with letter
// case ignored. A missing folder gives only "Box1".
struct TPreviewObject {
  std::string Name;
  std::filesystem::path File;  // empty for "Box1" unless a file of that name exists
};
std::vector<TPreviewObject> ListPreviewObjects(const std::filesystem::path& folder);
// The name the object list shows for an object: the language table's text of
// "S3DObject" and its name (the program's own objects have one), else its
// name as it is.
std::string ShownObjectName(const std::string& name);

// --- the preview ---

enum class TPreviewButton { Left, Right, Other };

class TRender3DModel {
 public:
  // The object list and the chosen entry (-1: none, as in an empty combo box).
  std::vector<TPreviewObject> Objects;
  int ItemIndex = -1;

  File3ds PreviewModel;
  std::vector<LVertex> MaterialColours;
  // The combo box text at the end of the last load ("" when none was chosen).
  std::string CurrentObjectName;
  // Counts the loads, so the drawing side knows when to rebuild its lists.
  uint64_t ModelGeneration = 0;

  // The camera (degrees and distances along the view axis).
  float RotX = 40, RotY = 40, CameraDistance = -24, DistanceOffset = 0;
  // The mouse: which button drags, and the last and previous positions.
  bool RotateDrag = false, CameraDrag = false;
  int LastX = 0, LastY = 0, PrevX = 0, PrevY = 0;

  bool SpecularOn = false;
  // Drawing is suspended while an object loads and after a drawing error.
  bool RenderStopped = false;

  // The document's image for the texture (kept until the next one arrives, so
  // a new GL context can build it again) and a count of the changes.
  TBitmap32 TextureSource;
  uint64_t TextureGeneration = 0;

  // Messages of a load (caption, text with "\r" line breaks, error or warning);
  // called while RenderStopped is still set.
  std::function<void(const std::string& caption, const std::string& text, bool error)> OnMessage;

  // Lists the objects of folder and selects index 1 (or nothing when the list
  // is shorter), then loads it.
  void Initialise(const std::filesystem::path& folder);
  // The text of the chosen entry ("" when none).
  std::string ComboText() const;
  // Chooses entry index (out of range: none) and loads it.
  void ComboBoxChange(int index);
  // Loads the chosen entry's object file (a missing one leaves the model
  // empty) with new random colours; "Box1" draws the cube.
  void LoadPreviewObject();

  // Distance -24, rotations 40 and 40; the object stays.
  void ResetCamera();
  bool ShowsBox() const { return CurrentObjectName == kBox1Name; }
  // The distance offset of the object shown (19 for the cube, else 0) and the
  // camera clamped to it: the translation CameraDistance + DistanceOffset
  // never exceeds 0 for an object file and -1 for the cube.
  void UpdateDistanceOffset();
  void ClampCamera();

  void MouseDown(TPreviewButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(TPreviewButton button);
  // Toggles the specular look and reloads the object (new colours included).
  void DblClick();

  TPreviewLighting Lighting() const { return PreviewLighting(SpecularOn); }
  // The model view of a frame: translation along z by CameraDistance +
  // DistanceOffset, then RotX about x and RotY about y.
  TMatrix4 ModelView() const;

  void SetPreviewTexture(const TBitmap32& bitmap);

  // The generator of the material colours; each load seeds it from the clock
  // unless FixedSeed is set (tests).
  TRandomLcg Random;
  bool FixedSeed = false;
};

}  // namespace qtx
