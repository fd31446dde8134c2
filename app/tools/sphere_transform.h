// Spherize: an image taken as a longitude-latitude map of a globe, the
// visible hemisphere drawn as a disc.
//
//  - angle helpers in single precision;
//  - rasterizers: how a transformation's target rectangle is filled with
//    samples (one per pixel, or one per box for a fast preview);
//  - TSphereTransformation: the disc's reverse map into the source and back;
//  - TSphereTool: the dialog's model (radius, turning the globe by dragging,
//    fast preview, the soft-edged result on a transparent square).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "gr32/bitmap32.h"
#include "gr32/transformation.h"

namespace qtx {

// 2 pi and pi / 2 as the single-precision constants the globe works with.
inline constexpr float kSphereTwoPi = 6.2831855f;
inline constexpr float kSpherePi = 3.1415927f;
inline constexpr float kSphereHalfPi = 1.5707964f;

// An angle wrapped into (0, 2 pi]: the remainder of x divided by 2 pi, with
// 2 pi added to a remainder of 0 or below.
float WrapAngle(float x);
// Arc cosine; arguments a rounding step beyond -1..1 count as -1 or 1.
float ArcCos(float x);
// Two-argument arc tangent of y / x.
float ArcTan2(float y, float x);

// ---------------------------------------------------------------- rasterizers

// A pixel's sample; called for target pixels only, possibly from several
// threads at once, so it must depend on its arguments alone.
using TPixelSampler = std::function<TColor32(int x, int y)>;

class TRasterizer {
 public:
  virtual ~TRasterizer() = default;
  // Writes samples into dstRect of dst (clipped to dst), then one change
  // notification.
  virtual void Rasterize(TBitmap32& dst, const TRect& dstRect, const TPixelSampler& sample) = 0;
};

// One sample per pixel.
class TRegularRasterizer : public TRasterizer {
 public:
  void Rasterize(TBitmap32& dst, const TRect& dstRect, const TPixelSampler& sample) override;
};

// One sample per box of BoxSize x BoxSize pixels, taken at the box's
// top-left pixel and filling the box. Bands of rows run from the top (the
// last cut at the bottom); in a band, boxes start from the left while their
// left lies below right - BoxSize, and the rest of the band is one box.
class TBoxRasterizer : public TRasterizer {
 public:
  int BoxSize() const { return FBoxSize; }
  // Taken only when it differs and is above 1.
  void SetBoxSize(int v) {
    if (v != FBoxSize && v > 1) FBoxSize = v;
  }
  void Rasterize(TBitmap32& dst, const TRect& dstRect, const TPixelSampler& sample) override;

 private:
  int FBoxSize = 4;
};

// Renders src through t into dst over t's transformed bounds with the given
// rasterizer: each target pixel is mapped back into the source and read with
// the source's resampler; pixels that map outside the source (or nowhere)
// take transparent black. Target pixels are written, not blended.
void TransformRasterized(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, TRasterizer& rasterizer);

// ---------------------------------------------------------------- the globe

// The source's columns run once around the globe (longitude 0 at the left
// edge, 2 pi at the right), its rows from the north pole (top) to the south
// pole (bottom). The disc of radius Ray around (CenterX, CenterY) shows the
// hemisphere facing the viewer, turned by Longitude about the vertical axis
// and tilted by Lattitude about the horizontal one. All arithmetic is single
// precision.
class TSphereTransformation : public TTransformation {
 public:
  float CenterX() const { return FCenterX; }
  float CenterY() const { return FCenterY; }
  float Ray() const { return FRay; }
  float Longitude() const { return FLongitude; }
  float Lattitude() const { return FLattitude; }
  void SetCenterX(float v);
  void SetCenterY(float v);
  // Values not above 0 are ignored.
  void SetRay(float v);
  void SetLongitude(float v);
  void SetLattitude(float v);
  // Only marks the transformation for preparation.
  void SetSourceSize(int width, int height);

  // Brings the derived values up to date (wrapping Longitude into (0, 2 pi]);
  // the mappings call it themselves.
  void PrepareTransform() const;

