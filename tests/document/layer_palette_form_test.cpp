/*
 * Drives the layer palette window with mouse presses, button actions and dialogs, and compares its
 * rows with the layers of a real document. The fixture builds a view with three layers and hands
 * it to the palette; a click then travels from a row's child widget through the palette to the
 * document's selection, visibility or layer order. Row numbers start at 0 for the background and
 * grow upward, so layer index i belongs to row i + 1. The dock tests use a main window of their
 * own instead of the fixture.
 */
#include "document/forms/layer_palette_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include "document/forms/view_form.h"
#include "form_waits.h"
#include "services/forms/message_box.h"
#include "test_support.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

// Sends one left press to the middle of the widget, without a release, so the palette has to act
// on the press alone. sendEvent returns once the event is handled, so the tests can check the
// outcome on the next line.
void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Member order matters: the view needs the directory, and the palette, declared after the view, is
// destroyed before the view it shows.
class LayerPaletteFormTest : public ::testing::Test {
 protected:
  LayerPaletteFormTest() : view(dir.Path) {
    TDocument& d = view.Doc();
    d.Background.SetSize(120, 80);
    d.Background.Clear(Color32(40, 120, 40));
    d.ImageWidth = 120;
    d.ImageHeight = 80;
    // Layers are added from the bottom up: Sky gets index 0 and row 1, Clouds row 2, Text row 3.
    // The row numbers in the tests rest on this order.
    sky = d.NewBitmapLayer(-1, -1);
    sky->LayerName = "Sky";
    sky->Bitmap.FillRectS(0, 0, 120, 40, Color32(60, 120, 230));
    clouds = d.NewBitmapLayer(-1, -1);
    clouds->LayerName = "Clouds";
    clouds->Bitmap.FillRectS(10, 10, 70, 30, Color32(255, 255, 255, 200));
    text = d.NewBitmapLayer(-1, -1);
    text->LayerName = "Text";
    text->Bitmap.FillRectS(30, 50, 90, 70, clRed32);
    palette.SetDocument(&view);
    palette.show();
  }
  // The handlers set by Answer capture `this`, so they are taken out before the fixture goes; a
  // message box in a later test would otherwise call into a dead object.
  ~LayerPaletteFormTest() override { SetMessageHandlers({}, {}); }

  // Lists the names from the top row down, the reverse of LayerNames, and covers just the rows
  // that have a widget.
  std::vector<QString> PanelNames() const {
    std::vector<QString> names;
    for (TLayerPanel* p : palette.Panels()) names.push_back(p->LayerName());
    return names;
  }
  // Lists the names from the bottom layer up, without the background. The static_cast needs
  // TBitmapLayerPlus layers, which holds while the tests add them through NewBitmapLayer.
  std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    for (int i = 0; i < view.Doc().LayerCount(); ++i)
      names.push_back(static_cast<TBitmapLayerPlus*>(view.Doc().Layer(i))->LayerName);
    return names;
  }
  // Answers every question box with `answer` and keeps the texts asked.
  void Answer(QMessageBox::StandardButton answer) {
    SetMessageHandlers(
        [this, answer](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          asked.push_back(text);
          return answer;
        },
        {});
  }

  test::TTempDir dir;
  TView view;
  TBitmapLayerPlus* sky = nullptr;
  TBitmapLayerPlus* clouds = nullptr;
  TBitmapLayerPlus* text = nullptr;
  TLayerPaletteForm palette;
  std::vector<QString> asked;
};

