#include "gallery/composite_wrappers.h"

#include <algorithm>
#include <filesystem>

#include "document/picture_helpers.h"
#include "effects/brush_stroke_texture.h"
#include "effects/effect_blend_modes.h"
#include "engine/effect_conventions.h"
#include "effects/painterly.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "progress/progress.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_controls.h"
#include "textures/stage_list.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {

namespace {

constexpr TColor32 kOpaqueBlack = 0xFF000000u;
constexpr TColor32 kOpaqueWhite = 0xFFFFFFFFu;
// "Color Dodge" among the effects' blend modes.
constexpr int kColorDodgeMode = 7;

// Round(x) as a byte: the percentages of a slider scaled to 0..255.
uint8_t ByteOf(double x) { return static_cast<uint8_t>(Clamp<int64_t>(Round(x), 0, 255)); }

// Every pixel of `dst` combined with the pixel of `src` at the same place:
// f(s, d); of bitmaps of different sizes, only the part both cover. Row by
// row, a stop point before each (a whole large picture takes a tenth of a
// second or more).
template <typename F>
void CombinePixels(const TBitmap32& src, TBitmap32& dst, F&& f) {
  const int w = std::min(src.Width(), dst.Width()), h = std::min(src.Height(), dst.Height());
  for (int y = 0; y < h; ++y) {
    StopPoint();
    const TColor32* s = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    for (int x = 0; x < w; ++x) f(s[x], d[x]);
  }
}

// The picture a page's source box ("Image Source", "From Buffer#1" ..
// "From Buffer#3") names: a work buffer by its text, `fallback` for the first
// item and for a buffer that is empty.
const TBitmap32& PictureByText(TGalleryContext& g, const std::string& text, const TBitmap32& fallback) {
  for (int n = 1; n <= 3; ++n)
    if (text == "From Buffer#" + std::to_string(n)) {
      const TBitmap32& buffer = g.BufferBitmap(n);
      return buffer.Empty() ? fallback : buffer;
    }
  return fallback;
}

// A window of a random shift: Round(side / r) for 0 <= r < 1, taken as a
// 32-bit integer (the roll wraps it round the side anyway); a draw of exactly
// 0 gives no shift.
int32_t RandomShift(int side, double r) {
  if (r <= 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(Round(side / r)));
}

}  // namespace

// ---------------------------------------------------------------- helpers

int BorderFromPercent(const TBitmap32& Bitmap, float Fraction) {
  return RoundInt32(static_cast<double>(std::min(Bitmap.Width(), Bitmap.Height())) * Fraction);
}

void ClampAlphaToMask(const TBitmap32& Mask, TBitmap32& Bitmap) {
  CombinePixels(Mask, Bitmap, [](TColor32 m, TColor32& b) {
    const uint32_t blue = BlueComponent(m);
    if (blue < AlphaComponent(b)) b = (b & 0x00FFFFFFu) | (blue << 24);
  });
  Bitmap.Changed();
}

std::string BrushStylePack(int itemIndex) {
  if (itemIndex < 12) return "TP22";
  if (itemIndex < 24) return "TP23";
  return "TP24";
}

std::string TexturePackMarkerFile(const std::string& pack) {
  SetInstallPath();
  return (std::filesystem::path(InstallFolder()) / NativePath("Data\\TPTools\\" + pack + ".cfg")).string();
}

std::string BrushStyleCode(std::string_view item) {
  size_t from = 0;
  for (int field = 0; field < 3; ++field) {
    const size_t at = item.find(';', from);
    if (at == std::string_view::npos) return {};
    from = at + 1;
  }
  return std::string(item.substr(from, item.find(';', from) - from));
}

// ---------------------------------------------------------------- Watercolor Painting

