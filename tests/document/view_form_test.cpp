#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <chrono>

#include "document/blend_modes.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "form_waits.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "test_support.h"

namespace qtx {
namespace {

// A main window with one 200 x 100 document shown at 100 %.
class ViewFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
      return QMessageBox::No;
    }, [](QWidget*, const QString&, QMessageBox::Icon) {});
    form = std::make_unique<TMainFormQTX>();
    form->resize(900, 700);
    form->show();
    view = form->CreateNewImage(200, 100, 0xFF808080u);
    ASSERT_TRUE(test::WaitShown(form.get()));
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  // Sends a mouse event at an image point (100 % zoom).
  void Mouse(QEvent::Type type, QPointF imagePoint, Qt::MouseButtons buttons = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF p = view->ImageView->ImageToView(imagePoint.x(), imagePoint.y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, view->ImageView->viewport()->mapToGlobal(p), button, buttons, keys);
    QApplication::sendEvent(view->ImageView->viewport(), &e);
  }
  // Resizes the document window so that its image view gets this size.
  void SizeImageView(QSize size) {
    QWidget* sub = view->parentWidget();
    for (int i = 0; i < 3 && view->ImageView->size() != size; ++i) {
      sub->resize(sub->size() + size - view->ImageView->size());
      QApplication::processEvents();
    }
    ASSERT_EQ(view->ImageView->size(), size);
  }
  QImage Shot() { return view->ImageView->viewport()->grab().toImage(); }
  void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton, keys);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  TView* view = nullptr;
};

TEST_F(ViewFormTest, ClicksSelectLayersAndEmptyAreasClearTheSelection) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(50, 40);
  l->Location = TFloatRect{10, 10, 60, 50};
  view->SetSelection(nullptr);
  Mouse(QEvent::MouseButtonPress, {20, 20});
  Mouse(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
  EXPECT_EQ(d.Selection(), l);
  EXPECT_TRUE(form->OpacitySlider->isEnabled());
  Mouse(QEvent::MouseButtonPress, {150, 80});
  Mouse(QEvent::MouseButtonRelease, {150, 80}, Qt::NoButton);
  EXPECT_EQ(d.Selection(), nullptr);
  EXPECT_FALSE(form->OpacitySlider->isEnabled());
}

TEST_F(ViewFormTest, DraggingTheFrameMovesAndResizesWithUndo) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(100, 40);
  l->Location = TFloatRect{10, 10, 110, 50};
  view->SetSelection(nullptr);
  view->SetSelection(l);
  Drag({50, 30}, {60, 35});
  EXPECT_EQ(l->Location, (TFloatRect{20, 15, 120, 55}));
  // Ctrl on the right handle resizes about the centre; half widths stay at least 2.
  Drag({120, 35}, {40, 35}, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(l->Location.Right - l->Location.Left, 4.0f);
  d.UndoRedo().Undo();
  d.UndoRedo().Undo();
  EXPECT_EQ(d.Layer(0)->Location, (TFloatRect{10, 10, 110, 50}));
}

// The frame's rules for layers with transform data and text layers. A layer
// whose angle and skews are "0" resizes, and its data follow the location it
// gets: position, and scale against its 50 x 20 source. A rotated or skewed
// layer, or a text layer, keeps its size; the position is still recorded.
TEST_F(ViewFormTest, FrameHandlesFollowTheTransformRules) {
  struct Case {
    const char* transform;
    bool text;
    Qt::KeyboardModifiers keys;
    TFloatRect location;
    const char* after;
  } cases[] = {
      {"0,0,0,25,10,2,2,0,0", false, Qt::NoModifier, {10, 10, 160, 50}, "0,10,10,25,10,3,2,0,0"},
      {"0,0,0,25,10,2,2,0,0", false, Qt::ShiftModifier, {10, 10, 160, 70}, "0,10,10,25,10,3,3,0,0"},
      {"0,0,0,25,10,2,2,0,0", false, Qt::ControlModifier, {-40, 10, 160, 50}, "0,-40,10,25,10,4,2,0,0"},
      {"30,0,0,25,10,2,2,0,0", false, Qt::NoModifier, {10, 10, 110, 50}, "30,10,10,25,10,2,2,0,0"},
      {"0,0,0,25,10,2,2,0,5", false, Qt::NoModifier, {10, 10, 110, 50}, "0,10,10,25,10,2,2,0,5"},
      {"", true, Qt::NoModifier, {10, 10, 110, 50}, ""},
      {"", false, Qt::NoModifier, {10, 10, 160, 50}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transform) + (c.text ? " text" : ""));
    TDocument& d = view->Doc();
    TBitmapLayerPlus* l = d.NewBitmapLayer(100, 40);
    l->Location = TFloatRect{10, 10, 110, 50};
    l->DataTransform = c.transform;
    l->SrcBitmap = std::make_unique<TBitmap32>(50, 20);
    if (c.text) l->DataFont = "Arial,12";
    view->SetSelection(nullptr);
    view->SetSelection(l);
    Drag({110, 30}, {160, 30}, c.keys);  // the right handle, 50 pixels to the right
    EXPECT_EQ(l->Location, c.location);
    EXPECT_EQ(l->DataTransform, c.after);
    d.DeleteLayer(d.IndexOf(l));
  }
}