TEST_F(LayerPaletteFormTest, ShowsOneRowPerLayerTopFirst) {
  EXPECT_TRUE(palette.FlagFocused());
  EXPECT_EQ(PanelNames(), (std::vector<QString>{"Text", "Clouds", "Sky", "Background"}));
  EXPECT_TRUE(palette.PanelOfRow(3)->IsSelected());  // the last new layer is selected
  EXPECT_FALSE(palette.PanelOfRow(0)->IsSelected());
  // isVisibleTo asks whether the mark would show if its row did, so the result does not depend on
  // the window being on screen.
  EXPECT_TRUE(palette.PanelOfRow(3)->FStageImage->isVisibleTo(palette.PanelOfRow(3)));
  EXPECT_FALSE(palette.PanelOfRow(0)->FStageImage->isVisibleTo(palette.PanelOfRow(0)));
  // 120 x 80 fits into 32 x 21 (80 / 3.75 = 21.3).
  const QImage& thumb = palette.PanelOfRow(0)->ThumbnailImage();
  EXPECT_EQ(thumb.size(), QSize(32, 21));
  EXPECT_EQ(thumb.pixel(5, 5), QColor(40, 120, 40).rgb());
  // Centred in its 40 x 38 holder: 40 div 2 - 32 div 2 - 1, 38 div 2 - 21 div 2 - 1.
  EXPECT_EQ(palette.PanelOfRow(0)->FLayerImage->geometry(), QRect(3, 8, 32, 21));
}

TEST_F(LayerPaletteFormTest, RowClickSelectsTheLayer) {
  int changed = 0;
  palette.OnDocumentChanged = [&](TView& v) {
    EXPECT_EQ(&v, &view);
    ++changed;
  };
  Click(palette.PanelOfRow(1)->FLayerNameLabel);
  EXPECT_EQ(view.Doc().Selection(), sky);
  EXPECT_TRUE(palette.PanelOfRow(1)->IsSelected());
  EXPECT_FALSE(palette.PanelOfRow(3)->IsSelected());
  EXPECT_EQ(changed, 1);
  Click(palette.PanelOfRow(0));  // the row itself
  EXPECT_EQ(view.Doc().Selection(), nullptr);
  Click(palette.PanelOfRow(2)->FLayerImage);  // the thumbnail
  EXPECT_EQ(view.Doc().Selection(), clouds);
  EXPECT_EQ(changed, 3);
}

TEST_F(LayerPaletteFormTest, EyeHidesTheLayerAndRepaintsTheView) {
  // The composite is drawn once here. After the click the test does not draw again, so the green
  // read at (60, 60) has to come from a repaint that the click set off.
  view.ViewDraw();
  const TColor32 before = view.ImageView->Composite().Pixel(60, 60);
  EXPECT_EQ(before, clRed32);
  Click(palette.PanelOfRow(3)->FEyeImage);
  EXPECT_FALSE(text->Visible);
  EXPECT_FALSE(palette.PanelOfRow(3)->IsLayerVisible());
  EXPECT_EQ(view.ImageView->Composite().Pixel(60, 60), Color32(40, 120, 40));
  Click(palette.PanelOfRow(0)->FEyeHolder);  // the background stays
  EXPECT_TRUE(palette.PanelOfRow(0)->IsLayerVisible());
  Click(palette.PanelOfRow(3)->FEyeHolder);
  EXPECT_TRUE(text->Visible);
}

TEST_F(LayerPaletteFormTest, NewLayerButtonAddsATransparentLayerAboveTheSelectedRow) {
  Click(palette.PanelOfRow(1)->FLayerNameLabel);  // Sky
  int made = 0;
  palette.OnNewBitmapLayer = [&](TView& v) {
    ++made;
    return v.Doc().NewBitmapLayer(-1, -1);
  };
  palette.tlbtnNewLayer->trigger();
  EXPECT_EQ(made, 1);
  ASSERT_EQ(view.Doc().LayerCount(), 4);
  // Sky has index 0, so the layer directly above it gets index 1 and shows in row 2.
  TBitmapLayer* added = view.Doc().Layer(1);
  EXPECT_EQ(view.Doc().Selection(), added);
  EXPECT_EQ(added->Bitmap.Pixel(60, 40), 0u);
  EXPECT_EQ(palette.Panels().size(), 5u);
  EXPECT_TRUE(palette.PanelOfRow(2)->IsSelected());
  EXPECT_EQ(palette.PanelOfRow(2)->LayerName(), "Layer 4");
}

