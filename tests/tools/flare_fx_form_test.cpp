// "Flare FX" on Qt's offscreen platform, opened modally over a document
// inside the main window's undo bracket: the flare renders after the last
// change of an edit, OK keeps it as one undo step, Cancel and Esc put the
// picture back exactly, Enter is OK, the values come back on the next run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "form_waits.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/forms/help_context.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "tools/forms/flare_fx_form.h"

namespace qtx {
namespace {

class TFlareFormHost : public test::TTestToolHost {
 public:
  explicit TFlareFormHost(TDocument* doc) : Doc(doc) {}
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc == Doc; }
  void ProgressComplete() override { ++Completions; }
  TDocument* Doc;
  int Completions = 0;
};

using test::RunModal;

class FlareFXForm : public ::testing::Test {
 protected:
  FlareFXForm() : picture(test::NoiseBitmap(160, 120, 5)), doc(dir.Path), host(&doc) { doc.Background = picture; }
  void SetUp() override { SetDocumentsFolderOverride(dir.Path / "docs"); }
  void TearDown() override { SetDocumentsFolderOverride({}); }

  // What the dialog shows for the given values.
  TBitmap32 Flare(int x, int y, int length, int size) const {
    TBitmap32 out;
    RenderFlare(picture, out, x, y, length, size);
    return out;
  }
  // The main window's command: one undo bracket around the modal dialog.
  int RunCommand(TFlareFXForm& f, std::function<void()> act) {
    doc.UndoRedo().BeginModify();
    const int r = RunModal(f, act);
    doc.UndoRedo().EndModify();
    return r;
  }
  // The render the timer runs after an edit's change.
  bool WaitForRender(const TBitmap32& expected) {
    return test::WaitFor([&] { return test::SamePixels(doc.Background, expected); });
  }

  test::TTempDir dir;
  TBitmap32 picture;
  TDocument doc;
  TFlareFormHost host;
};

TEST_F(FlareFXForm, TextsAndRanges) {
  TFlareFXForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Flare FX");
  EXPECT_EQ(HelpContext(&f), 1027);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  const struct {
    QSpinBox* Edit;
    const char* Caption;
    const char* Hint;
  } edits[] = {{f.EditX, "Horizontal", "Horizontal position"},
               {f.EditY, "Vertical", "Vertical position"},
               {f.EditS, "Size", "Size of the flare"},
               {f.EditK, "Length", "Length of the flare"}};
  for (const auto& e : edits) {
    EXPECT_EQ(e.Edit->toolTip(), e.Hint);
    EXPECT_EQ(e.Edit->minimum(), 1);
    EXPECT_EQ(e.Edit->maximum(), 1000);
    EXPECT_EQ(e.Edit->value(), 100);
    bool captioned = false;
    for (QLabel* l : f.findChildren<QLabel*>()) captioned |= l->buddy() == e.Edit && l->text() == e.Caption;
    EXPECT_TRUE(captioned) << e.Caption;
  }
  EXPECT_EQ(f.btnOk->text(), "OK");
  EXPECT_EQ(f.btnCancel->text(), "Cancel");
  EXPECT_TRUE(f.btnOk->isDefault());
  EXPECT_EQ(f.Timer->interval(), 500);
  EXPECT_FALSE(f.Timer->isActive());
}

TEST_F(FlareFXForm, OkKeepsTheFlareAsOneUndoStep) {
  TFlareFXForm f(nullptr, &host);
  const int result = RunCommand(f, [&] {
    // On show the flare renders with the current values at once.
    EXPECT_TRUE(test::SamePixels(doc.Background, Flare(100, 100, 100, 100)));
    const int before = host.Completions;
    f.EditX->setValue(40);
    f.EditS->setValue(60);
    f.EditK->setValue(300);
    EXPECT_TRUE(f.Timer->isActive());  // nothing yet: the timer renders
    EXPECT_TRUE(WaitForRender(Flare(40, 100, 300, 60)));
    EXPECT_EQ(host.Completions, before + 1);  // the three changes render once
    f.btnOk->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(doc.Background, Flare(40, 100, 300, 60)));
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, picture));
}

