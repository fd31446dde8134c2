/*
 * Distorts a picture with brush dabs that build up a map of displacements, one 16.16 fixed-point
 * vector per pixel. A tool's effect is computed once into a brush of vectors for each mouse
 * button; mouse moves and timer ticks then combine that brush with the map and redraw the touched
 * part of View from the unchanged Src. Changes to the tool or its settings therefore take effect
 * only after the brushes are computed again, and a new size needs UpdateBrush. The map can also be
 * loaded from and saved to a mesh file.
 */
#include "tools/image_warping.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {

// ---------------------------------------------------------------- brush

float PinchCurve(float d, float p) {
  // The pinch p shapes the fall-off from the centre. At d 0.25 the weight is 0.75 for p 0 (a
  // cone), about 0.97 for p 0.5 (a dome) and 0.25 for p -0.5 (a spike). The two extremes are
  // answered separately, since the exponents below would divide by zero.
  if (d <= -1 || d >= 1) return 0;
  if (p == 1) return 1;
  if (p == -1) return Round(double(d) * 65536) == 0 ? 1.0f : 0.0f;
  const float e = p > 0 ? 1 / (1 - p) : p + 1;
  return std::pow(std::fabs(1 - std::fabs(std::pow(d, e))), 1 / e);
}

float FeatherCurve(float d, float f) {
  // Zero feather means a hard edge and must not reach the division. With f 0.5 the weight is 1 up
  // to d 0.5 and has dropped to 0.5 at d 0.75.
  if (f <= 0) return 1;
  return std::clamp((1 - d) / f, 0.0f, 1.0f);
}

void TGenericBrush::SetPressure(float v) { FPressure = std::clamp(v, 0.0f, 1.0f); }
void TGenericBrush::SetPinch(float v) { FPinch = std::clamp(v, -1.0f, 1.0f); }
void TGenericBrush::SetFeather(float v) { FFeather = std::clamp(v, 0.0f, 1.0f); }

float TGenericBrush::Weight(float X, float Y) const {
  // Corners of the square brush lie beyond distance 1, where the pinch curve is 0, so the dab is
  // round.
  const float d = std::sqrt(X * X + Y * Y);
  const float w = PinchCurve(d, FPinch) * FeatherCurve(d, FFeather) * FPressure;
  return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}

float WarpToolParam(TWarpTool tool, int paramBar) {
  switch (tool) {
    case TWarpTool::Zoom: return 1 - paramBar / 100.0f;
    // A whole number makes sin(theta * q) zero at both ends of atan2's range, so the shape has no
    // jump there. A bar value of 50 gives 9.
    case TWarpTool::Flower: return static_cast<float>(Round(paramBar / 100.0 * 16 + 1));
    default: return paramBar / 100.0f;
  }
}

void ApplyWarpOperator(TWarpTool tool, TBrushToolMode mode, float q, float& r, float& theta) {
  const bool left = mode == btmLeft;
  switch (tool) {
    case TWarpTool::Zoom: {
      // The new r is where the cell reads from, so the left button pulls the reading point inwards
      // and the right pushes it outwards. With q 1 the step is a tenth of r, with q 0 a constant
      // 0.1.
      const float step = 0.1f * (1 - (1 - r) * q);
      r = left ? r - step : r + step;
      break;
    }
    case TWarpTool::Twirl:
      theta = left ? theta + q : theta - q;
      break;
    case TWarpTool::Flower: {
      const float s = std::sin(theta * q);
      // Negative lobes put the left button's reading point on the opposite side of the centre; for
      // the right button they are cut to the centre itself.
      r = left ? r * s : r * std::max(s, 0.0f);
      break;
    }
    case TWarpTool::Warp:
      break;
  }
}

