// The windows around the gallery's core for its tests: a fake clock that the
// run's pumps and waits advance (10 ms a pump), the run timers and scripted
// user actions firing when the clock reaches them, the stop key, the answers
// to boxes, and a document when the test gives one. Also fake effects that
// register under real effect names for the life of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_dispatcher.h"
#include "gallery/effect_wrappers.h"
#include "gallery/stage_editor.h"
#include "progress/progress.h"
#include "test_support.h"
#include "textures/texture_state.h"

namespace qtx::test {

class TFakeGalleryHost : public test::TTestGalleryHost, public IProgress {
 public:
  TEffectDispatcher* Dispatcher = nullptr;
  TDocument* Doc = nullptr;

  // ---- the clock
  int64_t Now = 0;
  int PumpStep = 10;
  // A user action at a time of the clock.
  void At(int64_t time, std::function<void()> action) { FEvents.push_back({time, std::move(action)}); }
  // Lets `ms` pass: due timers and actions run in time order.
  void Advance(int64_t ms) {
    const int64_t target = Now + ms;
    for (;;) {
      int64_t next = target + 1;
      int what = -1;
      if (FTimer1.Enabled && FTimer1.Due < next) next = FTimer1.Due, what = 1;
      if (FTimer2.Enabled && FTimer2.Due < next) next = FTimer2.Due, what = 2;
      for (size_t i = 0; i < FEvents.size(); ++i)
        if (FEvents[i].Time < next) next = FEvents[i].Time, what = 10 + static_cast<int>(i);
      if (what < 0 || next > target) break;
      Now = std::max(Now, next);
      if (what == 1) {
        FTimer1.Due += kTimer1Interval;
        ++Timer1Ticks;
        Dispatcher->Timer1Timer();
      } else if (what == 2) {
        FTimer2.Due += kTimer2Interval;
        ++Timer2Ticks;
        Dispatcher->Timer2Timer();
      } else {
        std::function<void()> action = std::move(FEvents[static_cast<size_t>(what - 10)].Action);
        FEvents.erase(FEvents.begin() + (what - 10));
        action();
      }
    }
    Now = std::max(Now, target);
  }

  // ---- IProgress
  void StepIt() override { ++Steps; }
  void Complete() override {
    ++Completions;
    if (OnComplete) OnComplete();
  }
  // What happens as the progress bar runs to its end.
  std::function<void()> OnComplete;
  void Pump() override {
    ++Pumps;
    Advance(PumpStep);
  }
  // The program asks the run to stop (the user acted while it went on).
  bool Aborted() const override { return ProgramStop; }
  void BeginWork() override { ++Works; }
  void EndWork() override { --Works; }
  int Steps = 0, Completions = 0, Pumps = 0, Works = 0;
  bool ProgramStop = false;
  // What waits for the user's input to be taken; TakeUserInput runs it.
  std::vector<std::function<void()>> AfterInput;
  void AfterUserInput(std::function<void()> fn) override { AfterInput.push_back(std::move(fn)); }
  void TakeUserInput() {
    ProgramStop = false;
    auto waiting = std::move(AfterInput);
    AfterInput.clear();
    for (auto& fn : waiting) fn();
  }

  // ---- IGalleryHost
  TDocument* ActiveDocument() override { return Doc; }
  void DocumentChanged(TDocument&) override { ++DocumentChanges; }
  void SetMessagePanel(const std::string& text) override { Panel.push_back(text); }
  std::string StatusHintText() override { return "Ready"; }
  void SetRunCursor(bool busy) override { Busy = busy; }
  void SetPreviewTimer(int ms) override { PreviewTimer.push_back(ms); }
  int OpacityValue() override { return Opacity; }
  void SetOpacityValue(int v) override { Opacity = v; }
  bool TiledViewShown() override { return Tiled; }
  void EditTextureTiled() override { Tiled = !Tiled; }
  bool VariationsOpen() override { return Variations; }
  void CloseGallery() override { ++Closes; }
  bool ListOrComboFocused() override { return ListFocused; }
  // The Add dialog confirmed unless a test says it was cancelled.
  bool AddStageListTool() override {
    ++ToolsAdded;
    return ToolAddConfirmed;
  }
  bool ToolAddConfirmed = true;
  // The texture pack windows shown, by pack.
  std::vector<std::string> PackWindows;
  void ShowTexturePackWindow(const std::string& pack) override { PackWindows.push_back(pack); }
  void Wait(int ms) override {
    Waited.push_back(ms);
    Advance(ms);
  }
  bool StopKeyDown() override { return F4Down; }
  bool AskYesNo(const std::string& text) override {
    Asked.push_back(text);
    return AnswerYes;
  }
  TYesNoCancel AskYesNoCancel(const std::string& text) override {
    Asked.push_back(text);
    return Answer3;
  }
  void TimerChanged(TGalleryTimer timer, bool enabled) override {
    TTimer& t = timer == TGalleryTimer::Timer1 ? FTimer1 : FTimer2;
    t.Enabled = enabled;
    t.Due = Now + (timer == TGalleryTimer::Timer1 ? kTimer1Interval : kTimer2Interval);
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }

  int DocumentChanges = 0, Closes = 0, ToolsAdded = 0, Timer1Ticks = 0, Timer2Ticks = 0;
  int Opacity = 100;
  bool Busy = false, Tiled = false, Variations = false, ListFocused = false, F4Down = false, AnswerYes = false;
  TYesNoCancel Answer3 = TYesNoCancel::No;
  std::vector<std::string> Panel, Asked, Errors;
  std::vector<int> PreviewTimer, Waited;

