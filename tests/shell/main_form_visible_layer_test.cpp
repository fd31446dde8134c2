// The layer the tools work on, on a real main window: a picture opened as a
// layer over a transparent background (every PNG opens so) and a picture
// opened as the background. A selection drawn over what the user sees becomes
// a layer of what the user sees, placed where it shows; the resynthesizer, the
// text tool and free transform then change the picture in sight. Also typed
// values that must reach the picture: a font size confirmed at once, an angle
// typed into the free transform bar, whose Validate keeps the document active.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include "codecs/png_codec.h"
#include "codecs/bmp_codec.h"
#include "document/forms/image_view.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/text_form.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "document/text_tool.h"
#include "gr32/qimage_view.h"
#include "form_waits.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "test_support.h"
#include "tools/forms/resynthesizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/texture_recipes.h"

namespace qtx {
namespace {

// A picture with detail everywhere and a transparent left strip.
TBitmap32 VisibleLayerPicture(int w, int h, bool transparentStrip) {
  TBitmap32 b = test::NoiseBitmap(w, h, 11);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool clear = transparentStrip && x < w / 8;
      b.SetPixel(x, y, (b.Pixel(x, y) & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u));
    }
  return b;
}

class MainFormVisibleLayerTest : public test::TMainFormFixture {
 protected:
  // Opens a picture file written from `picture` ("png" opens as a layer over
  // a transparent background, "bmp" as the background).
  TView& Open(const TBitmap32& picture, const std::string& ext) {
    const auto file = dir.Path / ("picture." + ext);
    test::WriteBytes(file, ext == "png" ? EncodePng(picture) : EncodeBmp32(picture));
    EXPECT_TRUE(form->OpenImage(file.string(), false));
    TView* v = form->ActiveView();
    EXPECT_NE(v, nullptr);
    return *v;
  }
  void Mouse(TView& v, QEvent::Type type, QPointF imagePoint, Qt::MouseButtons buttons) {
    const QPointF p = v.ImageView->ImageToView(imagePoint.x(), imagePoint.y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, v.ImageView->viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(v.ImageView->viewport(), &e);
  }
  // "Make a Selection" and a drag from one image point to another.
  void DrawSelection(TView& v, QPointF from, QPointF to) {
    form->AppEventsIdle();
    form->mMakeSelection->trigger();
    ASSERT_EQ(v.Doc().Mode, tmMakeSelect);
    Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(v, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_NE(v.Doc().Selector, -1);
  }
  // What the document window shows, at the image's size.
  static TBitmap32 Shown(const TDocument& d) {
    TBitmap32 b;
    d.PaintTo(b);
    return b;
  }
  static int ChangedPixels(const TBitmap32& a, const TBitmap32& b, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
  }
  QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }
  static TBitmap32 ClipboardImage() {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasImage() ? BitmapFromQImage(qvariant_cast<QImage>(m->imageData())) : TBitmap32();
  }
  // Pixels of `b` inside r that differ from `was` outside it, or from `inside`
  // (a colour) within it.
  static int Misplaced(const TBitmap32& b, const TBitmap32& was, const TRect& r, TColor32 inside) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != (r.Contains(x, y) ? inside : was.Pixel(x, y));
    return n;
  }
};

// "Convert to Layer" over a picture opened as a layer takes what the user
// sees and puts it on top; over a picture opened as the background it takes
// the background's pixels and goes to the back. Either way the picture looks
// the same, and painting the new layer changes the picture in sight.
TEST_F(MainFormVisibleLayerTest, ASelectionBecomesALayerOfThePictureInSight) {
  const TBitmap32 picture = VisibleLayerPicture(160, 120, true);
  for (const char* ext : {"png", "bmp"}) {
    SCOPED_TRACE(ext);
    const bool asLayer = std::string(ext) == "png";
    TView& v = Open(picture, ext);
    TDocument& d = v.Doc();
    ASSERT_EQ(d.LayerCount(), asLayer ? 1 : 0);
    // Across the transparent strip's edge (x < 20 of the picture).
    DrawSelection(v, {10, 30}, {90, 90});
    const TBitmap32 before = Shown(d);
    Item(form->mnSelection, "mnConvertToLayer")->trigger();
    EXPECT_EQ(d.Selector, -1);
    TBitmapLayerPlus* made = d.SelectedBitmapLayer();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(d.LayerCount(), asLayer ? 2 : 1);
    EXPECT_EQ(d.IndexOf(made), asLayer ? 1 : 0);
    EXPECT_EQ(made->Location, (TFloatRect{10, 30, 90, 90}));
    ASSERT_EQ(made->Bitmap.Width(), 80);
    ASSERT_EQ(made->Bitmap.Height(), 60);
    // The picture's own pixels, its transparent strip kept transparent.
    int differ = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const TColor32 want = asLayer && AlphaComponent(picture.Pixel(x + 10, y + 30)) == 0 ? 0u
                                                                                           : picture.Pixel(x + 10, y + 30);
        differ += made->Bitmap.Pixel(x, y) != (asLayer ? want : d.Background.Pixel(x + 10, y + 30));
      }
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(test::SamePixels(Shown(d), before));
    made->Bitmap.FillRectS(TRect{20, 0, 80, 60}, 0xFFFF0000u);
    EXPECT_EQ(ChangedPixels(Shown(d), before, TRect{30, 30, 90, 90}), 60 * 60);
    // One Undo takes the conversion back.
    d.UndoRedo().Undo();
    EXPECT_EQ(d.LayerCount(), asLayer ? 2 : 1);
    EXPECT_NE(d.Selector, -1);
  }
}

