// The texture windows as the running program wires them: the tool palette
// the main window shows, the parameters dialog that the palette opens with
// the main window's host behind it, the variations window it hands over to,
// and what the generator and the variations window ask of the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include "document/forms/color_button.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/forms/view_form.h"
#include "document/text_tool.h"
#include "engine/engine_instance.h"
#include "engine/gradient_string.h"
#include "gallery/forms/filter_gallery_form.h"
#include "progress/progress.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "form_waits.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "palette/organizer.h"
#include "services/forms/help_form.h"
#include "services/forms/hints.h"
#include "services/forms/run_gate.h"
#include "services/language_manager.h"
#include "services/translated_text.h"
#include "tools/forms/grad_edit_form.h"
#include "tools/modal_test_support.h"
#include "test_support.h"
#include "textures/forms/add_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "textures/texture_parameters_model.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"
#include "textures/variations.h"
#include "os/folders.h"

namespace qtx {
namespace {

// Shipped tools of the palette: a numbered family (sliders, colours, "Mix
// Two Textures"), a gradient code and a clipart.
struct TTool {
  const char* Gallery;
  const char* Group;
  const char* Name;
  int32_t Code;
};
constexpr TTool kCopperOvals{"Textures", "Mixable", "Copper Ovals", 301042421};
constexpr TTool kCreamFlow{"Gradients", "Gradient 3", "Cream Flow", 500500501};
constexpr TTool kLeafClipart{"Naturals", "Divers 9", "Leaf", 996900};
// A clipart scatter: "Add..." names the tool after its first clipart.
constexpr TTool kFallingLeaves{"Naturals", "Multiclipart 1", "Falling Leaves", 995850};
// MAP family 40: its Mode tool bar is shown but disabled.
constexpr TTool kGoldenLattice{"Textures", "Mixable", "Golden Lattice", 401042061};
// Draws random numbers: each generation that does not keep its seed shows
// another pattern.
constexpr TTool kGranite{"Naturals", "Material", "Granite", 233016161};

class MainFormTextureWindowsTest : public test::TMainFormFixture {
 protected:
  void SetUp() override {
    TMainFormFixture::SetUp();
    // The preset store and the recipes as the program's start sets them up.
    std::filesystem::create_directories(dir.Path / "user");
    store.SetStore(GetExeFolder() / kPresetStoreFile, dir.Path / "user" / kPresetStoreFile);
    SetPropertiesForm(&store);
    RegisterTextureRecipes();
    RegisterSpecialTextureRecipes();
    // The palette the window shows at start has chosen its tool.
    ASSERT_TRUE(test::WaitFor([] { return ToolPal().isVisible() && ToolPal().FlagInit; }));
  }
  void TearDown() override {
    Variations().close();
    Variations().Model.FlagFocused = false;
    // The palette (one for the whole run) back on its first page.
    ToolPal().SetFilterFocus(kCopperOvals.Gallery, kCopperOvals.Group, kCopperOvals.Name);
    TMainFormFixture::TearDown();
    SetPropertiesForm(nullptr);
  }
  TDocument& NoiseDocument() {
    TView* v = form->CreateNewImage(48, 40, 0xFF000000u);
    v->Doc().Background.AssignPixels(test::NoiseBitmap(48, 40, 7));
    return v->Doc();
  }
  // A tool chosen in the palette.
  void Choose(const TTool& tool) {
    ToolPal().SetFilterFocus(tool.Gallery, tool.Group, tool.Name);
    ASSERT_EQ(TextureState().CurrentTextureCode, tool.Code);
  }
  // The palette's Parameters command on a tool, as the user gives it.
  TParametersForm& OpenParameters(const TTool& tool) {
    Choose(tool);
    ToolPal().Model().PopupParametersClick();
    auto* w = form->findChild<TParametersForm*>();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(test::WaitFor([w] { return w && w->isVisible(); }));
    return *w;
  }
  // The dialog closed, and the main window active again, as after a click on it.
  void CloseParameters(TParametersForm& w) {
    w.btnClose->click();
    form->activateWindow();
    EXPECT_TRUE(test::WaitFor([&w] { return !w.isVisible() && !w.isActiveWindow(); }));
  }
  QAction* MenuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
  QAction* Recolor() { return form->findChild<QAction*>("mnRecolor"); }
  // The program started again: the main window and the palette made anew,
  // on the settings the last close wrote, or on none (a first start).
  // The main window shows inside the screen.
  void StartAgain(bool keepSettings) {
    form.reset();
    delete ToolPalIfMade();  // the palette writes its placement as the program ends
    if (!keepSettings) std::filesystem::remove(DefaultSettingsIniPath());
    form = std::make_unique<TMainFormQTX>();
    form->ShowWelcomeWindow = nullptr;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form->setGeometry(screen.adjusted(20, 20, -60, -20));
    form->show();
    ASSERT_TRUE(test::WaitFor([] { return ToolPal().isVisible() && ToolPal().FlagInit; }));
    ASSERT_TRUE(test::StartedUp(*form));
    ToolPal().UpDateToolPal();
  }
  // The mouse passing over the palette's caption.
  static void HoverCaption(TToolPal& pal) {
    const QPoint at(60, 10);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(pal.Caption->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pal.Caption, &move);
  }
  // A drag of the palette's caption by `by`; `whileHeld` runs before the
  // button is released.
  static void DragCaption(TToolPal& pal, QPoint by, const std::function<void()>& whileHeld = {}) {
    const QPoint grip(60, 10);
    // The mouse moves on the screen from where the caption was pressed.
    const QPoint origin = pal.Caption->mapToGlobal(QPoint(0, 0));
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      const QPoint global = origin + at;
      QMouseEvent e(type, QPointF(pal.Caption->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
      QApplication::sendEvent(pal.Caption, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + by, Qt::NoButton, Qt::LeftButton);
    if (whileHeld) whileHeld();
    send(QEvent::MouseButtonRelease, grip + by, Qt::LeftButton, Qt::NoButton);
  }
  // The screen rectangles of the main window's menu bar and tool bars.
  std::vector<QRect> Bars() const {
    std::vector<QRect> bars;
    QWidget* menu = form->menuBar();
    bars.emplace_back(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    for (QToolBar* bar : form->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->window() == form.get()) bars.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return bars;
  }
  bool CoversABar(const QRect& r) const {
    for (const QRect& bar : Bars())
      if (bar.intersects(r)) return true;
    return false;
  }

  TPropertiesForm store;
};

// The main window's first show brings the palette up, rolled up to its
// caption strip; the strip is drawn whole, the caption filling it.
TEST_F(MainFormTextureWindowsTest, ThePaletteShowsWithTheWindowAsAWholeStrip) {
  TToolPal& pal = ToolPal();
  ASSERT_TRUE(test::WaitFor([&] { return pal.isVisible(); }));
  // Once more as on a fresh start: a palette never shown before.
  form.reset();
  pal.hide();
  if (pal.RolledUp()) pal.RollUp();
  pal.FlagInit = false;
  form = std::make_unique<TMainFormQTX>();
  EXPECT_FALSE(pal.isVisible());
  form->show();
  ASSERT_TRUE(test::WaitFor([&] { return pal.isVisible(); }));
  EXPECT_TRUE(pal.FlagInit);
  EXPECT_TRUE(pal.RolledUp());
  EXPECT_EQ(pal.size(), QSize(246, 32));
  EXPECT_FALSE(pal.PanelTop->isVisible());
  EXPECT_FALSE(pal.Splitter1->isVisible());
  ASSERT_TRUE(pal.Caption->isVisible());
  EXPECT_EQ(pal.Caption->geometry(), pal.rect().adjusted(1, 1, -1, -1));
  const QImage shot = pal.grab().toImage();
  const QRgb caption = pal.Caption->palette().color(QPalette::Window).rgb();
  int covered = 0;
  for (int x = 2; x < shot.width() - 2; ++x)
    if (shot.pixel(x, 3) == caption) ++covered;
  EXPECT_GT(covered, (shot.width() - 4) / 2);
}

// A click on the palette's caption leaves it where it is; a drag moves it
// by the drag.
TEST_F(MainFormTextureWindowsTest, ThePaletteMovesOnlyWhenItsCaptionIsDragged) {
  TToolPal& pal = ToolPal();
  ASSERT_TRUE(test::WaitFor([&] { return pal.isVisible(); }));
  if (pal.RolledUp()) pal.RollUp();
  // Where the drag below keeps it wholly on the screen.
  const QRect screen = pal.screen()->availableGeometry();
  pal.move(screen.left() + 10, screen.top() + 150);
  ASSERT_TRUE(screen.contains(pal.geometry().translated(40, 30)));
  const QPoint at = pal.pos();
  const QPoint grip(60, 10);
  QTest::mouseClick(pal.Caption, Qt::LeftButton, {}, grip);
  EXPECT_EQ(pal.pos(), at);
  auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(pal.Caption->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(pal.Caption, &e);
  };
  const QPoint start = pal.Caption->mapToGlobal(grip);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);  // a tremble is no drag
  EXPECT_EQ(pal.pos(), at);
  send(QEvent::MouseMove, grip + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grip + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(pal.pos(), at + QPoint(40, 30));
  EXPECT_EQ(pal.Caption->mapToGlobal(grip), start + QPoint(40, 30));
  // After the release the mouse moves without taking the palette along.
  send(QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(pal.pos(), at + QPoint(40, 30));
}

// At a first start (nothing stored) the palette, rolled up or open, covers
// no menu title and no tool bar: it sits at the top right of the document
// area, and goes along when the main window moves until the user moves it.
TEST_F(MainFormTextureWindowsTest, AtAFirstStartThePaletteCoversNoMenuOrToolBar) {
  StartAgain(false);
  TToolPal& pal = ToolPal();
  ASSERT_TRUE(pal.RolledUp());
  ASSERT_TRUE(pal.AtHome());
  QWidget* work = form->centralWidget();
  auto area = [work] { return QRect(work->mapToGlobal(QPoint(0, 0)), work->size()); };
  EXPECT_TRUE(test::WaitFor([&] { return !CoversABar(pal.geometry()) && area().contains(pal.geometry()); }))
      << "strip at " << pal.x() << "," << pal.y();
  EXPECT_EQ(pal.geometry().topRight(), area().topRight());
  HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  EXPECT_FALSE(CoversABar(pal.geometry()));
  EXPECT_TRUE(area().contains(pal.geometry()));
  // Open at a size it keeps: whole columns and rows of buttons.
  const QSize open = pal.size();
  EXPECT_EQ(pal.SnappedSize(open), open);
  QApplication::processEvents();
  EXPECT_EQ(pal.size(), open);
  pal.RollUp();
  // The window moves: the palette goes along.
  const QPoint was = pal.pos();
  form->move(form->pos() + QPoint(40, 30));
  EXPECT_TRUE(test::WaitFor([&] { return pal.pos() == was + QPoint(40, 30); }));
  // Moved by the user, it stays where it is put.
  HoverCaption(pal);
  DragCaption(pal, QPoint(-60, 40));
  EXPECT_FALSE(pal.AtHome());
  const QPoint put = pal.pos();
  const QPoint back = form->pos() - QPoint(40, 30);
  form->move(back);
  ASSERT_TRUE(test::WaitFor([&] { return form->pos() == back; }));
  // The move's events, and what a palette at home would queue on them, run.
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  EXPECT_EQ(pal.pos(), put);
}

// Put partly off the screen's corner by the user, the palette rolls up on
// the screen and unrolls wholly on it, at its size.
TEST_F(MainFormTextureWindowsTest, ThePaletteUnrolledByTheScreensCornerIsWhollyOnTheScreen) {
  TToolPal& pal = ToolPal();
  if (pal.RolledUp()) HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  const QSize open = pal.size();
  const QRect screen = pal.screen()->availableGeometry();
  pal.move(screen.right() - open.width() / 2, screen.bottom() - open.height() / 3);
  pal.RollUp();
  ASSERT_TRUE(pal.RolledUp());
  EXPECT_TRUE(screen.contains(pal.geometry()));
  HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  EXPECT_TRUE(test::WaitFor([&] { return screen.contains(pal.geometry()); }))
      << "at " << pal.x() << "," << pal.y() << " " << pal.width() << "x" << pal.height();
  EXPECT_EQ(pal.size(), open);
}

// The window system lets a window be dragged past the screen's edges: the
// open palette dragged past a corner is back wholly on the screen, in that
// corner, once the drag is over, whether the palette moved itself (the drag
// ends as the button is released) or the window system moved it (its report
// of the new place comes at the drag's end).
TEST_F(MainFormTextureWindowsTest, APaletteDraggedPastACornerIsWhollyOnTheScreenOnceTheDragIsOver) {
  TToolPal& pal = ToolPal();
  if (pal.RolledUp()) HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  // Kept open while no window of its own is active.
  pal.SetPinned(true);
  const QRect screen = pal.screen()->availableGeometry();
  const QSize open = pal.size();
  const QPoint past(145, 60);
  const QPoint left(screen.left(), 0), right(screen.right() + 1 - open.width(), 0);
  const QPoint top(0, screen.top()), bottom(0, screen.bottom() + 1 - open.height());
  struct TCorner {
    const char* Name;
    QPoint Corner;  // where the palette lies in that corner
    QPoint Past;    // how far beyond it the user drags it
  } corners[] = {
      {"top left", left + top, -past},
      {"top right", right + top, QPoint(past.x(), -past.y())},
      {"bottom left", left + bottom, QPoint(-past.x(), past.y())},
      {"bottom right", right + bottom, past},
  };
  for (const TCorner& c : corners) {
    for (const bool bySystem : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (bySystem ? ", moved by the window system" : ", dragged by the palette"));
      pal.move(screen.center() - QPoint(open.width() / 2, open.height() / 2));
      const QPoint target = c.Corner + c.Past;
      if (bySystem)
        pal.windowHandle()->setGeometry(QRect(target, open));
      else
        DragCaption(pal, target - pal.pos());
      EXPECT_TRUE(test::WaitFor([&] { return pal.pos() == c.Corner; }))
          << "at " << pal.x() << "," << pal.y() << ", the corner is " << c.Corner.x() << "," << c.Corner.y();
      EXPECT_FALSE(pal.RolledUp());
      EXPECT_EQ(pal.size(), open);
    }
  }
  pal.SetPinned(false);
  pal.RollUp();
}

// At a first start with a maximised document, the strip leaves the
// document's buttons free: in the menu bar, or in the document's own title
// bar while the menu bar is away (a tool window is open).
TEST_F(MainFormTextureWindowsTest, AtAFirstStartThePaletteLeavesAMaximisedDocumentsButtonsFree) {
  StartAgain(false);
  TToolPal& pal = ToolPal();
  ASSERT_TRUE(pal.AtHome());
  TView* v = form->CreateNewImage(300, 200, 0xFF000000u);
  auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->showMaximized();
  // The document's buttons: the title bar's right end (or the menu bar's
  // corner, where they go while the menu bar shows).
  auto buttons = [&] {
    if (QWidget* corner = form->menuBar()->cornerWidget(Qt::TopRightCorner);
        corner && corner->isVisible() && form->menuBar()->isVisible())
      return QRect(corner->mapToGlobal(QPoint(0, 0)), corner->size());
    const int title = v->mapTo(sub, QPoint(0, 0)).y();
    return QRect(sub->mapToGlobal(QPoint(sub->width() - 120, 0)), QSize(120, title));
  };
  for (const bool menuShown : {true, false}) {
    SCOPED_TRACE(menuShown ? "the menu bar shown" : "the menu bar away");
    if (menuShown)
      form->ShowMenu();
    else
      form->HideMenu();
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    ASSERT_TRUE(pal.RolledUp());
    EXPECT_TRUE(test::WaitFor([&] { return !pal.geometry().intersects(buttons()); }))
        << "strip at " << pal.x() << "," << pal.y() << ", buttons at " << buttons().x() << "," << buttons().y() << " "
        << buttons().width() << "x" << buttons().height();
  }
  form->ShowMenu();
}

// Dragged by its caption, the palette stays whole, also when another window
// takes the activation while the button is held (as a window system that
// moves the window does); after the drag it rolls up where it was put, the
// mouse over its caption unrolls it there at the size it rolled up from, and
// the next start brings it back to that place.
TEST_F(MainFormTextureWindowsTest, ADraggedPaletteStaysWholeAndComesBackWhereItWasPut) {
  TToolPal& pal = ToolPal();
  if (pal.RolledUp()) HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  // Put where the dragged palette stays on the screen.
  const QRect screen = pal.screen()->availableGeometry();
  pal.move(screen.left() + 10, screen.top() + 40);
  const QRect open = pal.geometry();
  ASSERT_EQ(pal.SnappedSize(open.size()), open.size());
  const QPoint by(std::min(60, screen.right() - open.right()), 40);
  ASSERT_GT(by.x(), 10);
  QWidget other;
  other.setWindowTitle("Another window");
  other.resize(200, 120);
  DragCaption(pal, by, [&] {
    EXPECT_EQ(pal.pos(), open.topLeft() + by);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::WaitActive(&other));
    QApplication::processEvents();
    // Still the open palette, drawn whole: the caption on top, the tool bar
    // and the page under it.
    EXPECT_FALSE(pal.RolledUp());
    EXPECT_EQ(pal.size(), open.size());
    EXPECT_TRUE(pal.PanelTop->isVisible());
    EXPECT_LE(pal.Caption->geometry().top(), 1);
  });
  // The drag is over and another window is active: the palette rolls up
  // where it was put.
  ASSERT_TRUE(test::WaitFor([&] { return pal.RolledUp(); }));
  const QRect put = open.translated(by);
  EXPECT_EQ(pal.FullGeometry(), put);
  EXPECT_EQ(pal.geometry().right(), put.right());
  HoverCaption(pal);
  ASSERT_FALSE(pal.RolledUp());
  EXPECT_EQ(pal.geometry(), put);
  QApplication::processEvents();
  EXPECT_EQ(pal.geometry(), put);  // no snap to another size afterwards
  pal.RollUp();
  // The next start: there again.
  StartAgain(true);
  EXPECT_FALSE(ToolPal().AtHome());
  EXPECT_EQ(ToolPal().FullGeometry(), put);
}

// The strip unrolls when the mouse moves over its caption, not when a window
// comes up or goes away under a resting mouse.
TEST_F(MainFormTextureWindowsTest, TheStripUnrollsWhenTheMouseMovesOverItsCaption) {
  TToolPal& pal = ToolPal();
  ASSERT_TRUE(test::WaitFor([&] { return pal.isVisible(); }));
  if (!pal.RolledUp()) pal.RollUp();
  ASSERT_TRUE(pal.RolledUp());
  QEnterEvent enter(QPointF(20, 10), QPointF(pal.Caption->mapToGlobal(QPoint(20, 10))), QPointF(20, 10));
  QApplication::sendEvent(pal.Caption, &enter);
  EXPECT_TRUE(pal.RolledUp());
  QMouseEvent move(QEvent::MouseMove, QPointF(22, 10), QPointF(pal.Caption->mapToGlobal(QPoint(22, 10))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(pal.Caption, &move);
  EXPECT_FALSE(pal.RolledUp());
  EXPECT_TRUE(pal.PanelTop->isVisible());
  EXPECT_GT(pal.height(), 32);
  pal.RollUp();
}

// F1 anywhere in the texture parameters dialog shows the dialog's page for
// the code it shows, not the main window's.
TEST_F(MainFormTextureWindowsTest, F1InTheParametersDialogShowsItsPage) {
  NoiseDocument();
  const struct {
    TTool Tool;
    const char* Page;
  } cases[] = {
      {kCopperOvals, "texture-parameters.html"},
      {kCreamFlow, "texture-parameters.html#gradient"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tool.Name);
    TParametersForm& w = OpenParameters(c.Tool);
    QWidget* focus = w.PageControl->currentWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(focus, &f1);
    ASSERT_NE(form->HelpForm(), nullptr);
    EXPECT_EQ(form->HelpForm()->CurrentPage(), c.Page);
    form->HelpForm()->close();
    w.close();
  }
}

// The parameters dialog stays on top: help asked for in it comes above it
// (it belongs to the dialog and stays on top while it is open) and is a
// window of its own again once the dialog has closed.
TEST_F(MainFormTextureWindowsTest, HelpFromTheParametersDialogComesAboveIt) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kCopperOvals);
  w.activateWindow();
  ASSERT_TRUE(test::WaitActive(&w));
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(w.PageControl->currentWidget(), &f1);
  THelpForm* help = form->HelpForm();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(test::WaitShown(help));
  EXPECT_EQ(help->windowHandle()->transientParent(), w.windowHandle());
  EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(test::WaitActive(help));
  w.btnClose->click();
  EXPECT_TRUE(test::WaitFor([help] {
    return help->isVisible() && !help->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           help->windowHandle()->transientParent() == nullptr;
  }));
  help->close();
}

// "Randomize" of the dialog's gradient opens its dialog above the parameters
// dialog, which stays on top: the Randomize dialog belongs to it and stays on
// top as well while it is open, and is given back both once it has closed.
TEST_F(MainFormTextureWindowsTest, TheRandomizeDialogOpensAboveTheParametersDialog) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kCreamFlow);
  ASSERT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_TRUE(w.PopupEdit->isEnabled());
  w.activateWindow();
  ASSERT_TRUE(test::WaitActive(&w));
  QDialog* shown = nullptr;
  ASSERT_TRUE(test::AnswerModal([&] { w.PopupEdit->trigger(); },
                                [&](QDialog& d) {
                                  shown = &d;
                                  EXPECT_EQ(&d, &GradEditForm());
                                  EXPECT_EQ(d.windowHandle()->transientParent(), w.windowHandle());
                                  EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                                  return int(QDialog::Rejected);
                                }));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowHandle()->transientParent(), nullptr);
  EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  w.close();
}

// A box opened while a window of the program stays on top belongs to a
// window that stays on top, and while a dialog is modal, to that dialog:
// the window system raises a window together with what belongs to it, so a
// box can never be left behind the window that stays on top once that is
// raised (as a click on it raises it). A box of the main window's while
// the parameters dialog is the active window; the invalid name refused in
// its Add dialog, whose box the main window shows.
TEST_F(MainFormTextureWindowsTest, ABoxBelongsToTheModalDialogOrTheWindowOnTop) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kFallingLeaves);
  w.activateWindow();
  ASSERT_TRUE(test::WaitActive(&w));
  SetMessageHandlers({}, {});  // real boxes
  QWindow* mainWindow = form->windowHandle();
  QWindow* owner = nullptr;
  bool onTop = false;
  auto seen = [&](QDialog& box) {
    owner = box.windowHandle()->transientParent();
    onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(test::AnswerModal([&] { ShowError(form.get(), "A box of the main window"); }, seen));
  EXPECT_EQ(owner, w.windowHandle());
  EXPECT_TRUE(onTop);

  owner = nullptr;
  QWindow* addWindow = nullptr;
  bool boxShown = false;
  ASSERT_TRUE(test::AnswerModal([&] { w.btnAdd->click(); }, [&](QDialog& d) {
    EXPECT_EQ(&d, &AddForm());
    addWindow = d.windowHandle();
    AddForm().EditName->setText("a|b");
    boxShown = test::AnswerModal([&] { AddForm().btnOK->click(); }, seen);
    return int(QDialog::Rejected);
  }));
  ASSERT_TRUE(boxShown);
  EXPECT_EQ(owner, addWindow);
  EXPECT_TRUE(onTop);
  // A box of the main window's is its own again once it has closed.
  QMessageBox box(QMessageBox::Critical, "x", "y", QMessageBox::Ok, form.get());
  ASSERT_EQ(test::RunModal(box, [&] { box.accept(); }), int(QDialog::Accepted));
  EXPECT_EQ(box.windowHandle()->transientParent(), mainWindow);
  EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  w.close();
}