TEST_F(ViewFormTest, APlainClickTakesNoUndoStep) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(50, 40);
  l->Location = TFloatRect{10, 10, 60, 50};
  d.UndoRedo().SetModified(false);
  Mouse(QEvent::MouseButtonPress, {20, 20});
  Mouse(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
  EXPECT_FALSE(d.UndoRedo().Modified());
  EXPECT_FALSE(d.UndoRedo().CanUndo());
}

TEST_F(ViewFormTest, AFailingSaveKeepsTheWindowOpen) {
  view->Doc().UndoRedo().SetModified(true);
  SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    return QMessageBox::Yes;
  }, [](QWidget*, const QString&, QMessageBox::Icon) {});
  view->OnSave = [](TView&) -> bool { throw std::runtime_error("out of memory"); };
  try {
    form->CloseView(view);
  } catch (...) {
  }
  QApplication::processEvents();
  EXPECT_EQ(form->Views().size(), 1u);
}

TEST_F(ViewFormTest, MakeSelectionDrawsARectangleAndLocksTheSelection) {
  TDocument& d = view->Doc();
  form->mMakeSelection->trigger();
  EXPECT_EQ(d.Mode, tmMakeSelect);
  Drag({20, 10}, {80, 60});
  EXPECT_EQ(d.Mode, tmSelect);
  ASSERT_NE(d.Selector, -1);
  TBitmapLayer* sel = d.Layer(d.Selector);
  EXPECT_EQ(sel->Location, (TFloatRect{20, 10, 80, 60}));
  EXPECT_EQ(d.Selection(), sel);
  EXPECT_FALSE(form->mMakeSelection->isChecked());
  // Another layer cannot be selected while the selection is pending.
  TBitmapLayerPlus* other = d.NewBitmapLayer(10, 10);
  view->SetSelection(other);
  EXPECT_EQ(d.Selection(), sel);
  // Drawing leftwards gives no width.
  d.Selector = -1;
  form->mMakeSelection->trigger();
  Drag({50, 50}, {30, 60});
  EXPECT_EQ(d.Layer(d.Selector)->Location.Width(), 0.0f);
}

// The rectangle grows only right and down from the press point; a click, or
// a pointer that went only left or up, leaves a rectangle without width or
// height at the press point, never an inverted one.
TEST_F(ViewFormTest, AMakeSelectionClickGivesAnEmptySelectionAtThePoint) {
  struct Case {
    std::vector<QPointF> moves;
    TFloatRect expected;
  } cases[] = {
      {{}, TFloatRect{40, 30, 40, 30}},
      {{QPointF(20, 10)}, TFloatRect{40, 30, 40, 30}},
      {{QPointF(70, 20)}, TFloatRect{40, 30, 70, 30}},
      {{QPointF(70, 50), QPointF(40, 30)}, TFloatRect{40, 30, 40, 30}},
  };
  TDocument& d = view->Doc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves.size());
    d.Selector = -1;
    form->mMakeSelection->trigger();
    ASSERT_EQ(d.Mode, tmMakeSelect);
    Mouse(QEvent::MouseButtonPress, {40, 30});
    for (QPointF p : c.moves) Mouse(QEvent::MouseMove, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, c.moves.empty() ? QPointF(40, 30) : c.moves.back(), Qt::NoButton);
    ASSERT_NE(d.Selector, -1);
    EXPECT_EQ(d.Layer(d.Selector)->Location, c.expected);
  }
}

