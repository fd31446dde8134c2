/*
 * Turns the actions of a curves window into edits of one TQTXCurvesTool32 and shows the outcome in
 * the document. FormShow opens the session and builds the tool on the saved picture; FormClose
 * settles the session and frees the tool, after which the editing methods return early. A mouse
 * press picks or adds a point, or starts a freehand stroke; moves edit the curve and redraw the
 * graph; the picture itself is mapped on release, not during the drag. Press, move and release
 * share the held position in f_grab_point, so they depend on that order.
 */
#include "tools/curves_dialog_model.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "effects/effect_services.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

constexpr unsigned kGraphAndXRange = TQTXCurvesTool32::kUpdateGraph | TQTXCurvesTool32::kUpdateXRange;
constexpr unsigned kEverything = kGraphAndXRange | TQTXCurvesTool32::kUpdateYRange;

std::string Formatted(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

TCurvesDialogModel::TCurvesDialogModel(IToolHost* host)
    : Graph(256, 256), XRange(256, 12), YRange(12, 256),
      FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

int TCurvesDialogModel::CurrentChannel() const { return f_QTXCurvesTool ? f_QTXCurvesTool->Channel() : 0; }

void TCurvesDialogModel::Update(unsigned a_update) {
  if (f_QTXCurvesTool) f_QTXCurvesTool->curves_update(a_update, &Graph, &XRange, &YRange);
}

bool TCurvesDialogModel::FormShow() {
  XCoordText.clear();
  YCoordText.clear();
  // Begin comes before the tool is built, because the tool copies the session's saved picture.
  const bool bound = FSession->Begin();
  f_QTXCurvesTool = std::make_unique<TQTXCurvesTool32>(bound ? FSession->Saved() : TBitmap32());
  f_CurvesDrawing = false;
  Cursor = TGraphCursor::Cross;
  ChannelIndex = 0;
  SmoothDown = true;
  FreeDown = false;
  LogarithmicDown = false;
  Update(kEverything);
  return bound;
}

void TCurvesDialogModel::FormClose(bool ok) {
  if (ok)
    FSession->Accept();
  else
    FSession->Reject();
  FSession->Close();
  f_QTXCurvesTool.reset();
  f_CurvesDrawing = false;
}

// A margin of 3 pixels on each side is left out before scaling: on a graph 256 wide, X = 3 gives
// 0, X = 53 gives 50 / 250 * 255 = 51 and X = 253 gives 255.
TCurvesDialogModel::TCurvePoint TCurvesDialogModel::GraphPosition(int X, int Y) const {
  const int W = Graph.Width(), H = Graph.Height();
  // A graph too small to hold a margin maps everything to 0.
  const double sx = W > 6 ? static_cast<double>(X - 3) / (W - 6) * 255 : 0.0;
  const double sy = H > 6 ? static_cast<double>(Y - 3) / (H - 6) * 255 : 0.0;
  return {ClampToByte(RoundInt32(sx)), ClampToByte(RoundInt32(sy))};
}

// For x in 0..255, (x + 8) / 16 stays within slots 0..16. With points at 0 and 255 only, a click
// at 100 is more than 8 from both and yields slot 6, which is empty, so the click adds a point
// there.
int TCurvesDialogModel::NearestSlot(int x) const {
  if (!f_QTXCurvesTool) return (x + 8) / 16;
  const auto& pts = f_QTXCurvesTool->f_curves.points[static_cast<size_t>(CurrentChannel())];
  int best = -1, distance = 0;
  for (int s = 0; s < kCurvesSlots; ++s) {
    const int sx = pts[static_cast<size_t>(s)][0];
    if (sx == -1) continue;
    const int d = std::abs(x - sx);
    if (best < 0 || d < distance) {
      best = s;
      distance = d;
    }
  }
  if (best < 0 || distance > 8) best = (x + 8) / 16;
  return best;
}

void TCurvesDialogModel::img32GraphMouseDown(int X, int Y) {
  if (!f_QTXCurvesTool) return;
  TQTXCurvesTool32& tool = *f_QTXCurvesTool;
  const int c = tool.Channel();
  const TCurvePoint p = GraphPosition(X, Y);
  auto& pts = tool.f_curves.points[static_cast<size_t>(c)];
  if (tool.f_curves.curve_type[static_cast<size_t>(c)] == 0) {
    const int slot = NearestSlot(p.x);
    // The neighbours' x values become exclusive limits for the drag; -1 and 256 stand for no
    // neighbour and leave that side open to the edge.
    tool.f_leftmost = -1;
    for (int s = slot - 1; s >= 0; --s)
      if (pts[static_cast<size_t>(s)][0] != -1) {
        tool.f_leftmost = pts[static_cast<size_t>(s)][0];
        break;
      }
    tool.f_rightmost = 256;
    for (int s = slot + 1; s < kCurvesSlots; ++s)
      if (pts[static_cast<size_t>(s)][0] != -1) {
        tool.f_rightmost = pts[static_cast<size_t>(s)][0];
        break;
      }
    tool.f_grab_point = slot;
    // Picking and adding are the same write: a used slot jumps to the click, an empty one becomes
    // a point. y is turned over because it counts from the top: 55 is stored as 200.
    pts[static_cast<size_t>(slot)] = {p.x, 255 - p.y};
  } else {
    tool.f_curves.curve[static_cast<size_t>(c)][static_cast<size_t>(p.x)] = static_cast<uint8_t>(255 - p.y);
    // In a free channel f_grab_point holds the last x drawn rather than a slot, and f_last the
    // last y from the top, so that the next move can join up with it.
    tool.f_grab_point = p.x;
    tool.f_last = p.y;
  }
  CalculateCurve(tool.f_curves, c);
  Update(kGraphAndXRange);
  f_CurvesDrawing = true;
}

void TCurvesDialogModel::img32GraphMouseMove(int X, int Y) {
  const TCurvePoint p = GraphPosition(X, Y);
  XCoordText = Formatted("X: %d", p.x);
  YCoordText = Formatted("Y: %d", p.y);
  if (!f_QTXCurvesTool) return;
  TQTXCurvesTool32& tool = *f_QTXCurvesTool;
  const int c = tool.Channel();
  const bool smooth = tool.f_curves.curve_type[static_cast<size_t>(c)] == 0;
  auto& pts = tool.f_curves.points[static_cast<size_t>(c)];
  auto& curve = tool.f_curves.curve[static_cast<size_t>(c)];

  if (smooth && tool.f_grab_point == -1) {
    // Nothing held: the cursor says whether a click adds a point.
    const int slot = NearestSlot(p.x);
    Cursor = pts[static_cast<size_t>(slot)][0] == -1 ? TGraphCursor::SizeAll : TGraphCursor::Cross;
    return;
  }
  if (!f_CurvesDrawing) return;
  if (smooth) {
    Cursor = TGraphCursor::Cross;
    const int grabbed = tool.f_grab_point;
    if (grabbed >= 0 && grabbed < kCurvesSlots) {
      // The point leaves the curve while it is outside its neighbours.
      pts[static_cast<size_t>(grabbed)][0] = -1;
      // When the cursor passes a neighbour the point stays out, but f_grab_point is kept, so
      // moving back between the limits restores it; releasing outside leaves it removed.
      if (p.x > tool.f_leftmost && p.x < tool.f_rightmost) {
        const int slot = (p.x + 8) / 16;
        // A point can change slots while dragged: taken from slot 4 to x = 90 it goes to (90 + 8)
        // / 16 = slot 6 if that is empty, and otherwise keeps its slot with the new x. Its own
        // slot was emptied above, so that counts as free too.
        if (pts[static_cast<size_t>(slot)][0] == -1) tool.f_grab_point = slot;
        pts[static_cast<size_t>(tool.f_grab_point)] = {p.x, 255 - p.y};
      }
      CalculateCurve(tool.f_curves, c);
    }
  } else if (tool.f_grab_point != -1) {
    int x1 = p.x, y1 = p.y, x2 = tool.f_grab_point, y2 = tool.f_last;
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // Equal x values are handled apart, or the interpolation below would divide by zero.
    if (x1 == x2) {
      curve[static_cast<size_t>(p.x)] = static_cast<uint8_t>(255 - p.y);
    } else {
      // Columns between two mouse events are filled by a straight line, so a quick stroke leaves
      // no gaps: from (10, 100) to (14, 60), column 12 gets y = 80 and stores 175.
      for (int i = x1; i <= x2; ++i) {
        const double y = y1 + static_cast<double>(y2 - y1) * (i - x1) / (x2 - x1);
        curve[static_cast<size_t>(i)] = static_cast<uint8_t>(ClampToByte(RoundInt32(255 - y)));
      }
    }
    tool.f_grab_point = p.x;
    tool.f_last = p.y;
  }
  Update(kGraphAndXRange);
}

void TCurvesDialogModel::img32GraphMouseUp() {
  f_CurvesDrawing = false;
  Cursor = TGraphCursor::Cross;
  if (!f_QTXCurvesTool) return;
  f_QTXCurvesTool->f_grab_point = -1;
  ShowCurvesResult();
}

void TCurvesDialogModel::ChangeCurvesChannel(int a_index) {
  if (!f_QTXCurvesTool) return;
  ChannelIndex = a_index;
  f_QTXCurvesTool->set_prty_Channel(a_index);
  const bool free = f_QTXCurvesTool->f_curves.curve_type[static_cast<size_t>(CurrentChannel())] != 0;
  FreeDown = free;
  SmoothDown = !free;
  Update(kEverything);
}

void TCurvesDialogModel::ChangneCurvesType(bool a_smooth_down, bool a_free_down) {
  if (!f_QTXCurvesTool) return;
  SmoothDown = a_smooth_down;
  FreeDown = a_free_down && !a_smooth_down;
  const int chosen = a_smooth_down ? 0 : (a_free_down ? 1 : 0);
  // Setting the tool's type acts only on a change of its last chosen type:
  // passing through the other type makes the channel's type the chosen one.
  if (chosen == f_QTXCurvesTool->prty_CurveType()) f_QTXCurvesTool->SetCurveType(1 - chosen);
  f_QTXCurvesTool->SetCurveType(chosen);
  Update(kGraphAndXRange);
}

void TCurvesDialogModel::ChangeHistogramType(bool a_logarithmic) {
  LogarithmicDown = a_logarithmic;
  if (!f_QTXCurvesTool) return;
  f_QTXCurvesTool->set_prty_Scale(a_logarithmic ? QTX_HISTOGRAM_SCALE_LOGARITHMIC
                                                : QTX_HISTOGRAM_SCALE_LINEAR);
  Update(TQTXCurvesTool32::kUpdateGraph);
}

void TCurvesDialogModel::btnCurvesResetAllChannelsClick() {
  if (!f_QTXCurvesTool) return;
  // The reset below restores tables and points but keeps the types, so they are made smooth here.
  for (auto& type : f_QTXCurvesTool->f_curves.curve_type) type = 0;
  SmoothDown = true;
  FreeDown = false;
  f_QTXCurvesTool->Curves_All_Channel_Reset();
  Update(kGraphAndXRange);
  ShowCurvesResult();
}

void TCurvesDialogModel::btnCurveChannelRestClick() {
  if (!f_QTXCurvesTool) return;
  f_QTXCurvesTool->Curves_Current_Channel_Reset();
  Update(kGraphAndXRange);
  ShowCurvesResult();
}

std::string TCurvesDialogModel::CurvesFileName(const std::string& a_chosen) {
  std::filesystem::path path(a_chosen);
  // Only the last extension is replaced: "a.b.txt" becomes "a.b.crv", and "warm" becomes
  // "warm.crv".
  path.replace_extension(".crv");
  return path.string();
}

std::string TCurvesDialogModel::SaveCurvesFile(const std::string& a_chosen) {
  if (!f_QTXCurvesTool) return {};
  const std::string name = CurvesFileName(a_chosen);
  // The qtx:: is needed because this method hides the free function of the same name.
  if (!qtx::SaveCurvesFile(name, f_QTXCurvesTool->f_curves)) return "Error in writing file '" + name + "'.";
  return {};
}

std::string TCurvesDialogModel::LoadCurvesFile(const std::string& a_chosen) {
  if (!f_QTXCurvesTool) return {};
  const std::string name = CurvesFileName(a_chosen);
  if (!qtx::LoadCurvesFile(name, f_QTXCurvesTool->f_curves)) return "Error in reading file '" + name + "'.";
  // The stored curves are used as they are, not recomputed from the points.
  Update(kGraphAndXRange);
  ShowCurvesResult();
  // The file may have changed this channel's type, so choosing the channel again brings the smooth
  // and free buttons in line with it.
  ChangeCurvesChannel(ChannelIndex);
  return {};
}

// The tool maps from its own source copy and ignores the bitmap handed in first, so repeated
// previews do not pile up on each other.
void TCurvesDialogModel::ShowCurvesResult() {
  if (!f_QTXCurvesTool) return;
  // The target keeps its alpha: the mapping passes alpha through unchanged.
  FSession->Preview([this](const TBitmap32&, TBitmap32& target) { f_QTXCurvesTool->QTX_curves_tool_map(target); });
}

}  // namespace qtx
