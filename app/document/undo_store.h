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

  // The undo point of a command that the user may stop before its end (see
  // TWithdrawablePoint). While one is open, the snapshots that taking points
  // drops (the redo branch, the oldest points) are kept on disk, so that the
  // history can be put back.
  struct THistory {
    std::vector<std::filesystem::path> List;
    int Pos = -1;
    std::filesystem::path Tail;
    bool Modified = false;
  };
  THistory OpenWithdrawable();
  // The command is done: the point stays, what it dropped goes for good.
  void KeepWithdrawable(const THistory& before);
  // The command was stopped: the state goes back to the point the command
  // took (unless `loadPoint` is false: the command changed nothing, and the
  // state is the point's already), and the history to what it was before
  // (the point gone).
  void Withdraw(const THistory& before, bool loadPoint = true);

 private:
  std::filesystem::path NewSnapshot();
  void TrimToMaxUsage();
  // A snapshot the history no longer holds: removed, or kept while a
  // withdrawable point is open.
  void Drop(const std::filesystem::path& p);
  int FWithdrawable = 0;
  std::vector<std::filesystem::path> FDropped;

  IState* FState;
  std::filesystem::path FFolder;
  std::vector<std::filesystem::path> FUndoRedoList;  // oldest first
  int FModifyCount = 0;
  int FUndoPos = -1;
  std::filesystem::path FTailState;
  unsigned FMaxUsage = 30;
  bool FModified = false;
};

// The undo point of a command that the user may stop before its end (a
// generation into the document, a resynthesis): taken at once, as any
// point. Withdraw (the command stopped) puts the document back to it and
// the history as it was before: no new point, the redo branch and the
// modified flag as they were, as if the command had never begun. Otherwise
// the point stays when the object goes. WithdrawUnchanged is for a command
// stopped before it wrote anything: the history goes back the same way, and
// the document, which is as the point holds it, is not loaded again (on a
// large picture that load is most of what a stop would cost).
class TWithdrawablePoint {
 public:
  explicit TWithdrawablePoint(TUndoRedoState& store);
  ~TWithdrawablePoint();
  TWithdrawablePoint(const TWithdrawablePoint&) = delete;
  TWithdrawablePoint& operator=(const TWithdrawablePoint&) = delete;
  void Withdraw();
  void WithdrawUnchanged();

 private:
  TUndoRedoState& FStore;
  TUndoRedoState::THistory FBefore;
  bool FOpen = true;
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
