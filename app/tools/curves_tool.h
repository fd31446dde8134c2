// The curves adjustment: five channels (0 value, 1 red, 2 green, 3 blue,
// 4 alpha), each a 256-entry curve that is either computed from up to 17
// control points by a Catmull-Rom spline (smooth) or drawn by hand (free);
// the tool that draws the curve graph with its two colour ramps and maps a
// kept copy of its source bitmap through lookup tables built from the curves.
//
// The spline is evaluated by forward differences in double precision in a
// fixed order of operations, so that the tables come out the same byte for
// byte on every run and every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "effects/levels_tool.h"

namespace qtx {

inline constexpr int kCurvesChannels = 5;
inline constexpr int kCurvesSlots = 17;

// The curves of five channels; also the body of a curves file, so its layout
// is fixed: 1980 bytes, no gaps.
struct TCurves {
  // 0 smooth (computed from the points), 1 free (drawn by hand).
  std::array<int32_t, kCurvesChannels> curve_type;
  // points[c][slot] = {x, y}; a slot whose x is -1 is empty; x and y are
  // 0..255, y being the output value.
  std::array<std::array<std::array<int32_t, 2>, kCurvesSlots>, kCurvesChannels> points;
  // curve[c][i] is the output for input i.
  std::array<std::array<uint8_t, 256>, kCurvesChannels> curve;
};
static_assert(sizeof(TCurves) == 1980, "the curves record is stored byte for byte");

// The histogram and colour bar the curves tool owns: the levels engine's.
using TCurvesHistogram = TQTXHistogram32;
using TCurvesColorBar = TQTXColorBar32;
using TCurvesHistogramScale = TQTXHistogramScale;

// ---------------------------------------------------------------- the curve routines

// Every channel smooth and reset.
void InitCurves(TCurves& Curves);
// One channel reset: curve[c][i] = i, slot 0 = (0, 0), slot 16 = (255, 255),
// the others empty; its type stays. A channel outside 0..4 changes nothing.
void ResetCurveChannel(TCurves& Curves, int Channel);
// The curve of a smooth channel from its used slots, taken in slot order
// (never sorted by x); nothing for a free channel.
void CalculateCurve(TCurves& Curves, int Channel);
// One Catmull-Rom segment from slot P2 to slot P3 into the channel's curve,
// P1 and P4 being the neighbouring slots, by 1000 forward-difference steps.
void PlotCurveSegment(TCurves& Curves, int Channel, int P1, int P2, int P3, int P4);
// A value in 0..1 through the curves of table `Channel` of an image with
// `NChannels` tables: with three, colour channel ch passes the curve of
// channel ch + 1, then the value curve 0.
double CurvesLutFunc(const TCurves& Curves, int NChannels, int Channel, double Value);
// The curve of the channel maps every value to itself.
bool CurveIsIdentity(const TCurves& Curves, int Channel);

// An arc or, filled, a pie of the ellipse in (X, Y, X + Width, Y + Height);
// angles in 1/64 degree counter-clockwise from three o'clock, Angle2 the
// extent; a full turn draws the whole ellipse. Outline in `Pen`, inside in
// `Brush`.
void DrawArc(TBitmap32& Canvas, bool Filled, int X, int Y, int Width, int Height, int Angle1, int Angle2,
             TColor32 Pen = 0xFF000000u, TColor32 Brush = 0xFF000000u);

// ---------------------------------------------------------------- curves files

inline constexpr int kCurvesFileSize = 1984;  // "QTXC" and the record

// The file's bytes: the magic, then the record little-endian.
std::vector<uint8_t> CurvesFileBytes(const TCurves& Curves);
// The record from a file's bytes, checked before use: the size, the magic,
// the types (0 or 1) and the points (x -1 for an empty slot, else x and y in
// 0..255). False, and Curves unchanged, when anything is wrong.
bool CurvesFromFileBytes(const std::vector<uint8_t>& Bytes, TCurves& Curves);
// Writes or reads a curves file; false when the file cannot be written, or
// cannot be read or is refused (Curves then unchanged).
bool SaveCurvesFile(const std::string& FileName, const TCurves& Curves);
bool LoadCurvesFile(const std::string& FileName, TCurves& Curves);

// ---------------------------------------------------------------- the tool

class TQTXCurvesTool32 {
 public:
  // Copies a_Source, counts its histogram and draws it for channel 0; the
  // curves start reset and smooth. A channel's counts are taken when it is
  // first drawn.
  explicit TQTXCurvesTool32(const TBitmap32& a_Source);

  TQTXLut f_lut;
  bool f_color = true;
  int f_channel = 0;
  TCurvesHistogram f_hist;
  TCurvesColorBar f_colorbar;
  TBitmap32 f_XRange;  // 256 x 12, under the graph
  TBitmap32 f_YRange;  // 12 x 256, beside the graph
  TBitmap32 f_SourceBmp;
  TCurvesHistogramScale f_Scale = QTX_HISTOGRAM_SCALE_LINEAR;
  int f_CurveType = 0;
  TCurves f_curves;
  int f_grab_point = -1;
  int f_last = 0;
  int f_leftmost = -1;
  int f_rightmost = 256;
  unsigned f_counted = 0;  // bit c: channel c of f_hist counted

  // Bits of curves_update.
  static constexpr unsigned kUpdateXRange = 1, kUpdateYRange = 2, kUpdateGraph = 4;

  // Redraws the parts chosen by a_update into the given bitmaps (a null one
  // is left out): 4 the graph, 1 the horizontal ramp, 2 the vertical ramp.
  void curves_update(unsigned a_update, TBitmap32* a_graph, TBitmap32* a_xrange, TBitmap32* a_yrange);
  // Three tables from the curves, then the unchanged source copy through them.
  void QTX_curves_tool_map(TBitmap32& a_dest);
  void Curves_Current_Channel_Reset();
  void Curves_All_Channel_Reset();

  int prty_Channel() const { return f_channel; }
  // Another channel: its histogram is drawn.
  void set_prty_Channel(int Value);
  TCurvesHistogramScale prty_Scale() const { return f_Scale; }
  void set_prty_Scale(TCurvesHistogramScale Value);
  int prty_CurveType() const { return f_CurveType; }
  // The current channel becomes smooth (0) or free (1); becoming smooth takes
  // nine points from the current curve into the even slots.
  void SetCurveType(int Value);
  const TBitmap32& prty_SourceBmp() const { return f_SourceBmp; }

  // f_channel held to 0..4.
  int Channel() const;
  // Rebuilds f_lut with N tables. A table whose curves are all the identity
  // is the identity, so untouched curves leave every value as it is.
  void CurvesLutSetup(int N);
  void DrawCurvesGraph(TBitmap32& Bitmap) const;

 private:
  // Draws f_hist for f_channel, counting that channel first if it is not yet.
  void ShowHistogram();
};

}  // namespace qtx
