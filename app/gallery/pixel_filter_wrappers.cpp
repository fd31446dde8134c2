// The pixel filters and distortions of the filter gallery: "Grain" ..
// "Refraction". Each wrapper hands its page's values to one effect routine
// (a few add an engine operation). Unless its function says otherwise a
// wrapper makes ResultBitmap a copy of SourceBitmap, steps the progress bar
// twice, reads its controls and calls the routine; the routines refresh the
// stage's values and poll for a stop themselves.
#include <string>

#include "document/file_errors.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_context.h"
#include "gallery/texture_overlay_wrappers.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Degrees of a slider in radians: Value x pi / 180 in double precision.
float Radians(int degrees) { return static_cast<float>(degrees * kPi / 180.0); }
// A percentage slider as a fraction: Value / 100 in double precision.
float Fraction(int percent) { return static_cast<float>(percent / 100.0); }

// Edge modes of the distortions: a ticked "Clamped to the edges." box wraps
// the source around; unticked it gives `unticked` (transparent or clamped).
constexpr uint8_t kEdgeTransparent = 0;
constexpr uint8_t kEdgeWrap = 1;
constexpr uint8_t kEdgeClamp = 2;
uint8_t EdgeMode(const TGalleryContext& g, const char* box, uint8_t unticked) {
  return g.Checked(box) ? kEdgeWrap : unticked;
}

// ResultBitmap := a copy of `input`, then two progress steps.
void BeginResultFrom(TGalleryContext& g, const TBitmap32& input) {
  g.ResultBitmap().Assign(input);
  g.ProgressStepIt();
  g.ProgressStepIt();
}

// The distortions that may need more room start from the stage's input in
// stage-edit mode and from the expanded source otherwise.
void BeginExpandedResult(TGalleryContext& g) {
  BeginResultFrom(g, g.StageEditMode() ? g.SourceBitmap() : g.ExpandedSource());
}

// The picture the geometric transforms read: the gallery's original in
// stage-edit mode (not the previous stage's output), else `otherwise`.
const TBitmap32& StageOriginalOr(TGalleryContext& g, const TBitmap32& otherwise) {
  return g.StageEditMode() ? g.OriginalBitmap() : otherwise;
}

// ---------------------------------------------------------------- colour and tone

void ExeNoise(TGalleryContext& g) {
  const int amount = g.Value("Slider10") * 5;
  // " Grain Distribution ": "Uniform" (the first item) or "Gaussian".
  const int distribution = g.ItemIndex("RadioGroup1") == 0 ? 1 : 0;
  const int monochromatic = g.Checked("CheckBox1") ? 1 : 0;
  g.RefreshFilter();
  g.BeginResult();
  fx::NoiseFilter(g.ResultBitmap(), amount, distribution, monochromatic, 10.0f);
}

void ExeGain(TGalleryContext& g) {
  g.BeginResult();
  const float gain = static_cast<float>(Clamp(g.Value("Slider11") / 100.0, 0.1, 0.9));
  const float bias = static_cast<float>(Clamp(g.Value("Slider18") / 100.0, 0.1, 0.9));
  fx::GainFilter(g.ResultBitmap(), gain, bias);
  fx::SoftenVeryLess(g.ResultBitmap());
}

void ExeChannelMix(TGalleryContext& g) {
  g.BeginResult();
  fx::ChannelMixFilter(g.ResultBitmap(), g.Value("Slider12"), g.Value("Slider14"), g.Value("Slider16"),
                       g.Value("Slider13"), g.Value("Slider15"), g.Value("Slider17"));
}

void ExePosterize(TGalleryContext& g) {
  g.BeginResult();
  fx::PosterizeFilter(g.ResultBitmap(), g.Value("Slider19"));
}

void ExeTone(TGalleryContext& g) {
  g.BeginResult();
  fx::ToneFilter(g.ResultBitmap(), g.Value("Slider137"));
}

void ExeThreshold(TGalleryContext& g) {
  g.BeginResult();
  fx::ThresholdFilter(g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider20")),
                      static_cast<uint8_t>(g.Value("Slider21")), g.Color("cb1"), g.Color("cb2"));
}

void ExeStamp(TGalleryContext& g) {
  g.BeginResult();
  fx::StampFilter(g.ResultBitmap(), static_cast<float>(g.Value("Slider22") / 100.0 * 8), Fraction(g.Value("Slider23")),
                  Fraction(g.Value("Slider24")), g.Color("cb3"), g.Color("cb4"));
}

// ---------------------------------------------------------------- neighbourhood filters

// Amount + 1 passes of a two-bitmap routine over ResultBitmap.
template <typename Routine>
void Repeated(TGalleryContext& g, const char* amount, Routine routine) {
  g.BeginResult();
  g.RepeatRoutine(g.Value(amount), routine);
}

void ExeMaximum(TGalleryContext& g) { Repeated(g, "Slider25", fx::MaximumFilter); }
void ExeMedian(TGalleryContext& g) { Repeated(g, "Slider188", fx::MedianFilter); }
void ExeMinimum(TGalleryContext& g) { Repeated(g, "Slider26", fx::MinimumFilter); }
void ExeDespeckle(TGalleryContext& g) { Repeated(g, "Slider27", fx::DespeckleFilter); }

