/*
 * Puts a thin, watchable layer between the gallery's wrappers and the real image routines. Each
 * wrapper turns its arguments into text through the ArgText overloads, hands them with a routine
 * name to Note, and goes on to the real routine, the engine or the colour dialog only when Note
 * returns true. The installed observer is the one piece of state kept here; Note reads it on each
 * call, so installing or removing one takes effect at the next call. The wrappers themselves check
 * and convert nothing: values go on in the types of the wrapper's own parameters.
 */
#include "gallery/effect_calls.h"

#include <charconv>
#include <cstdio>

#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "effects/brush_stroke_texture.h"
#include "effects/cellular_textures.h"
#include "effects/colour_filters.h"
#include "effects/coordinate_transforms.h"
#include "effects/effect_services.h"
#include "engine/gaussian_blur.h"
#include "effects/motion_blur.h"
#include "effects/noise.h"
#include "effects/painterly.h"
#include "effects/plasma_effect.h"
#include "effects/procedural_textures.h"
#include "effects/sketch.h"
#include "effects/smoothing.h"
#include "effects/stroke_filters.h"
#include "effects/tone.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/gallery_finishing.h"
#include "textures/texture_driver.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {
// Borrowed, never deleted here. Whoever installs an observer must take it out again before
// destroying it, because the next effect call would otherwise go through a dangling pointer.
IEffectCallObserver* gObserver = nullptr;
}

// Replaces the observer in force; there is no chain. Code that wants to watch for a while and then
// restore the earlier one has to read EffectCallObserver() first and set that value back
// afterwards.
void SetEffectCallObserver(IEffectCallObserver* observer) { gObserver = observer; }
IEffectCallObserver* EffectCallObserver() { return gObserver; }

namespace fx {

// ---------------------------------------------------------------- argument text

std::string ArgText(int32_t v) { return std::to_string(v); }
// A byte is written as a number, so 65 gives "65" and not the letter "A".
std::string ArgText(uint8_t v) { return std::to_string(static_cast<int>(v)); }
std::string ArgText(uint16_t v) { return std::to_string(static_cast<int>(v)); }
// Colours have their own overload so that they come out in hexadecimal at a fixed width. The value
// 0x00FF8000 gives "$00FF8000": the leading zeros stay, which keeps the alpha digits visible even
// when they are zero.
std::string ArgText(TColor32 v) {
  // The dollar sign, eight digits and the terminator take 10 bytes, so the text always fits.
  char text[12];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(v));
  return text;
}
// With no precision given, to_chars picks the fewest digits that read back as the same float,
// independent of the locale. Widening to double first would spoil this: 0.45f would read
// "0.44999998807907104" instead of "0.45". A whole value has no decimal point, so 2.0f and the
// integer 2 both give "2".
std::string ArgText(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  // to_chars writes no terminator, so the string is built from the range up to r.ptr. The error
  // code needs no test because the shortest form of a float is far below 32 characters.
  return std::string(text, r.ptr);
}
// Same method as for float, but the digits are those needed to tell doubles apart; the longest
// such text is 24 characters.
std::string ArgText(double v) {
  char text[40];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}
