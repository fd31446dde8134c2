// What the recipes use of the driver (texture_driver.h): the texture size,
// the blend layers over the engine's visible image and the dialog helpers.
// Kept apart from the generation run, so that recipes, their tests and tools
// link without the document side.
#include "textures/texture_driver.h"

#include <vector>

#include "document/blend_modes.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"
#include "progress/progress.h"
#include "textures/texture_state.h"

namespace qtx {

namespace {

// Layers over the engine's visible image (the last one is the current one).
std::vector<TBitmap32>& BlendLayers() {
  static std::vector<TBitmap32> layers;
  return layers;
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
  TBitmap32 layer;
  layer.SetSize(prima.Width(), prima.Height());
  layer.Clear(0);
  layer.DrawMode = dmCustom;
  layer.OnPixelCombine = GetViewBlendCombiner(0);
  BlendLayers().push_back(std::move(layer));
}

void FillBlendLayer(int Opacity, int blendIndex) {
  if (BlendLayers().empty()) return;
  TBitmap32& layer = BlendLayers().back();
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
  for (TBitmap32& layer : BlendLayers()) t.Draw(t.BoundsRect(), layer.BoundsRect(), layer);
  BlendLayers().clear();
  if (!KeepAlpha) t.ResetAlpha();
  prima.Assign(t);
}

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
