// "Color Balance" and "Adjust Colors" on Qt's offscreen platform, opened
// modally over a document: a moved control shows in the document at once, OK
// keeps the result as one undo step, Cancel and Esc put the picture back
// exactly, Enter is OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "document/document.h"
#include "form_waits.h"
#include "document/forms/slider_control.h"
#include "os/folders.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/modal_test_support.h"
#include "tools/color_balance.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/lut_form.h"

namespace qtx {
namespace {

TBitmap32 Picture() {
  TBitmap32 b(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 5), uint8_t((x * 7 + y * 3) & 255), uint8_t(200 + (x & 31))));
  return b;
}

using test::RunModal;

class AdjustForms : public ::testing::Test {
 protected:
  AdjustForms() : doc(dir.Path), host(&doc) { doc.Background = Picture(); }
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");  // the placements go there
    ColorBalance() = TColorBalance();
  }
  void TearDown() override {
    SetDocumentsFolderOverride({});
    ColorBalance() = TColorBalance();
    ResetImageInfo();
  }
  test::TTempDir dir;
  TDocument doc;
  test::TFakeToolHost host;
};

TEST_F(AdjustForms, ColorBalanceOkKeepsOneUndoStep) {
  TColorBalanceForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Color Balance");
  EXPECT_EQ(f.grpbxColorBalance->title(), " Color Balance: ");
  EXPECT_EQ(f.chckbxPreserveLuminosity->text(), "&Preserve Luminosity");
  EXPECT_EQ(f.btnReset->toolTip(), "Reset all tones");
  TBitmap32 shown;
  const int result = RunModal(f, [&] {
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));  // neutral settings on show
    f.trckbrCyanToRed->setValue(160);  // midtones +60
    EXPECT_EQ(f.edtCyanToRed->text(), "+60");
    EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));  // the preview is in the document
    shown = doc.Background;
    f.btnOk->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(ColorBalance().CyanRed[tmMidtones], 60);
  EXPECT_TRUE(test::SamePixels(doc.Background, shown));
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
}

// Values typed key by key into a box that has the keyboard, then Enter (OK):
// the box takes each value as typed, shows it signed, and keeps it.
TEST_F(AdjustForms, ColorBalanceTakesValuesTypedKeyByKey) {
  const struct {
    const char* typed;
    int taken;
    const char* shown;
  } cases[] = {{"45", 45, "+45"}, {"30", 30, "+30"}, {"60", 60, "+60"}, {"-25", -25, "-25"},
               {"07", 7, "+7"},   {"150", 100, "+100"}, {"0", 0, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ColorBalance() = TColorBalance();
    TColorBalanceForm f(nullptr, &host);
    RunModal(f, [&] {
      QTest::keyClick(f.edtCyanToRed, Qt::Key_A, Qt::ControlModifier);
      for (const char* k = c.typed; *k; ++k) QTest::keyClicks(f.edtCyanToRed, QString(QChar(*k)));
      QTest::keyClick(f.edtCyanToRed, Qt::Key_Return);
    });
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(ColorBalance().CyanRed[tmMidtones], c.taken);
    EXPECT_EQ(f.trckbrCyanToRed->value(), c.taken + 100);
    EXPECT_EQ(f.edtCyanToRed->text(), c.shown);
  }
}

// A value typed in a row previews once, for the value typed: the keys after
// the first never wait behind the previews of values on the way to it (2 and
// 25 on the way to 250, each holding the keys typed after it while the
// program showed its work, so that the box still read 250 when the Tab had
// been typed). The Tab shows the value taken at once.
TEST_F(AdjustForms, ColorBalanceTypedInARowPreviewsTheValueTypedOnce) {
  TColorBalanceForm f(nullptr, &host);
  RunModal(f, [&] {
    const int shown = host.Completions;  // the opening's preview
    f.edtCyanToRed->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtCyanToRed, "250");
    // What the box shows while the preview of the value runs.
    QString whilePreviewed;
    host.OnComplete = [&] { whilePreviewed = f.edtCyanToRed->text(); };
    QTest::keyClick(f.edtCyanToRed, Qt::Key_Tab);
    host.OnComplete = nullptr;
    EXPECT_EQ(whilePreviewed, "+100");
    EXPECT_EQ(f.edtCyanToRed->text(), "+100");
    EXPECT_EQ(QApplication::focusWidget(), f.edtMagentaToGreen);
    EXPECT_EQ(host.Completions - shown, 1);
    EXPECT_EQ(ColorBalance().CyanRed[tmMidtones], 100);
    EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));
    // A value typed and left alone previews as the typing pauses.
    QTest::keyClicks(f.edtMagentaToGreen, "40");
    EXPECT_TRUE(test::WaitFor([&] { return ColorBalance().MagentaGreen[tmMidtones] == 40; }));
    EXPECT_EQ(host.Completions - shown, 2);
    EXPECT_EQ(f.edtMagentaToGreen->text(), "40");  // as typed while the box has the keyboard
    f.btnOk->click();
  });
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(ColorBalance().CyanRed[tmMidtones], 100);
  EXPECT_EQ(ColorBalance().MagentaGreen[tmMidtones], 40);
}

