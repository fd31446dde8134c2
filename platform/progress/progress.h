// Progress and abort of long work.
//
// Long loops run on the GUI thread. Instead of pumping the window system's
// messages themselves they report here: StepIt advances the progress bar,
// Pump lets the program answer the user (repaint, a slider moved, the stop
// key) and Aborted tells whether the user asked to stop. The main window
// implements this with its status-bar progress bar; tests use a silent one.
#pragma once

#include <cstdint>
#include <exception>

namespace qtx {

class IProgress {
 public:
  virtual ~IProgress() = default;
  // Advances the bar by its step, wrapping to 0 at its maximum.
  virtual void StepIt() = 0;
  // Finishes the bar and resets it.
  virtual void Complete() = 0;
  // Lets pending user input and repaints run (once per row of a pixel loop).
  virtual void Pump() = 0;
  // True once the user asked to stop the running work; read after Pump.
  virtual bool Aborted() const = 0;
  // A long command starts and ends (see TBusyScope); calls nest. A sink
  // that stands in front of another passes both on: the program holds a
  // document that long work draws into only while it knows of the work.
  virtual void BeginWork() = 0;
  virtual void EndWork() = 0;
};

// Does nothing and never aborts; counts the calls so tests can see them.
class TSilentProgress : public IProgress {
 public:
  void StepIt() override { ++Steps; }
  void Complete() override { ++Completions; }
  void Pump() override { ++Pumps; }
  bool Aborted() const override { return false; }
  // No window shows that work runs.
  void BeginWork() override {}
  void EndWork() override {}

  int Steps = 0;
  int Completions = 0;
  int Pumps = 0;
};

// Reports an abort once Pump has run a given number of times.
class TAbortAfterProgress : public TSilentProgress {
 public:
  explicit TAbortAfterProgress(int pumps) : FLimit(pumps) {}
  bool Aborted() const override { return Pumps >= FLimit; }

 private:
  int FLimit;
};

// Steps a sink in proportion to the items of a loop: `steps` times over
// `total` items, or once per item when there are no more items than steps.
// A loop over thousands of small items (the layers of a document) so moves
// the bar at a pace the eye can follow, and does not repaint it per item.
class TProportionalSteps {
 public:
  TProportionalSteps(IProgress& sink, int64_t total, int steps = 10)
      : FSink(sink), FTotal(total), FSteps(total < steps ? total : steps) {}
  // One more item done.
  void ItemDone() {
    ++FDone;
    if (FTotal <= 0) return;
    const int64_t reached = (FDone < FTotal ? FDone : FTotal) * FSteps / FTotal;
    for (; FStepped < reached; ++FStepped) FSink.StepIt();
  }

 private:
  IProgress& FSink;
  int64_t FTotal;
  int64_t FSteps;
  int64_t FDone = 0;
  int64_t FStepped = 0;
};

// Lets a loop whose items differ widely in cost (microseconds for most,
// tens of milliseconds for some) answer the user at a steady pace: Stop,
// called once per item, pumps the program's sink when `intervalMs` have
// passed since the last pump and tells whether the user asked to stop.
class TPacedPoll {
 public:
  explicit TPacedPoll(int intervalMs = 25);
  bool Stop();

 private:
  int64_t FInterval;  // in the clock's nanoseconds
  int64_t FLast;
};

// Thrown by long work that the user stopped between two of its steps; the
// command that started it puts back what it changed and reports nothing.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "The work was stopped."; }
};

// Lets the program answer the user (Pump), then throws EAbort when the user
// asked to stop.
void PumpOrStop();

// Work that may be given up half-way: the code that starts it catches
// EAbort and puts back what the work changed (a generation, a gallery
// effect, a tool's preview). While a TStoppableWork lives on a thread, the
// long operations under it call StopPoint() as they go, once per row or
// band of rows: about every kStopPointPace milliseconds it lets the program
// answer the user (Pump), and it throws EAbort once the user asked to stop.
// Anywhere else StopPoint() does nothing, so an operation that has stop
// points never stops a caller that cannot give up half-way. The innermost
// of the scopes below decides.
class TStoppableWork {
 public:
  TStoppableWork();
  ~TStoppableWork();
  TStoppableWork(const TStoppableWork&) = delete;
  TStoppableWork& operator=(const TStoppableWork&) = delete;

 private:
  bool FOuter;
};

// While it lives, the stop points of this thread do nothing: code that
// cannot be left half-way (a run's own bookkeeping around the work it
// starts), or work that other threads share at that moment (the chunks of a
// parallel loop), which must not let the program run in between.
class TNoStopPoints {
 public:
  TNoStopPoints();
  ~TNoStopPoints();
  TNoStopPoints(const TNoStopPoints&) = delete;
  TNoStopPoints& operator=(const TNoStopPoints&) = delete;

 private:
  bool FOuter;
};

// The wall time between two pumps of the stop points, in milliseconds.
inline constexpr int kStopPointPace = 20;

// True while the stop points of this thread act.
bool StopPointsAct();
void StopPoint();

// The program-wide progress sink; a silent one until the main window sets its own.
IProgress& Progress();
// Installs a sink (nullptr restores the silent one); the caller keeps ownership.
void SetProgress(IProgress* progress);

// Many short runs shown as one piece of work (the nine previews of a batch):
// while the scope lives it is the program's sink and holds back the runs'
// Complete calls, each of which would run the bar to its end (the main
// window animates that); the bar is completed once when the scope ends.
// Steps, pumps, the stop request and the busy mark go to the sink it replaced.
class TCompleteOnceScope : public IProgress {
 public:
  TCompleteOnceScope();
  ~TCompleteOnceScope() override;
  TCompleteOnceScope(const TCompleteOnceScope&) = delete;
  TCompleteOnceScope& operator=(const TCompleteOnceScope&) = delete;

  void StepIt() override { FOuter.StepIt(); }
  void Complete() override { FHeld = true; }
  void Pump() override { FOuter.Pump(); }
  bool Aborted() const override { return FOuter.Aborted(); }
  void BeginWork() override { FOuter.BeginWork(); }
  void EndWork() override { FOuter.EndWork(); }

 private:
  IProgress& FOuter;
  bool FHeld = false;
};

// Marks a long command for as long as it lives: the program shows that it
// works (the busy cursor and the progress bar) and, once the outermost scope
// ends, the normal cursor and an empty progress bar again. Every command that
// may take long opens one; scopes nest.
class TBusyScope {
 public:
  TBusyScope() : FProgress(Progress()) { FProgress.BeginWork(); }
  ~TBusyScope() { FProgress.EndWork(); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  IProgress& FProgress;
};

}  // namespace qtx
