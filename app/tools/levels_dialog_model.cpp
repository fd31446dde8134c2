/*
 * Turns input from bars, number boxes, pickers and files into levels settings, then into a mapped
 * picture. Settings live in f_LevelsTool; levels_update makes transfer tables and redrawn bars of
 * them, and ExecuteQTXLevels maps the original into f_ProcessedBmp, which ShowLevelsResult puts
 * into the document. Bind has to come before Init, because the tool and the histogram are built on
 * the picture the session saved. Between Init and FormClose the tool exists; outside that span
 * most entry points return at their null check. Commit and Cancel close the session before they
 * call FormClose, which would otherwise cancel.
 */
#include "tools/levels_dialog_model.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "document/document.h"
#include "numerics/number_text.h"
#include "tools/levels_file.h"

namespace qtx {

namespace {

// The gammas of the gamma box's arrows, positions 1 and 100.
constexpr double kGammaMin = 0.1;
// Both limits follow from the formula in SetGammaPosition: position 1 gives (1 - 10) / 10 + 1 =
// 0.1 and position 100 gives (100 - 10) / 10 + 1 = 10.
constexpr double kGammaMax = 10.0;

}  // namespace

// FSession is a reference into FSessionHolder, so the holder must stay declared before it in the
// class. Without a host, Host() falls back to ToolHost().
TLevelsDialogModel::TLevelsDialogModel(IToolHost* host)
    : FHost(host),
      FSessionHolder(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()),
      FSession(*FSessionHolder) {}

TLevelsDialogModel::~TLevelsDialogModel() {
  // Either state alone needs the cleanup: an active session still has to give the original back,
  // and a lock without a session still has to be released.
  if (FSession.Active() || FLocked) FormClose();
}

// ---------------------------------------------------------------- binding

bool TLevelsDialogModel::Bind() {
  TDocument* doc = Host().ActiveDocument();
  return doc && Bind(*doc);
}

bool TLevelsDialogModel::Bind(TDocument& doc) {
  if (FSession.Active()) {
    FSession.Accept();
    FSession.Close();
  }
  return FSession.Begin(doc);
}

// An active session does not tell whether its document is still open, so the host is asked as
// well.
bool TLevelsDialogModel::DocumentOpen() const {
  return FSession.Active() && Host().IsOpen(FSession.Document());
}

// Uses the bound document, else the active one. IsOpen is asked before the layer is looked up, so
// a document the host no longer has open is not dereferenced; in that case, and with no document
// at all, the answer is true.
bool TLevelsDialogModel::PickersOffered() const {
  TDocument* doc = FSession.Document();
  if (!doc) doc = Host().ActiveDocument();
  return !doc || !Host().IsOpen(doc) || doc->SelectedBitmapLayer() == nullptr;
}

// ---------------------------------------------------------------- the work

void TLevelsDialogModel::FormShow() {
  // The flag pairs one lock with one unlock: a second FormShow does not lock again, and FormClose
  // unlocks once.
  if (!FLocked) Host().LockForTool(true);
  FLocked = true;
}

void TLevelsDialogModel::Init() {
  InputBar.SetSize(InputBarWidth, 20);
  OutputBar.SetSize(OutputBarWidth, 20);
  // The ramp leaves 3 pixels free on either side of the bar. At the default width, 262 - 6 = 256
  // columns remain, one for each level 0..255.
  f_InputColorBarBmp.SetSize(InputBar.Width() - 6, 12);
  f_OutputColorBarBmp.SetSize(OutputBar.Width() - 6, 12);

  f_LevelsTool = std::make_unique<TQTXLevelsTool32>(f_OriginalBitmap());
  // levels_update checks only f_LevelsTool before it uses f_ColorBar, so the two must be created
  // and released together.
  f_ColorBar = std::make_unique<TQTXColorBar32>();
  f_Histogram = std::make_unique<TQTXHistogram32>();
  f_Histogram->set_prty_LineColor(0);
  f_Histogram->set_prty_scale(HistogramScale);
  f_Histogram->QTX_histogram_calculate(f_OriginalBitmap());
  ExposeHistogram();
  levels_update(luAll);
  f_Drawing = false;
}

void TLevelsDialogModel::ExposeHistogram() {
  if (f_Histogram && f_LevelsTool) f_Histogram->QTX_histogram_view_expose(f_LevelsTool->f_channel);
}

void TLevelsDialogModel::levels_update(int a_update) {
  if (!f_LevelsTool) return;
  TQTXLevelsTool32& tool = *f_LevelsTool;
  // The tables are recalculated whatever the mask says, since both the ramps and a later mapping
  // depend on them.
  tool.QTX_levels_calculate_transfers();
  const int channel = tool.f_channel;
  f_ColorBar->set_prty_Channel(channel);
  if (a_update & luInputBar) {
    // Clearing wipes the whole bar, marks included. The marks are therefore drawn further down,
    // and a mask with luInputBar needs luInputMarks too, as luInput has.
    InputBar.Clear(ButtonFace);
    const auto& in = tool.f_Levels.f_input;
    // Channels 1 to 3 show a ramp from their three separate input tables; channel 0 passes its one
    // table three times, so the three colours run alike.
    if (channel >= 1 && channel <= 3)
      f_ColorBar->QTX_color_bar_set_buffers(in[1], in[2], in[3]);
    else if (channel == 0)
      f_ColorBar->QTX_color_bar_set_buffers(in[0], in[0], in[0]);
    f_ColorBar->QTX_color_bar_expose(f_InputColorBarBmp);
    InputBar.Draw(3, 0, f_InputColorBarBmp);
  }
  if (a_update & luOutputBar) {
    OutputBar.Clear(ButtonFace);
    // Both ramps are drawn by the same f_ColorBar, so its state is set again here after the input
    // ramp has used it.
    f_ColorBar->set_prty_Half_Process(false);
    f_ColorBar->set_prty_Channel(channel);
    f_ColorBar->QTX_color_bar_expose(f_OutputColorBarBmp);
    OutputBar.Draw(3, 0, f_OutputColorBarBmp);
  }
  if (a_update & luInputMarks) {
    // Only the rows from 12 down are cleared, which removes the old marks and keeps the ramp above
    // them.
    InputBar.FillRectS(0, 12, InputBar.Width(), InputBar.Height(), ButtonFace);
    tool.levels_input_area_expose(InputBar, 3);
  }
  if (a_update & luOutputMarks) {
    OutputBar.FillRectS(0, 12, OutputBar.Width(), OutputBar.Height(), ButtonFace);
    tool.levels_output_area_expose(OutputBar, 3);
  }
}

void TLevelsDialogModel::ExecuteQTXLevels() {
  if (!f_LevelsTool) return;
  f_LevelsTool->QTX_levels_tool_map(f_ProcessedBmp);
  if (Preview) ShowLevelsResult();
}

void TLevelsDialogModel::ShowLevelsResult() {
  if (DocumentOpen() && !f_ProcessedBmp.Empty()) {
    TDocument& doc = *FSession.Document();
    if (Host().ActiveDocument() != &doc) Host().FocusDocument(doc);
    // Only the pixels: the layer keeps its opacity, blend routine and draw
    // mode (the mapping keeps every alpha byte as it was).
    FSession.Preview([this](const TBitmap32&, TBitmap32& target) { target.AssignPixels(f_ProcessedBmp); });
  }
  // Stands outside the condition, so the progress display also ends when the document is closed or
  // nothing was mapped.
  Host().ProgressComplete();
}

void TLevelsDialogModel::btnAutoAdjustmentClick() {
  if (!f_LevelsTool || !f_Histogram) return;
  // The histogram was counted from the original in Init, so earlier adjustments do not change the
  // counts used here.
  f_LevelsTool->QTX_levels_stretch(f_Histogram.get());
  levels_update(luAll);
  ExecuteQTXLevels();
}

void TLevelsDialogModel::LevelsColorPicked(TColor32 color) {
  if (!f_LevelsTool || f_LevelsTool->f_active_picker == lapNone) return;
  f_LevelsTool->QTX_levels_tool_color_picked(color);
  levels_update(luAll);
  ExecuteQTXLevels();
}

bool TLevelsDialogModel::PickAt(int x, int y) {
  if (!f_LevelsTool || f_LevelsTool->f_active_picker == lapNone) return false;
  const TBitmap32& original = f_OriginalBitmap();
  if (x >= 0 && y >= 0 && x < original.Width() && y < original.Height())
    LevelsColorPicked(SetAlpha(original.Pixel(x, y), 255));
  return true;
}

void TLevelsDialogModel::DocumentActivated() {
  if (!f_LevelsTool) return;
  // Another document brought to the front (by its tab, its window) stays in
  // front, its tab selected and its layers in the palette: the levels keep
  // to their own document, which still shows their preview.
  if (Host().ActiveDocument() != FSession.Document()) return;
  levels_update(luAll);
  ExecuteQTXLevels();
}

// ---------------------------------------------------------------- controls

void TLevelsDialogModel::ChangeLevelsChannel(int channel) {
  if (!f_LevelsTool) return;
  // The channel serves as an array index in the SetLow and SetHigh methods, so it is held to 0..3
  // here. No mapping follows, because choosing a channel changes no level.
  f_LevelsTool->f_channel = Clamp(channel, 0, 3);
  levels_update(luAll);
  ExposeHistogram();
}

void TLevelsDialogModel::ChangeHistogramType(TQTXHistogramScale scale) {
  // Stored before the null check, so a scale chosen while there is no histogram is applied by the
  // next Init.
  HistogramScale = scale;
  if (!f_Histogram) return;
  f_Histogram->set_prty_scale(scale);
  ExposeHistogram();
}

void TLevelsDialogModel::ResetChannel() {
  if (!f_LevelsTool) return;
  f_LevelsTool->QTX_levels_channel_reset();
  levels_update(luAll);
  ExecuteQTXLevels();
}

void TLevelsDialogModel::ResetLevelsTool() {
  if (!f_LevelsTool) return;
  f_LevelsTool->QTX_levels_tool_reset();
  levels_update(luAll);
  ExecuteQTXLevels();
}

void TLevelsDialogModel::ChangeActivePicker(TLevelsActivePicker picker) {
  if (!f_LevelsTool) return;
  f_LevelsTool->f_active_picker = picker;
  Host().SetPickerCursor(picker != lapNone);
}

void TLevelsDialogModel::SetLevel(int32_t& level, int v, int update) {
  // Writes straight into the tool's array through the reference; a typed 300 becomes 255.
  level = Clamp(v, 0, 255);
  levels_update(update);
}

void TLevelsDialogModel::SetLowInput(int v) {
  if (f_LevelsTool) SetLevel(f_LevelsTool->f_Levels.f_low_input[size_t(Channel())], v, luInput);
}
void TLevelsDialogModel::SetHighInput(int v) {
  if (f_LevelsTool) SetLevel(f_LevelsTool->f_Levels.f_high_input[size_t(Channel())], v, luInput);
}
void TLevelsDialogModel::SetLowOutput(int v) {
  if (f_LevelsTool) SetLevel(f_LevelsTool->f_Levels.f_low_output[size_t(Channel())], v, luOutput);
}
void TLevelsDialogModel::SetHighOutput(int v) {
  if (f_LevelsTool) SetLevel(f_LevelsTool->f_Levels.f_high_output[size_t(Channel())], v, luOutput);
}

void TLevelsDialogModel::SetGammaPosition(int position) {
  if (!f_LevelsTool) return;
  f_LevelsTool->set_prty_Levels_Gamma((Clamp(position, 1, 100) - 10) / 10.0 + 1);
  levels_update(luInput);
}

bool TLevelsDialogModel::SetGammaText(const std::string& text) {
  if (!f_LevelsTool) return false;
  const std::optional<double> gamma = TryStrToFloat(text);
  // The range test is written as a negated "inside", so a NaN, which fails every comparison, is
  // refused too.
  if (!gamma || !(*gamma >= kGammaMin && *gamma <= kGammaMax)) return false;
  f_LevelsTool->set_prty_Levels_Gamma(*gamma);
  levels_update(luInput);
  return true;
}

// Inverts SetGammaPosition: gamma 2.5 gives 15 + 10 = 25. Without a tool the answer is 10, the
// position of gamma 1.
int TLevelsDialogModel::GammaPosition() const {
  if (!f_LevelsTool) return 10;
  const double gamma = f_LevelsTool->prty_Levels_Gamma();
  // Held before the conversion: a picked gamma may be any number.
  return static_cast<int>(Clamp<int64_t>(Round(Clamp((gamma - 1) * 10, -1000.0, 1000.0)) + 10, 1, 100));
}

std::string TLevelsDialogModel::GammaText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%-2.2f", f_LevelsTool ? f_LevelsTool->prty_Levels_Gamma() : 1.0);
  return text;
}

