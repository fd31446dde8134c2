// The colour tool dialogs on Qt's offscreen platform, run modally as the
// main window runs them: OK keeps the result as one undo step, Cancel (the
// button or Esc) puts the picture back exactly, moving a control updates
// the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "document/document.h"
#include "document/forms/color_button.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "os/folders.h"
#include "services/forms/modal_dialogs.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/modal_test_support.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "tools/forms/change_form.h"
#include "tools/forms/colour_form.h"
#include "tools/forms/equalize_brightness_form.h"
#include "tools/forms/slider_caption.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

using test::RunModal;

// A slider moved by the user and released.
void Slide(TSlider* s, int value) {
  // SetValue alone stands for a drag still under way, which in Equalize Brightness changes the
  // caption but not the picture. The OnChanged sent by hand stands for the release and makes the
  // dialog recompute, so it has to follow the new value.
  s->SetValue(value);
  emit s->OnChanged(s);
}

constexpr const char* kGray = "$FF000000$FFFFFFFF,$0000$2710";
// The colours come first, as alpha, red, green and blue in hex, then one number for each after the
// comma. The string is compared exactly with the output of GradientToString, so it must be spelled
// the way that function writes it.
constexpr const char* kRedBlue = "$FFFF0000$FF0000FF,$0000$2710";

// Gives each test a document holding a noise picture, a fake host pointing at it, and the preset
// and colour states that the dialogs reach through global pointers. The folders are redirected
// into a temporary directory, so a preset file saved on OK stays out of the user's own data.
class ColourToolForms : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetWorkFolderOverride(dir.Path / "work");
    SetUserDataFolderOverride(dir.Path / "user");
    fs::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    doc->Background = before;
    doc->ImageWidth = before.Width();
    doc->ImageHeight = before.Height();
    host.Doc = doc.get();
    // Each line is a preset name, an equals sign and a gradient. The two names are those of combo
    // box entries 0 and 1, so selecting either index finds a gradient.
    params.GradientPresetList.Lines = {std::string("Gray=") + kGray, std::string("Old photo=") + kRedBlue};
    SetParametersForm(&params);
    SetColorForm(&state);
    // The gradient clipboard outlives a single dialog, so a copy made by an earlier test would
    // enable Paste Gradient here.
    GradientClipboard().Clear();
  }
  void TearDown() override {
    // Both globals point at members of this fixture, so they are reset before those members are
    // destroyed.
    SetParametersForm(nullptr);
    SetColorForm(nullptr);
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
    SetUserDataFolderOverride({});
    GradientClipboard().Clear();
  }
  // After OK: the result is kept and one Undo gives the picture back.
  void ExpectOneUndoStep() {
    // Checked first, because a tool that changed nothing would also pass the comparison after
    // Undo.
    EXPECT_FALSE(test::SamePixels(doc->Background, before));
    EXPECT_EQ(doc->UndoRedo().Snapshots().size(), 1u);
    doc->UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
  }

  // Members are destroyed in reverse order, so the directory has to stay declared ahead of the
  // document whose undo folder lies inside it.
  test::TTempDir dir;
  const TBitmap32 before = test::NoiseBitmap(24, 16, 7);
  std::unique_ptr<TDocument> doc;
  test::TFakeToolHost host;
  TParametersFormState params;
  TColorFormState state;
};

// ---------------------------------------------------------------- Colors Change

TEST_F(ColourToolForms, ColorsChangeShowsTheFixedPresetListAndItsControls) {
  TColorForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Colors Change");
  // The preset list in the fixture has two lines, yet the box has 88 entries: its names are fixed
  // and do not come from that list.
  ASSERT_EQ(f.ComboBox->count(), 88);
  EXPECT_EQ(f.ComboBox->itemText(0), "Gray");
  EXPECT_EQ(f.ComboBox->itemText(87), "Custom");
  EXPECT_EQ(f.ComboBox->currentIndex(), 0);
  EXPECT_EQ(f.btnOK->text(), "OK");
  EXPECT_EQ(f.btnCancel->text(), "Cancel");
  EXPECT_EQ(f.CopyGradient1->text(), "Copy Gradient");
  EXPECT_EQ(f.PasteGradient1->text(), "Paste Gradient");
  EXPECT_EQ(f.Randomize1->text(), "Randomize");
  EXPECT_FALSE(f.PasteGradient1->isEnabled());
  // The paste item is brought up to date when the menu opens, so the test opens it again after
  // copying before it expects the item to be enabled.
  f.PopupMenuPopup();
  EXPECT_FALSE(f.PasteGradient1->isEnabled());  // nothing copied yet
  f.CopyGradientClick();
  f.PopupMenuPopup();
  EXPECT_TRUE(f.PasteGradient1->isEnabled());
  // The field picks the colour under the pointer.
  EXPECT_EQ(f.RGBPanel1->Settings().GradType, gtHorzRGB);
  EXPECT_EQ(f.RGBPanel1->ColorAt(-5, -5), f.RGBPanel1->Buffer().OuterColor);
}

