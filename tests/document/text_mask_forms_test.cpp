// The text tool's window and the mask editor on the offscreen platform:
// typing into a new text layer, the controls of a stored text layer, Cancel,
// and painting, smoothing and applying a mask with undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "codecs/png_codec.h"
#include "document/forms/bitmap_view.h"
#include "document/forms/color_button.h"
#include "document/forms/mask_editor_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/text_form.h"
#include "document/layer_commands.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

class TextMaskForms : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(FDir.Path / "docs");
    SetWorkFolderOverride(FDir.Path / "work");
    SetCal(&FCal);
    SetProgress(&FProgress);
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon) { Errors.push_back(text); });
    FDoc = std::make_unique<TDocument>(FDir.Path);
    FDoc->Background = test::NoiseBitmap(160, 100, 3);
    FDoc->Background.ResetAlpha();
    FDoc->ImageWidth = 160;
    FDoc->ImageHeight = 100;
    FHost.Doc = FDoc.get();
  }
  void TearDown() override {
    SetMessageHandlers({}, {});
    SetCal(nullptr);
    SetProgress(nullptr);
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
  }

  // The text button's way: an undo point, then an empty layer for the text.
  void NewTextLayer(TTextTool& tool) {
    ModifyScope scope(FDoc->UndoRedo());
    NewEmptyLayer(*FDoc, ProposedLayerName(*FDoc));
    tool.TextLayerCreated = true;
  }

  test::TTempDir FDir;
  TCal FCal;
  TSilentProgress FProgress;
  std::unique_ptr<TDocument> FDoc;
  test::TFakeToolHost FHost;
  std::vector<QString> Errors;
};

TEST_F(TextMaskForms, TypingIntoANewTextLayerRendersItAfterTheDelayAndOkKeepsIt) {
  TTextTool tool(&FHost);
  NewTextLayer(tool);
  TTextForm form(nullptr, &tool);
  form.show();
  ASSERT_TRUE(tool.Editing());
  EXPECT_TRUE(FHost.Locked);
  TBitmapLayerPlus* layer = FDoc->SelectedBitmapLayer();
  EXPECT_EQ(layer->Bitmap.Width(), 64);  // an empty text
  EXPECT_EQ(form.FontComboBox->currentText(), "Arial");
  EXPECT_EQ(form.SizeComboBox->currentText(), "22");

  QTest::keyClicks(form.Memo, "Hello");
  QTest::keyClick(form.Memo, Qt::Key_Return);
  QTest::keyClicks(form.Memo, "World wide");
  // Nothing drawn yet: one delayed redraw waits for the last change.
  EXPECT_TRUE(form.Timer->isActive());
  EXPECT_EQ(layer->Bitmap.Width(), 64);
  form.TimerTimer();
  EXPECT_FALSE(form.Timer->isActive());
  const int width = layer->Bitmap.Width();
  EXPECT_GT(width, 100);
  EXPECT_GT(layer->Bitmap.Height(), 54 + 2 * 20);

  form.Button1->click();  // bold
  form.TimerTimer();
  EXPECT_GE(layer->Bitmap.Width(), width);
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(tool.Editing());
  EXPECT_FALSE(FHost.Locked);
  ASSERT_EQ(FDoc->LayerCount(), 1);
  layer = FDoc->SelectedBitmapLayer();
  EXPECT_EQ(layer->Text, "Hello,\"World wide\"");
  EXPECT_EQ(layer->DataFont, "Arial,22,1,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TextMaskForms, ATextLayerShowsItsSettingsAndCancelPutsItBack) {
  TBitmapLayerPlus* layer = FDoc->NewBitmapLayer(10, 10);
  TTextParams p;
  p.FontName = "DejaVu Serif";
  p.FontSize = 31;
  p.Italic = true;
  p.Shadow = true;
  p.ShadowDirX = p.ShadowDirY = 0;
  p.XOffset = 7;
  p.FontColor = 0x00FF00;
  p.Textured = true;
  layer->DataFont = p.ToDataFont();
  layer->Text = TextFieldOfLines({"one", "two"});
  layer->Texture = std::make_unique<TBitmap32>(test::NoiseBitmap(12, 9, 4));
  TTextTool tool(&FHost);
  TTextTool seed(&FHost);
  ASSERT_TRUE(seed.BeginEdit());  // render it once, as stored
  seed.FlagOK = true;
  seed.EndEdit();
  const TBitmap32 stored = FDoc->SelectedBitmapLayer()->Bitmap;

  TTextForm form(nullptr, &tool);
  form.show();
  EXPECT_EQ(form.FontComboBox->currentText(), "DejaVu Serif");
  EXPECT_EQ(form.SizeComboBox->currentText(), "31");
  EXPECT_TRUE(form.Button2->isChecked());
  EXPECT_FALSE(form.Button1->isChecked());
  EXPECT_TRUE(form.ShadowCheckBox->isChecked());
  EXPECT_TRUE(form.ShadowGroup->isEnabled());
  EXPECT_EQ(form.XOffsetEdit->value(), 7);
  EXPECT_FALSE(form.XOffsetEdit->isEnabled());  // direction (0, 0)
  EXPECT_EQ(form.FontColor->Color(), 0x00FF00);
  EXPECT_TRUE(form.TextureCheckBox->isChecked());
  EXPECT_EQ(form.Memo->toPlainText(), "one\ntwo");
  EXPECT_EQ(form.Preview->Bitmap().Width(), 12);

  // Direction button 1 enables the offsets again; the value stayed.
  form.Button6->click();
  EXPECT_TRUE(form.XOffsetEdit->isEnabled());
  EXPECT_EQ(tool.Params.XOffset, 7);
  // A size that is not a number is refused and changes nothing.
  form.SizeComboBox->setCurrentText("big");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(tool.Params.FontSize, 31);
  form.SizeComboBox->setCurrentText("40");
  form.TimerTimer();
  EXPECT_FALSE(test::SamePixels(FDoc->SelectedBitmapLayer()->Bitmap, stored));
  form.btnCancel->click();
  EXPECT_FALSE(tool.Editing());
  layer = FDoc->SelectedBitmapLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, stored));
  EXPECT_EQ(layer->DataFont, p.ToDataFont());
}

