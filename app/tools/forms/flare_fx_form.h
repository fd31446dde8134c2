// "Flare FX" (TFlareFXForm): paints a lens flare into the active document's
// target, live. The spin edits place the flare and set its size and length;
// the flare renders half a second after the last change. OK keeps it, Cancel
// (or any other close) puts the picture back. The main window's command
// brackets the whole use in one undo step.
#pragma once

#include <QDialog>
#include <memory>

#include "tools/flare_fx.h"

class QPushButton;
class QSpinBox;
class QTimer;

namespace qtx {

class TFormStorage;

class TFlareFXForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFlareFXForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TFlareFXForm() override;

  TFlareFX Model;

  // "Horizontal" and "Vertical" in pixels, "Size" and "Length" in percent.
  QSpinBox* EditX = nullptr;
  QSpinBox* EditY = nullptr;
  QSpinBox* EditS = nullptr;
  QSpinBox* EditK = nullptr;
  // Renders 500 ms after the last change of an edit.
  QTimer* Timer = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // Renders the flare with the edits' values from the saved copy (the
  // hourglass shows meanwhile).
  void ShowFlareFX();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void EditChange();

  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
};

// The program's one dialog, created on first use.
TFlareFXForm& FlareFXForm();

}  // namespace qtx
