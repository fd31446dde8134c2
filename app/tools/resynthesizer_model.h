// The "Resynthesizer" window without its widgets: the list of open documents
// to take the texture from, the sensitivity controls' mapping, and
// "Generate", which synthesises new texture from the chosen document into
// the active document as one undo step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/resynthesizer.h"
#include "document/tool_session.h"

namespace qtx {

class TDocument;

// How "Generate" ended.
enum class TResynthOutcome {
  NoOutput,    // no active document: nothing done
  NoInput,     // the chosen texture source is not an open document: nothing done
  Aborted,     // the large-output warning was answered with Abort (the undo point stays)
  Failed,      // the engine refused (Result tells why); the output is unchanged
  Stopped,     // the user stopped the run: the output and its undo history as before
  Done,
};

class TResynthesizerModel {
 public:
  // Outputs with more pixels than this ask first.
  static constexpr int64_t kLargeOutput = 600000;
  // The sensitivity slider's start (the spin edit shows it / 100).
  static constexpr int kSliderStart = 12;

  explicit TResynthesizerModel(IToolHost* host = nullptr);
  ~TResynthesizerModel();
  TResynthesizerModel(const TResynthesizerModel&) = delete;
  TResynthesizerModel& operator=(const TResynthesizerModel&) = delete;

  // The window's engine; it keeps its options between runs.
  TResynthesizer FResynth;

  // The window shows: the rest of the program is locked, the texture
  // sources listed (last window first, by file name) and the active
  // document's name chosen (-1: none).
  void FormShow();
  const std::vector<std::string>& Names() const { return FNames; }
  int ChosenAtShow() const { return FChosenAtShow; }
  // The window closes: the program is unlocked.
  void FormClose();

  // The slider moved: the sensitivity (0 taken as 0.01), which the spin
  // edit then shows.
  double SliderChanged(int position);
  // The slider's position for a value of the spin edit.
  static int SliderPosition(double value);

  // "Generate" with the combo's item `chosen` (-1: none). `confirmLarge` is
  // asked before a large output is synthesised; false aborts. `runEnded` is
  // called as soon as the run has stopped or done its work, before the
  // output takes the result (or is left as it was) and the rest of the
  // program is brought up to date: the window can go first.
  TResynthOutcome Generate(int chosen, const std::function<bool()>& confirmLarge,
                           const std::function<void()>& runEnded = {});
  // The engine's answer of the last run.
  TResynthResult Result() const { return FResult; }

  // "This texture is very large ..." with its line break.
  static std::string LargeOutputWarning();

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  void Unlock();

  IToolHost* FHost = nullptr;
  std::vector<std::string> FNames;
  // The documents, parallel to FNames.
  std::vector<TDocument*> FDocuments;
  int FChosenAtShow = -1;
  bool FLocked = false;
  TResynthResult FResult = TResynthResult::Done;
};

}  // namespace qtx
