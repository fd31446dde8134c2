/*
 * Turns slider and spin-edit moves into settings of a colour balance and previews the result in
 * the document. A changed value is stored for the current tonal range, then the tables are rebuilt
 * and the kept copy is balanced afresh, so successive edits don't pile up. FormShow must begin the
 * session first, and FormClose settles it by the OK mark.
 */
#include "tools/color_balance_model.h"

#include "gr32/resampler.h"
#include "numerics/numerics.h"

namespace qtx {

TColorBalanceModel::TColorBalanceModel(IToolHost* host, TColorBalance* balance)
    : FHost(host), FBalance(balance ? balance : &ColorBalance()),
      FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

bool TColorBalanceModel::FormShow() {
  FOk = false;
  if (!FSession->Begin()) return false;
  ExecuteColorBalance();
  return true;
}

void TColorBalanceModel::ExecuteColorBalance() {
  // Runs even without an active session, so the tables still follow the settings.
  FBalance->BuildLut();
  if (FSession->Active()) {
    // The target starts as the kept copy, so the balance leaves its alpha
    // and its layer's drawing properties as they were.
    FSession->Preview([this](const TBitmap32& saved, TBitmap32& target) {
      FBalance->Apply(saved, target);
      target.Resampler = TLinearResampler();
    });
  }
  Host().ProgressComplete();
}

int TColorBalanceModel::Setting(int axis) const {
  // TransferMode is a public field of the balance, so clamping it here keeps the index inside the
  // three-element array.
  return FBalance->Axis(axis)[static_cast<size_t>(Clamp(FBalance->TransferMode, 0, 2))];
}

void TColorBalanceModel::ChangeTransferMode(int mode) { FBalance->TransferMode = Clamp(mode, 0, 2); }

bool TColorBalanceModel::ChangeColorBalance(int axis, int position) {
  // Position 100 is neutral: 130 stores 30, while 250 is held to 200 and stores 100.
  const int value = Clamp(position, 0, 200) - 100;
  int& setting = FBalance->Axis(axis)[static_cast<size_t>(Clamp(FBalance->TransferMode, 0, 2))];
  if (setting == value) return false;
  setting = value;
  ExecuteColorBalance();
  return true;
}

int TColorBalanceModel::ChangeColorEdit(int axis, int value) {
  const int held = Clamp(value, -100, 100);
  ChangeColorBalance(axis, held + 100);
  return held;
}

void TColorBalanceModel::ChangePreserveLuminosity(bool on) {
  FBalance->PreserveLuminosity = on;
  ExecuteColorBalance();
}

void TColorBalanceModel::btnResetClick() {
  FBalance->Reset();
  ExecuteColorBalance();
}

void TColorBalanceModel::FormClose() {
  if (FOk) FSession->Accept();
  else FSession->Reject();
  FSession->Close();
}

std::string TColorBalanceModel::EditText(int value) {
  return (value > 0 ? "+" : "") + std::to_string(value);
}

}  // namespace qtx
