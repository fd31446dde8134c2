/*
 * Keeps five channel curves and turns them into a graph, two colour ramps and a mapped picture.
 * Control points feed CalculateCurve, which fills a channel's 256-entry table segment by segment;
 * CurvesLutSetup then chains those tables into lookup tables that are applied to the tool's own
 * copy of the source, so each mapping starts afresh. Drawing and mapping read the tables in
 * f_curves, so code that changes the points of a smooth channel must call CalculateCurve before
 * redrawing. The file routines store the same record and check its size, magic, types and points
 * before replacing anything.
 */
#include "tools/curves_tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "effects/effect_services.h"
#include "ini/ini_file.h"
#include "numerics/numerics.h"

namespace qtx {


// ---------------------------------------------------------------- curve routines

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kCurvesChannels; }
bool ValidSlot(int s) { return s >= 0 && s < kCurvesSlots; }

}  // namespace

void ResetCurveChannel(TCurves& Curves, int Channel) {
  if (!ValidChannel(Channel)) return;
  const auto c = static_cast<size_t>(Channel);
  // The diagonal is written directly because CalculateCurve does nothing for a free channel, and
  // this reset has to work for both types.
  for (int i = 0; i < 256; ++i) Curves.curve[c][static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  for (auto& slot : Curves.points[c]) slot = {-1, -1};
  Curves.points[c][0] = {0, 0};
  Curves.points[c][16] = {255, 255};
}

void InitCurves(TCurves& Curves) {
  for (int c = 0; c < kCurvesChannels; ++c) {
    Curves.curve_type[static_cast<size_t>(c)] = 0;
    ResetCurveChannel(Curves, c);
  }
}

// Multiplying the basis by the four points gives the cubic's coefficients for x and y, and the
// deltas matrix turns these into a start value and three differences, so each step needs additions
// only. An invalid channel or slot draws nothing. The slots passed in must be in use, as an empty
// one would bring in its x of -1.
void PlotCurveSegment(TCurves& Curves, int Channel, int P1, int P2, int P3, int P4) {
  if (!ValidChannel(Channel) || !ValidSlot(P1) || !ValidSlot(P2) || !ValidSlot(P3) || !ValidSlot(P4)) return;
  const auto& pts = Curves.points[static_cast<size_t>(Channel)];
  auto& curve = Curves.curve[static_cast<size_t>(Channel)];

  double geometry[4][4] = {};
  const int slots[4] = {P1, P2, P3, P4};
  for (int k = 0; k < 4; ++k) {
    geometry[k][0] = pts[static_cast<size_t>(slots[k])][0];
    geometry[k][1] = pts[static_cast<size_t>(slots[k])][1];
  }
  // At t = 0 the last row alone counts and gives P2; at t = 1 the columns add up to 0, 0, 1, 0 and
  // give P3, so neighbouring segments meet at their shared point.
  static const double basis[4][4] = {
      {-0.5, 1.5, -1.5, 0.5}, {1.0, -2.5, 2.0, -0.5}, {-0.5, 0.0, 0.5, 0.0}, {0.0, 1.0, 0.0, 0.0}};
  // This step times the 1000 rounds of the loop below must equal 1, or the segment would end short
  // of P3 or run past it.
  const double d = 0.001;
  const double d2 = d * d;
  const double d3 = d * d * d;
  const double deltas[4][4] = {
      {0, 0, 0, 1}, {d3, d2, d, 0}, {6 * d3, 2 * d2, 0, 0}, {6 * d3, 0, 0, 0}};

  // Row-by-column products, each sum taken from k = 0 up.
  auto multiply = [](const double a[4][4], const double b[4][4], double out[4][4]) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double s = 0.0;
        for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
        out[i][j] = s;
      }
  };
  double tmp[4][4], r[4][4];
  multiply(basis, geometry, tmp);
  multiply(deltas, tmp, r);

  double x = r[0][0], dx = r[1][0], dx2 = r[2][0], dx3 = r[3][0];
  double y = r[0][1], dy = r[1][1], dy2 = r[2][1], dy3 = r[3][1];

  int lastx = ClampRound(static_cast<double>(Round(x)), 0, 255);
  int lasty = ClampRound(static_cast<double>(Round(y)), 0, 255);
  curve[static_cast<size_t>(lastx)] = static_cast<uint8_t>(lasty);
  for (int step = 0; step < 1000; ++step) {
    x += dx;
    dx += dx2;
    dx2 += dx3;
    y += dy;
    dy += dy2;
    dy2 += dy3;
    const int newx = ClampRoundToByte(static_cast<double>(Round(x)));
    const int newy = ClampRoundToByte(static_cast<double>(Round(y)));
    if (newx != lastx || newy != lasty) curve[static_cast<size_t>(newx)] = static_cast<uint8_t>(newy);
    lastx = newx;
    lasty = newy;
  }
}

