// The gallery effects that are short chains of image engine operations on
// the engine's working bitmap `bmap`: "Outline", "Drawing", "Painting 1",
// "Gaussian Blur", "Mosaic", "Mosaic 2", "Spray", "Swizzle", "Color Emboss 2",
// "Edge Emboss 2" and "High Pass".
//
// A wrapper reads its controls, lets the stage editor put the focused
// stage's values back (RefreshFilter; the values read before are the ones
// used), loads `bmap` from SourceBitmap, makes its two progress steps, runs
// its chain and copies `bmap` into ResultBitmap. "Outline", "Drawing" and
// "Painting 1" poll between their operations and return at once when the run
// must stop, leaving ResultBitmap as it was; the others run to the end.
#include <algorithm>
#include <functional>

#include "document/picture_helpers.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_context.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

// The common frame: RefreshFilter, `bmap` := SourceBitmap, two progress
// steps, the chain, then ResultBitmap := `bmap` unless the chain stopped
// (it returns false then).
void RunChain(TGalleryContext& g, const std::function<bool()>& chain) {
  g.RefreshFilter();
  g.LoadEngine(g.SourceBitmap());
  g.ProgressStepIt();
  g.ProgressStepIt();
  if (!chain()) return;
  g.TakeEngineResult();
}

// The edge drawing of "Outline" and "Drawing": blur, Laplace edges, grey,
// inverted, smoothed and sharpened, with a poll around every operation.
// False when the run must stop.
bool OutlineChain(TGalleryContext& g, int smoothness) {
  TCal& cal = Cal();
  if (g.Poll()) return false;
  fx::GaussianBlur(smoothness / 100.0 * 3);
  if (g.Poll()) return false;
  fx::FindEdgesLaplace();
  if (g.Poll()) return false;
  fx::GrayScale();
  if (g.Poll()) return false;
  fx::Negative();
  if (g.Poll()) return false;
  fx::AntiAliasPicture(cal.bmap, &cal.bmap);
  if (g.Poll()) return false;
  fx::Sharpen();
  return !g.Poll();
}

void ExeOutline(TGalleryContext& g) {
  const int smoothness = g.Value("Slider1");
  RunChain(g, [&] { return OutlineChain(g, smoothness); });
}

// The edge drawing of `bmap` laid as black ink over the picture: white (within
// the "Soften Pen" tolerance) becomes transparent, every other pixel opaque
// black, one pixel right of and below the picture; the source's alpha is put
// back afterwards.
void InkOverSource(TGalleryContext& g, int softenPen) {
  TBitmap32& source = g.SourceBitmap();
  TBitmap32& result = g.ResultBitmap();
  const TBitmap32& drawing = Cal().bmap;
  // The picture with the ink layer over it, as a temporary image; it goes
  // with its layer on every way out of here.
  TStageCanvas image;
  image.Bitmap.Assign(source);
  TStageLayer& ink = image.AddLayer();
  ink.Bitmap.Assign(drawing);
  ink.Location = TFloatRect{1, 1, float(drawing.Width() + 1), float(drawing.Height() + 1)};
  ink.Bitmap.DrawMode = dmBlend;
  fx::MakeColorTransparent(ink.Bitmap, 0xFFFFFFFFu, static_cast<float>(softenPen / 100.0 * 0.8));
  for (int y = 0; y < ink.Bitmap.Height(); ++y) {
    TColor32* row = ink.Bitmap.ScanLine(y);
    for (int x = 0; x < ink.Bitmap.Width(); ++x) row[x] &= 0xFF000000u;
  }
  ink.Bitmap.Changed();
  result.Assign(source);
  image.PaintTo(result);
  // The alpha of the source exactly: a grey of it, read back as intensity.
  GreyFromAlpha(image.Bitmap, source);
  AlphaFromIntensity(result, image.Bitmap);
  if (g.Poll()) return;
  fx::AntiAliasPicture(result, &result);
}