// "Add..." twice in the parameters dialog: the palette selects the first
// tool written, and the second Add still writes the texture the dialog
// shows, made from the same built-in code.
TEST_F(MainFormTextureWindowsTest, AddTwiceWritesTwoToolsOfTheTextureShown) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kFallingLeaves);
  const std::filesystem::path group = PersonalDataFolder() / "My Tools" / kToolDefaultCategory / kToolDefaultGroup;
  std::vector<std::string> tags;
  for (const char* name : {"ToolA", "ToolB"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::AnswerModal([&] { w.btnAdd->click(); }, [&](QDialog&) {
      AddForm().EditName->setText(name);
      AddForm().btnOK->click();
      return AddForm().result();
    }));
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    const std::filesystem::path file = group / (std::string(name) + ".qvx");
    ASSERT_TRUE(std::filesystem::exists(file));
    std::vector<std::string> lines;
    ReadToolFileText(file, lines);
    for (const std::string& line : lines)
      if (line.starts_with("Tag=")) tags.push_back(line);
  }
  // The dialog's working code of the clipart scatter (its preset the
  // working section), in both.
  EXPECT_EQ(tags, std::vector<std::string>(2, "Tag=995000"));
  // The palette shows the first tool written as its current one.
  EXPECT_GE(std::abs(int64_t(TextureState().CurrentTextureCode)), kUserTextureBase);
  w.close();
}