// Without this overload a bool would be promoted to int and read "1" or "0". Pointers convert to
// bool more readily than to string_view, which is why the header has separate overloads for const
// char* and bitmap pointers.
std::string ArgText(bool v) { return v ? "true" : "false"; }
// The quotes make an empty string show up as a pair of quotes instead of vanishing from the
// argument list. The characters between them are copied unchanged, with no escaping.
std::string ArgText(std::string_view v) { return "\"" + std::string(v) + "\""; }
// The text identifies the bitmap, not its size or pixels. Inside Note an observer is always
// present; the test covers a direct call without one, which gives an empty string.
std::string ArgText(const TBitmap32& v) { return gObserver ? gObserver->BitmapName(v) : std::string(); }
// The whole vector becomes one argument: 0.5, 1 and 2 give "[0.5 1 2]", and an empty vector gives
// "[]". The index test leaves out the blank before the first number.
std::string ArgText(const std::vector<float>& v) {
  std::string text = "[";
  for (size_t i = 0; i < v.size(); ++i) text += (i ? " " : "") + ArgText(v[i]);
  return text + "]";
}
// Packs the record into one argument made of bare values in a fixed order, without field names. An
// observer that compares texts therefore depends on this order, and a field that is not listed
// here stays invisible to it: a new parameter has to be added to the list as well as to the
// struct.
std::string ArgText(const TCellularParameters& p) {
  std::string t = "{";
  // The braces form a temporary list of strings, all built before the first pass and kept alive
  // until the loop ends. The text starts as "{" with size 1, so the first value gets no blank
  // before it and the later ones do.
  for (const std::string& s :
       {ArgText(p.Stretch), ArgText(p.Angle), ArgText(p.Amount), ArgText(p.Turbulence), ArgText(p.GainParam),
        ArgText(p.BiasParam), ArgText(p.DistancePower), ArgText(p.UseColor), ArgText(p.Coefficients),
        ArgText(p.AngleCoefficient), ArgText(p.GradientCoefficient), ArgText(p.Randomness), ArgText(p.GridType),
        ArgText(p.EdgeThickness), ArgText(p.FadeEdges), ArgText(p.EdgeColor), ArgText(p.Fuzziness),
        ArgText(p.Color1), ArgText(p.Color2), ArgText(p.Color3), ArgText(p.Color4), ArgText(p.Transparent),
        ArgText(p.Gradient)})
    t += (t.size() > 1 ? " " : "") + s;
  return t + "}";
}
// Same layout as the cellular record: positional values between braces, separated by blanks. Note
// that MaxLength comes before MinLength, which matters to anyone reading the text by position.
std::string ArgText(const TPainterlyParams& p) {
  std::string t = "{";
  for (const std::string& s :
       {ArgText(p.Blur), ArgText(p.GridSize), ArgText(p.Curvature), ArgText(p.Threshold), ArgText(p.MaxLength),
        ArgText(p.MinLength), ArgText(p.BrushSize), ArgText(p.Opacity), ArgText(p.HueJitter),
        ArgText(p.SaturationJitter), ArgText(p.ValueJitter), ArgText(p.RedJitter), ArgText(p.GreenJitter),
        ArgText(p.BlueJitter), ArgText(p.DrawEdges), ArgText(p.EdgeThreshold), ArgText(p.PaperColor),
        ArgText(p.TransparentPaper)})
    t += (t.size() > 1 ? " " : "") + s;
  return t + "}";
}

// ---------------------------------------------------------------- effect routines