void CalculateCurve(TCurves& Curves, int Channel) {
  if (!ValidChannel(Channel)) return;
  const auto c = static_cast<size_t>(Channel);
  if (Curves.curve_type[c] != 0) return;
  auto& curve = Curves.curve[c];
  const auto& pts = Curves.points[c];

  // The used slots in slot order. A slot whose x lies outside the curve
  // (only a damaged record holds one) counts as empty.
  int s[kCurvesSlots];
  int n = 0;
  for (int slot = 0; slot < kCurvesSlots; ++slot) {
    const int x = pts[static_cast<size_t>(slot)][0];
    if (x >= 0 && x <= 255) s[n++] = slot;
  }
  auto X = [&](int slot) { return pts[static_cast<size_t>(slot)][0]; };
  auto Y = [&](int slot) { return static_cast<uint8_t>(pts[static_cast<size_t>(slot)][1]); };  // low byte
  // The table runs flat outside the outermost points, so a single point gives a constant curve.
  // With no used slot at all the table stays as it was.
  if (n > 0) {
    for (int i = 0; i < X(s[0]); ++i) curve[static_cast<size_t>(i)] = Y(s[0]);
    for (int i = X(s[n - 1]); i <= 255; ++i) curve[static_cast<size_t>(i)] = Y(s[n - 1]);
  }
  for (int i = 0; i + 1 < n; ++i) {
    // An end point serves as its own outer neighbour: after a reset the used slots are 0 and 16,
    // and the one segment is plotted with 0, 0, 16, 16.
    const int p1 = i == 0 ? s[0] : s[i - 1];
    const int p4 = i == n - 2 ? s[n - 1] : s[i + 2];
    PlotCurveSegment(Curves, Channel, p1, s[i], s[i + 1], p4);
  }
  // Rounding or a neighbouring segment's overshoot may have written over a control point's column,
  // so the exact values are put back last.
  for (int i = 0; i < n; ++i) curve[static_cast<size_t>(X(s[i]))] = Y(s[i]);
}

double CurvesLutFunc(const TCurves& Curves, int NChannels, int Channel, double Value) {
  const int n = NChannels, ch = Channel;
  double v = Value;
  // With three tables, table 2 starts at curve 3, and the step of ch + 1 takes it to the value
  // curve 0 and then to -3, which ends the loop. With one or two tables the walk starts at ch, and
  // a single step ends it.
  int j = n > 2 ? ch + 1 : ch;
  while (j >= 0) {
    // With four tables the last one passes curve 4 and stops here, so the value curve does not
    // touch it.
    if (j == 0 && (n == 2 || n == 4) && ch == n - 1) break;
    if (j >= kCurvesChannels) break;
    const auto& curve = Curves.curve[static_cast<size_t>(j)];
    if (v < 0) {
      v = curve[0] / 255.0;
    } else if (v >= 1) {
      v = curve[255] / 255.0;
    } else {
      // v * 255 stays below 255 for v below 1; the bound guards a NaN too.
      const int i = static_cast<int>(std::clamp<int64_t>(Floor(v * 255), 0, 254));
      // Values between two entries are blended: v = 0.5 lies at 127.5, so entries 127 and 128
      // count half each.
      const double f = v * 255 - i;
      v = ((1 - f) * curve[static_cast<size_t>(i)] + f * curve[static_cast<size_t>(i) + 1]) / 255;
    }
    j -= ch + 1;
  }
  return v;
}

bool CurveIsIdentity(const TCurves& Curves, int Channel) {
  if (!ValidChannel(Channel)) return true;
  const auto& curve = Curves.curve[static_cast<size_t>(Channel)];
  for (int i = 0; i < 256; ++i)
    if (curve[static_cast<size_t>(i)] != i) return false;
  return true;
}

// ---------------------------------------------------------------- DrawArc

