// The main window's Help menu and the program's help: the help handler, the
// F1 key, the main window's help context and the help window.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "document/forms/view_form.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "services/forms/help_form.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/help_contexts.h"
#include "services/help_file.h"
#include "shell/forms/main_form.h"
#include "shell/forms/welcome_form.h"

namespace qtx {

namespace {

constexpr const char* kHelpNotFoundText = "The help file is not found!";

// Asked for from a modal dialog or from a window that stays on top (the
// texture parameters, the filter gallery), the help belongs to that window:
// it takes input while a modal dialog is open, and it stays on top while the
// window does, so that it shows above it. Once that window has closed the
// help is a window of its own again, beside the main window rather than
// above it.
class THelpOverDialog final : public QObject {
 public:
  explicit THelpOverDialog(THelpForm& help) : QObject(&help), FHelp(help) { setObjectName(kName); }
  static constexpr const char* kName = "HelpOverDialog";
  static THelpOverDialog& Of(THelpForm& help) {
    for (QObject* child : help.children())
      if (auto* over = dynamic_cast<THelpOverDialog*>(child)) return *over;
    return *new THelpOverDialog(help);
  }
  void Follow(QWidget* dialog) {
    if (FDialog) FDialog->removeEventFilter(this);
    FDialog = dialog;
    if (dialog) dialog->installEventFilter(this);
    Apply(dialog);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == FDialog && e->type() == QEvent::Hide) {
      FDialog->removeEventFilter(this);
      FDialog = nullptr;
      QTimer::singleShot(0, this, [this] {
        if (!FDialog) Apply(nullptr);
      });
    }
    return false;
  }

 private:
  void Apply(QWidget* dialog) {
    const bool onTop = dialog && StaysOnTop(*dialog);
    if (StaysOnTop(FHelp) != onTop) {
      const bool shown = FHelp.isVisible();
      // The toolkit puts a window whose flags change back at its frame's
      // place as if it were its own (moved by its frame): it keeps its own.
      const QRect place = FHelp.geometry();
      FHelp.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides a shown window
      if (FHelp.testAttribute(Qt::WA_Moved)) FHelp.setGeometry(place);
      if (shown) {
        FHelp.setAttribute(Qt::WA_ShowWithoutActivating, !dialog);
        FHelp.show();
        FHelp.setAttribute(Qt::WA_ShowWithoutActivating, false);
      }
    }
    SetWindowOwner(FHelp, dialog);
  }

  THelpForm& FHelp;
  QPointer<QWidget> FDialog;
};

// The window the help is asked for from, when the help must come above it:
// the modal dialog open, else the active window when it stays on top.
QWidget* HelpAsker(const THelpForm& form) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal->window();
  QWidget* active = QApplication::activeWindow();
  return active && active != &form && StaysOnTop(*active) ? active : nullptr;
}

void Present(THelpForm& form) {
  THelpOverDialog::Of(form).Follow(HelpAsker(form));
  if (form.isMinimized()) {
    form.showNormal();
  } else {
    form.show();
  }
  form.raise();
  form.activateWindow();
}

}  // namespace

void TMainFormQTX::THelpFormDeleter::operator()(THelpForm* form) const { delete form; }

void TMainFormQTX::BuildHelpMenu() {
  mnHelp = AddCommand(HelpMenu, "&Help Topics...", "mnHelp", [this] { mnHelpClick(); });
  mnTutorials = AddCommand(HelpMenu, "&Tutorials", "mnTutorials", [this] { mnTutorialsClick(); });
  BuildAboutMenuItems();
  connect(HelpMenu, &QMenu::aboutToShow, this, &TMainFormQTX::HelpMenuClick);
}

void TMainFormQTX::HelpMenuClick() {
  // The welcome window would cover the help the menu leads to.
  if (WelcomeForm) WelcomeForm->close();
}

void TMainFormQTX::InitHelp() {
  UpdateHelpContext();
  connect(MDIArea, &QMdiArea::subWindowActivated, this, &TMainFormQTX::UpdateHelpContext);
  connect(this, &TMainFormQTX::DocumentOpened, this, &TMainFormQTX::UpdateHelpContext);
  // F1 anywhere: the topic of the window that has the focus.
  new THelpKeyFilter(
      [this](QWidget* focus) {
        bool callHelp = false;
        HelpHook(kHelpCommandContext, HelpContextAt(focus), callHelp);
      },
      this);
  mHelpFile = (GetHelpFolder() / "contexts.ini").string();
  if (!THelpFile(mHelpFile).Exists()) ShowMessage(nullptr, kHelpNotFoundText);
}

void TMainFormQTX::UpdateHelpContext() {
  const TView* v = ActiveView();
  const bool fromHost = v && (v->Doc().FromHost || v->Doc().FromHost2);
  SetHelpContext(this, fromHost ? kHelpHostPicture : kHelpMainWindow);
}

bool TMainFormQTX::HelpHook(int Command, int Data, bool& CallHelp) {
  if (Command == kHelpCommandContext) {
    if (THelpForm* form = HelpWindow()) {
      form->ShowContext(Data);
      Present(*form);
    }
    CallHelp = false;
  } else {
    CallHelp = true;
  }
  return true;
}

THelpForm* TMainFormQTX::HelpWindow() {
  if (!FHelpForm) {
    THelpFile help(mHelpFile);
    if (!help.Exists()) {
      ShowMessage(this, kHelpNotFoundText);
      return nullptr;
    }
    FHelpForm.reset(new THelpForm(std::move(help)));
  }
  return FHelpForm.get();
}

THelpForm* TMainFormQTX::HelpForm() const { return FHelpForm.get(); }

void TMainFormQTX::mnHelpClick() {
  if (THelpForm* form = HelpWindow()) {
    form->ShowContents();
    Present(*form);
  }
}

void TMainFormQTX::mnTutorialsClick() {
  bool callHelp = false;
  HelpHook(kHelpCommandContext, kHelpTutorials, callHelp);
}

void TMainFormQTX::CloseHelpWindows() {
  if (FHelpForm) FHelpForm->close();
  FHelpForm.reset();
}

}  // namespace qtx
