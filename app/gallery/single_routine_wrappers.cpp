// The gallery's single-routine wrappers: each reads its page and hands the
// values to one effect routine ("Painting 3" to two).
//
// Unless a wrapper says otherwise it makes ResultBitmap a copy of
// SourceBitmap with two progress steps, reads its controls, refreshes the
// stage values where its routine does not do so itself, and calls the
// routine. A second routine is skipped when the run must stop after the first.
#include <algorithm>
#include <string>

#include "codecs/picture_error.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_context.h"
#include "gallery/texture_overlay_wrappers.h"
#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

// Round(v / 100 x 255): a percentage as a level 0..255.
int PercentLevel(int v) { return static_cast<int>(Round(v / 100.0 * 255)); }

void ExeKuwaharaFilter1(TGalleryContext& g) {
  g.BeginResult();
  fx::KuwaharaFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider81")));
}

// In place on the copy.
void ExeKuwaharaFilter2(TGalleryContext& g) {
  g.BeginResult();
  fx::KuwaharaFilter(g.ResultBitmap(), g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider82")));
}

void ExeContourFilter(TGalleryContext& g) {
  g.BeginResult();
  fx::ContourFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<float>(g.Value("Slider83")),
                    Percent(g.Value("Slider84")), static_cast<float>(g.Value("Slider85") / 5.0), g.Color("cb34"));
}

// A contour pass of 30 - "Paint Levels" levels on paper colour, then a
// Kuwahara pass over it. At 29 and 30 levels the contour pass gets 1 or 0
// levels, for which it leaves the copy as it is.
void ExePainting3(TGalleryContext& g) {
  g.BeginResult();
  fx::ContourFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<float>(30 - g.Value("Slider125")), 1.0f, 0.0f,
                    g.Color("cb40"));
  if (g.Aborted()) return;
  TBitmap32 T;
  T.Assign(g.ResultBitmap());
  fx::KuwaharaFilter(T, g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider124")));
}

// The mask: the file chosen last through "Load mask from file." while the
// mask list has no selection, else the texture picture of the selected item.
// A mask that cannot be loaded stays empty, and an empty mask leaves the
// result as the copy of the source.
void ExeHalftone(TGalleryContext& g) {
  g.BeginResult();
  const std::string file =
      g.ItemIndex("cbh") < 0 ? g.Run.HalftoneMaskFile : TextureFileName(g.ComboText("cbh"));
  TBitmap32 P;
  // A mask that cannot be loaded leaves P empty: the result stays the copy.
  if (!file.empty() && !LoadTexturePicture(g, file, P)) P.SetSize(0, 0);
  const double scaling = g.Value("Slider87") / 100.0;
  fx::ResizeLayerLanczos(P, scaling, scaling);
  fx::HalftoneFilter(g.SourceBitmap(), g.ResultBitmap(), P, Percent(g.Value("Slider86")), g.Checked("CheckBox14"),
                     g.Checked("CheckBox15"));
}

// The glint length is a share of the smaller side of the full-size image in
// stage-edit mode, of the result otherwise, so that glints keep their length
// relative to the final image.
void ExeGlintFilter(TGalleryContext& g) {
  g.BeginResult();
  const TBitmap32& measured = g.StageEditMode() ? g.OriginalBitmap() : g.ResultBitmap();
  const int m = std::min(measured.Width(), measured.Height());
  const int L = static_cast<int>(Round(static_cast<double>(m * g.Value("Slider90")) / 100));
  fx::GlintFilter(g.SourceBitmap(), g.ResultBitmap(), Percent(g.Value("Slider88")), L,
                  static_cast<float>(g.Value("Slider91") / 100.0 * 10), Percent(g.Value("Slider89")),
                  g.Color("cb36b"), g.Color("cb36m1"), g.Color("cb36m2"), g.Color("cb36e"));
}

// "Smoothen" checked passes False as the routine's no-smoothing flag.
void ExePerlinNoise(TGalleryContext& g) {
  g.BeginResult();
  fx::PerlinNoiseFilter(g.ResultBitmap(), static_cast<uint8_t>(PercentLevel(g.Value("Slider132"))),
                        static_cast<uint8_t>(g.Value("Slider133")), g.Checked("CheckBox24"), !g.Checked("CheckBox25"));
}

void ExeSNN(TGalleryContext& g) {
  g.BeginResult();
  fx::SNNFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider138")));
}

void ExeQuantizeColors(TGalleryContext& g) {
  g.BeginResult();
  fx::QuantizeColorsFilter(g.SourceBitmap(), g.ResultBitmap(), static_cast<float>(g.Value("Slider139") / 3.0));
}

void ExeEqualizeBrightness(TGalleryContext& g) {
  g.BeginResult();
  fx::EqualizeBrightnessFilter(g.SourceBitmap(), g.ResultBitmap(), Percent(g.Value("Slider144")),
                               Percent(g.Value("Slider145")));
}

