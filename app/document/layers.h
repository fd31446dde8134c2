// The layers of a document: bitmap layers and the mask overlay.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

// A bitmap placed over the image at Location (image pixels when Scaled).
class TBitmapLayer {
 public:
  virtual ~TBitmapLayer() = default;

  TBitmap32 Bitmap;
  TFloatRect Location;
  bool Scaled = true;
  bool Visible = true;
  bool MouseEvents = true;

  // The target rectangle of the layer's pixels, edges rounded half to even.
  TRect PixelRect() const;
};

using TVertices = std::array<TPoint, 4>;

// A document layer with its text-tool and free-transform data.
class TBitmapLayerPlus : public TBitmapLayer {
 public:
  TBitmapLayerPlus();

  // Untransformed source of a layer that carries a free transform (else null).
  std::unique_ptr<TBitmap32> SrcBitmap;
  // Texture picture of a text layer (else null).
  std::unique_ptr<TBitmap32> Texture;
  // Free-transform parameters as comma text of nine numbers (angle, position
  // x and y, pivot x and y, scale x and y, skew x and y); empty when none.
  std::string DataTransform;
  // Corners of the layer's bounds in view coordinates (top-left, top-right,
  // bottom-right, bottom-left; right and bottom one pixel inside).
  TVertices Vertices{};
  std::string LayerName;
  // Lines of a text layer.
  std::string Text;
  // The text tool's settings; not empty marks a text layer.
  std::string DataFont;
  bool NoSave = false;

  bool IsTextLayer() const { return !DataFont.empty(); }
};

// The mask overlay of a round-trip document: drawn blended over the image,
// deaf to the mouse, no row in the layer palette.
class TMaskLayer : public TBitmapLayer {
 public:
  TMaskLayer() {
    Bitmap.DrawMode = dmBlend;
    MouseEvents = false;
  }
};

}  // namespace qtx