TEST_F(TextMaskForms, CancelAfterTheTextButtonLeavesNoLayerBehind) {
  TTextTool tool(&FHost);
  NewTextLayer(tool);
  TTextForm form(nullptr, &tool);
  form.show();
  QTest::keyClicks(form.Memo, "Temporary");
  form.TimerTimer();
  form.close();  // the close box counts as Cancel
  EXPECT_EQ(FDoc->LayerCount(), 0);
  EXPECT_FALSE(FHost.Locked);
}

// A text layer from a file whose record asks for a layer too large for the
// picture memory budget: opening the tool on it says why and closes the
// window again, with the layer, the document and its undo steps as they were.
TEST_F(TextMaskForms, ATextLayerTooLargeToDrawIsRefusedWithItsReasonAndTheWindowCloses) {
  struct TBudget {
    int64_t Old = std::exchange(ProgramState().PictureMemoryBudget, int64_t(256) << 20);
    ~TBudget() { ProgramState().PictureMemoryBudget = Old; }
  } budget;
  TBitmapLayerPlus* layer = FDoc->NewBitmapLayer(40, 30);
  test::FillNoise(layer->Bitmap, 5);
  layer->DataFont = "Arial,100,0,0,0,0,0,1,1,1,0,1,255,1,20,20,5,0,100,0,0";
  layer->Text = TextFieldOfLines(std::vector<std::string>(25, std::string(100, 'W')));
  const TBitmap32 stored = layer->Bitmap;
  TTextTool tool(&FHost);
  TTextForm form(nullptr, &tool);
  form.show();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].startsWith("The text layer is too large (")) << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains("the memory limit for a picture is 256 MiB")) << Errors[0].toStdString();
  EXPECT_FALSE(tool.Editing());
  EXPECT_FALSE(FHost.Locked);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(FDoc->LayerCount(), 1);
  EXPECT_EQ(FDoc->SelectedBitmapLayer(), layer);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, stored));
  EXPECT_FALSE(FDoc->UndoRedo().CanUndo());
}

