#include "gallery/effect_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "gallery/gallery_closing.h"
#include "gallery/gallery_preview.h"
#include "gallery_fakes.h"

namespace qtx {
namespace {

using test::Flat;
using test::TFakeEffect;
using test::TWrapperRow;

class Dispatcher : public test::GalleryCoreTest {
 protected:
  Dispatcher() : blurRow("Gaussian Blur", blur.Wrapper()), mosaicRow("Mosaic", mosaic.Wrapper()) {
    model.EffectText = "Gaussian Blur";
    model.Values.SetValue("Slider6", 10);
    model.Values.SetValue("Slider7", 20);
  }
  // A plain gallery on an 8 x 4 black document.
  void OpenPlain() {
    OpenDocument(8, 4, 0xFF000000);
    TakeSource();
  }
  TFakeEffect blur{"Slider6", 4};
  TFakeEffect mosaic{"Slider7", 4};
  TWrapperRow blurRow;
  TWrapperRow mosaicRow;
};

// ---------------------------------------------------------------- plain runs

TEST_F(Dispatcher, APlainRunPutsTheResultIntoTheDocumentAndEnds) {
  OpenPlain();
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF0A0000)));
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, doc->Background));
  EXPECT_EQ(run.LastEffectName, "Gaussian Blur");
  // Idle again: nothing running, the timer off, the bar completed, the
  // status line back, the compare button usable.
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_FALSE(dispatcher.TimerEnabled(TGalleryTimer::Timer1));
  EXPECT_FALSE(host.Busy);
  EXPECT_EQ(host.Completions, 1);
  EXPECT_EQ(host.Panel.back(), "Ready");
  EXPECT_EQ(run.RunDepth, 0);
  EXPECT_TRUE(run.UndoButtonEnabled);
  EXPECT_EQ(run.RunsOnStack, 0);
}

// The user acts while one of an effect's long operations runs: the
// operation stops there, half-way, and the run ends as after a poll; the
// preview starts again once the input is taken.
TEST_F(Dispatcher, AnOperationOfAnEffectStopsHalfWayForTheUsersInput) {
  OpenPlain();
  bool began = false, ended = false;
  const TWrapperRow blurRow2("Gaussian Blur", [&](TGalleryContext& g) {
    g.BeginResult();
    g.LoadEngine(g.SourceBitmap());
    Cal().bmap.SetSize(300, 300);
    began = true;
    host.ProgramStop = true;  // a key comes as the blur begins
    Cal().GaussianBlur(6);
    ended = true;
    g.TakeEngineResult();
  });
  dispatcher.RunEffect();
  EXPECT_TRUE(began);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(run.StoppedForInput);
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_EQ(run.RunsOnStack, 0);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF000000)));
  EXPECT_EQ(host.AfterInput.size(), 1u);
}

TEST_F(Dispatcher, AnEffectWithoutARowLeavesTheResultAsItWas) {
  OpenPlain();
  run.ResultBitmap = Flat(2, 2, 0xFF123456);
  const test::TWrapperRow noRow("Swizzle", {});  // no row in this test's table
  dispatcher.ExeFilter("Swizzle");
  EXPECT_EQ(run.LastEffectName, "Swizzle");
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(2, 2, 0xFF123456)));
}

TEST_F(Dispatcher, TranslatedNamesMapToEffectsByExactMatch) {
  OpenPlain();
  model.Translation = {"SFGaussian_Blur=Flou gaussien", "SFMosaic=Mosaique"};
  dispatcher.ExeFilter("Flou gaussien");
  EXPECT_EQ(run.LastEffectName, "Gaussian Blur");
  EXPECT_EQ(blur.Calls, 1);
  // A part of a translated name is no name.
  dispatcher.ExeFilter("Mosa");
  EXPECT_EQ(run.LastEffectName, "Mosa");
  EXPECT_EQ(mosaic.Calls, 0);
}