void ExeWatercolorPainting(TGalleryContext& g) {
  const uint8_t low = ByteOf(g.Value("Slider128") / 100.0 * 255);
  const uint8_t high = ByteOf(g.Value("Slider129") / 100.0 * 255);
  const uint8_t grain = ByteOf(g.Value("Slider130") / 100.0 * 255);
  const float blend = static_cast<float>(g.Value("Slider131") / 100.0);
  const float d = static_cast<float>(std::max(std::min(g.Value("Slider134") / 100.0, 0.99), 0.05));
  const float opacity = static_cast<float>(1 - g.Value("Slider136") / 100.0);
  const uint8_t edge = g.Checked("CheckBox26") ? 1 : 2;
  TBitmap32& source = g.SourceBitmap();
  TBitmap32& result = g.ResultBitmap();

  g.BeginResult();
  // The strokes: the picture in black and white at the upper threshold, its
  // alpha the intensity of the picture cut at the lower one.
  fx::ThresholdFilter(result, high, 0, kOpaqueBlack, kOpaqueWhite);
  if (g.Aborted()) return;
  TBitmap32 T;
  T.Assign(source);
  fx::ThresholdFilter(T, low, 0, kOpaqueBlack, kOpaqueWhite);
  AlphaFromIntensity(result, T);
  for (TColor32* p = result.Bits(), *end = p + size_t(result.Width()) * size_t(result.Height()); p != end; ++p)
    if (AlphaComponent(*p) == 0) *p = kOpaqueWhite;

  g.LoadEngine(result);
  g.ProgressStepIt();
  if (g.Poll()) return;
  fx::Negative();
  if (g.Poll()) return;

  // The paint: the source's colours under the inverted strokes as alpha,
  // never more opaque than the source.
  T.Assign(Cal().bmap);
  result.Assign(source);
  AlphaFromIntensity(result, T);
  CombinePixels(source, result, [](TColor32 s, TColor32& r) {
    const uint32_t sa = AlphaComponent(s);
    if (r == 0 && sa != 0) r = (r & 0x00FFFFFFu) | (sa << 24);
    if (sa < AlphaComponent(r)) r = (r & 0x00FFFFFFu) | (sa << 24);
  });
  if (g.Checked("RadioButton2")) fx::PosterizeFilter(result, 7);
  if (g.Checked("RadioButton3")) fx::ToneFilter(result, 7);

  EffectHost().StageState().TransformWholeImage = true;
  fx::MarbleFilter(result, result, edge, d, d, 0.0f, 4.0f);

  // The paper: a blurred noise for the lightness, a second noise in the
  // engine's image for the alpha.
  fx::PerlinNoiseFilter(T, grain, 0, false, false);
  g.LoadEngine(T);
  fx::GaussianBlur(1);
  T.Assign(Cal().bmap);
  fx::PerlinNoiseFilter(Cal().bmap, 128, 0, false, false);
  fx::WatercolorCombine(result, T, blend, opacity);

  result.DrawMode = dmBlend;
  TBitmap32& base = g.Run.StageCanvas.Bitmap;
  base.Clear(kOpaqueWhite);
  GreyFromAlpha(T, source);
  AlphaFromIntensity(base, T);
}

// ---------------------------------------------------------------- Draw Edges

void ExeDrawEdges(TGalleryContext& g) {
  double x = g.Value("Slider135") / 100.0;
  if (x <= 0.02) x = 0.02;
  g.RefreshFilter();
  TBitmap32& source = g.SourceBitmap();
  TBitmap32& result = g.ResultBitmap();

  // The picture with its blurred negative over it through "Color Dodge":
  // flat areas burn out to white, edges stay as dark lines.
  TStageCanvas image;
  image.Bitmap.Assign(source);
  image.Bitmap.DrawMode = dmBlend;
  TStageLayer& layer = image.AddLayer();
  layer.Location = TFloatRect{0, 0, float(source.Width()), float(source.Height())};

  g.LoadEngine(source);
  g.ProgressStepIt();
  g.ProgressStepIt();
  fx::GaussianBlur(x * 10);
  fx::Negative();

  layer.Bitmap.Assign(Cal().bmap);
  layer.Bitmap.MasterAlpha = 255;
  layer.Bitmap.OnPixelCombine = GetBlendModeCombiner(kColorDodgeMode);
  layer.Bitmap.DrawMode = dmCustom;

  result.SetSize(source.Width(), source.Height());
  result.Clear(0);
  image.PaintTo(result);

  // The result keeps the source's alpha.
  GreyFromAlpha(image.Bitmap, source);
  AlphaFromIntensity(result, image.Bitmap);
  result.DrawMode = dmBlend;
}

