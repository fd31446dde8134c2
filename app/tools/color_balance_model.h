// The "Color Balance" dialog without its window: the settings the sliders and
// spin edits edit, the tonal range they show, and the live preview of the
// program-wide balance in the active document.
#pragma once

#include <memory>
#include <string>

#include "tools/color_balance.h"
#include "document/tool_session.h"

namespace qtx {

class TColorBalanceModel {
 public:
  // host nullptr: the program's host; balance nullptr: the program-wide balance.
  explicit TColorBalanceModel(IToolHost* host = nullptr, TColorBalance* balance = nullptr);

  TColorBalance& Balance() { return *FBalance; }
  const TColorBalance& Balance() const { return *FBalance; }
  TToolSession& Session() { return *FSession; }

  // The dialog shows: the OK mark is cleared, the active document's target is
  // kept (with an undo point) and the settings left from the last use act at
  // once. False without a document.
  bool FormShow();
  // Tables rebuilt, the kept copy balanced into the document, progress completed.
  void ExecuteColorBalance();

  // The current range's setting of an axis, and its track-bar position (+100).
  int Setting(int axis) const;
  int TrackPosition(int axis) const { return Setting(axis) + 100; }
  // The range the sliders edit; the image does not change.
  void ChangeTransferMode(int mode);
  // A track bar moved to `position` (0..200): a changed setting is stored and
  // applied. True when it was.
  bool ChangeColorBalance(int axis, int position);
  // A spin edit took `value`: it is held to -100..100 (the value returned,
  // which the edit and its track bar show); a changed setting is stored and
  // applied.
  int ChangeColorEdit(int axis, int value);
  void ChangePreserveLuminosity(bool on);
  // "&Reset": every range's settings to 0, applied.
  void btnResetClick();

  // OK keeps the result; any other close restores the kept copy.
  void btnOkClick() { FOk = true; }
  bool OkMark() const { return FOk; }
  void FormClose();

  // The spin edit's text of a value: "+" in front above 0 ("+5", "0", "-5").
  static std::string EditText(int value);

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }

  IToolHost* FHost;
  TColorBalance* FBalance;
  std::unique_ptr<TToolSession> FSession;
  bool FOk = false;
};

}  // namespace qtx