// Text typed until the layer is too large to draw: the redraw says why and
// the layer keeps its last picture; OK then says it again and the window
// stays open, and once the text is drawable again OK keeps it.
TEST_F(TextMaskForms, OkWaitsForATextTheLayerCanBeDrawnWith) {
  struct TBudget {
    int64_t Old = std::exchange(ProgramState().PictureMemoryBudget, int64_t(256) << 20);
    ~TBudget() { ProgramState().PictureMemoryBudget = Old; }
  } budget;
  TTextTool tool(&FHost);
  NewTextLayer(tool);
  TTextForm form(nullptr, &tool);
  form.show();
  ASSERT_TRUE(tool.Editing());
  form.Memo->setPlainText("Short");
  form.TimerTimer();
  const TBitmap32 drawn = FDoc->SelectedBitmapLayer()->Bitmap;
  form.SizeComboBox->setCurrentText("100");
  QStringList lines;
  for (int i = 0; i < 25; ++i) lines << QString(100, 'W');
  form.Memo->setPlainText(lines.join('\n'));
  form.TimerTimer();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].startsWith("The text layer is too large (")) << Errors[0].toStdString();
  EXPECT_TRUE(test::SamePixels(FDoc->SelectedBitmapLayer()->Bitmap, drawn));
  form.btnOK->click();
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[1], Errors[0]);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(tool.Editing());
  form.Memo->setPlainText("Short again");
  form.TimerTimer();
  EXPECT_EQ(Errors.size(), 2u);
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(tool.Editing());
  ASSERT_EQ(FDoc->LayerCount(), 1);
  EXPECT_EQ(FDoc->SelectedBitmapLayer()->Text, "\"Short again\"");
  EXPECT_EQ(FDoc->SelectedBitmapLayer()->DataFont.substr(0, 10), "Arial,100,");
}

// TintButtonFace on a one-row picture: which pixels change, the mix, its
// rounding (halves to even) and the refused percentages.
TEST(TextStyleTint, TintsThePixelsTheFlagChoosesByThePercent) {
  struct Case {
    bool flag;
    int percent;
    QRgb key, pixel, want;
  };
  const QRgb aqua = 0xFF00FFFFu;
  const Case cases[] = {
      {true, 50, 0x000000, 0xFF808080, 0xFF40C0C0},   // differs from the key: half-way to aqua
      {true, 50, 0x808080, 0xFF808080, 0xFF808080},   // the key colour stays
      {false, 50, 0x808080, 0xFF808080, 0xFF40C0C0},  // flag clear: only the key colour changes
      {false, 50, 0x000000, 0xFF808080, 0xFF808080},
      {true, 50, 0x000000, 0xFF010203, 0xFF008081},  // 0.5 -> 0, 128.5 -> 128, 129 -> 129
      {true, 0, 0x000000, 0xFF123456, 0xFF00FFFF},     // all tint
      {true, 100, 0x000000, 0xFF123456, 0xFF123456},   // all picture
      {true, 101, 0x000000, 0xFF123456, 0xFF123456},   // refused
      {true, -1, 0x000000, 0xFF123456, 0xFF123456},
  };
  for (const Case& c : cases) {
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(c.pixel);
    TintButtonFace(image, c.key, aqua, c.flag, c.percent);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFFu, c.want & 0xFFFFFFu)
        << std::hex << "flag " << c.flag << " percent " << std::dec << c.percent << " pixel " << std::hex << c.pixel;
  }
}

