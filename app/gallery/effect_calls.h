// The effect routines and engine operations as the gallery's wrappers call
// them: fx::NoiseFilter(...) runs NoiseFilter(...), and so on.
//
// Every call goes through one place so that it can be watched: an observer
// (a test's recording fake, a trace) is told the routine's name and its
// arguments exactly as the routine receives them, in order, and decides
// whether the real routine runs. Without an observer the calls cost one
// pointer test.
//
// Arguments are written as text: integers in decimal, floats by their
// shortest exact form ("0.45", "6.28318548"), booleans as "true"/"false",
// colours as "$AARRGGBB", strings in double quotes, and bitmaps by the name
// the observer gives them ("Source", "Result", "bmap" ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/color32.h"

namespace qtx {

struct TCellularParameters;
struct TPainterlyParams;

class IEffectCallObserver {
 public:
  virtual ~IEffectCallObserver() = default;
  // The name a bitmap argument is written with.
  virtual std::string BitmapName(const TBitmap32& bitmap) = 0;
  // A call is about to be made; false skips the real routine.
  virtual bool Called(std::string_view routine, const std::vector<std::string>& args) = 0;
};

// Installs an observer (nullptr: none); the caller keeps ownership.
void SetEffectCallObserver(IEffectCallObserver* observer);
IEffectCallObserver* EffectCallObserver();

namespace fx {

// ---------------------------------------------------------------- argument text
std::string ArgText(int32_t v);
std::string ArgText(uint8_t v);
std::string ArgText(uint16_t v);
std::string ArgText(TColor32 v);
std::string ArgText(float v);
std::string ArgText(double v);
std::string ArgText(bool v);
std::string ArgText(std::string_view v);
inline std::string ArgText(const std::string& v) { return ArgText(std::string_view(v)); }
inline std::string ArgText(const char* v) { return ArgText(std::string_view(v)); }
std::string ArgText(const TBitmap32& v);
inline std::string ArgText(const TBitmap32* v) { return v ? ArgText(*v) : std::string("nil"); }
std::string ArgText(const std::vector<float>& v);
std::string ArgText(const TCellularParameters& v);
std::string ArgText(const TPainterlyParams& v);

// Tells the observer; true when the real routine must run.
template <typename... Args>
bool Note(std::string_view routine, const Args&... args) {
  IEffectCallObserver* o = EffectCallObserver();
  if (!o) return true;
  return o->Called(routine, std::vector<std::string>{ArgText(args)...});
}

// ---------------------------------------------------------------- effect routines
void NoiseFilter(TBitmap32& Bitmap, int Amount, int Distribution, int Monochromatic, float Density);
void GainFilter(TBitmap32& Bitmap, float GainValue, float BiasValue);
void ChannelMixFilter(TBitmap32& Bitmap, int BlueGreen, int RedBlue, int GreenRed, int IntoRed, int IntoGreen,
                      int IntoBlue);
void PosterizeFilter(TBitmap32& Bitmap, int Levels);
void ToneFilter(TBitmap32& Bitmap, int Levels);
void ThresholdFilter(TBitmap32& Bitmap, uint8_t Low, uint8_t High, TColor32 LowColor, TColor32 HighColor);
void StampFilter(TBitmap32& Bitmap, float Radius, float Threshold, float Softness, TColor32 Color1, TColor32 Color2);
void MaximumFilter(const TBitmap32& Src, TBitmap32& Dst);
void MedianFilter(const TBitmap32& Src, TBitmap32& Dst);
void MinimumFilter(const TBitmap32& Src, TBitmap32& Dst);
void DespeckleFilter(const TBitmap32& Src, TBitmap32& Dst);
void SmearFilter(const TBitmap32& Src, TBitmap32& Dst, float Angle, float Density, int Distance, uint8_t Shape,
                 float Mix, bool WhiteBackground);
void OilFilter(const TBitmap32& Src, TBitmap32& Dst, int Range, int Levels);
void KaleidoscopeFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle, float Angle2,
                        float CentreX, float CentreY, int32_t Sides, float Radius);
void MarbleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XScale, float YScale, float Amount,
                  float Turbulence);
void PolarFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, uint8_t PolarMode);
void RippleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAmplitude, float YAmplitude,
                  float XWavelength, float YWavelength, uint8_t Wave);
void RotateFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle);
void ShearFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAngle, float YAngle, float XOffset,
                 float YOffset);
void EdgeFilter(const TBitmap32& Src, TBitmap32& Dst, float EdgeBrightness);
void DisplaceFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount);
void RefractionFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount);
void KuwaharaFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Size);
void ContourFilter(const TBitmap32& Src, TBitmap32& Dst, float Levels, float Scale, float Offset, TColor32 Colour);
void HalftoneFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Pattern, float Smoothness, bool Invert,
                    bool Grey);
void GlintFilter(const TBitmap32& Src, TBitmap32& Dst, float Threshold, int Length, float MaskBlur, float Amount,
                 TColor32 Begin, TColor32 Mean1, TColor32 Mean2, TColor32 End);