// ---------------------------------------------------------------- mouse

void TLevelsDialogModel::InputBarMouseDown(int X) {
  if (!f_LevelsTool) return;
  // Picks the nearest of the three input marks. With marks at 3, 130 and 258, a press at 200 is
  // 197, 70 and 58 away and takes mark 2. A tie keeps the lower index. The 64-bit difference
  // cannot overflow.
  int best = 0;
  for (int i = 1; i <= 2; ++i)
    if (std::abs(int64_t(f_LevelsTool->f_slider_pos[size_t(i)]) - X) <
        std::abs(int64_t(f_LevelsTool->f_slider_pos[size_t(best)]) - X))
      best = i;
  f_LevelsTool->f_active_slider = best;
  MoveInputSlider(X);
  f_Drawing = true;
}

void TLevelsDialogModel::InputBarMouseMove(int X) {
  // Moves count only between a press and its release, which f_Drawing records.
  if (f_Drawing) MoveInputSlider(X);
}

// Dragging redraws just the bars; the whole picture is mapped once, here, when the button is let
// go.
void TLevelsDialogModel::InputBarMouseUp() {
  f_Drawing = false;
  levels_update(luAll);
  ExecuteQTXLevels();
}

void TLevelsDialogModel::OutputBarMouseDown(int X) {
  if (!f_LevelsTool) return;
  const auto& pos = f_LevelsTool->f_slider_pos;
  // On a tie the low output mark, 3, is taken.
  f_LevelsTool->f_active_slider = std::abs(int64_t(pos[4]) - X) < std::abs(int64_t(pos[3]) - X) ? 4 : 3;
  MoveOutputSlider(X);
  f_Drawing = true;
}