TEST_F(LayerPaletteFormTest, DeleteButtonAsksAndRemovesTheLayer) {
  Click(palette.PanelOfRow(2)->FLayerNameLabel);  // Clouds
  Answer(QMessageBox::Cancel);
  palette.tlbtnDeleteLayer->trigger();
  EXPECT_EQ(asked, (std::vector<QString>{"Delete the Layer \"Clouds\" ?"}));
  EXPECT_EQ(view.Doc().LayerCount(), 3);
  EXPECT_EQ(palette.Panels().size(), 4u);

  Answer(QMessageBox::Ok);
  int deleted = 0;
  palette.OnDeleteLayer = [&](TView& v) {
    ++deleted;
    // The callback finds the layer through the selection, so Clouds must still be selected when
    // the palette calls it.
    v.Doc().DeleteLayer(v.Doc().IndexOf(v.Doc().Selection()));
  };
  palette.tlbtnDeleteLayer->trigger();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Sky", "Text"}));
  EXPECT_EQ(PanelNames(), (std::vector<QString>{"Text", "Sky", "Background"}));
  EXPECT_TRUE(palette.PanelOfRow(0)->IsSelected());  // rebuilt without a selection
  view.Doc().UndoRedo().Undo();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Sky", "Clouds", "Text"}));
}

// `button` is a pointer to member, applied to the fixture's palette in the loop; `layers` lists
// the expected order from the bottom up.
struct ArrangeButtonCase {
  int clickRow;
  QAction* TLayerPaletteForm::*button;
  std::vector<std::string> layers;
  int selectedRow;
};

TEST_F(LayerPaletteFormTest, ArrangeButtons) {
  // The cases share one palette and each starts from the result of the one before: Sky goes from
  // row 1 to 3, back to 1, forward to 2 and back to 1. Reordering them changes what the later ones
  // must expect.
  const ArrangeButtonCase cases[] = {
      {1, &TLayerPaletteForm::tlbtnBringToFront, {"Clouds", "Text", "Sky"}, 3},
      {3, &TLayerPaletteForm::tlbtnSendToBack, {"Sky", "Clouds", "Text"}, 1},  // back to the start
      {1, &TLayerPaletteForm::tlbtnBringForward, {"Clouds", "Sky", "Text"}, 2},
      {2, &TLayerPaletteForm::tlbtnSendBackward, {"Sky", "Clouds", "Text"}, 1},
  };
  for (const ArrangeButtonCase& c : cases) {
    Click(palette.PanelOfRow(c.clickRow)->FLayerNameLabel);
    (palette.*c.button)->trigger();
    EXPECT_EQ(LayerNames(), c.layers);
    ASSERT_EQ(palette.Panels().size(), 4u);
    EXPECT_TRUE(palette.PanelOfRow(c.selectedRow)->IsSelected());
    for (int r = 1; r < 4; ++r)
      EXPECT_EQ(palette.PanelOfRow(r)->LayerName().toStdString(), c.layers[size_t(r - 1)]) << r;
  }
}

TEST_F(LayerPaletteFormTest, ButtonsWaitWhileASelectionIsPending) {
  TBitmapLayerPlus* sel = view.Doc().NewBitmapLayer(0, 0);
  // Entering the new layer in Selector makes it a pending selection. Clouds is selected next so
  // that the buttons would have a layer to act on, which leaves the pending selection as the thing
  // that holds them back.
  view.Doc().Selector = view.Doc().IndexOf(sel);
  view.Doc().SetSelection(clouds);
  palette.InitLayerPalette(false);
  // Ok is prepared although no question is expected: if the delete button did ask, `asked` would
  // show it and the layer could go.
  Answer(QMessageBox::Ok);
  palette.tlbtnNewLayer->trigger();
  palette.tlbtnDeleteLayer->trigger();
  palette.tlbtnBringToFront->trigger();
  EXPECT_EQ(view.Doc().LayerCount(), 4);
  EXPECT_EQ(LayerNames()[1], "Clouds");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(PanelNames(), (std::vector<QString>{"Text", "Clouds", "Sky", "Background"}));
}