TEST_F(Dispatcher, GuardsKeepRunsFromStarting) {
  struct TCase {
    const char* name;
    std::function<void()> setUp;
    int runs;
  };
  auto stage = [this] { EnterStageMode({"Gaussian Blur=Slider6=10,Variant=1"}, Flat(4, 2, 0xFF000000)); };
  const std::vector<TCase> cases = {
      {"ready and focused", [] {}, 1},
      {"gallery not built", [this] { run.GalleryReady = false; }, 0},
      {"plain mode, gallery not shown", [this] { run.FlagFocused = false; }, 0},
      {"cancelled", [this] { run.GalleryCancelled = true; }, 0},
      {"stage mode, unseen", [&] {
         stage();
         run.FlagFocused = false;
       }, 1},
      {"stage mode, stop requested", [&] {
         stage();
         run.StopRequested = true;
       }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    model.StageEditMode = false;
    run = TGalleryRunState();
    run.GalleryReady = true;
    run.FlagFocused = true;
    blur.Calls = 0;
    c.setUp();
    dispatcher.RunEffect();
    EXPECT_EQ(blur.Calls, c.runs);
  }
}

TEST_F(Dispatcher, StageRunsWaitWhileValuesLoad) {
  EnterStageMode({"Gaussian Blur=Slider6=10,Variant=1"}, Flat(4, 2, 0xFF000000));
  {
    TControlsLoadingScope loading(model);
    dispatcher.RunEffect();
  }
  EXPECT_EQ(blur.Calls, 0);
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
}

TEST_F(Dispatcher, SkipNextRunSwallowsExactlyOneCall) {
  OpenPlain();
  run.SkipNextRun = true;
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 0);
  EXPECT_FALSE(run.SkipNextRun);
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
}

TEST_F(Dispatcher, CancelWhileIdleStopsEveryLaterRun) {
  OpenPlain();
  btnCancelClick(g());
  EXPECT_EQ(host.Closes, 1);
  dispatcher.RunEffect();
  dispatcher.ExeFilter("Mosaic");
  EXPECT_EQ(blur.Calls + mosaic.Calls, 0);
  run.Shown();  // shown again
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
}

// ---------------------------------------------------------------- re-entry and restart

TEST_F(Dispatcher, ACallDuringARunStopsItAndRunsTheNewestSettings) {
  OpenPlain();
  // The user moves the slider while the effect computes its second row.
  host.At(25, [&] {
    model.Values.SetValue("Slider6", 40);
    dispatcher.RunEffect();
  });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 2);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_EQ(blur.ValuesRead, (std::vector<int>{10, 40}));
  EXPECT_EQ(blur.MaxDepth, 1);
  // Only the finished run reached the document.
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF280000)));
  EXPECT_EQ(run.RunDepth, 0);
  EXPECT_FALSE(run.FilterAbort);
}

TEST_F(Dispatcher, ARestartRunsTheEffectTheUserPickedMeanwhile) {
  OpenPlain();
  host.At(25, [&] {
    model.EffectText = "Mosaic";
    dispatcher.RunEffect();
  });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Completed, 0);
  EXPECT_EQ(mosaic.Completed, 1);
  EXPECT_EQ(run.LastEffectName, "Mosaic");
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF140000)));
}

TEST_F(Dispatcher, RestartsFollowOneAnotherInsteadOfNesting) {
  // Thirty requests, each arriving while the run before computes: every
  // call of the effect starts from the same stack frame (the original
  // restart called the dispatcher from inside the stopped run, one frame
  // deeper each time).
  OpenPlain();
  blur.Rows = 10;
  for (int i = 0; i < 30; ++i) host.At(25 + 60 * i, [&] { dispatcher.RunEffect(); });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 31);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_EQ(blur.MaxDepth, 1);
  EXPECT_EQ(std::set<uintptr_t>(blur.Frames.begin(), blur.Frames.end()).size(), 1u);
}

TEST_F(Dispatcher, NoRunStartsWhileAnotherIsOnTheStack) {
  // The restart timer ticks during a run and a slider moves before the run
  // polls again: a timer that cleared FilterRunning, so the slider's call
  // started a second run inside the first. Here the call only stops the first.
  OpenPlain();
  blur.Rows = 100;
  host.ListFocused = true;
  host.TimerChanged(TGalleryTimer::Timer2, true);  // left running by a restarted run: ticks at 500 ms
  host.At(505, [&] {
    model.Values.SetValue("Slider6", 30);
    dispatcher.RunEffect();
  });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.MaxDepth, 1);
  EXPECT_GE(host.Timer2Ticks, 1);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_EQ(blur.ValuesRead.back(), 30);
}