TEST_F(ColourToolForms, ColorsChangePresetWritesTheMapCancelAndEscRestore) {
  for (bool escape : {false, true}) {
    TColorForm f(nullptr, &host);
    // Filled while the dialog is open and compared after it has closed, hence declared outside the
    // lambda.
    TBitmap32 gray, photo;
    RunModal(f, [&] {
      gray = doc->Background;  // the first preset, applied on show
      f.ComboBox->setCurrentIndex(1);
      f.ComboBoxChange();
      photo = doc->Background;
      if (escape)
        QTest::keyClick(&f, Qt::Key_Escape);
      else
        f.btnCancel->click();
    });
    EXPECT_FALSE(test::SamePixels(gray, before));
    EXPECT_FALSE(test::SamePixels(photo, gray));
    // Cancelling restores the picture but not the gradient: the shared editor still holds the
    // preset chosen last.
    EXPECT_EQ(GradientToString(state.GradientEditor), kRedBlue);
    EXPECT_TRUE(test::SamePixels(doc->Background, before)) << (escape ? "Esc" : "Cancel");
  }
}

TEST_F(ColourToolForms, ColorsChangeOkKeepsOneUndoStepAndEditsFollowLive) {
  TColorForm f(nullptr, &host);
  TBitmap32 mapped, picked;
  const int result = RunModal(f, [&] {
    mapped = doc->Background;
    // A pick in the colour field goes into the selected stop and does nothing when none is
    // selected, so a stop is selected before the press.
    state.GradientEditor.SetSelectedIndex(0);
    const QPoint at(f.RGBPanel1->width() / 3, f.RGBPanel1->height() / 2);
    QTest::mousePress(f.RGBPanel1, Qt::LeftButton, {}, at);
    QTest::mouseRelease(f.RGBPanel1, Qt::LeftButton, {}, at);
    picked = doc->Background;
    QTest::keyClick(&f, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(test::SamePixels(picked, mapped));
  EXPECT_EQ(f.ComboBox->currentText(), "Custom");
  // OK keeps the picture exactly as the last preview left it.
  EXPECT_TRUE(test::SamePixels(doc->Background, picked));
  ExpectOneUndoStep();
  // OK while "Custom" shows saved the custom line.
  EXPECT_FALSE(params.GradientPresetList.Values("Custom").empty());
}

// ---------------------------------------------------------------- Replace Colors

TEST_F(ColourToolForms, ReplaceColorsControlsAndCaptions) {
  TChangeForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Replace Colors");
  EXPECT_EQ(f.SliderTolerance->Value(), 10);
  EXPECT_EQ(f.SliderAlpha->Value(), 100);
  EXPECT_EQ(f.LabelTolerance->text(), "&Range : 10 %");
  EXPECT_EQ(f.LabelSaturation->text(), "&Saturation : 0 %");
  EXPECT_EQ(f.LabelAlpha->text(), "&Blend level : 100 %");
  EXPECT_EQ(f.btnUndo->text(), "Und&o");
  EXPECT_EQ(f.ImageGrad->toolTip(), "Hue selector");
  EXPECT_EQ(f.ImageGrad->Buffer().Width(), 267);
  EXPECT_TRUE(f.OriginalCl->isChecked());
  // Names the colour button that a pick in the hue strip goes to; the dialog starts on the colour
  // to be replaced.
  EXPECT_EQ(f.Model.ActiveButton, "OriginalCl");
}

TEST_F(ColourToolForms, ReplaceColorsSlidersPreviewUndoRedoCancelRestores) {
  TChangeForm f(nullptr, &host);
  RunModal(f, [&] {
    // Range 100 gives a hue reach of 128. The hue circle has 255 steps, so two hues are at most
    // 127 apart and the whole noise picture comes within reach.
    Slide(f.SliderTolerance, 100);
    EXPECT_EQ(f.LabelTolerance->text(), "&Range : 100 %");
    const TBitmap32 wide = doc->Background;
    EXPECT_FALSE(test::SamePixels(wide, before));
    Slide(f.SliderLightness, 50);
    EXPECT_FALSE(test::SamePixels(doc->Background, wide));
    // The button switches between the saved picture and the replacement while the dialog stays
    // open. Its caption names what the next click will do.
    f.btnUndo->click();
    EXPECT_EQ(f.btnUndo->text(), "Red&o");
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
    f.btnUndo->click();
    EXPECT_EQ(f.btnUndo->text(), "Und&o");
    EXPECT_FALSE(test::SamePixels(doc->Background, before));
    // The new colour from the hue strip.
    f.ChangeCl->click();
    // The click on ChangeCl before this makes it the target of the strip. Column 178 is two thirds
    // across the 267 columns, where the strip is green.
    QTest::mouseClick(f.ImageGrad, Qt::LeftButton, {}, QPoint(178, 10));
    EXPECT_EQ(f.ChangeCl->Color(), WinColor(f.ImageGrad->ColorAt(178, 10)));
    f.btnCancel->click();
  });
  EXPECT_TRUE(test::SamePixels(doc->Background, before));
}

TEST_F(ColourToolForms, ReplaceColorsOkKeepsOneUndoStep) {
  TChangeForm f(nullptr, &host);
  const int result = RunModal(f, [&] {
    // A full range makes sure that some pixels change, which ExpectOneUndoStep requires.
    Slide(f.SliderTolerance, 100);
    f.btnOk->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  ExpectOneUndoStep();
}

// ---------------------------------------------------------------- Modify Fill Color

TEST_F(ColourToolForms, ModifyFillColorAnswersOneForOkTwoForCancel) {
  TColorModifyForm f;
  EXPECT_EQ(f.windowTitle(), "Modify Fill Color");
  EXPECT_EQ(f.CheckBox->text(), "&Make Transparent");
  EXPECT_EQ(f.PanelColor->Color(), 0xFFFFFF);
  // The handler answers in place of the real colour dialog, which would otherwise wait for a user.
  // It is global, so it is taken out again right after the click.
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x11, 0x22, 0x33)); });
  f.PanelColorClick();
  SetColorDialogHandler({});
  EXPECT_EQ(f.FillColor(), 0xFF112233u);

  EXPECT_EQ(RunModal(f, [&] { QTest::keyClick(&f, Qt::Key_Escape); }), TColorModifyForm::mrCancel);
  EXPECT_EQ(RunModal(f, [&] { QTest::keyClick(&f, Qt::Key_Return); }), TColorModifyForm::mrOk);
  // Closing the window without a button counts as Cancel. The same form object is run three times,
  // so a result must not carry over from the run before.
  EXPECT_EQ(RunModal(f, [&] { f.close(); }), TColorModifyForm::mrCancel);
}

TEST_F(ColourToolForms, ModifyFillColorAsTheMainWindowRunsIt) {
  TColorModifyForm f;
  // The panel holds its colour with blue in the high byte and red in the low one, so 0x332211
  // fills as 0xFF112233.
  f.PanelColor->SetColor(0x332211);
  for (bool ok : {false, true}) {
    f.CheckBox->setChecked(false);
    QTimer poll;
    poll.setInterval(5);
    // ExecuteModifyFillColor runs the dialog itself and blocks, so a timer polls until the form is
    // the active modal widget and then clicks. It is stopped before the click so that it presses
    // just once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() != &f) return;
      poll.stop();
      (ok ? f.btnOk : f.btnCancel)->click();
    });
    poll.start();
    EXPECT_EQ(ExecuteModifyFillColor(*doc, f), ok);
    // The undo point is taken either way.
    EXPECT_EQ(doc->UndoRedo().Snapshots().size(), ok ? 2u : 1u);
    if (!ok) {
      EXPECT_TRUE(test::SamePixels(doc->Background, before));
      continue;
    }
    EXPECT_EQ(doc->Background.Pixel(5, 5), 0xFF112233u);
    EXPECT_EQ(doc->Background.DrawMode, dmOpaque);
    doc->UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(doc->Background, before));
  }
}