void PerlinNoiseFilter(TBitmap32& Bitmap, uint8_t Grainess, uint8_t Mode, bool Monochrome, bool NoSmoothing);
void SNNFilter(TBitmap32& Src, TBitmap32& Dst, uint8_t Radius);
void QuantizeColorsFilter(const TBitmap32& Src, TBitmap32& Dst, float Exponent);
void EqualizeBrightnessFilter(const TBitmap32& Src, TBitmap32& Dst, float CorrectionLevel, float LightVariance);
void MeanShiftFilter(const TBitmap32& Src, TBitmap32& Dst, float SpatialRadius, float ColorRadius, int Iterations);
void MeanShiftYIQFilter(const TBitmap32& Src, TBitmap32& Dst, int SpatialRadius, float ColorRadius);
void PlasmaFilter(TBitmap32& Bitmap);
void PencilSketchFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount);
void UnsharpMaskFilter(TBitmap32& Bitmap, double Amount, double Radius, uint8_t Threshold);
void MotionBlurFilter(const TBitmap32& Src, TBitmap32& Dst, int Distance, int Angle);
void OilPainting2Filter(const TBitmap32& Src, TBitmap32& Dst, int Radius, int Intensity);
void LinearAutoLevelFilter(TBitmap32& Bitmap, float LowClip, float HighClip);
void CellularFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Mode, float Size, const TCellularParameters& Params);
void BrownianMotionFilter(TBitmap32& Bitmap, uint8_t Kind, float Scale, float Stretch, float Angle, float Amount,
                          float GainParam, float BiasParam, float H, float Octaves, float Lacunarity, float Distortion,
                          const std::vector<float>& Coefficients, bool Monochrome, bool Transparent,
                          std::string_view Gradient);
void TexturedFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Amount, float Turbulence,
                    float GainParam, float BiasParam);
void CausticsFilter(TBitmap32& Bitmap, float Scale, int Brightness, float Focus, float Turbulence, float Dispersion,
                    float Time, int Samples, TColor32 BackColor, bool Transparent);
void BrushedMetalFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount, TColor32 Color, float Shine,
                        bool Monochrome);
void WoodFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Rings, float Turbulence, float Fibres,
                float GainParam, bool Monochrome, bool Transparent, std::string_view Gradient);
void PainterlyFilter(const TBitmap32& Source, TBitmap32& Result, const TPainterlyParams& Params);
void WatercolorCombine(TBitmap32& Bitmap, const TBitmap32& Map, float Lightness, float Opacity);
void BrushStrokeTextureFilter(TBitmap32& Bitmap, float Scale, const std::string& FrameFile,
                              const std::string& BrushFiles);
// TgmGaussianFilter(Radius).Execute(Src, Dst).
void GaussianFilterExecute(float Radius, const TBitmap32& Src, TBitmap32& Dst);

// ---------------------------------------------------------------- engine operations (on Cal().bmap)
void GaussianBlur(double Amount);
void FindEdgesLaplace();
void GrayScale();
void Negative();
void Sharpen();
void AntiAliasPicture(TBitmap32& Src, TBitmap32* Dst);
void Spray(int32_t Amount);
void Mosaic(int32_t Amount);
void Swizzle(int32_t Amount);
void ColorEmboss();
void EdgeEmbossMore();
void HiPass();
void SoftenVeryLess(TBitmap32& Bitmap);
void EdgeEmbossLess2(uint16_t z, uint16_t Direction);
void Spread(const TBitmap32& src, TBitmap32& dst, int32_t Kx, int32_t Ky, int32_t vw, int32_t vh);
void MapTexture2(float Coeff);
void MapChromaTexture(float Coeff, float hJitter, float sJitter, float vJitter, float rJitter, float gJitter,
                      float bJitter, float amount, bool Flag);
void RollEx(TBitmap32& src, TBitmap32* dst, int32_t Dx, int32_t Dy);

// ---------------------------------------------------------------- program services
void ResizeLayerLanczos(TBitmap32& Bitmap, double ScaleX, double ScaleY);
// A picture file by its extension; false (reported by the loader) when it
// cannot be read, the bitmap then unchanged.
bool LoadImageByExtension(const std::string& FileName, TBitmap32& Bitmap);
void MakeColorTransparent(TBitmap32& Bitmap, TColor32 Color, float Tolerance);
void MakeSeamlessInto(const TBitmap32& Src, TBitmap32& Dst, int AmountX, int AmountY);

// ---------------------------------------------------------------- colour adjustments
// The levels tool's channel gammas (slider percentages, GammaFromPercent inside).
void ApplyChannelGammas(TBitmap32& Bitmap, double ValueGamma, double RedGamma, double GreenGamma, double BlueGamma);
// The colour dialog's gradient map (ColorForm(), its gradient editor's
// current gradient) over Bitmap in place, and the alpha copy that follows it.
void ApplyGradientMap(TBitmap32& Bitmap);
void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest);

}  // namespace fx
}  // namespace qtx
