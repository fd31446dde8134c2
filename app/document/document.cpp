#include "document/document.h"

#include <algorithm>

#include "document/document_container.h"
#include "numerics/numerics.h"
#include "services/translated_text.h"

namespace qtx {

TDocument::TDocument(const std::filesystem::path& workFolder)
    : FUndoRedo(std::make_unique<TUndoRedoState>(this, workFolder)) {}

TDocument::~TDocument() {
  // The store deletes its snapshot files; it must go before the layers it may read.
  FUndoRedo.reset();
}

TBitmapLayer* TDocument::Layer(int index) const {
  return (index >= 0 && index < LayerCount()) ? FLayers[size_t(index)].get() : nullptr;
}

int TDocument::IndexOf(const TBitmapLayer* layer) const {
  for (size_t i = 0; i < FLayers.size(); ++i) {
    if (FLayers[i].get() == layer) return int(i);
  }
  return -1;
}

TBitmapLayer* TDocument::AddLayer(std::unique_ptr<TBitmapLayer> layer, int index) {
  TBitmapLayer* raw = layer.get();
  if (index < 0 || index > LayerCount()) index = LayerCount();
  FLayers.insert(FLayers.begin() + index, std::move(layer));
  if (auto* mask = dynamic_cast<TMaskLayer*>(raw)) FMaskLayer = mask;
  return raw;
}

TBitmapLayerPlus* TDocument::NewBitmapLayer(int width, int height) {
  auto layer = std::make_unique<TBitmapLayerPlus>();
  if (width == -1 && height == -1) {
    width = Background.Width();
    height = Background.Height();
  }
  layer->Bitmap.SetSize(width, height);
  layer->Location = TFloatRect{0, 0, float(std::max(width, 0)), float(std::max(height, 0))};
  // New layers go below the mask overlay, which stays on top of the bitmap layers.
  const int index = FMaskLayer ? IndexOf(FMaskLayer) : LayerCount();
  TBitmapLayerPlus* raw = layer.get();
  AddLayer(std::move(layer), index);
  raw->LayerName = DefaultLayerName(IndexOf(raw) + 1);
  if (Mode == tmSelect) SetSelection(raw);
  return raw;
}

void TDocument::MoveLayer(int from, int to) {
  if (from < 0 || from >= LayerCount()) return;
  to = std::clamp(to, 0, LayerCount() - 1);
  auto layer = std::move(FLayers[size_t(from)]);
  FLayers.erase(FLayers.begin() + from);
  FLayers.insert(FLayers.begin() + to, std::move(layer));
}

void TDocument::DeleteLayer(int index) {
  TBitmapLayer* layer = Layer(index);
  if (!layer) return;
  if (FSelection == layer) FSelection = nullptr;
  if (FMaskLayer == layer) FMaskLayer = nullptr;
  if (ERBLayer && ERBLayer->Target == layer) ERBLayer.reset();
  FLayers.erase(FLayers.begin() + index);
}

void TDocument::ClearLayers() {
  ERBLayer.reset();
  FSelection = nullptr;
  FSelectionFrame = false;
  FMaskLayer = nullptr;
  FLayers.clear();
}

void TDocument::TakeLayers(std::vector<std::unique_ptr<TBitmapLayer>> layers) {
  ClearLayers();
  for (auto& l : layers) AddLayer(std::move(l));
}

void TDocument::SetSelection(TBitmapLayer* layer) {
  // A pending selection rectangle stays selected until the command that ends
  // it clears Selector first.
  if (Selector != -1) return;
  if (layer && IndexOf(layer) < 0) layer = nullptr;
  FSelection = layer;
  if (layer) FSelectionFrame = true;
}

TBitmap32& TDocument::TargetBitmap() {
  if (TBitmapLayerPlus* l = SelectedBitmapLayer()) return l->Bitmap;
  return Background;
}

void TDocument::PaintTo(TBitmap32& dst, bool forDisplay, double viewScale) const {
  PaintRows(dst, 0, Background.Height(), forDisplay, viewScale);
}

void TDocument::PaintRows(TBitmap32& dst, int top, int rows, bool forDisplay, double viewScale) const {
  // What shows through a background with transparency: the checkerboard (on
  // white when flattening). The layers' blend routines keep the alpha below
  // them, so the picture they build on is opaque.
  if (Background.DrawMode == dmOpaque || !forDisplay) {
    PaintOverRows(dst, top, rows, Background.DrawMode == dmOpaque ? clBlack32 : clWhite32, viewScale);
    return;
  }
  dst.SetSize(Background.Width(), rows);
  for (int y = 0; y < dst.Height(); ++y) {
    TColor32* row = dst.ScanLine(y);
    const int band = (top + y) / kCheckerSquare;
    for (int x = 0; x < dst.Width(); ++x)
      row[x] = ((x / kCheckerSquare + band) % 2 == 0) ? kCheckerGrey : kCheckerWhite;
  }
  DrawContent(dst, top, viewScale);
}

void TDocument::PaintOver(TBitmap32& dst, TColor32 base, double viewScale) const {
  PaintOverRows(dst, 0, Background.Height(), base, viewScale);
}

void TDocument::PaintOverRows(TBitmap32& dst, int top, int rows, TColor32 base, double viewScale) const {
  dst.SetSize(Background.Width(), rows);
  dst.Clear(base);
  DrawContent(dst, top, viewScale);
}

void TDocument::DrawContent(TBitmap32& dst, int top, double viewScale) const {
  // Everything is drawn `top` rows higher; the target clips away what lies outside.
  dst.Draw(0, -top, Background);
  // An opaque background shows its colours whatever its alpha bytes hold.
  if (Background.DrawMode == dmOpaque) dst.ResetAlpha(255);
  const TExtBitmapLayer* copy = ERBLayer && ERBLayer->Target ? ERBLayer->ChildLayer.get() : nullptr;
  for (const auto& layer : FLayers) {
    if (copy && layer.get() == ERBLayer->Target) {
      // Under free transform the layer is hidden and its transformed copy
      // shows in its place.
      if (copy->Visible) copy->PaintTo(dst, 0, -top);
      continue;
    }
    if (!layer->Visible || layer->Bitmap.Empty()) continue;
    TRect target = layer->PixelRect();
    if (!layer->Scaled && viewScale > 0 && viewScale != 1.0) {
      // An unscaled layer keeps its size on screen: its location is in view
      // pixels from the image's corner, so in the image it covers location / scale.
      const TFloatRect& l = layer->Location;
      auto r = [viewScale](float v) { return static_cast<int>(Clamp<int64_t>(Round(v / viewScale), -(1 << 30), 1 << 30)); };
      target = TRect{r(l.Left), r(l.Top), r(l.Right), r(l.Bottom)};
    }
    target.Top -= top;
    target.Bottom -= top;
    dst.Draw(target, layer->Bitmap.BoundsRect(), layer->Bitmap);
  }
}

void TDocument::GetState(const std::filesystem::path& file) { SaveTexture2(*this, file, true); }

void TDocument::SetState(const std::filesystem::path& file) { LoadTexture2(*this, file, true); }

std::string DefaultLayerName(int number) { return TranslatedText("SLayerName", "Layer %s", std::to_string(number)); }

}  // namespace qtx