TEST_F(LayerPaletteFormTest, RenameThroughTheNameDialog) {
  QString shown;
  // Runs the whole dialog once: AnswerModal triggers the menu action that opens it, and the second
  // function acts inside it, enters `name` and returns the result to close it with.
  auto type = [&](const QString& name, int result) {
    EXPECT_TRUE(test::AnswerModal([&] { palette.mnLayerName->trigger(); }, [&](QDialog& d) {
      auto& dlg = static_cast<TLayerNameForm&>(d);
      shown = dlg.LayerNameEdit->text();
      EXPECT_EQ(dlg.LayerNameEdit->selectedText(), shown);
      EXPECT_EQ(dlg.windowTitle(), "Change Layer Name");
      dlg.LayerNameEdit->setText(name);
      return result;
    }));
  };
  type("Lettering", QDialog::Accepted);
  EXPECT_EQ(shown, "Text");
  EXPECT_EQ(text->LayerName, "Lettering");
  EXPECT_EQ(palette.PanelOfRow(3)->LayerName(), "Lettering");
  type("", QDialog::Accepted);  // an empty name changes nothing
  EXPECT_EQ(text->LayerName, "Lettering");
  type("Caption", QDialog::Rejected);
  EXPECT_EQ(text->LayerName, "Lettering");
}

