#include "textures/special_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string_view>
#include <system_error>
#include <vector>

#include "codecs/picture_loader.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "document/layers.h"
#include "document/picture_helpers.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/transformation.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// The grey of the burn layer of codes 800 to 821.
constexpr TColor32 kBurnGrey = 0xFF7F7F7Fu;
// The ground of the clipart scatter: a light orange, fully transparent.
constexpr TColor32 kScatterGround = 0x009FD0FFu;
// The preset of the lower layer of code 710.
constexpr const char* kPreset710Base = "501";
// The scatter's default mask, in the program's texture folder.
constexpr const char* kScatterMaskPicture = "Frame001.jpg";
// The flag value of the scatter's switches (wrap, mask).
constexpr int kOn = 18;
// The scatter's most cliparts.
constexpr double kMostCliparts = 1000;
// A mask that turns down this many places in a row has no room left: the
// scatter ends there.
constexpr int kMaskRetries = 10000;

// A field as an integer argument: rounded, halves to even, held to 32 bits.
int32_t IntArg(double v) {
  return static_cast<int32_t>(
      Clamp<int64_t>(Round(v), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A side length worked out in floating point (0 for nothing, NaN included).
int SideArg(double v) { return static_cast<int>(Clamp<int64_t>(Round(v), 0, TBitmap32::kMaxSide)); }

int BlendIndex(std::string_view name) { return std::max(0, ViewBlendIndexByName(name)); }

bool IsFile(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

void Relief() {
  const TSetting& s = CurrentSetting();
  Cal().Relief(IntArg(s.R1), static_cast<float>(s.R2), IntArg(s.R3));
}

void GaussianSoftTimes5() {
  for (int i = 0; i < 5; ++i) Cal().GaussianSoft();
}

// Two sine waves whose heights are fractions of the width, jittered afresh
// each time (the draws in the order 2.3, 0.16, 0.65).
void WarpPair() {
  TCal& cal = Cal();
  const double p1 = CurrentSetting().P1;
  const float u = p1 != 0 ? 6.0f : 0.0f;
  const double lrPeaks = JitterValue(2.3);
  const double lrHeight = JitterValue(0.16);
  cal.SineWaveBoth(u, ScaleToTextureWidth(p1), static_cast<float>(u * lrPeaks), ScaleToTextureWidth(p1 * lrHeight));
  const double udLength = JitterValue(0.65);
  cal.SineWaveUD(u, ScaleToTextureWidth(p1 * udLength), true, true);
}

// The body of codes 400 to 600 after their gradient.
void WarpLightenMarble() {
  TCal& cal = Cal();
  WarpPair();
  cal.Rotate90();
  WarpPair();
  cal.Lighten();
  cal.SoftenLess();
  cal.MarblePlus(IntArg(CurrentSetting().P2), 0.0f, 0);
}

// Codes 500 and 600.
void WarpedGradient(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  cal.BeginDraw();
  cal.DrawGradient32(TextureWidth(), TextureHeight(), s.Map, IntArg(s.P3), s.GradientStyle);
  WarpLightenMarble();
  Relief();
  cal.EndDraw();
}

// The opening of the layered codes: `Prima` becomes the opaque ground the
// layers are made on.
void OpenLayers(const std::string& Preset, bool disableGradient) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  cal.BeginDraw();
  if (disableGradient) DisableGradientControls();
  cal.Prima.SetSize(TextureWidth(), TextureHeight());
  cal.Prima.ResetAlpha();
}

// The closing of the layered codes: the flattened layers are the result, in
// relief when the preset asks for it.
void CloseLayers() {
  TCal& cal = Cal();
  if (CurrentSetting().R1 == 0) {
    cal.EndDrawLayers();
    return;
  }
  cal.bmap.Assign(cal.Prima);
  Relief();
  cal.EndDraw();
}

// Codes 700 and 710: two code-500 textures as layers, the lower one from
// preset `lower` in full, the upper one from `Preset` blended over it.
void TwoWarpedGradients(const std::string& Preset, const std::string& lower, int opacity, std::string_view blend,
                        bool keepAlpha) {
  OpenLayers(Preset, false);
  AddBlendLayer();
  TextureRecipe500(lower);
  FillBlendLayer(100, BlendIndex("Normal"));
  AddBlendLayer();
  TextureRecipe500(Preset);
  FillBlendLayer(opacity, BlendIndex(blend));
  FlattenBlendLayers(keepAlpha);
  CloseLayers();
}

// The layer of a blurred plasma (codes 800 to 821), grey or coloured through
// the gradient preset `Map`.
void PlasmaLayer(bool coloured) {
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  AddBlendLayer();
  cal.bmap.Assign(cal.Prima);
  if (coloured)
    cal.DoPlasmaColor(IntArg(s.P2), s.Map);
  else
    cal.DoPlasma(IntArg(s.P2));
  GaussianSoftTimes5();
  cal.Prima.Assign(cal.bmap);
  FillBlendLayer(100, BlendIndex("Normal"));
}

void BurnLayer() {
  AddBlendLayer();
  Cal().Prima.Clear(kBurnGrey);
  FillBlendLayer(100, BlendIndex("Color Burn"));
}

bool DocumentMode() { return TextureState().GenerateIntoDocument; }

// A picture shown in the engine's result instead of a document change (the
// document codes in preview mode): fitted into `Prima`, its shape kept,
// over transparent black.
void ShowPictureInPreview(const TBitmap32& picture) {
  TBitmap32& prima = Cal().Prima;
  prima.Clear(0);
  if (picture.Empty() || prima.Empty()) return;
  const double k = std::min(1.0, std::min(double(prima.Width()) / picture.Width(),
                                          double(prima.Height()) / picture.Height()));
  const int w = std::max(1, SideArg(picture.Width() * k)), h = std::max(1, SideArg(picture.Height() * k));
  TBitmap32 src(picture);
  src.DrawMode = dmOpaque;
  src.Resampler = TKernelResampler(TKernelKind::Spline);
  const int x = (prima.Width() - w) / 2, y = (prima.Height() - h) / 2;
  prima.Draw(TRect{x, y, x + w, y + h}, src.BoundsRect(), src);
}

// The undo point a document code takes before it changes the document.
void UndoPoint(TDocument& doc) {
  doc.UndoRedo().BeginModify();
  doc.UndoRedo().EndModify();
}

// ---------------------------------------------------------------- code 995

// The clipart names of a Map: its comma-separated names, or the whole text
// when it holds a blank (a name with a blank in it). A list the parameters
// dialog wrote is comma text, whose names with a blank are double-quoted:
// such a list is read as comma text.
std::vector<std::string> ClipartNames(const std::string& map) {
  std::vector<std::string> names;
  if (map.find('"') != std::string::npos) {
    for (std::string& name : SplitCommaText(map))
      if (!name.empty()) names.push_back(std::move(name));
    return names;
  }
  if (map.find(' ') != std::string::npos) {
    names.push_back(map);
    return names;
  }
  size_t start = 0;
  while (start <= map.size()) {
    const size_t comma = std::min(map.find(',', start), map.size());
    if (comma > start) names.push_back(map.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// The mask of the scatter: where its alpha exceeds 128 no clipart lands.
struct TScatterMask {
  TBitmap32 M;
  // The mask came from the selected layer, whose content goes back under
  // the cliparts at the end.
  bool FromLayer = false;

  uint8_t AlphaAt(int64_t x, int64_t y) const {
    if (M.Empty()) return 0;
    return AlphaComponent(M.Pixel(static_cast<int>(Clamp<int64_t>(x, 0, M.Width() - 1)),
                                  static_cast<int>(Clamp<int64_t>(y, 0, M.Height() - 1))));
  }
};

// The mask from the document: the selected layer, or (for a layer the
// generator has just made) the background with its near-white made
// transparent; the default mask picture when hardly anything is transparent.
TScatterMask ScatterMask(TDocument& doc) {
  TScatterMask mask;
  TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  if (layer && !TextureState().NewLayerCreated) {
    mask.M.Assign(layer->Bitmap);
    mask.FromLayer = true;
  } else {
    mask.M.Assign(doc.Background);
    MakeColorTransparent(mask.M, 0xFFFFFFFFu, 0.1f);
  }
  const size_t n = size_t(mask.M.Width()) * size_t(mask.M.Height());
  const size_t clear = static_cast<size_t>(
      std::count_if(mask.M.Bits(), mask.M.Bits() + n, [](TColor32 c) { return AlphaComponent(c) < 64; }));
  if (static_cast<double>(clear) < double(TextureWidth()) * TextureHeight() * 0.005) {
    TBitmap32 picture;
    if (LoadImageByExtension(ResolveTexturePath(kScatterMaskPicture), picture) && !picture.Empty()) {
      TBitmap32& prima = Cal().Prima;
      prima.SetSize(mask.M.Width(), mask.M.Height());
      picture.Resampler = TKernelResampler(TKernelKind::Spline);
      prima.Draw(prima.BoundsRect(), picture.BoundsRect(), picture);
      for (size_t i = 0; i < n; ++i)
        mask.M.Bits()[i] = SetAlpha(mask.M.Bits()[i], static_cast<uint8_t>(Intensity(prima.Bits()[i])));
    }
  }
  return mask;
}

// The scale reference of a preview: the texture's width against the
// smaller side of the document's selected layer (or image); 100 % without one.
int PreviewScale() {
  TDocument* doc = TextureGenerationHost().ActiveDocument();
  if (!doc) return 100;
  const TBitmapLayerPlus* layer = doc->SelectedBitmapLayer();
  const TBitmap32& b = layer && !layer->Bitmap.Empty() ? layer->Bitmap : doc->Background;
  const int side = std::min(b.Width(), b.Height());
  if (side <= 0) return 100;
  return IntArg(double(TextureWidth()) / side * 100);
}

}  // namespace

// ---------------------------------------------------------------- registration

void RegisterSpecialTextureRecipes() {
  RegisterTextureRecipe(400, TextureRecipe400);
  RegisterTextureRecipe(500, TextureRecipe500);
  RegisterTextureRecipe(550, TextureRecipe550);
  RegisterTextureRecipe(600, TextureRecipe600);
  RegisterTextureRecipe(700, TextureRecipe700);
  RegisterTextureRecipe(710, TextureRecipe710);
  RegisterTextureRecipe(800, [](const std::string& p) { TextureRecipe800(p, false); });
  RegisterTextureRecipe(801, [](const std::string& p) { TextureRecipe800(p, true); });
  RegisterTextureRecipe(810, TextureRecipe810);
  RegisterTextureRecipe(820, [](const std::string& p) { TextureRecipe820(p, false); });
  RegisterTextureRecipe(821, [](const std::string& p) { TextureRecipe820(p, true); });
  RegisterTextureRecipe(994, TextureRecipe994);
  RegisterTextureRecipe(995, TextureRecipe995);
  RegisterTextureRecipe(996, TextureRecipe996);
  RegisterTextureRecipe(997, TextureRecipe997);
  RegisterTextureRecipe(998, TextureRecipe998);
  RegisterTextureRecipe(999, TextureRecipe999);
}

double JitterValue(double X) {
  const int32_t r = MainRandom(IntArg(X * 200));
  return std::abs((r - 100) / 200.0 + X);
}

// ---------------------------------------------------------------- gradients and patterns

void TextureRecipe400(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  // A copy: the MAP reads its own preset into the record the name lies in.
  const std::string map = CurrentSetting().Map;
  DrawTextureMap(map);
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  cal.BeginDraw();
  if (!s.Map.empty())
    cal.DrawGradient32(TextureWidth(), TextureHeight(), s.Map, IntArg(s.P3), s.GradientStyle);
  else
    cal.SetDrawGradient32(TextureWidth(), TextureHeight(), IntArg(s.P3), static_cast<TColor32>(s.Cl1),
                          static_cast<TColor32>(s.Cl2), static_cast<TColor32>(s.Cl3), static_cast<TColor32>(s.Cl4),
                          0.0f, 0.33f, 0.66f, 1.0f, s.GradientStyle);
  WarpLightenMarble();
  Relief();
  cal.MapTexture(static_cast<float>(s.P4));
  cal.EndDraw();
}

void TextureRecipe500(const std::string& Preset) { WarpedGradient(Preset); }

void TextureRecipe600(const std::string& Preset) { WarpedGradient(Preset); }

void TextureRecipe550(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  cal.BeginDraw();
  DisableSmoothControl();
  cal.DrawFractac(TextureWidth(), TextureHeight(), s.Map, 0, 0, static_cast<int32_t>(s.GradientStyle), IntArg(s.P3),
                  IntArg(s.P1));
  Relief();
  cal.EndDraw();
}

void TextureRecipe997(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  cal.BeginDraw();
  DisableTwistSmoothControls();
  cal.DrawGradient32(TextureWidth(), TextureHeight(), s.Map, IntArg(s.P3), s.GradientStyle);
  Relief();
  cal.EndDraw();
}

// ---------------------------------------------------------------- layered codes

void TextureRecipe700(const std::string& Preset) { TwoWarpedGradients(Preset, Preset, 50, "Overlay", true); }

void TextureRecipe710(const std::string& Preset) {
  TwoWarpedGradients(Preset, kPreset710Base, 100, "Color Burn", false);
}

void TextureRecipe800(const std::string& Preset, bool KeepAlpha) {
  OpenLayers(Preset, false);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  PlasmaLayer(false);
  BurnLayer();
  AddBlendLayer();
  cal.DrawGradient32(TextureWidth(), TextureHeight(), s.Map, IntArg(s.P3), s.GradientStyle);
  cal.MarblePlus(IntArg(s.P1), 0.0f, 0);
  GaussianSoftTimes5();
  cal.Prima.Assign(cal.bmap);
  FillBlendLayer(100, BlendIndex("Screen"));
  FlattenBlendLayers(KeepAlpha);
  CloseLayers();
}

void TextureRecipe820(const std::string& Preset, bool KeepAlpha) {
  OpenLayers(Preset, true);
  PlasmaLayer(true);
  BurnLayer();
  FlattenBlendLayers(KeepAlpha);
  CloseLayers();
}

void TextureRecipe810(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  const TSetting& s = CurrentSetting();
  cal.BeginDraw();
  DisableGradientControls();
  cal.Prima.SetSize(TextureWidth(), TextureHeight());
  cal.Prima.ResetAlpha();
  cal.bmap.Assign(cal.Prima);
  cal.DoPlasmaColor(IntArg(s.P2), s.Map);
  GaussianSoftTimes5();
  Relief();
  cal.EndDraw();
}

// ---------------------------------------------------------------- document codes

void TextureRecipe998(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  cal.BeginDraw();
  Progress().StepIt();
  const std::string map = CurrentSetting().Map;
  if (!map.empty()) ColorForm().ApplyGradientPreset(map);
  Progress().StepIt();
  cal.EndDrawLayers();
  Progress().StepIt();
}

void TextureRecipe996(const std::string& Preset) {
  ITextureGenerationHost& host = TextureGenerationHost();
  if (host.ToolDialogActive()) return;
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  TDocument* doc = DocumentMode() ? host.ActiveDocument() : nullptr;
  // The file is looked for before the undo point, so a missing clipart
  // leaves no empty undo step behind. The name is this run's own: an empty
  // Map names no file (never the clipart of an earlier run).
  const std::string fileName = ResolveClipartPath(CurrentSetting().Map);
  const bool found = !CurrentSetting().Map.empty() && IsFile(fileName);
  if (doc && found) UndoPoint(*doc);
  cal.BeginDraw();
  Progress().StepIt();
  if (!found) {
    ShowMissingPicture("This Clipart use a file %s", fileName);
    cal.EndDrawLayers();
    return;
  }
  if (doc) {
    host.NewBitmapLayerFromFile(*doc, fileName);
  } else if (!DocumentMode()) {
    TBitmap32 picture;
    if (LoadImageByExtension(fileName, picture)) ShowPictureInPreview(picture);
  }
  Progress().StepIt();
  cal.EndDrawLayers();
  Progress().StepIt();
}

void TextureRecipe994(const std::string& Preset) {
  ITextureGenerationHost& host = TextureGenerationHost();
  if (host.ToolDialogActive()) return;
  PropertiesForm().ReadParams(Preset);
  TDocument* doc = host.ActiveDocument();
  if (!doc && DocumentMode()) return;
  TCal& cal = Cal();
  const std::string name = ResolveTexturePath(CurrentSetting().Map);
  if (!IsFile(name)) {
    cal.BeginDraw();
    Progress().StepIt();
    ShowMissingPicture("This Frame use a file %s", name);
    cal.EndDrawLayers();
    return;
  }
  if (!DocumentMode()) {
    cal.BeginDraw();
    TBitmap32 picture;
    if (LoadImageByExtension(name, picture)) ShowPictureInPreview(picture);
    cal.EndDrawLayers();
    return;
  }
  UndoPoint(*doc);
  cal.BeginDraw();
  Progress().StepIt();
  // The picture is read before the document changes, so one that cannot be
  // read leaves the document as it was.
  TBitmap32 frame;
  if (!LoadImageByExtension(name, frame)) {
    cal.EndDrawLayers();
    return;
  }
  bool layerMade = false;
  if (!doc->SelectedBitmapLayer()) {
    if (TBitmapLayerPlus* made = host.NewBitmapLayer(*doc)) {
      made->Bitmap.Assign(doc->Background);
      made->Bitmap.DrawMode = dmBlend;
      doc->Background.Clear(0xFFFFFFFFu);
      doc->Background.Changed();
      layerMade = true;
    }
    Progress().StepIt();
  }
  TBitmapLayerPlus* layer = doc->SelectedBitmapLayer();
  if (layer && !layer->Bitmap.Empty()) {
    TBitmap32& L = layer->Bitmap;
    Progress().StepIt();
    // The picture over the layer; its brightness caps the layer's alpha:
    // white keeps the layer, black cuts it away.
    TBitmap32 B(L.Width(), L.Height());
    frame.Resampler = TKernelResampler(TKernelKind::Spline);
    B.Draw(B.BoundsRect(), frame.BoundsRect(), frame);
    Progress().StepIt();
    const size_t n = size_t(L.Width()) * size_t(L.Height());
    TColor32* l = L.Bits();
    const TColor32* b = B.Bits();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t keep = static_cast<uint8_t>(Intensity(b[i]));
      if (keep < AlphaComponent(l[i])) l[i] = SetAlpha(l[i], keep);
    }
    Progress().StepIt();
    L.Changed();
  }
  if (layerMade) host.FlattenSelectedLayer(*doc);
  Progress().StepIt();
  Progress().StepIt();
  cal.EndDrawLayers();
  Progress().StepIt();
}

void TextureRecipe999(const std::string& Preset) {
  TTextureState& state = TextureState();
  state.ApplyMapTexture999 = true;
  PropertiesForm().ReadParams(Preset);
  const int g = StrToIntDef(state.GroupText, 0);
  std::string fileName;
  {
    const std::string map = CurrentSetting().Map;
    const size_t comma = map.find(',');
    if (comma == std::string::npos || g / 10 != 0) {
      fileName = map;
      DrawTextureMap("");
    } else {
      fileName = map.substr(comma + 1);
      MapRecipe00(map.substr(0, comma));
    }
  }
  PropertiesForm().ReadParams(Preset);
  TCal& cal = Cal();
  TBitmap32 picture;
  bool loaded = false;
  if (!CurrentSetting().Map.empty() && !fileName.empty()) {
    fileName = ResolveTexturePath(fileName);
    if (IsFile(fileName)) {
      try {
        LoadPictureFile(fileName, picture);
        loaded = !picture.Empty();
      } catch (const std::exception&) {
        loaded = false;
      }
    } else {
      TBitmap32 none;
      LoadImageByExtension(fileName, none);  // its box for a missing file
    }
  }
  if (!loaded) {
    cal.EndDraw();
    return;
  }
  picture.DrawMode = dmOpaque;
  picture.Resampler = TKernelResampler(TKernelKind::Spline);
  cal.bmap.Draw(cal.bmap.BoundsRect(), picture.BoundsRect(), picture);
  cal.bmap.ResetAlpha();
  cal.bmap.MasterAlpha = 255;
  Relief();
  if (state.ApplyMapTexture999) cal.MapTexture(static_cast<float>(CurrentSetting().P1));
  cal.EndDraw();
}

// ---------------------------------------------------------------- clip layers

void AddClipLayer(int X, int Y, const TBitmap32& Bitmap) {
  TBitmapLayer& layer = PushBlendLayer();
  layer.Location = TFloatRect{float(X), float(Y), float(X) + Bitmap.Width(), float(Y) + Bitmap.Height()};
  layer.Bitmap.Assign(Bitmap);
  layer.Bitmap.DrawMode = dmBlend;
  layer.Bitmap.Resampler = TKernelResampler(TKernelKind::Lanczos);
}

void FlattenClipLayers(bool KeepAlpha) {
  TBitmap32& prima = Cal().Prima;
  // `Prima`'s own picture is the ground, drawn by its draw mode over
  // transparent black (for an opaque picture that is the picture itself, so
  // the layers go straight onto it).
  if (prima.DrawMode != dmOpaque) {
    TBitmap32 ground(prima.Width(), prima.Height());
    ground.Draw(0, 0, prima);
    prima.SwapPixels(ground);
  }
  RenderBlendLayers(prima);
  if (!KeepAlpha) prima.ResetAlpha();
  prima.DrawMode = dmOpaque;
}

void ScaleClipLayer(int Percent, TBitmapLayer& Layer) {
  TBitmap32 src(Layer.Bitmap);
  src.DrawMode = dmOpaque;
  src.Resampler = DocumentMode() ? TKernelResampler(TKernelKind::Lanczos) : TNearestResampler();
  TBitmap32 scaled;
  scaled.SetSize(SideArg(src.Width() * double(Percent) / 100), SideArg(src.Height() * double(Percent) / 100));
  if (!scaled.Empty() && !src.Empty()) scaled.Draw(scaled.BoundsRect(), src.BoundsRect(), src);
  Layer.Bitmap = scaled;
}

void RotateClipLayer(float Angle, TBitmapLayer& Layer) {
  TBitmap32& old = Layer.Bitmap;
  // Nothing to turn (and no size to divide by).
  if (old.Empty()) return;
  if (Angle > 180) Angle -= 360;
  const int width = old.Width(), height = old.Height();
  const float w = static_cast<float>(width - 1), h = static_cast<float>(height - 1);
  const double a = static_cast<float>(Angle * std::numbers::pi / 180);
  const float boxW = static_cast<float>(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)));
  const float boxH = static_cast<float>(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a)));
  // Round(side / (side / box)): a box of no extent (a one-pixel line turned
  // along itself) gives no pixels.
  auto side = [](int n, float box) {
    if (!(box > 0)) return 0;
    const float q = static_cast<float>(n) / box;
    return SideArg(static_cast<float>(n) / q);
  };
  TBitmap32 turned;
  turned.SetSize(side(width, boxW), side(height, boxH));
  if (!turned.Empty()) {
    TBitmap32 src(old);
    src.Resampler = DocumentMode() ? TKernelResampler(TKernelKind::Lanczos) : TNearestResampler();
    TAffineTransformation t;
    t.SrcRect = TFloatRect{0, 0, float(width), float(height)};
    t.Translate(-w / 2.0, -h / 2.0);
    t.Rotate(Angle);
    t.Translate(turned.Width() / 2.0, turned.Height() / 2.0);
    Transform(turned, src, t);
  }
  Layer.Bitmap = turned;
}

