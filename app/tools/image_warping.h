// The image-warping window's working state without its window: a round
// brush pushes, magnifies, shrinks, twirls or petal-shapes the picture by
// editing a displacement map; the view is the source resampled through the
// map, so the source itself never changes. Brushes are precomputed per
// change of size, tool or settings; every dab is 16.16 fixed point.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"
#include "gr32/geometry.h"
#include "gr32/vector_map.h"

namespace qtx {

enum class TWarpTool { Warp, Zoom, Twirl, Flower };
enum TBrushToolMode { btmLeft = 0, btmRight = 1 };

// Radial brush profile, d the distance from the centre in brush radii.
float PinchCurve(float d, float p);
float FeatherCurve(float d, float f);

class TGenericBrush {
 public:
  float Pressure() const { return FPressure; }
  float Pinch() const { return FPinch; }
  float Feather() const { return FFeather; }
  void SetPressure(float v);  // held to 0..1
  void SetPinch(float v);     // held to -1..1
  void SetFeather(float v);   // held to 0..1
  // Weight at (X, Y), both -1..1 across the brush square, 0..1.
  float Weight(float X, float Y) const;

 private:
  float FPressure = 1, FPinch = 0, FFeather = 0;
};

// The tool's parameter from the parameter slider (0..100): Zoom 1 - p / 100,
// Twirl p / 100, Flower Round(p / 100 x 16 + 1), Warp p / 100 (unused).
float WarpToolParam(TWarpTool tool, int paramBar);
// The tool's operator for a button on polar coordinates (Warp: none).
void ApplyWarpOperator(TWarpTool tool, TBrushToolMode mode, float q, float& r, float& theta);
// One button's brush: a square map whose cells hold the weighted
// displacement (Warp: the weight itself in both components).
void PrecalcBrush(TVectorMap& brush, TWarpTool tool, TBrushToolMode mode, float q, const TGenericBrush& weights);

// The mesh file: a header with the identifier, the map's size, then its
// vectors as single floats in pixels. A bad identifier (checked before more
// than the header is read), a missing file, a file longer than
// PictureFileLimit(memoryBudget) (refused before it is read), one shorter
// than its header announces or a map the memory cannot hold throws
// EMeshFileError with the user's message; the map is changed only when the
// whole file was read.
class EMeshFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
void LoadMeshFile(const std::filesystem::path& file, TVectorMap& map,
                  int64_t memoryBudget = kDefaultPictureMemoryBudget);
void SaveMeshFile(const std::filesystem::path& file, const TVectorMap& map);
// The name a mesh is saved under: ".msh" appended unless it already ends so
// (in any letter case).
std::filesystem::path MeshFileName(const std::filesystem::path& typed);

class TImageWarp {
 public:
  TImageWarp();
  TImageWarp(const TImageWarp&) = delete;  // Remapper reads this object's Map
  TImageWarp& operator=(const TImageWarp&) = delete;

  TBitmap32 Src;   // the unwarped source
  TBitmap32 View;  // the source through the map: the result
  TVectorMap Map;
  std::array<TVectorMap, 2> CurrentBrush;  // per button
  TVectorMap TempMap;
  TGenericBrush GenericBrush;
  TWarpTool Tool = TWarpTool::Warp;
  TBrushToolMode BrushMode = btmLeft;
  bool MouseDown = false;
  TPoint LastPos{0, 0};
  TFixedVector LastDelta;  // the smoothed warp movement, fixed point
  double RemapScale = 1;
  // Samples the source through Map, stretched over the view.
  TRemapTransformation Remapper{Map};
  int BrushSize = 100;
  int ParamBar = 20;

  // The window shows: the source taken (transparent outside), the view a
  // copy of it, the map sized to it and cleared, scale 1.
  void SetSource(const TBitmap32& source);
  // Both button brushes and the temporary map rebuilt for BrushSize, Tool,
  // ParamBar and GenericBrush.
  void UpdateBrush();
  // The two button brushes computed at their present size.
  void PrecalcCurrentBrush();
  // The tool's parameter from ParamBar (WarpToolParam).
  float GetParam() const { return WarpToolParam(Tool, ParamBar); }
  // "&Reset Mesh": every vector (0, 0), the view the source, scale 1.
  void ResetMesh();
  // The remap scale (the scale slider / 100) and the whole view rendered again.
  void SetRemapScale(double scale);
  // Renders the source through the map into a rectangle of the view (the
  // whole view when empty), cleared to transparent black first.
  void Render(const TRect& rect = TRect{});
  // One dab with the brush's top-left corner at Pos (image pixels).
  void DrawMappedBrush(TPoint Pos);

  // Mouse on the view in image pixels; `button` is the held button or -1.
  void MouseDownAt(TPoint image, int button);
  void MouseMoveAt(TPoint image, int button);
  void MouseUp() { MouseDown = false; }
  // The repeat timer: the tool keeps working at rest while a button is held.
  void TimerTick();
  // The brush's top-left corner for a pointer at `image`.
  TPoint BrushPos(TPoint image) const;
};

}  // namespace qtx