TEST_F(LayerPaletteFormTest, NameDialogKeys) {
  TLayerNameForm& dlg = *palette.LayerNameForm();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  dlg.FormKeyDown(&esc);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  dlg.FormKeyDown(&enter);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(LayerPaletteFormTest, RebuildsOnlyWhenAskedOrAnotherDocumentIsActive) {
  // RowsChanged marks a rebuild. With true, the palette keeps its rows while the document is the
  // same; false rebuilds them in any case.
  int rebuilt = 0;
  QObject::connect(&palette, &TLayerPaletteForm::RowsChanged, [&] { ++rebuilt; });
  palette.InitLayerPalette(true);
  EXPECT_EQ(rebuilt, 0);
  palette.InitLayerPalette(false);
  EXPECT_EQ(rebuilt, 1);

  auto* other = new TView(dir.Path);
  other->Doc().Background.SetSize(10, 10);
  palette.GetActiveView = [other] { return other; };
  palette.InitLayerPalette(true);
  EXPECT_EQ(PanelNames(), (std::vector<QString>{"Background"}));
  delete other;  // its rows go with it
  // The earlier callback still holds the deleted pointer, so it is replaced before
  // InitLayerPalette asks for the active view again.
  palette.GetActiveView = [] { return nullptr; };
  EXPECT_TRUE(palette.Panels().empty());
  palette.InitLayerPalette(true);
  EXPECT_TRUE(palette.Panels().empty());
}

// A document of hundreds of layers gets widgets for the rows in view and a
// few beyond, not one per layer; scrolling brings each row's widget, which
// acts on its own row.
TEST_F(LayerPaletteFormTest, ManyLayersGetWidgetsForTheRowsInViewOnly) {
  TDocument& d = view.Doc();
  // The fixture's three layers and these 497 make 500, and the background's row makes 501. Layer
  // "Many i" has index i + 3 and so row i + 4: "Many 496" is in row 500.
  for (int i = 0; i < 497; ++i) d.NewBitmapLayer(4, 4)->LayerName = "Many " + std::to_string(i);
  palette.InitLayerPalette(false);
  const int rows = palette.Model().LayerPanelList()->Count();
  ASSERT_EQ(rows, 501);
  QScrollBar* bar = palette.LayerPaletteScrollBox->verticalScrollBar();
  // The division gives the full rows that fit, and the added 1 a row cut at the edge. `most`
  // allows spare rows above and below, and one more for a view that starts in the middle of a row.
  const int inView = palette.LayerPaletteScrollBox->viewport()->height() / kRowHeight + 1;
  const size_t most = size_t(inView + 2 * TLayerPaletteForm::kSpareRows + 1);
  EXPECT_LE(palette.Panels().size(), most);
  // The selected top row is in view, with its widget.
  ASSERT_NE(palette.PanelOfRow(500), nullptr);
  EXPECT_EQ(palette.PanelOfRow(500)->LayerName(), "Many 496");
  EXPECT_TRUE(palette.PanelOfRow(500)->IsSelected());
  EXPECT_EQ(palette.PanelOfRow(0), nullptr);
  // At the bottom: the background's row and those above it.
  bar->setValue(bar->maximum());
  EXPECT_LE(palette.Panels().size(), most);
  EXPECT_EQ(palette.PanelOfRow(500), nullptr);
  ASSERT_NE(palette.PanelOfRow(0), nullptr);
  EXPECT_EQ(palette.PanelOfRow(0)->LayerName(), "Background");
  EXPECT_EQ(palette.PanelOfRow(2)->LayerName(), "Clouds");
  // Rows are placed from the top down while their numbers grow upward: of 501 rows, row 2 has 498
  // above it.
  EXPECT_EQ(palette.PanelOfRow(2)->geometry().top(), (rows - 1 - 2) * kRowHeight);
  Click(palette.PanelOfRow(2)->FLayerNameLabel);
  EXPECT_EQ(d.Selection(), clouds);
  EXPECT_TRUE(palette.PanelOfRow(2)->IsSelected());
  Click(palette.PanelOfRow(3)->FEyeImage);
  EXPECT_FALSE(text->Visible);
  // Back in the middle: the rows there, each named by its layer.
  bar->setValue(250 * kRowHeight);
  // Row 250 has 500 - 250 = 250 rows above it, so this scroll position puts it at the top of the
  // viewport.
  ASSERT_NE(palette.PanelOfRow(250), nullptr);
  EXPECT_EQ(palette.PanelOfRow(250)->LayerName(), "Many 246");
  EXPECT_EQ(palette.PanelOfRow(3), nullptr);
}

TEST_F(LayerPaletteFormTest, UpdateRefreshesTheSelectedThumbnail) {
  text->Bitmap.Clear(clBlue32);
  EXPECT_NE(palette.PanelOfRow(3)->ThumbnailImage().pixel(0, 0), QColor(0, 0, 255).rgb());
  // Until this call the thumbnail is a copy made earlier, so clearing the layer's bitmap does not
  // reach it.
  palette.UpdateLayerPalette();
  EXPECT_EQ(palette.PanelOfRow(3)->ThumbnailImage().pixel(0, 0), QColor(0, 0, 255).rgb());
}

TEST(LayerPaletteDockTest, DocksFloatsAndRemembersDocking) {
  QMainWindow main;
  main.resize(800, 600);
  auto* palette = new TLayerPaletteForm;
  auto* dock = new TLayerPaletteDock(palette, &main);
  main.show();
  std::vector<int> help;
  dock->OnHelpContext = [&](int h) { help.push_back(h); };
  std::vector<bool> shown;
  palette->OnShowChanged = [&](bool on) { shown.push_back(on); };
  EXPECT_FALSE(dock->PaletteOpen());

  dock->mnLayerPaletteClick();  // not docking: opens floating
  EXPECT_TRUE(dock->PaletteOpen());
  EXPECT_TRUE(dock->isFloating());
  dock->setFloating(false);  // dropped into the dock area
  EXPECT_TRUE(dock->LayerPaletteDocking);
  EXPECT_EQ(main.dockWidgetArea(dock), Qt::LeftDockWidgetArea);

  dock->mnLayerPaletteClick();  // closes: floats, keeps the docking wish
  EXPECT_FALSE(dock->PaletteOpen());
  EXPECT_FALSE(palette->FlagFocused());
  // Closing floats the dock as well, but must not be taken for undocking by hand, which clears
  // LayerPaletteDocking. The flag has to survive for the next click to open the palette docked.
  EXPECT_TRUE(dock->isFloating());
  EXPECT_TRUE(dock->LayerPaletteDocking);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown.front());
  EXPECT_FALSE(shown.back());

  dock->mnLayerPaletteClick();  // opens docked again
  EXPECT_TRUE(dock->PaletteOpen());
  EXPECT_FALSE(dock->isFloating());
  EXPECT_EQ(help.front(), 1043);
}