TEST_F(Dispatcher, TheRestartTimerLetsALongRunFinish) {
  // Timer2 runs after a restarted run while a list has the focus. In the text
  // its tick stopped any run in progress and the run restarted, so an effect
  // longer than half a second never finished.
  OpenPlain();
  host.ListFocused = true;
  host.At(25, [&] { dispatcher.RunEffect(); });
  dispatcher.RunEffect();  // stopped once and restarted: Timer2 starts
  ASSERT_TRUE(dispatcher.TimerEnabled(TGalleryTimer::Timer2));
  const int before = blur.Calls;
  blur.Rows = 300;  // three seconds of work
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, before + 1);
  EXPECT_EQ(blur.Completed, 2);
  EXPECT_GE(host.Timer2Ticks, 5);
  EXPECT_TRUE(dispatcher.TimerEnabled(TGalleryTimer::Timer2));
  // Idle, the timer runs an effect picked meanwhile, then stops.
  model.EffectText = "Mosaic";
  host.Advance(kTimer2Interval);
  EXPECT_EQ(mosaic.Completed, 1);
  EXPECT_FALSE(dispatcher.TimerEnabled(TGalleryTimer::Timer2));
}

TEST_F(Dispatcher, TheRestartTimerRunsNothingWhenTheEffectIsTheLastOne) {
  OpenPlain();
  dispatcher.RunEffect();
  host.TimerChanged(TGalleryTimer::Timer2, true);
  host.Advance(kTimer2Interval);
  EXPECT_EQ(blur.Calls, 1);
  EXPECT_FALSE(dispatcher.TimerEnabled(TGalleryTimer::Timer2));
}

// ---------------------------------------------------------------- the stop key

TEST_F(Dispatcher, TheStopKeyIsNoticedAtATimerTick) {
  OpenPlain();
  blur.Rows = 500;  // five seconds
  host.AnswerYes = false;
  host.At(2000, [&] { host.F4Down = true; });
  host.At(3500, [&] { host.F4Down = false; });
  dispatcher.RunEffect();
  // Asked once (at the tick at 3 s), answered No: the run went on.
  EXPECT_EQ(host.Asked, (std::vector<std::string>{kStopFilterQuestion}));
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_GE(host.Steps, 3);  // two of the wrapper, one of each tick
}

TEST_F(Dispatcher, StoppingAPlainRunStartsTheEffectAgain) {
  OpenPlain();
  blur.Rows = 500;
  host.AnswerYes = true;
  host.At(2000, [&] { host.F4Down = true; });
  host.At(3500, [&] { host.F4Down = false; });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 2);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_FALSE(run.StopRequested);
}

TEST_F(Dispatcher, StoppingAStageRunEndsIt) {
  EnterStageMode({"Gaussian Blur=Slider6=10,Variant=1"}, Flat(4, 2, 0xFF000000));
  blur.Rows = 500;
  host.AnswerYes = true;
  host.At(2000, [&] { host.F4Down = true; });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
  EXPECT_EQ(blur.Completed, 0);
  EXPECT_FALSE(run.StopRequested);  // cleared as the run ended
  // The preview keeps the picture from before the stopped stage.
  EXPECT_TRUE(test::SamePixels(run.PreviewBitmap, Flat(4, 2, 0xFF000000)));
}

// ---------------------------------------------------------------- failures

TEST_F(Dispatcher, AStageThatCannotBeReadEndsTheRunAndSaysWhy) {
  // The second stage's value is no number: it must not run with the first
  // stage's values, and the user is told which stage and why.
  EnterStageMode({"Gaussian Blur=Slider6=10,Variant=1", "Gaussian Blur=Slider6=abc,Variant=2",
                  "Mosaic=Slider7=5,Variant=3"},
                 Flat(4, 2, 0xFF000000));
  dispatcher.RunEffect();
  EXPECT_EQ(blur.ValuesRead, std::vector<int>{10});
  EXPECT_EQ(mosaic.Calls, 0);
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_NE(host.Errors[0].find("Stage 2"), std::string::npos) << host.Errors[0];
  EXPECT_NE(host.Errors[0].find("abc"), std::string::npos) << host.Errors[0];
  // The run ended as any run does, and is not started again.
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_EQ(run.RunsOnStack, 0);
  EXPECT_FALSE(dispatcher.TimerEnabled(TGalleryTimer::Timer1));
  EXPECT_EQ(blur.Calls, 1);
  // A stage of an effect the list does not know, and an empty stage, are
  // no error: they dispatch nothing.
  host.Errors.clear();
  EnterStageMode({"Nothing=Variant=2", "", "Gaussian Blur=Slider6=7,Variant=1"}, Flat(4, 2, 0xFF000000));
  dispatcher.RunEffect();
  EXPECT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(blur.ValuesRead.back(), 7);
}