// A pressed style button keeps its caption in the text colour and shows
// every other pixel tinted toward aqua; released, it has the plain face.
TEST_F(TextMaskForms, PressedStyleButtonsAreTintedAroundTheirCaption) {
  TTextTool tool(&FHost);
  TTextForm form(nullptr, &tool);
  TTextStyleButton* bold = form.Button1;
  bold->resize(24, 24);
  const QRgb text = bold->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFFu;
  const auto tintedOrCaption = [&](const QImage& shown) {
    int tinted = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb v = shown.pixel(x, y);
        if ((v & 0xFFFFFFu) == text) continue;
        if (qRed(v) > 128 || qGreen(v) < 127 || qBlue(v) < 127) return -1;
        ++tinted;
      }
    return tinted;
  };
  EXPECT_EQ(tintedOrCaption(bold->grab().toImage()), -1);  // the plain face is not aqua
  bold->click();
  ASSERT_TRUE(bold->isChecked());
  EXPECT_GT(tintedOrCaption(bold->grab().toImage()), 24 * 24 / 2);
  bold->click();
  EXPECT_EQ(tintedOrCaption(bold->grab().toImage()), -1);
}

// The memo's hint, the shadow boxes' handlers and the texture preview's
// checkerboard.
TEST_F(TextMaskForms, MemoHintShadowBoxesAndTextureBackdrop) {
  TTextTool tool(&FHost);
  NewTextLayer(tool);
  TTextForm form(nullptr, &tool);
  form.show();
  ASSERT_TRUE(tool.Editing());
  EXPECT_EQ(form.Memo->toolTip(), "Your text here...");
  const auto moveOverMemo = [&] {
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 12), QPointF(12, 12), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &move);
  };
  form.Memo->blockSignals(true);  // only the pointer updates the hint here
  form.Memo->setPlainText("Hi");
  EXPECT_EQ(form.Memo->toolTip(), "Your text here...");
  moveOverMemo();
  EXPECT_EQ(form.Memo->toolTip(), "");
  form.Memo->clear();
  moveOverMemo();
  EXPECT_EQ(form.Memo->toolTip(), "Your text here...");
  form.Memo->blockSignals(false);

  // Each shadow box lands in the settings and starts the delayed redraw.
  const std::pair<QSpinBox*, int TTextParams::*> boxes[] = {{form.XOffsetEdit, &TTextParams::XOffset},
                                                           {form.YOffsetEdit, &TTextParams::YOffset},
                                                           {form.SoftEdgeEdit, &TTextParams::SoftEdge},
                                                           {form.ShadowSizeEdit, &TTextParams::ShadowSize},
                                                           {form.TransparencyEdit, &TTextParams::Transparency}};
  for (const auto& [box, field] : boxes) {
    form.Timer->stop();
    box->setValue(box->value() + 3);
    EXPECT_EQ(tool.Params.*field, box->value()) << box->objectName().toStdString();
    EXPECT_TRUE(form.Timer->isActive()) << box->objectName().toStdString();
  }

  // A texture with a clear hole shows the 8-pixel checkerboard through it.
  TBitmap32 holed(64, 64);
  holed.Clear(0);
  form.Preview->resize(64, 64);
  form.Preview->SetBitmap(holed);
  const QPoint o = form.Preview->contentsRect().topLeft() + QPoint(1, 1);
  const auto a = form.Preview->DisplayedColor(o), b = form.Preview->DisplayedColor(o + QPoint(8, 0)),
             c = form.Preview->DisplayedColor(o + QPoint(8, 8));
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(*a, *c);
  form.btnCancel->click();
}

// Left half red, right half blue, fully opaque.
TBitmap32 TextMaskTwoColours(int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(Color32(0, 0, 255));
  b.FillRectS(0, 0, w / 2, h, Color32(255, 0, 0));
  return b;
}

