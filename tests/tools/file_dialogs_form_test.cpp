// Where the file dialogs of the user's levels, curves and mesh files start,
// and how they take what the user types.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/document.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

class UserFileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetWorkFolderOverride(dir.Path / "work");
    fs::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    doc->Background = test::NoiseBitmap(40, 30, 3);
    host.Doc = doc.get();
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages << text; });
    // A dialog that the program runs past its own dialog runner (which the
    // handler answers) is closed, and counted.
    bypass.setInterval(20);
    QObject::connect(&bypass, &QTimer::timeout, [this] {
      if (QWidget* m = QApplication::activeModalWidget(); m && m->isVisible()) {
        ++Bypassed;
        static_cast<QDialog*>(m)->reject();
      }
    });
    bypass.start();
  }
  void TearDown() override {
    bypass.stop();
    SetMessageHandlers({}, {});
    SetFileDialogHandler({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }

  test::TTempDir dir;
  std::unique_ptr<TDocument> doc;
  test::TFakeToolHost host;
  QStringList Messages;
  QTimer bypass;
  int Bypassed = 0;
};

QAction* MenuCommand(QWidget& window, const QString& text) {
  for (QAction* a : window.findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// Open and Save of each window start in the user's folder for those files
// (made for them), never in the program's folder; once the user has saved
// one elsewhere, they start there.
TEST_F(UserFileDialogs, StartInTheUsersFolderThenWhereTheUserLastSaved) {
  TfrmQTXLevelsTool levels(nullptr, &host);
  ASSERT_TRUE(levels.ShowLevels());
  TfrmQTXCurves curves(nullptr, &host);
  curves.show();
  TLiquifyForm liquify;
  liquify.Src() = test::NoiseBitmap(40, 30, 5);
  liquify.show();
  const struct {
    const char* Kind;  // the user's folder for the files
    const char* Saved;  // the file the user saves
    std::function<void()> Open, Save;
  } rows[] = {
      {"Levels", "mine.lve", [&] { levels.btnLoad->click(); }, [&] { levels.btnSave->click(); }},
      {"Curves", "mine.crv", [&] { curves.btnLoad->click(); }, [&] { curves.btnSave->click(); }},
      {"Meshes", "mine.msh", [&] { MenuCommand(liquify, "&Open Mesh...")->trigger(); },
       [&] { MenuCommand(liquify, "&Save Mesh...")->trigger(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Kind);
    const fs::path own = PersonalDataFolder() / row.Kind;
    const fs::path elsewhere = dir.Path / "elsewhere" / row.Kind;
    fs::create_directories(elsewhere);
    std::vector<fs::path> starts;
    SetFileDialogHandler([&](QFileDialog& d) {
      starts.push_back(d.directory().absolutePath().toStdString());
      if (d.acceptMode() != QFileDialog::AcceptSave) return int(QDialog::Rejected);
      d.setDirectory(QString::fromStdString(elsewhere.string()));
      d.selectFile(row.Saved);
      return int(QDialog::Accepted);
    });
    row.Open();
    row.Save();
    row.Open();
    EXPECT_EQ(Bypassed, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("|").toStdString();
    EXPECT_TRUE(fs::exists(elsewhere / row.Saved));
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], own);
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_EQ(starts[1], own);
    EXPECT_EQ(starts[2], elsewhere);
    EXPECT_NE(starts[0], GetExeFolder() / "Data" / row.Kind);
  }
  levels.btbtnCancel->click();
  curves.reject();
  liquify.reject();
}

// Curves > Open takes a name typed without its extension, as the dialog
// itself checks it: "cur1" opens cur1.crv.
TEST_F(UserFileDialogs, CurvesOpenTakesANameTypedWithoutItsExtension) {
  TfrmQTXCurves curves(nullptr, &host);
  curves.show();
  SetFileDialogHandler([&](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(dir.Path.string()));
    d.selectFile("cur1.crv");
    return int(QDialog::Accepted);
  });
  curves.cmbbxCurvesChannel->setCurrentIndex(2);
  emit curves.cmbbxCurvesChannel->activated(2);
  curves.spdbtnFreeCurve->click();
  ASSERT_EQ(curves.Model.Tool().f_curves.curve_type[2], 1);
  curves.btnSave->click();
  ASSERT_TRUE(fs::exists(dir / "cur1.crv"));
  curves.btnCurvesResetAllChannels->click();
  ASSERT_EQ(curves.Model.Tool().f_curves.curve_type[2], 0);
  // The user types the name and presses Open: the dialog takes it as it is.
  SetFileDialogHandler([&](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(dir.Path.string()));
    d.findChild<QLineEdit*>("fileNameEdit")->setText("cur1");
    static_cast<QDialog&>(d).accept();  // the dialog's own check of the name
    return d.result();
  });
  curves.btnLoad->click();
  EXPECT_EQ(Bypassed, 0) << "the dialog refused the name";
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("|").toStdString();
  EXPECT_EQ(curves.Model.Tool().f_curves.curve_type[2], 1);
  curves.reject();
}

}  // namespace
}  // namespace qtx