// While the dialog is open the variations window and "&Colors Change" are
// off; closing gives them back.
TEST_F(MainFormTextureWindowsTest, TheParametersDialogHoldsTheVariationsWindowAndRecolor) {
  NoiseDocument();
  ASSERT_NE(Recolor(), nullptr);
  TParametersForm& w = OpenParameters(kCopperOvals);
  EXPECT_FALSE(Recolor()->isEnabled());
  EXPECT_FALSE(Variations().isEnabled());
  w.btnClose->click();
  EXPECT_TRUE(Recolor()->isEnabled());
  EXPECT_TRUE(Variations().isEnabled());
}

// "&Variation" closes the dialog and opens the variations window around the
// dialog's texture, its tiles drawn and the centre tile chosen. The centre is
// the texture as the dialog showed it, edits and random pattern included,
// pixel for pixel: the palette, which takes its own tool back while neither
// window is open, does not change the code handed over, and a texture that
// draws random numbers keeps the dialog's seed (the tiles around it draw
// their own).
TEST_F(MainFormTextureWindowsTest, VariationOpensTheVariationsWindowAroundTheDialogsTexture) {
  NoiseDocument();
  const struct {
    TTool Tool;
    bool NewPattern;  // the dialog's "Random" first
  } cases[] = {
      {kCopperOvals, false},  // draws no random numbers
      {kGranite, false},
      {kGranite, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Tool.Name) + (c.NewPattern ? ", a new pattern" : ""));
    TParametersForm& w = OpenParameters(c.Tool);
    if (c.NewPattern) w.Preview->click();
    // An edit: the two first colours exchanged.
    const TBitmap32 before = w.Model().Preview;
    w.Swap->click();
    const TBitmap32 shown = w.Model().Preview;
    ASSERT_FALSE(test::SamePixels(shown, before));
    w.Variation->click();
    EXPECT_FALSE(w.isVisible());
    TVariations& v = Variations();
    ASSERT_TRUE(v.isVisible());
    EXPECT_TRUE(v.isEnabled());
    EXPECT_TRUE(v.Model.FlagFocused);
    EXPECT_TRUE(v.PanelImage->isVisible());
    const int32_t centre = v.Model.Tag(9);
    ASSERT_NE(centre, kNoVariationCode);
    EXPECT_EQ(v.Model.SelectedVariation, centre);
    EXPECT_EQ(std::abs(centre) / 1000 % 1000, c.Tool.Code / 1000 % 1000);  // the dialog's family
    EXPECT_TRUE(test::SamePixels(v.Model.Tile(9), shown)) << "the centre is not the dialog's texture";
    for (int k = 1; k <= 9; ++k) {
      SCOPED_TRACE(k);
      const TBitmap32& tile = v.Model.Tile(k);
      ASSERT_EQ(tile.Width(), 96);
      ASSERT_EQ(tile.Height(), 96);
      const TColor32* bits = tile.Bits();
      EXPECT_FALSE(std::all_of(bits, bits + 96 * 96, [&](TColor32 c) { return c == bits[0]; })) << "an empty tile";
    }
    v.btnClose->click();
    ASSERT_TRUE(test::WaitFor([&v] { return !v.isVisible(); }));
  }
}

