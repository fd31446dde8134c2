// Disk-based undo and redo of whole states.
//
// The store knows nothing of images: it holds an IState that saves the
// current state into a named file and loads a state back from one, and keeps
// an ordered list of such snapshot files in its folder. Code that changes the
// state calls BeginModify before the change and EndModify after it; only the
// outermost of nested calls records a snapshot (ModifyScope does both).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qtx {

class IState {
 public:
  virtual ~IState() = default;
  // Saves the current state into the named file.
  virtual void GetState(const std::filesystem::path& file) = 0;
  // Replaces the current state by the one stored in the named file.
  virtual void SetState(const std::filesystem::path& file) = 0;
};

// A call out of order (a programming error); the text says which.
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TUndoRedoState {
 public:
  // Snapshots go into `folder`, which must exist.
  TUndoRedoState(IState* state, std::filesystem::path folder);
  ~TUndoRedoState();
  TUndoRedoState(const TUndoRedoState&) = delete;
  TUndoRedoState& operator=(const TUndoRedoState&) = delete;

  // Opens a modification; the outermost call saves the current state as the
  // undo point and drops the redo branch. When saving fails the store is as
  // before the call (nesting included) and the error passes on.
  void BeginModify();
  void EndModify();
  void Undo();
  void Redo();
  // The newest undo point's snapshot (the one Undo restores next); empty when
  // there is none. An operation that stays open while other changes come
  // (a modeless tool window) keeps it as the point it began at.
  std::filesystem::path CurrentPoint() const;
  // Undoes back to the state `point` holds: that point and every one taken
  // after it. False, and nothing done, when the store no longer holds it
  // (dropped with a redo branch or as the oldest).
  bool UndoTo(const std::filesystem::path& point);

  unsigned MaxUsage() const { return FMaxUsage; }
  void SetMaxUsage(unsigned v) { FMaxUsage = v; }
  bool Modified() const { return FModified; }
  void SetModified(bool v) { FModified = v; }

  bool CanUndo() const { return FUndoPos >= 0 && FModifyCount == 0; }
  bool CanRedo() const { return FModifyCount == 0 && !FUndoRedoList.empty() && FUndoPos < int(FUndoRedoList.size()) - 1; }
  int ModifyCount() const { return FModifyCount; }
  int UndoPos() const { return FUndoPos; }
  const std::vector<std::filesystem::path>& Snapshots() const { return FUndoRedoList; }
  const std::filesystem::path& TailState() const { return FTailState; }

 private:
  std::filesystem::path NewSnapshot();
  void TrimToMaxUsage();

  IState* FState;
  std::filesystem::path FFolder;
  std::vector<std::filesystem::path> FUndoRedoList;  // oldest first
  int FModifyCount = 0;
  int FUndoPos = -1;
  std::filesystem::path FTailState;
  unsigned FMaxUsage = 30;
  bool FModified = false;
};

// BeginModify on entry, EndModify on every way out.
class ModifyScope {
 public:
  explicit ModifyScope(TUndoRedoState& store) : FStore(store) { FStore.BeginModify(); }
  ~ModifyScope() { FStore.EndModify(); }
  ModifyScope(const ModifyScope&) = delete;
  ModifyScope& operator=(const ModifyScope&) = delete;

 private:
  TUndoRedoState& FStore;
};

}  // namespace qtx
