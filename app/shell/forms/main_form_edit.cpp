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
  mPasteNewLayer = NewAction("Paste as New &Layer", "mPasteNewLayer", QKeySequence::Paste);
  mPasteNewImage = NewAction("Paste as New &Image", "mPasteNewImage");
  mnEdit->addActions({mUndo, mRedo});
  mnEdit->addSeparator();
  mnEdit->addActions({mCut, mCopy, mPasteNewLayer, mPasteNewImage});
  // Undo and redo put the document back into select mode and refresh it.
  auto step = [this](void (TUndoRedoState::*move)()) {
    return [this, move] {
      TView* v = ActiveView();
      if (!v) return;
      TBusyScope busy;
      try {
        (v->Doc().UndoRedo().*move)();
      } catch (const std::exception& e) {
        ShowError(this, e.what());
      }
      v->Doc().Mode = tmSelect;
      AfterLayerChange(*v);
    };
  };
  connect(mUndo, &QAction::triggered, this, step(&TUndoRedoState::Undo));
  connect(mRedo, &QAction::triggered, this, step(&TUndoRedoState::Redo));
}

}  // namespace qtx
