#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "codecs/bmp_codec.h"
#include "document/blend_modes.h"
#include "document/image_export.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "engine/cal.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/effect_commands.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/layer_clipboard.h"
#include "test_support.h"

namespace qtx {
namespace {

// A main window over temporary folders with an empty clipboard and
// scripted message boxes.
class MainFormClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetLayerProperties();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers(
        [](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    QGuiApplication::clipboard()->clear();
    form = std::make_unique<TMainFormQTX>();
    form->show();
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    QGuiApplication::clipboard()->clear();
    ResetLayerProperties();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }

  TDocument& NoiseDocument(int w = 40, int h = 30, uint32_t seed = 7) {
    TView* v = form->CreateNewImage(w, h, 0xFF000000u);
    v->Doc().Background.AssignPixels(test::NoiseBitmap(w, h, seed));
    return v->Doc();
  }
  // A selected layer of noise with varied alpha at (2, 3).
  TBitmapLayerPlus& NoiseLayer(TDocument& d, int w, int h) {
    TBitmapLayerPlus* l = NewBitmapLayerAt(d, w, h, 0, 0);
    l->Bitmap.SetSize(w, h);
    l->Bitmap.AssignPixels(test::NoiseBitmap(w, h, 11));
    l->Location = TFloatRect{2, 3, float(2 + w), float(3 + h)};
    form->AfterLayerChange(*form->ActiveView());
    return *l;
  }
  static TBitmap32 ClipboardImage() {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasImage() ? BitmapFromQImage(qvariant_cast<QImage>(m->imageData())) : TBitmap32();
  }
  // Another program's picture: an image only, no alpha block.
  static void ForeignPicture(const TBitmap32& b) { QGuiApplication::clipboard()->setImage(AsQImage(b).copy()); }
  size_t Snapshots(TDocument& d) { return d.UndoRedo().Snapshots().size(); }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages;
};

// A layer at 40 % in "Screen" mode, copied and pasted into another document,
// comes back with its pixels (alpha included), opacity and mode; a text
// layer's text data comes along.
TEST_F(MainFormClipboardTest, CopiedLayerRoundTripsWithAlphaAndProperties) {
  TDocument& a = NoiseDocument();
  TBitmapLayerPlus& l = NoiseLayer(a, 12, 9);
  l.Bitmap.MasterAlpha = 102;
  l.Bitmap.OnPixelCombine = GetViewBlendCombiner(ViewBlendIndexByName("Screen"));
  l.DataFont = "font data";
  l.Text = "Hello";
  l.Texture = std::make_unique<TBitmap32>(test::NoiseBitmap(3, 3, 1));
  const TBitmap32 pixels = l.Bitmap;
  form->mCopy->trigger();
  EXPECT_TRUE(form->ClipboardHasPicture);
  EXPECT_TRUE(ClipboardState().ClipboardHasAlpha);
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), pixels));
  EXPECT_EQ(a.LayerCount(), 1);  // Copy leaves the layer

  TDocument& b = NoiseDocument(50, 40, 9);
  form->OpacitySlider->SetValue(70);
  const size_t before = Snapshots(b);
  form->mPasteLayerExecute();
  EXPECT_EQ(Snapshots(b), before + 1);
  TBitmapLayerPlus* p = b.SelectedBitmapLayer();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(test::SamePixels(p->Bitmap, pixels));
  EXPECT_EQ(p->Bitmap.MasterAlpha, 102);
  EXPECT_EQ(ViewBlendIndexOf(p->Bitmap.OnPixelCombine), ViewBlendIndexByName("Screen"));
  EXPECT_EQ(p->Bitmap.DrawMode, dmCustom);
  EXPECT_EQ(p->DataFont, "font data");
  EXPECT_EQ(p->Text, "Hello");
  ASSERT_TRUE(p->Texture);
  EXPECT_TRUE(test::SamePixels(*p->Texture, test::NoiseBitmap(3, 3, 1)));
  EXPECT_TRUE(Messages.empty());
}

