// The main window's Edit menu.
#include <QAction>
#include <QMenu>

#include "document/forms/view_form.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"

namespace qtx {

void TMainFormQTX::BuildEditMenu() {
  mUndo = NewAction("&Undo", "mUndo", QKeySequence::Undo);
  mRedo = NewAction("&Redo", "mRedo", QKeySequence::Redo);
  mCut = NewAction("Cu&t", "mCut", QKeySequence::Cut);
  mCopy = NewAction("&Copy", "mCopy", QKeySequence::Copy);
  mPasteLayer = NewAction("&Paste as New Layer", "mPasteLayer", QKeySequence::Paste);
  mPasteImage = NewAction("Paste as New &Image", "mPasteImage", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
  mnEdit->addActions({mUndo, mRedo});
  mnEdit->addSeparator();
  mnEdit->addActions({mCut, mCopy, mPasteLayer, mPasteImage});
  connect(mUndo, &QAction::triggered, this, &TMainFormQTX::mUndoExecute);
  connect(mRedo, &QAction::triggered, this, &TMainFormQTX::mRedoExecute);
}

// Undo and redo put the document back into select mode, step its undo store
// and refresh it; a snapshot that cannot be read says why.
namespace {

void StepUndoStore(TMainFormQTX& form, void (TUndoRedoState::*move)()) {
  TView* v = form.ActiveView();
  if (!v) return;
  TBusyScope busy;
  v->Doc().Mode = tmSelect;
  try {
    (v->Doc().UndoRedo().*move)();
  } catch (const std::exception& e) {
    ShowError(&form, e.what());
  }
  form.AfterLayerChange(*v);
}

}  // namespace

void TMainFormQTX::mUndoExecute() { StepUndoStore(*this, &TUndoRedoState::Undo); }

void TMainFormQTX::mRedoExecute() { StepUndoStore(*this, &TUndoRedoState::Redo); }

}  // namespace qtx
