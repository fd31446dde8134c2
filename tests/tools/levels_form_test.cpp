// "Levels" on Qt's offscreen platform: OK keeps the result as one undo
// step, Cancel (Esc, the window system's close) puts the picture back
// exactly, the controls drive the preview in the document, pickers, files
// and "A&uto Adjust".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <vector>

#include "document/document.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/forms/levels_form.h"
#include "tools/levels_file.h"

namespace qtx {
namespace {

TBitmap32 LevelsPicture() {
  TBitmap32 b(64, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 16), uint8_t(255 - x * 4), uint8_t(128 + y)));
  return b;
}

class LevelsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetWorkFolderOverride(dir.Path / "work");
    std::filesystem::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    doc->Background = LevelsPicture();
    host.Doc = doc.get();
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages << text; });
  }
  void TearDown() override {
    SetMessageHandlers({}, {});
    SetFileDialogHandler({});
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
  }
  bool Unchanged() const { return test::SamePixels(doc->Background, LevelsPicture()); }

  test::TTempDir dir;
  std::unique_ptr<TDocument> doc;
  test::TFakeToolHost host;
  QStringList Messages;
};

TEST_F(LevelsForm, TextsAndStart) {
  TfrmQTXLevelsTool f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Levels");
  EXPECT_FALSE(f.isModal());
  EXPECT_EQ(f.btnResetChannel->text(), "Reset &Channel");
  EXPECT_EQ(f.btnResetLevelsTool->text(), "&Reset All");
  EXPECT_EQ(f.btnAutoAdjustment->text(), "&Auto");
  EXPECT_EQ(f.chckbxPreview->text(), "&Preview");
  EXPECT_EQ(f.btnLoad->text(), "&Open");
  EXPECT_EQ(f.btnSave->text(), "&Save");
  EXPECT_EQ(f.tlbtnGrayPicker->toolTip(), "Pick gray point");
  EXPECT_EQ(f.cmbbxChannel->count(), 4);
  EXPECT_EQ(f.cmbbxChannel->itemText(3), "Blue");
  EXPECT_EQ(f.f_LevelsTool(), nullptr);

  host.Doc = nullptr;
  EXPECT_FALSE(f.ShowLevels());  // no document: nothing opens
  EXPECT_FALSE(f.isVisible());
}

// Tab goes along the rows of boxes as they stand: black, gamma and white of
// the input, then black and white of the output; a value typed there
// replaces the box's text.
TEST_F(LevelsForm, TabGoesAlongTheRowsOfBoxes) {
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  f.activateWindow();
  ASSERT_TRUE(test::WaitFor([&f] { return QApplication::activeWindow() == &f; }));
  f.updwnLevelsLowInput->setFocus(Qt::MouseFocusReason);
  const std::vector<QWidget*> rows = {f.edtLevelsGamma, f.updwnLevelsHighInput, f.updwnLevelsLowOutput,
                                      f.updwnLevelsHighOutput};
  for (QWidget* next : rows) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  f.updwnLevelsLowInput->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "1.35");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(f.edtLevelsGamma->text().toStdString(), "1.35");
  EXPECT_EQ(f.updwnLevelsHighInput->value(), 255);
  f.close();
}

TEST_F(LevelsForm, EnterKeepsTheResultAsOneUndoStep) {
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  ASSERT_TRUE(test::WaitShown(&f));
  EXPECT_TRUE(host.Locked);
  ASSERT_NE(f.f_LevelsTool(), nullptr);
  EXPECT_TRUE(f.ToolBar->isVisibleTo(&f));  // no bitmap layer: pickers offered
  f.updwnLevelsHighInput->setValue(128);
  EXPECT_EQ(RedComponent(doc->Background.Pixel(16, 0)), 128);  // the preview follows
  QTest::keyClick(&f, Qt::Key_Return);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.f_LevelsTool(), nullptr);
  EXPECT_FALSE(host.Locked);
  EXPECT_EQ(host.PaletteUpdates, 1);
  EXPECT_EQ(RedComponent(doc->Background.Pixel(16, 0)), 128);
  EXPECT_EQ(AlphaComponent(doc->Background.Pixel(16, 3)), 131);
  doc->UndoRedo().Undo();
  EXPECT_TRUE(Unchanged());
}