// Copy and Cut of a selection over layers take the picture as it is seen
// there; Cut leaves a transparent hole in each visible layer exactly under
// the rectangle (a stretched layer loses the pixels shown inside it), keeps
// a hidden layer whole, and one Undo brings every pixel back.
TEST_F(MainFormVisibleLayerTest, CopyAndCutOfASelectionTakeThePictureInSight) {
  TView& v = Open(VisibleLayerPicture(160, 120, true), "png");
  TDocument& d = v.Doc();
  // A small layer stretched twice over (60, 70)-(100, 100), and a hidden one
  // over everything.
  TBitmapLayerPlus* stretched = NewBitmapLayerAt(d, 20, 15, 0, 0);
  TBitmap32 opaque = test::NoiseBitmap(20, 15, 5);
  opaque.ResetAlpha(255);
  stretched->Bitmap.AssignPixels(opaque);
  stretched->Location = TFloatRect{60, 70, 100, 100};
  // It carries a free transform of its own source.
  const std::string transform = "0,60,70,10,7.5,2,2,0,0";
  stretched->DataTransform = transform;
  stretched->SrcBitmap = std::make_unique<TBitmap32>(opaque);
  TBitmapLayerPlus* hidden = NewBitmapLayerAt(d, 160, 120, 0, 0);
  hidden->Bitmap.AssignPixels(test::NoiseBitmap(160, 120, 9));
  hidden->Location = TFloatRect{0, 0, 160, 120};
  hidden->Visible = false;
  form->AfterLayerChange(v);
  ASSERT_EQ(d.LayerCount(), 3);
  std::vector<TBitmap32> layers;
  for (int i = 0; i < 3; ++i) layers.push_back(d.Layer(i)->Bitmap);
  const TBitmap32 background = d.Background;
  // Across the picture's transparent strip (x < 20) and the stretched layer.
  DrawSelection(v, {10, 30}, {90, 90});
  const TRect p{10, 30, 90, 90};
  const int count = d.LayerCount();  // the pending rectangle's layer too
  const TBitmap32 shown = Shown(d);
  // What the window shows, transparent where only the background is.
  TBitmap32 seen(80, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) seen.SetPixel(x, y, x + 10 < 20 ? 0u : shown.Pixel(x + 10, y + 30));

  form->mCopy->trigger();
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), seen));
  EXPECT_NE(d.Selector, -1);
  EXPECT_TRUE(test::SamePixels(Shown(d), shown));

  QGuiApplication::clipboard()->clear();
  form->mCut->trigger();
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), seen));
  EXPECT_EQ(Misplaced(d.Background, background, p, 0), 0);
  EXPECT_EQ(Misplaced(d.Layer(0)->Bitmap, layers[0], p, 0), 0);
  // The stretched layer's pixels whose centres lie inside the rectangle:
  // columns 0 to 14, rows 0 to 9.
  EXPECT_EQ(Misplaced(d.Layer(1)->Bitmap, layers[1], TRect{0, 0, 15, 10}, 0), 0);
  // A later free transform starts from what is left, not from the old source.
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(d.Layer(1))->DataTransform, "");
  EXPECT_TRUE(test::SamePixels(d.Layer(2)->Bitmap, layers[2]));

  form->mUndo->trigger();
  TDocument& back = form->ActiveView()->Doc();
  ASSERT_EQ(back.LayerCount(), count);
  EXPECT_NE(back.Selector, -1);
  EXPECT_TRUE(test::SamePixels(back.Background, background));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(test::SamePixels(back.Layer(i)->Bitmap, layers[i])) << i;
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(back.Layer(1))->DataTransform, transform);
  EXPECT_TRUE(test::SamePixels(Shown(back), shown));
}