// ---------------------------------------------------------------- Art Fragmentation

void ExeArtFragmentation(TGalleryContext& g) {
  TBitmap32& result = g.ResultBitmap();
  g.BeginResult();
  const int B = BorderFromPercent(result, static_cast<float>(g.Value("Slider160") / 100.0));
  const int s = g.Value("Slider161") - 1;
  const TColor32 c = g.Color("cb57");
  const int blurRadius = g.Value("Slider162");
  const int gammas[4] = {g.Value("Slider156"), g.Value("Slider157"), g.Value("Slider158"), g.Value("Slider159")};
  const bool autoStroke = g.Checked("CheckBox30");
  const bool alterColors = g.Checked("CheckBox31");
  const bool blendBorder = g.Checked("CheckBox32");
  const std::string originText = g.ComboText("cbaf");
  g.RefreshFilter();

  if (alterColors)
    CombinePixels(result, result, [](TColor32 p, TColor32& r) {
      TColor32 t = p;
      BlendOverlay(p, t, 255);
      BlendScreen(p, t, 255);
      r = t;
    });
  fx::ApplyChannelGammas(result, gammas[0], gammas[1], gammas[2], gammas[3]);

  // The border picture: the result or a work buffer, blurred.
  const TBitmap32& origin = PictureByText(g, originText, result);
  TBitmap32 P;
  if (blurRadius != 0)
    fx::GaussianFilterExecute(static_cast<float>(blurRadius), origin, P);
  else
    P.Assign(origin);

  if (blendBorder)
    CombinePixels(P, result, [](TColor32 p, TColor32& r) {
      TColor32 t = r;
      BlendMultiply(p, t, 255);
      BlendSoftLight(p, t, 255);
      r = t;
    });

  // The frame band from B to the opposite B (both bounds included): clear
  // inside, the stroke (inverted or of the stroke colour) at its inner edge.
  const int W = P.Width(), H = P.Height();
  for (int y = std::max(B, 0); y <= std::min(H - B, H - 1); ++y) {
    StopPoint();
    TColor32* row = P.ScanLine(y);
    const bool innerRow = B + s < y && y < H - B - s;
    for (int x = std::max(B, 0); x <= std::min(W - B, W - 1); ++x) {
      TColor32& p = row[x];
      if (innerRow && B + s < x && x < W - B - s)
        p &= 0x00FFFFFFu;
      else if (autoStroke)
        p ^= 0x00FFFFFFu;
      else
        p = c;
    }
  }

  CombinePixels(P, result, [](TColor32 p, TColor32& r) { BlendNormal(p, r, 255); });
}

// ---------------------------------------------------------------- Painterly

void ExePainterly(TGalleryContext& g) {
  TBitmap32& source = g.SourceBitmap();
  g.BeginResult();
  TPainterlyParams p;
  const double blur = g.Value("Slider166") / 10.0;
  p.Blur = static_cast<float>(blur > 0.01 ? blur : 0.01);
  p.GridSize = static_cast<float>(g.Value("Slider167") / 10.0);
  p.Curvature = static_cast<float>(g.Value("Slider168") / 10.0);
  p.Threshold = static_cast<float>(g.Value("Slider169"));
  p.MaxLength = g.Value("Slider170");
  p.MinLength = g.Value("Slider171");
  p.BrushSize = g.Value("Slider172");
  p.Opacity = RoundInt32(g.Value("Slider173") / 100.0 * 255);
  p.HueJitter = static_cast<float>(g.Value("Slider174") / 100.0);
  p.SaturationJitter = static_cast<float>(g.Value("Slider176") / 100.0);
  p.ValueJitter = static_cast<float>(g.Value("Slider178") / 100.0);
  p.RedJitter = static_cast<float>(Round(g.Value("Slider175") / 100.0 * 255));
  p.GreenJitter = static_cast<float>(Round(g.Value("Slider177") / 100.0 * 255));
  p.BlueJitter = static_cast<float>(Round(g.Value("Slider179") / 100.0 * 255));
  p.DrawEdges = g.Checked("CheckBox33");
  p.EdgeThreshold = static_cast<float>(g.Value("Slider180"));
  p.PaperColor = g.Color("cb60");
  p.TransparentPaper = g.Checked("CheckBox36");
  g.RefreshFilter();

  TBitmap32 M;
  GreyFromAlpha(M, source);
  if (p.TransparentPaper) g.Run.StageCanvas.Bitmap.Assign(source);
  fx::PainterlyFilter(source, g.ResultBitmap(), p);
  ClampAlphaToMask(M, g.ResultBitmap());
}