namespace {

// Saturates at the ends of the 32-bit range, where a plain cast would wrap a large displacement to
// the opposite sign.
TFixed ToFixed(int64_t v) { return TFixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Position across a brush of n cells, -1 at the first and 1 at the last.
float Across(int i, int n) { return n > 1 ? i * 2.0f / float(n - 1) - 1 : 0.0f; }

}  // namespace

void PrecalcBrush(TVectorMap& brush, TWarpTool tool, TBrushToolMode mode, float q, const TGenericBrush& weights) {
  const int W = brush.Width(), H = brush.Height();
  for (int row = 0; row < H; ++row) {
    for (int col = 0; col < W; ++col) {
      const float x = Across(col, W), y = Across(row, H);
      const float w = weights.Weight(x, y);
      TFixedVector& cell = brush.At(col, row);
      if (tool == TWarpTool::Warp) {
        // A warp depends on the drag, which is not known yet, so the cell holds the bare weight
        // and DrawMappedBrush multiplies it by the movement.
        cell.X = cell.Y = Fixed(w);
        continue;
      }
      float r = std::sqrt(x * x + y * y), theta = std::atan2(y, x);
      ApplyWarpOperator(tool, mode, q, r, theta);
      const float x2 = r * std::cos(theta), y2 = r * std::sin(theta);
      // Converts the new position back to cells and keeps the distance from the old one. In a
      // 21-wide brush, column 15 of the middle row has x 0.5; a left zoom with q 1 moves it to
      // 0.45, which is column 14.5, so the cell holds -0.5 pixel times the weight.
      cell.X = Fixed(((x2 + 1) * (W - 1) * 0.5 - col) * w);
      cell.Y = Fixed(((y2 + 1) * (H - 1) * 0.5 - row) * w);
    }
  }
}

// ---------------------------------------------------------------- mesh file

namespace {

constexpr char kMeshId[] = "yfqLhseM";
constexpr size_t kMeshHeader = 32;
// Far beyond any picture the program opens; a size field above it is damage.
constexpr uint32_t kMeshSideLimit = 1u << 16;

// Lowest byte first; the caller must make sure that four bytes exist from `at`.
uint32_t ReadU32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

void PutU32(std::string& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(char((v >> (8 * k)) & 0xFF));
}

}  // namespace

// The cells are read into a separate map that replaces the caller's only at the very end, so a
// failed load leaves the current mesh as it was.
void LoadMeshFile(const std::filesystem::path& file, TVectorMap& map, int64_t memoryBudget) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw EMeshFileError("File not found!");
  std::string b;
  try {
    const TReadFile in(file);
    // The identifier is checked before the rest of the file is read.
    const std::string head = in.Read(0, kMeshHeader);
    // The identifier fills bytes 4 to 19, each character followed by a zero byte, so 20 bytes are
    // enough to check it.
    bool idOk = head.size() >= 20;
    for (size_t i = 0; idOk && i < 8; ++i) {
      const unsigned lo = uint8_t(head[4 + 2 * i]), hi = uint8_t(head[5 + 2 * i]);
      idOk = hi == 0 && std::tolower(int(lo)) == std::tolower(int(uint8_t(kMeshId[i])));
    }
    if (!idOk) throw EMeshFileError("Bad format - Photoshop .msh expected!");
    b = ReadFileBytes(in, PictureFileLimit(memoryBudget));
  } catch (const EFileError& e) {
    throw EMeshFileError(e.what());
  } catch (const std::bad_alloc&) {
    throw EMeshFileError("\"" + file.string() + "\" is too large to be held in memory");
  }
  // A file shorter than the header gets size 0 and is refused by the first test, before the
  // subtraction below could wrap. Dividing avoids an overflowing product and rounds down: a 100 x
  // 100 mesh needs 80000 bytes, and 79999 give 9999 cells, 99 rows, too few.
  const uint32_t W = b.size() >= kMeshHeader ? ReadU32(b, 24) : 0, H = b.size() >= kMeshHeader ? ReadU32(b, 28) : 0;
  if (W == 0 || H == 0 || W > kMeshSideLimit || H > kMeshSideLimit ||
      (b.size() - kMeshHeader) / 8 / W < H)
    throw EMeshFileError("The mesh file " + file.filename().string() +
                         " is damaged: it is shorter than the mesh its header announces.");
  TVectorMap read;
  try {
    read.SetSize(int(W), int(H));
  } catch (const std::bad_alloc&) {
    throw EMeshFileError("\"" + file.string() + "\" is too large to be held in memory");
  }
  const char* p = b.data() + kMeshHeader;
  for (uint32_t y = 0; y < H; ++y) {
    TFixedVector* row = read.Row(int(y));
    for (uint32_t x = 0; x < W; ++x, p += 8) {
      float fx, fy;
      std::memcpy(&fx, p, 4);
      std::memcpy(&fy, p + 4, 4);
      // Infinities and NaN have no fixed-point value and become no displacement.
      row[x] = TFixedVector{std::isfinite(fx) ? Fixed(fx) : 0, std::isfinite(fy) ? Fixed(fy) : 0};
    }
  }
  map = std::move(read);
}