// ---------------------------------------------------------------- code 995

void TextureRecipe995(const std::string& Preset) {
  PropertiesForm().ReadParams(Preset);
  TTextureState& state = TextureState();
  TCal& cal = Cal();
  TSetting& s = CurrentSetting();
  const int W = TextureWidth(), H = TextureHeight();
  if (s.Map.empty()) {
    // No cliparts: an empty opaque texture (never the working image of an
    // earlier run).
    cal.BeginDraw();
    cal.Prima.SetSize(W, H);
    cal.Prima.Clear(0);
    cal.Prima.ResetAlpha();
    cal.EndDrawLayers();
    return;
  }

  TDocument* doc = DocumentMode() ? TextureGenerationHost().ActiveDocument() : nullptr;
  const bool masked = doc && IntArg(s.P7) == kOn;
  TScatterMask mask;
  if (masked) mask = ScatterMask(*doc);

  std::vector<TBitmap32> cliparts;
  for (const std::string& name : ClipartNames(s.Map)) {
    TBitmap32 clip;
    // A clipart that is not there ends the scatter before anything is drawn;
    // the generation puts the document back (its box has told the user).
    if (!LoadImageByExtension(ResolveClipartPath(name), clip)) throw EAbort();
    clip.DrawMode = dmOpaque;
    cliparts.push_back(std::move(clip));
  }
  if (cliparts.empty()) throw EAbort();
  if (s.P1 > 12) state.NoSaveValue = false;

  cal.BeginDraw();
  cal.Prima.SetSize(W, H);
  cal.Prima.ResetAlpha();
  cal.Prima.Clear(kScatterGround);
  if (s.P1 > kMostCliparts) s.P1 = kMostCliparts;

  int n = 1;
  int turnedDown = 0;
  do {
    // Every clip lets the program answer (it shows the progress) and may
    // end the scatter, when the user asked it to stop.
    PumpOrStop();
    const int x = MainRandom(W);
    const int y = MainRandom(H);
    const TBitmap32& clip = cliparts[static_cast<size_t>(MainRandom(static_cast<int32_t>(cliparts.size())))];
    AddClipLayer(x, y, clip);
    TBitmapLayer& layer = *CurrentBlendLayer();

    // The clip's size as the mask test (and the roll of a masked scatter) measures it.
    int64_t cw = clip.Width(), ch = clip.Height();
    if (IntArg(s.P5) == 1) {
      cw = Round(double(cw) * s.P6 / 100);
      ch = Round(double(ch) * s.P6 / 100);
    }
    if (masked && mask.AlphaAt(std::min<int64_t>(x + cw / 2, W - 1), std::min<int64_t>(y + ch / 2, H - 1)) > 128) {
      // This place is masked: the pass does not count.
      FreeBlendLayer(&layer);
      if (++turnedDown >= kMaskRetries) break;
      continue;
    }
    turnedDown = 0;
    if (n % 10 == 0) Progress().StepIt();

    s.P2 = std::min(s.P2, 2.0);
    s.P3 = Clamp(s.P3, -360.0, 360.0);
    s.P5 = std::min(s.P5, 2.0);
    s.P6 = Clamp(s.P6, 25.0, 200.0);
    const int p2 = IntArg(s.P2), p4 = IntArg(s.P4), p5 = IntArg(s.P5), p7 = IntArg(s.P7);

    int scale = DocumentMode() ? 100 : PreviewScale();
    if (p5 == 2)
      scale = IntArg(scale / 100.0 * (MainRandom(150) + 50));
    else if (p5 == 1)
      scale = IntArg(scale / 100.0 * s.P6);
    if (scale != 100) {
      ScaleClipLayer(scale, layer);
      layer.Bitmap.DrawMode = dmBlend;
      const float left = std::max(0.0f, layer.Location.Left), top = std::max(0.0f, layer.Location.Top);
      layer.Location = TFloatRect{left, top, left + layer.Bitmap.Width(), top + layer.Bitmap.Height()};
    }

    if (p2 > 0) {
      const float angle = p2 == 2 ? static_cast<float>(MainRandom(360)) : static_cast<float>(s.P3);
      const TFloatRect before = layer.Location;
      RotateClipLayer(angle, layer);
      layer.Bitmap.DrawMode = dmBlend;
      const float nw = float(layer.Bitmap.Width()), nh = float(layer.Bitmap.Height());
      const float left = std::max(0.0f, before.Left - (before.Left + nw - before.Right) / 2);
      const float top = std::max(0.0f, before.Top - (before.Top + nh - before.Bottom) / 2);
      layer.Location = TFloatRect{left, top, left + nw, top + nh};
    }

    // A clip that crosses the right or bottom edge: the layer spans the
    // texture there, the clip at its far end, rolled round when wrapping.
    const int wq = layer.Bitmap.Width(), hq = layer.Bitmap.Height();
    const bool overRight = int64_t(x) + wq > W, overBottom = int64_t(y) + hq > H;
    if (overRight || overBottom) {
      const TBitmap32 c(layer.Bitmap);
      const TFloatRect at = layer.Location;
      const int lw = overRight ? W : wq, lh = overBottom ? H : hq;
      layer.Location = TFloatRect{overRight ? 0.0f : at.Left, overBottom ? 0.0f : at.Top,
                                  overRight ? float(W) : at.Right, overBottom ? float(H) : at.Bottom};
      layer.Bitmap.SetSize(lw, lh);
      layer.Bitmap.Clear(0);
      layer.Bitmap.Draw(lw - wq, lh - hq, c);
      int64_t dx = 0, dy = 0;
      if (p4 == kOn) {
        if (overRight) dx = W - x;
        if (overBottom) dy = H - y;
      } else if (p7 == kOn && n % 2 == 1 && overRight != overBottom) {
        // A masked scatter rolls a clip over one edge on every other pass,
        // by the size the mask test measured.
        (overRight ? dx : dy) = overRight ? cw : ch;
      }
      if (dx != 0 || dy != 0)
        cal.RollEx(layer.Bitmap, nullptr, static_cast<int32_t>(Clamp<int64_t>(dx, -TBitmap32::kMaxSide, TBitmap32::kMaxSide)),
                   static_cast<int32_t>(Clamp<int64_t>(dy, -TBitmap32::kMaxSide, TBitmap32::kMaxSide)));
    }
    FlattenClipLayers(true);
    ++n;
  } while (n <= s.P1);

  // The last clip is in: the user may stop the scatter here too, and after
  // its layer's own content has been put under the cliparts.
  PumpOrStop();
  if (masked && mask.FromLayer) {
    // The cliparts over the layer's own content.
    AddClipLayer(0, 0, cal.Prima);
    cal.Prima.Assign(mask.M);
    cal.Prima.DrawMode = dmOpaque;
    FlattenClipLayers(true);
    PumpOrStop();
  }
  cal.EndDrawLayers();
}

}  // namespace qtx