TEST_F(Dispatcher, AnErrorInAWrapperEndsTheRunAndPassesOn) {
  OpenPlain();
  TWrapperRow failing("Gaussian Blur", [](TGalleryContext& g) {
    g.BeginResult();
    throw std::runtime_error("broken effect");
  });
  EXPECT_THROW(dispatcher.RunEffect(), std::runtime_error);
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_EQ(run.RunsOnStack, 0);
  EXPECT_FALSE(dispatcher.TimerEnabled(TGalleryTimer::Timer1));
  EXPECT_FALSE(host.Busy);
  EXPECT_EQ(host.Completions, 1);
  EXPECT_EQ(host.Panel.back(), "Ready");
  EXPECT_EQ(&Progress(), static_cast<IProgress*>(&host));
  // The next call runs again.
  TWrapperRow working("Gaussian Blur", blur.Wrapper());
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Completed, 1);
}

TEST_F(Dispatcher, RoutinesSeeTheAbortFlagAndTheStageStateDuringARun) {
  OpenPlain();
  bool abortSeen = true, wholeImage = false;
  TStageState* state = nullptr;
  TWrapperRow probe("Gaussian Blur", [&](TGalleryContext& g) {
    abortSeen = Progress().Aborted();
    state = &EffectHost().StageState();
    g.Run.FilterAbort = true;
    wholeImage = Progress().Aborted();
    g.Run.FilterAbort = false;
  });
  dispatcher.RunEffect();
  EXPECT_FALSE(abortSeen);
  EXPECT_TRUE(wholeImage);
  EXPECT_EQ(state, &run.Stage);
  EXPECT_NE(&EffectHost().StageState(), &run.Stage);  // the run's host is gone
}

// ---------------------------------------------------------------- closing during a run

TEST_F(Dispatcher, CancelDuringAGenerateRunLeavesTheDocumentAsItWas) {
  // Cancel while a Generate run computes: the window closes at once and the
  // document goes back to the gallery's undo point. The run unwinds after
  // that; in the text it then handed its (released) result to the document.
  OpenDocument(8, 4, 0xFF000000);
  TakeSource();
  const TStageLines list = {test::Macro("Gaussian Blur", {{"Slider6", 10}}), test::Macro("Mosaic", {{"Slider7", 20}})};
  EnterStageMode(list, doc->Background);
  // Within the first stage's rows, however many polls came before it.
  blur.BeforeRows = [&](TGalleryContext&) {
    host.At(host.Now + 25, [&] {
      btnCancelClick(g());
      FormClose(g(), true);
    });
  };
  dispatcher.btnGenerateClick();
  EXPECT_EQ(host.Closes, 1);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF000000)));
  EXPECT_TRUE(run.ResultBitmap.Empty());
  EXPECT_FALSE(model.StageEditMode);
  EXPECT_EQ(lines, list);
  EXPECT_EQ(mosaic.Calls, 0);
  EXPECT_EQ(blur.Calls, 1);
}

// The user acts while a Generate run draws into the document (a key, a
// click, the window's close): the run stops at its next poll, puts the
// document back as it found it and does not start again; what the user did
// is taken afterwards, on the document as it was.
TEST_F(Dispatcher, AGenerateStoppedForTheUsersInputLeavesTheDocumentAsItWas) {
  OpenDocument(8, 4, 0xFF000000);
  TakeSource();
  const TStageLines list = {test::Macro("Gaussian Blur", {{"Slider6", 10}}), test::Macro("Mosaic", {{"Slider7", 20}})};
  EnterStageMode(list, doc->Background);
  // After the first stage has reached the document, within the second.
  host.At(4025, [&] { host.ProgramStop = true; });
  dispatcher.btnGenerateClick();
  EXPECT_GE(blur.Completed, 1);
  EXPECT_EQ(mosaic.Completed, 0);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF000000)));
  // The timer that shows the run in the document is stopped before the
  // document is put back: a tick after it would hand the half-made result
  // over again (before the user's OK closes the gallery).
  ASSERT_FALSE(host.PreviewTimer.empty());
  EXPECT_EQ(host.PreviewTimer.back(), 0);
  EXPECT_EQ(host.Works, 0);
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_TRUE(host.AfterInput.empty());
  EXPECT_EQ(lines, list);
}

