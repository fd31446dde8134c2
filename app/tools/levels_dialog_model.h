// The levels window without its widgets: the bound document, the levels
// tool over the document's original picture, the histogram, the two bars
// with their colour ramps and slider marks, the mouse mapping of the bars,
// the live preview and the end of the work (OK, Cancel, close).
//
// Binding records one undo point of the document and keeps the original of
// its target bitmap (the selected bitmap layer's, else the background);
// every mapping starts from that original, and the result goes into the
// bound document (while Preview is on, at once; otherwise on OK). OK keeps
// the result, Cancel puts the original back, and so does closing the window
// any other way. One Undo takes the whole use back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "gr32/bitmap32.h"
#include "effects/levels_tool.h"
#include "document/tool_session.h"

namespace qtx {

class TDocument;

// The parts levels_update refreshes.
enum : int {
  luLowInput = 1,
  luGamma = 2,
  luHighInput = 4,
  luLowOutput = 8,
  luHighOutput = 16,
  luInputBar = 32,
  luOutputBar = 64,
  luInputMarks = 128,
  luOutputMarks = 256,
  luAll = 4095,
  luInput = luInputBar | luInputMarks,  // after every input change
  luOutput = luOutputMarks,             // after every output change
};

class TLevelsDialogModel {
 public:
  explicit TLevelsDialogModel(IToolHost* host = nullptr);
  ~TLevelsDialogModel();
  TLevelsDialogModel(const TLevelsDialogModel&) = delete;
  TLevelsDialogModel& operator=(const TLevelsDialogModel&) = delete;

  // --- binding ---
  // Binds to the host's active document (or the given one): an undo point
  // there and the original of its target. False without a document. An
  // earlier binding is closed first (as by the window's frame).
  bool Bind();
  bool Bind(TDocument& doc);
  TDocument* Document() const { return FSession.Document(); }
  // The picture the levels start from.
  const TBitmap32& f_OriginalBitmap() const { return FSession.Saved(); }
  // The pickers read image coordinates of the background: offered only when
  // no bitmap layer is selected.
  bool PickersOffered() const;

  // --- settings the window gives ---
  // The widths of the two bars' bitmaps (the colour ramps are 6 narrower).
  int InputBarWidth = 262;
  int OutputBarWidth = 262;
  // The colour behind the bars.
  TColor32 ButtonFace = 0xFFF0F0F0u;
  TQTXHistogramScale HistogramScale = QTX_HISTOGRAM_SCALE_LINEAR;
  bool Preview = true;

  // --- the work ---
  // The window shows: the rest of the program is locked until FormClose.
  void FormShow();
  // A new tool, colour bar and histogram on the original (channel 0, no
  // picker, neutral levels), the bars sized and everything drawn.
  void Init();
  bool HasTool() const { return f_LevelsTool != nullptr; }
  // Transfer tables recalculated and the parts of the mask redrawn (bars,
  // marks; the window refreshes its number boxes for the other bits).
  // Nothing without a tool.
  void levels_update(int a_update);
  // The original mapped through the levels into f_ProcessedBmp; with
  // Preview on, shown in the document.
  void ExecuteQTXLevels();
  // f_ProcessedBmp into the bound document's target (when still open), the
  // document repaints, the progress bar completes.
  void ShowLevelsResult();
  // Automatic levels from the histogram, everything redrawn, mapped.
  void btnAutoAdjustmentClick();
  // A colour picked in the document with the active picker: the tool adapts,
  // everything is redrawn and mapped. Nothing without an active picker.
  void LevelsColorPicked(TColor32 color);
  // The document window's picker click at image coordinates (x, y): the
  // colour of the original there (opaque). True when a picker is active
  // (the click belongs to the levels then, also outside the picture).
  bool PickAt(int x, int y);
  // A document window became active: when it is the levels' own document,
  // recalculated and mapped again; another document is left in front.
  void DocumentActivated();

  // --- controls ---
  int Channel() const { return f_LevelsTool ? f_LevelsTool->f_channel : 0; }
  void ChangeLevelsChannel(int channel);
  void ChangeHistogramType(TQTXHistogramScale scale);
  void ResetChannel();
  void ResetLevelsTool();
  // The armed picker (lapNone: none); the document shows the picker cursor
  // while one is armed.
  void ChangeActivePicker(TLevelsActivePicker picker);
  TLevelsActivePicker ActivePicker() const { return f_LevelsTool ? f_LevelsTool->f_active_picker : lapNone; }
  // The number boxes: a level of the current channel, redrawn (not mapped).
  void SetLowInput(int v);
  void SetHighInput(int v);
  void SetLowOutput(int v);
  void SetHighOutput(int v);
  // The gamma box's position 1..100: gamma (position - 10) / 10 + 1.
  void SetGammaPosition(int position);
  // A gamma typed into the gamma box: taken when it lies in the range of
  // the arrows (0.1 to 10), else false and nothing changes.
  bool SetGammaText(const std::string& text);
  // The gamma box's position for the current gamma (held to 1..100) and
  // the gamma's text ("%-2.2f").
  int GammaPosition() const;
  std::string GammaText() const;

  // --- mouse on the bars (x in bar pixels) ---
  void InputBarMouseDown(int X);
  void InputBarMouseMove(int X);
  void InputBarMouseUp();
  void OutputBarMouseDown(int X);
  void OutputBarMouseMove(int X);
  void OutputBarMouseUp();
  void MoveInputSlider(int X);
  void MoveOutputSlider(int X);

  // --- levels files ---
  // The chosen name with the extension ".lve"; false with the message to
  // show when the file is refused (the levels stay as they were).
  bool LoadLevelsFile(const std::filesystem::path& chosen, std::string& error);
  bool SaveLevelsFile(const std::filesystem::path& chosen, std::string& error);

  // --- the end ---
  // OK: the result stays (put into the document now when Preview is off),
  // the layer palette refreshes, the window's work ends.
  void Commit();
  // Cancel: the original goes back into the document, the work ends.
  void Cancel();
  // The window closes: after neither OK nor Cancel, as Cancel; the tool,
  // colour bar and histogram go, the document's cursor and the program come
  // back.
  void FormClose();

  // --- what the window shows ---
  std::unique_ptr<TQTXLevelsTool32> f_LevelsTool;
  std::unique_ptr<TQTXColorBar32> f_ColorBar;
  std::unique_ptr<TQTXHistogram32> f_Histogram;
  TBitmap32 f_ProcessedBmp;
  TBitmap32 f_InputColorBarBmp;
  TBitmap32 f_OutputColorBarBmp;
  // The bitmaps of the two bars: 20 rows, the colour ramp in rows 0..11, the
  // slider marks below.
  TBitmap32 InputBar;
  TBitmap32 OutputBar;
  bool f_Drawing = false;

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  bool DocumentOpen() const;
  void SetLevel(int32_t& level, int v, int update);
  void ExposeHistogram();

  IToolHost* FHost = nullptr;
  std::unique_ptr<TToolSession> FSessionHolder;
  TToolSession& FSession;
  bool FLocked = false;
};

}  // namespace qtx