TEST_F(ViewFormTest, StatusShowsImageCoordinatesAndTheWheelZooms) {
  Mouse(QEvent::MouseMove, {0, 0}, Qt::NoButton);
  EXPECT_EQ(form->CoordinatesPanel->text(), QString("(x:0 y:0)"));
  Mouse(QEvent::MouseMove, {-1, 0}, Qt::NoButton);
  EXPECT_EQ(form->CoordinatesPanel->text(), QString());
  for (int i = 0; i < 10; ++i) {
    QWheelEvent w(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ImageView->viewport(), &w);
  }
  EXPECT_EQ(view->Doc().Scale, 39);
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("39%"));
  for (int i = 0; i < 40; ++i) {
    QWheelEvent w(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ImageView->viewport(), &w);
  }
  EXPECT_EQ(view->Doc().Scale, 20);
}

// A background with transparency shows the view's checkerboard: squares of
// 8 view pixels, grey B0B0B0 at the image's top-left and where (dx div 8 +
// dy div 8) is even, white elsewhere, the same size at every zoom. Layers
// over it blend with the square they cover. An opaque background shows none.
TEST_F(ViewFormTest, TransparentBackgroundShowsTheViewsCheckerboard) {
  TDocument& d = view->Doc();
  d.Background.Clear(0);
  d.Background.DrawMode = dmBlend;
  TBitmapLayerPlus* l = d.NewBitmapLayer(20, 20);
  l->Bitmap.Clear(0xFFFF0000u);
  l->Bitmap.MasterAlpha = 128;
  l->Location = TFloatRect{40, 30, 60, 50};
  view->SetSelection(nullptr);
  const QRgb grey = 0xFFB0B0B0u, white = 0xFFFFFFFFu;
  for (int zoom : {100, 200, 50}) {
    SCOPED_TRACE(zoom);
    view->SetScale(zoom);
    view->ViewDraw();
    const QImage shot = view->ImageView->viewport()->grab().toImage();
    const QPoint o = view->ImageView->ImageOrigin();
    ASSERT_GE(o.x(), 0);
    auto at = [&](int dx, int dy) { return shot.pixel(o.x() + dx, o.y() + dy); };
    EXPECT_EQ(at(0, 0), grey);
    EXPECT_EQ(at(7, 7), grey);
    EXPECT_EQ(at(8, 8), grey);
    EXPECT_EQ(at(16, 0), grey);
    EXPECT_EQ(at(8, 0), white);
    EXPECT_EQ(at(0, 8), white);
    EXPECT_EQ(at(15, 7), white);
    EXPECT_EQ(at(7, 15), white);
    if (zoom < 100) continue;
    // The half-transparent red layer over two neighbouring squares: half red
    // over grey (128 + 176 x 127 / 255, 176 x 127 / 255) and over white.
    const QPoint in = view->ImageView->ImageToView(50, 40).toPoint();
    const int sx = (in.x() - o.x()) / 8 * 8 + o.x() + 3, sy = (in.y() - o.y()) / 8 * 8 + o.y() + 3;
    const bool greyFirst = ((sx - o.x()) / 8 + (sy - o.y()) / 8) % 2 == 0;
    const QRgb onGrey = shot.pixel(greyFirst ? sx : sx + 8, sy), onWhite = shot.pixel(greyFirst ? sx + 8 : sx, sy);
    EXPECT_NEAR(qRed(onGrey), 216, 1);
    EXPECT_NEAR(qGreen(onGrey), 88, 1);
    EXPECT_NEAR(qBlue(onGrey), 88, 1);
    EXPECT_EQ(qRed(onWhite), 255);
    EXPECT_NEAR(qGreen(onWhite), 127, 1);
  }
  d.Background.Clear(0xFF204060u);
  d.Background.DrawMode = dmOpaque;
  view->SetScale(100);
  view->ViewDraw();
  const QImage shot = view->ImageView->viewport()->grab().toImage();
  const QPoint o = view->ImageView->ImageOrigin();
  EXPECT_EQ(shot.pixel(o.x(), o.y()), 0xFF204060u);
  EXPECT_EQ(shot.pixel(o.x() + 8, o.y()), 0xFF204060u);
}