// A tile carries its own records: "Variation" makes the dialog's edited
// records the centre's ("9" and "MAP9"), and the dialog opened on a tile
// loads the tile's. Its sliders are offsets from the records it loaded, as
// on any tool: they read 0 % on a tile, the preview is the tile, and
// Generate draws that texture, as the variations window's Generate of the
// tile does. Copper Ovals' "Vertical deformation" (MAP slider 1) set to 81 %,
// then Variation, then Parameters on the centre.
TEST_F(MainFormTextureWindowsTest, TheDialogOpenedOnATileStartsFromTheTilesOwnRecords) {
  TDocument& doc = NoiseDocument();
  TParametersForm& w = OpenParameters(kCopperOvals);
  const double presetDeformation = ParametersForm().LoadedSettingMAP.P1;
  ASSERT_NE(presetDeformation, 0.0);
  TSlider* deformation = w.SliderMAP[0];
  QLabel* caption = w.Labels[9];
  ASSERT_TRUE(caption->text().startsWith("Vertical deformation")) << caption->text().toStdString();
  const TBitmap32 preset = w.Model().Preview;
  deformation->SetValue(81);
  emit deformation->OnChange(deformation);
  emit deformation->OnChanged(deformation);
  EXPECT_TRUE(caption->text().endsWith(": 81 %")) << caption->text().toStdString();
  const TBitmap32 edited = w.Model().Preview;
  ASSERT_FALSE(test::SamePixels(edited, preset));

  w.Variation->click();
  TVariations& v = Variations();
  ASSERT_TRUE(test::WaitFor([&v] { return v.isVisible() && v.Model.Tag(9) != kNoVariationCode && !v.Model.VariationsBusy; }));
  ASSERT_TRUE(test::SamePixels(v.Model.Tile(9), edited));
  ASSERT_EQ(v.Model.SelectedVariation, v.Model.Tag(9));
  v.Parameters->click();
  ASSERT_TRUE(test::WaitFor([&w] { return w.isVisible() && !w.Model().Preview.Empty(); }));
  // The tile's record holds the edit; the sliders start from it.
  EXPECT_NEAR(ParametersForm().LoadedSettingMAP.P1, presetDeformation * 1.81, 1e-9);
  EXPECT_EQ(deformation->Value(), 0);
  EXPECT_TRUE(caption->text().startsWith("Vertical deformation")) << caption->text().toStdString();
  EXPECT_TRUE(caption->text().endsWith(": 0 %")) << caption->text().toStdString();
  EXPECT_TRUE(test::SamePixels(w.Model().Preview, edited)) << "the preview is not the tile";

  // Generate from the dialog and from the variations window: one texture.
  doc.SetSelection(nullptr);
  w.btnOk->click();
  ASSERT_NE(doc.SelectedBitmapLayer(), nullptr);
  const TBitmap32 fromDialog = doc.SelectedBitmapLayer()->Bitmap;
  CloseParameters(w);
  ASSERT_TRUE(test::WaitFor([&v] { return v.isEnabled(); }));
  doc.SetSelection(nullptr);
  v.btnEngage->click();
  ASSERT_NE(doc.SelectedBitmapLayer(), nullptr);
  EXPECT_TRUE(test::SamePixels(doc.SelectedBitmapLayer()->Bitmap, fromDialog));
  v.btnClose->click();
  ASSERT_TRUE(test::WaitFor([&v] { return !v.isVisible(); }));
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A pick from the palette ("Mix Two Textures", "Load from ToolPalette")
// shows its hint in the message panel while it waits, the item's own hint in
// the language in use, frees the palette from the variations window
// meanwhile, and refuses a texture that cannot serve with the information
// box.
TEST_F(MainFormTextureWindowsTest, APickShowsItsHintAndRefusesWithTheInformationBox) {
  NoiseDocument();
  const struct {
    TTool Own;
    int32_t Picked;
    const char* Hint;  // in English
    bool Mix;
  } cases[] = {
      {kCopperOvals, kCreamFlow.Code, kHintMixTwoTextures, true},        // a gradient cannot be mixed
      {kCreamFlow, kCopperOvals.Code, kHintLoadFromToolPalette, false},  // a texture without gradient
  };
  // The items, found by their English captions.
  std::vector<QAction*> items;
  for (const auto& c : cases) {
    TParametersForm& w = OpenParameters(c.Own);
    items.push_back(c.Mix ? w.PopupPMix : MenuItem(w.GradientPopupMenu, "Load from ToolPalette"));
    ASSERT_NE(items.back(), nullptr);
    CloseParameters(w);
  }
  for (const int id : {kDefaultLanguageID, 1036}) {
    ChooseLanguage(id);
    for (size_t k = 0; k < std::size(cases); ++k) {
      const auto& c = cases[k];
      SCOPED_TRACE(std::to_string(id) + " " + c.Own.Name);
      Messages.clear();
      TParametersForm& w = OpenParameters(c.Own);
      const int32_t own = TextureState().CurrentTextureCode;
      Variations().Model.FlagFocused = true;
      QString hint;
      bool variationsFocused = true;
      QTimer poll;
      poll.setInterval(5);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ParametersForm().FlagMix) return;
        poll.stop();
        hint = form->MessagePanel->text();
        variationsFocused = Variations().Model.FlagFocused;
        TextureState().CurrentTextureCode = c.Picked;  // the palette's click
      });
      poll.start();
      items[k]->trigger();
      EXPECT_EQ(hint.toStdString(), LongHint(HintOf(*items[k])).toStdString());
      if (id == kDefaultLanguageID) {
        EXPECT_EQ(hint.toStdString(), c.Hint);
      } else {
        EXPECT_NE(hint.toStdString(), c.Hint);
      }
      EXPECT_FALSE(variationsFocused);
      EXPECT_TRUE(Variations().Model.FlagFocused);
      EXPECT_EQ(form->MessagePanel->text().toStdString(), ProgramState().IdleHintText);
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_EQ(Messages[0], TranslatedText("SMsg_Information1", kMsgInformation1));
      EXPECT_EQ(TextureState().CurrentTextureCode, own);
      Variations().Model.FlagFocused = false;
      w.btnClose->click();
    }
  }
}

