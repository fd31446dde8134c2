// "Scrolling", "Spread", "Make Seamless" and "Deformation" on Qt's offscreen
// platform, opened modally over a document: a changed control shows in the
// document at once, OK keeps the result as one undo step, Cancel and Esc put
// the picture back exactly (Esc over the tiled view ends the view alone); the
// offsets' key filter, the Undo/Redo button and its "O" key, F11 and the
// stored values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/forms/slider_control.h"
#include "form_waits.h"
#include "os/folders.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "tools/forms/deform_form.h"
#include "tools/forms/slider_caption.h"
#include "tools/forms/tiling_forms.h"

namespace qtx {
namespace {

// Drives four modal dialogs through their real widgets and compares the document's pixels at each
// stage. The fixture pairs one document with a fake host that records the tiled view and the tiled
// window's enabled state as plain flags. Each test builds a form, hands RunModal a body that works
// the controls while the dialog is open, and ends that body by closing the dialog. Pixels copied
// just before the close are then checked against the document by ExpectOutcome. Settings must be
// reset before a form is built, because its constructor loads the stored values.
TBitmap32 TilingFormPicture(int w = 48, int h = 36) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 5), uint8_t(y * 7), uint8_t((x * 3 + y * 11) & 255), 255));
  return b;
}

// Stands in for the application around the dialogs. Doc is borrowed, so the document has to
// outlive the host. ShowTiledView can be repeated without effect, while EditTextureTiled flips the
// flag; the tests read Tiled to see what F11, Esc and the check box did.
class TFormHost : public test::TTestToolHost {
 public:
  explicit TFormHost(TDocument* doc) : Doc(doc) {}
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc == Doc; }
  bool TiledViewShown() override { return Tiled; }
  void ShowTiledView() override { Tiled = true; }
  void EditTextureTiled() override { Tiled = !Tiled; }
  void SetTiledWindowEnabled(bool enabled) override { TiledWindowEnabled = enabled; }
  TDocument* Doc;
  bool Tiled = false;
  bool TiledWindowEnabled = true;
};

using test::RunModal;

enum class TClose { Ok, Enter, Cancel, Esc };

// Must be the last action in a RunModal body, since it ends the dialog. Return and Esc go to the
// dialog itself rather than to a button, so its own key handling is exercised too.
void Close(QDialog& f, QPushButton* ok, QPushButton* cancel, TClose how) {
  switch (how) {
    case TClose::Ok: ok->click(); break;
    case TClose::Enter: QTest::keyClick(&f, Qt::Key_Return); break;
    case TClose::Cancel: cancel->click(); break;
    case TClose::Esc: QTest::keyClick(&f, Qt::Key_Escape); break;
  }
}

// Enter counts as OK and Esc as Cancel, which lets ExpectOutcome work with just two results.
bool Kept(TClose how) { return how == TClose::Ok || how == TClose::Enter; }

class TilingForms : public ::testing::Test {
 protected:
  // The picture and the two size fields are separate members, so they are set together; 48 x 36
  // matches the defaults of TilingFormPicture, which the later comparisons rebuild.
  TilingForms() : doc(dir.Path), host(&doc) {
    doc.Background = TilingFormPicture();
    doc.ImageWidth = 48;
    doc.ImageHeight = 36;
  }
  void SetUp() override { FreshSettings(); }
  // The stored values go to a settings file of their own, empty at first.
  void FreshSettings() { SetDocumentsFolderOverride(dir.Path / ("docs" + std::to_string(++settings))); }
  // An empty path ends the override, so later tests do not inherit a folder inside this test's
  // temporary directory.
  void TearDown() override { SetDocumentsFolderOverride({}); }
  // After a close: kept as one undo step, or the picture back exactly.
  void ExpectOutcome(TClose how, const TBitmap32& shown) {
    // A cancelled dialog must match the picture pixel for pixel, and there is no undo step to
    // examine, so the check ends here.
    if (!Kept(how)) {
      EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));
      return;
    }
    EXPECT_TRUE(test::SamePixels(doc.Background, shown));
    // Position 0 is the first step, so one close may add no more than one. The Undo that follows
    // also steps back, which is why the next kept close in a loop over kCloses finds 0 again.
    EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
    doc.UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));
  }
  // Declaration order matters: doc is built from dir.Path and host from the address of doc.
  // Destruction runs in reverse, so the folder outlives the document that uses it.
  test::TTempDir dir;
  TDocument doc;
  TFormHost host;
  // Numbers the settings folders: SetUp takes docs1, and each further call within a test takes
  // docs2, docs3 and so on, so no pass reads what an earlier one stored.
  int settings = 0;
};

