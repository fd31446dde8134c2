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
  FModified = true;
  // Drop the redo branch.
  while (int(FUndoRedoList.size()) - 1 > FUndoPos) {
    RemoveIfExists(FUndoRedoList.back());
    FUndoRedoList.pop_back();
  }
  FUndoRedoList.push_back(snapshot);
  FUndoPos = int(FUndoRedoList.size()) - 1;
  RemoveIfExists(FTailState);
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
  for (int i = std::min(FUndoPos, int(FUndoRedoList.size()) - 1); i >= 0; --i) {
    if (FUndoRedoList[size_t(i)] != point) continue;
    while (FUndoPos >= i) Undo();
    return true;
  }
  return false;
}

void TUndoRedoState::TrimToMaxUsage() {
  while (!FUndoRedoList.empty() && FUndoRedoList.size() > FMaxUsage) {
    RemoveIfExists(FUndoRedoList.front());
    FUndoRedoList.erase(FUndoRedoList.begin());
    if (FUndoPos > -1) --FUndoPos;
  }
}

}  // namespace qtx
