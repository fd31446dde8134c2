#include <gtest/gtest.h>

#include <stdexcept>

#include "document/undo_store.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// A state that is one number, saved as text.
class TNumberState : public IState {
 public:
  int Value = 0;
  bool FailNextSave = false;
  void GetState(const fs::path& file) override {
    if (FailNextSave) {
      FailNextSave = false;
      test::WriteBytes(file, "half");
      throw std::runtime_error("disk full");
    }
    test::WriteBytes(file, std::to_string(Value));
  }
  void SetState(const fs::path& file) override { Value = std::stoi(test::ReadBytes(file)); }
};

int FilesIn(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

class UndoStoreTest : public ::testing::Test {
 protected:
  // One modification: an undo point, then the change.
  void Modify(int newValue) {
    ModifyScope scope(*store);
    state.Value = newValue;
  }
  test::TTempDir dir;
  TNumberState state;
  std::unique_ptr<TUndoRedoState> store = std::make_unique<TUndoRedoState>(&state, dir.Path);
};

TEST_F(UndoStoreTest, UndoAndRedoWalkTheHistoryAndTheTail) {
  Modify(1);
  Modify(2);
  Modify(3);  // snapshots [0, 1, 2], current 3
  EXPECT_TRUE(store->Modified());
  EXPECT_EQ(store->UndoPos(), 2);
  EXPECT_EQ(FilesIn(dir.Path), 3);

  store->Undo();  // saves 3 as the tail
  EXPECT_EQ(state.Value, 2);
  EXPECT_TRUE(fs::exists(store->TailState()));
  store->Undo();
  EXPECT_EQ(state.Value, 1);
  store->Redo();
  EXPECT_EQ(state.Value, 2);
  store->Redo();  // back to the tail, whose file goes
  EXPECT_EQ(state.Value, 3);
  EXPECT_FALSE(fs::exists(store->TailState()));
  store->Redo();  // nothing newer
  EXPECT_EQ(state.Value, 3);
  EXPECT_EQ(FilesIn(dir.Path), 3);
}

TEST_F(UndoStoreTest, NothingToUndoOrRedoDoesNothing) {
  store->Undo();
  store->Redo();
  EXPECT_EQ(state.Value, 0);
  EXPECT_FALSE(store->Modified());
  EXPECT_EQ(FilesIn(dir.Path), 0);
}

TEST_F(UndoStoreTest, NestedModificationsRecordOneSnapshot) {
  store->BeginModify();
  store->BeginModify();
  state.Value = 5;
  store->EndModify();
  store->EndModify();
  EXPECT_EQ(store->Snapshots().size(), 1u);
}

TEST_F(UndoStoreTest, ModificationAfterUndoDropsTheRedoBranchAndTail) {
  Modify(1);
  Modify(2);
  Modify(3);
  store->Undo();
  store->Undo();  // current 1, undo position 0
  const fs::path dropped = store->Snapshots()[2];
  const fs::path tail = store->TailState();
  Modify(10);
  EXPECT_FALSE(fs::exists(dropped));
  EXPECT_FALSE(fs::exists(tail));
  EXPECT_EQ(store->Snapshots().size(), 2u);  // [0, 1]
  store->Redo();  // nothing newer than the modification
  EXPECT_EQ(state.Value, 10);
  store->Undo();
  EXPECT_EQ(state.Value, 1);
  store->Redo();
  EXPECT_EQ(state.Value, 10);
}

// An operation that stays open while other changes come keeps the point it
// began at; going back to it undoes the later points too, and Redo brings
// them back in order. A point the store no longer holds changes nothing.
TEST_F(UndoStoreTest, UndoToGoesBackPastTheLaterPoints) {
  EXPECT_TRUE(store->CurrentPoint().empty());
  EXPECT_FALSE(store->UndoTo(store->CurrentPoint()));
  Modify(1);
  Modify(2);  // the operation begins here: snapshot of 1
  const fs::path began = store->CurrentPoint();
  EXPECT_EQ(began, store->Snapshots()[1]);
  Modify(3);
  Modify(4);
  EXPECT_TRUE(store->UndoTo(began));
  EXPECT_EQ(state.Value, 1);
  EXPECT_EQ(store->UndoPos(), 0);
  store->Redo();
  EXPECT_EQ(state.Value, 2);
  store->Redo();
  store->Redo();
  EXPECT_EQ(state.Value, 4);

  store->UndoTo(began);
  Modify(7);  // drops the redo branch, `began` with it
  EXPECT_FALSE(store->UndoTo(began));
  EXPECT_EQ(state.Value, 7);
  EXPECT_EQ(store->UndoPos(), 1);
}

// A command that the user stops before its end takes its point back whole:
// the state as before, the history as before (its redo branch, its tail and
// the modified flag too), as if it had never begun. A command that ends
// keeps its point like any other.
TEST_F(UndoStoreTest, AWithdrawnPointLeavesTheHistoryAsItWas) {
  Modify(1);
  Modify(2);
  Modify(3);
  store->Undo();
  store->Undo();  // current 1; redo 2 and the tail 3
  store->SetModified(false);
  const std::vector<fs::path> snapshots = store->Snapshots();
  const fs::path tail = store->TailState();
  {
    TWithdrawablePoint point(*store);
    state.Value = 99;  // half-made
    point.Withdraw();
  }
  EXPECT_EQ(state.Value, 1);
  EXPECT_EQ(store->Snapshots(), snapshots);
  EXPECT_EQ(store->TailState(), tail);
  EXPECT_EQ(store->UndoPos(), 0);
  EXPECT_FALSE(store->Modified());
  EXPECT_EQ(FilesIn(dir.Path), 4);
  store->Redo();
  EXPECT_EQ(state.Value, 2);
  store->Redo();
  EXPECT_EQ(state.Value, 3);

  {
    TWithdrawablePoint point(*store);
    state.Value = 4;
  }
  EXPECT_EQ(store->Snapshots().size(), 4u);
  store->Undo();
  EXPECT_EQ(state.Value, 3);
}

// The oldest point that a withdrawn point pushed out of a full store comes
// back with it; kept, it goes for good.
TEST_F(UndoStoreTest, AWithdrawnPointGivesBackTheOldestItPushedOut) {
  store->SetMaxUsage(2);
  Modify(1);
  Modify(2);
  const fs::path oldest = store->Snapshots().front();
  {
    TWithdrawablePoint point(*store);
    state.Value = 3;
    EXPECT_TRUE(fs::exists(oldest));
    point.Withdraw();
  }
  EXPECT_EQ(store->Snapshots().front(), oldest);
  store->Undo();
  store->Undo();
  EXPECT_EQ(state.Value, 0);
  store->Redo();
  store->Redo();
  {
    TWithdrawablePoint point(*store);
    state.Value = 3;
  }
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_EQ(FilesIn(dir.Path), 2);
}

TEST_F(UndoStoreTest, The31stModificationDropsTheOldest) {
  for (int i = 1; i <= 30; ++i) Modify(i);
  const fs::path oldest = store->Snapshots().front();
  Modify(31);
  EXPECT_EQ(store->Snapshots().size(), 30u);
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_EQ(store->UndoPos(), 29);
  for (int i = 0; i < 30; ++i) store->Undo();
  EXPECT_EQ(state.Value, 1);  // the state before modification 2; 0 was dropped
}

TEST_F(UndoStoreTest, CallsOutOfOrderFailWithTheirTexts) {
  try {
    store->EndModify();
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "TUndoRedoState.EndModify: EndModify was called more times than BeginModify");
  }
  store->BeginModify();
  EXPECT_THROW(store->Undo(), EAssertionFailed);
  try {
    store->Redo();
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "TUndoRedoState.Redo: should not be called while modifying");
  }
  store->EndModify();
  EXPECT_THROW(TUndoRedoState(nullptr, dir.Path), EAssertionFailed);
}

TEST_F(UndoStoreTest, FailedSnapshotLeavesTheStoreUsable) {
  Modify(1);
  state.FailNextSave = true;
  EXPECT_THROW(store->BeginModify(), std::runtime_error);
  EXPECT_EQ(store->ModifyCount(), 0);
  EXPECT_EQ(store->Snapshots().size(), 1u);
  EXPECT_EQ(FilesIn(dir.Path), 1);  // the half-written file is gone
  Modify(2);
  store->Undo();
  EXPECT_EQ(state.Value, 1);
}

TEST_F(UndoStoreTest, DestroyingTheStoreRemovesEveryFileIncludingTheTail) {
  Modify(1);
  Modify(2);
  store->Undo();
  EXPECT_EQ(FilesIn(dir.Path), 3);
  store.reset();
  EXPECT_EQ(FilesIn(dir.Path), 0);
}

}  // namespace
}  // namespace qtx