  // Source position of a target pixel; (-1, -1) outside the disc. Always true.
  bool ReverseTransform(double x, double y, double& sx, double& sy) const override;
  // Target position of a source position; NaN for a point on the far side.
  TFloatPoint Transform(double x, double y) const override;
  // The disc's bounding square, each edge rounded.
  TFloatRect GetTransformedBounds() const override;

  bool IsInSphere(float CartesianX, float CartesianY) const;
  // (longitude, latitude) of a target point, latitude = colatitude - pi/2;
  // (0, 0) outside the disc.
  TFloatPoint SphericalCoordinate(float CartesianX, float CartesianY) const;
  // Longitude X and colatitude Y to the target point; false (X and Y left
  // as they are) for a point on the far side.
  bool ScreenCoordinate(float& X, float& Y) const;

 private:
  void Changed() { FNeedsPrepare = true; }

  mutable float FMapWidth = 0, FMapHeight = 0, FSquareRay = 1;
  float FCenterY = 0, FCenterX = 0, FRay = 1;
  mutable float FLongitude = 0;
  float FLattitude = 0;
  mutable float FLattitudeSin = 0, FLattitudeCos = 1, FLattitudeSinInvRay = 0, FLattitudeCosInvRay = 1;
  mutable float FSrcRectTop = 0, FSrcRectLeft = 0;
  mutable bool FNeedsPrepare = true;
  mutable TFloatRect FPreparedRect;
};

// ---------------------------------------------------------------- the dialog's model

class TSphereTool {
 public:
  // The view's visible size in pixels and the radius box's value.
  TSphereTool(int viewportWidth = 400, int viewportHeight = 300, int radius = 100);
  TSphereTool(const TSphereTool&) = delete;
  TSphereTool& operator=(const TSphereTool&) = delete;

  // The image; a draft resampler until an image brings its own.
  TBitmap32 Src;
  void SetSource(const TBitmap32& image) { Src.Assign(image); }

  TSphereTransformation ST;
  TRegularRasterizer RasteriserRegular;
  TBoxRasterizer RasterizerBoxed;
  TRasterizer* Rasterizer = &RasteriserRegular;  // the one in use

  // The view's bitmap: the globe while editing, the result after OK.
  TBitmap32 View;
  int ViewportWidth, ViewportHeight;
  double Scale = 1.0;
  void ZoomIn() { Scale *= 1.08; }
  void ZoomOut() { Scale /= 1.08; }
  void ZoomOneToOne() { Scale = 1.0; }

  bool FastPreview = false;  // "Fast Preview"
  bool isMouseDown = false;
  TPoint LastMousePos;
  // The view's cursor: 252, 253 while the button is down.
  int Cursor() const { return isMouseDown ? 253 : 252; }

  // Called first by DoTransform (the program answers pending input there).
  std::function<void()> ProcessMessages;

  // The source rectangle becomes the whole of Src.
  void GenTransform();
  // Sizes the view to the disc plus 30 pixels (at least the viewport),
  // centres the disc and renders the globe with the current rasterizer.
  void DoTransform();

  void MouseDown(int x, int y);
  // A drag across one radius turns the globe a quarter turn; with Shift the
  // globe stays but the view renders again. False when the button is up.
  bool MouseMove(int x, int y, bool shift);
  void MouseUp();

  // The radius box changed to `text`: above 1600 it is set back to 1600; a
  // number becomes the radius (values not above 0 are ignored by the
  // transformation), other text leaves it; the view renders. Returns the
  // box's text afterwards.
  std::string RadiusChanged(std::string_view text);
  // The box's text once `text` has been typed into it, before any render:
  // above 1600, 1600.
  static std::string RadiusText(std::string_view text);

  // OK: the view becomes the disc on a transparent square of Round(2 Ray +
  // 10) pixels with a soft edge, in blend draw mode (outside the disc the
  // pixels are transparent grey, so the edge blur mixes toward grey).
  void ApplyResult();
};

// Each channel of every pixel becomes the mean (integer division by 9) of
// the 3 x 3 window from the pixel right and down, clamped to the last column
// and row.
void Mean3x3(TBitmap32& bmp);

}  // namespace qtx
