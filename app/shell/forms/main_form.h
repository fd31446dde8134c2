// The main window: MDI area for the document windows, status bar with the
// progress bar every long operation steps.
#pragma once

#include <QMainWindow>

#include "progress/progress.h"

class QMdiArea;
class QProgressBar;
class QLabel;

namespace qtx {

inline constexpr const char* kApplicationTitle = "Pattern Loom";

class TMainFormQTX : public QMainWindow, public IProgress {
  Q_OBJECT

 public:
  explicit TMainFormQTX(QWidget* parent = nullptr);
  ~TMainFormQTX() override;

  // One step of the progress bar: at its maximum it first wraps to 0.
  void ProgressStepIt();
  // Runs the bar to its end, a step each 30 ms, then resets it.
  void ProgressComplete();

  // IProgress
  void StepIt() override { ProgressStepIt(); }
  void Complete() override { ProgressComplete(); }
  void Pump() override;
  bool Aborted() const override { return FAbortRequested; }
  void RequestAbort(bool on) { FAbortRequested = on; }

  QMdiArea* MDIArea = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* StatusMessage = nullptr;

 private:
  bool FAbortRequested = false;
};

}  // namespace qtx