void DrawArc(TBitmap32& Canvas, bool Filled, int X, int Y, int Width, int Height, int Angle1, int Angle2,
             TColor32 Pen, TColor32 Brush) {
  if (Width <= 0 || Height <= 0) return;
  const double cx = X + Width / 2.0, cy = Y + Height / 2.0;
  const double rx = Width / 2.0, ry = Height / 2.0;
  const bool whole = Angle2 >= 23040;
  // The rays through the start and end points, as angles counter-clockwise
  // from three o'clock (screen y grows downward).
  double from = 0, to = 0;
  if (!whole) {
    const double pi = 3.14159265358979323846;
    const double r1 = Angle1 / 64.0 * pi / 180.0;
    const double r2 = (Angle1 + Angle2) / 64.0 * pi / 180.0;
    // The points lie at twice the ellipse's radii, where rounding to whole pixels turns the ray
    // less than it would on the outline.
    auto point = [&](double r) {
      return TFloatPoint{static_cast<double>(Round(cx + Width * std::cos(r))),
                         static_cast<double>(Round(cy - Height * std::sin(r)))};
    };
    TFloatPoint a = point(r1), b = point(r2);
    // A negative extent runs clockwise; with the ends swapped the sweep can be measured
    // counter-clockwise from a to b.
    if (Angle2 <= 0) std::swap(a, b);
    from = std::atan2(-(a.Y - cy), a.X - cx);
    to = std::atan2(-(b.Y - cy), b.X - cx);
  }
  auto inAngle = [&](double px, double py) {
    if (whole) return true;
    const double twoPi = 2 * 3.14159265358979323846;
    const double t = std::atan2(-(py - cy), px - cx);
    // Adding a full turn keeps fmod from giving a negative span: from 170 to -170 degrees is -340
    // + 360 = 20. Ends that fall together count as a full turn.
    double span = std::fmod(to - from + twoPi, twoPi);
    if (span == 0) span = twoPi;
    return std::fmod(t - from + twoPi, twoPi) <= span;
  };
  // A pixel belongs to the ellipse when its centre does: in a 6 x 6 box the corner pixel gives
  // 0.69 + 0.69 and is out, while the one beside it gives 0.25 + 0.69 and is in.
  auto inside = [&](int px, int py) {
    if (px < X || py < Y || px >= X + Width || py >= Y + Height) return false;
    const double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  for (int py = Y; py < Y + Height; ++py)
    for (int px = X; px < X + Width; ++px) {
      if (!inside(px, py) || !inAngle(px + 0.5, py + 0.5)) continue;
      // This test ignores the angles, so Pen follows the curved outline, and the straight sides of
      // a filled pie get Brush.
      const bool edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
      if (edge)
        Canvas.SetPixelS(px, py, Pen);
      else if (Filled)
        Canvas.SetPixelS(px, py, Brush);
    }
  Canvas.Changed();
}

// ---------------------------------------------------------------- curves files

namespace {

const char kMagic[4] = {'Q', 'T', 'X', 'C'};

void PutInt(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

// Does not check the length: the caller must make sure that four bytes remain at pos, which is
// moved past them.
int32_t GetInt(const std::vector<uint8_t>& in, size_t& pos) {
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(in[pos + static_cast<size_t>(k)]) << (8 * k);
  pos += 4;
  return static_cast<int32_t>(u);
}

}  // namespace

std::vector<uint8_t> CurvesFileBytes(const TCurves& Curves) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.reserve(kCurvesFileSize);
  for (int32_t t : Curves.curve_type) PutInt(out, t);
  for (const auto& channel : Curves.points)
    for (const auto& slot : channel) {
      PutInt(out, slot[0]);
      PutInt(out, slot[1]);
    }
  for (const auto& curve : Curves.curve) out.insert(out.end(), curve.begin(), curve.end());
  return out;
}

bool CurvesFromFileBytes(const std::vector<uint8_t>& Bytes, TCurves& Curves) {
  // One size check covers all the reads below: 4 + 5 * 4 + 5 * 17 * 8 + 5 * 256 = 1984. It also
  // has to come before memcmp, which reads four bytes.
  if (Bytes.size() != static_cast<size_t>(kCurvesFileSize) || std::memcmp(Bytes.data(), kMagic, 4) != 0) return false;
  // Everything goes into a local record first, so a refusal halfway leaves the caller's curves
  // whole.
  TCurves read;
  size_t pos = 4;
  for (auto& t : read.curve_type) {
    t = GetInt(Bytes, pos);
    if (t != 0 && t != 1) return false;
  }
  for (auto& channel : read.points)
    for (auto& slot : channel) {
      slot[0] = GetInt(Bytes, pos);
      slot[1] = GetInt(Bytes, pos);
      // An empty slot may keep the y it held before it was emptied.
      const bool ok = slot[0] == -1 ? slot[1] >= -1 && slot[1] <= 255
                                    : slot[0] >= 0 && slot[0] <= 255 && slot[1] >= 0 && slot[1] <= 255;
      if (!ok) return false;
    }
  for (auto& curve : read.curve) {
    std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(pos), 256, curve.begin());
    pos += 256;
  }
  Curves = read;
  return true;
}

