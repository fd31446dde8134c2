// The main window's Edit menu.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <vector>

#include "document/forms/view_form.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"

namespace qtx {

namespace {

// Undo and Redo act on the image whatever control of the main window has the
// focus: the zoom box's text and the free-transform bar's number edits have
// an undo of their own, which would otherwise take the keys first.
class TImageUndoKeys : public QObject {
 public:
  TImageUndoKeys(TMainFormQTX& form, std::initializer_list<const QAction*> commands)
      : QObject(&form), FForm(form), FCommands(commands) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != &FForm) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* a : FCommands)
      if (a->shortcuts().contains(pressed)) {
        // Not taken here, nor by the control or its parents: the command's
        // short-cut runs.
        key->ignore();
        return true;
      }
    return false;
  }

 private:
  TMainFormQTX& FForm;
  std::vector<const QAction*> FCommands;
};

}  // namespace

void TMainFormQTX::BuildEditMenu() {
  mUndo = NewAction("&Undo", "mUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
  mRedo = NewAction("&Redo", "mRedo");
  mRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  // Installed before the main window's short-cut hook (InitTiledCommands),
  // which therefore sees the keys first.
  qApp->installEventFilter(new TImageUndoKeys(*this, {mUndo, mRedo}));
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
