// The generators and gradient pages of the gallery: the cell patterns
// ("Crystallize", "Pointillize", "Cellular", "Cellular 2"), the noise
// textures ("Brownian Motion", "Texture"), "Caustics", "Brushed Metal",
// "Wood" and the gradient recolouring "Colors Change".
//
// Each wrapper makes ResultBitmap a copy of SourceBitmap with two progress
// steps, reads its page and calls its routine, which polls the stop flag
// and refreshes the stage values itself.
#include <cmath>
#include <numbers>

#include "document/picture_helpers.h"
#include "effects/cellular_textures.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_context.h"
#include "engine/gradient_string.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// Degrees of a slider in radians.
float Radians(int degrees) { return static_cast<float>(degrees * std::numbers::pi / 180); }
// A percentage slider as a fraction.

const std::string& GradientOf(TGalleryContext& g, std::string_view editor) { return g.Model.Values.Gradient(editor); }

// The cell routine's argument list, position by position, in the record:
//   stretch -> Stretch, angle -> Angle, amount -> Amount, chaos -> Turbulence,
//   the two shape values -> GainParam, BiasParam, power -> DistancePower,
//   coloured -> UseColor, the four weights -> Coefficients, the two further
//   values -> AngleCoefficient, GradientCoefficient, randomness -> Randomness,
//   grid shape -> GridType, edge width -> EdgeThickness, fade edges ->
//   FadeEdges, edge colour -> EdgeColor, fuzziness -> Fuzziness, the four
//   colours (begin, mean 1, mean 2, end) -> Color1 .. Color4, transparent ->
//   Transparent, gradient string -> Gradient.
// Mode and scale are the routine's own arguments after the two bitmaps.
TCellularParameters CellDefaults() {
  TCellularParameters p;
  p.Stretch = 1.0f;
  p.Angle = 0.0f;
  p.Amount = 1.0f;
  p.Turbulence = 1.0f;
  p.GainParam = 0.5f;
  p.BiasParam = 0.5f;
  p.DistancePower = 2.0f;
  p.UseColor = false;
  p.Coefficients = {1, 0, 0, 0};
  p.AngleCoefficient = 0.0f;
  p.GradientCoefficient = 0.0f;
  p.EdgeThickness = 0.0f;
  p.FadeEdges = false;
  p.EdgeColor = 0;
  p.Fuzziness = 0.0f;
  p.Color1 = p.Color2 = p.Color3 = p.Color4 = 0;
  p.Transparent = false;
  p.Gradient.clear();
  return p;
}

void ExeCrystallize(TGalleryContext& g) {
  g.BeginResult();
  TCellularParameters p = CellDefaults();
  const float scale = g.ScaleStageValue(static_cast<float>(g.Value("Slider66")));
  p.Angle = Radians(g.Value("Slider67"));
  p.Randomness = Percent(g.Value("Slider68"));
  p.GridType = g.Value("Slider70") - 1;
  p.EdgeThickness = Percent(g.Value("Slider69"));
  p.FadeEdges = g.Checked("CheckBox3");
  p.EdgeColor = g.Color("cb5");
  fx::CellularFilter(g.SourceBitmap(), g.ResultBitmap(), 1, scale, p);
}

void ExePointillize(TGalleryContext& g) {
  g.BeginResult();
  TCellularParameters p = CellDefaults();
  const float scale = g.ScaleStageValue(static_cast<float>(g.Value("Slider71")));
  p.DistancePower = static_cast<float>(g.Value("Slider126") / 10.0);
  p.Randomness = Percent(g.Value("Slider72"));
  p.GridType = g.Value("Slider75") - 1;
  p.EdgeThickness = Percent(g.Value("Slider73"));
  p.FadeEdges = g.Checked("CheckBox4");
  p.EdgeColor = g.Color("cb6");
  p.Fuzziness = Percent(g.Value("Slider74"));
  fx::CellularFilter(g.SourceBitmap(), g.ResultBitmap(), 2, scale, p);
}

// The "Cellular" page's values, shared by "Cellular" and "Cellular 2"; the
// two differ only in the power and the gradient string.
TCellularParameters CellularPage(TGalleryContext& g) {
  TCellularParameters p = CellDefaults();
  p.Stretch = static_cast<float>(g.Value("Slider98") / 100.0 - 0.99);
  p.Angle = Radians(g.Value("Slider94"));
  p.Amount = static_cast<float>(1.1 - g.Value("Slider99") / 100.0);
  p.Turbulence = static_cast<float>((g.Value("Slider96") + 5) / 2.0);
  p.UseColor = !g.Checked("CheckBox16");
  p.Randomness = Percent(g.Value("Slider95"));
  p.GridType = g.Value("Slider97") - 1;
  p.Color1 = g.Color("cb37b");
  p.Color2 = g.Color("cb37m1");
  p.Color3 = g.Color("cb37m2");
  p.Color4 = g.Color("cb37e");
  p.Transparent = g.Checked("CheckBox17");
  return p;
}

