/*
 * Holds the state and the computed data behind an OpenGL preview of 3DS objects: the object list,
 * camera, material colours, matrices and texture levels. Choosing an entry runs LoadPreviewObject,
 * which empties PreviewModel, reads the file into it and draws a new colour for each material.
 * Mouse drags change the angles and the distance that ModelView combines. Matrices are
 * column-major, element col * 4 + row, as OpenGL takes them. ModelGeneration and TextureGeneration
 * rise with each load and each new texture, so data derived from an older state can be recognised.
 */
#include "tools/render3d_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gr32/resampler.h"
#include "os/folder_scanner.h"
#include "progress/progress.h"
#include "services/translated_text.h"

namespace qtx {
namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

TPreviewLighting PreviewLighting(bool specularOn) {
  TPreviewLighting l;
  if (specularOn) {
    l.Shininess = 50;
    l.TwoSided = false;
    l.Emission = {1, 1, 1, 0};
  }
  return l;
}

// The corners of each face run counter-clockwise seen from outside, which culling and one-sided
// lighting depend on; keep that order when editing. The leading vector points outward and is half
// a unit long.
const std::array<TBoxFace, 6>& Box1Faces() {
  static const std::array<TBoxFace, 6> faces{{
      // front
      {{0, 0, 0.5f}, {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      // back
      {{0, 0, -0.5f}, {{{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}}, {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
      // top
      {{0, 0.5f, 0}, {{{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}}, {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}}},
      // bottom
      {{0, -0.5f, 0}, {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}}, {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}}},
      // right
      {{0.5f, 0, 0}, {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}}, {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
      // left
      {{-0.5f, 0, 0}, {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
  }};
  return faces;
}

// Three sine waves share the phase a and are shifted by 3 * r1 to 3 * r3, which keeps the first
// three values within 0 to 1: r0 = 0.25 with r1 = 0 gives 1 for the first. The fourth value is the
// phase itself, up to about 6.28.
LVertex MaterialColour(double r0, double r1, double r2, double r3) {
  const double a = r0 * 6.283184;
  return {float(0.5 + 0.5 * std::sin(a + 3 * r1)), float(0.5 + 0.5 * std::sin(a + 3 * r2)),
          float(0.5 + 0.5 * std::sin(a + 3 * r3)), float(a)};
}

TMatrix4 PerspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar) {
  // Dividing by 360 instead of 180 turns the full angle into half of it in radians.
  const double f = 1.0 / std::tan(fovyDegrees * kPi / 360.0);
  TMatrix4 m{};
  m[0] = float(f / aspect);
  m[5] = float(f);
  m[10] = float((zFar + zNear) / (zNear - zFar));
  // Makes w equal to -z, so that after the division by w the near plane lands at depth -1 and the
  // far plane at 1.
  m[11] = -1;
  m[14] = float(2 * zFar * zNear / (zNear - zFar));
  return m;
}

TMatrix4 PreviewProjection(int width, int height) {
  // A view collapsed to no height would otherwise divide by zero.
  if (height == 0) height = 1;
  return PerspectiveMatrix(45, double(width) / double(height), 1, 300);
}

// The result is homogeneous: the caller still has to divide by the fourth value after a
// perspective matrix.
std::array<float, 4> TransformPoint(const TMatrix4& m, float x, float y, float z) {
  std::array<float, 4> r{};
  for (int row = 0; row < 4; ++row) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  return r;
}

namespace {

// The product applies b to a point first, then a.
TMatrix4 Multiply(const TMatrix4& a, const TMatrix4& b) {
  TMatrix4 r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = s;
    }
  return r;
}

TMatrix4 Identity() {
  TMatrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

// glRotatef about the x or the y axis.
TMatrix4 RotationX(double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  TMatrix4 m = Identity();
  // Column 1 becomes (0, c, s), so 90 degrees takes +y to +z.
  m[5] = float(c);
  m[6] = float(s);
  m[9] = float(-s);
  m[10] = float(c);
  return m;
}

TMatrix4 RotationY(double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  TMatrix4 m = Identity();
  // Column 0 becomes (c, 0, -s), so 90 degrees takes +x to -z.
  m[0] = float(c);
  m[2] = float(-s);
  m[8] = float(s);
  m[10] = float(c);
  return m;
}

// 2 x 2 box averaging of one level into the next (a side of 1 stays 1).
TTextureLevel HalveLevel(const TTextureLevel& src) {
  TTextureLevel dst;
  dst.Width = std::max(1, src.Width / 2);
  dst.Height = std::max(1, src.Height / 2);
  dst.Rgba.resize(size_t(dst.Width) * dst.Height * 4);
  // A side of 1 has no second texel to read. Longer sides are powers of two here, as
  // MipmapBaseSize yields them, so halving drops no row or column.
  const int sx = src.Width > 1 ? 2 : 1, sy = src.Height > 1 ? 2 : 1;
  for (int y = 0; y < dst.Height; ++y)
    for (int x = 0; x < dst.Width; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int j = 0; j < sy; ++j)
          for (int i = 0; i < sx; ++i)
            sum += src.Rgba[(size_t(y * sy + j) * src.Width + size_t(x * sx + i)) * 4 + c];
        const int n = sx * sy;
        // Adding n / 2 rounds to nearest, halves upward: a sum of 2 over 4 texels gives 1, not 0.
        dst.Rgba[(size_t(y) * dst.Width + x) * 4 + c] = uint8_t((sum + n / 2) / n);
      }
  return dst;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  // The casts matter: std::tolower is undefined for negative char values, which bytes above 127
  // can be.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

int NearestPowerOfTwo(int value) {
  if (value < 1) return 0;
  // The leading two bits decide: "11" rounds up, "10" down.
  int power = 1;
  // Shifts until two bits are left: 11 goes 5, 2 with power 4 and gives 8, while 12 goes 6, 3 and
  // gives 16.
  unsigned v = unsigned(value);
  while (v > 3) {
    v >>= 1;
    power <<= 1;
  }
  if (v == 3) return power * 4;
  return v == 2 ? power * 2 : power;
}

TTextureSize MipmapBaseSize(int width, int height, int maxTextureSize) {
  if (width < 1 || height < 1) return {};
  // Above 2^30 a side cannot double; such bitmaps do not exist here.
  TTextureSize s{NearestPowerOfTwo(std::min(width, 1 << 30)), NearestPowerOfTwo(std::min(height, 1 << 30))};
  const int limit = std::max(1, maxTextureSize);
  // Both sides halve together, which keeps their ratio until one reaches 1: 1000 x 300 becomes
  // 1024 x 256, then 512 x 128 under a limit of 512.
  while ((s.Width > limit || s.Height > limit) && (s.Width > 1 || s.Height > 1)) {
    s.Width = std::max(1, s.Width / 2);
    s.Height = std::max(1, s.Height / 2);
  }
  return s;
}

std::vector<uint8_t> BitmapTextureBuffer(const TBitmap32& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint8_t> buffer(size_t(w) * size_t(h) * 4);
  for (int i = 0; i < h; ++i) {
    // OpenGL expects the bottom row first, so the rows are read from last to first.
    const TColor32* row = bitmap.ScanLine(h - 1 - i);
    uint8_t* out = buffer.data() + size_t(i) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, out += 4) {
      out[0] = RedComponent(row[x]);
      out[1] = GreenComponent(row[x]);
      out[2] = BlueComponent(row[x]);
      // The bitmap's own alpha is dropped, and the texture is opaque throughout.
      out[3] = 255;
    }
  }
  return buffer;
}

std::vector<TTextureLevel> BuildTextureLevels(const TBitmap32& bitmap, int maxTextureSize) {
  std::vector<TTextureLevel> levels;
  const TTextureSize size = MipmapBaseSize(bitmap.Width(), bitmap.Height(), maxTextureSize);
  if (size.Width == 0) return levels;
  TTextureLevel base;
  base.Width = size.Width;
  base.Height = size.Height;
  if (size.Width == bitmap.Width() && size.Height == bitmap.Height()) {
    base.Rgba = BitmapTextureBuffer(bitmap);
  } else {
    TBitmap32 source;
    // Resampling settings are changed on a copy, as the caller's bitmap is const.
    source.Assign(bitmap);
    source.Resampler = TDraftResampler();
    source.DrawMode = dmOpaque;
    TBitmap32 scaled(size.Width, size.Height);
    scaled.Draw(scaled.BoundsRect(), source.BoundsRect(), source);
    base.Rgba = BitmapTextureBuffer(scaled);
  }
  // The chain has to reach 1 x 1 for OpenGL to count the mipmaps as complete: 8 x 2 is followed by
  // 4 x 1, 2 x 1 and 1 x 1.
  levels.push_back(std::move(base));
  while (levels.back().Width > 1 || levels.back().Height > 1) levels.push_back(HalveLevel(levels.back()));
  return levels;
}

std::vector<TPreviewObject> ListPreviewObjects(const std::filesystem::path& folder) {
  std::vector<TPreviewObject> objects;
  TScruteDossier scan;
  scan.SetDossier(folder.string());
  scan.SetFiltre("*.3ds");
  scan.SetSousDossier(false);
  scan.SetMaxPenetration(0);
  scan.OnFichier = [&objects](TScruteDossier& sender, const std::string& name) {
    if (sender.GetPenetration() != 0) return;
    const std::filesystem::path file(name);
    objects.push_back({file.stem().string(), file});
  };
  if (!folder.empty()) scan.execute();
  // Added whether or not such a file exists, so the list is never empty, even without a folder.
  objects.push_back({kBox1Name, folder.empty() ? std::filesystem::path() : folder / (std::string(kBox1Name) + ".3ds")});
  std::stable_sort(objects.begin(), objects.end(),
                   [](const TPreviewObject& a, const TPreviewObject& b) { return LessNoCase(a.Name, b.Name); });
  return objects;
}

std::string ShownObjectName(const std::string& name) { return TranslatedText("S3DObject" + name, name); }

void TRender3DModel::Initialise(const std::filesystem::path& folder) {
  Objects = ListPreviewObjects(folder);
  ResetCamera();
  // Needs Objects filled first, as the index is checked against it; with a single entry, index 1
  // selects nothing.
  ComboBoxChange(1);
}

std::string TRender3DModel::ComboText() const {
  return ItemIndex >= 0 && size_t(ItemIndex) < Objects.size() ? Objects[size_t(ItemIndex)].Name : std::string();
}

void TRender3DModel::ComboBoxChange(int index) {
  // An index out of range becomes -1, and the load that follows then just empties the model.
  ItemIndex = index >= 0 && size_t(index) < Objects.size() ? index : -1;
  LoadPreviewObject();
}

void TRender3DModel::LoadPreviewObject() {
  // Stays set while the model and its colours are out of step, and is taken back only once both
  // are complete.
  RenderStopped = true;
  Clear3DS(PreviewModel);
  if (ItemIndex >= 0) {
    const std::filesystem::path& file = Objects[size_t(ItemIndex)].File;
    // A missing file leaves the report empty, so it shows no message and just an empty model.
    T3dsLoadReport report;
    // What the user does meanwhile waits for the load, and stops it: the
    // preview then shows no object.
    TBusyScope busy;
    try {
      if (!file.empty()) Load3DSFile(PreviewModel, file, &report);
    } catch (const EAbort&) {
      Clear3DS(PreviewModel);
    }
    if (OnMessage) {
      if (report.VersionWarning) OnMessage(k3dsVersionWarningCaption, k3dsVersionWarningText, false);
      if (!report.ErrorText.empty()) OnMessage(k3dsLoadErrorCaption, report.ErrorText, true);
    }
  }
  // Counts up even when nothing was loaded, because the model was emptied all the same.
  ++ModelGeneration;
  if (!FixedSeed) Random.Seed = ClockSeed();
  MaterialColours.clear();
  for (size_t k = 0; k < PreviewModel.NumMaterials(); ++k) {
    // Separate variables fix the order of the draws; as call arguments their order would be
    // unspecified, and a fixed seed could give other colours.
    const double r0 = Random.NextFloat(), r1 = Random.NextFloat(), r2 = Random.NextFloat(), r3 = Random.NextFloat();
    MaterialColours.push_back(MaterialColour(r0, r1, r2, r3));
  }
  RenderStopped = false;
  CurrentObjectName = ComboText();
}

void TRender3DModel::ResetCamera() {
  CameraDistance = -24;
  RotX = 40;
  RotY = 40;
}

void TRender3DModel::UpdateDistanceOffset() {
  // Brings the box nearer: at the reset distance of -24 it stands at -24 + 19 = -5.
  DistanceOffset = ShowsBox() ? 19 : 0;
  ClampCamera();
}

void TRender3DModel::ClampCamera() {
  if (DistanceOffset == 0) {
    if (CameraDistance > 0) CameraDistance = 0;
  } else if (CameraDistance > -DistanceOffset) {
    // The sum of distance and offset must not go above 0, or the object's origin would pass behind
    // the eye. With offset 19, a distance of -18 is set back to -20, which puts the origin at -1.
    CameraDistance = -1 - DistanceOffset;
  }
}

void TRender3DModel::MouseDown(TPreviewButton button, int x, int y) {
  if (button == TPreviewButton::Left) RotateDrag = true;
  if (button == TPreviewButton::Right) CameraDrag = true;
  // The drag starts where the button went down, even when no move came first.
  PrevX = LastX = x;
  PrevY = LastY = y;
}

void TRender3DModel::MouseMove(int x, int y) {
  // The position is followed without a button too. A rotation takes half a degree per pixel, a
  // camera drag 2 units per pixel, and both apply while both buttons are down.
  PrevX = LastX;
  PrevY = LastY;
  LastX = x;
  LastY = y;
  if (RotateDrag) {
    RotX += float(LastY - PrevY) / 2;
    RotY += float(LastX - PrevX) / 2;
  }
  if (CameraDrag) {
    CameraDistance += float(LastY - PrevY) * 2;
    ClampCamera();
  }
}

void TRender3DModel::MouseUp(TPreviewButton button) {
  if (button == TPreviewButton::Left) RotateDrag = false;
  if (button == TPreviewButton::Right) CameraDrag = false;
}

void TRender3DModel::DblClick() {
  SpecularOn = !SpecularOn;
  // The reload also draws new material colours.
  LoadPreviewObject();
}

TMatrix4 TRender3DModel::ModelView() const {
  TMatrix4 m = Identity();
  m[14] = CameraDistance + DistanceOffset;
  // Points turn about y first, then about x, then move along z, so a vertical drag tilts about the
  // screen's horizontal axis whatever RotY is.
  return Multiply(Multiply(m, RotationX(RotX)), RotationY(RotY));
}

void TRender3DModel::SetPreviewTexture(const TBitmap32& bitmap) {
  TextureSource.Assign(bitmap);
  ++TextureGeneration;
}

}  // namespace qtx