void NoiseFilter(TBitmap32& Bitmap, int Amount, int Distribution, int Monochromatic, float Density) {
  // The qtx:: prefix is essential in these wrappers. Inside fx the bare name would find the
  // wrapper itself, which would then call itself without end. The routine name and the arguments
  // are written out separately for Note and for the real call, and the compiler does not compare
  // the two lists, so a changed parameter must be changed in both.
  if (Note("NoiseFilter", Bitmap, Amount, Distribution, Monochromatic, Density))
    qtx::NoiseFilter(Bitmap, Amount, Distribution, Monochromatic, Density);
}
void GainFilter(TBitmap32& Bitmap, float GainValue, float BiasValue) {
  if (Note("GainFilter", Bitmap, GainValue, BiasValue)) qtx::GainFilter(Bitmap, GainValue, BiasValue);
}
void ChannelMixFilter(TBitmap32& Bitmap, int BlueGreen, int RedBlue, int GreenRed, int IntoRed, int IntoGreen,
                      int IntoBlue) {
  if (Note("ChannelMixFilter", Bitmap, BlueGreen, RedBlue, GreenRed, IntoRed, IntoGreen, IntoBlue))
    qtx::ChannelMixFilter(Bitmap, BlueGreen, RedBlue, GreenRed, IntoRed, IntoGreen, IntoBlue);
}
void PosterizeFilter(TBitmap32& Bitmap, int Levels) {
  if (Note("PosterizeFilter", Bitmap, Levels)) qtx::PosterizeFilter(Bitmap, Levels);
}
void ToneFilter(TBitmap32& Bitmap, int Levels) {
  if (Note("ToneFilter", Bitmap, Levels)) qtx::ToneFilter(Bitmap, Levels);
}
void ThresholdFilter(TBitmap32& Bitmap, uint8_t Low, uint8_t High, TColor32 LowColor, TColor32 HighColor) {
  // An example of what the observer receives: limits 64 and 192 with opaque black and white give
  // the bitmap's name, "64", "192", "$FF000000" and "$FFFFFFFF".
  if (Note("ThresholdFilter", Bitmap, Low, High, LowColor, HighColor))
    qtx::ThresholdFilter(Bitmap, Low, High, LowColor, HighColor);
}
void StampFilter(TBitmap32& Bitmap, float Radius, float Threshold, float Softness, TColor32 Color1, TColor32 Color2) {
  if (Note("StampFilter", Bitmap, Radius, Threshold, Softness, Color1, Color2))
    qtx::StampFilter(Bitmap, Radius, Threshold, Softness, Color1, Color2);
}
void MaximumFilter(const TBitmap32& Src, TBitmap32& Dst) {
  // When the observer declines the call, Dst is neither sized nor filled and keeps what it held
  // before. This goes for all the wrappers with a separate destination, so code running under an
  // observer that skips routines cannot count on a fresh result.
  if (Note("MaximumFilter", Src, Dst)) qtx::MaximumFilter(Src, Dst);
}
void MedianFilter(const TBitmap32& Src, TBitmap32& Dst) {
  if (Note("MedianFilter", Src, Dst)) qtx::MedianFilter(Src, Dst);
}
void MinimumFilter(const TBitmap32& Src, TBitmap32& Dst) {
  if (Note("MinimumFilter", Src, Dst)) qtx::MinimumFilter(Src, Dst);
}
void DespeckleFilter(const TBitmap32& Src, TBitmap32& Dst) {
  if (Note("DespeckleFilter", Src, Dst)) qtx::DespeckleFilter(Src, Dst);
}
void SmearFilter(const TBitmap32& Src, TBitmap32& Dst, float Angle, float Density, int Distance, uint8_t Shape,
                 float Mix, bool WhiteBackground) {
  if (Note("SmearFilter", Src, Dst, Angle, Density, Distance, Shape, Mix, WhiteBackground))
    qtx::SmearFilter(Src, Dst, Angle, Density, Distance, Shape, Mix, WhiteBackground);
}
void OilFilter(const TBitmap32& Src, TBitmap32& Dst, int Range, int Levels) {
  if (Note("OilFilter", Src, Dst, Range, Levels)) qtx::OilFilter(Src, Dst, Range, Levels);
}
void KaleidoscopeFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle, float Angle2,
                        float CentreX, float CentreY, int32_t Sides, float Radius) {
  if (Note("KaleidoscopeFilter", Src, Dst, EdgeAction, Angle, Angle2, CentreX, CentreY, Sides, Radius))
    qtx::KaleidoscopeFilter(Src, Dst, EdgeAction, Angle, Angle2, CentreX, CentreY, Sides, Radius);
}
void MarbleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XScale, float YScale, float Amount,
                  float Turbulence) {
  if (Note("MarbleFilter", Src, Dst, EdgeAction, XScale, YScale, Amount, Turbulence))
    qtx::MarbleFilter(Src, Dst, EdgeAction, XScale, YScale, Amount, Turbulence);
}
void PolarFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, uint8_t PolarMode) {
  if (Note("PolarFilter", Src, Dst, EdgeAction, PolarMode)) qtx::PolarFilter(Src, Dst, EdgeAction, PolarMode);
}
void RippleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAmplitude, float YAmplitude,
                  float XWavelength, float YWavelength, uint8_t Wave) {
  if (Note("RippleFilter", Src, Dst, EdgeAction, XAmplitude, YAmplitude, XWavelength, YWavelength, Wave))
    qtx::RippleFilter(Src, Dst, EdgeAction, XAmplitude, YAmplitude, XWavelength, YWavelength, Wave);
}
void RotateFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle) {
  if (Note("RotateFilter", Src, Dst, EdgeAction, Angle)) qtx::RotateFilter(Src, Dst, EdgeAction, Angle);
}
void ShearFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAngle, float YAngle, float XOffset,
                 float YOffset) {
  if (Note("ShearFilter", Src, Dst, EdgeAction, XAngle, YAngle, XOffset, YOffset))
    qtx::ShearFilter(Src, Dst, EdgeAction, XAngle, YAngle, XOffset, YOffset);
}
void EdgeFilter(const TBitmap32& Src, TBitmap32& Dst, float EdgeBrightness) {
  if (Note("EdgeFilter", Src, Dst, EdgeBrightness)) qtx::EdgeFilter(Src, Dst, EdgeBrightness);
}
void DisplaceFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount) {
  // The map is reported third, after source and destination, so a mix-up of the three bitmaps
  // shows in the recorded names.
  if (Note("DisplaceFilter", Src, Dst, Map, EdgeAction, Amount)) qtx::DisplaceFilter(Src, Dst, Map, EdgeAction, Amount);
}
void RefractionFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount) {
  if (Note("RefractionFilter", Src, Dst, Map, EdgeAction, Amount))
    qtx::RefractionFilter(Src, Dst, Map, EdgeAction, Amount);
}
void KuwaharaFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Size) {
  if (Note("KuwaharaFilter", Src, Dst, Size)) qtx::KuwaharaFilter(Src, Dst, Size);
}
void ContourFilter(const TBitmap32& Src, TBitmap32& Dst, float Levels, float Scale, float Offset, TColor32 Colour) {
  if (Note("ContourFilter", Src, Dst, Levels, Scale, Offset, Colour))
    qtx::ContourFilter(Src, Dst, Levels, Scale, Offset, Colour);
}
void HalftoneFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Pattern, float Smoothness, bool Invert,
                    bool Grey) {
  if (Note("HalftoneFilter", Src, Dst, Pattern, Smoothness, Invert, Grey))
    qtx::HalftoneFilter(Src, Dst, Pattern, Smoothness, Invert, Grey);
}
void GlintFilter(const TBitmap32& Src, TBitmap32& Dst, float Threshold, int Length, float MaskBlur, float Amount,
                 TColor32 Begin, TColor32 Mean1, TColor32 Mean2, TColor32 End) {
  if (Note("GlintFilter", Src, Dst, Threshold, Length, MaskBlur, Amount, Begin, Mean1, Mean2, End))
    qtx::GlintFilter(Src, Dst, Threshold, Length, MaskBlur, Amount, Begin, Mean1, Mean2, End);
}
void PerlinNoiseFilter(TBitmap32& Bitmap, uint8_t Grainess, uint8_t Mode, bool Monochrome, bool NoSmoothing) {
  if (Note("PerlinNoiseFilter", Bitmap, Grainess, Mode, Monochrome, NoSmoothing))
    qtx::PerlinNoiseFilter(Bitmap, Grainess, Mode, Monochrome, NoSmoothing);
}
// Src is not const here, unlike in the neighbouring filters, so a caller needs a modifiable bitmap
// and should not assume from the signature that the source stays untouched.
void SNNFilter(TBitmap32& Src, TBitmap32& Dst, uint8_t Radius) {
  if (Note("SNNFilter", Src, Dst, Radius)) qtx::SNNFilter(Src, Dst, Radius);
}
void QuantizeColorsFilter(const TBitmap32& Src, TBitmap32& Dst, float Exponent) {
  if (Note("QuantizeColorsFilter", Src, Dst, Exponent)) qtx::QuantizeColorsFilter(Src, Dst, Exponent);
}
void EqualizeBrightnessFilter(const TBitmap32& Src, TBitmap32& Dst, float CorrectionLevel, float LightVariance) {
  if (Note("EqualizeBrightnessFilter", Src, Dst, CorrectionLevel, LightVariance))
    qtx::EqualizeBrightnessFilter(Src, Dst, CorrectionLevel, LightVariance);
}
void MeanShiftFilter(const TBitmap32& Src, TBitmap32& Dst, float SpatialRadius, float ColorRadius, int Iterations) {
  if (Note("MeanShiftFilter", Src, Dst, SpatialRadius, ColorRadius, Iterations))
    qtx::MeanShiftFilter(Src, Dst, SpatialRadius, ColorRadius, Iterations);
}
// The spatial radius is an int here but a float in MeanShiftFilter. A caller's 2.7 is cut to 2 on
// entry, before Note, so the recorded text and the routine agree on 2.
void MeanShiftYIQFilter(const TBitmap32& Src, TBitmap32& Dst, int SpatialRadius, float ColorRadius) {
  if (Note("MeanShiftYIQFilter", Src, Dst, SpatialRadius, ColorRadius))
    qtx::MeanShiftYIQFilter(Src, Dst, SpatialRadius, ColorRadius);
}
void PlasmaFilter(TBitmap32& Bitmap) {
  if (Note("PlasmaFilter", Bitmap)) qtx::PlasmaFilter(Bitmap);
}
void PencilSketchFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount) {
  if (Note("PencilSketchFilter", Src, Dst, Radius, Amount)) qtx::PencilSketchFilter(Src, Dst, Radius, Amount);
}
// Amount and Radius are doubles. A float passed by the caller is widened on entry, so 0.45f is
// recorded as "0.44999998807907104", while a double 0.45 is recorded as "0.45".
void UnsharpMaskFilter(TBitmap32& Bitmap, double Amount, double Radius, uint8_t Threshold) {
  if (Note("UnsharpMaskFilter", Bitmap, Amount, Radius, Threshold))
    qtx::UnsharpMaskFilter(Bitmap, Amount, Radius, Threshold);
}
void MotionBlurFilter(const TBitmap32& Src, TBitmap32& Dst, int Distance, int Angle) {
  if (Note("MotionBlurFilter", Src, Dst, Distance, Angle)) qtx::MotionBlurFilter(Src, Dst, Distance, Angle);
}
void OilPainting2Filter(const TBitmap32& Src, TBitmap32& Dst, int Radius, int Intensity) {
  if (Note("OilPainting2Filter", Src, Dst, Radius, Intensity)) qtx::OilPainting2Filter(Src, Dst, Radius, Intensity);
}
void LinearAutoLevelFilter(TBitmap32& Bitmap, float LowClip, float HighClip) {
  if (Note("LinearAutoLevelFilter", Bitmap, LowClip, HighClip)) qtx::LinearAutoLevelFilter(Bitmap, LowClip, HighClip);
}
void CellularFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Mode, float Size, const TCellularParameters& Params) {
  // The observer gets five arguments, the last being the whole parameter record as a single text
  // in braces.
  if (Note("CellularFilter", Src, Dst, Mode, Size, Params)) qtx::CellularFilter(Src, Dst, Mode, Size, Params);
}
void BrownianMotionFilter(TBitmap32& Bitmap, uint8_t Kind, float Scale, float Stretch, float Angle, float Amount,
                          float GainParam, float BiasParam, float H, float Octaves, float Lacunarity, float Distortion,
                          const std::vector<float>& Coefficients, bool Monochrome, bool Transparent,
                          std::string_view Gradient) {
  // Sixteen arguments, with the coefficient vector counted as one. Most are neighbouring floats,
  // so two swapped values still compile; the order here has to be checked against the declaration.
  // Gradient is only a view, and the caller's characters must stay alive until the call returns.
  if (Note("BrownianMotionFilter", Bitmap, Kind, Scale, Stretch, Angle, Amount, GainParam, BiasParam, H, Octaves,
           Lacunarity, Distortion, Coefficients, Monochrome, Transparent, Gradient))
    qtx::BrownianMotionFilter(Bitmap, Kind, Scale, Stretch, Angle, Amount, GainParam, BiasParam, H, Octaves, Lacunarity,
                              Distortion, Coefficients, Monochrome, Transparent, Gradient);
}
void TexturedFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Amount, float Turbulence,
                    float GainParam, float BiasParam) {
  if (Note("TexturedFilter", Bitmap, Scale, Stretch, Angle, Amount, Turbulence, GainParam, BiasParam))
    qtx::TexturedFilter(Bitmap, Scale, Stretch, Angle, Amount, Turbulence, GainParam, BiasParam);
}
void CausticsFilter(TBitmap32& Bitmap, float Scale, int Brightness, float Focus, float Turbulence, float Dispersion,
                    float Time, int Samples, TColor32 BackColor, bool Transparent) {
  if (Note("CausticsFilter", Bitmap, Scale, Brightness, Focus, Turbulence, Dispersion, Time, Samples, BackColor,
           Transparent))
    qtx::CausticsFilter(Bitmap, Scale, Brightness, Focus, Turbulence, Dispersion, Time, Samples, BackColor, Transparent);
}
void BrushedMetalFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount, TColor32 Color, float Shine,
                        bool Monochrome) {
  if (Note("BrushedMetalFilter", Src, Dst, Radius, Amount, Color, Shine, Monochrome))
    qtx::BrushedMetalFilter(Src, Dst, Radius, Amount, Color, Shine, Monochrome);
}
void WoodFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Rings, float Turbulence, float Fibres,
                float GainParam, bool Monochrome, bool Transparent, std::string_view Gradient) {
  if (Note("WoodFilter", Bitmap, Scale, Stretch, Angle, Rings, Turbulence, Fibres, GainParam, Monochrome, Transparent,
           Gradient))
    qtx::WoodFilter(Bitmap, Scale, Stretch, Angle, Rings, Turbulence, Fibres, GainParam, Monochrome, Transparent,
                    Gradient);
}
void PainterlyFilter(const TBitmap32& Source, TBitmap32& Result, const TPainterlyParams& Params) {
  // As with the cellular filter, the parameter record travels as one argument, giving three in
  // all.
  if (Note("PainterlyFilter", Source, Result, Params)) qtx::PainterlyFilter(Source, Result, Params);
}
void WatercolorCombine(TBitmap32& Bitmap, const TBitmap32& Map, float Lightness, float Opacity) {
  if (Note("WatercolorCombine", Bitmap, Map, Lightness, Opacity)) qtx::WatercolorCombine(Bitmap, Map, Lightness, Opacity);
}
void BrushStrokeTextureFilter(TBitmap32& Bitmap, float Scale, const std::string& FrameFile,
                              const std::string& BrushFiles) {
  // The two file arguments are recorded in quotes exactly as given; nothing here opens or checks
  // them.
  if (Note("BrushStrokeTextureFilter", Bitmap, Scale, FrameFile, BrushFiles))
    qtx::BrushStrokeTextureFilter(Bitmap, Scale, FrameFile, BrushFiles);
}
void GaussianFilterExecute(float Radius, const TBitmap32& Src, TBitmap32& Dst) {
  // The observer hears the class name "TgmGaussianFilter", not the wrapper's name, so a test must
  // look for that. Radius comes first, ahead of the bitmaps. The filter object is a temporary that
  // exists for this one call, and only when the call is allowed.
  if (Note("TgmGaussianFilter", Radius, Src, Dst)) TgmGaussianFilter(Radius).Execute(&Src, &Dst);
}