// Another program's picture takes the opacity slider's value and the blend
// box's mode; a picture whose alpha block was written for another size
// keeps its own alpha.
TEST_F(MainFormClipboardTest, ForeignPicturesAndWrongAlphaBlocks) {
  TDocument& a = NoiseDocument();
  TBitmapLayerPlus& l = NoiseLayer(a, 8, 6);
  l.Bitmap.MasterAlpha = 102;
  form->mCopy->trigger();
  ASSERT_TRUE(ClipboardState().ClipboardHasAlpha);
  const TBitmap32 foreign = test::NoiseBitmap(6, 5, 21);
  ForeignPicture(foreign);
  EXPECT_TRUE(form->ClipboardHasPicture);
  EXPECT_FALSE(ClipboardState().ClipboardHasAlpha);

  form->OpacitySlider->SetValue(60);
  form->BlendComboBox->setCurrentIndex(ViewBlendIndexByName("Multiply"));
  form->mPasteLayerExecute();
  TBitmapLayerPlus* p = a.SelectedBitmapLayer();
  ASSERT_NE(p, &l);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(test::SamePixels(p->Bitmap, foreign));
  EXPECT_EQ(p->Bitmap.MasterAlpha, 153);  // Round(60 / 100 * 255)
  EXPECT_EQ(ViewBlendIndexOf(p->Bitmap.OnPixelCombine), ViewBlendIndexByName("Multiply"));
  EXPECT_EQ(ClipboardState().CopiedLayer.MasterAlpha, 255);

  // The block says 5 pixels for a 6 x 5 picture: the picture's own alpha stays.
  auto* mime = new QMimeData;
  mime->setImageData(AsQImage(foreign).copy());
  std::string block = EncodeAlphaBlock(foreign);
  block[0] = 5;
  mime->setData("application/x-bitmap32-alpha-channel", QByteArray(block.data(), qsizetype(block.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_TRUE(ClipboardState().ClipboardHasAlpha);
  const int views = int(form->Views().size());
  form->mPasteImageExecute();
  ASSERT_EQ(int(form->Views().size()), views + 1);
  EXPECT_TRUE(test::SamePixels(form->ActiveView()->Doc().Background, foreign));
}

// A background a tool left partly transparent (a disc on a transparent
// square), copied and pasted as a new image, shows the same there: its
// transparency stays, and so does the PNG it saves.
TEST_F(MainFormClipboardTest, ABackgroundWithTransparencyPastesAsANewImageThatShowsIt) {
  TDocument& d = NoiseDocument();
  d.Background.FillRectS(0, 0, 3, 3, 0);
  d.Background.SetPixel(4, 4, (d.Background.Pixel(4, 4) & 0x00FFFFFFu) | 0x80000000u);
  d.Background.DrawMode = dmBlend;
  d.SetSelection(nullptr);
  const TBitmap32 background = d.Background;
  form->mCopyExecute();
  form->mPasteImageExecute();
  TDocument& pasted = form->ActiveView()->Doc();
  ASSERT_NE(&pasted, &d);
  EXPECT_TRUE(test::SamePixels(pasted.Background, background));
  EXPECT_EQ(pasted.Background.DrawMode, dmBlend);
  // The PNG: the same picture, what is wholly transparent as transparent black.
  TBitmap32 png, shown = background;
  FlattenToBitmap(pasted, png, true);
  for (int i = 0; i < 40 * 30; ++i)
    if (AlphaComponent(shown.Bits()[i]) == 0) shown.Bits()[i] = 0;
  EXPECT_TRUE(test::SamePixels(png, shown));
}

// Cut with no layer selected leaves a transparent background, one Undo
// brings it back; Cut of a layer removes it and Paste puts it back centred
// on the view.
TEST_F(MainFormClipboardTest, CutOfTheBackgroundAndOfALayer) {
  TDocument& d = NoiseDocument();
  const TBitmap32 background = d.Background;
  const size_t before = Snapshots(d);
  form->mCutExecute();
  EXPECT_EQ(Snapshots(d), before + 1);
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), background));
  EXPECT_EQ(d.Background.Pixel(5, 5), 0u);
  EXPECT_EQ(d.Background.DrawMode, dmBlend);
  form->mUndoExecute();
  EXPECT_TRUE(test::SamePixels(form->ActiveView()->Doc().Background, background));

  TDocument& e = NoiseDocument();
  TBitmapLayerPlus& l = NoiseLayer(e, 10, 8);
  l.Bitmap.MasterAlpha = 153;  // 60 %
  const TBitmap32 pixels = l.Bitmap;
  const size_t snapshots = Snapshots(e);
  form->mCutExecute();
  EXPECT_EQ(Snapshots(e), snapshots + 1);
  EXPECT_EQ(e.LayerCount(), 0);
  EXPECT_EQ(e.SelectedBitmapLayer(), nullptr);
  form->mPasteLayerExecute();
  TBitmapLayerPlus* p = e.SelectedBitmapLayer();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(test::SamePixels(p->Bitmap, pixels));
  EXPECT_EQ(p->Bitmap.MasterAlpha, 153);
  const QPoint c = main_form::ViewCentre(*form->ActiveView());
  EXPECT_EQ(p->Location.Left, float(c.x() - 5));
  EXPECT_EQ(p->Location.Top, float(c.y() - 4));
  EXPECT_EQ(p->Location.Right - p->Location.Left, 10.f);
}