void SaveMeshFile(const std::filesystem::path& file, const TVectorMap& map) {
  std::string b;
  b.reserve(kMeshHeader + size_t(map.Width()) * size_t(map.Height()) * 8 + 8);
  // The order of these writes is the file layout the loader expects: identifier from byte 4, width
  // at 24, height at 28, cells from 32.
  PutU32(b, 0x02000000u);
  for (const char c : std::string_view(kMeshId)) {
    b.push_back(c);
    b.push_back('\0');
  }
  PutU32(b, 2);
  PutU32(b, uint32_t(map.Width()));
  PutU32(b, uint32_t(map.Height()));
  for (int y = 0; y < map.Height(); ++y)
    for (int x = 0; x < map.Width(); ++x) {
      const TFixedVector v = map.At(x, y);
      // Cells are stored as floats in pixels: the fixed-point value 98304 is written as 1.5.
      const float fx = float(v.X / 65536.0), fy = float(v.Y / 65536.0);
      char bytes[8];
      std::memcpy(bytes, &fx, 4);
      std::memcpy(bytes + 4, &fy, 4);
      b.append(bytes, 8);
    }
  b.append(8, '\0');
  WriteFileAtomic(file, b);
}

std::filesystem::path MeshFileName(const std::filesystem::path& typed) {
  std::string ext = typed.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // The extension is compared without regard to case and appended, not substituted: "a.MSH" stays,
  // "a.b" becomes "a.b.msh".
  if (ext == ".msh") return typed;
  std::filesystem::path out = typed;
  out += ".msh";
  return out;
}

// ---------------------------------------------------------------- working state

TImageWarp::TImageWarp() {
  Src.Resampler = TLinearResampler();
  UpdateBrush();
}

void TImageWarp::SetSource(const TBitmap32& source) {
  // Nearest sampling is replaced by linear, because displacements are fractions of a pixel; other
  // resamplers are kept.
  const TResampler resampler = source.Resampler.Kind == TResamplerKind::Nearest ? TLinearResampler() : source.Resampler;
  Src.Assign(source);
  Src.Resampler = resampler;
  Src.OuterColor = 0;
  // Samples replace the cleared view pixels: over transparent black that is
  // what merging them gives.
  Src.DrawMode = dmOpaque;
  View.Assign(Src);
  Map.SetSize(Src.Width(), Src.Height());
  ResetMesh();
}

void TImageWarp::UpdateBrush() {
  const int size = std::max(BrushSize, 1);
  // Both buttons' brushes are made in advance, so pressing a button only has to select one.
  for (TBrushToolMode mode : {btmLeft, btmRight}) CurrentBrush[mode].SetSize(size, size);
  TempMap.SetSize(size, size);
  PrecalcCurrentBrush();
}

void TImageWarp::PrecalcCurrentBrush() {
  const float q = GetParam();
  for (TBrushToolMode mode : {btmLeft, btmRight}) PrecalcBrush(CurrentBrush[mode], Tool, mode, q, GenericBrush);
}

void TImageWarp::ResetMesh() {
  // A map of zeros displaces nothing, so the view can be a plain copy of the source.
  Map.Clear();
  View.Assign(Src);
  RemapScale = 1;
}

void TImageWarp::SetRemapScale(double scale) {
  RemapScale = scale;
  Render();
}