// ---------------------------------------------------------------- Watercolor Frame

void ExeWatercolorFrame(TGalleryContext& g) {
  TBitmap32& source = g.SourceBitmap();
  TBitmap32& result = g.ResultBitmap();
  g.ProgressStepIt();
  g.ProgressStepIt();
  result.SetSize(source.Width(), source.Height());
  result.Clear(kOpaqueBlack);
  // An empty source has no frame to draw (and no scale to measure by).
  if (source.Empty()) return;

  const int W = source.Width(), H = source.Height();
  const double m = std::max(W, H);
  const int f = g.Value("Slider190");
  const int roughness = g.Value("Slider191");
  const double b = roughness / 35.0 * 100 / (3000 / m);
  const int X1 = RoundInt32(int64_t(W) * f / 100.0 + b);
  const int Y1 = RoundInt32(int64_t(H) * f / 100.0 + b);
  const int X2 = RoundInt32(W - int64_t(W) * f / 100.0);
  const int Y2 = RoundInt32(H - int64_t(H) * f / 100.0);
  const int n = g.Value("Slider189");
  const float k = static_cast<float>(roughness / 100.0 / (3000 / m));
  const TColor32 paper = g.Color("cb65");
  g.RefreshFilter();

  // The texture that roughens the frame's edge, made tileable so that the
  // random rolls leave no seams.
  TBitmap32 T;
  T.Assign(PictureByText(g, g.ComboText("cbwf"), source));
  g.LoadEngine(T);
  fx::MakeSeamlessInto(Cal().bmap, T, 20, 20);

  TBitmap32& bmap = Cal().bmap;
  for (int i = 1; i <= n; ++i) {
    const double r1 = RandomFloat();
    const double r2 = RandomFloat();
    fx::RollEx(T, nullptr, RandomShift(T.Width(), r1), RandomShift(T.Height(), r2));
    bmap.SetSize(W, H);
    bmap.Clear(kOpaqueBlack);
    bmap.FillRectS(X1, Y1, X2, Y2, kOpaqueWhite);
    fx::RefractionFilter(bmap, bmap, T, 2, k);
    const TColor32 M = i == 1 ? 255 : 50;
    CombinePixels(bmap, result, [M](TColor32 q, TColor32& r) { BlendNormal(q, r, M); });
  }

  if (g.Checked("CheckBox34")) {
    TGalleryRunState& R = g.Run;
    bmap.Assign(result);
    const TBitmap32& original = g.OriginalBitmap();
    if (g.Checked("CheckBox35")) {
      if (R.StagesOnWholeImage() || (original.Width() <= R.PreviewSize && original.Height() <= R.PreviewSize)) {
        result.Assign(original);
      } else {
        result.SetSize(R.PreviewWidth, R.PreviewHeight);
        result.Draw(result.BoundsRect(), R.PreviewRect, original);
      }
    } else {
      result.Assign(source);
    }
    ClampAlphaToMask(bmap, result);
    result.DrawMode = dmBlend;
    R.StageCanvas.Bitmap.Clear(paper);
  }
}

// ---------------------------------------------------------------- Chroma From Texture