// ---------------------------------------------------------------- Equalize Brightness

TEST_F(ColourToolForms, EqualizeBrightnessControlsAndCaptions) {
  TEqualizeBrightnessForm f(nullptr, &host);
  EXPECT_EQ(f.windowTitle(), "Equalize Brightness");
  EXPECT_EQ(f.SliderIntensity->Value(), 40);
  EXPECT_EQ(f.SliderVariance->Value(), 80);
  EXPECT_EQ(f.LabelIntensity->text(), "&Correction Level : 40 %");
  EXPECT_EQ(f.LabelVariance->text(), "&Light Variance : 80 %");
}

// Laid out as its neighbours (Deformation, Make Seamless) are: each caption
// right above its slider, the second pair right under the first, room left
// over below them, at the size the window opens at and at a taller one.
TEST_F(ColourToolForms, EqualizeBrightnessKeepsItsCaptionsOnTheirSliders) {
  TEqualizeBrightnessForm f(nullptr, &host);
  RunModal(f, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const int opened = f.height();
    EXPECT_LE(opened, f.sizeHint().height() + 2) << "it opens taller than its controls need";
    for (const int height : {opened, opened + 200}) {
      SCOPED_TRACE("window height " + std::to_string(height));
      f.resize(f.width(), height);
      // The new size reaches the child widgets through the layout, so pending events are handled
      // before anything is measured.
      QApplication::processEvents();
      const auto gap = [&f](QWidget* upper, QWidget* lower) {
        // Measures from the bottom of the upper widget to the top of the lower one, in the form's
        // coordinates. An upper widget at 10 with height 20 and a lower one at 34 give 4; a
        // negative result means they overlap.
        return lower->mapTo(&f, QPoint(0, 0)).y() - (upper->mapTo(&f, QPoint(0, 0)).y() + upper->height());
      };
      const int spacing = f.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
      EXPECT_LE(gap(f.LabelIntensity, f.SliderIntensity), spacing);
      EXPECT_LE(gap(f.SliderIntensity, f.LabelVariance), spacing);
      EXPECT_LE(gap(f.LabelVariance, f.SliderVariance), spacing);
      // Spare height may collect here, so there is a lower limit but no upper one.
      EXPECT_GE(gap(f.SliderVariance, f.btnOk), 0);
      // A label that had grown tall would still touch its slider and pass the gap checks, so its
      // height is compared with its size hint as well.
      for (QWidget* label : {static_cast<QWidget*>(f.LabelIntensity), static_cast<QWidget*>(f.LabelVariance)})
        EXPECT_LE(label->height(), label->sizeHint().height() + 2) << "a caption stretched into a band";
    }
    f.btnCancel->click();
  });
}

