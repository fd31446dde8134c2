// The steps of the texture recipes, shared by the MAP recipes and the P
// recipes: the calls a recipe makes (each answers the user first and can be
// traced), the notation of their arguments, and the chains held as data and
// run by one interpreter.
//
// Notation of the arguments (read from CurrentSetting() when the step runs):
//   K(v)   a constant
//   P(n)   the field Pn: rounded half to even for an Integer argument, to
//          single precision for a Single one, unchanged for a Double one
//   WP(n)  W·Pn = round(TextureWidth x Pn), halves to even (ScaleToTextureWidth)
//   Cl(n)  the colour Cln as stored
// Chains are lists of steps: S(op, {args}); Times(n, {...}) runs the bracketed
// steps n times; TimesP(n, {...}) runs them for i = 0 to Pn (Pn + 1 times,
// not at all when Pn is negative); TimesHalfP(n, {...}) for i = 0 to Pn div 2;
// ClampP(n, above, to) overwrites the field Pn with the integer `to` when it
// is greater than `above`.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/cal.h"
#include "gr32/bitmap32.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

// While set, every step of a recipe (MAP or P) is appended as one line,
// "Name(arg, arg, ...)", in the order made, with the values passed: the
// preset reads (ReadParams), the MAP drawn (DrawTextureMap), each engine
// operation, the driver's blend-layer helpers, the gallery hand-off and the
// bitmap steps between them (Copy(dst, src) for dst := a copy of src,
// Draw(dst, src, x, y), SetGradrawn). Integers are written plainly, floats as
// number text, Booleans as true/false, bitmaps by their names (bmap, Prima,
// T). Clamps of a field write no line. Tests compare whole chains.
void SetRecipeTrace(std::vector<std::string>* trace);

