// A shown main window on temporary work and documents folders: its questions
// are answered No and its messages kept; documents left open are closed
// without the save question.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "document/forms/view_form.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/language_manager.h"
#include "shell/forms/main_form.h"
#include "textures/forms/tool_palette_form.h"
#include "test_support.h"

namespace qtx::test {

// Until the main window's first show has been handled (the palettes are up,
// the tool palette on the screen) and its start-up check has run. The check
// hands the palette the focus: a test begins after it, so that it takes the
// activation from none of the test's windows at a moment of its own. A timer
// runs the check a moment after the first show; here it runs at once.
[[nodiscard]] inline bool StartedUp(TMainFormQTX& form) {
  if (!WaitFor([] { return ToolPal().isVisible(); }) || !WaitShown(&ToolPal())) return false;
  if (form.Timer4->isActive()) form.Timer4Timer(true);
  if (!WaitFor([&form] { return !form.Timer4->isActive(); })) return false;
  QApplication::processEvents();
  return true;
}

class TMainFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons,
                          QMessageBox::Icon) { return QMessageBox::No; },
                       [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    form = std::make_unique<TMainFormQTX>();
    // No welcome window from the start-up check: it would take the activation
    // from the test's windows at a moment of its own (tests of the welcome
    // window install their own).
    form->ShowWelcomeWindow = nullptr;
    form->show();
    ASSERT_TRUE(StartedUp(*form));
    // The palette lives for the whole run: it lists the tools of this test's
    // folders.
    ToolPal().UpDateToolPal();
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    if (LanguageManager().LanguageID() != kDefaultLanguageID) ChooseLanguage(kDefaultLanguageID);
    form.reset();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }

  // The language chosen in View > Language as a user chooses it; the test
  // ends in the default language again.
  void ChooseLanguage(int id) {
    for (QAction* a : form->smViewLanguage->actions())
      if (a->data().toInt() == id) a->trigger();
    ASSERT_EQ(LanguageManager().LanguageID(), id);
  }

  // The program closed as a user closes it and started again on what it
  // stored: a new main window that reads the settings and shows.
  void CloseAndStartAgain() {
    form->close();
    form.reset();
    ResetProgramState();
    form = std::make_unique<TMainFormQTX>();
    form->RestoreSettings();
    form->show();
  }

  TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages;
};

}  // namespace qtx::test