TEST_F(ColourToolForms, EqualizeBrightnessPreviewFollowsCancelGoesBackThroughUndo) {
  TEqualizeBrightnessForm f(nullptr, &host);
  TBitmap32 shown, moved;
  RunModal(f, [&] {
    shown = doc->Background;
    f.SliderIntensity->SetValue(100);  // moving without releasing: only the label
    EXPECT_EQ(f.LabelIntensity->text(), "&Correction Level : 100 %");
    EXPECT_TRUE(test::SamePixels(doc->Background, shown));
    // The release, sent by hand: now the picture is computed with the value set above.
    emit f.SliderIntensity->OnChanged(f.SliderIntensity);
    moved = doc->Background;
    f.btnCancel->click();
  });
  EXPECT_FALSE(test::SamePixels(shown, before));
  EXPECT_FALSE(test::SamePixels(moved, shown));
  EXPECT_TRUE(test::SamePixels(doc->Background, before));
  ASSERT_TRUE(doc->UndoRedo().CanRedo());  // the cancelled result, as a redo step
}

TEST_F(ColourToolForms, EqualizeBrightnessOkKeepsOneUndoStep) {
  TEqualizeBrightnessForm f(nullptr, &host);
  // The starting values of 40 and 80 already change the noise picture, so no slider has to be
  // moved before OK.
  const int result = RunModal(f, [&] { QTest::keyClick(&f, Qt::Key_Return); });
  EXPECT_EQ(result, QDialog::Accepted);
  ExpectOneUndoStep();
}

}  // namespace
}  // namespace qtx