TEST_F(TextMaskForms, PickingAColourPaintsTheMaskAndOkAppliesItWithUndo) {
  TBitmapLayerPlus* layer = FDoc->NewBitmapLayer(40, 30);
  layer->Bitmap.AssignPixels(TextMaskTwoColours(40, 30));
  const TBitmap32 before = layer->Bitmap;
  TRGBALoaderForm form;
  form.Prepare(layer->Bitmap);
  const int result = test::RunModal(form, [&] {
    // The mask starts as the layer's alpha: opaque everywhere.
    EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(5, 5), clWhite32);
    EXPECT_FALSE(form.SliderRange->isEnabled());
    form.btnColor->click();
    EXPECT_TRUE(form.Model.PickMode);
    EXPECT_TRUE(form.SliderRange->isEnabled());
    // A click on the red half picks red.
    const QPointF o = form.ImgRGB->ImageOrigin();
    const double s = form.ImgRGB->Scale();
    QTest::mouseClick(form.ImgRGB, Qt::LeftButton, {}, QPoint(int(o.x() + 5 * s), int(o.y() + 15 * s)));
    EXPECT_EQ(form.Model.PickedColor, Color32(255, 0, 0));
    EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(5, 5), clBlack32);
    EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(35, 5), clWhite32);
    // Invert, then smooth: a hard mask with a soft border.
    form.mnInvert->trigger();
    form.mnSmooth->trigger();
    EXPECT_TRUE(form.mnSmooth->isChecked());
    EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(5, 5), clWhite32);
    EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(35, 5), clBlack32);
    form.Button3->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // The dialog alone never touches the layer.
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, before));
}

TEST_F(TextMaskForms, EditLayerMaskAppliesOnOkAndUndoBringsTheAlphaBack) {
  TBitmapLayerPlus* layer = FDoc->NewBitmapLayer(40, 30);
  layer->Bitmap.AssignPixels(TextMaskTwoColours(40, 30));
  const TBitmap32 before = layer->Bitmap;
  TRGBALoaderForm form;
  // Pick blue through the colour dialog, then OK.
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); });
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &form) return;
    poll.stop();
    form.ClDblClick();
    form.Button3->click();
  });
  poll.start();
  const bool changed = EditLayerMask(form, *FDoc);
  SetColorDialogHandler({});
  ASSERT_TRUE(changed);
  EXPECT_EQ(AlphaComponent(layer->Bitmap.Pixel(5, 5)), 255);   // red stays
  EXPECT_EQ(AlphaComponent(layer->Bitmap.Pixel(35, 5)), 0);    // blue goes
  EXPECT_EQ(layer->Bitmap.Pixel(35, 5) & 0xFFFFFFu, 0x0000FFu);
  FDoc->UndoRedo().Undo();
  layer = FDoc->SelectedBitmapLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, before));
}

TEST_F(TextMaskForms, LoadingAMaskFileEndsPickingAndAWhiteMergeChangesNothing) {
  TRGBALoaderForm form;
  form.Prepare(TextMaskTwoColours(20, 10));
  form.btnColor->click();
  TBitmap32 picture(4, 2);
  picture.Clear(Gray32(60));
  picture.FillRectS(2, 0, 4, 2, clWhite32);
  const auto file = FDir / "mask.png";
  ASSERT_NO_THROW(SaveBitmap32ToPng(file, picture));
  ASSERT_TRUE(form.LoadMaskImage(QString::fromStdString(file.string())));
  EXPECT_FALSE(form.Model.PickMode);
  EXPECT_FALSE(form.btnColor->isChecked());
  EXPECT_FALSE(form.SliderRange->isEnabled());
  EXPECT_EQ(form.ImgAlpha->Bitmap().Width(), 20);
  EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(1, 5), Gray32(60));
  EXPECT_EQ(form.ImgAlpha->Bitmap().Pixel(18, 5), clWhite32);
  const TBitmap32 mask = form.Model.Mask;
  TBitmap32 white(3, 3);
  white.Clear(clWhite32);
  QApplication::clipboard()->setImage(AsQImage(white).copy());
  form.mnMerge->trigger();
  EXPECT_TRUE(test::SamePixels(form.Model.Mask, mask));
  EXPECT_FALSE(form.LoadMaskImage(QString::fromStdString((FDir / "missing.png").string())));
  EXPECT_EQ(Errors.size(), 1u);
}

}  // namespace
}  // namespace qtx