// Over the background alone Copy and Cut take the background's pixels; Cut
// leaves a transparent hole exactly where the rectangle lies.
TEST_F(MainFormVisibleLayerTest, CopyAndCutOverTheBackgroundAloneTakeTheBackground) {
  TView& v = Open(VisibleLayerPicture(160, 120, false), "bmp");
  TDocument& d = v.Doc();
  const TBitmap32 background = d.Background;
  DrawSelection(v, {10, 30}, {90, 90});
  TBitmap32 part(80, 60);
  part.Draw(0, 0, TRect{10, 30, 90, 90}, background);
  form->mCopy->trigger();
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), part));
  form->mCut->trigger();
  EXPECT_TRUE(test::SamePixels(ClipboardImage(), part));
  EXPECT_EQ(Misplaced(d.Background, background, TRect{10, 30, 90, 90}, 0), 0);
  form->mUndo->trigger();
  EXPECT_TRUE(test::SamePixels(form->ActiveView()->Doc().Background, background));
}

// The resynthesizer fills a selection of a picture opened as a layer: the
// new texture shows in the picture.
TEST_F(MainFormVisibleLayerTest, TheResynthesizerFillsTheSelectionInSight) {
  // The texture: a picture of two colours only.
  TBitmap32 checks(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) checks.SetPixel(x, y, ((x / 5 + y / 5) & 1) ? 0xFF2040C0u : 0xFFE0C020u);
  Open(checks, "bmp");
  TView& v = Open(VisibleLayerPicture(120, 90, false), "png");
  TDocument& d = v.Doc();
  DrawSelection(v, {30, 20}, {70, 60});
  const TBitmap32 before = Shown(d);
  Item(form->mnImage, "mnResynthesizer")->trigger();
  TResynthesizerForm* resynth = form->findChild<TResynthesizerForm*>();
  ASSERT_NE(resynth, nullptr);
  ASSERT_TRUE(test::WaitFor([&] { return resynth->isVisible(); }));
  const int input = resynth->ComboBox->findText("picture.bmp");
  ASSERT_GE(input, 0);
  resynth->ComboBox->setCurrentIndex(input);
  resynth->btnOk->click();
  ASSERT_TRUE(test::WaitFor([&] { return !resynth->isVisible(); }));
  EXPECT_EQ(form->ActiveView(), &v);
  const TBitmap32 after = Shown(d);
  // Inside the rectangle only the texture's two colours show; outside it
  // nothing changed.
  int foreign = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 30; x < 70; ++x) {
      const TColor32 c = after.Pixel(x, y);
      foreign += c != 0xFF2040C0u && c != 0xFFE0C020u;
    }
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(ChangedPixels(after, before, TRect{0, 0, 120, 90}), ChangedPixels(after, before, TRect{30, 20, 70, 60}));
}

// The text button over a selection of a picture opened as a layer: the text
// shows above the picture.
TEST_F(MainFormVisibleLayerTest, TextOverASelectionShowsAboveThePicture) {
  TView& v = Open(VisibleLayerPicture(300, 200, false), "png");
  TDocument& d = v.Doc();
  DrawSelection(v, {20, 20}, {280, 180});
  const TBitmap32 before = Shown(d);
  form->AppEventsIdle();
  form->tbbTextLayer->trigger();
  ASSERT_TRUE(TextForm().isVisible());
  TextForm().Memo->setPlainText("Hello");
  ASSERT_TRUE(test::WaitFor([&] { return d.SelectedBitmapLayer() && d.SelectedBitmapLayer()->IsTextLayer(); }));
  TextForm().btnOK->click();
  TBitmapLayerPlus* text = d.SelectedBitmapLayer();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(d.IndexOf(text), d.LayerCount() - 1);
  EXPECT_GT(ChangedPixels(Shown(d), before, TRect{0, 0, 300, 200}), 200);
}

