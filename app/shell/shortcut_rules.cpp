/*
 * Decides on keys without touching a window: AppShortCutRule remembers the last key in a variable
 * the caller keeps between calls, while THiddenKeySequence holds its progress in four marks.
 */
#include "shell/shortcut_rules.h"

namespace qtx {

namespace {

bool ShortCutIsLetterOrEnter(uint16_t key) { return (key >= 'A' && key <= 'Z') || key == kShortCutEnter; }

}  // namespace

TShortCutOutcome AppShortCutRule(const TShortCutInput& in, uint16_t& LastShortCutKey) {
  TShortCutOutcome out;
  if (ShortCutIsLetterOrEnter(in.Key)) {
    if (in.ActiveFormName == "Variations" || in.ActiveFormName == "ParametersForm") {
      if (in.Key == LastShortCutKey)
        out.DropKey = true;
      else
        LastShortCutKey = in.Key;
    }
  } else {
    // After A, A, F1, A in a texture window the second A is dropped and the last one acts again.
    LastShortCutKey = 0;
  }
  if (in.Key == kShortCutAlt && (in.TiledEditMode || in.TiledViewOnlyMode)) out.Handled = true;
  if (in.Key == kShortCutF1) out.OpenHelp = true;
  return out;
}

void THiddenKeySequence::KeyDown(uint16_t key, bool ctrl) {
  if (!ctrl) return;
  for (size_t i = 0; i < Letters.size(); ++i) {
    if (key != Letters[i]) continue;
    if (i == 0 || FMarks[i - 1]) FMarks[i] = true;
    return;
  }
  // Before three marks are set a stray key does no harm: P, X, L, U, M still completes.
  if (FMarks[0] && FMarks[1] && FMarks[2]) Reset();
}

std::string_view HiddenSequenceMessage() {
  return "Pattern Loom\n\nWoven pixel by pixel, one tile at a time.";
}

}  // namespace qtx
