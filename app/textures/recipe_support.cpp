// What the recipes use of the driver (texture_driver.h): the texture size,
// the blend layers over the engine's visible image and the dialog helpers.
// Kept apart from the generation run, so that recipes, their tests and tools
// link without the document side.
#include "textures/texture_driver.h"

#include <memory>
#include <vector>

#include "document/blend_modes.h"
#include "document/layers.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"
#include "progress/progress.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// Layers over the engine's visible image (the last one is the current one).
std::vector<std::unique_ptr<TBitmapLayer>>& BlendLayers() {
  static std::vector<std::unique_ptr<TBitmapLayer>> layers;
  return layers;
}

// The alpha the layers cover together, each by its own alpha and master
// alpha (one over the other), in a bitmap of width x height.
TBitmap32 BlendLayerCoverage(int width, int height) {
  TBitmap32 coverage(width, height);
  for (const auto& layer : BlendLayers()) {
    if (layer->Bitmap.Empty()) continue;
    TBitmap32 alpha(layer->Bitmap);
    alpha.DrawMode = dmBlend;
    coverage.Draw(layer->PixelRect(), alpha.BoundsRect(), alpha);
  }
  return coverage;
}

}  // namespace

// ---------------------------------------------------------------- the size

int TextureWidth() { return TextureState().TextureWidth; }
int TextureHeight() { return TextureState().TextureHeight; }
int ScaleToTextureWidth(double X) {
  // A product beyond 32 bits is held to the nearest 32-bit value.
  return RoundInt32(TextureState().TextureWidth * X);
}

// ---------------------------------------------------------------- blend layers

void AddBlendLayer() {
  const TBitmap32& prima = Cal().Prima;
  TBitmapLayer& layer = PushBlendLayer();
  layer.Location = TFloatRect{0, 0, float(prima.Width()), float(prima.Height())};
  layer.Bitmap.SetSize(prima.Width(), prima.Height());
  layer.Bitmap.DrawMode = dmCustom;
  layer.Bitmap.OnPixelCombine = GetViewBlendCombiner(0);
}

void FillBlendLayer(int Opacity, int blendIndex) {
  TBitmapLayer* current = CurrentBlendLayer();
  if (!current) return;
  TBitmap32& layer = current->Bitmap;
  layer.Assign(Cal().Prima);
  layer.MasterAlpha = static_cast<uint8_t>(Clamp(static_cast<int>(Round(Opacity / 100.0 * 255)), 0, 255));
  layer.DrawMode = dmCustom;
  layer.OnPixelCombine = GetViewBlendCombiner(blendIndex);
  if (!layer.OnPixelCombine) layer.OnPixelCombine = GetViewBlendCombiner(0);
}

void FlattenBlendLayers(bool KeepAlpha) {
  TBitmap32& prima = Cal().Prima;
  TBitmap32 t;
  t.SetSize(prima.Width(), prima.Height());
  t.Clear(0);
  // The layer blend routines keep the alpha of what lies below, which here is
  // transparent black: kept as it is, the result would be invisible however
  // opaque its layers. The alpha kept is the layers' joint coverage instead.
  TBitmap32 coverage;
  if (KeepAlpha) coverage = BlendLayerCoverage(t.Width(), t.Height());
  RenderBlendLayers(t);
  if (KeepAlpha)
    CopyAlphaChannel(coverage, t);
  else
    t.ResetAlpha();
  prima.Assign(t);
}

TBitmapLayer* CurrentBlendLayer() { return BlendLayers().empty() ? nullptr : BlendLayers().back().get(); }

TBitmapLayer& PushBlendLayer() {
  BlendLayers().push_back(std::make_unique<TBitmapLayer>());
  return *BlendLayers().back();
}

void FreeBlendLayer(TBitmapLayer* layer) {
  auto& layers = BlendLayers();
  std::erase_if(layers, [layer](const std::unique_ptr<TBitmapLayer>& l) { return l.get() == layer; });
}

void RenderBlendLayers(TBitmap32& target) {
  for (const auto& layer : BlendLayers())
    if (!layer->Bitmap.Empty()) target.Draw(layer->PixelRect(), layer->Bitmap.BoundsRect(), layer->Bitmap);
  BlendLayers().clear();
}

void ClearBlendLayers() { BlendLayers().clear(); }

int BlendLayerCount() { return static_cast<int>(BlendLayers().size()); }

// ---------------------------------------------------------------- dialog helpers

void DisableGradientControls() {
  TextureDisableDialogControls({"SliderTwist", "SliderStripes", "SliderGS", "BtnLoadGrad"});
  Progress().Pump();
}

void DisableTwistSmoothControls() {
  TextureDisableDialogControls({"SliderTwist", "SliderSmooth"});
  Progress().Pump();
}

void DisableSmoothControl() {
  TextureDisableDialogControls({"SliderSmooth"});
  Progress().Pump();
}

}  // namespace qtx