// The view's pixels that differ from its picture of a document whose
// background has transparency drawn here as the view drew it when it held
// both pictures whole: the picture built over the checkerboard's white into
// the image's place (or tiles), then the one built over its grey through
// the grey squares.
int UnlikeTheCheckerboard(TView& v, bool tiled) {
  TBitmap32 grey, white;
  v.Doc().PaintOver(grey, kCheckerGrey, 1.0);
  v.Doc().PaintOver(white, kCheckerWhite, 1.0);
  const QImage shot = v.ImageView->viewport()->grab().toImage();
  // The same drawn here: each picture into the image's place (or
  // tiles), white everywhere, then grey through the grey squares.
  const QRect image = v.ImageView->ImageRect();
  const QRect area = tiled ? shot.rect() : image & shot.rect();
  std::vector<QRect> targets;
  if (tiled) {
    for (int y = 0; y < shot.height(); y += image.height())
      for (int x = 0; x < shot.width(); x += image.width()) targets.emplace_back(QPoint(x, y), image.size());
  } else {
    targets.push_back(image);
  }
  QImage expected(shot.size(), shot.format());
  expected.fill(Qt::black);
  QPainter p(&expected);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const QRect& t : targets) p.drawImage(t, AsQImage(white));
  QImage greySquares(area.size(), QImage::Format_ARGB32_Premultiplied);
  greySquares.fill(Qt::transparent);
  QPainter g(&greySquares);
  g.setRenderHint(QPainter::SmoothPixmapTransform, true);
  g.translate(-area.topLeft());
  for (const QRect& t : targets) g.drawImage(t, AsQImage(grey));
  g.resetTransform();
  const QPoint origin = tiled ? QPoint(0, 0) : QPoint(std::max(0, image.x()), std::max(0, image.y()));
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const QPoint at = area.topLeft() + QPoint(x, y) - origin;
      if ((at.x() / kCheckerSquare + at.y() / kCheckerSquare) % 2 != 0) greySquares.setPixel(x, y, 0);
    }
  g.end();
  p.drawImage(area.topLeft(), greySquares);
  p.end();
  int differ = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) differ += shot.pixel(x, y) != expected.pixel(x, y);
  return differ;
}

// What the view shows of a background with transparency is the picture
// built over the checkerboard's grey in its grey squares and the one built
// over its white in the white squares, each drawn as the zoom draws it,
// whether the two differ in every row, in a few or in none; tiled too.
TEST_F(ViewFormTest, TheCheckerboardShowsThePictureBuiltOverEachSquaresColour) {
  TView* tall = form->CreateNewImage(300, 400, 0xFF808080u);
  TDocument& d = tall->Doc();
  d.Background.Clear(0);
  d.Background.DrawMode = dmBlend;
  TBitmapLayerPlus* cover = d.NewBitmapLayer(300, 400);
  test::FillNoise(cover->Bitmap, 7);
  const auto opaqueExcept = [&](int top, int bottom) {
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 300; ++x) {
        const TColor32 c = cover->Bitmap.Pixel(x, y);
        cover->Bitmap.SetPixel(x, y, SetAlpha(c, y >= top && y < bottom ? AlphaComponent(c) / 2 : 255));
      }
  };
  tall->SetSelection(nullptr);
  const struct {
    const char* Name;
    int Top, Bottom;  // the rows that let the base show through
  } documents[] = {{"rows from a band's first", 64, 85},
                   {"rows up to a band's last", 100, 128},
                   {"every row", 0, 400},
                   {"no row", 0, 0}};
  for (const auto& doc : documents) {
    opaqueExcept(doc.Top, doc.Bottom);
    for (const bool tiled : {false, true})
      for (const int zoom : {100, 37, 250}) {
        SCOPED_TRACE(testing::Message() << doc.Name << (tiled ? " tiled" : "") << " at " << zoom << " %");
        tall->ImageView->SetTiled(tiled);
        tall->SetScale(zoom);
        tall->ViewDraw();
        EXPECT_EQ(UnlikeTheCheckerboard(*tall, tiled), 0);
      }
  }
  tall->ImageView->SetTiled(false);
}

