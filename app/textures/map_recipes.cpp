/*
 * Draws the base pattern of a texture into the engine's working image and leaves a copy in the MAP
 * buffer. Most families are rows of a table of steps, run by one function between a common start
 * and the closing buffer copy; those that need a second bitmap, extra gradients or blend layers
 * are written out by hand. MapRecipeFor turns a family number into the function to call. The
 * recipes share the engine and the current setting, so they cannot run side by side, and the
 * preset has to be read before a step uses its parameters.
 */
#include "textures/map_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "document/blend_modes.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"
#include "textures/preset_store.h"
#include "textures/recipe_steps.h"
#include "textures/texture_driver.h"

namespace qtx {

using namespace recipe;

namespace {

// The layer blend routine of a name (these names are always there).
int BlendIndex(std::string_view name) { return std::max(0, ViewBlendIndexByName(name)); }

// ---------------------------------------------------------------- the frame

// Steps 1 to 3 of the frame: the preset, batch mode, the gradient in the image.
void BeginFrame(const std::string& Section) {
  // The preset goes first because the steps after the frame take their parameters from the setting
  // it fills. Recipes that need no start gradient do not call this function and repeat the first
  // two calls themselves.
  traced::ReadParams(Section);
  traced::BeginDraw();
  traced::DrawStartGradient();
}

// ---------------------------------------------------------------- the chains as data

struct TChainRecipe {
  // The search key of RunChainRecipe. The numbers have gaps (6 and 8, for example), so a row's
  // position in the table says nothing about its family.
  int Family;
  std::vector<TStep> Chain;  // between G and CopyToBuffer
};

// The table is built on the first call and kept, so its steps must name parameters by number. A
// value read from the current setting here would stay frozen at whichever preset happened to be
// loaded first.
const std::vector<TChainRecipe>& ChainRecipes() {
  using enum TOp;
  // Recurring pieces.
  const TStep rs45 = S(RotateSeamless, {K(45)});
  auto ud = [](TArg a, TArg b) { return S(SineWaveUD, {a, b}); };
  auto lr = [](TArg a, TArg b) { return S(SineWaveLR, {a, b}); };
  // Takes four parameters in a row from n on: both(3) uses 3, 4, 5 and 6, which is why family 17
  // goes on with lr(P(7), WP(8)). Family 32 spells its step out because it needs the pair 5, 6
  // before the pair 3, 4.
  auto both = [](int n) { return S(SineWaveBoth, {P(n), WP(n + 1), P(n + 2), WP(n + 3)}); };
  // The order of steps within a row is part of the pattern, since each works on the image left by
  // the one before. Repeated pieces reuse the same parameters on purpose: family 10 runs both(1)
  // again after a quarter turn, so the same waves also cross the other axis.
  static const std::vector<TChainRecipe> table = {
      {1,
       {S(SeamlessEdge, {P(1)}), Times(2, {S(Lighten)}), S(Swizzle, {WP(2)}), S(Rotate90), S(MirrorLR), S(Rotate90),
        S(Swizzle, {WP(3)})}},
      {2,
       {S(SeamlessEdge, {P(1)}), Times(2, {S(Lighten)}), rs45, S(MirrorLR), ud(P(2), WP(3)), both(4),
        Times(2, {S(SoftenLess)}), S(Lighten)}},
      {3,
       {S(SeamlessEdge, {P(1)}), Times(4, {S(Lighten)}), S(SoftenLess), rs45, S(RotateAngle, {P(2)}),
        S(Swizzle, {WP(3)}), S(Rotate90), S(Swizzle, {WP(4)}), S(Rotate90)}},
      {4, {rs45, lr(P(1), WP(2)), S(MirrorLR), ud(P(3), WP(4)), S(Lighten), S(SoftenLess), S(Brighten)}},
      {5, {rs45, lr(P(1), WP(2)), S(Swizzle, {WP(3)}), S(Rotate90)}},
      {7,
       {rs45, S(ConcRects, {P(1)}), Times(3, {S(SoftenLess)}), S(Twist, {WP(2)}), S(Seamless4Square),
        S(SmoothResize), S(Lighten)}},
      {9, {ud(P(1), WP(2)), lr(P(3), WP(4)), rs45, S(ColorRotate, {K(1)})}},
      {10, {both(1), ud(P(5), WP(6)), S(Rotate90), both(1), ud(P(5), WP(6)), S(Lighten), S(SoftenLess)}},
      {11,
       {rs45, Times(4, {both(1), ud(P(5), WP(6))}), rs45, S(MirrorLR), S(Seamless4Square), S(SmoothResize)}},
      {14, {lr(P(1), WP(2)), S(Rotate90), both(3)}},
      {16, {ud(P(1), WP(2)), S(MirrorUD), both(3), rs45}},
      {17, {lr(P(1), WP(2)), rs45, both(3), lr(P(7), WP(8)), S(Swizzle, {WP(9)}), S(Rotate90)}},
      {18, {lr(P(1), WP(2)), rs45, both(3), ud(P(7), WP(8))}},
      {19,
       {ud(P(1), WP(2)), rs45, both(3), ud(P(7), WP(8)), S(Rotate90), both(3), ud(P(7), WP(8)), lr(K(2.0), WP(9)),
        both(3), ud(P(7), WP(8)), S(Negative)}},
      {20, {lr(P(1), WP(2)), rs45, both(3)}},
      {21,
       {ud(P(1), WP(2)), S(Rotate90), both(3), ud(P(7), WP(8)), Times(2, {S(SoftenLess)}), S(Negative),
        Times(2, {S(ColorRotate, {K(8)})})}},
      {22, {rs45, lr(P(1), WP(2)), S(MirrorUD), both(3)}},
      {23, {rs45, both(1), lr(P(5), WP(6)), S(Rotate90), both(1), ud(P(7), WP(8))}},
      {24,
       {rs45, lr(P(1), WP(2)), S(MirrorUD), both(3), lr(P(1), WP(2)), S(Rotate90), lr(P(1), WP(2)), S(MirrorUD),
        both(3), ud(P(7), WP(8)), lr(P(1), WP(2))}},
      {25,
       {S(Rotate90), S(Swizzle, {WP(1)}), rs45, lr(P(2), WP(3)), S(Rotate90), both(4), lr(P(8), WP(9)), S(Lighten),
        S(SoftenLess), S(Brighten)}},
      {26, {ud(P(1), WP(2)), S(Rotate90), both(3), ud(P(7), WP(8))}},
      {27,
       {S(FishEye, {P(1)}), both(2), ud(P(6), WP(7)), S(Rotate90), lr(P(8), WP(9)), S(MirrorLR), both(2),
        lr(P(8), WP(9))}},
      {28,
       {S(Swizzle, {WP(1)}), S(Rotate90), both(2), lr(P(6), WP(7)), S(Rotate90), both(2), ud(P(8), WP(9))}},
      {29, {S(FishEye, {P(1)}), rs45, both(2)}},
      {32,
       {S(FishEye, {P(1)}), S(ScrollUD, {WP(2)}), lr(P(3), WP(4)), S(Rotate90), ud(P(5), WP(6)), S(MirrorUD),
        S(SineWaveBoth, {P(5), WP(6), P(3), WP(4)}), lr(P(3), WP(4))}},
      {33,
       {S(SeamlessEdge, {K(8)}), S(MirrorUD), S(SeamlessEdge, {K(8)}), ud(P(1), WP(2)), S(Rotate90), both(3),
        ud(P(7), WP(8)), S(Lighten), S(SoftenLess), S(Brighten)}},
      {34, {rs45, S(Swizzle, {WP(1)}), S(Lighten), S(SoftenLess), S(Brighten)}},
      {35,
       {ud(P(1), WP(2)), S(MirrorUD), both(3), rs45, both(3), lr(P(7), WP(8)), S(Lighten), S(SoftenLess),
        S(Brighten)}},
      {37, {rs45, ud(P(1), WP(2)), S(MirrorUD), lr(P(3), WP(4)), S(MirrorLR), both(5)}},
      {38, {rs45, S(MirrorLR), Times(3, {lr(P(1), WP(2)), both(3), ud(P(7), WP(8))})}},
      {42, {}},
  };
  return table;
}

// The common frame around a family's chain.
void RunChainRecipe(int family, const std::string& Section) {
  const auto& table = ChainRecipes();
  // A family without a row is no error here: the chain is skipped and the plain gradient goes to
  // the buffer, the same picture as family 42 gets from its empty chain.
  const auto it = std::find_if(table.begin(), table.end(), [&](const TChainRecipe& r) { return r.Family == family; });
  BeginFrame(Section);
  if (it != table.end()) RunSteps(it->Chain);
  traced::CopyToBuffer();
}

// A roll of size / p / divisor pixels, rounded. A zero divisor (family 40's
// P4 = -0.5) rolls nothing; an amount beyond 32 bits is reduced by whole turns
// of the image, which the wrap-around roll cannot tell apart.
int32_t RollAmount(int size, double p, double divisor) {
  // With size 512, p 4 and divisor 2 this gives 64 pixels. A zero divisor makes the quotient
  // infinite, which the finite test below turns into 0; the size test also keeps a zero out of the
  // two remainders further down.
  const double v = static_cast<double>(size) / p / divisor;
  if (size <= 0 || !std::isfinite(v)) return 0;
  constexpr double kInt32Max = std::numeric_limits<int32_t>::max(), kExact = 4611686018427387904.0;  // 2^62
  // The range is checked before the conversion, because casting a double that does not fit the
  // integer type is undefined in C++.
  if (std::abs(v) <= kInt32Max) return static_cast<int32_t>(Round(v));
  // Below 2^62 the rounded value fits 64 bits, and the remainder is smaller than the size, so the
  // narrowing cast loses nothing.
  if (std::abs(v) < kExact) return static_cast<int32_t>(Mod<int64_t>(Round(v), size));
  // From 2^62 on a double is a whole number: its remainder is exact.
  return static_cast<int32_t>(std::fmod(v, static_cast<double>(size)));
}

}  // namespace

// ---------------------------------------------------------------- the recipes

void SetMapRecipeTrace(std::vector<std::string>* trace) { SetRecipeTrace(trace); }

// One function per family, because TMapRecipe receives only the section name; the number passed on
// has to match a row of ChainRecipes.
void MapRecipe01(const std::string& Section) { RunChainRecipe(1, Section); }
void MapRecipe02(const std::string& Section) { RunChainRecipe(2, Section); }
void MapRecipe03(const std::string& Section) { RunChainRecipe(3, Section); }
void MapRecipe04(const std::string& Section) { RunChainRecipe(4, Section); }
void MapRecipe05(const std::string& Section) { RunChainRecipe(5, Section); }
void MapRecipe07(const std::string& Section) { RunChainRecipe(7, Section); }
void MapRecipe09(const std::string& Section) { RunChainRecipe(9, Section); }
void MapRecipe10(const std::string& Section) { RunChainRecipe(10, Section); }
void MapRecipe11(const std::string& Section) { RunChainRecipe(11, Section); }
void MapRecipe14(const std::string& Section) { RunChainRecipe(14, Section); }
void MapRecipe16(const std::string& Section) { RunChainRecipe(16, Section); }
void MapRecipe17(const std::string& Section) { RunChainRecipe(17, Section); }
void MapRecipe18(const std::string& Section) { RunChainRecipe(18, Section); }
void MapRecipe19(const std::string& Section) { RunChainRecipe(19, Section); }
void MapRecipe20(const std::string& Section) { RunChainRecipe(20, Section); }
void MapRecipe21(const std::string& Section) { RunChainRecipe(21, Section); }
void MapRecipe22(const std::string& Section) { RunChainRecipe(22, Section); }
void MapRecipe23(const std::string& Section) { RunChainRecipe(23, Section); }
void MapRecipe24(const std::string& Section) { RunChainRecipe(24, Section); }
void MapRecipe25(const std::string& Section) { RunChainRecipe(25, Section); }
void MapRecipe26(const std::string& Section) { RunChainRecipe(26, Section); }
void MapRecipe27(const std::string& Section) { RunChainRecipe(27, Section); }
void MapRecipe28(const std::string& Section) { RunChainRecipe(28, Section); }
void MapRecipe29(const std::string& Section) { RunChainRecipe(29, Section); }
void MapRecipe32(const std::string& Section) { RunChainRecipe(32, Section); }
void MapRecipe33(const std::string& Section) { RunChainRecipe(33, Section); }
void MapRecipe34(const std::string& Section) { RunChainRecipe(34, Section); }
void MapRecipe35(const std::string& Section) { RunChainRecipe(35, Section); }
void MapRecipe37(const std::string& Section) { RunChainRecipe(37, Section); }
void MapRecipe38(const std::string& Section) { RunChainRecipe(38, Section); }
// The plain gradient G.
void MapRecipe42(const std::string& Section) { RunChainRecipe(42, Section); }

// A mirrored pair squeezed into the square.
void MapRecipe12(const std::string& Section) {
  TCal& cal = Cal();
  BeginFrame(Section);
  const int W = TextureWidth(), H = TextureHeight();
  traced::Rotate90();
  // T must be half the texture width so that drawing it at 0, 0 covers the left half only: at W =
  // 512 it is 256 wide and fills columns 0 to 255.
  traced::SmoothResize(Div(W, 2), H);
  TBitmap32 T;
  traced::Copy("T", T, "bmap", cal.bmap);
  traced::SmoothResize(W, H);
  traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
  // The flip carries the first T, reversed, into the right half. The colour change then touches
  // the whole image, but the second draw covers the left half again, so only the mirrored half
  // keeps the changed colours.
  traced::MirrorLR();
  traced::ColorRotate(8);
  traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
  RunSteps({Times(3, {S(TOp::SineWaveBoth, {P(1), WP(2), P(3), WP(4)})})});
  // Scrolling by half the width brings the outer edges together in the middle and the seam between
  // the halves to the border, where the crop works.
  traced::ScrollLR(Div(W, 2));
  traced::Crop(16, 0, W - 16, H);
  // The crop changed the image's size; this restores W x H before the buffer takes it.
  traced::SmoothResize(W, H);
  traced::CopyToBuffer();
}

// Three gradients merged.
void MapRecipe13(const std::string& Section) {
  // A reference to the live setting: although taken before BeginFrame, it shows the colours that
  // BeginFrame reads from the preset.
  const TSetting& s = CurrentSetting();
  BeginFrame(Section);
  const int W = TextureWidth(), H = TextureHeight();
  {
    // The next gradients stay in GradBmp; the image takes them by merging.
    struct TPasteOff {
      // Done by a guard object so that the flag is set back even when an exception leaves the
      // block. The destructor looks at the flag first and so adds no second trace entry when it is
      // already on.
      TPasteOff() { traced::SetGradrawn(false); }
      ~TPasteOff() {
        if (!Cal().Gradrawn) traced::SetGradrawn(true);
      }
    } pasteOff;
    // Each gradient is merged before the next is drawn, because both pass through the same
    // GradBmp. The two use different colour pairs and centre styles, one vertical and one
    // horizontal.
    traced::DrawGradient(W, H, s.Cl1, s.Cl2, 0, gsVertCenter);
    traced::MergeGradient(50);
    traced::DrawGradient(W, H, s.Cl3, s.Cl4, 0, gsHorizCenter);
    traced::MergeGradient(25);
  }
  RunSteps({S(TOp::Swizzle, {WP(1)}), S(TOp::Negative), S(TOp::SineWaveUD, {P(2), WP(3)})});
  traced::CopyToBuffer();
}

// The image beside its own mirror.
void MapRecipe30(const std::string& Section) {
  TCal& cal = Cal();
  BeginFrame(Section);
  const int W = TextureWidth(), H = TextureHeight();
  RunSteps({S(TOp::Swizzle, {WP(1)}), S(TOp::FishEye, {P(2)})});
  TBitmap32 T;
  traced::Copy("T", T, "bmap", cal.bmap);
  // The stretched picture does not survive; the resize only makes room. At W = 512 the canvas is
  // 1024 wide: T fills columns 0 to 511, the flip moves it reversed to 512 to 1023, and the second
  // draw fills the left side again. The last resize squeezes the pair back to 512.
  traced::SmoothResize(2 * W, H);
  traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
  traced::MirrorLR();
  traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
  traced::SmoothResize(W, H);
  traced::CopyToBuffer();
}

// An edge image over a wavy buffer: the working image and the MAP buffer differ.
void MapRecipe31(const std::string& Section) {
  TCal& cal = Cal();
  BeginFrame(Section);
  RunSteps({S(TOp::Rotate90), S(TOp::SineWaveLR, {P(1), WP(2)}), S(TOp::RotateSeamless, {K(45)})});
  // This first copy is used twice: it is merged into the mirrored, recoloured image just below,
  // and later it becomes the start of the wavy pattern.
  traced::CopyToBuffer();
  traced::MirrorLR();
  traced::ColorRotate(8);
  traced::MergeBuffer(50);
  for (int i = 0; i < 2; ++i) traced::HiPass();
  for (int i = 0; i < 4; ++i) traced::GaussianSoft();
  ClampedLoop(3, 20, traced::Brighten);
  traced::FindEdges();
  for (int i = 0; i < 6; ++i) traced::Lighten();
  ClampedLoop(4, 20, traced::SoftenLess);
  for (int i = 0; i < 3; ++i) traced::Lighten();
  traced::Spray(RoundInt32(CurrentSetting().P5));
  // T saves the finished edge image, because the paste on the next lines replaces the working
  // image with the buffer.
  TBitmap32 T;
  traced::Copy("T", T, "bmap", cal.bmap);
  traced::PasteBufferToImage();
  RunSteps({S(TOp::SineWaveBoth, {P(6), WP(7), P(8), WP(9)})});
  // The buffer has to be filled before T returns. In the other order it would receive the edge
  // image, and the wavy pattern would be lost.
  traced::CopyToBuffer();
  traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
}

// A woven check of stripe gradients, composited as blend layers over the
// engine's visible image.
void MapRecipe40(const std::string& Section) {
  TCal& cal = Cal();
  traced::DisableGradientControls();
  traced::ReadParams(Section);
  TSetting& s = CurrentSetting();
  // P1 and P2 are stripe counts and also divisors in RollAmount, so they are made whole and never
  // zero: 0.4 rounds to 0 and becomes 1. The pointers write into the current setting itself, so
  // later readers see the adjusted values too.
  for (double* p : {&s.P1, &s.P2}) {
    *p = static_cast<double>(Round(*p));
    if (*p == 0) *p = 1;
  }
  // The cap keeps the band edge 0.5 + P at 0.95 or less, before the final stop at 1.0, and the
  // divisor 4 - 4 * P3 at 2.2 or more. There is no lower limit, so the divisor made from P4 can
  // still reach zero, which RollAmount handles.
  for (double* p : {&s.P3, &s.P4})
    if (*p > 0.45) *p = 0.45;

  const int W = TextureWidth(), H = TextureHeight();
  const int normal = BlendIndex("Normal"), multiply = BlendIndex("Multiply"), additive = BlendIndex("Additive"),
            lighten = BlendIndex("Lighten");
  constexpr TColor32 black = 0, white = 0xFFFFFF;

  // Coloured stripes along one axis times black and white bands along the other.
  auto bandImage = [&](double colourStripes, TGradientStyle colourStyle, double bandStripes,
                       TGradientStyle bandStyle, double edge) {
    // Two stops share the position e, which gives a hard edge: with an edge of 0.2 a band is black
    // up to 0.7 and white from there on. Multiplied over the colours, black blots them out and
    // white lets them through.
    const float e = SingleParam(0.5 + edge);
    const TColor32 c1 = static_cast<TColor32>(s.Cl1), c2 = static_cast<TColor32>(s.Cl2);
    traced::AddBlendLayer();
    traced::SetDrawGradient32(W, H, RoundInt32(colourStripes), c1, c2, c1, c1, 0.0f, 0.5f, 1.0f, 1.0f, colourStyle);
    traced::FillBlendLayer(100, normal);
    traced::AddBlendLayer();
    traced::SetDrawGradient32(W, H, RoundInt32(bandStripes), black, black, white, white, 0.0f, e, e, 1.0f, bandStyle);
    traced::FillBlendLayer(100, multiply);
    traced::FlattenBlendLayers(false);
  };
  // The image added to a rolled copy of itself.
  auto doubling = [&](int32_t dx, int32_t dy) {
    // Prima carries the rolled copy for the first layer and the plain image for the second, so the
    // copy from bmap has to stay between the two fills.
    traced::RollEx("Prima", cal.Prima, "bmap", cal.bmap, dx, dy);
    traced::AddBlendLayer();
    traced::FillBlendLayer(100, normal);
    traced::AddBlendLayer();
    traced::Copy("Prima", cal.Prima, "bmap", cal.bmap);
    traced::FillBlendLayer(100, additive);
    traced::FlattenBlendLayers(false);
  };

  traced::BeginDraw();
  // Prima is changed directly here, without a traced wrapper, so the trace entries are written by
  // hand beside the calls.
  Step("SetSize", "Prima", W, H);
  cal.Prima.SetSize(W, H);
  Step("ResetAlpha", "Prima");
  cal.Prima.ResetAlpha();

  bandImage(s.P2, gsVertical, s.P1, gsHorizontal, s.P3);
  // The roll is half a period on each axis: with W = 512 and P1 = 4 a period is 128 pixels and the
  // shift 64. The copy's bands therefore land between those of the image.
  doubling(-RollAmount(W, s.P1, 2), RollAmount(H, s.P2, 2));
  // With P3 = 0 the horizontal shift is a quarter period, 32 pixels for W = 512 and P1 = 4; with
  // P3 = 0.2 the divisor falls to 3.2 and the shift grows to 40. It thus follows the width of the
  // bands.
  const int32_t shiftX = RollAmount(W, s.P1, 4 - 4 * s.P3), shiftY = RollAmount(H, s.P2, 4 + 8 * s.P4);
  traced::RollEx("Prima", cal.Prima, "Prima", cal.Prima, -shiftX, -shiftY);
  TBitmap32 T;
  // The first weave is set aside because the second one is built in the same engine bitmaps.
  traced::Copy("T", T, "Prima", cal.Prima);

  // The same construction with the axes, the counts and the edge parameter exchanged, and with the
  // roll directions reversed.
  bandImage(s.P1, gsHorizontal, s.P2, gsVertical, s.P4);
  doubling(RollAmount(W, s.P1, 2), -RollAmount(H, s.P2, 2));

  // Lighten keeps the brighter value of the two weaves, so where one is black the other shows
  // through.
  traced::AddBlendLayer();
  traced::FillBlendLayer(100, normal);
  traced::Copy("Prima", cal.Prima, "T", T);
  traced::AddBlendLayer();
  traced::FillBlendLayer(100, lighten);
  traced::FlattenBlendLayers(false);

  // The composite is in Prima, while CopyToBuffer takes the working image, so it has to be handed
  // over first.
  traced::Copy("bmap", cal.bmap, "Prima", cal.Prima);
  traced::CopyToBuffer();
}

// The formula pattern: no gradient; the style's ordinal picks the formula.
void MapRecipe43(const std::string& Section) {
  traced::ReadParams(Section);
  const TSetting& s = CurrentSetting();
  traced::BeginDraw();
  // The last two arguments are P2 and then P1, both rounded to whole numbers; the order is not
  // that of the preset.
  traced::DrawFractac(TextureWidth(), TextureHeight(), "", static_cast<TColor32>(s.Cl1), static_cast<TColor32>(s.Cl2),
                      static_cast<int32_t>(s.GradientStyle), RoundInt32(s.P2), RoundInt32(s.P1));
  traced::CopyToBuffer();
}

// Callers must test for nullptr, which is what numbers without an entry give, such as 6 or 8. A
// new chain family needs both an entry here and a row in ChainRecipes: without the row its recipe
// draws just the gradient.
TMapRecipe MapRecipeFor(int family) {
  static const std::pair<int, TMapRecipe> recipes[] = {
      {1, MapRecipe01},  {2, MapRecipe02},  {3, MapRecipe03},  {4, MapRecipe04},  {5, MapRecipe05},
      {7, MapRecipe07},  {9, MapRecipe09},  {10, MapRecipe10}, {11, MapRecipe11}, {12, MapRecipe12},
      {13, MapRecipe13}, {14, MapRecipe14}, {16, MapRecipe16}, {17, MapRecipe17}, {18, MapRecipe18},
      {19, MapRecipe19}, {20, MapRecipe20}, {21, MapRecipe21}, {22, MapRecipe22}, {23, MapRecipe23},
      {24, MapRecipe24}, {25, MapRecipe25}, {26, MapRecipe26}, {27, MapRecipe27}, {28, MapRecipe28},
      {29, MapRecipe29}, {30, MapRecipe30}, {31, MapRecipe31}, {32, MapRecipe32}, {33, MapRecipe33},
      {34, MapRecipe34}, {35, MapRecipe35}, {37, MapRecipe37}, {38, MapRecipe38}, {40, MapRecipe40},
      {42, MapRecipe42}, {43, MapRecipe43},
  };
  for (const auto& [f, recipe] : recipes)
    if (f == family) return recipe;
  return nullptr;
}

}  // namespace qtx