// The same stop asked for during the pause before the second stage (the
// pause takes the user's input without the run's own pump), with a second
// stage that never polls: it does not run, and the document is as it was,
// not the first stage's result.
TEST_F(Dispatcher, AGenerateStoppedDuringThePauseBetweenStagesLeavesTheDocumentAsItWas) {
  OpenDocument(8, 4, 0xFF000000);
  TakeSource();
  const TStageLines list = {test::Macro("Gaussian Blur", {{"Slider6", 10}}), test::Macro("Mosaic", {{"Slider7", 20}})};
  EnterStageMode(list, doc->Background);
  mosaic.Rows = 0;
  // The first pause, the first stage's four rows, then half the second pause.
  host.At(kGenerateStageWait + 4 * host.PumpStep + kGenerateStageWait / 2, [&] { host.ProgramStop = true; });
  dispatcher.btnGenerateClick();
  EXPECT_EQ(host.Waited.size(), 2u);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_EQ(mosaic.Completed, 0);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF000000)));
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_EQ(lines, list);
}

// The same stop asked for as the Generate ends, after its last poll, while
// the progress bar runs to its end: the run is over, yet the input came
// during it, and the document is as it was.
TEST_F(Dispatcher, AGenerateStoppedAsItEndsLeavesTheDocumentAsItWas) {
  OpenDocument(8, 4, 0xFF000000);
  TakeSource();
  const TStageLines list = {test::Macro("Gaussian Blur", {{"Slider6", 10}}), test::Macro("Mosaic", {{"Slider7", 20}})};
  EnterStageMode(list, doc->Background);
  host.OnComplete = [&] { host.ProgramStop = true; };
  dispatcher.btnGenerateClick();
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_EQ(mosaic.Completed, 1);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF000000)));
  EXPECT_EQ(host.Works, 0);
  EXPECT_FALSE(run.FilterRunning);
  EXPECT_TRUE(host.AfterInput.empty());
  EXPECT_EQ(lines, list);
}

// A preview stopped for the user's input runs again once the input has been
// taken, unless the input started a run of its own.
TEST_F(Dispatcher, APreviewStoppedForTheUsersInputRunsAgainAfterIt) {
  OpenPlain();
  host.At(25, [&] { host.ProgramStop = true; });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Calls, 1);
  EXPECT_EQ(blur.Completed, 0);
  ASSERT_EQ(host.AfterInput.size(), 1u);
  host.TakeUserInput();
  EXPECT_EQ(blur.Calls, 2);
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF0A0000)));

  // The input was a change that ran the effect itself: no second run.
  host.At(host.Now + 25, [&] { host.ProgramStop = true; });
  dispatcher.RunEffect();
  ASSERT_EQ(host.AfterInput.size(), 1u);
  host.ProgramStop = false;
  dispatcher.RunEffect();
  const int calls = blur.Calls;
  host.TakeUserInput();
  EXPECT_EQ(blur.Calls, calls);
}

TEST_F(Dispatcher, OkDuringARunFinishesTheEffectBeforeTheGalleryCloses) {
  OpenPlain();
  host.At(25, [&] {
    btnOkClick(g());
    FormClose(g(), true);
  });
  dispatcher.RunEffect();
  EXPECT_EQ(blur.Completed, 1);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(8, 4, 0xFF0A0000)));
  EXPECT_FALSE(run.FlagFocused);
  EXPECT_TRUE(run.SourceBitmap.Empty());
}

// ---------------------------------------------------------------- stage scaling