// With a selection rectangle pending, Copy takes that part of the
// background, and Paste adds the layer while the rectangle stays pending.
TEST_F(MainFormClipboardTest, PendingSelectionIsCopiedAndStaysPending) {
  TDocument& d = NoiseDocument();
  SelectAll(d);
  ASSERT_NE(d.Selector, -1);
  TBitmapLayer* sel = d.Selection();
  sel->Location = TFloatRect{4, 5, 14, 11};
  form->mCopyExecute();
  const TBitmap32 part = ClipboardImage();
  ASSERT_EQ(part.Width(), 10);
  ASSERT_EQ(part.Height(), 6);
  EXPECT_EQ(part.Pixel(0, 0), d.Background.Pixel(4, 5));
  EXPECT_FALSE(ClipboardState().ClipboardHasAlpha && ClipboardState().CopiedLayer.MasterAlpha != 255);

  const int selector = d.Selector;
  const int count = d.LayerCount();
  form->mPasteLayerExecute();
  EXPECT_EQ(d.LayerCount(), count + 1);
  EXPECT_EQ(d.Selector, selector);
  EXPECT_EQ(d.Selection(), sel);
  EXPECT_TRUE(test::SamePixels(d.Layer(d.LayerCount() - 1)->Bitmap, part));
}

// Without a document (or a picture) the commands do nothing; Paste as New
// Image needs no document.
TEST_F(MainFormClipboardTest, NoDocumentOrNoPictureDoesNothing) {
  form->mCutExecute();
  form->mCopyExecute();
  EXPECT_FALSE(form->ClipboardHasPicture);
  form->mPasteImageExecute();
  EXPECT_TRUE(form->Views().empty());
  ForeignPicture(test::NoiseBitmap(7, 4, 3));
  form->mPasteLayerExecute();
  EXPECT_TRUE(form->Views().empty());
  form->mPasteImageExecute();
  ASSERT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView()->Doc().Background.Width(), 7);
  EXPECT_EQ(form->ActiveView()->Doc().LayerCount(), 0);
  EXPECT_TRUE(Messages.empty());
  // With a document and a clipboard without a picture, no paste changes it.
  QGuiApplication::clipboard()->setText("text");
  EXPECT_FALSE(form->ClipboardHasPicture);
  TDocument& d = form->ActiveView()->Doc();
  form->mPasteLayerExecute();
  form->mPasteImageExecute();
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_TRUE(d.UndoRedo().Snapshots().empty());
  EXPECT_EQ(form->Views().size(), 1u);
}

// The image popup brings the clicked document forward and fills "Select
// Layer"; while other work runs it only disables the paste entries.
TEST_F(MainFormClipboardTest, ImagePopupFollowsTheClickedDocument) {
  TDocument& a = NoiseDocument();
  NoiseLayer(a, 5, 5);
  TView* first = form->ActiveView();
  NoiseDocument();
  form->ImageViewPopupMenuPopup(first);
  EXPECT_EQ(form->ActiveView(), first);
  EXPECT_TRUE(form->mnSelectLayerPM->menuAction()->isEnabled());
  QStringList entries;
  for (QAction* act : form->mnSelectLayerPM->actions()) entries << act->text();
  EXPECT_EQ(entries, QStringList({"Layer 1", "&Background"}));
  EXPECT_TRUE(form->ImageViewPopupMenu->actions().contains(form->mCut));

  ForeignPicture(test::NoiseBitmap(3, 3, 1));
  form->AppEventsIdle();
  EXPECT_TRUE(form->mPasteLayer->isEnabled());
  ProgramState().WorkInProgress = true;
  form->ImageViewPopupMenuPopup(first);
  EXPECT_FALSE(form->mPasteLayer->isEnabled());
  EXPECT_FALSE(form->mPasteImage->isEnabled());
  EXPECT_FALSE(form->mnSelectLayerPM->menuAction()->isEnabled());
  ProgramState().WorkInProgress = false;
}