// Free transform over a selection of a picture opened as a layer turns the
// part the user sees, and the turn shows in the picture.
TEST_F(MainFormVisibleLayerTest, FreeTransformOverASelectionTurnsThePartInSight) {
  TView& v = Open(VisibleLayerPicture(160, 120, false), "png");
  TDocument& d = v.Doc();
  TBitmapLayerPlus* picture = d.SelectedBitmapLayer();
  ASSERT_NE(picture, nullptr);
  DrawSelection(v, {40, 20}, {120, 100});
  const TBitmap32 before = Shown(d);
  form->AppEventsIdle();
  form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
  ASSERT_TRUE(d.ERBLayer);
  TBitmapLayer* turned = d.ERBLayer->Target;
  EXPECT_NE(turned, picture);
  EXPECT_EQ(d.IndexOf(turned), d.LayerCount() - 1);
  form->EditAngle->setValue(45);
  form->tbbValid->trigger();
  EXPECT_FALSE(d.ERBLayer);
  EXPECT_EQ(d.SelectedBitmapLayer(), turned);
  // The turned square shows over the picture: its corners stand out of the
  // rectangle and its middle holds other pixels than before.
  EXPECT_GT(ChangedPixels(Shown(d), before, TRect{40, 20, 120, 100}), 3000);
  EXPECT_GT(ChangedPixels(Shown(d), before, TRect{70, 0, 90, 20}), 100);
}

// While a layer is under free transform the layers palette marks that
// layer's row, and still does after Validate and after Cancel.
TEST_F(MainFormVisibleLayerTest, TheLayersPaletteMarksTheLayerUnderFreeTransform) {
  TView& v = Open(VisibleLayerPicture(160, 120, false), "png");
  TDocument& d = v.Doc();
  TBitmapLayerPlus* picture = d.SelectedBitmapLayer();
  ASSERT_NE(picture, nullptr);
  picture->LayerName = "Picture";
  NewBitmapLayerAt(d, 30, 20, 40, 40)->LayerName = "Above";
  v.SetSelection(picture);
  form->AfterLayerChange(v);
  form->mnLayerPalette->trigger();
  ASSERT_TRUE(form->LayerPaletteForm->FlagFocused());
  const auto marked = [&] {
    QStringList names;
    for (const TLayerPanel* p : form->LayerPaletteForm->Panels())
      if (p->IsSelected()) names << p->LayerName();
    return names.join(", ").toStdString();
  };
  ASSERT_EQ(marked(), "Picture");
  for (QAction* end : {form->tbbValid, form->tbbCancel}) {
    SCOPED_TRACE(end->objectName().toStdString());
    form->AppEventsIdle();
    form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
    ASSERT_TRUE(form->ActiveView()->Doc().ERBLayer);
    EXPECT_EQ(marked(), "Picture");
    end->trigger();
    EXPECT_FALSE(form->ActiveView()->Doc().ERBLayer);
    EXPECT_EQ(marked(), "Picture");
  }
}