 private:
  struct TTimer {
    bool Enabled = false;
    int64_t Due = 0;
  };
  struct TEvent {
    int64_t Time;
    std::function<void()> Action;
  };
  TTimer FTimer1, FTimer2;
  std::vector<TEvent> FEvents;
};

// Registers a wrapper under an effect name for the life of the object (the
// name's former row comes back afterwards).
class TWrapperRow {
 public:
  TWrapperRow(std::string name, TEffectWrapper wrapper) : FName(std::move(name)), FKept(EffectWrapperFor(FName)) {
    RegisterEffectWrapper(FName, std::move(wrapper));
  }
  ~TWrapperRow() { RegisterEffectWrapper(FName, FKept); }
  TWrapperRow(const TWrapperRow&) = delete;
  TWrapperRow& operator=(const TWrapperRow&) = delete;

 private:
  std::string FName;
  TEffectWrapper FKept;
};

// A fake effect of `rows` rows: each row polls, then adds the value of its
// control to the red channel of row y's pixels (so the pixels tell which
// value and how many rows ran). It records its calls, the values it read and
// how deep calls of it nest.
struct TFakeEffect {
  TFakeEffect(std::string control, int rows) : Control(std::move(control)), Rows(rows) {}
  std::string Control;
  int Rows;
  int Calls = 0;
  int Completed = 0;
  int Depth = 0;
  int MaxDepth = 0;
  std::vector<int> ValuesRead;
  std::vector<uintptr_t> Frames;  // where each call's frame lies on the stack
  std::function<void(TGalleryContext&)> BeforeRows;
  static constexpr int kMaxCalls = 200;

  TEffectWrapper Wrapper() {
    return [this](TGalleryContext& g) {
      volatile char marker = 0;
      Frames.push_back(reinterpret_cast<uintptr_t>(&marker));
      ++Calls;
      if (Calls > kMaxCalls) {
        // Restarts without end: fail, and let the run go.
        ADD_FAILURE() << "the effect was started more than " << kMaxCalls << " times";
        g.Run.GalleryCancelled = true;
        return;
      }
      MaxDepth = std::max(MaxDepth, ++Depth);
      struct TLeave {
        int& d;
        ~TLeave() { --d; }
      } leave{Depth};
      const int v = g.Value(Control);
      ValuesRead.push_back(v);
      g.BeginResult();
      if (BeforeRows) BeforeRows(g);
      TBitmap32& r = g.ResultBitmap();
      for (int y = 0; y < Rows; ++y) {
        if (g.Poll()) return;
        if (y < r.Height())
          for (int x = 0; x < r.Width(); ++x) {
            const TColor32 c = r.Pixel(x, y);
            const uint32_t red = std::min<uint32_t>(255, ((c >> 16) & 0xFF) + static_cast<uint32_t>(v));
            r.SetPixel(x, y, (c & 0xFF00FFFFu) | (red << 16));
          }
      }
      ++Completed;
    };
  }
};

// The macro of an effect with the given values (others at their defaults).
inline std::string Macro(std::string_view effect, std::initializer_list<std::pair<const char*, int>> values,
                         int32_t seed = 1) {
  TGalleryValues v;
  for (const auto& [name, value] : values) v.SetValue(name, value);
  return FilterToMacro(v, TGalleryList::BuiltIn(), effect, "", seed);
}

// A bitmap of one colour.
inline TBitmap32 Flat(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// The gallery's core with fresh global state (engine, texture state,
// progress sink), a fake host, and a document when asked for.
class GalleryCoreTest : public ::testing::Test {
 protected:
  GalleryCoreTest() : editor(model, view, lines), dispatcher(model, run, host, &editor) {
    SetCal(&cal);
    ResetTextureState();
    SetProgress(&host);
    host.Dispatcher = &dispatcher;
    run.GalleryReady = true;
    run.FlagFocused = true;
  }
  ~GalleryCoreTest() override {
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
  }
  TGalleryContext& g() { return dispatcher.Context(); }
  // A document of w x h whose background is `fill`, its undo store in the
  // test's folder; the gallery took its undo point and a copy of the target.
  TDocument& OpenDocument(int w, int h, TColor32 fill) {
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background = Flat(w, h, fill);
    doc->ImageWidth = w;
    doc->ImageHeight = h;
    host.Doc = doc.get();
    return *doc;
  }
  void TakeSource() {
    run.SourceBitmap.Assign(doc->TargetBitmap());
    if (TBitmapLayer* l = doc->Selection()) run.LayerLocation = l->Location;
    ModifyScope undoPoint(doc->UndoRedo());
  }
  // Stage-edit mode over `stageLines`, the original image `original`, shown
  // whole in the preview.
  void EnterStageMode(TStageLines stageLines, const TBitmap32& original) {
    model.StageEditMode = true;
    lines = std::move(stageLines);
    editor.InitFilterStages();
    editor.OpenUndoStore(dir.Path);
    run.OriginalBitmap = original;
    run.PreviewWidth = original.Width();
    run.PreviewHeight = original.Height();
    run.PreviewRect = original.BoundsRect();
    run.PreviewCropped = false;
    run.PreviewBitmap = original;
    // The combo box shows the focused stage, as a click on it leaves it.
    editor.FocusedColumn = 1;
    editor.EditTreeClick(true);
  }

  TTempDir dir;
  TCal cal;
  TGalleryModel model;
  TTestGalleryView view;
  TStageLines lines;
  TStageEditor editor;
  TGalleryRunState run;
  TFakeGalleryHost host;
  TEffectDispatcher dispatcher;
  std::unique_ptr<TDocument> doc;
};

}  // namespace qtx::test