// A tall picture that lets the base through in every row, shown fitted
// small, tiled, and at 100 % scrolled down bit by bit: the view shows what
// it showed when it held both pictures whole, while it keeps the picture
// over white only on the rows it reads (a quarter of the picture besides).
TEST_F(ViewFormTest, ATallClearPictureShowsAsWhenBothPicturesWereWhole) {
  TView* tall = form->CreateNewImage(240, 3000, 0xFF808080u);
  TDocument& d = tall->Doc();
  test::FillNoise(d.Background, 8);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 240; ++x) d.Background.SetPixel(x, y, SetAlpha(d.Background.Pixel(x, y), 100));
  d.Background.DrawMode = dmOpaque;
  BackgroundToLayer(d);
  tall->SetSelection(nullptr);
  view = tall;
  SizeImageView(QSize(400, 300));
  const TViewComposite& pictures = tall->ImageView->Pictures();
  for (const bool tiled : {false, true})
    for (const int zoom : {3, 8, 13}) {
      SCOPED_TRACE(testing::Message() << (tiled ? "tiled " : "") << "at " << zoom << " %");
      tall->ImageView->SetTiled(tiled);
      tall->SetScale(zoom);
      tall->ViewDraw();
      EXPECT_EQ(UnlikeTheCheckerboard(*tall, tiled), 0);
      EXPECT_LE(pictures.WhiteRowsMade(), 3000 / 2);
    }
  tall->ImageView->SetTiled(false);
  tall->SetScale(100);
  tall->ViewDraw();
  QScrollBar* down = tall->ImageView->verticalScrollBar();
  ASSERT_GT(down->maximum(), 2000);
  for (int at = 0; at <= down->maximum(); at += 377) {
    SCOPED_TRACE(testing::Message() << "scrolled to " << at);
    down->setValue(at);
    EXPECT_EQ(UnlikeTheCheckerboard(*tall, false), 0);
    EXPECT_LE(pictures.WhiteRowsMade(), 300 + 3 + 3000 / 4);
  }
}

TEST_F(ViewFormTest, LayerControlsFollowTheSelection) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(-1, -1);
  l->Bitmap.OnPixelCombine = GetViewBlendCombiner(3);
  l->Bitmap.MasterAlpha = 128;
  view->SetSelection(nullptr);
  view->SetSelection(l);
  EXPECT_EQ(form->BlendComboBox->currentIndex(), 3);
  EXPECT_EQ(form->OpacitySlider->Value(), 50);
  form->OpacitySlider->SetValue(50);
  form->OpacitySliderChange();
  EXPECT_EQ(l->Bitmap.MasterAlpha, 128);  // Round(127.5) is the even 128
  form->BlendComboBox->setCurrentIndex(1);
  form->BlendComboBoxChange();
  EXPECT_EQ(l->Bitmap.OnPixelCombine, GetViewBlendCombiner(1));
}

// Scroll bars come with an image that does not fit with a margin of 20
// pixels each way, both at once, 20 pixels wide, the overview button in the
// corner between them (the navigator's cross). A tiled view has none.
TEST_F(ViewFormTest, ScrollBarsAndTheOverviewButtonFollowTheFitRule) {
  struct Case {
    QSize viewSize;
    int zoom;
    bool tiled;
    bool bars;
  } cases[] = {
      {{221, 121}, 100, false, false},  // 200 + 20 < 221 and 100 + 20 < 121
      {{220, 300}, 100, false, true},   // 200 + 20 is not below 220
      {{400, 120}, 100, false, true},
      {{400, 300}, 200, false, true},   // 400 x 200 at 200 %
      {{400, 300}, 200, true, false},
      {{500, 300}, 50, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewSize.width() << "x" << c.viewSize.height() << " " << c.zoom);
    SizeImageView(c.viewSize);
    view->SetScale(c.zoom);
    view->ImageView->SetTiled(c.tiled);
    view->ViewDraw();
    QApplication::processEvents();
    EXPECT_EQ(view->ImageView->horizontalScrollBar()->isVisible(), c.bars);
    EXPECT_EQ(view->ImageView->verticalScrollBar()->isVisible(), c.bars);
    EXPECT_EQ(view->GlobalViewButton->isVisible(), c.bars);
    if (!c.bars) continue;
    EXPECT_EQ(view->ImageView->verticalScrollBar()->width(), 20);
    EXPECT_EQ(view->ImageView->horizontalScrollBar()->height(), 20);
    const QRect g = view->ImageView->geometry();
    EXPECT_EQ(view->GlobalViewButton->geometry(), QRect(g.right() - 19, g.bottom() - 19, 20, 20));
    EXPECT_EQ(view->ImageViewClientWidth(), c.viewSize.width() - 20);
    EXPECT_EQ(view->ImageViewClientHeight(), c.viewSize.height() - 20);
  }
  // It takes clicks once the navigator is given.
  EXPECT_EQ(view->GlobalViewButton->isEnabled(), view->GlobalView() != nullptr);
  const QCursor cross = ScreenCursor(crCross1);
  EXPECT_EQ(view->GlobalViewButton->cursor().pixmap().toImage(), cross.pixmap().toImage());
  EXPECT_EQ(view->GlobalViewButton->cursor().hotSpot(), cross.hotSpot());
  // The button's face: 21 x 21, the cyan square inside its sunken bevel.
  const QImage face = view->GlobalViewButton->Picture();
  ASSERT_EQ(face.size(), QSize(21, 21));
  EXPECT_EQ(face.pixel(6, 6), qRgb(0, 255, 255));
  EXPECT_EQ(face.pixel(13, 13), qRgb(0, 255, 255));
  EXPECT_NE(face.pixel(5, 10), qRgb(0, 255, 255));
  EXPECT_NE(face.pixel(14, 10), qRgb(0, 255, 255));
  // The wheel zooms the view until the image no longer fits: the bars come.
  SizeImageView({300, 200});
  view->SetScale(100);
  ASSERT_FALSE(view->GlobalViewButton->isVisible());
  for (int i = 0; i < 5; ++i) {
    QWheelEvent w(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ImageView->viewport(), &w);
  }
  QApplication::processEvents();
  EXPECT_EQ(view->Doc().Scale, 161);  // 322 x 161 no longer fits 300 x 200
  EXPECT_TRUE(view->GlobalViewButton->isVisible());
}