namespace recipe {

// ---------------------------------------------------------------- the trace

void AddTraceLine(std::string line);
bool Tracing();

inline void AppendArg(std::string& line, bool v) { line += v ? "true" : "false"; }
inline void AppendArg(std::string& line, float v) { line += FloatToStr(v); }
inline void AppendArg(std::string& line, double v) { line += FloatToStr(v); }
inline void AppendArg(std::string& line, const char* v) { line += v; }
inline void AppendArg(std::string& line, const std::string& v) { line += v.empty() ? std::string("\"\"") : v; }
template <typename T>
  requires std::is_integral_v<T>
void AppendArg(std::string& line, T v) {
  line += IntToStr(static_cast<int64_t>(v));
}

// Before each call a recipe makes: the program answers the user (a long
// generation never looks frozen) and stops the recipe when asked to; with a
// trace installed, the call is written as one line "Name(arg, arg, ...)".
template <typename... A>
void Step(const char* name, const A&... args) {
  PumpOrStop();
  if (!Tracing()) return;
  std::string line = name;
  line += '(';
  bool first = true;
  ((line += first ? "" : ", ", first = false, AppendArg(line, args)), ...);
  line += ')';
  AddTraceLine(std::move(line));
}

// ---------------------------------------------------------------- the notation

// A Single argument: the value rounded to single precision (held to its range).
float SingleParam(double v);

// The number of runs of a loop "for i = 0 to last": last + 1, none when negative.
int64_t LoopRuns(int64_t last);

// The field Pn of CurrentSetting().
double CurrentFieldValue(int n);

// When the field Pn is greater than `above`, it is overwritten with `to`
// (clamp Pn to c: above = to = c).
void ClampField(int n, double above, double to);

// Clamp Pn to c, then Op x (Pn + 1).
template <typename Op>
void ClampedLoop(int n, int c, Op op) {
  ClampField(n, c, c);
  const int64_t runs = LoopRuns(Round(CurrentFieldValue(n)));
  for (int64_t i = 0; i < runs; ++i) op();
}

// ---------------------------------------------------------------- the calls
// Each traces itself, then does the work on the program's engine (Cal()).
namespace traced {

void ReadParams(const std::string& Section);
void DrawTextureMap(const std::string& Map);
void DisableGradientControls();
void BeginDraw();
void EndDraw();
void Erase();
void CopyToBuffer();
void PasteBufferToImage();
void PasteGradientToImage();
void SetGradrawn(bool on);
// G: DrawGradient(W, H, Cl1, Cl2, 0, GradientStyle) of CurrentSetting().
void DrawStartGradient();
void DrawGradient(int Width, int Height, TColor Begin, TColor End, int StartAngle, TGradientStyle Style);
void MergeGradient(int32_t Amount);
void MergeBuffer(int32_t Amount);
void SetDrawGradient32(int Width, int Height, int32_t Stripes, TColor32 Cl0, TColor32 Cl1, TColor32 Cl2, TColor32 Cl3,
                       float Pos0, float Pos1, float Pos2, float Pos3, TGradientStyle Style);
void DrawFractac(int Width, int Height, const std::string& Map, TColor32 Cl0, TColor32 Cl1, int32_t Value,
                 int32_t Stripes, int32_t Z);
void Rainbow(int32_t Width, int32_t Height);

void SeamlessEdge(int32_t Amount);
void Seamless4Square();
void Lighten();
void Brighten();
void Negative();
void ColorRotate(int32_t Amount);
void XORColor(TColor Color);
void NotXORColor(TColor Color);
void MaskColor(TColor Color);
void MergeColor(TColor Color);
void SoftenLess();
void HiPass();
void Laplace();
void Blur();
void GaussianSoft();
void GaussianBlur(double Amount);
void FindEdges();
void EdgeEmbossLess();
// Relief(R1, R2, R3) of CurrentSetting(): GrayValue R1 as an integer, Coeff R2
// as a single, Direction R3 as an integer.
void Relief();
void MapTexture(float Coeff);
// Map reuse: the MAP buffer's view takes the map MapTexture just prepared in
// tBufr (CopyMe(imBuffer, tBufr)); `buf` stays as it was.
void MapReuse();
void DoPlasma(int32_t Amount);
void Marble(int32_t Grit, float Scale, int32_t Turb);
void Swizzle(int32_t Amount);
void Spray(int32_t Amount);
void CircleMosaic(int32_t Amount);
void Rotate90();
void MirrorLR();
void MirrorUD();
void RotateSeamless(int32_t Angle);
void RotateAngle(int32_t Angle);
void ScrollLR(int32_t Amount);
void ScrollUD(int32_t Amount);
void Crop(int32_t aX, int32_t aY, int32_t zX, int32_t zY);
void SineWaveUD(float Amount, int32_t Lenth);
void SineWaveLR(float Amount, int32_t Lenth);
void SineWaveBoth(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt);
void Twist(int32_t Amount);
void FishEye(float Amount);
void ConcRects(int32_t Amount);
// SmoothResize(bmap, NuWidth, NuHeight).
void SmoothResize(int NuWidth, int NuHeight);
void RollEx(const char* srcName, TBitmap32& src, const char* dstName, TBitmap32& dst, int32_t Dx, int32_t Dy);

// The driver's blend layers over the engine's visible image.
void AddBlendLayer();
void FillBlendLayer(int Opacity, int blendIndex);
void FlattenBlendLayers(bool KeepAlpha);

// Bitmap steps between the operations: dst := a copy of src (with its drawing
// properties), src drawn onto dst.
void Copy(const char* dstName, TBitmap32& dst, const char* srcName, const TBitmap32& src);
void Draw(const char* dstName, TBitmap32& dst, const char* srcName, const TBitmap32& src, int x, int y);

}  // namespace traced

// ---------------------------------------------------------------- the chains as data

enum class TOp : uint8_t {
  Gradient,              // G
  Rainbow,               // Rainbow(W, H)
  PasteGradientToImage,  //
  SeamlessEdge,
  Seamless4Square,
  Lighten,
  Brighten,
  Negative,
  SoftenLess,
  HiPass,
  Laplace,
  Blur,
  GaussianSoft,
  GaussianBlur,
  FindEdges,
  EdgeEmbossLess,
  ColorRotate,
  XORColor,
  NotXORColor,
  MaskColor,
  MergeColor,
  MergeBuffer,
  MergeGradient,
  Relief,      // Relief(R1, R2, R3)
  MapTexture,  //
  MapReuse,    // CopyMe(imBuffer, tBufr)
  DoPlasma,
  Marble,
  Spray,
  CircleMosaic,
  Swizzle,
  Rotate90,
  MirrorLR,
  MirrorUD,
  RotateSeamless,
  RotateAngle,
  ScrollUD,
  SineWaveUD,
  SineWaveLR,
  SineWaveBoth,
  Twist,
  FishEye,
  ConcRects,
  SmoothResize,  // bmap back to the texture size
  Clamp,         // ClampP(n, above, to)
  Group,         // the bracketed steps, a count of times
};

// Where an argument comes from: a constant, a field Pn, W·Pn or a colour Cln.
struct TArg {
  enum TKind : uint8_t { Const, Field, Scaled, Colour } Kind = Const;
  double Value = 0;  // the constant, or n
};
constexpr TArg K(double v) { return {TArg::Const, v}; }
constexpr TArg P(int n) { return {TArg::Field, static_cast<double>(n)}; }
constexpr TArg WP(int n) { return {TArg::Scaled, static_cast<double>(n)}; }
constexpr TArg Cl(int n) { return {TArg::Colour, static_cast<double>(n)}; }

struct TStep {
  TOp Op;
  std::array<TArg, 4> Args{};
  // A Group runs Count times; with CountField n, for i = 0 to Round(Pn) div CountDiv.
  int Count = 1;
  int CountField = 0;
  int CountDiv = 1;
  std::vector<TStep> Steps;
};

TStep S(TOp op, std::initializer_list<TArg> args = {});
TStep Times(int times, std::vector<TStep> steps);
TStep TimesP(int n, std::vector<TStep> steps);
TStep TimesHalfP(int n, std::vector<TStep> steps);
TStep ClampP(int n, double above, double to);

void RunSteps(const std::vector<TStep>& steps);

}  // namespace recipe
}  // namespace qtx