void TLevelsDialogModel::OutputBarMouseMove(int X) {
  if (f_Drawing) MoveOutputSlider(X);
}

void TLevelsDialogModel::OutputBarMouseUp() { InputBarMouseUp(); }

void TLevelsDialogModel::MoveInputSlider(int X) {
  // At a width of 6 or less the division below would have a zero or negative divisor.
  if (!f_LevelsTool || InputBar.Width() <= 6) return;
  TQTXLevelsTool32& tool = *f_LevelsTool;
  // Undoes the 3-pixel margin: in a bar 262 wide, X = 3 gives 0, X = 67 gives 63.75 and X = 259
  // gives 255.
  const double v = (double(X) - 3) / (InputBar.Width() - 6) * 255;
  switch (tool.f_active_slider) {
    // The low and high inputs bound each other, so a mark dragged past its partner stops at the
    // partner's level.
    case 0: tool.set_prty_Levels_Low_Input(ClampRound(v, 0, tool.prty_Levels_High_Input())); break;
    case 2: tool.set_prty_Levels_High_Input(ClampRound(v, tool.prty_Levels_Low_Input(), 255)); break;
    case 1: {
      const int pos0 = tool.f_slider_pos[0], pos2 = tool.f_slider_pos[2];
      const double delta = (double(pos2) - pos0) / 2;
      // Coinciding low and high marks leave no room to scale the gamma by:
      // it stays as it is.
      if (delta == 0) break;
      const double mid = pos0 + delta;
      const int x = ClampInt(X, pos0, pos2);
      // The gamma runs logarithmically between the outer marks: 10 at the low mark, 1 halfway, 0.1
      // at the high one. With marks at 3 and 203, X = 53 gives an exponent of (53 - 103) / 100 =
      // -0.5 and a gamma of about 3.16.
      tool.set_prty_Levels_Gamma(1 / std::pow(10.0, (x - mid) / delta));
      break;
    }
    default: break;
  }
  levels_update(luInput);
}

