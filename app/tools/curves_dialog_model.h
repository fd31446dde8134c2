// What the "Curves" window does, without the window: the channel, the curve
// type and histogram buttons, the mouse on the 256 x 256 graph (pick, add,
// move and remove control points, or draw freehand), the resets, curves
// files, and the result shown in the document through the live-preview
// session. The window (TfrmQTXCurves) only forwards its controls here and
// shows the three bitmaps.
#pragma once

#include <memory>
#include <string>

#include "gr32/bitmap32.h"
#include "tools/curves_tool.h"
#include "document/tool_session.h"

namespace qtx {

class TCurvesDialogModel {
 public:
  explicit TCurvesDialogModel(IToolHost* host = nullptr);

  // The window's three images: the graph, the ramp under it, the ramp beside it.
  TBitmap32 Graph;
  TBitmap32 XRange;
  TBitmap32 YRange;

  // nullptr while the window is not shown.
  std::unique_ptr<TQTXCurvesTool32> f_QTXCurvesTool;
  // The mouse button is down on the graph.
  bool f_CurvesDrawing = false;

  // The controls' state: the channel list's index (0 value .. 3 blue), the
  // smooth / free buttons and the logarithmic histogram button.
  int ChannelIndex = 0;
  bool SmoothDown = true;
  bool FreeDown = false;
  bool LogarithmicDown = false;

  // The cursor over the graph: its own cross, or the four-way sizing cursor
  // where a click would add a point.
  enum class TGraphCursor { Cross, SizeAll };
  TGraphCursor Cursor = TGraphCursor::Cross;
  // "X: %d" and "Y: %d" of the last mouse position (y from the top).
  std::string XCoordText, YCoordText;

  TToolSession& Session() { return *FSession; }
  TQTXCurvesTool32& Tool() { return *f_QTXCurvesTool; }

  // A fresh tool with reset curves on the target as it is now (an undo point
  // and a saved copy are taken); "Value", smooth, linear. False when there is
  // no document (the tool then works on an empty picture).
  bool FormShow();
  // OK keeps the preview in the document, Cancel puts the picture back; the
  // tool is freed.
  void FormClose(bool ok);

  // A position on the graph (W x H pixels) as curve coordinates, both held
  // to 0..255; y counts from the top (the output value is 255 - y).
  struct TCurvePoint {
    int x, y;
  };
  TCurvePoint GraphPosition(int X, int Y) const;
  // The used slot of the current channel nearest to x (the first on a tie);
  // (x + 8) div 16 when none lies within 8.
  int NearestSlot(int x) const;

  void img32GraphMouseDown(int X, int Y);
  void img32GraphMouseMove(int X, int Y);
  void img32GraphMouseUp();

  void ChangeCurvesChannel(int a_index);
  // After a click on one of the type buttons (the one now down).
  void ChangneCurvesType(bool a_smooth_down, bool a_free_down);
  void ChangeHistogramType(bool a_logarithmic);
  void btnCurvesResetAllChannelsClick();
  void btnCurveChannelRestClick();

  // The name a curves file is written to or read from: the chosen name with
  // the extension ".crv" in place of any other.
  static std::string CurvesFileName(const std::string& a_chosen);
  // Writes the curves; an error text for the user when that failed.
  std::string SaveCurvesFile(const std::string& a_chosen);
  // Reads curves (all five channels replace the current ones as stored) and
  // shows the result; an error text, the curves unchanged, when the file
  // cannot be read or is not a curves file.
  std::string LoadCurvesFile(const std::string& a_chosen);

  // The source mapped through the curves into the target.
  void ShowCurvesResult();

 private:
  void Update(unsigned a_update);
  int CurrentChannel() const;

  // Without a host of its own the session asks the program's host when it begins.
  std::unique_ptr<TToolSession> FSession;
};

}  // namespace qtx
