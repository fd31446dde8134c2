/*
 * Runs texture recipes that are written as lists of steps. RunSteps walks a list, works out each
 * argument from CurrentSetting() at the moment the step runs, and calls the matching function in
 * traced. That function first calls Step, which answers the user, may stop the recipe and writes
 * the trace line, and then does the work on the engine or through the driver. The settings record
 * and the engine are shared by all steps, so a preset read or a clamp changes what later steps
 * see, and the order of a chain matters.
 */
#include "textures/recipe_steps.h"

#include <algorithm>
#include <limits>

#include "engine/bitmap_helpers.h"
#include "engine/engine_instance.h"
#include "engine/resize.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"

namespace qtx {

namespace {
// Not owned. Null means no trace; an installed vector must stay alive until another one or null is
// set.
std::vector<std::string>* gTrace = nullptr;
}  // namespace

void SetRecipeTrace(std::vector<std::string>* trace) { gTrace = trace; }

namespace recipe {

// ---------------------------------------------------------------- the trace

void AddTraceLine(std::string line) {
  if (gTrace) gTrace->push_back(std::move(line));
}
bool Tracing() { return gTrace != nullptr; }

// ---------------------------------------------------------------- the notation

float SingleParam(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Converting a double beyond float's range is undefined in C++, so the value is held to the
  // range first: 1e300 becomes the largest float, about 3.4e38.
  return static_cast<float>(qtx::Clamp(v, -kMax, kMax));
}

// The sum is done in 64 bits, so even the largest 32-bit bound can take the extra 1. A last of 3
// gives 4 runs, 0 gives one and -1 gives none.
int64_t LoopRuns(int64_t last) { return last < 0 ? 0 : last + 1; }

double CurrentFieldValue(int n) { return CurrentSetting().P(n); }

// Changes the shared record itself, so the new value holds for later steps until something writes
// the field again. With above = 50 and to = 20, a field of 60 becomes 20 while 50 stays 50.
void ClampField(int n, double above, double to) {
  double& field = CurrentSetting().P(n);
  if (field > above) field = to;
}

// ---------------------------------------------------------------- the calls

namespace traced {

void ReadParams(const std::string& Section) {
  Step("ReadParams", Section);
  PropertiesForm().ReadParams(Section);
}
void DrawTextureMap(const std::string& Map) {
  Step("DrawTextureMap", Map);
  // The qtx:: prefix is needed: without it the name would find this very function and recurse
  // without end. The same holds for the other driver and resize calls below.
  qtx::DrawTextureMap(Map);
}
void DisableGradientControls() {
  Step("DisableGradientControls");
  qtx::DisableGradientControls();
}
void BeginDraw() {
  Step("BeginDraw");
  Cal().BeginDraw();
}
void EndDraw() {
  Step("EndDraw");
  Cal().EndDraw();
}
void Erase() {
  Step("Erase");
  Cal().Erase();
}
void CopyToBuffer() {
  Step("CopyToBuffer");
  Cal().CopyToBuffer();
}
void PasteBufferToImage() {
  Step("PasteBufferToImage");
  Cal().PasteBufferToImage();
}
void PasteGradientToImage() {
  Step("PasteGradientToImage");
  Cal().PasteGradientToImage();
}
void SetGradrawn(bool on) {
  // Gradrawn is a plain field of the engine, so the assignment gets a trace line of its own, in
  // the form "SetGradrawn(true)".
  Step("SetGradrawn", on);
  Cal().Gradrawn = on;
}
// Has no Step of its own because DrawGradient makes one; a second would pump twice and add an
// extra trace line.
void DrawStartGradient() {
  const TSetting& s = CurrentSetting();
  DrawGradient(TextureWidth(), TextureHeight(), s.Cl1, s.Cl2, 0, s.GradientStyle);
}
void DrawGradient(int Width, int Height, TColor Begin, TColor End, int StartAngle, TGradientStyle Style) {
  // AppendArg has no overload for an enum, so the style is traced as its ordinal.
  Step("DrawGradient", Width, Height, Begin, End, StartAngle, static_cast<int>(Style));
  Cal().DrawGradient(Width, Height, Begin, End, StartAngle, Style);
}
void MergeGradient(int32_t Amount) {
  Step("MergeGradient", Amount);
  Cal().MergeGradient(Amount);
}
void MergeBuffer(int32_t Amount) {
  Step("MergeBuffer", Amount);
  Cal().MergeBuffer(Amount);
}
void SetDrawGradient32(int Width, int Height, int32_t Stripes, TColor32 Cl0, TColor32 Cl1, TColor32 Cl2, TColor32 Cl3,
                       float Pos0, float Pos1, float Pos2, float Pos3, TGradientStyle Style) {
  Step("SetDrawGradient32", Width, Height, Stripes, Cl0, Cl1, Cl2, Cl3, Pos0, Pos1, Pos2, Pos3,
       static_cast<int>(Style));
  Cal().SetDrawGradient32(Width, Height, Stripes, Cl0, Cl1, Cl2, Cl3, Pos0, Pos1, Pos2, Pos3, Style);
}
void DrawFractac(int Width, int Height, const std::string& Map, TColor32 Cl0, TColor32 Cl1, int32_t Value,
                 int32_t Stripes, int32_t Z) {
  Step("DrawFractac", Width, Height, Map, Cl0, Cl1, Value, Stripes, Z);
  Cal().DrawFractac(Width, Height, Map, Cl0, Cl1, Value, Stripes, Z);
}
void Rainbow(int32_t Width, int32_t Height) {
  Step("Rainbow", Width, Height);
  Cal().Rainbow(Width, Height);
}

void SeamlessEdge(int32_t Amount) {
  Step("SeamlessEdge", Amount);
  Cal().SeamlessEdge(Amount);
}
void Seamless4Square() {
  Step("Seamless4Square");
  Cal().Seamless4Square();
}
void Lighten() {
  Step("Lighten");
  Cal().Lighten();
}
void Brighten() {
  Step("Brighten");
  Cal().Brighten();
}
void Negative() {
  Step("Negative");
  Cal().Negative();
}
void ColorRotate(int32_t Amount) {
  Step("ColorRotate", Amount);
  Cal().ColorRotate(Amount);
}
void XORColor(TColor Color) {
  Step("XORColor", Color);
  Cal().XORColor(Color);
}
void NotXORColor(TColor Color) {
  Step("NotXORColor", Color);
  Cal().NotXORColor(Color);
}
void MaskColor(TColor Color) {
  Step("MaskColor", Color);
  Cal().MaskColor(Color);
}
void MergeColor(TColor Color) {
  Step("MergeColor", Color);
  Cal().MergeColor(Color);
}
void SoftenLess() {
  Step("SoftenLess");
  Cal().SoftenLess();
}
void HiPass() {
  Step("HiPass");
  Cal().HiPass();
}
void Laplace() {
  Step("Laplace");
  Cal().Laplace();
}
void Blur() {
  Step("Blur");
  Cal().Blur();
}
void GaussianSoft() {
  Step("GaussianSoft");
  Cal().GaussianSoft();
}
// The amount stays a double all the way, unlike the float arguments of the other operations, so no
// precision is lost before the engine gets it.
void GaussianBlur(double Amount) {
  Step("GaussianBlur", Amount);
  Cal().GaussianBlur(Amount);
}
void FindEdges() {
  Step("FindEdges");
  Cal().FindEdges();
}
void EdgeEmbossLess() {
  Step("EdgeEmbossLess");
  Cal().EdgeEmbossLess();
}
void Relief() {
  const TSetting& s = CurrentSetting();
  // All three values are converted before Step, so the trace shows exactly what the engine
  // receives. With the store's defaults for R1, R2 and R3 the line reads "Relief(0, 20, 135)".
  const int32_t GrayValue = RoundInt32(s.R1), Direction = RoundInt32(s.R3);
  const float Coeff = SingleParam(s.R2);
  Step("Relief", GrayValue, Coeff, Direction);
  Cal().Relief(GrayValue, Coeff, Direction);
}
void MapTexture(float Coeff) {
  Step("MapTexture", Coeff);
  Cal().MapTexture(Coeff);
}
void MapReuse() {
  // Bitmaps have no text form, so their names are passed as literals and the line reads
  // "CopyMe(imBuffer, tBufr)".
  Step("CopyMe", "imBuffer", "tBufr");
  TCal& cal = Cal();
  CopyMe(cal.imBuffer, cal.tBufr);
}
void DoPlasma(int32_t Amount) {
  Step("DoPlasma", Amount);
  Cal().DoPlasma(Amount);
}
void Marble(int32_t Grit, float Scale, int32_t Turb) {
  Step("Marble", Grit, Scale, Turb);
  Cal().Marble(Grit, Scale, Turb);
}
void Swizzle(int32_t Amount) {
  Step("Swizzle", Amount);
  Cal().Swizzle(Amount);
}
void Spray(int32_t Amount) {
  Step("Spray", Amount);
  Cal().Spray(Amount);
}
void CircleMosaic(int32_t Amount) {
  Step("CircleMosaic", Amount);
  Cal().CircleMosaic(Amount);
}
void Rotate90() {
  Step("Rotate90");
  Cal().Rotate90();
}
void MirrorLR() {
  Step("MirrorLR");
  Cal().MirrorLR();
}
void MirrorUD() {
  Step("MirrorUD");
  Cal().MirrorUD();
}
void RotateSeamless(int32_t Angle) {
  Step("RotateSeamless", Angle);
  Cal().RotateSeamless(Angle);
}
void RotateAngle(int32_t Angle) {
  Step("RotateAngle", Angle);
  Cal().RotateAngle(Angle);
}
void ScrollLR(int32_t Amount) {
  Step("ScrollLR", Amount);
  Cal().ScrollLR(Amount);
}
void ScrollUD(int32_t Amount) {
  Step("ScrollUD", Amount);
  Cal().ScrollUD(Amount);
}
void Crop(int32_t aX, int32_t aY, int32_t zX, int32_t zY) {
  Step("Crop", aX, aY, zX, zY);
  Cal().Crop(aX, aY, zX, zY);
}
// Both flags are fixed at true, yet they are traced, so the line shows the full engine call:
// "SineWaveUD(2.5, 40, true, true)".
void SineWaveUD(float Amount, int32_t Lenth) {
  Step("SineWaveUD", Amount, Lenth, true, true);
  Cal().SineWaveUD(Amount, Lenth, true, true);
}
void SineWaveLR(float Amount, int32_t Lenth) {
  Step("SineWaveLR", Amount, Lenth, true, true);
  Cal().SineWaveLR(Amount, Lenth, true, true);
}
void SineWaveBoth(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt) {
  Step("SineWaveBoth", UDPk, UDHgt, LRPk, LRHgt);
  Cal().SineWaveBoth(UDPk, UDHgt, LRPk, LRHgt);
}
void Twist(int32_t Amount) {
  Step("Twist", Amount);
  Cal().Twist(Amount);
}
void FishEye(float Amount) {
  Step("FishEye", Amount);
  Cal().FishEye(Amount);
}
void ConcRects(int32_t Amount) {
  Step("ConcRects", Amount);
  Cal().ConcRects(Amount);
}
void SmoothResize(int NuWidth, int NuHeight) {
  Step("SmoothResize", "bmap", NuWidth, NuHeight);
  qtx::SmoothResize(Cal().bmap, NuWidth, NuHeight);
}
// The two names serve the trace only. The caller must keep them in step with the bitmaps, since
// nothing here compares them.
void RollEx(const char* srcName, TBitmap32& src, const char* dstName, TBitmap32& dst, int32_t Dx, int32_t Dy) {
  Step("RollEx", srcName, dstName, Dx, Dy);
  Cal().RollEx(src, &dst, Dx, Dy);
}

void AddBlendLayer() {
  Step("AddBlendLayer");
  qtx::AddBlendLayer();
}
void FillBlendLayer(int Opacity, int blendIndex) {
  Step("FillBlendLayer", Opacity, blendIndex);
  qtx::FillBlendLayer(Opacity, blendIndex);
}
void FlattenBlendLayers(bool KeepAlpha) {
  Step("FlattenBlendLayers", KeepAlpha);
  qtx::FlattenBlendLayers(KeepAlpha);
}

// The destination comes first, as in an assignment, in both the parameters and the trace line.
void Copy(const char* dstName, TBitmap32& dst, const char* srcName, const TBitmap32& src) {
  Step("Copy", dstName, srcName);
  dst.Assign(src);
}
void Draw(const char* dstName, TBitmap32& dst, const char* srcName, const TBitmap32& src, int x, int y) {
  // The trace names the bitmaps before the position, although the bitmap's own Draw takes x and y
  // first.
  Step("Draw", dstName, srcName, x, y);
  dst.Draw(x, y, src);
}

}  // namespace traced

// ---------------------------------------------------------------- the chains as data

TStep S(TOp op, std::initializer_list<TArg> args) {
  TStep step{op, {}, 1, 0, 1, {}};
  std::copy(args.begin(), args.end(), step.Args.begin());
  return step;
}

// A CountField of 0 is what marks the count as fixed, so GroupRuns takes times as it stands.
TStep Times(int times, std::vector<TStep> steps) { return TStep{TOp::Group, {}, times, 0, 1, std::move(steps)}; }
// Count is not used when CountField is set. Fields are numbered from 1; an n of 0 would be taken
// as a fixed count of 0, and the group would not run.
TStep TimesP(int n, std::vector<TStep> steps) { return TStep{TOp::Group, {}, 0, n, 1, std::move(steps)}; }
TStep TimesHalfP(int n, std::vector<TStep> steps) { return TStep{TOp::Group, {}, 0, n, 2, std::move(steps)}; }
// P(n) only carries the field's number here: RunSteps reads the raw Value of all three arguments
// and does not look the field up.
TStep ClampP(int n, double above, double to) { return S(TOp::Clamp, {P(n), K(above), K(to)}); }

namespace {

double FieldValue(const TArg& a) { return CurrentFieldValue(static_cast<int>(a.Value)); }

int32_t IntArg(const TArg& a) {
  switch (a.Kind) {
    // Fields are rounded here and scaled ones inside ScaleToTextureWidth: at a texture width of
    // 256, a field of 0.1 gives 25.6 and so 26.
    case TArg::Field: return RoundInt32(FieldValue(a));
    case TArg::Scaled: return ScaleToTextureWidth(FieldValue(a));
    case TArg::Const:
    case TArg::Colour: break;
  }
  return RoundInt32(a.Value);
}

float SingleArg(const TArg& a) {
  switch (a.Kind) {
    case TArg::Field: return SingleParam(FieldValue(a));
    // The scaled value is already a whole number before it becomes a float: 0.1 at width 256
    // passes 26, not 25.6.
    case TArg::Scaled: return static_cast<float>(ScaleToTextureWidth(FieldValue(a)));
    case TArg::Const:
    case TArg::Colour: break;
  }
  return SingleParam(a.Value);
}

// Meant for K and P arguments. No scaling is done here, so a WP(n) would yield the bare number n.
double DoubleArg(const TArg& a) { return a.Kind == TArg::Field ? FieldValue(a) : a.Value; }

TColor ColourArg(const TArg& a) {
  const TSetting& s = CurrentSetting();
  // Only the number counts, not the kind, and any number other than 1, 2 or 3 selects Cl4.
  switch (static_cast<int>(a.Value)) {
    case 1: return s.Cl1;
    case 2: return s.Cl2;
    case 3: return s.Cl3;
    default: return s.Cl4;
  }
}

// How often a group runs: its count, or for i = 0 to Round(Pn) div CountDiv.
int64_t GroupRuns(const TStep& step) {
  if (step.CountField == 0) return step.Count;
  // The field is rounded before the division. With P2 = 7.4, TimesHalfP(2, ...) gives 7, then 7
  // div 2 = 3, and so runs i = 0 to 3, four times.
  return LoopRuns(Div<int64_t>(Round(CurrentFieldValue(step.CountField)), step.CountDiv));
}

}  // namespace

// Calls itself for groups, so they can be nested. Arguments are worked out anew on each pass, so a
// clamp inside a group affects the steps after it and the later passes.
void RunSteps(const std::vector<TStep>& steps) {
  for (const TStep& step : steps) {
    const auto& a = step.Args;
    // There is no default case: an operation added to TOp does nothing until it gets a case here.
    switch (step.Op) {
      case TOp::Gradient: traced::DrawStartGradient(); break;
      case TOp::Rainbow: traced::Rainbow(TextureWidth(), TextureHeight()); break;
      case TOp::PasteGradientToImage: traced::PasteGradientToImage(); break;
      case TOp::SeamlessEdge: traced::SeamlessEdge(IntArg(a[0])); break;
      case TOp::Seamless4Square: traced::Seamless4Square(); break;
      case TOp::Lighten: traced::Lighten(); break;
      case TOp::Brighten: traced::Brighten(); break;
      case TOp::Negative: traced::Negative(); break;
      case TOp::SoftenLess: traced::SoftenLess(); break;
      case TOp::HiPass: traced::HiPass(); break;
      case TOp::Laplace: traced::Laplace(); break;
      case TOp::Blur: traced::Blur(); break;
      case TOp::GaussianSoft: traced::GaussianSoft(); break;
      case TOp::GaussianBlur: traced::GaussianBlur(DoubleArg(a[0])); break;
      case TOp::FindEdges: traced::FindEdges(); break;
      case TOp::EdgeEmbossLess: traced::EdgeEmbossLess(); break;
      case TOp::ColorRotate: traced::ColorRotate(IntArg(a[0])); break;
      case TOp::XORColor: traced::XORColor(ColourArg(a[0])); break;
      case TOp::NotXORColor: traced::NotXORColor(ColourArg(a[0])); break;
      case TOp::MaskColor: traced::MaskColor(ColourArg(a[0])); break;
      case TOp::MergeColor: traced::MergeColor(ColourArg(a[0])); break;
      case TOp::MergeBuffer: traced::MergeBuffer(IntArg(a[0])); break;
      case TOp::MergeGradient: traced::MergeGradient(IntArg(a[0])); break;
      case TOp::Relief: traced::Relief(); break;
      case TOp::MapTexture: traced::MapTexture(SingleArg(a[0])); break;
      case TOp::MapReuse: traced::MapReuse(); break;
      case TOp::DoPlasma: traced::DoPlasma(IntArg(a[0])); break;
      // The converter must fit the parameter: IntArg rounds to a whole number, while SingleArg
      // keeps the fraction of a constant or a field. A field of 2.4 reaches Grit as 2 but Scale as
      // 2.4.
      case TOp::Marble: traced::Marble(IntArg(a[0]), SingleArg(a[1]), IntArg(a[2])); break;
      case TOp::Spray: traced::Spray(IntArg(a[0])); break;
      case TOp::CircleMosaic: traced::CircleMosaic(IntArg(a[0])); break;
      case TOp::Swizzle: traced::Swizzle(IntArg(a[0])); break;
      case TOp::Rotate90: traced::Rotate90(); break;
      case TOp::MirrorLR: traced::MirrorLR(); break;
      case TOp::MirrorUD: traced::MirrorUD(); break;
      case TOp::RotateSeamless: traced::RotateSeamless(IntArg(a[0])); break;
      case TOp::RotateAngle: traced::RotateAngle(IntArg(a[0])); break;
      case TOp::ScrollUD: traced::ScrollUD(IntArg(a[0])); break;
      case TOp::SineWaveUD: traced::SineWaveUD(SingleArg(a[0]), IntArg(a[1])); break;
      case TOp::SineWaveLR: traced::SineWaveLR(SingleArg(a[0]), IntArg(a[1])); break;
      case TOp::SineWaveBoth:
        traced::SineWaveBoth(SingleArg(a[0]), IntArg(a[1]), SingleArg(a[2]), IntArg(a[3]));
        break;
      case TOp::Twist: traced::Twist(IntArg(a[0])); break;
      case TOp::FishEye: traced::FishEye(SingleArg(a[0])); break;
      case TOp::ConcRects: traced::ConcRects(IntArg(a[0])); break;
      case TOp::SmoothResize: traced::SmoothResize(TextureWidth(), TextureHeight()); break;
      // Calls no Step, so a clamp neither pumps nor leaves a trace line. The first argument is the
      // field's number, not its content.
      case TOp::Clamp: ClampField(static_cast<int>(a[0].Value), a[1].Value, a[2].Value); break;
      case TOp::Group: {
        // The count is fixed before the first pass. If a step inside the group changes the
        // counting field, the number of passes stays the same.
        const int64_t runs = GroupRuns(step);
        for (int64_t i = 0; i < runs; ++i) RunSteps(step.Steps);
        break;
      }
    }
  }
}

}  // namespace recipe
}  // namespace qtx