// ---------------------------------------------------------------- engine operations

void GaussianBlur(double Amount) {
  // No bitmap is named because the engine works on its own; the observer learns only the amount.
  // Cal() is evaluated after Note has agreed, so a skipped call does not touch the engine at all.
  // The same holds for the engine wrappers that follow.
  if (Note("GaussianBlur", Amount)) Cal().GaussianBlur(Amount);
}
void FindEdgesLaplace() {
  // With nothing to report, the observer is still called, with an empty argument list.
  if (Note("FindEdgesLaplace")) Cal().FindEdgesLaplace();
}
void GrayScale() {
  if (Note("GrayScale")) Cal().GrayScale();
}
void Negative() {
  if (Note("Negative")) Cal().Negative();
}
void Sharpen() {
  if (Note("Sharpen")) Cal().Sharpen();
}
void AntiAliasPicture(TBitmap32& Src, TBitmap32* Dst) {
  // Dst is a pointer and may be null: the text is then "nil", and the null goes on to the engine
  // unchanged. Src is a reference and is always recorded by name.
  if (Note("AntiAliasPicture", Src, Dst)) Cal().AntiAliasPicture(Src, Dst);
}
void Spray(int32_t Amount) {
  if (Note("Spray", Amount)) Cal().Spray(Amount);
}
void Mosaic(int32_t Amount) {
  if (Note("Mosaic", Amount)) Cal().Mosaic(Amount);
}
void Swizzle(int32_t Amount) {
  if (Note("Swizzle", Amount)) Cal().Swizzle(Amount);
}
void ColorEmboss() {
  if (Note("ColorEmboss")) Cal().ColorEmboss();
}
void EdgeEmbossMore() {
  if (Note("EdgeEmbossMore")) Cal().EdgeEmbossMore();
}
void HiPass() {
  if (Note("HiPass")) Cal().HiPass();
}
void SoftenVeryLess(TBitmap32& Bitmap) {
  // Unlike the operations that take just an amount, this one is told which bitmap to work on, so
  // its name appears in the record.
  if (Note("SoftenVeryLess", Bitmap)) Cal().SoftenVeryLess(Bitmap);
}
void EdgeEmbossLess2(uint16_t z, uint16_t Direction) {
  // Both values are unsigned 16-bit, and a negative number wraps on entry: -1 is recorded as
  // "65535" and reaches the engine as that.
  if (Note("EdgeEmbossLess2", z, Direction)) Cal().EdgeEmbossLess2(z, Direction);
}
void Spread(const TBitmap32& src, TBitmap32& dst, int32_t Kx, int32_t Ky, int32_t vw, int32_t vh) {
  if (Note("Spread", src, dst, Kx, Ky, vw, vh)) Cal().Spread(src, dst, Kx, Ky, vw, vh);
}
void MapTexture2(float Coeff) {
  if (Note("MapTexture2", Coeff)) Cal().MapTexture2(Coeff);
}
void MapChromaTexture(float Coeff, float hJitter, float sJitter, float vJitter, float rJitter, float gJitter,
                      float bJitter, float amount, bool Flag) {
  // Eight floats in a row before the flag: the coefficient, the jitters in the order h, s, v, r,
  // g, b, then the amount. Position alone tells them apart, in the record as in the call.
  if (Note("MapChromaTexture", Coeff, hJitter, sJitter, vJitter, rJitter, gJitter, bJitter, amount, Flag))
    Cal().MapChromaTexture(Coeff, hJitter, sJitter, vJitter, rJitter, gJitter, bJitter, amount, Flag);
}
void RollEx(TBitmap32& src, TBitmap32* dst, int32_t Dx, int32_t Dy) {
  // A null dst is recorded as "nil" and passed on, as in AntiAliasPicture.
  if (Note("RollEx", src, dst, Dx, Dy)) Cal().RollEx(src, dst, Dx, Dy);
}