// ---------------------------------------------------------------- smear strokes

// The shapes of the smear pages.
constexpr uint8_t kSmearCrosshatch = 0;
constexpr uint8_t kSmearHatching = 1;
constexpr uint8_t kSmearCircle = 2;
constexpr uint8_t kSmearSquared = 3;

// A smear page: its density, length (scaled to the stage's image) and mix
// sliders. The strokes start over a copy of the source (no white background).
void Smear(TGalleryContext& g, float angle, const char* density, const char* length, const char* mix, uint8_t shape) {
  g.BeginResult();
  const int distance = RoundInt32(g.ScaleStageValue(static_cast<float>(g.Value(length))));
  fx::SmearFilter(g.SourceBitmap(), g.ResultBitmap(), angle, Fraction(g.Value(density)), distance, shape,
                  Fraction(g.Value(mix)), false);
}

void ExeSmearHatching(TGalleryContext& g) {
  Smear(g, Radians(g.Value("Slider31")), "Slider28", "Slider29", "Slider30", kSmearHatching);
}
void ExeSmearCrosshatch(TGalleryContext& g) { Smear(g, 0.0f, "Slider32", "Slider33", "Slider34", kSmearCrosshatch); }
void ExeSmearSquared(TGalleryContext& g) { Smear(g, 0.0f, "Slider35", "Slider36", "Slider37", kSmearSquared); }
void ExeSmearCircle(TGalleryContext& g) {
  Smear(g, 0.0f, "Slider38", "Slider39", "Slider40", kSmearCircle);
  fx::AntiAliasPicture(g.ResultBitmap(), &g.ResultBitmap());
}

void ExeOil(TGalleryContext& g) {
  g.BeginResult();
  fx::OilFilter(g.SourceBitmap(), g.ResultBitmap(), g.Value("Slider41"), RoundInt32(g.Value("Slider42") / 100.0 * 255));
}

// ---------------------------------------------------------------- distortions

void ExeKaleidoscope(TGalleryContext& g) {
  BeginExpandedResult(g);
  // The page's angles are degrees; the routine turns by radians.
  fx::KaleidoscopeFilter(StageOriginalOr(g, g.ExpandedSource()), g.ResultBitmap(),
                         EdgeMode(g, "CheckBox8", kEdgeTransparent), Radians(g.Value("Slider45")),
                         Radians(g.Value("Slider46")), Fraction(g.Value("Slider43")),
                         Fraction(g.Value("Slider44")), g.Value("Slider48"), static_cast<float>(g.Value("Slider47")));
}

void ExeMarble(TGalleryContext& g) {
  BeginExpandedResult(g);
  const float scale = g.ScaleStageValue(static_cast<float>(g.Value("Slider49")));
  fx::MarbleFilter(g.ExpandedSource(), g.ResultBitmap(), EdgeMode(g, "CheckBox9", kEdgeClamp), scale, scale, 0.0f,
                   static_cast<float>(g.Value("Slider50")));
}

void ExePolar(TGalleryContext& g) {
  g.BeginResult();
  fx::PolarFilter(StageOriginalOr(g, g.SourceBitmap()), g.ResultBitmap(), EdgeMode(g, "CheckBox10", kEdgeTransparent),
                  static_cast<uint8_t>(g.Value("Slider51") - 1));
}

void ExeRipple(TGalleryContext& g) {
  BeginExpandedResult(g);
  auto scaled = [&g](const char* slider) { return g.ScaleStageValue(static_cast<float>(g.Value(slider))); };
  fx::RippleFilter(g.ExpandedSource(), g.ResultBitmap(), EdgeMode(g, "CheckBox11", kEdgeClamp), scaled("Slider52"),
                   scaled("Slider54"), scaled("Slider53"), scaled("Slider55"),
                   static_cast<uint8_t>(g.Value("Slider56") - 1));
}

void ExeRotate(TGalleryContext& g) {
  g.BeginResult();
  fx::RotateFilter(StageOriginalOr(g, g.SourceBitmap()), g.ResultBitmap(), kEdgeWrap, Radians(g.Value("Slider57")));
}

void ExeShear(TGalleryContext& g) {
  g.BeginResult();
  const TBitmap32& result = g.ResultBitmap();
  // Integer products, divided in double precision.
  const float xOffset = static_cast<float>(static_cast<int64_t>(result.Width()) * g.Value("Slider60") / 100.0);
  const float yOffset = static_cast<float>(static_cast<int64_t>(result.Height()) * g.Value("Slider61") / 100.0);
  fx::ShearFilter(StageOriginalOr(g, g.SourceBitmap()), g.ResultBitmap(), kEdgeWrap, Radians(g.Value("Slider58")),
                  Radians(g.Value("Slider59")), xOffset, yOffset);
}

