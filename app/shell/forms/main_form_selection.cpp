// The main window's Selection menu.
#include <QAction>
#include <QMenu>

#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "services/forms/hints.h"

namespace qtx {

// Builds the Selection menu and ties its items to the active document's Mode and Selector. The
// commands act on the document through OnDocument, while mnMakeSelectionClick switches Mode
// between tmSelect and tmMakeSelect. Checks and enabled states are worked out afresh from the
// document whenever the menu is about to open, so a command need not update the other items.
void TMainFormQTX::BuildSelectionMenu() {
  mMakeSelection = NewAction("&Make a Selection", "mMakeSelection");
  mMakeSelection->setCheckable(true);
  mnSelection->addAction(mMakeSelection);
  connect(mMakeSelection, &QAction::triggered, this, &TMainFormQTX::mnMakeSelectionClick);
  QAction* selectAll = AddCommand(mnSelection, "Select &All", "mnSelectAll",
                                  OnDocument([](TView& v) { SelectAll(v.Doc()); }), QKeySequence::SelectAll);
  QAction* deselect =
      AddCommand(mnSelection, "&Deselect", "mnDeselect", OnDocument([](TView& v) { Deselect(v.Doc()); }));
  mCrop = AddCommand(mnSelection, "&Crop to Selection", "mCrop", OnDocument([this](TView& v) {
                       if (!CropToSelection(v.Doc())) ShowError(this, "The selection is too small, please enlarge it.");
                       v.SetCaption();
                     }));
  QAction* convert = AddCommand(mnSelection, "Convert to &Layer", "mnConvertToLayer", OnDocument([this](TView& v) {
                                  // Layer may give null here; the size test is then skipped and
                                  // CheckSizeAndConvertToLayer still runs.
                                  const TBitmapLayer* sel = v.Doc().Layer(v.Doc().Selector);
                                  if (sel && SelectionTooSmall(sel->Location)) {
                                    ShowError(this, "The selection is too small, please enlarge it.");
                                    return;
                                  }
                                  CheckSizeAndConvertToLayer();
                                }));
  SetHint(*convert, "Convert selection to layer.");
  connect(mnSelection, &QMenu::aboutToShow, this, [this, selectAll, deselect, convert] {
    TView* v = ActiveView();
    if (!v) return;
    // A Selector of -1 means no selection is pending; any other value blocks starting a new one
    // and enables Deselect, Crop and Convert.
    const bool pending = v->Doc().Selector != -1;
    mMakeSelection->setChecked(v->Doc().Mode != tmSelect);
    mMakeSelection->setEnabled(!pending);
    // Reads the check set just above, so this line has to stay after it.
    selectAll->setEnabled(!mMakeSelection->isChecked());
    deselect->setEnabled(pending);
    mCrop->setEnabled(pending);
    convert->setEnabled(pending);
  });
}

void TMainFormQTX::mnMakeSelectionClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  if (d.Mode == tmSelect) {
    v->SetSelection(nullptr);
    d.Mode = tmMakeSelect;
  } else {
    d.Mode = tmSelect;
  }
  // Qt has already flipped the checkable action before triggered arrives, so the check is set
  // again from Mode, which decides.
  mMakeSelection->setChecked(d.Mode == tmMakeSelect);
}

}  // namespace qtx