bool SaveCurvesFile(const std::string& FileName, const TCurves& Curves) {
  const std::vector<uint8_t> bytes = CurvesFileBytes(Curves);
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only at that point still shows in the stream
  // state returned next.
  out.close();
  return static_cast<bool>(out);
}

bool LoadCurvesFile(const std::string& FileName, TCurves& Curves) {
  // One byte more than a curves file is enough to tell a longer file.
  const std::string read = ReadFileHead(FileName, static_cast<size_t>(kCurvesFileSize) + 1);
  if (read.empty()) return false;
  const std::vector<uint8_t> bytes(read.begin(), read.end());
  return CurvesFromFileBytes(bytes, Curves);
}

// ---------------------------------------------------------------- TQTXCurvesTool32

TQTXCurvesTool32::TQTXCurvesTool32(const TBitmap32& a_Source) {
  f_SourceBmp.Assign(a_Source);
  f_XRange.SetSize(256, 12);
  f_YRange.SetSize(12, 256);
  InitCurves(f_curves);
  ShowHistogram();
}

void TQTXCurvesTool32::ShowHistogram() {
  // Only the channel drawn is counted, once: the source copy never changes.
  if (f_channel >= 0 && f_channel <= 3 && !(f_counted & (1u << f_channel))) {
    f_hist.CountChannel(f_SourceBmp, f_channel);
    // One bit for each channel: channel 2 sets 4, and coming back to it skips the count. Channel 4
    // is not counted here.
    f_counted |= 1u << f_channel;
  }
  f_hist.QTX_histogram_view_expose(f_channel);
}

int TQTXCurvesTool32::Channel() const { return std::clamp(f_channel, 0, kCurvesChannels - 1); }

void TQTXCurvesTool32::set_prty_Channel(int Value) {
  if (Value == f_channel) return;
  f_channel = Value;
  ShowHistogram();
}

void TQTXCurvesTool32::set_prty_Scale(TCurvesHistogramScale Value) {
  if (Value == f_Scale) return;
  f_Scale = Value;
  f_hist.f_scale = Value;
  ShowHistogram();
}

void TQTXCurvesTool32::SetCurveType(int Value) {
  if (Value == f_CurveType) return;
  f_CurveType = Value;
  const int c = Channel();
  auto& type = f_curves.curve_type[static_cast<size_t>(c)];
  if (type == Value) return;
  type = Value;
  if (Value != 0) return;
  auto& pts = f_curves.points[static_cast<size_t>(c)];
  const auto& curve = f_curves.curve[static_cast<size_t>(c)];
  // The points are sampled 32 apart, with 256 held to 255: x = 64 goes into slot 4, the same slot
  // that (x + 8) / 16 gives in the dialog.
  for (int i = 0; i <= 8; ++i) {
    const int x = ClampToByte(i * 32);
    pts[static_cast<size_t>(2 * i)] = {x, curve[static_cast<size_t>(x)]};
  }
  CalculateCurve(f_curves, c);
}

void TQTXCurvesTool32::Curves_Current_Channel_Reset() {
  f_grab_point = -1;
  ResetCurveChannel(f_curves, Channel());
}

void TQTXCurvesTool32::Curves_All_Channel_Reset() {
  f_grab_point = -1;
  for (int c = 0; c < kCurvesChannels; ++c) ResetCurveChannel(f_curves, c);
}