// Without scroll bars the image lies centred: its corner at max(0, round(W/2
// - sw/2)) with sw the scaled width before rounding (halves to even), and
// the backdrop's sunken bevel just outside the image as drawn, on the
// view's grey.
TEST_F(ViewFormTest, AnImageSmallerThanTheViewIsCentredInsideItsBevel) {
  struct Case {
    int w, h, zoom;
    QSize viewSize;
  } cases[] = {
      {200, 100, 100, {400, 301}},
      {201, 101, 50, {400, 300}},  // sw = 100.5: 200 - 50.25 rounds to 150
      {203, 99, 50, {401, 300}},   // 200.5 - 50.75 = 149.75 rounds to 150
      {199, 99, 50, {401, 300}},   // 200.5 - 49.75 = 150.75 rounds to 151, not (401 - 100) / 2
      {7, 5, 100, {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom);
    view->Doc().Background.SetSize(c.w, c.h);
    view->Doc().Background.Clear(0xFFC03020u);
    SizeImageView(c.viewSize);
    view->SetScale(c.zoom);
    view->ViewDraw();
    QApplication::processEvents();
    ASSERT_FALSE(view->GlobalViewButton->isVisible());
    const double k = c.zoom / 100.0;
    const QPoint o(int(Round(c.viewSize.width() / 2.0 - c.w * k / 2)), int(Round(c.viewSize.height() / 2.0 - c.h * k / 2)));
    EXPECT_EQ(view->ImageView->ImageOrigin(), o);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(o), 0xFFC03020u);
    const int sw = int(Round(c.w * k)), sh = int(Round(c.h * k));
    EXPECT_EQ(shot.pixel(o.x() + sw - 1, o.y() + sh - 1), 0xFFC03020u);
    // The bevel: darker above and left, lighter below and right, than the backdrop.
    EXPECT_LT(qRed(shot.pixel(o.x() - 1, o.y() + 1)), 0xBF);
    EXPECT_LT(qRed(shot.pixel(o.x() + 1, o.y() - 1)), 0xBF);
    EXPECT_GT(qRed(shot.pixel(o.x() + sw, o.y() + 1)), 0xBF);
    EXPECT_GT(qRed(shot.pixel(o.x() + 1, o.y() + sh)), 0xBF);
    EXPECT_EQ(shot.pixel(2, 2), 0xFFBFBFBFu);
  }
  // The dark theme's backdrop.
  ProgramState().DarkThemeActive = true;
  view->ViewDraw();
  EXPECT_EQ(Shot().pixel(2, 2), 0xFF454545u);
}

