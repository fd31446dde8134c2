/*
 * Drives the New Image, Resize Image, Expand Canvas and Optimize Image File dialogs through their
 * own widgets and handlers. The fixture points the settings and work folders at a temporary
 * directory and answers colour questions with Chosen. A form writes its settings when it is
 * destroyed and reads them when it is built, so forms made one after another in a test pass values
 * on. Setting a spin box stands for typing, and a click or a direct handler call stands for the
 * mouse. ImageOptions adds a document for the optimize dialog to preview.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "codecs/gif_codec.h"
#include "document/document.h"
#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/language_manager.h"
#include "services/translated_text.h"
#include "test_support.h"

namespace qtx {
namespace {

// Every dialog test runs over its own settings and work folders.
class ImageDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overrides come before a test makes a form, because a form reads its stored settings
    // while it is built.
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetWorkFolderOverride(dir.Path / "work");
    // Answers in place of the colour dialog. The lambda reads Chosen when it is called, so a test
    // can change the answer between two clicks; an empty Chosen is a cancel.
    SetColorChooser([this](QWidget*, const QColor&) { return Chosen; });
  }
  void TearDown() override {
    // The chooser holds this fixture's address and the overrides name its folder, so they must go
    // before the fixture does.
    SetColorChooser({});
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
  }
  // Reads the file as it is now, so a form must be destroyed first for its values to be seen;
  // changes made to the result reach the file only with UpdateFile.
  TMemIniFile Settings() { return TMemIniFile(DefaultSettingsIniPath()); }

  test::TTempDir dir;
  std::optional<QColor> Chosen;
};

// --- New Image ---

TEST_F(ImageDialogs, NewImageStartsWithItsDesignValues) {
  TNewImageForm f;
  EXPECT_EQ(f.ImageWidth->value(), 600);
  EXPECT_EQ(f.ImageHeight->value(), 600);
  EXPECT_TRUE(f.CheckBox->isChecked());
  EXPECT_EQ(f.FillColor(), clWhite32);
  EXPECT_EQ(f.windowTitle(), "New Image");
}

TEST_F(ImageDialogs, NewImageKeepsItSquareWhileEditing) {
  TNewImageForm f;
  f.ImageWidth->setValue(300);  // as typed by the user
  EXPECT_EQ(f.ImageHeight->value(), 300);
  f.ImageHeight->setValue(420);
  EXPECT_EQ(f.ImageWidth->value(), 420);
  f.CheckBox->setChecked(false);
  f.ImageWidth->setValue(100);
  EXPECT_EQ(f.ImageHeight->value(), 420);
}

TEST_F(ImageDialogs, NewImageVerifOnOk) {
  struct TCase {
    bool Keep;
    int W, H, ExpectW, ExpectH;
  } cases[] = {
      {true, 300, 500, 500, 500},    // the larger side for both
      {false, 5, 30000, 20, 15000},  // at least 20, at most the limit
      {false, 20, 19, 20, 20},
      {true, 1, 1, 20, 20},
  };
  for (const TCase& c : cases) {
    TNewImageForm f;
    // FormShow sets the maximum to kImageSizeLimit, so it runs before the sizes are entered. The
    // box is then off while both sides are set, or the second would overwrite the first.
    f.FormShow();
    f.CheckBox->setChecked(false);
    f.ImageWidth->setValue(c.W);
    f.ImageHeight->setValue(c.H);
    f.CheckBox->setChecked(c.Keep);
    f.btnOK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.ImageWidth->value(), c.ExpectW) << c.W << " x " << c.H;
    EXPECT_EQ(f.ImageHeight->value(), c.ExpectH) << c.W << " x " << c.H;
  }
}

TEST_F(ImageDialogs, NewImageCheckingTheBoxSquaresAtOnce) {
  TNewImageForm f;
  f.CheckBox->setChecked(false);
  f.ImageWidth->setValue(250);
  f.ImageHeight->setValue(90);
  f.CheckBox->click();  // becomes checked
  // The height was set last, but the larger side, 250, wins over 90.
  EXPECT_EQ(f.ImageWidth->value(), 250);
  EXPECT_EQ(f.ImageHeight->value(), 250);
}

TEST_F(ImageDialogs, NewImageColourFromTheChooser) {
  TNewImageForm f;
  Chosen = QColor(10, 20, 30);
  f.Button1->click();
  EXPECT_EQ(f.FillColor(), Color32(10, 20, 30));
  Chosen.reset();  // cancelled
  f.PanelColorClick();
  EXPECT_EQ(f.FillColor(), Color32(10, 20, 30));
}

TEST_F(ImageDialogs, NewImageSettingsSurviveARecreate) {
  {
    // The inner block ends the form's life, and with it the settings are written; only then can
    // the file and the next form show them.
    TNewImageForm f;
    f.CheckBox->setChecked(false);
    f.ImageWidth->setValue(777);
    f.ImageHeight->setValue(333);
    f.PanelColor->SetColor(QColor(0, 0, 255));
  }
  const TMemIniFile ini = Settings();
  EXPECT_EQ(ini.ReadInteger("TNewImageForm", "ImageWidth_Value", 0), 777);
  EXPECT_EQ(ini.ReadInteger("TNewImageForm", "ImageHeight_MaxValue", 0), kImageSizeLimit);
  EXPECT_EQ(ini.ReadInteger("TNewImageForm", "PanelColor_Color", 0), 0xFF0000);  // $00BBGGRR
  EXPECT_EQ(ini.ReadString("TNewImageForm", "CheckBox_Checked", ""), "False");
  TNewImageForm g;
  EXPECT_FALSE(g.CheckBox->isChecked());
  EXPECT_EQ(g.ImageWidth->value(), 777);
  EXPECT_EQ(g.ImageHeight->value(), 333);
  EXPECT_EQ(g.FillColor(), clBlue32);
}

TEST_F(ImageDialogs, SizeLimitReplacesAStoredMaximumOnShow) {
  TMemIniFile ini = Settings();
  ini.WriteInteger("TNewImageForm", "ImageWidth_MaxValue", 100);
  ini.WriteInteger("TResizeForm", "ImageHeight_MaxValue", 50);
  // Writes stay in memory until this call, and the forms below read the file.
  ini.UpdateFile();
  TNewImageForm n;
  // The constructor takes the stored 100, and FormShow then puts the limit in its place, so an old
  // file cannot keep the size small.
  EXPECT_EQ(n.ImageWidth->maximum(), 100);
  n.FormShow();
  EXPECT_EQ(n.ImageWidth->maximum(), kImageSizeLimit);
  TResizeForm r;
  EXPECT_EQ(r.ImageHeight->maximum(), 50);
  r.FormShow();
  EXPECT_EQ(r.ImageHeight->maximum(), kImageSizeLimit);
}

// --- Resize Image ---

TResizeForm* Shown(TResizeForm& f, int w, int h) {
  // FormShow works out Ratio and the percentages from the old sizes, so they are set before it.
  f.OldImageWidth = w;
  f.OldImageHeight = h;
  f.FormShow();
  return &f;
}

TEST_F(ImageDialogs, ResizeShowFollowsTheImageProportions) {
  TResizeForm f;
  Shown(f, 400, 200);
  EXPECT_EQ(f.ImageWidthLabel->text(), "400");
  EXPECT_EQ(f.ImageHeightLabel->text(), "200");
  EXPECT_FLOAT_EQ(f.Ratio, 2.0f);
  EXPECT_EQ(f.ImageWidth->value(), 200);  // the start value
  EXPECT_EQ(f.ImageHeight->value(), 100);
  EXPECT_EQ(f.ImageWidthPer->value(), 50);
  EXPECT_EQ(f.ImageHeightPer->value(), 50);
}

TEST_F(ImageDialogs, ResizeEditsKeepTheAspect) {
  struct TCase {
    const char* Name;
    int OldW, OldH;
    char Field;  // 'w', 'h': pixels; 'W', 'H': percent
    double Value;
    int ExpectW, ExpectH;
    double ExpectWPer, ExpectHPer;
  } cases[] = {
      {"width of 400x200", 400, 200, 'w', 100, 100, 50, 25, 25},
      {"width 333 of 1000", 1000, 1000, 'w', 333, 333, 333, 33, 33},
      {"height of 400x200", 400, 200, 'h', 150, 300, 150, 75, 75},
      {"height percent 50 of 640x480", 640, 480, 'H', 50, 320, 240, 50, 50},
      {"width percent 150 of 300x100", 300, 100, 'W', 150, 450, 150, 150, 150},
  };
  for (const TCase& c : cases) {
    TResizeForm f;
    Shown(f, c.OldW, c.OldH);
    // One field is set and the other three must follow. Height 150 of 200 is 75 percent, so the
    // width becomes 300; width 333 of 1000 is 33.3 percent, shown as 33.
    switch (c.Field) {
      case 'w': f.ImageWidth->setValue(int(c.Value)); break;
      case 'h': f.ImageHeight->setValue(int(c.Value)); break;
      case 'W': f.ImageWidthPer->setValue(c.Value); break;
      case 'H': f.ImageHeightPer->setValue(c.Value); break;
    }
    EXPECT_EQ(f.ImageWidth->value(), c.ExpectW) << c.Name;
    EXPECT_EQ(f.ImageHeight->value(), c.ExpectH) << c.Name;
    EXPECT_EQ(f.ImageWidthPer->value(), c.ExpectWPer) << c.Name;
    EXPECT_EQ(f.ImageHeightPer->value(), c.ExpectHPer) << c.Name;
    EXPECT_EQ(f.ImageWidthPer->text(), QString::number(c.ExpectWPer) + " %") << c.Name;
  }
}

TEST_F(ImageDialogs, ResizeWithoutKeepingTheAspect) {
  TResizeForm f;
  Shown(f, 400, 200);
  f.CheckBox->setChecked(false);
  f.ImageWidth->setValue(100);
  // The height keeps its 100 from FormShow, which is 50 percent of 200, while the new width is 100
  // of 400, or 25.
  EXPECT_EQ(f.ImageHeight->value(), 100);
  EXPECT_EQ(f.ImageWidthPer->value(), 25);
  EXPECT_EQ(f.ImageHeightPer->value(), 50);
}

TEST_F(ImageDialogs, ResizeVerifFollowsTheSideEditedLast) {
  for (const bool widthLast : {true, false}) {
    TResizeForm f;
    Shown(f, 400, 200);
    f.CheckBox->setChecked(false);
    if (widthLast) {
      f.ImageHeight->setValue(50);
      f.ImageWidth->setValue(300);
    } else {
      f.ImageWidth->setValue(300);
      f.ImageHeight->setValue(50);
    }
    EXPECT_EQ(f.WidthEditedLast(), widthLast);
    // The click applies the ratio 2 starting from the side edited last: width 300 gives height
    // 150, 75 percent of 200, while height 50 gives width 100.
    f.CheckBox->click();
    EXPECT_EQ(f.ImageWidth->value(), widthLast ? 300 : 100);
    EXPECT_EQ(f.ImageHeight->value(), widthLast ? 150 : 50);
    EXPECT_EQ(f.ImageHeightPer->value(), widthLast ? 75 : 25);
  }
}

TEST_F(ImageDialogs, ResizeMethodBecomesTheImageResampler) {
  TResizeForm f;
  const TResampler before = f.StretchFilter;
  f.ComboBox->setCurrentIndex(0);  // no document: nothing happens
  EXPECT_EQ(f.StretchFilter, before);
  TBitmap32 image(4, 4);
  f.TargetBitmap = &image;
  const TResampler expected[] = {TNearestResampler(), TLinearResampler(), TKernelResampler(TKernelKind::Spline),
                                 TKernelResampler(TKernelKind::Lanczos)};
  for (int i = 0; i < 4; ++i) {
    f.ComboBox->setCurrentIndex(i);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the handler is
    // called by hand. The choice goes to the form and to the target image alike.
    f.ComboBoxChange();
    EXPECT_EQ(f.StretchFilter, expected[i]) << i;
    EXPECT_EQ(image.Resampler, expected[i]) << i;
  }
  EXPECT_EQ(f.ComboBox->itemText(3), "Anti-aliased");
}

TEST_F(ImageDialogs, ResizeSettingsSurviveARecreate) {
  {
    TResizeForm f;
    Shown(f, 1000, 500);
    f.CheckBox->setChecked(false);
    f.ImageWidth->setValue(640);
    f.ImageHeight->setValue(123);
  }
  // This form is given no image size, so its percentages can only be the stored ones: 640 of 1000
  // and 123 of 500.
  TResizeForm g;
  EXPECT_FALSE(g.CheckBox->isChecked());
  EXPECT_EQ(g.ImageWidth->value(), 640);
  EXPECT_EQ(g.ImageHeight->value(), 123);
  EXPECT_EQ(g.ImageWidthPer->value(), 64);
  EXPECT_EQ(g.ImageHeightPer->value(), 24);  // 24.6 cut to 24
}

// --- Expand Canvas ---

TEST_F(ImageDialogs, ExpandComputesTheNewSize) {
  struct TCase {
    bool Equal;
    // A Left of -1 leaves that side alone. Both opposite sides count: 640 + 10 + 10 = 660 with
    // equal sides, and 640 + 10 + 0 = 650 without.
    int Top, Left;
    const char* W;
    const char* H;
  } cases[] = {
      {true, 10, -1, "660", "500"},  // all four sides follow the top
      {false, 20, 10, "650", "500"},
  };
  for (const TCase& c : cases) {
    TExpandForm f;  // each form restores what the one before stored
    f.SetActualSize(640, 480);
    // Unchecked before the sides are zeroed, and zeroed because this form starts with the margins
    // the last one stored; the label must read 640 before a margin is added.
    f.CheckBox->setChecked(false);
    for (QSpinBox* side : {f.ImageTop, f.ImageBottom, f.ImageLeft, f.ImageRight}) side->setValue(0);
    f.CheckBox->setChecked(c.Equal);
    f.FormShow();
    EXPECT_EQ(f.LabelW->text(), "640");
    f.ImageTop->setValue(c.Top);
    if (c.Left >= 0) f.ImageLeft->setValue(c.Left);
    EXPECT_EQ(f.LabelW->text(), c.W);
    EXPECT_EQ(f.LabelH->text(), c.H);
    EXPECT_EQ(f.NewWidth(), QString(c.W).toInt());
  }
  TExpandForm f;
  f.SetActualSize(100, 50);
  f.CheckBox->setChecked(true);
  // With the box checked the right side leads as well as the top. 7 is a value no side holds yet,
  // as a QSpinBox sends no signal when its value stays the same.
  f.ImageRight->setValue(7);
  EXPECT_EQ(f.ImageTop->value(), 7);
  EXPECT_EQ(f.ImageBottom->value(), 7);
  EXPECT_EQ(f.ImageLeft->value(), 7);
}

TEST_F(ImageDialogs, ExpandSettingsSurviveARecreate) {
  {
    TExpandForm f;
    // Unchecked first, or each side set would overwrite the other three.
    f.CheckBox->setChecked(false);
    f.ImageTop->setValue(1);
    f.ImageBottom->setValue(2);
    f.ImageLeft->setValue(3);
    f.ImageRight->setValue(4);
    Chosen = QColor(1, 2, 3);
    f.PanelColorClick();
  }
  TExpandForm g;
  EXPECT_FALSE(g.CheckBox->isChecked());
  EXPECT_EQ(g.ImageTop->value(), 1);
  EXPECT_EQ(g.ImageBottom->value(), 2);
  EXPECT_EQ(g.ImageLeft->value(), 3);
  EXPECT_EQ(g.ImageRight->value(), 4);
  EXPECT_EQ(g.FillColor(), Color32(1, 2, 3));
}

// The colour label's mnemonic leads to the colour panel, where the space bar
// opens the colour dialog as a click does.
TEST_F(ImageDialogs, ExpandColorLabelLeadsToTheColourPanel) {
  TExpandForm f;
  QLabel* label = nullptr;
  for (QLabel* l : f.findChildren<QLabel*>())
    if (l->text() == "&Expand color:") label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), f.PanelColor);
  EXPECT_NE(f.PanelColor->focusPolicy() & Qt::TabFocus, 0);
  Chosen = QColor(10, 20, 30);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // Sent straight to the panel, so the form needs neither to be shown nor to have the focus.
  QApplication::sendEvent(f.PanelColor, &space);
  EXPECT_EQ(f.FillColor(), Color32(10, 20, 30));
}

// --- Optimize Image File ---

class ImageOptions : public ImageDialogs {
 protected:
  void SetUp() override {
    // The base comes first: it sets the folders and the colour chooser that the dialog uses.
    ImageDialogs::SetUp();
    std::filesystem::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    doc->Background.SetSize(100, 100);
    doc->Background.Clear(clRed32);
  }
  // Destroyed before dir, which belongs to the base class, so its undo folder is still there when
  // the document goes.
  std::unique_ptr<TDocument> doc;
};

TEST_F(ImageOptions, QualityPresetFollowsTheSlider) {
  TImageOptionsForm f;
  EXPECT_EQ(f.SliderJPEG->Value(), 90);
  EXPECT_EQ(f.EditJPEG->value(), 90);
  struct TCase {
    int Value;
    const char* Preset;
  } cases[] = {{0, "Low"}, {29, "Low"}, {30, "Medium"}, {59, "Medium"}, {60, "High"}, {79, "High"}, {80, "Maximum"}, {100, "Maximum"}};
  // The upper three presets begin at 30, 60 and 80; both edges of each range are tried.
  for (const TCase& c : cases) {
    f.SliderJPEG->SetValue(c.Value);
    EXPECT_EQ(f.ComboBoxJPEG->currentText(), c.Preset) << c.Value;
    EXPECT_EQ(f.EditJPEG->value(), c.Value);
  }
  // A preset sets the lowest quality of its range, except Low, which sets 10 and not 0.
  const int presets[] = {10, 30, 60, 80};
  for (int i = 0; i < 4; ++i) {
    f.ComboBoxJPEG->setCurrentIndex(i);
    f.ComboBoxJPEGChange();
    EXPECT_EQ(f.SliderJPEG->Value(), presets[i]);
  }
  f.EditJPEG->setValue(47);
  EXPECT_EQ(f.SliderJPEG->Value(), 47);
  EXPECT_EQ(f.ExportOptions().JpegQuality, 47);
}

TEST_F(ImageOptions, EditsRestartTheDelayedPreview) {
  TImageOptionsForm f;
  f.SetDocument(doc.get());
  f.btnShowPreviewClick();
  // Removed so that a file found later must come from the delayed preview.
  std::filesystem::remove(f.PreviewFile(".jpg"));
  f.EditJPEG->setValue(40);
  f.EditJPEG->setValue(41);  // a second change restarts the count
  EXPECT_EQ(f.LabelSav->text(), "File Size : ??? K");
  EXPECT_TRUE(f.Timer1->isActive());
  EXPECT_EQ(f.Countdown(), 10);
  // Ticks are made by hand. The count starts at 10, so nine ticks write nothing and the tenth
  // writes the file and stops the timer.
  for (int i = 0; i < 9; ++i) f.Timer1Timer();
  EXPECT_FALSE(std::filesystem::exists(f.PreviewFile(".jpg")));
  f.Timer1Timer();
  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_TRUE(std::filesystem::exists(f.PreviewFile(".jpg")));
  EXPECT_EQ(f.LabelRGB->text(), "Image Size : 39 K");  // 40000 / 1024 = 39.06
  EXPECT_TRUE(f.LabelSav->text().startsWith("File Size : "));
  EXPECT_NE(f.LabelSav->text(), "File Size : ??? K");
}

// The preview's sizes are written in the language in use, as measured and
// while a change waits for its preview.
TEST_F(ImageOptions, PreviewSizesSpeakTheLanguageInUse) {
  // The table is shared by the whole program, so it is filled before the form is made and emptied
  // before the texts are checked; a later test would otherwise get French texts.
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  ASSERT_FALSE(TranslationTable().empty());
  TImageOptionsForm f;
  f.SetDocument(doc.get());
  f.btnShowPreviewClick();
  f.EditJPEG->setValue(40);
  const QString waiting = f.LabelSav->text();
  for (int i = 0; i < 10; ++i) f.Timer1Timer();
  const QString image = f.LabelRGB->text(), file = f.LabelSav->text();
  TranslationTable().clear();
  EXPECT_EQ(waiting, "Taille du fichier : ??? Ko");
  EXPECT_EQ(image, "Taille de l'image : 39 Ko");
  EXPECT_TRUE(file.startsWith("Taille du fichier : ")) << file.toStdString();
  EXPECT_NE(file, waiting);
}

TEST_F(ImageOptions, HiddenPreviewWritesNoFile) {
  TImageOptionsForm f;
  f.SetDocument(doc.get());
  f.FormActivate();
  f.ComboBoxGIF1->setCurrentIndex(1);
  f.ComboBoxGIF1Change();
  // No click on btnShowPreview came first, so even a direct ShowPreview must write none of the
  // three files.
  f.ShowPreview();
  for (const char* ext : {".jpg", ".gif", ".png"}) EXPECT_FALSE(std::filesystem::exists(f.PreviewFile(ext))) << ext;
}

TEST_F(ImageOptions, GifPreviewShowsWhatTheExportWrites) {
  TBitmap32& bg = doc->Background;
  // These are 10,000 different colours, far more than the web palette holds, so the reduction and
  // the dithering really change pixels.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) bg.SetPixel(x, y, Color32(uint8_t(x * 2), uint8_t(y * 2), 77));
  TImageOptionsForm f;
  f.SetDocument(doc.get());
  f.PageControl->setCurrentWidget(f.TabSheetGIF);
  f.btnShowPreviewClick();
  f.ComboBoxGIF1->setCurrentIndex(1);  // Web
  f.ComboBoxGIF1Change();
  EXPECT_EQ(f.ExportOptions().GifColorReduction, TGifColorReduction::Web);
  TBitmap32 expected;
  // The expected picture goes through the same codec there and back; dithering was left at its
  // start value, Floyd-Steinberg.
  DecodeGif(EncodeGif(bg, {TGifPalette::Web, TGifDither::FloydSteinberg, false, 0}), expected);
  EXPECT_TRUE(test::SamePixels(f.ImgSav->Bitmap, expected));
  EXPECT_TRUE(test::SamePixels(f.ImgRGB->Bitmap, bg));
}

// Every close but OK puts every option back as it was when the window came
// up: the Cancel button, Esc, and the window closed by the window system
// (Alt+F4 or its frame's close button); the JPEG and GIF exports read them.
TEST_F(ImageOptions, EveryCloseButOkRestoresTheOptions) {
  const std::pair<const char*, std::function<void(TImageOptionsForm&)>> ways[] = {
      {"Cancel", [](TImageOptionsForm& f) { f.btnCancelClick(); }},
      {"Esc", [](TImageOptionsForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
      {"the window closed", [](TImageOptionsForm& f) { f.close(); }},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    // Each round's form starts with the settings the last one stored. An option left changed would
    // then be in before as well, so the fixed values Maximum and index 0 below help to catch it.
    TImageOptionsForm f;
    f.SetDocument(doc.get());
    f.show();
    const TExportOptions before = f.ExportOptions();
    f.SliderJPEG->SetValue(15);
    f.ComboBoxGIF1->setCurrentIndex(2);
    f.ComboBoxGIF1Change();
    f.ComboBoxGIF2->setCurrentIndex(0);
    f.ComboBoxGIF2Change();
    f.CheckTransparency->setChecked(true);
    Chosen = QColor(0, 255, 0);
    f.ClClick();
    EXPECT_EQ(f.GifTransparentColor, 0x00FF00);
    EXPECT_EQ(f.ExportOptions().GifDitherMode, TGifDitherMode::NoDither);
    close(f);
    EXPECT_FALSE(f.isVisible());
    const TExportOptions after = f.ExportOptions();
    EXPECT_EQ(after.JpegQuality, before.JpegQuality);
    EXPECT_EQ(f.ComboBoxJPEG->currentText(), "Maximum");
    EXPECT_EQ(after.GifColorReduction, before.GifColorReduction);
    EXPECT_EQ(after.GifDitherMode, before.GifDitherMode);
    EXPECT_EQ(f.ComboBoxGIF1->currentIndex(), 0);
    EXPECT_EQ(after.GifTransparent, before.GifTransparent);
    EXPECT_EQ(after.GifTransparentColor, before.GifTransparentColor);
    EXPECT_EQ(f.result(), QDialog::Rejected);
  }
}

TEST_F(ImageOptions, PickingTakesTheShownColour) {
  TImageOptionsForm f;
  f.SetDocument(doc.get());  // pure red
  f.btnShowPreviewClick();
  f.btnColor2Click();
  EXPECT_TRUE(f.Picking());
  EXPECT_TRUE(f.btnColor->isChecked());
  // The preview shows the colour-picker tool cursor while picking.
  const QCursor picker = ScreenCursor(crToolColorPicker);
  EXPECT_EQ(f.ImgRGB->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(f.ImgRGB->cursor().pixmap().toImage(), picker.pixmap().toImage());
  EXPECT_EQ(f.ImgRGB->cursor().hotSpot(), picker.hotSpot());
  f.PickAt(QPoint(100, 100));
  // The same red twice: the text is in RRGGBB order, while the number has red in its lowest byte.
  EXPECT_EQ(f.EditMatte->text(), "#FF0000");
  EXPECT_EQ(f.GifTransparentColor, 0x0000FF);
  f.btnColorClick();
  EXPECT_FALSE(f.Picking());
  // isHidden asks about the button itself; isVisible would be false here anyway, as the form is
  // not shown.
  EXPECT_FALSE(f.btnColor2->isHidden());
}

TEST_F(ImageOptions, ClosingRemovesThePreviewFiles) {
  TImageOptionsForm f;
  f.SetDocument(doc.get());
  f.btnShowPreviewClick();
  // With the preview on, turning to a page writes that page's file. The assertion after it
  // matters, for otherwise the files' absence at the end would prove nothing.
  for (QWidget* page : {f.TabSheetJPEG, f.TabSheetGIF, f.TabSheetPNG}) f.PageControl->setCurrentWidget(page);
  for (const char* ext : {".jpg", ".gif", ".png"}) ASSERT_TRUE(std::filesystem::exists(f.PreviewFile(ext))) << ext;
  f.btnOKClick();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  for (const char* ext : {".jpg", ".gif", ".png"}) EXPECT_FALSE(std::filesystem::exists(f.PreviewFile(ext))) << ext;
}

TEST_F(ImageOptions, PagesFollowTheFileType) {
  TImageOptionsForm f;
  struct TCase {
    const char* Ext;
    bool Jpeg, Gif;
  } cases[] = {{".GIF", false, true}, {".jpeg", true, false}, {".jpg", true, false}, {".png", false, false}};
  for (const TCase& c : cases) {
    // Upper and lower case count the same. The PNG page stays hidden in each case, so .png shows
    // none of the three.
    f.ShowPagesFor(c.Ext);
    EXPECT_EQ(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabSheetJPEG)), c.Jpeg) << c.Ext;
    EXPECT_EQ(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabSheetGIF)), c.Gif) << c.Ext;
    EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabSheetPNG))) << c.Ext;
  }
}

TEST_F(ImageOptions, SettingsSurviveARecreate) {
  {
    TImageOptionsForm f;
    f.CheckBox1->setChecked(true);
    f.EditJPEG->setValue(55);
    f.SetClColor(QColor(1, 2, 3));
    f.CheckTransparency->setChecked(true);
    f.PageControl->setCurrentWidget(f.TabSheetGIF);
    f.SavePictureDialogInitialDir = "/some/folder";
  }
  // Stored by name and not by index, so the order of the pages may change.
  EXPECT_EQ(Settings().ReadString("TImageOptionsForm", "PageControl_ActivePage", ""), "TabSheetGIF");
  TImageOptionsForm g;
  EXPECT_TRUE(g.CheckBox1->isChecked());
  EXPECT_FALSE(g.CheckBox2->isChecked());
  EXPECT_EQ(g.SliderJPEG->Value(), 55);
  // 55 lies between 30 and 59, so the preset agrees with the restored slider.
  EXPECT_EQ(g.ComboBoxJPEG->currentText(), "Medium");
  EXPECT_EQ(g.ClColor(), QColor(1, 2, 3));
  EXPECT_TRUE(g.CheckTransparency->isChecked());
  EXPECT_EQ(g.PageControl->currentWidget(), g.TabSheetGIF);
  EXPECT_EQ(g.SavePictureDialogInitialDir, "/some/folder");
  EXPECT_EQ(g.GifTransparentColor, -1);  // set from Cl only on activation
}

}  // namespace
}  // namespace qtx