// ---------------------------------------------------------------- program services

void ResizeLayerLanczos(TBitmap32& Bitmap, double ScaleX, double ScaleY) {
  // The scales are factors, not sizes: a layer 150 pixels wide that must become 300 wide needs 2.
  // The dispatcher calls the qtx routine directly when it expands a source, so that resize is not
  // reported to an observer.
  if (Note("ResizeLayerLanczos", Bitmap, ScaleX, ScaleY)) qtx::ResizeLayerLanczos(Bitmap, ScaleX, ScaleY);
}
bool LoadImageByExtension(const std::string& FileName, TBitmap32& Bitmap) {
  // A skipped load returns false, which the caller cannot tell from a file that failed to load. An
  // observer that suppresses this call therefore sends the caller down its failure path, with the
  // bitmap left as it was.
  if (!Note("LoadImageByExtension", FileName, Bitmap)) return false;
  return qtx::LoadImageByExtension(FileName, Bitmap);
}
void MakeColorTransparent(TBitmap32& Bitmap, TColor32 Color, float Tolerance) {
  if (Note("MakeColorTransparent", Bitmap, Color, Tolerance)) qtx::MakeColorTransparent(Bitmap, Color, Tolerance);
}
void MakeSeamlessInto(const TBitmap32& Src, TBitmap32& Dst, int AmountX, int AmountY) {
  if (Note("MakeSeamlessInto", Src, Dst, AmountX, AmountY)) qtx::MakeSeamlessInto(Src, Dst, AmountX, AmountY);
}

// ---------------------------------------------------------------- colour adjustments

void ApplyChannelGammas(TBitmap32& Bitmap, double ValueGamma, double RedGamma, double GreenGamma, double BlueGamma) {
  // The value gamma comes first, then red, green and blue. The numbers are recorded as the caller
  // gave them, before the routine does anything with them.
  if (Note("ApplyChannelGammas", Bitmap, ValueGamma, RedGamma, GreenGamma, BlueGamma))
    qtx::ApplyChannelGammas(Bitmap, ValueGamma, RedGamma, GreenGamma, BlueGamma);
}
void ApplyGradientMap(TBitmap32& Bitmap) {
  // The gradient is the dialog's own state and not an argument, so two calls with different
  // gradients leave the same record. The dialog is reached only when the call is allowed.
  if (Note("ApplyGradientMap", Bitmap)) ColorForm().ApplyGradientMap(Bitmap);
}
void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest) {
  // Reported apart from the gradient map, so an observer can let one run and skip the other. The
  // source comes first and the bitmap that receives the alpha second.
  if (Note("CopyAlphaChannel", Source, Dest)) qtx::CopyAlphaChannel(Source, Dest);
}

}  // namespace fx
}  // namespace qtx