void TQTXCurvesTool32::CurvesLutSetup(int N) {
  const int n = std::max(N, 0);
  f_lut.luts.assign(static_cast<size_t>(n), {});
  f_lut.nchannels = n;
  for (int c = 0; c < n; ++c) {
    auto& table = f_lut.luts[static_cast<size_t>(c)];
    // The curves this table passes through, as CurvesLutFunc visits them.
    bool identity = true;
    // Must follow the same path as CurvesLutFunc, or a table could wrongly be taken for the
    // identity. A j beyond the last channel counts as identity, in step with the early stop there.
    for (int j = n > 2 ? c + 1 : c; j >= 0; j -= c + 1) {
      if (j == 0 && (n == 2 || n == 4) && c == n - 1) break;
      if (!CurveIsIdentity(f_curves, j)) identity = false;
      if (j >= kCurvesChannels) break;
    }
    // The shortcut keeps untouched values exact: the formula would put 100 at about 100.5, halfway
    // between two results.
    for (int i = 0; i < 256; ++i) {
      table[static_cast<size_t>(i)] =
          identity ? static_cast<uint8_t>(i)
                   : static_cast<uint8_t>(ClampRound(
                         static_cast<double>(Round(CurvesLutFunc(f_curves, n, c, i / 255.0) * 255 + 0.5)), 0, 255));
    }
  }
}

void TQTXCurvesTool32::QTX_curves_tool_map(TBitmap32& a_dest) {
  CurvesLutSetup(3);
  ApplyLut(f_lut, f_SourceBmp, a_dest);
}

void TQTXCurvesTool32::DrawCurvesGraph(TBitmap32& Bitmap) const {
  const int a = Bitmap.Width() - 6, b = Bitmap.Height() - 6;
  if (a <= 0 || b <= 0) return;
  const TColor32 grid = 0xFF7F7F7Fu, ink = 0xFF000000u;
  for (int i = 1; i <= 3; ++i) {
    const int gy = i * (b / 4) + 3, gx = i * (a / 4) + 3;
    Bitmap.LineS(3, gy, a + 2, gy, grid, false);
    Bitmap.LineS(gx, 3, gx, b + 2, grid, false);
  }
  Bitmap.FrameRectS(3, 3, a + 3, b + 3, grid);

  const int c = Channel();
  const auto& curve = f_curves.curve[static_cast<size_t>(c)];
  auto px = [&](int k) { return static_cast<int>(Round(k * a / 256.0)) + 3; };
  auto py = [&](int k) { return static_cast<int>(Round((255 - curve[static_cast<size_t>(k)]) * b / 256.0)) + 3; };
  for (int k = 0; k < 255; ++k) Bitmap.LineS(px(k), py(k), px(k + 1), py(k + 1), ink, false);

  if (f_curves.curve_type[static_cast<size_t>(c)] != 0) return;
  for (const auto& slot : f_curves.points[static_cast<size_t>(c)]) {
    if (slot[0] < 0) continue;
    // The box starts without the margin of 3 that the curve adds, so that a 6-pixel dot is centred
    // on its point.
    DrawArc(Bitmap, true, static_cast<int>(Round(slot[0] * a / 256.0)),
            static_cast<int>(Round((255 - slot[1]) * b / 256.0)), 6, 6, 0, 23040);
  }
}

void TQTXCurvesTool32::curves_update(unsigned a_update, TBitmap32* a_graph, TBitmap32* a_xrange,
                                     TBitmap32* a_yrange) {
  if ((a_update & kUpdateGraph) && a_graph) {
    a_graph->Draw(0, 0, f_hist.f_HistogramMap);
    DrawCurvesGraph(*a_graph);
  }
  if (a_update & kUpdateXRange) {
    const auto& k = f_curves.curve;
    // The value channel shows its one curve in all three colours; the other channels, alpha
    // included, show the red, green and blue curves together.
    if (f_channel == 0)
      f_colorbar.QTX_color_bar_set_buffers(k[0], k[0], k[0]);
    else
      f_colorbar.QTX_color_bar_set_buffers(k[1], k[2], k[3]);
    // Both ramps share one colour bar, so its orientation is set before each drawing.
    f_colorbar.f_orientation = GTK_ORIENTATION_HORIZONTAL;
    f_colorbar.QTX_color_bar_expose(f_XRange);
    if (a_xrange) a_xrange->Draw(0, 0, f_XRange);
  }
  if (a_update & kUpdateYRange) {
    f_colorbar.set_prty_Channel(f_channel);
    f_colorbar.f_orientation = GTK_ORIENTATION_VERTICAL;
    f_colorbar.QTX_color_bar_expose(f_YRange);
    if (a_yrange) a_yrange->Draw(0, 0, f_YRange);
  }
}

}  // namespace qtx