const TClose kCloses[] = {TClose::Ok, TClose::Enter, TClose::Cancel, TClose::Esc};

TEST_F(TilingForms, ScrollingPreviewsAndClosesEachWay) {
  for (TClose how : kCloses) {
    // Without a new folder the second pass would start from the offsets 1 and -7 stored by the
    // first, and the unchanged-picture check at 0, 0 would fail.
    FreshSettings();
    TRollForm f(nullptr, &host);
    EXPECT_EQ(f.windowTitle(), "Scrolling");
    EXPECT_EQ(f.GroupBox1->title(), " Scroll Image ");
    EXPECT_EQ(f.LabelX->text(), "Offset &X:");
    EXPECT_EQ(f.toolTip(), "Press F1 for Help, F11 for Full Screen Edit mode.");
    EXPECT_EQ(f.OffsetX->minimum(), -1600);
    EXPECT_EQ(f.OffsetX->maximum(), 1600);
    // Declared outside the body because it is compared after the dialog has closed.
    TBitmap32 shown;
    RunModal(f, [&] {
      EXPECT_FALSE(host.TiledWindowEnabled);
      EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));  // 0, 0
      f.OffsetX->setFocus();
      QTest::keyClick(f.OffsetX, Qt::Key_Up);  // the spin button's step
      EXPECT_EQ(f.OffsetX->value(), 1);
      EXPECT_FALSE(test::SamePixels(doc.Background, TilingFormPicture()));
      f.OffsetY->setValue(-7);
      shown = doc.Background;
      Close(f, f.btnOk, f.btnCancel, how);
    });
    EXPECT_TRUE(host.TiledWindowEnabled);
    ExpectOutcome(how, shown);
    doc.Background = TilingFormPicture();
  }
}

TEST_F(TilingForms, OffsetsTakeOnlyDigitsAndOFlipsTheUndoToggle) {
  TRollForm f(nullptr, &host);
  RunModal(f, [&] {
    f.OffsetX->setFocus();
    // Selecting the initial 0 makes the typed digits replace it, giving 12 rather than a number
    // mixed with the old text.
    f.OffsetX->selectAll();
    QTest::keyClicks(f.OffsetX, "12");
    EXPECT_EQ(f.OffsetX->value(), 12);
    const TBitmap32 result = doc.Background;
    QTest::keyClicks(f.OffsetX, "-a,");  // dropped
    EXPECT_EQ(f.OffsetX->value(), 12);
    EXPECT_EQ(f.OffsetX->text(), "12");
    // "O" shows the saved picture, the button reads "Red&o"; again the result.
    QTest::keyClick(f.OffsetX, Qt::Key_O);
    EXPECT_EQ(f.btnUndo->text(), "Red&o");
    EXPECT_EQ(f.OffsetX->text(), "12");  // swallowed
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));
    f.btnUndo->click();
    EXPECT_EQ(f.btnUndo->text(), "Und&o");
    EXPECT_TRUE(test::SamePixels(doc.Background, result));
    // F11 shows the tiled view, and the offsets keep it current.
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_TRUE(host.Tiled);
    f.btnCancel->click();
  });
  // The test never turns the view off itself, so the flag can only have been cleared by closing
  // the dialog.
  EXPECT_FALSE(host.Tiled);  // closed with the dialog
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));
  // The offsets are kept for the next run.
  TRollForm again(nullptr, &host);
  // The first form was cancelled and still exists here, so the value was stored at the close,
  // whatever the outcome, and not by the form's destructor.
  EXPECT_EQ(again.OffsetX->value(), 12);
}

TEST_F(TilingForms, SpreadPreviewsAndClosesEachWay) {
  for (TClose how : kCloses) {
    FreshSettings();
    TSpreadForm f(nullptr, &host);
    EXPECT_EQ(f.windowTitle(), "Spread");
    EXPECT_EQ(f.GroupBox1->title(), " Spread Image ");
    EXPECT_EQ(f.LabelY->text(), "&Vertical repeat:");
    EXPECT_EQ(f.OffsetY->minimum(), 1);
    EXPECT_EQ(f.OffsetY->maximum(), 100);
    TBitmap32 shown;
    RunModal(f, [&] {
      EXPECT_EQ(f.OffsetX->value(), 1);
      EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));  // 1 x 1
      // Three repeats across 48 pixels give cells 16 wide, so columns 0 and 16 hold the same point
      // of neighbouring cells. The size stays 48 x 36.
      f.OffsetX->setValue(3);
      EXPECT_FALSE(test::SamePixels(doc.Background, TilingFormPicture()));
      EXPECT_EQ(doc.Background.Pixel(0, 5), doc.Background.Pixel(16, 5));  // cells of 16 pixels
      shown = doc.Background;
      Close(f, f.btnOk, f.btnCancel, how);
    });
    ExpectOutcome(how, shown);
    doc.Background = TilingFormPicture();
  }
}

