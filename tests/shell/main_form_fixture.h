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
    // The tool palette comes up with the window's first show; the test starts
    // once its showing has been handled.
    ASSERT_TRUE(WaitFor([] { return ToolPal().isVisible(); }));
    // The start-up check fires once, a moment after the first show, and
    // hands the focus to the palette: the test begins after it, so that it
    // takes no activation from the test's windows at a moment of its own.
    ASSERT_TRUE(WaitFor([this] { return !form->Timer4->isActive(); }));
    QApplication::processEvents();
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