// The organizer's Import Textures after a clipart scatter was the texture
// last used: each picture becomes a tool of the group, and nothing of the
// scatter's clipart list reaches the import (no box about its files).
TEST_F(MainFormTextureWindowsTest, ImportTexturesTakesNothingOfTheTextureUsedLast) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kFallingLeaves);
  CloseParameters(w);
  const std::filesystem::path group = OrganizerRoot() / "Imports" / "Pictures";
  std::filesystem::create_directories(group);
  QStringList pictures;
  for (const char* name : {"Red", "Blue"}) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(std::string(name) == "Red" ? Qt::red : Qt::blue);
    const QString file = QString::fromStdString((dir.Path / (std::string(name) + ".png")).string());
    ASSERT_TRUE(picture.save(file));
    pictures << QFileInfo(file).fileName();
  }
  TfmBrowser organizer;
  organizer.OnMessage = [this](const std::string& text) { Messages.push_back(text); };
  organizer.show();
  ASSERT_TRUE(organizer.dtMain->SetDirectory(group));
  SetFileDialogHandler([&](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(dir.Path.string()));
    d.findChild<QLineEdit*>("fileNameEdit")->setText("\"" + pictures.join("\" \"") + "\"");
    static_cast<QDialog&>(d).accept();
    return int(QDialog::Accepted);
  });
  Messages.clear();
  organizer.pomDirectoryPopup();  // the File menu opened
  ASSERT_TRUE(organizer.ImportTextures1->isEnabled());
  organizer.ImportTextures1->trigger();
  SetFileDialogHandler({});
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  for (const char* name : {"Red", "Blue"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path tool = group / (std::string(name) + ".qvx");
    ASSERT_TRUE(std::filesystem::exists(tool));
    std::vector<std::string> lines;
    ReadToolFileText(tool, lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Map=MAP999," + (dir.Path / (std::string(name) + ".png")).string()),
              lines.end());
  }
  organizer.close();
}

// "Load from ToolPalette" takes the gradient of a shipped gradient tool
// that the user clicks in the palette: the dialog's gradient becomes the
// tool's, no box comes, and the dialog keeps its own texture.
TEST_F(MainFormTextureWindowsTest, LoadFromToolPaletteTakesAShippedGradient) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kCreamFlow);
  const int32_t own = TextureState().CurrentTextureCode;
  QAction* load = MenuItem(w.GradientPopupMenu, "Load from ToolPalette");
  ASSERT_NE(load, nullptr);
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();  // unrolled, as the mouse over its caption does
  palette.SetFilterFocus("Gradients", "Gradient 1", "");
  const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
  int index = -1;
  for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
    if (buttons[i].Name == "Wood Stripes") index = int(i);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(test::WaitFor([&] { return palette.Buttons[size_t(index)]->isVisible(); }));
  const std::string before = GradientToString(ParametersForm().GradientEditor);
  // The user clicks the tool once the pick waits for it.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!ParametersForm().FlagMix) return;
    poll.stop();
    QTest::mouseClick(palette.Buttons[size_t(index)], Qt::LeftButton);
  });
  poll.start();
  Messages.clear();
  load->trigger();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  const std::string taken = GradientToString(ParametersForm().GradientEditor);
  EXPECT_NE(taken, before);
  EXPECT_EQ("G0=" + taken, "G0=" + ParametersForm().GradientPresetList.Values("Wood1"));  // Wood Stripes' gradient
  EXPECT_EQ(TextureState().CurrentTextureCode, own);
  EXPECT_FALSE(ParametersForm().FlagMix);
  w.btnClose->click();
}

// The dialog opens with the keyboard on its first box, its text selected,
// the first time and every time after, wherever the user left the keyboard
// before the close: on a clipart's page, Amount.
TEST_F(MainFormTextureWindowsTest, TheDialogOpensWithTheKeyboardOnItsFirstBoxEveryTime) {
  NoiseDocument();
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    TParametersForm& w = OpenParameters(kFallingLeaves);
    ASSERT_TRUE(test::WaitActive(&w));
    ASSERT_TRUE(test::WaitFor([&w] { return QApplication::focusWidget() == w.NumberEdit; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    QTest::keyClicks(w.NumberEdit, "45");
    EXPECT_EQ(w.NumberEdit->text(), "45");
    // The user takes the keyboard on before closing.
    QTest::keyClick(w.NumberEdit, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), w.NumberEdit);
    CloseParameters(w);
  }
}

// Keys typed into the dialog are its own: a command key of the main window
// (Select All, Undo) typed on a control of the dialog that has no use for
// it leaves the document as it was.
TEST_F(MainFormTextureWindowsTest, KeysTypedInTheDialogReachNoCommandOfTheMainWindow) {
  TDocument& d = NoiseDocument();
  form->mnFlipHorzClick();  // an undo step to take back
  const int undoPos = d.UndoRedo().UndoPos();
  ASSERT_EQ(d.Selector, -1);
  TParametersForm& w = OpenParameters(kFallingLeaves);
  ASSERT_TRUE(test::WaitActive(&w));
  w.btnLoad->setFocus(Qt::MouseFocusReason);
  for (const QKeySequence& key : {QKeySequence(QKeySequence::SelectAll), QKeySequence(QKeySequence::Undo)}) {
    SCOPED_TRACE(key.toString().toStdString());
    QTest::keySequence(w.btnLoad, key);
    EXPECT_EQ(d.Selector, -1);
    EXPECT_EQ(d.UndoRedo().UndoPos(), undoPos);
    EXPECT_TRUE(w.isVisible());
  }
  CloseParameters(w);
  // In the main window the keys are its commands.
  form->AppEventsIdle();
  ASSERT_TRUE(test::WaitActive(form.get()));
  form->ActiveView()->setFocus();
  QTest::keySequence(form->ActiveView(), QKeySequence::SelectAll);
  EXPECT_NE(d.Selector, -1);
}

// Any key in the dialog stops a preview that is being drawn; the next work
// starts unasked.
TEST_F(MainFormTextureWindowsTest, AKeyInTheDialogStopsARunningPreview) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kCopperOvals);
  QTest::keyClick(w.Image, Qt::Key_A);
  EXPECT_FALSE(Progress().Aborted());
  // The key arrives while the preview is drawn (the program shows that it
  // works with the busy cursor).
  bool ran = false, stopped = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QCursor* busy = QApplication::overrideCursor();
    if (!busy || busy->shape() != Qt::WaitCursor) return;
    poll.stop();
    ran = true;
    QTest::keyClick(w.Image, Qt::Key_A);
    stopped = Progress().Aborted();
  });
  poll.start();
  w.Preview->click();
  poll.stop();
  ASSERT_TRUE(ran) << "the preview let no event run";
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(Progress().Aborted());
  w.btnClose->click();
}