TEST_F(MainFormClipboardTest, DroppingTwoFilesOpensBoth) {
  std::vector<QUrl> urls;
  for (const char* name : {"first.bmp", "second.bmp", "third.bmp"}) {
    const auto path = dir / name;
    test::WriteBytes(path, EncodeBmp32(test::NoiseBitmap(9, 7, 4)));
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  }
  QMimeData mime;
  // A URL that is no local file is passed over.
  mime.setUrls({urls[0], urls[1], QUrl("https://example.invalid/remote.bmp")});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &drop);
  const std::vector<TView*> views = form->Views();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(std::filesystem::path(views[0]->Doc().FileName).filename(), "first.bmp");
  EXPECT_EQ(std::filesystem::path(views[1]->Doc().FileName).filename(), "second.bmp");

  // A drop while another file is being opened waits for the idle handler.
  ProgramState().OpenExternalFileBusy = true;
  QMimeData one;
  one.setUrls({urls[2]});
  QDragEnterEvent lateEnter(QPoint(10, 10), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &lateEnter);
  QDropEvent late(QPointF(10, 10), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &late);
  EXPECT_EQ(form->Views().size(), 2u);
  ASSERT_EQ(ProgramState().PendingFiles.size(), 1u);
  ProgramState().OpenExternalFileBusy = false;
  form->AppEventsIdle();
  EXPECT_EQ(form->Views().size(), 3u);
  EXPECT_TRUE(ProgramState().PendingFiles.empty());
  EXPECT_TRUE(Messages.empty());
}

// Each plain command's handler runs its row of the table on the target (the
// same pixels as the command by name) and nothing without a document.
TEST_F(MainFormClipboardTest, PlainEffectHandlersRunTheirRow) {
  using THandler = void (TMainFormQTX::*)();
  const std::vector<std::pair<const char*, THandler>> rows = {
      {"Color Emboss", &TMainFormQTX::mnColorEmbossClick},   {"Edge Emboss", &TMainFormQTX::mnEdgeEmbossClick},
      {"Emboss", &TMainFormQTX::mnEmbossClick},              {"Find Edges", &TMainFormQTX::mnFindEdgesClick},
      {"Find Edges More", &TMainFormQTX::mnFindEdgesMoreClick}, {"Trace Edges", &TMainFormQTX::mnTraceEdgesClick},
      {"Grayscale", &TMainFormQTX::mnGrayScaleClick},        {"Negative", &TMainFormQTX::mnNegativeClick},
      {"Old Photo", &TMainFormQTX::mnOldPhotoClick},         {"Anti-alias", &TMainFormQTX::mnAntiAliasClick},
      {"Blur", &TMainFormQTX::mnBlurClick},                  {"Blur More", &TMainFormQTX::mnBlurMoreClick},
      {"Soften", &TMainFormQTX::mnSoftenClick},              {"Soften More", &TMainFormQTX::mnSoftenMoreClick},
      {"Sharpen", &TMainFormQTX::mnSharpenClick},            {"Sharpen More", &TMainFormQTX::mnSharpenMoreClick},
      {"Unsharp Mask", &TMainFormQTX::mnUnshapMaskClick},    {"Grayed", &TMainFormQTX::mnGrayed},
      {"Solarize", &TMainFormQTX::mnSolarize},
  };
  ASSERT_EQ(int(rows.size()), PlainEffectCount());
  NoiseDocument(20, 14);
  const TBitmap32 before = form->ActiveView()->Doc().Background;
  for (const auto& [name, handler] : rows) {
    SCOPED_TRACE(name);
    const TPlainEffect* row = FindPlainEffect(name);
    ASSERT_NE(row, nullptr);
    // The row's work on a document of its own (the preset row works on the
    // active document only: by name there, then undone).
    TBitmap32 expected;
    if (row->Kind == TPlainEffectKind::Preset) {
      form->RunPlainCommand(name);
      expected = form->ActiveView()->Doc().Background;
      form->mUndoExecute();
    } else {
      TDocument alone(dir.Path);
      alone.Background = before;
      TCal cal;
      ApplyPlainEffect(*row, alone, cal);
      expected = alone.Background;
    }
    TDocument& d = form->ActiveView()->Doc();
    ASSERT_TRUE(test::SamePixels(before, d.Background));
    (form.get()->*handler)();
    EXPECT_FALSE(test::SamePixels(before, d.Background));
    EXPECT_TRUE(test::SamePixels(expected, d.Background));
    form->mUndoExecute();  // one step back
    EXPECT_TRUE(test::SamePixels(before, form->ActiveView()->Doc().Background));
  }
  form->ActiveView()->Doc().UndoRedo().SetModified(false);
  form->CloseView(form->ActiveView());
  ASSERT_TRUE(form->Views().empty());
  for (const auto& row : rows) (form.get()->*row.second)();  // no document: nothing, no message
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

}  // namespace
}  // namespace qtx
