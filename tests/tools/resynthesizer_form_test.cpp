// "Resynthesizer" on Qt's offscreen platform: a stay-on-top tool window shown
// without waiting, its controls as they start, the sensitivity controls
// following each other, "Generate" writing new texture from the chosen
// document into the active one as one undo step, and the ways it ends
// without touching the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <climits>
#include <functional>
#include <set>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/forms/slider_control.h"
#include "form_waits.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/forms/message_box.h"
#include "test_support.h"
#include "tools/forms/resynthesizer_form.h"

namespace qtx {
namespace {

class TFormHost : public test::TTestToolHost {
 public:
  TDocument* ActiveDocument() override { return Active; }
  bool IsOpen(const TDocument* doc) override { return doc == Active || doc == Other; }
  std::vector<TDocument*> OpenDocuments() override { return {Active, Other}; }
  void LockForTool(bool locked) override { Locked = locked; }
  void DocumentChanged(TDocument&) override {
    if (Tidying) Tidying();
  }
  void UpdateLayerPalette() override {
    if (Tidying) Tidying();
  }
  void ProgressComplete() override {
    if (Tidying) Tidying();
  }
  // Called as the program is brought up to date after a run.
  std::function<void()> Tidying;
  TDocument* Active = nullptr;
  TDocument* Other = nullptr;
  bool Locked = false;
};

TBitmap32 Checks(int w, int h, TColor32 a, TColor32 b) {
  TBitmap32 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.SetPixel(x, y, ((x / 3 + y / 2) & 1) ? a : b);
  return bmp;
}

// Always the highest number of the range asked for.
class THighestDraw : public IResynthRandom {
 public:
  void Randomize() override {}
  int Random(int range) override { return range - 1; }
};

class ResynthesizerForm : public ::testing::Test {
 protected:
  ResynthesizerForm() : output(dir.Path), input(dir.Path) {
    output.FileName = "/p/out.png";
    input.FileName = "/p/sample.png";
    output.Background = Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu);
    input.Background = Checks(12, 10, 0xFF336699u, 0xFFCC9933u);
    host.Active = &output;
    host.Other = &input;
  }
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers([this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
      Messages << text;
      return QMessageBox::Abort;
    }, [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages << text; });
  }
  void TearDown() override {
    SetMessageHandlers({}, {});
    SetDocumentsFolderOverride({});
  }
  // Shows the window as the main window does (without waiting) and waits
  // until it is up.
  void Show(TResynthesizerForm& f) {
    f.show();
    ASSERT_TRUE(test::WaitFor([&] { return f.isVisible(); }));
  }
  test::TTempDir dir;
  TDocument output, input;
  TFormHost host;
  QStringList Messages;
};

TEST_F(ResynthesizerForm, StartsAsAStayOnTopToolWindowWithItsControls) {
  TResynthesizerForm f(nullptr, &host);
  Show(f);
  EXPECT_EQ(f.windowTitle(), "Resynthesizer");
  EXPECT_FALSE(f.isModal());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(host.Locked);
  EXPECT_EQ(f.GroupInput->title(), " Input ");
  EXPECT_EQ(f.GroupOutput->title(), " Output: ");
  EXPECT_EQ(f.GroupPersonality->title(), " Personality ");
  EXPECT_EQ(f.chckbxHTile->text(), "Make horizontally tileable");
  EXPECT_EQ(f.chckbxVTile->text(), "Make vertically tileable");
  EXPECT_EQ(f.chckbxUseBorder->text(), "Fit output to bordering pixels");
  EXPECT_EQ(f.chckbxUseBorder->toolTip(), "Do not change border pixels.");
  for (QCheckBox* c : {f.chckbxHTile, f.chckbxVTile, f.chckbxUseBorder}) EXPECT_TRUE(c->isChecked());
  EXPECT_EQ(f.edtAutism->text(), "0.12");
  EXPECT_EQ(f.SliderAutism->Value(), 12);
  EXPECT_EQ(f.btnOk->text(), "Generate");
  EXPECT_EQ(f.btnCancel->text(), "Cancel");
  // Last window first; the active document chosen.
  ASSERT_EQ(f.ComboBox->count(), 2);
  EXPECT_EQ(f.ComboBox->itemText(0), "sample.png");
  EXPECT_EQ(f.ComboBox->itemText(1), "out.png");
  EXPECT_EQ(f.ComboBox->currentIndex(), 1);
  // The check boxes set the engine's options.
  f.chckbxHTile->click();
  f.chckbxUseBorder->click();
  EXPECT_FALSE(f.FResynth().IsHorizTile());
  EXPECT_TRUE(f.FResynth().IsVertTile());
  EXPECT_FALSE(f.FResynth().IsUseBorder());
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(host.Locked);
  EXPECT_EQ(output.UndoRedo().UndoPos(), -1);
  EXPECT_TRUE(test::SamePixels(output.Background, Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu)));
}

TEST_F(ResynthesizerForm, SensitivityControlsFollowEachOther) {
  TResynthesizerForm f(nullptr, &host);
  Show(f);
  EXPECT_DOUBLE_EQ(f.FResynth().Autism(), 0.117);
  struct Case {
    int slider;
    const char* text;
    double autism;
  };
  for (const Case& c : {Case{40, "0.40", 0.4}, Case{0, "0.01", 0.01}, Case{100, "1.00", 1.0}}) {
    f.SliderAutism->SetValue(c.slider);
    EXPECT_EQ(f.edtAutism->text(), c.text) << c.slider;
    EXPECT_DOUBLE_EQ(f.FResynth().Autism(), c.autism) << c.slider;
  }
  f.edtAutism->setValue(0.57);
  EXPECT_EQ(f.SliderAutism->Value(), 57);
  EXPECT_DOUBLE_EQ(f.FResynth().Autism(), 0.57);
  f.close();
}