// A render the user stops half-way (a key, a click or a close while it
// runs on a large picture) leaves the picture as it was; the flare comes
// again once the input has acted, and OK while it is stopped keeps the
// whole flare.
TEST_F(FlareFXForm, AFlareStoppedHalfWayComesAgainAndOkKeepsItWhole) {
  picture = test::NoiseBitmap(160, 300, 5);  // taller than a band of rows
  doc.Background = picture;
  TFlareFXForm f(nullptr, &host);
  const int result = RunCommand(f, [&] {
    EXPECT_TRUE(test::SamePixels(doc.Background, Flare(100, 100, 100, 100)));
    for (int x : {40, 50}) {
      TAbortAfterProgress stopping(1);
      SetProgress(&stopping);
      f.EditX->setValue(x);
      f.ShowFlareFX();
      SetProgress(nullptr);
      EXPECT_TRUE(f.Model.PreviewStopped());
      EXPECT_TRUE(test::SamePixels(doc.Background, picture));
      if (x == 40) {
        EXPECT_TRUE(WaitForRender(Flare(40, 100, 100, 100)));
      }
    }
    f.btnOk->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(doc.Background, Flare(50, 100, 100, 100)));
}

TEST_F(FlareFXForm, CancelEscAndEnter) {
  const struct {
    const char* How;
    bool Keeps;
  } cases[] = {{"Cancel", false}, {"Esc", false}, {"Enter", true}};
  for (const auto& c : cases) {
    doc.Background = picture;
    TFlareFXForm f(nullptr, &host);
    const std::string how = c.How;
    const int result = RunCommand(f, [&] {
      f.EditY->setValue(20);
      ASSERT_TRUE(WaitForRender(Flare(100, 20, 100, 100)));
      if (how == "Cancel")
        f.btnCancel->click();
      else if (how == "Esc")
        QTest::keyClick(&f, Qt::Key_Escape);
      else
        QTest::keyClick(f.EditY, Qt::Key_Return);
    });
    EXPECT_EQ(result, c.Keeps ? QDialog::Accepted : QDialog::Rejected) << how;
    EXPECT_TRUE(test::SamePixels(doc.Background, c.Keeps ? Flare(100, 20, 100, 100) : picture)) << how;
    f.EditY->setValue(100);
  }
}

TEST_F(FlareFXForm, ValuesAreKeptBetweenRuns) {
  {
    TFlareFXForm f(nullptr, &host);
    RunModal(f, [&] {
      f.EditX->setValue(10);
      f.EditY->setValue(20);
      f.EditS->setValue(30);
      f.EditK->setValue(999);
      f.btnCancel->click();
    });
  }
  TFlareFXForm g(nullptr, &host);
  EXPECT_EQ(g.EditX->value(), 10);
  EXPECT_EQ(g.EditY->value(), 20);
  EXPECT_EQ(g.EditS->value(), 30);
  EXPECT_EQ(g.EditK->value(), 999);
  EXPECT_FALSE(g.Timer->isActive());
  // The kept values render at once on the next showing.
  RunModal(g, [&] {
    EXPECT_TRUE(test::SamePixels(doc.Background, Flare(10, 20, 999, 30)));
    g.btnCancel->click();
  });
  EXPECT_TRUE(test::SamePixels(doc.Background, picture));
}

TEST_F(FlareFXForm, WithoutADocumentShowsAndRendersNothing) {
  TFlareFormHost none(nullptr);
  TFlareFXForm f(nullptr, &none);
  RunModal(f, [&] {
    f.EditX->setValue(5);
    EXPECT_TRUE(test::WaitFor([&] { return !f.Timer->isActive(); }));
    f.btnOk->click();
  });
  EXPECT_GE(none.Completions, 2);  // the progress bar completes at every render
  EXPECT_TRUE(test::SamePixels(doc.Background, picture));
}

}  // namespace
}  // namespace qtx