// "&Generate" is the palette's Generate: the program's windows are held
// still while it draws. A document closed meanwhile (or the main window)
// stays until the drawing has stopped, and then goes.
TEST_F(MainFormTextureWindowsTest, GenerateHoldsTheProgramAndACloseWaitsUntilItStops) {
  TView* v = form->CreateNewImage(700, 700, 0xFF000000u);
  TParametersForm& w = OpenParameters(kCopperOvals);
  for (const bool closeMain : {false, true}) {
    SCOPED_TRACE(closeMain ? "main window" : "document");
    bool ran = false, held = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!ProgramState().GeneratingTexture || !TextureState().GenerateIntoDocument) return;
      poll.stop();
      ran = true;
      held = !form->isEnabled();
      if (closeMain)
        form->close();
      else
        form->CloseView(v);
      // The close waits: the document is still there while the drawing runs.
      EXPECT_EQ(form->Views().size(), 1u);
    });
    poll.start();
    w.btnOk->click();
    poll.stop();
    ASSERT_TRUE(ran) << "the generation let no event run";
    EXPECT_TRUE(held) << "the main window stayed enabled";
    if (closeMain) {
      // The main window's close came back once the work had stopped.
      ASSERT_TRUE(test::WaitFor([&] { return !form->isVisible(); }));
      EXPECT_TRUE(form->Views().empty());
    } else {
      ASSERT_TRUE(test::WaitFor([&] { return form->Views().empty(); }));
      EXPECT_TRUE(form->isEnabled());
      v = form->CreateNewImage(700, 700, 0xFF000000u);
    }
  }
  // The program's exit would take the dialog with it; the next case of this
  // process starts without it.
  CloseParameters(w);
}

// "Load gradient from Image Source" takes the active document as the
// texture's image source and hides the main menu while the dialog is open;
// without a document nothing is taken and the menu stays.
TEST_F(MainFormTextureWindowsTest, TheImageSourceIsTheActiveDocumentAndHidesTheMenu) {
  for (bool document : {true, false}) {
    SCOPED_TRACE(document);
    if (document) NoiseDocument();
    TParametersForm& w = OpenParameters(kCopperOvals);
    ASSERT_TRUE(form->menuBar()->isVisible());
    QAction* item = MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(form->menuBar()->isVisible(), !document);
    EXPECT_EQ(form->ToolBar1->isEnabled(), !document);
    w.btnClose->click();
    EXPECT_FALSE(TextureState().FromImageSource);
    EXPECT_TRUE(form->menuBar()->isVisible());
    EXPECT_TRUE(form->ToolBar1->isEnabled());
    for (TView* v : form->Views()) {
      v->Doc().UndoRedo().SetModified(false);
      form->CloseView(v);
    }
  }
}

// The General page's " Colors panel ", as the colour dialog's: the hue
// spectrum along it, blended to black towards its top and to white towards
// its bottom (horizontal RGB, saturation 1), under the colour picker's
// cursor; a click there gives the selected colour button the colour under
// the mouse.
TEST_F(MainFormTextureWindowsTest, TheColorsPanelIsAHueSpectrumUnderThePickersCursor) {
  TView* view = form->CreateNewImage(64, 48, 0xFF000000u);
  TParametersForm& w = OpenParameters(kCopperOvals);
  w.PageControl->setCurrentWidget(w.TabSheet2);
  TRGBPanel& panel = *w.RGBPanel1;
  ASSERT_TRUE(test::WaitFor([&] { return panel.isVisible() && panel.width() > 100 && panel.height() > 20; }));
  const QImage shot = panel.grab().toImage();
  const int width = shot.width(), middle = shot.height() / 2;
  // Along the middle, the hue goes once round the circle, fully saturated.
  std::string off;
  for (int x = 8; x < width - 8; x += 16) {
    const QColor c = shot.pixelColor(x, middle);
    if (c.hsvSaturation() <= 200 || std::abs(c.hsvHue() - 360.0 * x / width) > 8.0)
      off += " " + std::to_string(x) + ":" + c.name().toStdString();
  }
  EXPECT_EQ(off, "") << "columns off the spectrum across the " << width << " pixels";
  // Towards the top it darkens, towards the bottom it pales.
  const int x = width / 3;
  EXPECT_LT(shot.pixelColor(x, 4).value(), shot.pixelColor(x, middle).value() / 2);
  EXPECT_LT(shot.pixelColor(x, shot.height() - 5).hsvSaturation(), shot.pixelColor(x, middle).hsvSaturation() / 2);
  // The picker's cursor.
  const QCursor picker = ScreenCursor(crToolColorPicker);
  EXPECT_EQ(panel.cursor().pixmap().toImage(), picker.pixmap().toImage());
  EXPECT_EQ(panel.cursor().hotSpot(), picker.hotSpot());
  // A click picks the colour under the mouse into the selected button.
  ASSERT_EQ(w.Model().SelectedColorButton, "MapCl1");
  QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(x, middle));
  EXPECT_EQ(w.Model().Controls.MapCl[0], WinColor(panel.ColorAt(x, middle)));
  EXPECT_EQ(QColorOfWin(w.Model().Controls.MapCl[0]), shot.pixelColor(x, middle));
  CloseParameters(w);
  view->Doc().UndoRedo().SetModified(false);
  form->CloseView(view);
}