TEST_F(ResynthesizerForm, GenerateWritesTheTextureAsOneUndoStep) {
  TResynthesizerForm f(nullptr, &host);
  Show(f);
  f.ComboBox->setCurrentIndex(0);  // sample.png
  f.btnOk->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(host.Locked);
  EXPECT_TRUE(Messages.isEmpty());
  std::set<TColor32> colours;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) colours.insert(output.Background.Pixel(x, y));
  EXPECT_EQ(colours, (std::set<TColor32>{0xFF336699u, 0xFFCC9933u}));
  EXPECT_EQ(output.UndoRedo().UndoPos(), 0);
  output.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(output.Background, Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu)));
}

// A sample of 256 x 256 pixels whose rows from 200 down hold colours found
// nowhere above (full red). With the generator drawing its highest numbers,
// every random candidate is the sample's last pixel, and the whole texture
// is copied from the lower rows (a draw over the first 32,767 pixels would
// end in row 127, too far up for anything grown from it to reach row 200).
TEST_F(ResynthesizerForm, GenerateDrawsFromTheWholeOfALargeSample) {
  TBitmap32 sample(256, 256);
  std::set<TColor32> colours;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      sample.SetPixel(x, y, y >= 200 ? Color32(255, uint8_t(x), uint8_t(y), 255)
                                     : Color32(uint8_t(x / 2), uint8_t(y), 64, 255));
      colours.insert(sample.Pixel(x, y));
    }
  input.Background = sample;
  TResynthesizerForm f(nullptr, &host);
  THighestDraw highest;
  f.FResynth().SetRandom(&highest);
  Show(f);
  f.ComboBox->setCurrentIndex(0);  // sample.png
  f.btnOk->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(Messages.isEmpty());
  int fromLowerRows = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) {
      const TColor32 c = output.Background.Pixel(x, y);
      EXPECT_TRUE(colours.count(c)) << x << "," << y;
      fromLowerRows += RedComponent(c) == 255;
    }
  EXPECT_EQ(fromLowerRows, 20 * 14);
}

TEST_F(ResynthesizerForm, EndingsThatLeaveThePictureAlone) {
  struct Case {
    const char* name;
    int outputW, outputH, inputW;
    QString message;
  };
  const Case cases[] = {
      {"empty texture", 20, 14, 0, "The input texture is too small."},
      {"large, aborted", 1373, 437, 12,
       "This texture is very large and the resynthesizer process is slow. \n\r The calculation will last several "
       "minutes."},
  };
  for (const Case& c : cases) {
    Messages.clear();
    output.Background = Checks(c.outputW, c.outputH, 1, 2);
    input.Background = Checks(c.inputW, 10, 3, 4);
    TResynthesizerForm f(nullptr, &host);
    Show(f);
    f.ComboBox->setCurrentIndex(0);
    QTest::keyClick(f.btnOk, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible()) << c.name;
    EXPECT_TRUE(test::SamePixels(output.Background, Checks(c.outputW, c.outputH, 1, 2))) << c.name;
    EXPECT_EQ(Messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
  }
}

// However the run ends (stopped by the user in its preparation, or done),
// the window has gone before the program is brought up to date after it.
TEST_F(ResynthesizerForm, TheWindowGoesAsSoonAsTheRunIsOver) {
  for (const int stopAt : {2, 0}) {
    SCOPED_TRACE(stopAt);
    TResynthesizerForm f(nullptr, &host);
    Show(f);
    f.ComboBox->setCurrentIndex(0);  // sample.png
    int shown = 0, tidied = 0;
    host.Tidying = [&] { ++tidied, shown += f.isVisible(); };
    // (Its first pump is the one before the run, its second the preparation's first.)
    TAbortAfterProgress stopping(stopAt > 0 ? stopAt : INT_MAX);
    SetProgress(&stopping);
    f.btnOk->click();
    SetProgress(nullptr);
    host.Tidying = nullptr;
    EXPECT_FALSE(f.isVisible());
    EXPECT_GE(tidied, 2);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(test::SamePixels(output.Background, Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu)), stopAt > 0);
  }
}

// The texture source is one of the documents the list offers: what is typed
// there picks among them (a document's first letters) and never becomes a
// source of its own.
TEST_F(ResynthesizerForm, TheSourceListTakesOnlyTheDocumentsItOffers) {
  TResynthesizerForm f(nullptr, &host);
  Show(f);
  f.activateWindow();
  ASSERT_TRUE(test::WaitActive(&f));
  f.ComboBox->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(f.ComboBox, "s");
  EXPECT_EQ(f.ComboBox->currentText(), "sample.png");
  QTest::keyClicks(f.ComboBox, "0.5");
  EXPECT_EQ(f.ComboBox->currentText(), "sample.png");
  EXPECT_EQ(f.ComboBox->currentIndex(), 0);
  f.close();
}

// The keyboard starts in the sensitivity box, the one box of the window the
// user types into (the source is a list), and Enter there starts Generate,
// the first time the window opens as every time after.
TEST_F(ResynthesizerForm, EnterGeneratesAsTheWindowOpens) {
  TResynthesizerForm f(nullptr, &host);
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    output.Background = Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu);
    Show(f);
    f.activateWindow();
    ASSERT_TRUE(test::WaitActive(&f));
    ASSERT_TRUE(test::WaitFor([&f] { return QApplication::focusWidget() == f.edtAutism; }));
    f.ComboBox->setCurrentIndex(0);  // sample.png
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(test::SamePixels(output.Background, Checks(20, 14, 0xFF000000u, 0xFFFFFFFFu)));
  }
}

}  // namespace
}  // namespace qtx