// However the window is closed: its Cancel button, Esc, or the window
// system's close (the frame's close box, Alt+F4).
TEST_F(LevelsForm, CancelEscAndTheWindowSystemsCloseRestoreExactly) {
  for (int way : {0, 1, 2}) {
    TfrmQTXLevelsTool f(nullptr, &host);
    ASSERT_TRUE(f.ShowLevels());
    ASSERT_TRUE(test::WaitShown(&f));
    // Drag the black mark of the input bar to the middle.
    const int y = f.imgInputBar->height() - 4;
    QTest::mousePress(f.imgInputBar, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(f.imgInputBar, QPoint(f.imgInputBar->width() / 2, y));
    QTest::mouseRelease(f.imgInputBar, Qt::LeftButton, {}, QPoint(f.imgInputBar->width() / 2, y));
    EXPECT_EQ(f.updwnLevelsLowInput->value(), 128);
    EXPECT_FALSE(Unchanged());
    if (way == 0) f.btbtnCancel->click();
    if (way == 1) QTest::keyClick(&f, Qt::Key_Escape);
    if (way == 2) f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(Unchanged()) << way;
  }
}

TEST_F(LevelsForm, ControlsDriveThePreview) {
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  // Green channel, its own values in the boxes.
  f.cmbbxChannel->setCurrentIndex(2);
  EXPECT_EQ(f.f_LevelsTool()->f_channel, 2);
  f.updwnLevelsLowOutput->setValue(200);
  EXPECT_EQ(GreenComponent(doc->Background.Pixel(0, 0)), 200);
  EXPECT_EQ(RedComponent(doc->Background.Pixel(63, 0)), 252);
  f.cmbbxChannel->setCurrentIndex(0);
  EXPECT_EQ(f.updwnLevelsLowOutput->value(), 0);
  f.cmbbxChannel->setCurrentIndex(2);
  EXPECT_EQ(f.updwnLevelsLowOutput->value(), 200);
  // The gamma arrows: steps of 0.1, stopping at 10.
  f.updwnLevelsGamma->Up->click();
  EXPECT_EQ(f.edtLevelsGamma->text(), "1.10");
  for (int i = 0; i < 120; ++i) f.updwnLevelsGamma->Up->click();
  EXPECT_EQ(f.edtLevelsGamma->text(), "10.00");
  // "Reset &Channel" puts the channel back.
  f.btnResetChannel->click();
  EXPECT_EQ(f.updwnLevelsLowOutput->value(), 0);
  EXPECT_EQ(f.edtLevelsGamma->text(), "1.00");
  EXPECT_TRUE(Unchanged());
  // Preview off: the document waits for OK.
  f.chckbxPreview->click();
  f.updwnLevelsHighOutput->setValue(100);
  EXPECT_TRUE(Unchanged());
  f.chckbxPreview->click();
  EXPECT_EQ(GreenComponent(doc->Background.Pixel(0, 15)), 95);  // 240 -> 94.1 + 0.5
  // The logarithmic scale redraws the histogram.
  f.spdbtnLogarithmicHistogram->click();
  EXPECT_EQ(f.Model.f_Histogram->prty_scale(), QTX_HISTOGRAM_SCALE_LOGARITHMIC);
  f.btnResetLevelsTool->click();
  EXPECT_TRUE(Unchanged());
  f.btbtnCancel->click();
}

// A gamma typed into the gamma box drives the preview as the arrows do; a
// gamma past the arrows' range is the range's nearest end, and what is no
// gamma is not taken: the gamma in force stays, and no message comes.
TEST_F(LevelsForm, ATypedGammaDrivesThePreview) {
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  ASSERT_TRUE(test::WaitShown(&f));
  // Tab moves the focus (which finishes the edit) in the active window.
  f.activateWindow();
  ASSERT_TRUE(test::WaitActive(&f));
  f.edtLevelsGamma->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(f.edtLevelsGamma, "0.5");
  QTest::keyClick(f.edtLevelsGamma, Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(f.f_LevelsTool()->prty_Levels_Gamma(), 0.5);
  EXPECT_EQ(f.edtLevelsGamma->text(), "0.50");
  EXPECT_EQ(f.updwnLevelsGamma->Position(), 5);
  EXPECT_TRUE(Messages.isEmpty());
  // The same picture as five steps down the arrows from the neutral 1.0.
  const TBitmap32 typed = doc->Background;
  EXPECT_FALSE(Unchanged());
  EXPECT_LT(RedComponent(typed.Pixel(32, 0)), 100);  // 128 darkened towards 64
  f.btnResetChannel->click();
  EXPECT_TRUE(Unchanged());
  for (int i = 0; i < 5; ++i) f.updwnLevelsGamma->Down->click();
  EXPECT_EQ(f.edtLevelsGamma->text(), "0.50");
  EXPECT_TRUE(test::SamePixels(doc->Background, typed));
  // The arrows go on from the typed gamma.
  f.updwnLevelsGamma->Up->click();
  EXPECT_EQ(f.edtLevelsGamma->text(), "0.60");
  const struct {
    const char* typed;
    double gamma;
    const char* shown;
  } cases[] = {{"11", 10, "10.00"}, {"999", 10, "10.00"}, {"0.05", 0.1, "0.10"}, {"abc", 0.6, "0.60"}, {"", 0.6, "0.60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Messages.clear();
    f.btnResetChannel->click();
    for (int i = 0; i < 4; ++i) f.updwnLevelsGamma->Down->click();
    ASSERT_EQ(f.edtLevelsGamma->text(), "0.60");
    f.edtLevelsGamma->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.edtLevelsGamma, Qt::Key_Backspace);
    QTest::keyClicks(f.edtLevelsGamma, c.typed);
    QTest::keyClick(f.edtLevelsGamma, Qt::Key_Tab);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(f.edtLevelsGamma->text().toStdString(), c.shown);
    EXPECT_DOUBLE_EQ(f.f_LevelsTool()->prty_Levels_Gamma(), c.gamma);
  }
  f.btbtnCancel->click();
  EXPECT_TRUE(Unchanged());
}

TEST_F(LevelsForm, PickersAreExclusiveAndTakeTheDocumentsColour) {
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  EXPECT_FALSE(f.PickAt(3, 3));  // nothing armed
  f.tlbtnBlackPicker->click();
  f.tlbtnWhitePicker->click();
  EXPECT_FALSE(f.tlbtnBlackPicker->isChecked());
  EXPECT_TRUE(f.tlbtnWhitePicker->isChecked());
  EXPECT_EQ(f.f_LevelsTool()->f_active_picker, lapWhite);
  ASSERT_TRUE(f.PickAt(32, 8));  // (128, 128, 127)
  EXPECT_EQ(f.f_LevelsTool()->f_Levels.f_high_input[1], 128);
  EXPECT_EQ(f.f_LevelsTool()->f_Levels.f_high_input[3], 127);
  EXPECT_EQ(doc->Background.Pixel(32, 8) & 0xFFFFFF, 0xFFFFFFu);
  f.tlbtnWhitePicker->click();
  EXPECT_EQ(f.f_LevelsTool()->f_active_picker, lapNone);
  f.btbtnCancel->click();
  EXPECT_TRUE(Unchanged());

  // With a bitmap layer selected the pickers are not offered.
  doc->NewBitmapLayer(4, 4)->Bitmap.Clear(0xFF808080u);
  ASSERT_TRUE(f.ShowLevels());
  EXPECT_FALSE(f.ToolBar->isVisibleTo(&f));
  f.btbtnCancel->click();
}

TEST_F(LevelsForm, OpensLevelsFilesAndRefusesCraftedOnes) {
  TLevels saved;
  saved.f_high_input = {255, 100, 255, 255, 7};
  ASSERT_TRUE(SaveLevelsFile(dir / "red.lve", saved));
  {
    std::ofstream crafted(dir / "crafted.lve", std::ios::binary);
    crafted << std::string(124, 'Q');
  }
  std::filesystem::path chosen;
  SetFileDialogHandler([&chosen](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(chosen.parent_path().string()));
    d.selectFile(QString::fromStdString(chosen.filename().string()));
    return int(QDialog::Accepted);
  });
  TfrmQTXLevelsTool f(nullptr, &host);
  ASSERT_TRUE(f.ShowLevels());
  f.cmbbxChannel->setCurrentIndex(1);
  chosen = dir / "red.lve";
  f.btnLoad->click();
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_EQ(f.updwnLevelsHighInput->value(), 100);
  EXPECT_EQ(f.f_LevelsTool()->f_Levels.f_high_input[4], 7);
  EXPECT_EQ(RedComponent(doc->Background.Pixel(25, 0)), 255);

  chosen = dir / "crafted.lve";
  f.btnLoad->click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0], QString::fromStdString("Error in reading file '" + (dir / "crafted.lve").string() + "'."));
  EXPECT_EQ(f.updwnLevelsHighInput->value(), 100);

  chosen = dir / "copy.txt";
  f.btnSave->click();
  std::ifstream in(dir / "copy.lve", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), LevelsFileBytes(saved));
  f.btbtnCancel->click();
}

TEST_F(LevelsForm, AutoAdjustWithoutShowingIsOneUndoStep) {
  TfrmQTXLevelsTool f(nullptr, &host);
  f.chckbxPreview->setChecked(false);  // left unticked by an earlier use
  ASSERT_TRUE(f.AutoAdjust());
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.f_LevelsTool(), nullptr);
  EXPECT_FALSE(host.Locked);
  EXPECT_FALSE(Unchanged());
  EXPECT_EQ(host.PaletteUpdates, 1);
  doc->UndoRedo().Undo();
  EXPECT_TRUE(Unchanged());
}

}  // namespace
}  // namespace qtx
