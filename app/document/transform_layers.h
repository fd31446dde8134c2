// Transformed layers of the free transform: a bitmap drawn through an affine
// matrix made of pivot, scaling, skew, rotation and position, and the frame
// with handles that the mouse drags to change those parameters. Both work in
// image (bitmap) coordinates of the document; the window converts pointer
// positions before it calls the frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"
#include "gr32/transformation.h"

namespace qtx {

class TBitmapLayer;

// A pair of single-precision numbers, as the parameters are kept and stored.
struct TSinglePoint {
  float X = 0, Y = 0;
  friend bool operator==(const TSinglePoint&, const TSinglePoint&) = default;
};

// The parameters of a transformed layer.
struct TTransformParams {
  float Angle = 0;                    // degrees, counter-clockwise on screen
  TSinglePoint Skew{0, 0};            // factors
  TSinglePoint Position{0, 0};        // image coordinates
  TSinglePoint Scaling{1, 1};         // factors
  TSinglePoint PivotPoint{0, 0};      // in the layer's own unscaled coordinates
  friend bool operator==(const TTransformParams&, const TTransformParams&) = default;
};

// The matrix of a set of parameters, mapping the layer's own coordinates
// (edges: 0 .. width) to image coordinates: translate by minus the pivot,
// scale, skew, rotate about the origin, translate by position plus pivot.
TAffineTransformation TransformMatrix(const TTransformParams& p);

// The transform text of a layer: nine numbers (angle, position x and y, pivot
// x and y, scaling x and y, skew x and y), each the single-precision value
// with 15 significant digits and '.', joined with commas.
std::string SaveTransformData(const TTransformParams& p);
// Reads a transform text. Nothing (the parameters stay as they are) unless it
// holds exactly nine finite numbers and neither scaling is 0.
std::optional<TTransformParams> LoadTransformData(const std::string& text);

// A bitmap shown through its transform.
class TTransformationLayer : public TTransformParams {
 public:
  virtual ~TTransformationLayer() = default;
  TTransformParams& Params() { return *this; }
  const TTransformParams& Params() const { return *this; }
  // The size of the untransformed rectangle (the copy's bitmap).
  virtual int SourceWidth() const = 0;
  virtual int SourceHeight() const = 0;
  TAffineTransformation Matrix() const { return TransformMatrix(*this); }
  // The bounds of the transformed rectangle in image coordinates.
  TFloatRect TransformedBounds() const;
  bool Visible = true;
};

// The transformed copy of a layer.
class TExtBitmapLayer : public TTransformationLayer {
 public:
  TBitmap32 Bitmap;
  int SourceWidth() const override { return Bitmap.Width(); }
  int SourceHeight() const override { return Bitmap.Height(); }
  // Draws the bitmap through the matrix into `dst`, whose pixel (0, 0) lies
  // at image point (-dx, -dy); each sample is combined by the bitmap's draw
  // mode, master alpha and combiner.
  void PaintTo(TBitmap32& dst, int dx, int dy) const;
};

// Options of the frame.
enum TExtRubberBandOption : unsigned {
  rboAllowPivotMove = 1u << 0,
  rboAllowCornerResize = 1u << 1,
  rboAllowEdgeResize = 1u << 2,
  rboAllowMove = 1u << 3,
  rboAllowRotation = 1u << 4,
  rboShowFrame = 1u << 5,
  rboShowHandles = 1u << 6,
};
// A set of the options above.
using TExtRubberBandOptions = unsigned;
inline constexpr TExtRubberBandOptions kDefaultRubberBandOptions = rboAllowCornerResize | rboAllowEdgeResize | rboAllowMove |
                                                      rboAllowRotation | rboShowFrame | rboShowHandles;

// The frame: its own parameters, pushed to its child (the copy) on every
// change. Gestures: a press inside moves, on a corner handle or an edge
// handle resizes (the opposite side stays where it is), just outside a corner
// rotates about the pivot, on the pivot (when allowed) moves the pivot
// without moving the picture.
class TExtRubberBandLayer : public TTransformationLayer {
 public:
  TExtRubberBandOptions Options = kDefaultRubberBandOptions;
  // The copy the frame drives, and the document layer whose place it takes.
  std::unique_ptr<TExtBitmapLayer> ChildLayer;
  TBitmapLayer* Target = nullptr;
  // Fired after a gesture changed the parameters.
  std::function<void()> OnChange;

  int SourceWidth() const override { return ChildLayer ? ChildLayer->SourceWidth() : 0; }
  int SourceHeight() const override { return ChildLayer ? ChildLayer->SourceHeight() : 0; }
  // Copies the parameters to the child.
  void SyncChild();
  // SyncChild, then OnChange.
  void Changed();

  enum class THit {
    None, Move, Rotate, Pivot, Left, Top, Right, Bottom, TopLeft, TopRight, BottomRight, BottomLeft
  };
  // The corners of the transformed rectangle in image coordinates:
  // top-left, top-right, bottom-right, bottom-left.
  std::array<TFloatPoint, 4> Corners() const;
  // Where the pivot lies in image coordinates.
  TFloatPoint PivotInImage() const;
  // What a press at an image point would do; `tolerance` is the handle
  // radius in image units (the window's few pixels at its zoom).
  THit HitTest(TFloatPoint p, double tolerance) const;
  // A drag from `from` to `to` (image points) of the part hit at its start,
  // applied to the parameters the frame had then. `keepRatio`: corners scale
  // both ways alike.
  void BeginDrag(THit hit, TFloatPoint from);
  void DragTo(TFloatPoint to, bool keepRatio);
  void EndDrag() { FDrag = THit::None; }
  THit Dragging() const { return FDrag; }

 private:
  THit FDrag = THit::None;
  TFloatPoint FDragFrom;
  TTransformParams FDragStart;
};

}  // namespace qtx