TEST_F(Dispatcher, StageParametersScaleWithTheImage) {
  struct TCase {
    const char* name;
    bool stage, scalingOff, library;
    const char* family;
    float value, fine;
  };
  const std::vector<TCase> cases = {
      {"plain mode", false, false, false, "001", 10, 10},
      {"stage mode", true, false, false, "001", 5, 50},
      {"Ctrl+S", true, true, false, "001", 10, 10},
      {"texture family 043", true, false, false, "043", 10, 10},
      {"library rendering", true, false, true, "001", 10, 10},
  };
  run.OriginalBitmap.SetSize(1100, 3000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    model.StageEditMode = c.stage;
    run.StageScalingOff = c.scalingOff;
    run.LibraryRendering = c.library;
    TextureState().FamilyText = c.family;
    EXPECT_EQ(g().ScaleStageValue(10), c.value);
    EXPECT_EQ(g().ScaleStageValueFine(10), c.fine);
  }
}

// ---------------------------------------------------------------- protocol helpers

TEST_F(Dispatcher, BeginResultCopiesTheSourceAndStepsTwice) {
  run.SourceBitmap = test::NoiseBitmap(5, 3, 7);
  run.ResultBitmap = Flat(1, 1, 0);
  g().BeginResult();
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  EXPECT_EQ(host.Steps, 2);
}

TEST_F(Dispatcher, RepeatRoutineRunsValuePlusOnePassesOnAFreshCopy) {
  run.ResultBitmap = Flat(2, 1, 0xFF000001);
  std::vector<TColor32> seen;
  auto addOne = [&](const TBitmap32& T, TBitmap32& R) {
    seen.push_back(T.Pixel(0, 0));
    for (int x = 0; x < R.Width(); ++x) R.SetPixel(x, 0, T.Pixel(x, 0) + 1);
  };
  g().RepeatRoutine(2, addOne);
  EXPECT_EQ(seen, (std::vector<TColor32>{0xFF000001, 0xFF000002, 0xFF000003}));
  EXPECT_EQ(run.ResultBitmap.Pixel(1, 0), 0xFF000004u);
  EXPECT_EQ(host.Steps, 3);
  seen.clear();
  g().RepeatRoutine(0, addOne);
  EXPECT_EQ(seen.size(), 1u);
  // A stop ends the passes.
  seen.clear();
  g().RepeatRoutine(5, [&](const TBitmap32& T, TBitmap32& R) {
    addOne(T, R);
    run.FilterAbort = true;
  });
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Dispatcher, EngineWrappersLoadAndTakeTheWorkingBitmap) {
  const TBitmap32 input = test::NoiseBitmap(6, 4, 3);
  g().LoadEngine(input);
  EXPECT_TRUE(test::SamePixels(cal.bmap, input));
  cal.bmap.SetPixel(0, 0, 0x12345678);
  g().TakeEngineResult();
  EXPECT_EQ(run.ResultBitmap.Pixel(0, 0), 0x12345678u);
  EXPECT_EQ(run.ResultBitmap.Width(), 6);
}

TEST_F(Dispatcher, PollLetsTheUserActOnceAndReportsAStop) {
  host.At(5, [&] { run.FilterAbort = true; });
  EXPECT_TRUE(g().Poll());
  EXPECT_EQ(host.Pumps, 1);
}

// ---------------------------------------------------------------- the stage preview

// An opaque noise picture (160 x 120 unless a test says), the preview
// showing its middle part of `previewSize` pixels a side (a zoom level's
// PreviewSize), stage values not scaled with the image (Ctrl+S) so that a
// ripple reaches 10 pixels.
class StagePreview : public test::GalleryCoreTest {
 protected:
  void Open(const TStageLines& stages, int previewSize = 60, int width = 160, int height = 120) {
    TBitmap32 picture = test::NoiseBitmap(width, height, 7);
    for (int i = 0; i < width * height; ++i) picture.Bits()[i] |= 0xFF000000u;
    EnterStageMode(stages, picture);
    run.StageScalingOff = true;
    run.PreviewSize = previewSize;
    InitPreviewFrom(run, run.OriginalBitmap, true);
  }
  // What the preview shows after a run of the stages.
  TBitmap32 Preview() {
    dispatcher.RunEffect();
    return run.PreviewBitmap;
  }
  // The shown part of the result of Generate on the whole picture.
  TBitmap32 Applied() {
    dispatcher.btnGenerateClick();
    const TRect r = run.PreviewRect;
    TBitmap32 part(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) part.SetPixel(x, y, run.ResultBitmap.Pixel(r.Left + x, r.Top + y));
    return part;
  }
  static std::string Ripple(int edgeBox = 1) {
    return test::Macro("Ripple", {{"Slider52", 10}, {"Slider53", 10}, {"Slider54", 10}, {"Slider55", 10},
                                  {"CheckBox11", edgeBox}});
  }
};