void TLevelsDialogModel::MoveOutputSlider(int X) {
  if (!f_LevelsTool || OutputBar.Width() <= 6) return;
  TQTXLevelsTool32& tool = *f_LevelsTool;
  const double v = (double(X) - 3) / (OutputBar.Width() - 6) * 255;
  // Each output mark has the full range 0..255; unlike the inputs, neither is bounded by the
  // other.
  if (tool.f_active_slider == 3) tool.set_prty_Levels_Low_Output(ClampRound(v, 0, 255));
  if (tool.f_active_slider == 4) tool.set_prty_Levels_High_Output(ClampRound(v, 0, 255));
  levels_update(luOutput);
}

// ---------------------------------------------------------------- files

bool TLevelsDialogModel::LoadLevelsFile(const std::filesystem::path& chosen, std::string& error) {
  const std::filesystem::path file = LevelsFileName(chosen);
  // The qualifier is needed because the member of the same name hides the namespace function.
  if (!f_LevelsTool || !qtx::LoadLevelsFile(file, f_LevelsTool->f_Levels)) {
    error = LevelsReadError(file);
    return false;
  }
  levels_update(luAll);
  ExecuteQTXLevels();
  return true;
}

bool TLevelsDialogModel::SaveLevelsFile(const std::filesystem::path& chosen, std::string& error) {
  const std::filesystem::path file = LevelsFileName(chosen);
  if (!f_LevelsTool || !qtx::SaveLevelsFile(file, f_LevelsTool->f_Levels)) {
    error = LevelsWriteError(file);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the end

void TLevelsDialogModel::Commit() {
  // Must run while the session is active, since ShowLevelsResult writes nothing once DocumentOpen
  // is false.
  if (f_LevelsTool && !Preview) ShowLevelsResult();
  FSession.Accept();
  FSession.Close();
  Host().UpdateLayerPalette();
  FormClose();
}

void TLevelsDialogModel::Cancel() {
  if (DocumentOpen() && Host().ActiveDocument() != FSession.Document()) Host().FocusDocument(*FSession.Document());
  FSession.Reject();
  // Closing the session first lets the FormClose below do the teardown instead of calling Cancel
  // again.
  FSession.Close();
  FormClose();
}

void TLevelsDialogModel::FormClose() {
  // Closed another way than OK or Cancel (the frame's close box, Alt+F4):
  // as Cancel, the original goes back.
  if (FSession.Active()) {
    Cancel();
    return;
  }
  // Noted before the reset, so the cursor is restored only if there was a tool or a lock.
  const bool hadTool = f_LevelsTool != nullptr;
  f_LevelsTool.reset();
  f_ColorBar.reset();
  f_Histogram.reset();
  f_Drawing = false;
  if (hadTool || FLocked) Host().SetPickerCursor(false);
  if (FLocked) {
    Host().LockForTool(false);
    FLocked = false;
  }
}

}  // namespace qtx