void ExeEdge(TGalleryContext& g) {
  g.BeginResult();
  const double brightness = g.ScaleStageValueFine(static_cast<float>(g.Value("Slider62")));
  fx::EdgeFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<float>(brightness / 100.0));
}

// A work buffer as a displacement map: a copy of buffer n, or of `fallback`
// when that buffer is empty.
void TakeBufferOr(TGalleryContext& g, int n, const TBitmap32& fallback, TBitmap32& map) {
  const TBitmap32& buffer = g.BufferBitmap(n);
  map.Assign(buffer.Empty() ? fallback : buffer);
}

// The engine's working bitmap := map, negated when `invert`, blurred by
// `blur` when given; back into map.
void PrepareMapOnEngine(TGalleryContext& g, TBitmap32& map, bool invert, const double* blur) {
  g.LoadEngine(map);
  if (invert) fx::Negative();
  if (blur) fx::GaussianBlur(*blur);
  map.Assign(Cal().bmap);
}

// Glass: the picture displaced by the blurred grey of a texture.
void ExeDisplace(TGalleryContext& g) {
  BeginExpandedResult(g);
  TBitmap32 map;
  const int item = g.ItemIndex("cbg");
  if (item != 0) {
    const std::string text = g.ComboText("cbg");
    if (text == "From Buffer#1") {
      TakeBufferOr(g, 1, g.ExpandedSource(), map);
    } else if (text == "From Buffer#2") {
      TakeBufferOr(g, 2, g.ExpandedSource(), map);
    } else {
      // The page's own file when the combo box has no selection, else the
      // named texture of the texture folder.
      const std::string file = item == -1 ? g.Run.GlassTextureFile : TextureFileName(text);
      // A file that cannot be loaded leaves the map empty, and an empty map
      // displaces nothing: the result stays the copy of the input.
      if (!LoadTexturePicture(g, file, map)) map.SetSize(0, 0);
    }
    const double scaling = g.Value("Slider65") / 100.0;
    fx::ResizeLayerLanczos(map, scaling, scaling);
  } else {
    map.Assign(g.ExpandedSource());
  }
  const double blur = g.Value("Slider64") / 100.0 * 10;
  PrepareMapOnEngine(g, map, g.Checked("CheckBox2"), &blur);
  fx::DisplaceFilter(g.ExpandedSource(), g.ResultBitmap(), map, EdgeMode(g, "CheckBox12", kEdgeClamp),
                     Fraction(g.Value("Slider63")));
}

// Refraction: the picture bent by a height map.
void ExeRefraction(TGalleryContext& g) {
  g.BeginResult();
  TBitmap32 map;
  if (g.ItemIndex("cbr") != 0) {
    // A text that names no buffer leaves the map empty: the result stays
    // the copy of the source.
    const std::string text = g.ComboText("cbr");
    for (int n = 1; n <= 3; ++n)
      if (text == "From Buffer#" + std::to_string(n)) TakeBufferOr(g, n, g.SourceBitmap(), map);
  } else {
    map.Assign(g.SourceBitmap());
  }
  PrepareMapOnEngine(g, map, g.Checked("CheckBox28"), nullptr);
  fx::RefractionFilter(g.SourceBitmap(), g.ResultBitmap(), map, EdgeMode(g, "CheckBox29", kEdgeClamp),
                       Fraction(g.Value("Slider146")));
}

}  // namespace

void RegisterPixelFilterWrappers() {
  RegisterEffectWrapper("Grain", ExeNoise);
  RegisterEffectWrapper("Gain", ExeGain);
  RegisterEffectWrapper("Channels Mixer", ExeChannelMix);
  RegisterEffectWrapper("Posterize", ExePosterize);
  RegisterEffectWrapper("Tones Change", ExeTone);
  RegisterEffectWrapper("Threshold", ExeThreshold);
  RegisterEffectWrapper("Stamp", ExeStamp);
  RegisterEffectWrapper("Maximum", ExeMaximum);
  RegisterEffectWrapper("Median", ExeMedian);
  RegisterEffectWrapper("Minimum", ExeMinimum);
  RegisterEffectWrapper("Despeckle", ExeDespeckle);
  RegisterEffectWrapper("Hatching", ExeSmearHatching);
  RegisterEffectWrapper("Crosshatch", ExeSmearCrosshatch);
  RegisterEffectWrapper("Squared", ExeSmearSquared);
  RegisterEffectWrapper("Circle", ExeSmearCircle);
  RegisterEffectWrapper("Oil Paint", ExeOil);
  RegisterEffectWrapper("Kaleido scope", ExeKaleidoscope);
  RegisterEffectWrapper("Marble", ExeMarble);
  RegisterEffectWrapper("Polar", ExePolar);
  RegisterEffectWrapper("Ripple", ExeRipple);
  RegisterEffectWrapper("Rotate", ExeRotate);
  RegisterEffectWrapper("Shear", ExeShear);
  RegisterEffectWrapper("Glowing Edges", ExeEdge);
  RegisterEffectWrapper("Glass", ExeDisplace);
  RegisterEffectWrapper("Refraction", ExeRefraction);
}

}  // namespace qtx
