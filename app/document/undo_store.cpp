/*
 * Keeps undo history as a list of snapshot files plus a position, where each snapshot holds the
 * state from before one change. Undo loads the entry at the position and steps down; entries above
 * the position form the redo branch. The newest state is in no entry, so the first Undo saves it
 * to a separate tail file, which the last Redo loads. A withdrawable point copies these fields
 * beforehand and defers deletion of dropped files, so the old history can be put back.
 */
#include "document/undo_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace qtx {

namespace fs = std::filesystem;

namespace {

// Errors are swallowed, so cleanup in destructors and catch blocks cannot throw over the original
// error.
void RemoveIfExists(const fs::path& p) {
  std::error_code ec;
  if (!p.empty()) fs::remove(p, ec);
}

}  // namespace

TUndoRedoState::TUndoRedoState(IState* state, fs::path folder) : FState(state), FFolder(std::move(folder)) {
  if (!state) throw EAssertionFailed("AState should not be nil for \"TUndoRedoState.Create(AState: IState)\"");
}

TUndoRedoState::~TUndoRedoState() {
  for (const fs::path& p : FUndoRedoList) RemoveIfExists(p);
  RemoveIfExists(FTailState);
}

// A new empty file of a fresh name "QTX<hex>.tmp", created exclusively and
// readable by the user only.
fs::path TUndoRedoState::NewSnapshot() {
  static std::mt19937 gen{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "QTX%04X.tmp", static_cast<unsigned>(gen() & 0xFFFF));
    fs::path p = FFolder / name;
    // O_EXCL makes a taken name fail with EEXIST, which draws another; any other error ends the
    // loop at once.
    int fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return p;
    }
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("Cannot create a snapshot file in \"" + FFolder.string() + "\"");
}

void TUndoRedoState::BeginModify() {
  ++FModifyCount;
  if (FModifyCount != 1) return;
  // Save the current state first, so a failure changes nothing.
  fs::path snapshot;
  try {
    snapshot = NewSnapshot();
    FState->GetState(snapshot);
  } catch (...) {
    RemoveIfExists(snapshot);
    --FModifyCount;
    throw;
  }
  // Set only once the snapshot exists, and even if the caller then changes nothing.
  FModified = true;
  // Drop the redo branch.
  while (int(FUndoRedoList.size()) - 1 > FUndoPos) {
    Drop(FUndoRedoList.back());
    FUndoRedoList.pop_back();
  }
  FUndoRedoList.push_back(snapshot);
  FUndoPos = int(FUndoRedoList.size()) - 1;
  // The tail belongs to the redo branch just dropped, so it goes too.
  Drop(FTailState);
  FTailState.clear();
  TrimToMaxUsage();
}

void TUndoRedoState::EndModify() {
  if (FModifyCount <= 0)
    throw EAssertionFailed("TUndoRedoState.EndModify: EndModify was called more times than BeginModify");
  --FModifyCount;
}

void TUndoRedoState::Undo() {
  if (FModifyCount > 0) throw EAssertionFailed("TUndoRedoState.Undo: should not be called while modifying");
  if (FUndoPos < 0) return;
  // True only when nothing is undone; further undos leave the tail alone.
  if (FUndoPos == int(FUndoRedoList.size()) - 1) {
    // The current state is newer than every snapshot: keep it as the tail.
    fs::path tail;
    try {
      tail = NewSnapshot();
      FState->GetState(tail);
    } catch (...) {
      RemoveIfExists(tail);
      throw;
    }
    RemoveIfExists(FTailState);
    FTailState = tail;
  }
  FState->SetState(FUndoRedoList[FUndoPos]);
  --FUndoPos;
  TrimToMaxUsage();
}

void TUndoRedoState::Redo() {
  if (FModifyCount > 0) throw EAssertionFailed("TUndoRedoState.Redo: should not be called while modifying");
  const int count = int(FUndoRedoList.size());
  if (count == 0 || FUndoPos >= count - 1) return;
  // The current state equals entry FUndoPos + 1, so the next one is at + 2. With three entries and
  // position 0, entry 2 is loaded; at position 1, index 3 is past the end and the tail is loaded.
  if (FUndoPos + 2 > count - 1) {
    FState->SetState(FTailState);
    RemoveIfExists(FTailState);
    FTailState.clear();  // a later file may take the same name
  } else {
    FState->SetState(FUndoRedoList[FUndoPos + 2]);
  }
  ++FUndoPos;
}