// A right click on the Mode tool bar, on a button or between them, brings up
// the tool bar's menu where the mouse is, and its items work from there; a
// disabled tool bar (MAP family 40) offers nothing.
TEST_F(MainFormTextureWindowsTest, TheModeToolBarHasItsMenuOnARightClick) {
  TView* view = form->CreateNewImage(64, 48, 0xFF000000u);
  view->Doc().Background.Clear(0xFF00C000u);
  for (const TTool& tool : {kCopperOvals, kGoldenLattice}) {
    SCOPED_TRACE(tool.Name);
    TParametersForm& w = OpenParameters(tool);
    const bool offered = tool.Code == kCopperOvals.Code;
    ASSERT_TRUE(w.ToolBar->isVisible());
    ASSERT_EQ(w.ToolBar->isEnabled(), offered);
    QToolButton* button = w.ToolButtons[4];
    for (QWidget* target : {static_cast<QWidget*>(button), w.ToolBar}) {
      SCOPED_TRACE(target->objectName().toStdString());
      const QPoint at = target == button ? QPoint(10, 12) : QPoint(1, 1);
      QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
      if (target->isEnabled()) QApplication::sendEvent(target, &e);
      QApplication::processEvents();
      EXPECT_EQ(w.ToolBarPopupMenu->isVisible(), offered);
      if (offered) {
        EXPECT_EQ(w.ToolBarPopupMenu->pos(), target->mapToGlobal(at));
      }
      w.ToolBarPopupMenu->hide();
    }
    if (offered) {
      // The menu's items from the right click: the image source becomes the
      // texture's picture, at the last Mode.
      const QPoint at(10, 12);
      QContextMenuEvent e(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
      QApplication::sendEvent(button, &e);
      ASSERT_TRUE(test::WaitFor([&w] { return w.ToolBarPopupMenu->isVisible(); }));
      QAction* item = MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source");
      ASSERT_NE(item, nullptr);
      item->trigger();
      w.ToolBarPopupMenu->hide();
      EXPECT_EQ(ParametersForm().LoadedSettingMAP.Map, "FromImageSource");
      EXPECT_TRUE(w.ToolButtons[42]->isChecked());
    }
    CloseParameters(w);
  }
  view->Doc().UndoRedo().SetModified(false);
  form->CloseView(view);
}

// Generate over the image source makes no layer: with Layer 1 selected the
// texture goes into Layer 1, with none selected it is drawn over the
// background; the other of the two is left as it was.
TEST_F(MainFormTextureWindowsTest, GenerateOverTheImageSourceMakesNoLayer) {
  for (const bool layerSelected : {true, false}) {
    SCOPED_TRACE(layerSelected ? "Layer 1 selected" : "none selected");
    TDocument& doc = NoiseDocument();
    TView* view = form->ActiveView();
    form->mnNewLayerClick(false);
    ASSERT_EQ(doc.LayerCount(), 1);
    TBitmapLayerPlus* layer1 = doc.SelectedBitmapLayer();
    ASSERT_NE(layer1, nullptr);
    if (!layerSelected) view->SetSelection(nullptr);
    const TBitmap32 background = doc.Background, layer = layer1->Bitmap;

    TParametersForm& w = OpenParameters(kCopperOvals);
    QAction* item = MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(TextureState().FromImageSource);
    w.btnOk->click();

    EXPECT_EQ(doc.LayerCount(), 1);
    EXPECT_EQ(doc.Layer(0), layer1);
    EXPECT_EQ(doc.SelectedBitmapLayer(), layerSelected ? layer1 : nullptr);
    EXPECT_NE(test::SamePixels(layer1->Bitmap, layer), layerSelected);
    EXPECT_NE(test::SamePixels(doc.Background, background), !layerSelected);
    w.btnClose->click();
    view->Doc().UndoRedo().SetModified(false);
    form->CloseView(view);
  }
}

// The button of the style that loads a picture shows that picture once the
// dialog has loaded it, and the default picture again for a texture that
// loads none.
TEST_F(MainFormTextureWindowsTest, TheLoadedPicturesButtonShowsThePicture) {
  TView* v = form->CreateNewImage(64, 48, 0xFF000000u);
  v->Doc().Background.Clear(0xFF00C000u);
  TParametersForm& w = OpenParameters(kCopperOvals);
  QToolButton* button = w.findChild<QToolButton*>("ToolButton43");
  ASSERT_NE(button, nullptr);
  const auto middle = [button] {
    return QColor(button->icon().pixmap(button->iconSize()).toImage().pixel(22, 22));
  };
  const QColor byDefault = middle();
  ASSERT_NE(byDefault, QColor(0, 0xC0, 0));
  QAction* item = MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source");
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(middle(), QColor(0, 0xC0, 0));
  CloseParameters(w);
  OpenParameters(kCopperOvals);
  EXPECT_EQ(middle(), byDefault);
  // Another picture as the image source is shown in its turn.
  CloseParameters(w);
  v->Doc().Background.Clear(0xFF0000C0u);
  OpenParameters(kCopperOvals);
  MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source")->trigger();
  EXPECT_EQ(middle(), QColor(0, 0, 0xC0));
  CloseParameters(w);
  v->Doc().UndoRedo().SetModified(false);
  form->CloseView(v);
}

// While the dialog draws a texture over the image source, the picture it
// reads is the one taken from the document that was active: another document
// brought forward changes neither the preview nor what Generate draws, and
// the document the picture came from comes back in front. Closed, the dialog
// lets the picture go.
TEST_F(MainFormTextureWindowsTest, TheImageSourceStaysTheFirstDocumentsWhenAnotherComesForward) {
  TView* second = form->CreateNewImage(48, 40, 0xFF000000u);
  second->Doc().Background.AssignPixels(test::NoiseBitmap(48, 40, 99));
  TDocument& first = NoiseDocument();
  TView* firstView = form->ActiveView();
  TParametersForm& w = OpenParameters(kCopperOvals);
  QAction* item = MenuItem(w.ToolBarPopupMenu, "Load gradient from Image Source");
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(form->ImageSourceActive);
  EXPECT_EQ(form->ImageSourceWindow, firstView);
  EXPECT_TRUE(test::SamePixels(form->ImageSourceBitmap, first.Background));
  const TBitmap32 fromFirst = w.Model().Preview;

  // The same pattern drawn from the second picture looks otherwise.
  form->ImageSourceBitmap.Assign(second->Doc().Background);
  w.Model().SetVariations();
  EXPECT_FALSE(test::SamePixels(w.Model().Preview, fromFirst));
  form->ImageSourceBitmap.Assign(first.Background);

  // The second document comes forward; the preview drawn now still reads
  // the first one's picture.
  for (QMdiSubWindow* sub : form->MDIArea->subWindowList())
    if (sub->widget() == second) form->MDIArea->setActiveSubWindow(sub);
  ASSERT_EQ(form->ActiveView(), second);
  w.Model().SetVariations();
  EXPECT_TRUE(test::SamePixels(w.Model().Preview, fromFirst));
  // The first document comes back in front, and Generate draws into it from
  // its own picture.
  ASSERT_TRUE(test::WaitFor([&] { return form->ActiveView() == firstView; }));
  const TBitmap32 firstBefore = first.Background, secondBefore = second->Doc().Background;
  w.btnOk->click();
  EXPECT_FALSE(test::SamePixels(first.Background, firstBefore));
  EXPECT_TRUE(test::SamePixels(second->Doc().Background, secondBefore));

  w.btnClose->click();
  EXPECT_FALSE(form->ImageSourceActive);
  EXPECT_EQ(form->ImageSourceWindow, nullptr);
  for (QMdiSubWindow* sub : form->MDIArea->subWindowList())
    if (sub->widget() == second) form->MDIArea->setActiveSubWindow(sub);
  form->AppEventsIdle();
  EXPECT_EQ(form->ActiveView(), second);
}

// The dialog's commands let the next letter key act: the preview, Generate
// and Close each clear the main window's key guard.
TEST_F(MainFormTextureWindowsTest, TheDialogsCommandsClearTheKeyGuard) {
  NoiseDocument();
  TParametersForm& w = OpenParameters(kCopperOvals);
  for (QPushButton* b : {w.Preview, w.btnOk, w.btnClose}) {
    SCOPED_TRACE(b->objectName().toStdString());
    form->LastShortCutKey = Qt::Key_G;
    b->click();
    EXPECT_EQ(form->LastShortCutKey, 0);
  }
}

// The dialog comes back where it was left, also when it is made anew in a
// later run: its place is kept in the settings (section TParametersForm).
TEST_F(MainFormTextureWindowsTest, TheDialogComesBackWhereItWasLeft) {
  NoiseDocument();
  TParametersForm* w = &OpenParameters(kCopperOvals);
  // Moved by the user, on the screen.
  w->move(w->pos() + QPoint(-37, 29));
  ASSERT_TRUE(test::WaitFor([&] { return w->geometry().topLeft() != QPoint(); }));
  const QPoint placed = w->geometry().topLeft();
  w->btnClose->click();
  {
    const TMemIniFile ini(DefaultSettingsIniPath());
    const std::string norm = ini.ReadString("TParametersForm", "NormPos", "");
    EXPECT_EQ(norm.substr(0, norm.find(',', norm.find(',') + 1)),
              std::to_string(placed.x()) + "," + std::to_string(placed.y()));
  }
  delete w;
  w = &OpenParameters(kCopperOvals);
  EXPECT_EQ(w->geometry().topLeft(), placed);
  w->btnClose->click();
}

// The generator asks whether a tool dialog is at work: the text tool, the
// filter gallery or the parameters dialog. A clipart then places nothing;
// the variations window asks the same of the gallery.
// The General page of a texture comes back scrolled where the user left it
// after a tool whose page does not scroll (a gradient) was shown between.
TEST_F(MainFormTextureWindowsTest, TheGeneralPageComesBackScrolledWhereItWasLeft) {
  NoiseDocument();
  TParametersForm* w = &OpenParameters(kCopperOvals);
  ASSERT_TRUE(w->Model().Controls.RangeBarEnabled);
  w->PageControl->setCurrentWidget(w->TabSheet2);
  w->resize(w->width(), w->minimumSizeHint().height());
  QScrollBar* bar = w->PanelBox->verticalScrollBar();
  ASSERT_TRUE(test::WaitFor([bar] { return bar->maximum() >= 40; })) << bar->maximum();
  bar->setValue(30);
  CloseParameters(*w);
  w = &OpenParameters(kCreamFlow);
  ASSERT_FALSE(w->Model().Controls.RangeBarEnabled);
  EXPECT_EQ(w->PanelBox->verticalScrollBar()->value(), 0);
  CloseParameters(*w);
  w = &OpenParameters(kCopperOvals);
  w->PageControl->setCurrentWidget(w->TabSheet2);
  bar = w->PanelBox->verticalScrollBar();
  EXPECT_TRUE(test::WaitFor([bar] { return bar->value() == 30; })) << bar->value();
  w->btnClose->click();
}

// A gradient's page keeps no scrolled place, yet every control on it can be
// reached: the dialog, made at the size of a texture's page, grows to show
// all the gradient's rows as far as the screen has room, and the page's
// scroll bar reaches what the screen cannot hold. The dialog stays wholly on
// the screen.
TEST_F(MainFormTextureWindowsTest, EveryControlOfAGradientsPageCanBeReached) {
  NoiseDocument();
  CloseParameters(OpenParameters(kCopperOvals));
  TParametersForm& w = OpenParameters(kCreamFlow);
  ASSERT_FALSE(w.Model().Controls.RangeBarEnabled);
  ASSERT_EQ(w.PageControl->currentWidget(), w.TabSheet2);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(test::WaitFor([&] { return screen.contains(w.frameGeometry()); }))
      << w.width() << "x" << w.height() << " on " << screen.width() << "x" << screen.height();
  QScrollArea* page = w.PanelBox;
  QScrollBar* bar = page->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  // How far down the page the scroll bar goes, when it shows.
  const auto reach = [&] {
    return page->viewport()->height() + (bar->isVisibleTo(&w) && bar->isEnabled() ? bar->maximum() : 0);
  };
  for (QWidget* control : std::initializer_list<QWidget*>{w.SliderSmooth, w.SliderStripes, w.SliderTwist,
                                                          w.SliderTransparence, w.RGBPanel1, w.SliderR1,
                                                          w.SliderR2, w.SliderR3, w.SliderGS, w.BtnLoadGrad}) {
    SCOPED_TRACE(control->objectName().toStdString());
    ASSERT_TRUE(control->isVisibleTo(&w));
    const int bottom = control->mapTo(page->widget(), QPoint(0, control->height())).y();
    EXPECT_TRUE(test::WaitFor([&] { return bottom <= reach(); }))
        << "the control ends at " << bottom << ", the page shows " << page->viewport()->height()
        << " and scrolls " << (bar->isVisibleTo(&w) ? bar->maximum() : 0);
  }
  // With room on the screen the whole page shows at once.
  if (w.frameGeometry().height() < screen.height()) {
    EXPECT_FALSE(bar->isVisibleTo(&w));
  }
  CloseParameters(w);
}

TEST_F(MainFormTextureWindowsTest, ToolDialogsAtWorkAreKnownToTheGeneratorAndTheVariations) {
  TDocument& doc = NoiseDocument();
  ITextureGenerationHost& host = TextureGenerationHost();
  EXPECT_FALSE(host.ToolDialogActive());
  EXPECT_FALSE(VariationsHost().GalleryFocused());
  TFilterGalleryForm* gallery = FilterGalleryForm();
  ASSERT_NE(gallery, nullptr);
  gallery->Run().FlagFocused = true;
  EXPECT_TRUE(host.ToolDialogActive());
  EXPECT_TRUE(VariationsHost().GalleryFocused());
  gallery->Run().FlagFocused = false;
  TParametersForm& w = OpenParameters(kCopperOvals);
  EXPECT_TRUE(host.ToolDialogActive());
  w.btnClose->click();
  EXPECT_FALSE(host.ToolDialogActive());

  TextTool().FlagFocused = true;
  EXPECT_TRUE(host.ToolDialogActive());
  const int layers = doc.LayerCount();
  Choose(kLeafClipart);
  ToolPal().Model().PopupEngageClick();
  EXPECT_EQ(doc.LayerCount(), layers);
  TextTool().FlagFocused = false;
  ToolPal().Model().PopupEngageClick();
  EXPECT_EQ(doc.LayerCount(), layers + 1);
}


// The user acts while a generation from the palette puts its texture into
// the document, up to the end of its progress bar: a key typed into the
// palette's window (Esc, a letter) or a click on the main window stops it,
// and the document is as before: no new layer, no undo point. A numbered
// family and a clipart scatter (whose recipe ends its own drawing before
// the texture goes into the layer).
TEST_F(MainFormTextureWindowsTest, InputToAnyWindowAsAGenerationEndsTakesItsTextureBack) {
  const struct {
    const char* Name;
    std::function<void(TMainFormQTX&)> Act;
  } inputs[] = {
      {"Esc in the palette", [](TMainFormQTX&) { QTest::keyClick(ToolPal().windowHandle(), Qt::Key_Escape); }},
      {"a letter in the palette", [](TMainFormQTX&) { QTest::keyClick(ToolPal().windowHandle(), Qt::Key_Q); }},
      {"a click on the main window",
       [](TMainFormQTX& f) {
         QWidget* bar = f.statusBar();
         QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, bar->mapTo(&f, QPoint(20, bar->height() / 2)));
       }},
  };
  auto drawn = [](const TBitmap32& b) {
    if (b.Empty()) return false;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if ((b.Pixel(x, y) >> 24) != 0) return true;
    return false;
  };
  for (const TTool& tool : {kCopperOvals, kFallingLeaves}) {
    Choose(tool);
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(tool.Name) + ", " + input.Name);
      TView* v = form->CreateNewImage(300, 300, 0xFFFFFFFFu);
      TDocument& doc = v->Doc();
      // The texture is in its layer and the recipe's own drawing is over:
      // the user acts at the next turn the program takes.
      bool sent = false;
      QTimer poll;
      poll.setInterval(0);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (sent || !ProgramState().GeneratingTexture || doc.LayerCount() != 1) return;
        const TBitmapLayerPlus* l = doc.SelectedBitmapLayer();
        if (!l || Cal().FastMode() || !drawn(l->Bitmap)) return;
        sent = true;
        input.Act(*form);
      });
      poll.start();
      ToolPal().Model().PopupEngageClick();
      poll.stop();
      ASSERT_TRUE(sent) << "the generation let no event run once its texture was in";
      EXPECT_TRUE(TextureState().GenerationStopped);
      EXPECT_EQ(doc.LayerCount(), 0);
      EXPECT_EQ(doc.Background.Pixel(10, 10), 0xFFFFFFFFu);
      EXPECT_TRUE(doc.UndoRedo().Snapshots().empty());
      EXPECT_FALSE(doc.UndoRedo().CanUndo());
      // What the user did reaches its window once the run is over.
      ASSERT_TRUE(test::WaitFor([] { return !RunGate() || !RunGate()->UserWaits(); }));
      form->CloseView(v);
      ASSERT_TRUE(test::WaitFor([this] { return form->Views().empty(); }));
    }
  }
}