// The layers palette marks the layer under free transform however the
// transform came about and whatever the palette went through meanwhile: the
// palette opened only during the transform, a transform over a pending
// selection (its new layer), another document brought forward for a moment,
// a click on the palette's Background row (the rows hold still meanwhile).
TEST_F(MainFormVisibleLayerTest, ThePaletteMarksTheTransformedLayerInEveryCase) {
  const auto marked = [&] {
    QStringList names;
    for (const TLayerPanel* p : form->LayerPaletteForm->Panels())
      if (p->IsSelected()) names << p->LayerName();
    return names.join(", ").toStdString();
  };
  const auto palette = [&](bool open) {
    if (form->LayerPaletteDock->PaletteOpen() != open) form->mnLayerPalette->trigger();
    ASSERT_TRUE(test::WaitFor([&] { return form->LayerPaletteDock->PaletteOpen() == open; }));
  };
  enum class TCase { PaletteOpenedDuring, OverASelection, OtherDocumentForward, BackgroundRowClicked };
  for (TCase c : {TCase::PaletteOpenedDuring, TCase::OverASelection, TCase::OtherDocumentForward,
                  TCase::BackgroundRowClicked}) {
    SCOPED_TRACE(int(c));
    TView& other = *form->CreateNewImage(40, 30, 0xFF203040u);
    TView& v = Open(VisibleLayerPicture(160, 120, false), "png");
    TDocument& d = v.Doc();
    d.SelectedBitmapLayer()->LayerName = "Picture";
    palette(c != TCase::PaletteOpenedDuring);
    if (c == TCase::OverASelection) DrawSelection(v, {40, 20}, {120, 100});
    form->AppEventsIdle();
    form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
    ASSERT_TRUE(d.ERBLayer);
    const std::string target = static_cast<TBitmapLayerPlus*>(d.ERBLayer->Target)->LayerName;
    // Over a selection the part in sight became a layer of its own.
    if (c == TCase::OverASelection)
      EXPECT_NE(target, "Picture");
    else
      EXPECT_EQ(target, "Picture");
    switch (c) {
      case TCase::PaletteOpenedDuring:
        palette(true);
        break;
      case TCase::OverASelection:
        break;
      case TCase::OtherDocumentForward:
        for (QMdiSubWindow* sub : form->MDIArea->subWindowList())
          if (sub->widget() == &other) form->MDIArea->setActiveSubWindow(sub);
        form->AppEventsIdle();
        ASSERT_TRUE(test::WaitFor([&] { return form->ActiveView() == &v; }));
        break;
      case TCase::BackgroundRowClicked: {
        form->AppEventsIdle();
        TLayerPanel* background = form->LayerPaletteForm->PanelOfRow(0);
        ASSERT_NE(background, nullptr);
        QTest::mouseClick(background, Qt::LeftButton, {}, background->rect().center());
        break;
      }
    }
    form->AppEventsIdle();
    EXPECT_EQ(marked(), target);
    form->tbbCancel->trigger();
    EXPECT_FALSE(d.ERBLayer);
    for (TView* w : form->Views()) {
      w->Doc().UndoRedo().SetModified(false);
      form->CloseView(w);
    }
    ASSERT_TRUE(test::WaitFor([&] { return form->Views().empty(); }));
  }
}

// A size typed into the text window and confirmed with Return (which is OK)
// within the half second before the redraw: the layer is drawn at that size.
TEST_F(MainFormVisibleLayerTest, ATypedFontSizeConfirmedAtOnceIsDrawn) {
  TView& v = Open(VisibleLayerPicture(400, 300, false), "bmp");
  TDocument& d = v.Doc();
  form->AppEventsIdle();
  form->tbbTextLayer->trigger();
  ASSERT_TRUE(TextForm().isVisible());
  TextForm().Memo->setPlainText("Hg");
  ASSERT_TRUE(test::WaitFor([&] { return d.SelectedBitmapLayer() && d.SelectedBitmapLayer()->IsTextLayer(); }));
  // The text drawn at the size the window starts with.
  ASSERT_TRUE(test::WaitFor([&] { return !TextForm().Timer->isActive(); }));
  const int at22 = d.SelectedBitmapLayer()->Bitmap.Height();
  // The keys go to the box, which has the keyboard. A size typed key by key
  // is the size typed: the list's 70 does not complete a typed 7.
  QComboBox* size = TextForm().SizeComboBox;
  size->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return size->hasFocus(); }));
  size->lineEdit()->selectAll();
  QTest::keyClicks(size, "7");
  QTest::keyClick(size, Qt::Key_Tab);
  EXPECT_EQ(size->currentText(), "7");
  EXPECT_EQ(TextTool().Params.FontSize, 7);
  size->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return size->hasFocus(); }));
  size->lineEdit()->selectAll();
  QTest::keyClicks(size, "96");
  QTest::keyClick(size, Qt::Key_Return);
  EXPECT_FALSE(TextForm().isVisible());
  TBitmapLayerPlus* text = d.SelectedBitmapLayer();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(TextTool().Params.FontSize, 96);
  EXPECT_EQ(text->DataFont.substr(0, 9), "Arial,96,");
  // The margins stay; the text itself is over four times as tall.
  EXPECT_GT(text->Bitmap.Height(), at22 * 2);
  EXPECT_EQ(text->Location.Height(), float(text->Bitmap.Height()));
}

