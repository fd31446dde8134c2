/*
 * Draws textures by family number: each recipe takes a preset and leaves its picture in shared
 * state instead of returning it. Most families are rows of steps in a table, run inside one frame
 * that reads the preset, draws the MAP, reads the preset again and closes with EndDraw. Families
 * 19, 30 and 42 put code of their own inside that frame, while 43 and 44 get their picture from
 * the gallery runner. The recipes work on the one current setting and the engine's `bmap` and
 * `imBuffer`, so the order of calls decides the result. RegisterTextureRecipes hands the recipes
 * to the driver through PRecipeFor.
 */
#include "textures/texture_recipes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "engine/geometry.h"
#include "engine/mosaics.h"
#include "textures/gallery_runner.h"
#include "gr32/color32.h"
#include "numerics/numerics.h"
#include "textures/preset_store.h"
#include "textures/recipe_steps.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "tools/image_info.h"

namespace qtx {

using namespace recipe;

namespace {

// ---------------------------------------------------------------- the frame

// Steps 1 to 3: the preset, the MAP, the preset again (the MAP recipe read its own).
void BeginFrame(const std::string& Preset) {
  // This first read is what puts the preset's own MAP into CurrentSetting for the next call.
  traced::ReadParams(Preset);
  traced::DrawTextureMap(CurrentSetting().Map);
  // Without this second read the steps that follow would take their numbers and colours from the
  // MAP's preset.
  traced::ReadParams(Preset);
}

// ---------------------------------------------------------------- the chains as data

struct TPChain {
  // The search key in RunChainRecipe, which takes the first row that matches; a second row with
  // the same number would never run.
  int Family;
  std::vector<TStep> Chain;  // step 4 of the frame
};

// The table is built on the first call and kept for the whole run, so its steps name parameters by
// number and hold no preset's values. The small helpers before it only shorten the rows.
const std::vector<TPChain>& ChainRecipes() {
  using enum TOp;
  // Recurring pieces.
  const TStep rs45 = S(RotateSeamless, {K(45)}), cr8 = S(ColorRotate, {K(8)}), relief = S(Relief);
  // Follows Seamless4Square directly wherever a row uses it; keep the two together when a row is
  // changed.
  const TStep resize = S(SmoothResize);
  // The wave and marble helpers take the first of a run of consecutive parameters: ud(5) uses 5
  // and 6, both(1) uses 1 to 4, marble(7) would use 7 to 9. Check for overlaps when moving one,
  // since family 11 fills 1 to 6 with both(1) and ud(5), then uses 7 for the edge and 8 for the
  // MAP.
  auto ud = [](int n) { return S(SineWaveUD, {P(n), WP(n + 1)}); };
  auto lr = [](int n) { return S(SineWaveLR, {P(n), WP(n + 1)}); };
  auto both = [](int n) { return S(SineWaveBoth, {P(n), WP(n + 1), P(n + 2), WP(n + 3)}); };
  auto marble = [](int n) { return S(Marble, {P(n), P(n + 1), P(n + 2)}); };
  auto map = [](int n) { return S(MapTexture, {P(n)}); };
  auto op = [](TOp o) { return S(o); };
  // Families 14 and 40.
  const std::vector<TStep> waveMarble = {
      S(Rainbow), S(SeamlessEdge, {K(4)}), Times(4, {both(1), ud(5)}), Times(10, {op(GaussianSoft)}), cr8,
      Times(2, {op(Lighten)}), S(Marble, {P(7), K(2.0), P(8)}), S(Negative), relief, map(9)};
  // Family 38's three waves.
  const std::vector<TStep> waves38 = {lr(1), both(3), ud(7)};
  // A row runs from left to right, and reordering it changes the picture. Each ClampP stands
  // directly before the TimesP or TimesHalfP with the same parameter number, so that the repeat
  // count is limited before it is used; move them as a pair. An empty row, as for family 13, is
  // valid.
  static const std::vector<TPChain> table = {
      {1,
       {S(DoPlasma, {P(1)}), S(MaskColor, {Cl(3)}), Times(5, {op(GaussianSoft)}), S(XORColor, {Cl(4)}), relief,
        map(2)}},
      {2,
       {S(Gradient), marble(1), S(XORColor, {Cl(3)}), Times(2, {cr8}), S(MirrorUD), S(SeamlessEdge, {P(4)}),
        Times(2, {op(SoftenLess)}), relief, map(5)}},
      {3,
       {S(Gradient), S(FishEye, {P(1)}), S(Swizzle, {WP(2)}), S(Rotate90), S(Negative), Times(3, {op(Lighten)}),
        S(Negative), relief, map(3)}},
      {4,
       {S(PasteGradientToImage), S(CircleMosaic, {P(1)}), S(Spray, {P(2)}), S(XORColor, {Cl(3)}), Times(2, {cr8}),
        rs45, lr(3), ud(5), relief, map(7), S(MirrorLR), ud(8)}},
      {5,
       {S(DoPlasma, {P(1)}), S(XORColor, {Cl(3)}), S(GaussianBlur, {P(2)}), S(MergeColor, {Cl(4)}), marble(3), relief,
        map(6)}},
      {7,
       {S(Negative), S(ColorRotate, {K(1)}), S(Spray, {P(1)}), relief, map(2), S(FishEye, {P(3)}),
        S(SeamlessEdge, {P(4)})}},
      {9, {S(MirrorLR), S(MergeBuffer, {P(1)}), S(FindEdges), cr8}},
      {10, {S(Negative), Times(2, {cr8}), S(XORColor, {Cl(3)}), marble(1), relief, map(4)}},
      {11,
       {S(Rainbow), S(SeamlessEdge, {P(7)}), Times(4, {both(1), ud(5)}), rs45, S(MirrorLR), S(Seamless4Square), resize,
        relief, map(8), S(Negative)}},
      {12, {S(MirrorLR), S(MergeBuffer, {K(50)})}},
      {13, {}},
      {14, waveMarble},
      {16,
       {S(PasteGradientToImage), marble(1), S(NotXORColor, {Cl(3)}), S(Negative), Times(2, {cr8}),
        Times(2, {S(GaussianBlur, {K(2.0)})}), marble(1), relief, map(4), S(MergeBuffer, {P(5)})}},
      {17,
       {S(Rainbow), lr(1), lr(3), lr(5), S(Marble, {P(7), K(2.0), P(8)}), S(Spray, {K(15)}), cr8, S(Negative),
        Times(9, {op(GaussianSoft)}), S(MaskColor, {Cl(3)}), relief, map(9)}},
      {18,
       {S(MirrorUD), S(MergeBuffer, {P(1)}), S(Swizzle, {WP(2)}), S(Rotate90), S(Negative), S(FindEdges), cr8,
        Times(6, {op(Brighten)}), Times(2, {op(SoftenLess)})}},
      {20,
       {S(Rainbow), S(MaskColor, {Cl(3)}), S(Seamless4Square), resize, rs45, S(Seamless4Square), resize,
        Times(4, {op(Lighten)}), map(1), S(MapReuse), cr8, S(Negative), relief, map(2), cr8}},
      {21, {S(FindEdges), relief, map(1)}},
      {22, {S(Rainbow), S(XORColor, {Cl(3)}), S(GaussianBlur, {P(1)}), marble(2), relief, map(5)}},
      {23,
       {S(DoPlasma, {P(1)}), S(XORColor, {Cl(3)}), S(MergeBuffer, {P(2)}), cr8, S(Negative), S(XORColor, {Cl(4)}),
        Times(2, {S(GaussianBlur, {P(3)})}), marble(4), S(Rotate90), marble(4), S(Negative), cr8, relief, map(7)}},
      {24,
       {S(Negative), Times(2, {cr8}), marble(1), S(Rotate90), marble(1), map(4), S(Negative), cr8,
        S(XORColor, {Cl(3)}), S(MirrorLR), map(4), Times(2, {cr8}), S(MergeBuffer, {P(5)}), S(Negative), map(4),
        S(Negative), cr8, relief, map(4), cr8}},
      {25,
       {S(Rainbow), S(Seamless4Square), resize, S(Spray, {P(1)}), S(SoftenLess), S(HiPass), Times(3, {op(Lighten)}),
        S(Negative), rs45, S(Seamless4Square), resize, S(Swizzle, {WP(2)}), S(Rotate90), S(Swizzle, {WP(2)}),
        Times(8, {op(SoftenLess)}), marble(4), S(Rotate90), lr(7), rs45, S(Seamless4Square), resize, S(Negative),
        S(Lighten), ClampP(3, 10, 10), TimesP(3, {op(GaussianSoft)}), S(XORColor, {Cl(3)}), S(Negative), cr8, relief,
        map(9)}},
      {26,
       {cr8, S(MirrorLR), S(MergeBuffer, {P(1)}), S(Rotate90), Times(2, {cr8}), Times(4, {op(Lighten)}), S(Negative),
        S(MirrorLR), relief, map(2)}},
      {27,
       {S(Rainbow), S(Negative), Times(4, {op(Lighten)}), ClampP(1, 30, 30), TimesP(1, {op(Brighten)}),
        Times(2, {S(GaussianBlur, {P(2)})}), marble(3), S(XORColor, {Cl(3)}), relief, map(6)}},
      {28,
       {S(MirrorLR), S(MergeBuffer, {P(1)}), S(Negative), Times(2, {cr8}), S(Negative), Times(6, {op(Lighten)}),
        S(Negative), ClampP(2, 30, 20), TimesP(2, {op(Brighten)}), S(Laplace), ClampP(3, 30, 20),
        TimesP(3, {op(Lighten)}), S(SoftenLess), S(MergeBuffer, {P(4)}), relief, map(5), Times(2, {cr8})}},
      {29,
       {cr8, S(Negative), S(XORColor, {Cl(3)}), cr8, Times(4, {S(GaussianBlur, {P(1)})}), marble(2), relief, map(5)}},
      {31,
       {map(1), S(MapReuse), S(MergeBuffer, {P(2)}), cr8, S(Negative), cr8, map(3), S(Negative), S(EdgeEmbossLess),
        cr8, relief, map(4), cr8}},
      {32,
       {S(Negative), S(Spray, {P(1)}), Times(2, {cr8}), S(MergeBuffer, {P(2)}), S(Rotate90), relief, map(3)}},
      {33,
       {S(Negative), Times(2, {cr8}), map(1), S(MapReuse), S(MirrorLR), S(FindEdges), ClampP(2, 15, 15),
        TimesP(2, {op(Lighten)}), ClampP(3, 20, 20), TimesP(3, {op(Blur)}), S(MergeBuffer, {P(4)}), S(Negative),
        Times(2, {cr8}), relief, map(5)}},
      {34,
       {S(Rainbow), S(SeamlessEdge, {K(8)}), rs45, ClampP(1, 10, 10), TimesP(1, {op(Lighten)}), ClampP(2, 25, 25),
        TimesP(2, {op(Blur)}), S(Negative), map(3), S(MapReuse), S(MergeBuffer, {P(4)}), Times(2, {cr8}),
        S(Negative), map(5), relief, map(6)}},
      {35,
       {S(PasteGradientToImage), rs45, Times(4, {lr(1)}), ClampP(3, 10, 10), TimesP(3, {S(Spray, {K(15)})}),
        S(MirrorLR), Times(4, {lr(4)}), S(MergeColor, {Cl(3)}), cr8, S(Negative), cr8, ClampP(6, 15, 15),
        TimesP(6, {op(GaussianSoft)}), S(MergeGradient, {P(7)}), rs45, cr8, relief, map(8), S(ColorRotate, {P(9)}),
        ClampP(6, 15, 15), TimesHalfP(6, {op(GaussianSoft)})}},
      {37,
       {S(Gradient), rs45, ud(1), S(MirrorUD), lr(3), S(MirrorLR), both(5), S(Negative), cr8, relief, map(9)}},
      {38,
       {S(Gradient), Times(3, waves38), S(Rotate90), Times(2, waves38), S(GaussianBlur, {K(1.0)}), S(GaussianSoft),
        S(XORColor, {Cl(3)}), S(Negative), cr8, S(ColorRotate, {K(9)}), S(Rotate90), relief, map(9)}},
      {40, waveMarble},
  };
  return table;
}

// The frame around a family's chain.
void RunChainRecipe(int family, const std::string& Preset) {
  const auto& table = ChainRecipes();
  // A linear search is enough for a few dozen rows, and it leaves the table free to be in any
  // order.
  const auto it = std::find_if(table.begin(), table.end(), [&](const TPChain& r) { return r.Family == family; });
  // Has to come before the steps: it leaves the MAP drawn and this family's preset current, and
  // the steps take their parameters from that preset.
  BeginFrame(Preset);
  // A family without a row is not an error: it gets the frame alone, just like a row with an empty
  // chain.
  if (it != table.end()) RunSteps(it->Chain);
  traced::EndDraw();
}

// ---------------------------------------------------------------- the hand-made steps

// The platform's filled ellipse in the rectangle (l, t) .. (r, b), right and
// bottom excluded: the brush inside a one-pixel outline of the pen. An
// inverted rectangle is taken normalised; a rectangle far outside the
// 32-bit range is held where clipping treats it alike.
void DrawEllipse(TBitmap32& bmp, int64_t l, int64_t t, int64_t r, int64_t b, TColor32 pen, TColor32 brush) {
  // The corners are put in order before the inset below, because adding 1 to `l` and taking 1 from
  // `r` shrinks the ellipse only when `l` is the smaller. For example 200 .. 56 becomes 56 .. 200,
  // and the inner ellipse 57 .. 199.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Limits a coordinate to plus or minus 2^30, which fits an int. Callers do their +1 and -1 in 64
  // bits first, so nothing can overflow before the narrowing.
  auto hold = [](int64_t v) { return static_cast<int>(Clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
  // The outline is not stroked: the whole ellipse is filled with the pen, then a smaller one with
  // the brush covers all but its rim. Swapping the two fills would lose the brush colour.
  FillEllipse(bmp, hold(l), hold(t), hold(r), hold(b), pen);
  FillEllipse(bmp, hold(l + 1), hold(t + 1), hold(r - 1), hold(b - 1), brush);
  bmp.Changed();
}

// The gallery's side of families 43 and 44, traced.
namespace gallery {

// This wrapper and those after it name the step before they call the runner, so a stage that
// throws has already been named in the trace.
void InitFilter() {
  Step("InitFilter");
  GalleryRunner().InitFilter();
}
void RunFilter() {
  Step("RunFilter");
  GalleryRunner().RunFilter();
}
void SaveMSValue() {
  Step("SaveMSValue");
  GalleryRunner().SaveMSValue();
}
void RestoreMSValue() {
  Step("RestoreMSValue");
  GalleryRunner().RestoreMSValue();
}
void SetGallerySeedScale(int32_t scale) {
  Step("GallerySeedScale", scale);
  GalleryRunner().SetGallerySeedScale(scale);
}

// The make-seamless option kept around the gallery run: put back once on the
// way through, or on the way out when the run failed or was stopped.
class TKeptMSValue {
 public:
  // If saving throws, the object was never constructed and its destructor does not run, so a value
  // that was not saved is not restored.
  TKeptMSValue() { SaveMSValue(); }
  // Acts only when Restore was not reached. It calls the runner directly, so this way out adds no
  // step to the trace, and it swallows exceptions because one leaving a destructor, here possibly
  // during unwinding, would end the program.
  ~TKeptMSValue() {
    if (FKept) {
      try {
        GalleryRunner().RestoreMSValue();
      } catch (...) {
      }
    }
  }
  // A copy would restore the same saved value a second time.
  TKeptMSValue(const TKeptMSValue&) = delete;
  TKeptMSValue& operator=(const TKeptMSValue&) = delete;
  void Restore() {
    // Cleared before the call, so that a restore that throws is not tried again by the destructor.
    FKept = false;
    RestoreMSValue();
  }

 private:
  bool FKept = true;
};

}  // namespace gallery

}  // namespace

// ---------------------------------------------------------------- the recipes

void TextureRecipe01(const std::string& Preset) { RunChainRecipe(1, Preset); }
// The numbered functions bind a family number to the one-argument form that PRecipeFor stores. A
// new chain family needs three things here: a row in ChainRecipes, a function like these and an
// entry in PRecipeFor.
void TextureRecipe02(const std::string& Preset) { RunChainRecipe(2, Preset); }
void TextureRecipe03(const std::string& Preset) { RunChainRecipe(3, Preset); }
void TextureRecipe04(const std::string& Preset) { RunChainRecipe(4, Preset); }
void TextureRecipe05(const std::string& Preset) { RunChainRecipe(5, Preset); }
void TextureRecipe07(const std::string& Preset) { RunChainRecipe(7, Preset); }
void TextureRecipe09(const std::string& Preset) { RunChainRecipe(9, Preset); }
void TextureRecipe10(const std::string& Preset) { RunChainRecipe(10, Preset); }
void TextureRecipe11(const std::string& Preset) { RunChainRecipe(11, Preset); }
void TextureRecipe12(const std::string& Preset) { RunChainRecipe(12, Preset); }
// Nothing of its own: the texture is the MAP.
void TextureRecipe13(const std::string& Preset) { RunChainRecipe(13, Preset); }
void TextureRecipe14(const std::string& Preset) { RunChainRecipe(14, Preset); }
void TextureRecipe16(const std::string& Preset) { RunChainRecipe(16, Preset); }
void TextureRecipe17(const std::string& Preset) { RunChainRecipe(17, Preset); }
void TextureRecipe18(const std::string& Preset) { RunChainRecipe(18, Preset); }
void TextureRecipe20(const std::string& Preset) { RunChainRecipe(20, Preset); }
void TextureRecipe21(const std::string& Preset) { RunChainRecipe(21, Preset); }
void TextureRecipe22(const std::string& Preset) { RunChainRecipe(22, Preset); }
void TextureRecipe23(const std::string& Preset) { RunChainRecipe(23, Preset); }
void TextureRecipe24(const std::string& Preset) { RunChainRecipe(24, Preset); }
void TextureRecipe25(const std::string& Preset) { RunChainRecipe(25, Preset); }
void TextureRecipe26(const std::string& Preset) { RunChainRecipe(26, Preset); }
void TextureRecipe27(const std::string& Preset) { RunChainRecipe(27, Preset); }
void TextureRecipe28(const std::string& Preset) { RunChainRecipe(28, Preset); }
void TextureRecipe29(const std::string& Preset) { RunChainRecipe(29, Preset); }
void TextureRecipe31(const std::string& Preset) { RunChainRecipe(31, Preset); }
void TextureRecipe32(const std::string& Preset) { RunChainRecipe(32, Preset); }
void TextureRecipe33(const std::string& Preset) { RunChainRecipe(33, Preset); }
void TextureRecipe34(const std::string& Preset) { RunChainRecipe(34, Preset); }
void TextureRecipe35(const std::string& Preset) { RunChainRecipe(35, Preset); }
void TextureRecipe37(const std::string& Preset) { RunChainRecipe(37, Preset); }
void TextureRecipe38(const std::string& Preset) { RunChainRecipe(38, Preset); }
// Family 14's chain under another family number.
void TextureRecipe40(const std::string& Preset) { RunChainRecipe(40, Preset); }

// A second buffer drawn half-way: the final MapTexture modulates by the
// recipe's own warped gradient, not by the MAP.
void TextureRecipe19(const std::string& Preset) {
  using enum TOp;
  TCal& cal = Cal();
  BeginFrame(Preset);
  // The waves take parameters 1 to 8 and the final MapTexture takes 9. The same three wave steps
  // are used for the picture, for the gradient and once more at the end, so changing one of them
  // affects several stages.
  const TStep both = S(SineWaveBoth, {P(1), WP(2), P(3), WP(4)}), lr = S(SineWaveLR, {P(5), WP(6)}),
              ud = S(SineWaveUD, {P(7), WP(8)}), cr8 = S(ColorRotate, {K(8)});
  RunSteps({cr8, S(MirrorUD), S(Negative), S(MergeBuffer, {K(50)}), S(Rotate90), cr8, S(Negative), both, lr,
            S(RotateSeamless, {K(45)}), S(Seamless4Square), S(SmoothResize)});
  {
    // Holds the first picture while `bmap` is reused for the gradient; the block frees this copy
    // before the last steps run.
    TBitmap32 T;
    traced::Copy("T", T, "bmap", cal.bmap);
    // Paints the gradient over the picture in `bmap`, which is why the copy had to be taken first.
    RunSteps({S(PasteGradientToImage), lr, S(MirrorLR), both, ud, Times(2, {S(SoftenLess)}), S(Lighten),
              S(Brighten)});
    // Must come before the picture is drawn back: at this point `bmap` still holds the warped
    // gradient that MapTexture is to read from the buffer.
    traced::CopyToBuffer();
    traced::Draw("bmap", cal.bmap, "T", T, 0, 0);
  }
  RunSteps({S(Relief), S(MapTexture, {P(9)}), S(RotateSeamless, {K(45)}), both, ud});
  traced::EndDraw();
}

// A filled ellipse, waved and coloured.
void TextureRecipe30(const std::string& Preset) {
  using enum TOp;
  TCal& cal = Cal();
  BeginFrame(Preset);
  // The ellipse leaves the corners uncovered, so what was in the bitmap has to go first.
  traced::Erase();
  const TSetting& s = CurrentSetting();
  const int W = TextureWidth(), H = TextureHeight();
  // One margin for all four sides, scaled by the texture's width even on a texture that is not
  // square. With a width of 256 and a scaled P1 of 20 it is 30, giving 30 .. 226; a scaled P1 of
  // 190 gives 200 .. 56, which DrawEllipse turns round. The 64-bit type keeps the subtractions
  // below from overflowing.
  const int64_t m = int64_t(ScaleToTextureWidth(s.P1)) + 10;
  Step("Ellipse", "bmap", m, m, W - m, H - m, s.Cl3);
  // Black outline, Cl3 inside. The alpha is set to 255 explicitly, so the fill is opaque whatever
  // the colour conversion puts there.
  DrawEllipse(cal.bmap, m, m, W - m, H - m, clBlack32, SetAlpha(Color32FromWin(s.Cl3), 255));
  // P1 went into the margin, so the steps start at parameter 2. Parameters 6, 7 and 8 are repeat
  // counts, each clamped just before use.
  RunSteps({Times(2, {S(SineWaveLR, {P(2), WP(3)})}), Times(2, {S(SineWaveUD, {P(4), WP(5)})}), ClampP(6, 20, 20),
            TimesP(6, {S(Spray, {K(15)})}), ClampP(7, 10, 10), TimesP(7, {S(GaussianBlur, {K(2.0)})}), S(Negative),
            S(ColorRotate, {K(1)}), S(MergeColor, {Cl(4)}), S(Negative), Times(2, {S(ColorRotate, {K(8)})}),
            ClampP(8, 15, 15), TimesP(8, {S(Lighten)}), S(Spray, {K(15)}), S(Relief), S(MapTexture, {P(9)})});
  traced::EndDraw();
}

// A gamma-corrected copy of the MAP buffer under a relief.
void TextureRecipe42(const std::string& Preset) {
  TCal& cal = Cal();
  BeginFrame(Preset);
  Step("Copy", "bmap", "imBuffer");
  // Works on a copy, so the gamma change below leaves the MAP in `imBuffer` as it was.
  AssignPixels(cal.bmap, cal.imBuffer);
  // Gamma in hundredths of the step from 1: 1.25 gives 25, 0.5 gives -50.
  const double p1 = CurrentSetting().P1;
  // Both branches round a non-negative amount and only then apply the sign, so equal distances
  // from 1 give opposite values: 1.3 gives 30 and 0.7 gives -30. Exactly 1 gives 0.
  const int32_t gamma = p1 >= 1 ? RoundInt32((p1 - 1) * 100) : -RoundInt32((1 - p1) * 100);
  Step("ResetImageInfo");
  // The image info is shared, so adjustments left by an earlier user would be applied along with
  // the gamma. The reset has to come before Gamma is set, or it would wipe it.
  ResetImageInfo();
  Step("SetGamma", gamma);
  SharedImageInfo().Gamma = gamma;
  Step("AdjustBitmapByImageInfo", "bmap", "bmap");
  // Source and target are the same bitmap: the adjustment is made in place.
  AdjustBitmapByImageInfo(cal.bmap, cal.bmap, SharedImageInfo());
  traced::Relief();
  traced::EndDraw();
}

// The gallery's stages over the MAP, finished with a relief and the MAP; with
// MAP number 0..9 the gallery's result is the whole texture.
void TextureRecipe43(const std::string& Preset) {
  // Taken once at the start, so that drawing the MAP, keeping the option and finishing the picture
  // all follow the same answer.
  const bool withMap = TextureState().MapFamily != 0;
  traced::ReadParams(Preset);
  if (withMap) traced::DrawTextureMap(CurrentSetting().Map);
  traced::ReadParams(Preset);
  // Filled only when there is a MAP. It is declared outside the `if` so that it lives to the end
  // of the function and covers a failure in any gallery stage below.
  std::optional<gallery::TKeptMSValue> kept;
  if (withMap) kept.emplace();
  gallery::InitFilter();
  // Must follow the second ReadParams, since drawing the MAP may have replaced the setting P2 is
  // read from. Family 44 takes its scale from P1 instead.
  gallery::SetGallerySeedScale(RoundInt32(CurrentSetting().P2));
  gallery::RunFilter();
  // Leaves without EndDraw or any engine step; `kept` is empty here, so nothing is restored
  // either.
  if (!withMap) return;
  // `kept` is certain to be filled past the return above. Restoring here, as soon as the filter
  // has run, also turns the destructor into a no-op.
  kept->Restore();
  TCal& cal = Cal();
  const TBitmap32& result = GalleryRunner().GalleryResultBitmap();
  Step("StretchDraw", "bmap", "GalleryResultBitmap");
  // Stretches the gallery's result over the whole of `bmap`, so the two need not have the same
  // size.
  cal.bmap.Draw(cal.bmap.BoundsRect(), result.BoundsRect(), result);
  traced::Relief();
  traced::MapTexture(SingleParam(CurrentSetting().P3));
  traced::EndDraw();
}

// The gallery's stages alone: no MAP, no engine step.
void TextureRecipe44(const std::string& Preset) {
  // One read is enough here: no MAP is drawn that could replace the current setting.
  traced::ReadParams(Preset);
  gallery::InitFilter();
  gallery::SetGallerySeedScale(RoundInt32(CurrentSetting().P1));
  gallery::RunFilter();
}

// Gives null for a number without a recipe: 6, 8, 15, 36, 39 and 41, and anything outside 1 to 44.
// Callers have to test for it before calling the result.
TPRecipe PRecipeFor(int family) {
  static const std::pair<int, TPRecipe> recipes[] = {
      {1, TextureRecipe01},  {2, TextureRecipe02},  {3, TextureRecipe03},  {4, TextureRecipe04},
      {5, TextureRecipe05},  {7, TextureRecipe07},  {9, TextureRecipe09},  {10, TextureRecipe10},
      {11, TextureRecipe11}, {12, TextureRecipe12}, {13, TextureRecipe13}, {14, TextureRecipe14},
      {16, TextureRecipe16}, {17, TextureRecipe17}, {18, TextureRecipe18}, {19, TextureRecipe19},
      {20, TextureRecipe20}, {21, TextureRecipe21}, {22, TextureRecipe22}, {23, TextureRecipe23},
      {24, TextureRecipe24}, {25, TextureRecipe25}, {26, TextureRecipe26}, {27, TextureRecipe27},
      {28, TextureRecipe28}, {29, TextureRecipe29}, {30, TextureRecipe30}, {31, TextureRecipe31},
      {32, TextureRecipe32}, {33, TextureRecipe33}, {34, TextureRecipe34}, {35, TextureRecipe35},
      {37, TextureRecipe37}, {38, TextureRecipe38}, {40, TextureRecipe40}, {42, TextureRecipe42},
      {43, TextureRecipe43}, {44, TextureRecipe44},
  };
  for (const auto& [f, recipe] : recipes)
    if (f == family) return recipe;
  return nullptr;
}

// Numbers without a recipe are skipped, not registered as null. The upper bound is the highest
// family in PRecipeFor; a family added above 44 is not registered until the bound is raised too.
void RegisterTextureRecipes() {
  for (int family = 1; family <= 44; ++family)
    if (TPRecipe recipe = PRecipeFor(family)) RegisterTextureRecipe(family, recipe);
}

}  // namespace qtx