// A double-click on a tool of the palette generates it at once; the button
// is let go as the run begins, and that release waits for the run's end
// like any input meanwhile, but it asks nothing of the run. The run ends as
// every generation into the document does: its texture shows while the
// progress bar runs to its end, and a key typed into the palette then
// stops it and takes the texture back.
TEST_F(MainFormTextureWindowsTest, AGenerationFromADoubleClickTakesInputWhileItsBarRunsToItsEnd) {
  // The key comes while the bar runs to its end, which takes its time here.
  const test::TShowingPauses pauses;
  TView* v = form->CreateNewImage(300, 300, 0xFFFFFFFFu);
  TDocument& doc = v->Doc();
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();  // unrolled, as the mouse over its caption does
  Choose(kFallingLeaves);
  const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
  int index = -1;
  for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
    if (buttons[i].Name == kFallingLeaves.Name) index = int(i);
  ASSERT_GE(index, 0);
  QWidget* button = palette.Buttons[size_t(index)];
  ASSERT_TRUE(test::WaitFor([button] { return button->isVisible(); }));
  QWindow* window = palette.windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = button->mapTo(&palette, button->rect().center());

  bool released = false, typed = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!ProgramState().GeneratingTexture) return;
    if (!released) {
      released = true;
      QTest::mouseRelease(window, Qt::LeftButton, {}, at);
      return;
    }
    // The texture is in its layer and the bar is full.
    const TBitmapLayerPlus* l = doc.SelectedBitmapLayer();
    if (typed || !l || Cal().FastMode() || form->Progress->value() != form->Progress->maximum()) return;
    typed = true;
    QTest::keyClick(window, Qt::Key_Q);
  });
  poll.start();
  // (The test's double-click lets go once more after the run.)
  QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  poll.stop();
  ASSERT_TRUE(released) << "the double-click generated nothing";
  ASSERT_TRUE(typed) << "the generation let no event run while its bar ran to its end";
  EXPECT_TRUE(TextureState().GenerationStopped);
  EXPECT_EQ(doc.LayerCount(), 0);
  EXPECT_EQ(doc.Background.Pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_FALSE(doc.UndoRedo().CanUndo());
  ASSERT_TRUE(test::WaitFor([] { return !RunGate() || !RunGate()->UserWaits(); }));
  form->CloseView(v);
  ASSERT_TRUE(test::WaitFor([this] { return form->Views().empty(); }));
}
}  // namespace
}  // namespace qtx