void TImageWarp::Render(const TRect& rect) {
  if (Src.Empty()) return;
  if (View.Width() != Src.Width() || View.Height() != Src.Height()) View.SetSize(Src.Width(), Src.Height());
  // An empty rect asks for the whole view, while a rect lying entirely outside it draws nothing.
  const TRect area = rect.IsEmpty() ? View.BoundsRect() : IntersectRect(rect, View.BoundsRect());
  if (area.IsEmpty()) return;
  View.FillRectS(area.Left, area.Top, area.Right, area.Bottom, 0);
  Remapper.ScaleX = Remapper.ScaleY = RemapScale;
  // The mapping covers the whole view even when one area is drawn, so partial redraws match a full
  // one.
  Remapper.MappingRect = TFloatRect{0, 0, float(View.Width()), float(View.Height())};
  Transform(View, Src, Remapper, area);
}

void TImageWarp::DrawMappedBrush(TPoint Pos) {
  const TVectorMap& B = CurrentBrush[BrushMode];
  const int W = B.Width(), H = B.Height();
  if (TempMap.Width() != W || TempMap.Height() != H) TempMap.SetSize(W, H);
  // Pos is the brush's top left corner and may lie outside the map. With a map 100 wide and a
  // brush of 10, Pos.X -3 leaves columns 3 to 9 and Pos.X 95 leaves 0 to 4.
  const int j0 = std::max(0, -Pos.X), j1 = std::min(Pos.X + W - 1, Map.Width() - 1) - Pos.X;
  const int i0 = std::max(0, -Pos.Y), i1 = std::min(Pos.Y + H - 1, Map.Height() - 1) - Pos.Y;
  TFixedVector factor{FixedOne, FixedOne};
  if (Tool == TWarpTool::Warp) {
    // The movement points back to where the brush came from and is averaged with the previous one
    // to smooth the stroke: two moves of 8 pixels to the right give -4, then -6.
    LastDelta.X = RoundInt32((double(LastPos.X - Pos.X) * 65536 + LastDelta.X) / 2);
    LastDelta.Y = RoundInt32((double(LastPos.Y - Pos.Y) * 65536 + LastDelta.Y) / 2);
    factor = LastDelta;
  }
  // Read the old map for every cell first, then write: a dab never reads
  // its own result.
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      const TFixedVector c = B.At(j, i);
      const TFixedVector b{FixedMul(c.X, factor.X), FixedMul(c.Y, factor.Y)};
      // The old map is read at the displaced position, so dabs add up along the path. If a cell at
      // x 50 has b.X 2 and the map holds 3 at 52, the new entry is 5.
      const TFixedVector u = Map.FixedVector(ToFixed(int64_t(Pos.X + j) * 65536 + b.X),
                                             ToFixed(int64_t(Pos.Y + i) * 65536 + b.Y));
      TempMap.At(j, i) = TFixedVector{ToFixed(int64_t(b.X) + u.X), ToFixed(int64_t(b.Y) + u.Y)};
    }
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) Map.At(Pos.X + j, Pos.Y + i) = TempMap.At(j, i);
  Render(TRect{Pos.X, Pos.Y, Pos.X + W, Pos.Y + H});
  LastPos = Pos;
}

TPoint TImageWarp::BrushPos(TPoint image) const {
  const TVectorMap& B = CurrentBrush[BrushMode];
  return TPoint{image.X - B.Width() / 2, image.Y - B.Height() / 2};
}

void TImageWarp::MouseDownAt(TPoint image, int button) {
  MouseDown = true;
  if (button < 0) return;
  BrushMode = button == 0 ? btmLeft : btmRight;
  // Starting from the pressed position with no leftover movement keeps the end of the last stroke
  // from dragging the first dab of this one.
  LastPos = BrushPos(image);
  LastDelta = TFixedVector{};
}

void TImageWarp::MouseMoveAt(TPoint image, int button) {
  if (button < 0) return;
  BrushMode = button == 0 ? btmLeft : btmRight;
  DrawMappedBrush(BrushPos(image));
}

void TImageWarp::TimerTick() {
  // Holding the button still repeats the dab at the same place, so the effect grows. For Warp the
  // movement is zero and the average halves at each tick, so the drag fades out.
  if (MouseDown) DrawMappedBrush(LastPos);
}

}  // namespace qtx