// Image coordinates of a view point use the document's zoom and round
// halves to even, centred or scrolled.
TEST_F(ViewFormTest, GetMouseConvertsViewPointsToImagePixels) {
  SizeImageView({300, 200});
  view->SetScale(100);
  const QPoint o = view->ImageView->ImageOrigin();
  view->GetMouse(o.x() + 17, o.y() + 3);
  EXPECT_EQ(QPoint(view->MouseImageX, view->MouseImageY), QPoint(17, 3));
  view->GetMouse(o.x() - 1, o.y());
  EXPECT_EQ(view->MouseImageX, -1);
  // 400 %, scrolled by (100, 50): view (2, 2) is image (25.5, 13) -> 26 (even), 13.
  view->SetScale(400);
  view->ImageView->horizontalScrollBar()->setValue(100);
  view->ImageView->verticalScrollBar()->setValue(50);
  ASSERT_EQ(view->ImageView->ImageOrigin(), QPoint(-100, -50));
  view->GetMouse(2, 2);
  EXPECT_EQ(QPoint(view->MouseImageX, view->MouseImageY), QPoint(26, 13));
  view->GetMouse(6, 0);  // 26.5 -> 26, 12.5 -> 12
  EXPECT_EQ(QPoint(view->MouseImageX, view->MouseImageY), QPoint(26, 12));
}

// Drawing a selection shows the main window's second cross and a stippled
// white and black outline; back in select mode the pointer is the arrow.
TEST_F(ViewFormTest, MakeSelectionShowsItsCrossAndAStippledRectangle) {
  SizeImageView({300, 200});
  form->mMakeSelection->trigger();
  Mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton);
  const QCursor shown = view->ImageView->viewport()->cursor();
  const QCursor cross = ScreenCursor(crCross2);
  ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.pixmap().toImage(), cross.pixmap().toImage());
  EXPECT_EQ(shown.hotSpot(), cross.hotSpot());

  view->Doc().Background.Clear(0xFF406080u);
  view->ViewDraw();
  Mouse(QEvent::MouseButtonPress, {20, 10});
  Mouse(QEvent::MouseMove, {80, 60}, Qt::LeftButton);
  const QImage shot = Shot();
  const QPoint a = view->ImageView->ImageToView(20, 10).toPoint();
  // Along the top edge from the press point the pattern runs 0.13 of an
  // entry a pixel, blending from one entry into the next: white, black
  // about eight pixels on, white again after fifteen.
  EXPECT_EQ(shot.pixel(a), 0xFFFFFFFFu);
  EXPECT_EQ(qRed(shot.pixel(a + QPoint(4, 0))), qGreen(shot.pixel(a + QPoint(4, 0))));
  EXPECT_NEAR(qRed(shot.pixel(a + QPoint(4, 0))), 122, 2);  // 255 x (1 - 0.52)
  EXPECT_LT(qRed(shot.pixel(a + QPoint(8, 0))), 16);
  EXPECT_GT(qRed(shot.pixel(a + QPoint(15, 0))), 235);
  EXPECT_EQ(shot.pixel(a + QPoint(3, 1)), 0xFF406080u);  // inside: the image
  Mouse(QEvent::MouseButtonRelease, {80, 60}, Qt::NoButton);
  EXPECT_EQ(view->MakeSelectLayer, nullptr);
  EXPECT_EQ(view->ImageView->MakeSelectLayer, nullptr);
  Mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton);
  EXPECT_EQ(view->ImageView->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A layer's vertices are its bounds in view pixels, right and bottom ones a
// pixel inside; the selection layer gets them when it is made, and a
// dragged layer's vertices move with it.
TEST_F(ViewFormTest, VerticesFollowTheLayerInViewPixels) {
  SizeImageView({500, 300});
  TDocument& d = view->Doc();
  form->mMakeSelection->trigger();
  Drag({20, 10}, {80, 60});
  ASSERT_NE(d.Selector, -1);
  const QPoint o = view->ImageView->ImageOrigin();
  auto* sel = dynamic_cast<TBitmapLayerPlus*>(d.Layer(d.Selector));
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->Vertices, (TVertices{TPoint{o.x() + 20, o.y() + 10}, TPoint{o.x() + 79, o.y() + 10},
                                      TPoint{o.x() + 79, o.y() + 59}, TPoint{o.x() + 20, o.y() + 59}}));
  d.Selector = -1;
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    view->SetScale(zoom);
    TBitmapLayerPlus* l = d.NewBitmapLayer(40, 30);
    l->Location = TFloatRect{10, 10, 50, 40};
    view->SetSelection(l);
    view->InitVertices(l);
    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseMove, {25, 23}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {32, 27}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {32, 27}, Qt::NoButton);
    ASSERT_EQ(l->Location, (TFloatRect{22, 17, 62, 47}));
    TBitmapLayerPlus moved;
    moved.Location = l->Location;
    view->InitVertices(&moved);
    EXPECT_EQ(l->Vertices, moved.Vertices);
    // Moving the pointer afterwards leaves them alone.
    Mouse(QEvent::MouseMove, {90, 80}, Qt::NoButton);
    EXPECT_EQ(l->Vertices, moved.Vertices);
  }
}