TEST_F(StagePreview, ADistortionShowsWhatGenerateGivesEdgesIncluded) {
  // The ripple reads beyond the shown part: the preview reads the picture
  // there, as Generate does, with either edge rule of the page.
  for (int edgeBox : {1, 0}) {
    SCOPED_TRACE(edgeBox);
    Open({Ripple(edgeBox)});
    ASSERT_TRUE(run.PreviewCropped);
    const TBitmap32 preview = Preview();
    ASSERT_EQ(preview.Width(), 60);
    EXPECT_TRUE(test::SamePixels(preview, Applied()));
  }
}

// A distortion after other stages reads their output around the shown part:
// the preview shows exactly the shown part of what Generate gives, edges
// included, at every zoom level (the control scales preview and result
// alike, so the pixels must agree before it does). The picture is cropped
// both ways at 2:1 and 1:1, only across at 1:2, and shown whole at 1:4.
TEST_F(StagePreview, ADistortionAfterOtherStagesShowsWhatGenerateGivesAtEveryZoom) {
  std::string off = test::Macro("Posterize", {{"Slider19", 4}});
  off.insert(0, "*");
  const struct {
    const char* Case;
    TStageLines Stages;
  } cases[] = {
      {"posterized, then rippled", {test::Macro("Posterize", {{"Slider19", 4}}), Ripple()}},
      {"blurred, then rippled with the edges held", {test::Macro("Gaussian Blur", {{"Slider6", 20}}), Ripple(0)}},
      {"crystallized, then marbled", {test::Macro("Crystallize", {{"Slider66", 12}}), test::Macro("Marble", {})}},
      {"posterized, then seen through glass",
       {test::Macro("Posterize", {{"Slider19", 3}}), test::Macro("Glass", {{"Slider63", 30}})}},
      {"a switched-off stage, then rippled", {off, Ripple()}},
      {"rippled as a tool file hands it in, after a stage", {test::Macro("Posterize", {{"Slider19", 4}}),
                                                             "\"" + Ripple() + "\"", "\"MS=CheckBox7=0,Slider80=5\""}},
  };
  for (TPreviewZoom zoom : {TPreviewZoom::Zoom2_1, TPreviewZoom::Zoom1_1, TPreviewZoom::Zoom1_2, TPreviewZoom::Zoom1_4})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Case) + " at preview size " + std::to_string(PreviewSizeOf(zoom)));
      Open(c.Stages, PreviewSizeOf(zoom), 700, 400);
      const TBitmap32 preview = Preview();
      ASSERT_EQ(preview.Width(), std::min(700, PreviewSizeOf(zoom)));
      ASSERT_EQ(preview.Height(), std::min(400, PreviewSizeOf(zoom)));
      // The run hands on the shown part, as every preview run does.
      EXPECT_TRUE(test::SamePixels(run.ResultBitmap, preview));
      EXPECT_TRUE(test::SamePixels(preview, Applied()));
    }
}

// ---------------------------------------------------------------- the dispatch table

TEST(DispatchTable, EveryNameIsAGalleryEffectWithAPage) {
  const std::vector<std::string>& names = DispatchTableNames();
  EXPECT_EQ(names.size(), 102u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  const TGalleryList& list = TGalleryList::BuiltIn();
  for (const std::string& name : names) {
    const TGalleryEntry* e = list.Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->Name, name);
    EXPECT_GE(e->Page, 0) << name;
  }
}

TEST(DispatchTable, RowsMatchNamesInFullAndCaseSensitively) {
  // Every name of the table has its wrapper.
  for (const std::string& name : DispatchTableNames()) EXPECT_TRUE(EffectWrapperFor(name)) << name;
  EXPECT_FALSE(EffectWrapperFor("merge all"));
  EXPECT_FALSE(EffectWrapperFor("Merge All "));
  EXPECT_FALSE(EffectWrapperFor("Merge"));
  EXPECT_FALSE(EffectWrapperFor("*Merge All"));
  for (const std::string& name : RegisteredEffectNames()) {
    const auto& all = DispatchTableNames();
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name << " is no name of the table";
  }
}

}  // namespace
}  // namespace qtx