TEST(LayerPaletteDockTest, UndockingByHandForgetsDocking) {
  QMainWindow main;
  auto* palette = new TLayerPaletteForm;
  auto* dock = new TLayerPaletteDock(palette, &main);
  main.show();
  dock->LayerPaletteDocking = true;
  dock->mnLayerPaletteClick();
  EXPECT_FALSE(dock->isFloating());
  dock->setFloating(true);
  EXPECT_FALSE(dock->LayerPaletteDocking);
}

// What the palette draws: the selected row in the selection colour and the
// others in the button colour, a hidden layer's eye blank and the others'
// eyes drawn, each row's thumbnail showing its own layer. (A picture of it:
// qtx_tool_shots <folder> LayerPalette.)
TEST_F(LayerPaletteFormTest, DrawsTheSelectedRowTheHiddenEyeAndEachThumbnail) {
  Click(palette.PanelOfRow(2)->FEyeImage);  // Clouds hidden
  Click(palette.PanelOfRow(1)->FLayerNameLabel);  // Sky selected
  palette.resize(274, 380);
  ASSERT_TRUE(test::WaitShown(&palette));
  const QImage shot = palette.grab().toImage();
  // Translates a point of a child widget into the palette's coordinates and reads the grabbed
  // picture there; going through QColor gives an opaque value that compares with the other rgb()
  // colours.
  auto at = [&](const QWidget* w, QPoint p) { return QColor(shot.pixel(w->mapTo(&palette, p))).rgb(); };
  const QRgb selected = QColor(RedComponent(kSelectedRowColor), GreenComponent(kSelectedRowColor),
                               BlueComponent(kSelectedRowColor)).rgb();
  const QRgb button = QApplication::palette().color(QPalette::Button).rgb();
  ASSERT_NE(selected, button);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const TLayerPanel* panel = palette.PanelOfRow(row);
    const QRgb back = at(panel->FEyeHolder, QPoint(2, 2));  // inside the holder's frame
    EXPECT_EQ(back, row == 1 ? selected : button);
    int eyePixels = 0;
    const QLabel* eye = panel->FEyeImage;
    for (int y = 0; y < eye->height(); ++y)
      for (int x = 0; x < eye->width(); ++x) eyePixels += at(eye, QPoint(x, y)) != back;
    if (row == 2)
      EXPECT_EQ(eyePixels, 0) << "a hidden layer's eye is blank";
    else
      EXPECT_GT(eyePixels, 10) << "a shown layer's eye is drawn";
  }
  // 120 x 80 shown 32 x 21: the sky fills the top half of its thumbnail, the
  // ground all of the background's, the red block the text's lower middle.
  EXPECT_EQ(at(palette.PanelOfRow(0)->FLayerImage, QPoint(16, 10)), QColor(40, 120, 40).rgb());
  EXPECT_EQ(at(palette.PanelOfRow(1)->FLayerImage, QPoint(16, 4)), QColor(60, 120, 230).rgb());
  // One thumbnail pixel stands for 3.75 picture pixels, so (16, 16) is about (60, 60), in the red
  // block, and (16, 4) in Sky's thumbnail about (60, 15), in the blue half.
  EXPECT_EQ(at(palette.PanelOfRow(3)->FLayerImage, QPoint(16, 16)), QColor(255, 0, 0).rgb());
}

}  // namespace
}  // namespace qtx