void ExeDrawing(TGalleryContext& g) {
  const int smoothness = g.Value("Slider2");
  const int softenPen = g.Value("Slider3");
  g.RefreshFilter();
  g.LoadEngine(g.SourceBitmap());
  g.ProgressStepIt();
  g.ProgressStepIt();
  if (!OutlineChain(g, smoothness)) return;
  // Writes ResultBitmap itself: `bmap` is not copied at the end.
  InkOverSource(g, softenPen);
}

void ExePainting(TGalleryContext& g) {
  const int radius = g.Value("Slider4");
  const int smoothness = g.Value("Slider5");
  TCal& cal = Cal();
  g.RefreshFilter();
  g.LoadEngine(g.SourceBitmap());
  // The progress steps come after the spray.
  if (g.Poll()) return;
  fx::Spray(static_cast<int32_t>(Round(radius / 100.0 * 20)));
  g.ProgressStepIt();
  g.ProgressStepIt();
  if (g.Poll()) return;
  fx::GaussianBlur(smoothness / 100.0 * 3);
  if (g.Poll()) return;
  fx::Sharpen();
  if (g.Poll()) return;
  fx::AntiAliasPicture(cal.bmap, &cal.bmap);
  if (g.Poll()) return;
  g.TakeEngineResult();
}

void ExeGaussianBlur(TGalleryContext& g) {
  const int radius = g.Value("Slider6");
  RunChain(g, [&] {
    fx::GaussianBlur(radius / 100.0 * 10);
    return true;
  });
}

void ExeMosaic(TGalleryContext& g) {
  const int cell = g.Value("Slider7");
  RunChain(g, [&] {
    fx::Mosaic(static_cast<int32_t>(Round(g.ScaleStageValue(static_cast<float>(cell)))));
    return true;
  });
}

void ExeMosaic2(TGalleryContext& g) {
  const int cell = g.Value("Slider207");
  const int scale = g.Value("Slider208");
  RunChain(g, [&] {
    fx::Mosaic(static_cast<int32_t>(Round(g.ScaleStageValue(static_cast<float>(cell))) * Round(scale / 100.0)));
    return true;
  });
}

void ExeSpray(TGalleryContext& g) {
  const int radius = g.Value("Slider8");
  RunChain(g, [&] {
    fx::Spray(static_cast<int32_t>(Round(g.ScaleStageValue(static_cast<float>(radius)))));
    return true;
  });
}

void ExeSwizzle(TGalleryContext& g) {
  const int amount = g.Value("Slider9");
  RunChain(g, [&] {
    const TBitmap32& s = g.SourceBitmap();
    const double side = std::max(s.Width(), s.Height());
    fx::Swizzle(static_cast<int32_t>(Round(side * 0.65 * amount / 100)));
    return true;
  });
}

// "Color Emboss 2", "Edge Emboss 2" and "High Pass": no controls and no
// RefreshFilter; the kernel runs in fast mode, which stays set.
void RunKernel(TGalleryContext& g, void (*kernel)()) {
  g.ProgressStepIt();
  g.ProgressStepIt();
  g.LoadEngine(g.SourceBitmap());
  Cal().SetFastMode(true);
  kernel();
  g.TakeEngineResult();
}

}  // namespace

void RegisterEngineChainWrappers() {
  RegisterEffectWrapper("Outline", ExeOutline);
  RegisterEffectWrapper("Drawing", ExeDrawing);
  RegisterEffectWrapper("Painting 1", ExePainting);
  RegisterEffectWrapper("Gaussian Blur", ExeGaussianBlur);
  RegisterEffectWrapper("Mosaic", ExeMosaic);
  RegisterEffectWrapper("Mosaic 2", ExeMosaic2);
  RegisterEffectWrapper("Spray", ExeSpray);
  RegisterEffectWrapper("Swizzle", ExeSwizzle);
  RegisterEffectWrapper("Color Emboss 2", [](TGalleryContext& g) { RunKernel(g, fx::ColorEmboss); });
  RegisterEffectWrapper("Edge Emboss 2", [](TGalleryContext& g) { RunKernel(g, fx::EdgeEmbossMore); });
  RegisterEffectWrapper("High Pass", [](TGalleryContext& g) { RunKernel(g, fx::HiPass); });
}

}  // namespace qtx