void ExeChromaTextureFromBuffer(TGalleryContext& g) {
  TBitmap32& source = g.SourceBitmap();
  g.ProgressStepIt();
  g.ProgressStepIt();
  const int item = g.ItemIndex("cbct");
  int relief = g.Value("Slider193");
  const int direction = g.Value("Slider194");
  const double I = g.Value("Slider195");
  const bool invert = g.Checked("CheckBox37");
  float jitter[6];
  for (int j = 0; j < 3; ++j) jitter[j] = static_cast<float>(g.Value("Slider" + std::to_string(196 + j)) / 100.0);
  for (int j = 3; j < 6; ++j)
    jitter[j] = static_cast<float>(Round(g.Value("Slider" + std::to_string(196 + j)) / 100.0 * 255));
  const auto amount = static_cast<float>(g.Value("Slider202") / 100.0);
  const bool drawRelief = g.Checked("CheckBox38");
  g.RefreshFilter();

  TCal& cal = Cal();
  const TBitmap32* texture = &source;
  if (item >= 1 && item <= 3 && !g.BufferBitmap(item).Empty()) texture = &g.BufferBitmap(item);
  g.LoadEngine(*texture);
  // The texture takes the source's size (an empty one cannot be scaled).
  if (!cal.bmap.Empty())
    fx::ResizeLayerLanczos(cal.bmap, double(source.Width()) / cal.bmap.Width(),
                           double(source.Height()) / cal.bmap.Height());
  cal.SetFastMode(true);

  if (relief > 0)
    fx::EdgeEmbossLess2(static_cast<uint16_t>(Round(relief / 100.0 * 200)), static_cast<uint16_t>(direction));
  else
    relief = 100;
  if (invert) fx::Negative();

  cal.tBufr.Assign(cal.bmap);
  cal.bmap.Assign(source);

  // The strength of the texture: strong light over a low relief is tempered.
  relief = std::max(relief, 25);
  const float I2 = static_cast<float>(I - I * (I / (relief * 4.5)));
  const auto coeff = static_cast<float>(Round(I2 / 100.0 * 50));
  fx::MapChromaTexture(coeff, jitter[0], jitter[1], jitter[2], jitter[3], jitter[4], jitter[5], amount, drawRelief);
  g.TakeEngineResult();
}

// ---------------------------------------------------------------- Brush Stroke Texture

void ExeBrushStrokeTexture(TGalleryContext& g) {
  g.BeginResult();
  if (g.Aborted()) return;
  const auto scale = static_cast<float>(g.Value("Slider192") / 100.0);
  const int k = g.ItemIndex("cbbs");
  const std::string pack = BrushStylePack(k);
  TextureState().RequiredTexturePack = pack;
  CurrentTexturePack() = pack;

  std::error_code ec;
  if (!std::filesystem::is_regular_file(TexturePackMarkerFile(pack), ec)) {
    g.Host.ShowTexturePackWindow(pack);
    g.Run.FilterAbort = true;
    g.Run.StopRequested = true;
    return;
  }
  // No selection paints with the first style, whose pack it checked.
  const std::vector<std::string>& styles = BrushStrokeStyles();
  const size_t item = k >= 0 && size_t(k) < styles.size() ? size_t(k) : 0;
  const std::string code = BrushStyleCode(styles[item]);
  g.RefreshFilter();
  fx::BrushStrokeTextureFilter(g.ResultBitmap(), scale, std::string(kBrushMaskFile),
                               BrushFileList(code, kBrushesPerSet));
}

void RegisterCompositeWrappers() {
  RegisterEffectWrapper("Watercolor Painting", ExeWatercolorPainting);
  RegisterEffectWrapper("Draw Edges", ExeDrawEdges);
  RegisterEffectWrapper("Art Fragmentation", ExeArtFragmentation);
  RegisterEffectWrapper("Painterly", ExePainterly);
  RegisterEffectWrapper("Watercolor Frame", ExeWatercolorFrame);
  RegisterEffectWrapper("Chroma From Texture", ExeChromaTextureFromBuffer);
  RegisterEffectWrapper("Brush Stroke Texture", ExeBrushStrokeTexture);
}

}  // namespace qtx