void ExeLevelsAdjustment(TGalleryContext& g) {
  g.BeginResult();
  fx::ApplyChannelGammas(g.ResultBitmap(), static_cast<float>(g.Value("Slider152")),
                         static_cast<float>(g.Value("Slider153")), static_cast<float>(g.Value("Slider154")),
                         static_cast<float>(g.Value("Slider155")));
  g.RefreshFilter();
}

// Mode 1 works on the colour distance x 3 with 100 iterations; any other mode
// on a YIQ copy with the distance as it is.
void ExeMeanShift(TGalleryContext& g) {
  g.BeginResult();
  const int spatial = g.Value("Slider163"), distance = g.Value("Slider164"), mode = g.Value("Slider165");
  g.RefreshFilter();
  if (mode == 1)
    fx::MeanShiftFilter(g.ResultBitmap(), g.ResultBitmap(), static_cast<float>(spatial),
                        static_cast<float>(3 * distance), 100);
  else
    fx::MeanShiftYIQFilter(g.ResultBitmap(), g.ResultBitmap(), spatial, static_cast<float>(distance));
}

// The plasma fills the copy, which keeps the source's size.
void ExePlasma(TGalleryContext& g) {
  g.BeginResult();
  fx::PlasmaFilter(g.ResultBitmap());
}

void ExePencilSketch(TGalleryContext& g) {
  g.BeginResult();
  const int radius = g.Value("Slider181"), amount = g.Value("Slider182");
  g.RefreshFilter();
  fx::PencilSketchFilter(g.SourceBitmap(), g.ResultBitmap(), radius, static_cast<float>(amount));
}

void ExeUnsharpMask(TGalleryContext& g) {
  g.BeginResult();
  const double amount = g.Value("Slider183") / 10.0;
  const double radius = g.Value("Slider184");
  const auto threshold = static_cast<uint8_t>(g.Value("Slider185"));
  g.RefreshFilter();
  fx::UnsharpMaskFilter(g.ResultBitmap(), amount, radius, threshold);
}

void ExeMotionBlur(TGalleryContext& g) {
  g.BeginResult();
  const int distance = g.Value("Slider186"), angle = g.Value("Slider187");
  g.RefreshFilter();
  fx::MotionBlurFilter(g.SourceBitmap(), g.ResultBitmap(), distance, angle);
}

// Does not start when the run must already stop.
void ExeOilPainting2(TGalleryContext& g) {
  g.BeginResult();
  if (g.Aborted()) return;
  const int radius = g.Value("Slider203"), intensity = PercentLevel(g.Value("Slider204"));
  g.RefreshFilter();
  fx::OilPainting2Filter(g.SourceBitmap(), g.ResultBitmap(), radius, intensity);
}

// Does not start when the run must already stop.
void ExeLinearAutoLevel(TGalleryContext& g) {
  g.BeginResult();
  if (g.Aborted()) return;
  const auto low = static_cast<float>(g.Value("Slider205") / 10.0);
  const auto high = static_cast<float>(g.Value("Slider206") / 10.0);
  g.RefreshFilter();
  fx::LinearAutoLevelFilter(g.ResultBitmap(), low, high);
}

}  // namespace

void RegisterSingleRoutineWrappers() {
  RegisterEffectWrapper("Painting 2", ExeKuwaharaFilter1);
  RegisterEffectWrapper("Water Paint", ExeKuwaharaFilter2);
  RegisterEffectWrapper("Trace Contour", ExeContourFilter);
  RegisterEffectWrapper("Painting 3", ExePainting3);
  RegisterEffectWrapper("Halftone", ExeHalftone);
  RegisterEffectWrapper("Glint", ExeGlintFilter);
  RegisterEffectWrapper("Perlin Noise", ExePerlinNoise);
  RegisterEffectWrapper("Painting 4", ExeSNN);
  RegisterEffectWrapper("Quantize Colors", ExeQuantizeColors);
  RegisterEffectWrapper("Equalize Brightness", ExeEqualizeBrightness);
  RegisterEffectWrapper("Levels Adjustment", ExeLevelsAdjustment);
  RegisterEffectWrapper("Mean Shift", ExeMeanShift);
  RegisterEffectWrapper("Plasma", ExePlasma);
  RegisterEffectWrapper("Pencil Sketch", ExePencilSketch);
  RegisterEffectWrapper("Unsharp Mask 2", ExeUnsharpMask);
  RegisterEffectWrapper("Motion Blur", ExeMotionBlur);
  RegisterEffectWrapper("Oil Painting 2", ExeOilPainting2);
  RegisterEffectWrapper("Linear Auto Level", ExeLinearAutoLevel);
}

}  // namespace qtx