// Closing a picture-exchange document moves its exchange file's write time
// to now once the host has its answer, Apply or not (the launcher ends the
// round trip on that); a refused close, or an exchange stream, leaves it.
TEST_F(ViewFormTest, ClosingAPictureExchangeTouchesItsFile) {
  namespace fs = std::filesystem;
  struct Case {
    bool picture;  // a picture exchange, else an exchange stream
    QMessageBox::StandardButton answer;
    bool closes, touched;
  } cases[] = {
      {true, QMessageBox::Yes, true, true},
      {true, QMessageBox::No, true, true},
      {true, QMessageBox::Cancel, false, false},
      {false, QMessageBox::Yes, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " " << c.answer);
    TView* v = form->CreateNewImage(20, 10, 0xFF808080u);
    const fs::path file = dir.Path / "temp.qtxx2";
    test::WriteBytes(file, "picture");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(file, old);
    TDocument& d = v->Doc();
    d.HostFileName = file.string();
    (c.picture ? d.FromHost2 : d.FromHost) = true;
    if (!c.picture) d.AddLayer(std::make_unique<TMaskLayer>());
    if (!c.picture) d.SetMaskLayer(dynamic_cast<TMaskLayer*>(d.Layer(d.LayerCount() - 1)));
    std::vector<bool> answers;
    v->OnHostAnswer = [&](TView&, bool apply) {
      answers.push_back(apply);
      return true;  // answered without touching the file
    };
    SetMessageHandlers([&](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
      return c.answer;
    }, [](QWidget*, const QString&, QMessageBox::Icon) {});
    const bool closed = form->CloseView(v);
    QApplication::processEvents();
    EXPECT_EQ(closed, c.closes);
    if (c.answer != QMessageBox::Cancel) {
      EXPECT_EQ(answers, std::vector<bool>{c.answer == QMessageBox::Yes});
    }
    const auto when = fs::last_write_time(file);
    EXPECT_EQ(when > old + std::chrono::hours(1), c.touched);
    if (!closed) {
      d.FromHost = d.FromHost2 = false;
      form->CloseView(v);
    }
  }
}

// The overview button lies in the corner where the scroll bars meet, right
// of the picture's area and below it, as the window is maximized, restored
// and resized: it never stays behind where the corner was.
TEST_F(ViewFormTest, TheOverviewButtonFollowsTheCornerOfTheScrollBars) {
  auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_NE(sub, nullptr);
  // At 800 % the picture needs its scroll bars at every size below.
  SizeImageView({150, 90});
  view->SetScale(800);
  view->ViewDraw();
  QApplication::processEvents();
  const auto inTheCorner = [this] {
    const QWidget* pictureArea = view->ImageView->viewport();
    const QPoint corner = pictureArea->mapTo(view->PanelView, QPoint(pictureArea->width(), pictureArea->height()));
    const QRect button = view->GlobalViewButton->geometry();
    return view->GlobalViewButton->isVisible() && button.topLeft() == corner &&
           view->ImageView->geometry().contains(button);
  };
  EXPECT_TRUE(inTheCorner());
  for (const auto& step : std::vector<std::function<void()>>{[sub] { sub->showMaximized(); },
                                                             [sub] { sub->showNormal(); },
                                                             [sub] { sub->resize(sub->size() + QSize(37, 23)); }}) {
    step();
    EXPECT_TRUE(test::WaitFor(inTheCorner));
  }
}

// A window first laid out maximized keeps the work area; restored, its
// client area is the image's size and 25 pixels each way.
TEST_F(ViewFormTest, AWindowMaximizedBeforeItWasFittedFitsWhenRestored) {
  auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->resize(500, 400);
  QApplication::processEvents();
  view->InitSize = false;
  sub->showMaximized();
  QApplication::processEvents();
  EXPECT_TRUE(view->InitSize);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_GT(view->width(), 400);
  sub->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(view->size(), QSize(225, 125));
  // Once fitted, later restores keep the size the user gives.
  sub->resize(400, 300);
  sub->showMaximized();
  QApplication::processEvents();
  sub->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(sub->size(), QSize(400, 300));
}

}  // namespace
}  // namespace qtx