void ExeCellular(TGalleryContext& g) {
  g.BeginResult();
  TCellularParameters p = CellularPage(g);
  p.DistancePower = static_cast<float>(g.Value("Slider127") / 10.0);
  fx::CellularFilter(g.SourceBitmap(), g.ResultBitmap(), 0, static_cast<float>(g.Value("Slider93")), p);
}

void ExeCellular2(TGalleryContext& g) {
  g.BeginResult();
  TCellularParameters p = CellularPage(g);
  p.DistancePower = 2.0f;
  p.Gradient = GradientOf(g, "GradientEditor1");
  fx::CellularFilter(g.SourceBitmap(), g.ResultBitmap(), 0, static_cast<float>(g.Value("Slider93")), p);
}

void ExeBrownianMotion(TGalleryContext& g) {
  g.BeginResult();
  fx::BrownianMotionFilter(g.ResultBitmap(), static_cast<uint8_t>(g.Value("Slider106")),
                           static_cast<float>(g.Value("Slider100")),
                           static_cast<float>(g.Value("Slider105") / 100.0 - 0.99), Radians(g.Value("Slider101")),
                           1.0f, 0.5f, 0.5f, Percent(g.Value("Slider103")),
                           static_cast<float>(g.Value("Slider104") / 100.0 * 4), Percent(g.Value("Slider102")),
                           10.0f, {1, 0, 0, 0}, g.Checked("CheckBox18"), g.Checked("CheckBox19"),
                           GradientOf(g, "GradientEditor2"));
}

void ExeTextured(TGalleryContext& g) {
  g.BeginResult();
  fx::TexturedFilter(g.ResultBitmap(), static_cast<float>(g.Value("Slider147")),
                     static_cast<float>(g.Value("Slider148") / 100.0 - 0.99), Radians(g.Value("Slider149")),
                     Percent(g.Value("Slider150")), static_cast<float>(g.Value("Slider151")), 0.5f, 0.5f);
}

// The caustics are drawn over the picture and its alpha put back afterwards,
// so a transparent picture stays transparent; the texture generator's gallery
// family starts from opaque black.
void ExeCaustics(TGalleryContext& g) {
  TBitmap32& result = g.ResultBitmap();
  result.Assign(g.SourceBitmap());
  if (TextureState().FamilyText == "043") result.Clear(0xFF000000u);
  g.ProgressStepIt();
  g.ProgressStepIt();
  TBitmap32 kept;
  GreyFromAlpha(kept, result);
  // The routine has no parameter for the caustics' second value, which is
  // always 0 here.
  fx::CausticsFilter(result, static_cast<float>(g.Value("Slider107")), g.Value("Slider108"),
                     Percent(g.Value("Slider112")), static_cast<float>(g.Value("Slider113")),
                     Percent(g.Value("Slider109")), static_cast<float>(g.Value("Slider111") / 10.0),
                     g.Value("Slider110"), g.Color("cb38"), g.Checked("CheckBox20"));
  AlphaFromIntensity(result, kept);
}

void ExeBrushedMetal(TGalleryContext& g) {
  g.BeginResult();
  fx::BrushedMetalFilter(g.SourceBitmap(), g.ResultBitmap(), g.Value("Slider114"), Percent(g.Value("Slider115")),
                         g.Color("cb39"), Percent(g.Value("Slider116")), g.Checked("CheckBox21"));
}

void ExeWood(TGalleryContext& g) {
  g.BeginResult();
  fx::WoodFilter(g.ResultBitmap(), static_cast<float>(g.Value("Slider117")), Percent(g.Value("Slider123")),
                 Radians(g.Value("Slider118")), Percent(g.Value("Slider120")), Percent(g.Value("Slider119")),
                 Percent(g.Value("Slider121")), Percent(g.Value("Slider122")), g.Checked("CheckBox22"),
                 g.Checked("CheckBox23"), GradientOf(g, "GradientEditor3"));
}

// The page's gradient goes through the colour dialog's gradient map; the
// result keeps the source's alpha.
void ExeColorsChange(TGalleryContext& g) {
  g.BeginResult();
  StringToGradient(GradientOf(g, "GradientEditor4"), ColorForm().GradientEditor);
  g.RefreshFilter();
  fx::ApplyGradientMap(g.ResultBitmap());
  fx::CopyAlphaChannel(g.SourceBitmap(), g.ResultBitmap());
}

}  // namespace

void RegisterGeneratorWrappers() {
  RegisterEffectWrapper("Crystallize", ExeCrystallize);
  RegisterEffectWrapper("Pointillize", ExePointillize);
  RegisterEffectWrapper("Cellular", ExeCellular);
  RegisterEffectWrapper("Cellular 2", ExeCellular2);
  RegisterEffectWrapper("Brownian Motion", ExeBrownianMotion);
  RegisterEffectWrapper("Texture", ExeTextured);
  RegisterEffectWrapper("Caustics", ExeCaustics);
  RegisterEffectWrapper("Brushed Metal", ExeBrushedMetal);
  RegisterEffectWrapper("Wood", ExeWood);
  RegisterEffectWrapper("Colors Change", ExeColorsChange);
}

}  // namespace qtx