// Free transform typed in the tool bar: "20" in Angle turns the layer by 20
// degrees, and Validate leaves the transformed document the active one
// (another document is open beside it).
TEST_F(MainFormVisibleLayerTest, TheTypedAngleTurnsTheLayerAndValidateKeepsTheDocument) {
  Open(VisibleLayerPicture(100, 80, false), "bmp");
  TView& v = Open(VisibleLayerPicture(160, 120, false), "png");
  form->AppEventsIdle();
  form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
  ASSERT_TRUE(v.Doc().ERBLayer);
  QLineEdit* edit = form->EditAngle->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  // Keys go to the focus widget of the active window.
  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), form->EditAngle);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  // Key by key to the widget that has the focus, the idle work between.
  for (char c : std::string("20")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    form->AppEventsIdle();
  }
  EXPECT_EQ(form->EditAngle->value(), 20);
  // The frame turns once the typing pauses.
  EXPECT_TRUE(test::WaitFor([&v] { return v.Doc().ERBLayer->Angle == 20.0f; })) << v.Doc().ERBLayer->Angle;
  // A "2" typed in front makes 220: the frame turns by -140 as the typing
  // pauses, the edit keeps what was typed (so further keys land where the
  // user put them) and shows -140 when the typing ends.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  QTest::keyClick(QApplication::focusWidget(), '2');
  form->AppEventsIdle();
  EXPECT_EQ(form->EditAngle->text(), "220");
  EXPECT_TRUE(test::WaitFor([&v] { return v.Doc().ERBLayer->Angle == -140.0f; })) << v.Doc().ERBLayer->Angle;
  EXPECT_EQ(form->EditAngle->text(), "220");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(form->EditAngle->text(), "20");
  EXPECT_TRUE(test::WaitFor([&v] { return v.Doc().ERBLayer->Angle == 20.0f; })) << v.Doc().ERBLayer->Angle;
  QTest::keyClick(QApplication::focusWidget(), '3');
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form->EditAngle->text(), "-130");
  EXPECT_EQ(v.Doc().ERBLayer->Angle, -130.0f);
  form->EditAngle->setValue(20);
  EXPECT_EQ(v.Doc().ERBLayer->Angle, 20.0f);
  form->tbbValid->trigger();
  EXPECT_FALSE(v.Doc().ERBLayer);
  EXPECT_EQ(form->ActiveView(), &v);
  form->AppEventsIdle();
  EXPECT_EQ(form->ActiveView(), &v);
  TBitmapLayerPlus* l = v.Doc().SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->DataTransform.substr(0, 3), "20,");
}

// A command that takes the layer's bitmap into the image engine (here the
// seamless 45 degree turn, taken back at once) leaves no trace in the
// textures generated afterwards: the palette's tool draws the same picture
// as before it.
TEST_F(MainFormVisibleLayerTest, ATextureAfterAnEngineCommandOnTheLayerIsTheSame) {
  RegisterTextureRecipes();
  TView& v = Open(VisibleLayerPicture(120, 120, true), "png");
  TDocument& d = v.Doc();
  form->mToolPalette->trigger();
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();
  palette.SetFilterFocus("Textures", "Mixable", "Copper Ovals");
  const auto generate = [&] {
    const int undoBefore = d.UndoRedo().UndoPos();
    palette.Model().PopupEngageClick();
    EXPECT_TRUE(test::WaitFor([&] { return d.UndoRedo().UndoPos() != undoBefore; }));
    const TBitmap32 shown = Shown(d);
    d.UndoRedo().Undo();
    return shown;
  };
  const TBitmap32 first = generate();
  QAction* turn = form->findChild<QAction*>("mnRotate45Right");
  ASSERT_NE(turn, nullptr);
  form->AppEventsIdle();
  turn->trigger();
  d.UndoRedo().Undo();
  const TBitmap32 second = generate();
  EXPECT_TRUE(test::SamePixels(second, first));
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

}  // namespace
}  // namespace qtx