TEST_F(TilingForms, MakeSeamlessPreviewsAndClosesEachWay) {
  for (TClose how : kCloses) {
    FreshSettings();
    TMakeSeamlessForm f(nullptr, &host);
    EXPECT_EQ(f.windowTitle(), "Make Seamless");
    EXPECT_EQ(f.RadioGroup->title(), " Direction ");
    EXPECT_EQ(f.CheckBox1->text(), "Preserve size.");
    EXPECT_EQ(f.CheckBox2->text(), "Full Screen Edit mode.");
    TBitmap32 shown;
    RunModal(f, [&] {
      EXPECT_EQ(f.Label1->text(), "Horizontal Shift : 30 %");
      EXPECT_TRUE(f.rbBilateral->isChecked());
      // 30 %: 15 % of each side cross-faded and cropped away.
      EXPECT_EQ(doc.Background.Width(), 41);
      EXPECT_EQ(doc.Background.Height(), 31);
      EXPECT_EQ(doc.ImageWidth, 41);
      f.SliderX->setFocus();
      QTest::keyClick(f.SliderX, Qt::Key_Right);  // 35 %, the end of a slide
      EXPECT_EQ(f.Label1->text(), "Horizontal Shift : 35 %");
      EXPECT_EQ(doc.Background.Width(), 40);
      // Vertical only: the horizontal shift is off.
      f.rbVertical->click();
      EXPECT_FALSE(f.SliderX->isEnabled());
      EXPECT_FALSE(f.Label1->isEnabled());
      EXPECT_TRUE(f.SliderY->isEnabled());
      // The width returns from 40 to 48 because each preview starts from the saved picture, not
      // from the previous result.
      EXPECT_EQ(doc.Background.Width(), 48);
      EXPECT_EQ(doc.Background.Height(), 31);
      f.CheckBox1->click();  // preserve size
      EXPECT_EQ(doc.Background.Height(), 36);
      // With the size preserved, both dimensions equal the original's, so only the pixels can show
      // that the effect ran.
      EXPECT_FALSE(test::SamePixels(doc.Background, TilingFormPicture()));
      shown = doc.Background;
      Close(f, f.btnOk, f.btnCancel, how);
    });
    ExpectOutcome(how, shown);
    // The size field has to follow the picture back, whether by Cancel or by the Undo inside
    // ExpectOutcome.
    EXPECT_EQ(doc.ImageWidth, doc.Background.Width());
    doc.Background = TilingFormPicture();
  }
  // The direction, "Preserve size." and the shifts are kept.
  TMakeSeamlessForm again(nullptr, &host);
  EXPECT_TRUE(again.rbVertical->isChecked());
  EXPECT_TRUE(again.CheckBox1->isChecked());
  // The last pass closed with Esc, so these values come from a cancelled run. The slider keeps 35
  // although the vertical direction disables it.
  EXPECT_EQ(again.SliderX->Value(), 35);
  EXPECT_FALSE(again.SliderX->isEnabled());
}

TEST_F(TilingForms, MakeSeamlessFullScreenEditAndALayer) {
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(20, 16);
  layer->Bitmap.AssignPixels(TilingFormPicture(20, 16));
  // A separate copy, since the preview overwrites the layer's own bitmap.
  const TBitmap32 pixels = layer->Bitmap;
  TMakeSeamlessForm f(nullptr, &host);
  RunModal(f, [&] {
    EXPECT_FALSE(f.CheckBox1->isEnabled());  // a layer keeps its size
    EXPECT_EQ(layer->Bitmap.Width(), 20);
    EXPECT_FALSE(test::SamePixels(layer->Bitmap, pixels));
    f.CheckBox2->click();
    EXPECT_TRUE(host.Tiled);
    EXPECT_TRUE(f.CheckBox2->isChecked());
    // The key goes to the dialog, not to the check box, so the box has to be brought in line with
    // the view.
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_FALSE(host.Tiled);
    EXPECT_FALSE(f.CheckBox2->isChecked());
    f.CheckBox2->click();
    // Esc over the tiled view ends the view alone; Esc again cancels.
    const TBitmap32 result = layer->Bitmap;
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(host.Tiled);
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(test::SamePixels(layer->Bitmap, result));
    // With the view already gone, this Esc closes the dialog, which lets RunModal return and
    // restores the layer.
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  EXPECT_FALSE(host.Tiled);
  EXPECT_FALSE(f.CheckBox2->isChecked());
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, pixels));
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingFormPicture()));
}