TEST_F(AdjustForms, ColorBalanceCancelAndEscRestoreExactly) {
  for (const char* how : {"Cancel", "Esc"}) {
    TColorBalanceForm f(nullptr, &host);
    RunModal(f, [&] {
      f.edtYellowToBlue->setValue(150);  // typed past the end: held to 100
      EXPECT_EQ(f.edtYellowToBlue->value(), 100);
      EXPECT_EQ(f.trckbrYellowToBlue->value(), 200);
      EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));
      // Another range shows its own (zero) settings and changes nothing.
      const TBitmap32 before = doc.Background;
      f.rdbtnShadows->click();
      EXPECT_EQ(f.trckbrYellowToBlue->value(), 100);
      EXPECT_EQ(f.edtYellowToBlue->text(), "0");
      EXPECT_TRUE(test::SamePixels(doc.Background, before));
      f.chckbxPreserveLuminosity->click();
      EXPECT_FALSE(ColorBalance().PreserveLuminosity);
      if (std::string(how) == "Esc")
        QTest::keyClick(&f, Qt::Key_Escape);
      else
        f.btnCancel->click();
    });
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture())) << how;
    // The settings stay for the next use, range included.
    EXPECT_EQ(ColorBalance().YellowBlue[tmMidtones], 100);
    EXPECT_EQ(ColorBalance().TransferMode, tmShadows);
    ColorBalance() = TColorBalance();
  }
}

TEST_F(AdjustForms, ColorBalanceShowsTheKeptSettingsAndResetClearsThem) {
  ColorBalance().MagentaGreen[tmHighlights] = -40;
  ColorBalance().TransferMode = tmHighlights;
  TColorBalanceForm f(nullptr, &host);
  RunModal(f, [&] {
    EXPECT_TRUE(f.rdbtnHighlights->isChecked());
    EXPECT_EQ(f.trckbrMagentaToGreen->value(), 60);
    EXPECT_EQ(f.edtMagentaToGreen->text(), "-40");
    EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));  // acting at once
    f.btnReset->click();
    EXPECT_EQ(f.trckbrMagentaToGreen->value(), 100);
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
    QTest::keyClick(&f, Qt::Key_Return);  // Enter is OK
  });
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
}

TEST_F(AdjustForms, LutSlideShowsOkKeepsOneUndoStep) {
  TLutForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Adjust Colors");
  TBitmap32 shown;
  RunModal(f, [&] {
    EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);  // its own undo point on show
    EXPECT_EQ(f.Label1->text(), "&Brightness : 0 %");
    EXPECT_EQ(f.Label5->text(), QString::fromUtf8("&Hue : 0\xC2\xB0"));
    f.SliderBrightness->setFocus();
    QTest::keyClick(f.SliderBrightness, Qt::Key_Right);  // one step (10) and the end of a slide
    EXPECT_EQ(f.SliderBrightness->Value(), 10);
    EXPECT_EQ(f.Label1->text(), "&Brightness : 10 %");
    EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));
    shown = doc.Background;
    f.btnOk->click();
  });
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(doc.Background, shown));
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, Picture()));
}

TEST_F(AdjustForms, LutHueMovesTheStripAndCancelRestores) {
  for (bool esc : {false, true}) {
    TLutForm f(nullptr, &host);
    RunModal(f, [&] {
      EXPECT_EQ(f.Image1->pixmap().toImage(), f.Image2->pixmap().toImage());
      QTest::keyClick(f.SliderHue, Qt::Key_End);  // 180 degrees
      EXPECT_EQ(f.Label5->text(), QString::fromUtf8("&Hue : 180\xC2\xB0"));
      EXPECT_NE(f.Image1->pixmap().toImage(), f.Image2->pixmap().toImage());
      EXPECT_FALSE(test::SamePixels(doc.Background, Picture()));
      // A click on a label focuses its slider.
      QTest::mouseClick(f.Label4, Qt::LeftButton);
      EXPECT_EQ(f.focusWidget(), f.SliderSaturation);
      if (esc)
        QTest::keyClick(&f, Qt::Key_Escape);
      else
        f.btnCancel->click();
    });
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(test::SamePixels(doc.Background, Picture())) << esc;
  }
}

}  // namespace
}  // namespace qtx