fs::path TUndoRedoState::CurrentPoint() const {
  return FUndoPos >= 0 && FUndoPos < int(FUndoRedoList.size()) ? FUndoRedoList[size_t(FUndoPos)] : fs::path();
}

bool TUndoRedoState::UndoTo(const fs::path& point) {
  if (point.empty()) return false;
  // Searches downward from the position, so points already undone are not found.
  for (int i = std::min(FUndoPos, int(FUndoRedoList.size()) - 1); i >= 0; --i) {
    if (FUndoRedoList[size_t(i)] != point) continue;
    while (FUndoPos >= i) Undo();
    return true;
  }
  return false;
}

void TUndoRedoState::Drop(const fs::path& p) {
  if (p.empty()) return;
  if (FWithdrawable > 0)
    FDropped.push_back(p);
  else
    RemoveIfExists(p);
}

TUndoRedoState::THistory TUndoRedoState::OpenWithdrawable() {
  THistory before{FUndoRedoList, FUndoPos, FTailState, FModified};
  // Raised before BeginModify so that Drop sets files aside instead of deleting them.
  ++FWithdrawable;
  try {
    BeginModify();
  } catch (...) {
    --FWithdrawable;
    throw;
  }
  EndModify();
  return before;
}

void TUndoRedoState::KeepWithdrawable(const THistory&) {
  // With nested points, only the outermost one to close deletes the files set aside.
  if (--FWithdrawable > 0) return;
  for (const fs::path& p : FDropped) RemoveIfExists(p);
  FDropped.clear();
}

void TUndoRedoState::Withdraw(const THistory& before, bool loadPoint) {
  // The point the command took: the newest one that the history before
  // did not hold.
  const fs::path point = CurrentPoint();
  // Inside an open modification BeginModify saves nothing, so the current point may be an older
  // one that must not be loaded.
  const bool taken = !point.empty() && std::find(before.List.begin(), before.List.end(), point) == before.List.end();
  // Must come before the loop below, which deletes this file.
  if (taken && loadPoint && FModifyCount == 0) FState->SetState(point);
  for (const fs::path& p : FUndoRedoList)
    if (std::find(before.List.begin(), before.List.end(), p) == before.List.end()) RemoveIfExists(p);
  if (FTailState != before.Tail) RemoveIfExists(FTailState);
  FUndoRedoList = before.List;
  FUndoPos = before.Pos;
  FTailState = before.Tail;
  FModified = before.Modified;
  // What the point dropped is the history's again.
  std::erase_if(FDropped, [&](const fs::path& p) {
    return std::find(FUndoRedoList.begin(), FUndoRedoList.end(), p) != FUndoRedoList.end() || p == FTailState;
  });
  // Closes the point; files put back in the history have left FDropped by now and survive.
  KeepWithdrawable(before);
}

TWithdrawablePoint::TWithdrawablePoint(TUndoRedoState& store) : FStore(store), FBefore(store.OpenWithdrawable()) {}

TWithdrawablePoint::~TWithdrawablePoint() {
  if (FOpen) FStore.KeepWithdrawable(FBefore);
}

void TWithdrawablePoint::Withdraw() {
  if (!FOpen) return;
  // Cleared first so the destructor does not close the point a second time.
  FOpen = false;
  FStore.Withdraw(FBefore);
}

void TWithdrawablePoint::WithdrawUnchanged() {
  if (!FOpen) return;
  FOpen = false;
  FStore.Withdraw(FBefore, false);
}

void TUndoRedoState::TrimToMaxUsage() {
  while (!FUndoRedoList.empty() && FUndoRedoList.size() > FMaxUsage) {
    Drop(FUndoRedoList.front());
    FUndoRedoList.erase(FUndoRedoList.begin());
    // Indices shift down with the erased front: at a limit of 30, a 31st entry moves the position
    // from 30 to 29.
    if (FUndoPos > -1) --FUndoPos;
  }
}

}  // namespace qtx