// The tiled view shown from a tiling dialog (F11) ends with Esc as it does
// anywhere else: the dialog stays with its work, which OK then keeps.
TEST_F(TilingForms, EscOverTheTiledViewEndsTheViewAndTheWorkStays) {
  // The std::function members hide three unrelated form types behind QDialog. The static_casts are
  // valid only while Make in the same row creates the type that Change and Ok cast to.
  const struct {
    const char* Name;
    std::function<std::unique_ptr<QDialog>(IToolHost*)> Make;
    std::function<void(QDialog&)> Change;
    std::function<QPushButton*(QDialog&)> Ok;
  } cases[] = {
      {"Scrolling", [](IToolHost* h) -> std::unique_ptr<QDialog> { return std::make_unique<TRollForm>(nullptr, h); },
       [](QDialog& d) { static_cast<TRollForm&>(d).OffsetX->setValue(9); },
       [](QDialog& d) { return static_cast<TRollForm&>(d).btnOk; }},
      {"Spread", [](IToolHost* h) -> std::unique_ptr<QDialog> { return std::make_unique<TSpreadForm>(nullptr, h); },
       [](QDialog& d) { static_cast<TSpreadForm&>(d).OffsetX->setValue(2); },
       [](QDialog& d) { return static_cast<TSpreadForm&>(d).btnOk; }},
      {"Make Seamless",
       [](IToolHost* h) -> std::unique_ptr<QDialog> { return std::make_unique<TMakeSeamlessForm>(nullptr, h); },
       [](QDialog& d) { static_cast<TMakeSeamlessForm&>(d).rbHorizontal->click(); },
       [](QDialog& d) { return static_cast<TMakeSeamlessForm&>(d).btnOk; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FreshSettings();
    std::unique_ptr<QDialog> f = c.Make(&host);
    TBitmap32 result;
    RunModal(*f, [&] {
      // Scrolling and Spread open with neutral values that leave the picture as it is, so a change
      // is needed before there is work to lose.
      c.Change(*f);
      result = doc.Background;
      EXPECT_FALSE(test::SamePixels(result, TilingFormPicture()));
      QTest::keyClick(f.get(), Qt::Key_F11);
      EXPECT_TRUE(host.Tiled);
      QTest::keyClick(f.get(), Qt::Key_Escape);
      EXPECT_FALSE(host.Tiled);
      EXPECT_TRUE(f->isVisible());
      EXPECT_TRUE(test::SamePixels(doc.Background, result));
      c.Ok(*f)->click();
    });
    ExpectOutcome(TClose::Ok, result);
    doc.Background = TilingFormPicture();
    // Make Seamless alters the document's size, so the size fields are reset along with the
    // picture before another case starts.
    doc.ImageWidth = 48;
    doc.ImageHeight = 36;
  }
}

TEST_F(TilingForms, DeformationWaitsForItsTimerThenPreviews) {
  for (TClose how : kCloses) {
    FreshSettings();
    TDeformForm f(nullptr, &host);
    EXPECT_EQ(f.windowTitle(), "Deformation");
    EXPECT_EQ(f.Timer1->interval(), 50);
    TBitmap32 shown;
    RunModal(f, [&] {
      EXPECT_EQ(f.Label1->text(), "&Smoothness : 20 %");
      EXPECT_EQ(f.Label2->text(), "&Intertwist : 30 %");
      // The first tick stops the timer and runs the chain.
      EXPECT_TRUE(test::WaitFor([&] { return !f.Timer1->isActive(); }));
      EXPECT_FALSE(test::SamePixels(doc.Background, TilingFormPicture()));
      const TBitmap32 first = doc.Background;
      f.SliderTwist->setFocus();
      QTest::keyClick(f.SliderTwist, Qt::Key_Left);
      EXPECT_EQ(f.Label2->text(), "&Intertwist : 25 %");
      // No wait is needed here: a slider key reruns the chain at once, without the timer.
      EXPECT_FALSE(test::SamePixels(doc.Background, first));
      // The chain draws random numbers, so the expected picture is copied from the document rather
      // than computed again.
      shown = doc.Background;
      Close(f, f.btnOk, f.btnCancel, how);
    });
    ExpectOutcome(how, shown);
    doc.Background = TilingFormPicture();
  }
  TDeformForm again(nullptr, &host);
  // One key press took the slider from 30 to 25, and the last pass was cancelled with Esc, so the
  // setting outlives a discarded picture.
  EXPECT_EQ(again.SliderTwist->Value(), 25);
}

}  // namespace
}  // namespace qtx
