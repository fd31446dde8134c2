// Where the program's windows lie: the placement rules on their own (a
// table of cases on a 1600 x 1000 screen), then through real windows: a
// dialog placed over the document area as it shows, one that comes back
// where it was left, one that comes back at its stored place, the place a
// window never shown does not store, and the input that goes back to the
// window a modal dialog came from or a box was raised by.
#include "services/forms/form_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "form_waits.h"
#include "services/forms/message_box.h"
#include "ini/ini_file.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

using test::WaitFor;
using test::WaitShown;

// Sees the events of a window.
class TEventSpy final : public QObject {
 public:
  TEventSpy(QObject& watched, std::function<void(QEvent*)> seen) : FSeen(std::move(seen)) {
    watched.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    FSeen(e);
    return false;
  }

 private:
  std::function<void(QEvent*)> FSeen;
};

// A main window at the top left of a 1600 x 1000 screen: its menu titles in
// a row under its caption, its document area below its bars.
const QRect kScreen(0, 0, 1600, 1000);
const QMargins kFrame(1, 20, 1, 5);
const QRect kDocumentArea(251, 200, 1098, 640);

TPlaceSurroundings Around(QRect opener = kDocumentArea) {
  TPlaceSurroundings a;
  a.Screen = kScreen;
  a.Frame = kFrame;
  a.Opener = opener;
  for (int i = 0; i < 5; ++i) a.MenuTitles.emplace_back(252 + 50 * i, 128, 45, 19);
  return a;
}

bool CoversATitle(const QRect& frame, const std::vector<QRect>& titles) {
  return std::any_of(titles.begin(), titles.end(), [&frame](const QRect& t) { return t.intersects(frame); });
}

TEST(WindowPlacement, TheRulesPutAWindowOnTheScreenAndClearOfTheMenuTitles) {
  const TPlaceSurroundings around = Around();
  const int titlesBottom = 128 + 19, titlesRight = 252 + 4 * 50 + 45;
  struct TCase {
    const char* Name;
    QRect Client;
    TPlaceOrigin Origin;
    QRect Opener;
    std::function<void(const QRect& frame, const QRect& client)> Expect;
  } cases[] = {
      {"a new window lies centred over the document area", {0, 0, 300, 200}, TPlaceOrigin::New, kDocumentArea,
       [](const QRect& frame, const QRect&) {
         EXPECT_LE((frame.center() - kDocumentArea.center()).manhattanLength(), 2);
       }},
      {"a tall new window over a document area that reaches the titles goes below them", {0, 0, 400, 720},
       TPlaceOrigin::New,
       QRect(251, 128, 400, 760), [&](const QRect& frame, const QRect&) { EXPECT_EQ(frame.top(), titlesBottom); }},
      {"a window too tall for the room below the titles goes beside them", {0, 0, 300, 900}, TPlaceOrigin::New,
       kDocumentArea,
       [&](const QRect& frame, const QRect&) { EXPECT_GE(frame.left(), titlesRight); }},
      {"where the user put it in this run, over the titles too, it stays", {300, 135, 300, 200}, TPlaceOrigin::Left,
       kDocumentArea, [](const QRect&, const QRect& client) { EXPECT_EQ(client, QRect(300, 135, 300, 200)); }},
      {"a place stored over the titles comes back as it was", {300, 135, 300, 200}, TPlaceOrigin::Stored,
       kDocumentArea, [](const QRect&, const QRect& client) { EXPECT_EQ(client, QRect(300, 135, 300, 200)); }},
      {"a place stored partly above the screen, brought onto it, comes down below the titles",
       {300, -10, 300, 120}, TPlaceOrigin::Stored, kDocumentArea,
       [&](const QRect& frame, const QRect& client) {
         EXPECT_EQ(frame.top(), titlesBottom);
         EXPECT_EQ(client.left(), 300);
       }},
      {"a stored place half off the screen comes back onto it", {1500, 900, 300, 200}, TPlaceOrigin::Stored,
       kDocumentArea,
       [](const QRect& frame, const QRect&) { EXPECT_EQ(frame.bottomRight(), kScreen.bottomRight()); }},
      {"wider than the screen, it starts at the screen's left edge, as wide as the screen", {100, 100, 1700, 300},
       TPlaceOrigin::Left, kDocumentArea,
       [](const QRect& frame, const QRect&) {
         EXPECT_EQ(frame.left(), kScreen.left());
         EXPECT_EQ(frame.width(), kScreen.width());
       }},
      {"grown taller than the screen, its title stays at the screen's top edge", {400, 300, 500, 1100},
       TPlaceOrigin::Left, kDocumentArea,
       [](const QRect& frame, const QRect&) {
         EXPECT_EQ(frame.top(), kScreen.top());
         EXPECT_EQ(frame.height(), kScreen.height());
       }},
      {"where the user left it below the titles, grown and moved up onto the screen, it stays clear of them",
       {270, 170, 300, 840}, TPlaceOrigin::Left, kDocumentArea,
       [&](const QRect& frame, const QRect&) { EXPECT_FALSE(CoversATitle(frame, around.MenuTitles)); }},
      {"grown below the screen's bottom edge, it moves up onto the screen", {400, 600, 500, 560},
       TPlaceOrigin::Left, kDocumentArea,
       [](const QRect& frame, const QRect& client) {
         EXPECT_EQ(frame.bottom(), kScreen.bottom());
         EXPECT_EQ(client.left(), 400);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlaceSurroundings a = around;
    a.Opener = c.Opener;
    const QRect client = PlaceWindow(c.Client, c.Origin, a);
    const QRect frame = client.marginsAdded(kFrame);
    // Its size, no larger than the screen leaves room for.
    EXPECT_EQ(client.size(), c.Client.size().boundedTo(kScreen.size().shrunkBy(kFrame)));
    EXPECT_TRUE(kScreen.contains(frame));
    // Only a window's first showing keeps clear of the titles by itself.
    if (c.Origin == TPlaceOrigin::New) {
      EXPECT_FALSE(CoversATitle(frame, a.MenuTitles));
    }
    c.Expect(frame, client);
  }
}

// A window too tall for the room below the menu titles and too wide to go
// beside them (a small screen) is made lower to fit below them, as far as
// it can be made lower; one that cannot stays on the screen, over them.
TEST(WindowPlacement, AWindowTooLargeToGoBelowOrBesideTheTitlesIsMadeLowerBelowThem) {
  const int titlesBottom = 128 + 19;
  const QRect client(0, 0, 1400, 940);
  struct TCase {
    const char* Name;
    int Least;  // the least height it can be made
    bool Below;
  } cases[] = {
      {"it can be made low enough", 300, true},
      {"just low enough", kScreen.bottom() + 1 - titlesBottom - kFrame.top() - kFrame.bottom(), true},
      {"it cannot", 900, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlaceSurroundings a = Around();
    a.Least = QSize(600, c.Least);
    const QRect frame = PlaceWindow(client, TPlaceOrigin::New, a).marginsAdded(kFrame);
    EXPECT_TRUE(kScreen.contains(frame));
    EXPECT_EQ(frame.width(), client.width() + kFrame.left() + kFrame.right());
    if (c.Below) {
      EXPECT_EQ(frame.top(), titlesBottom);
      EXPECT_EQ(frame.bottom(), kScreen.bottom());
      EXPECT_FALSE(CoversATitle(frame, a.MenuTitles));
    } else {
      EXPECT_EQ(frame.height(), client.height() + kFrame.top() + kFrame.bottom());
    }
  }
}

// The real windows, on the test's screen (no frames): a main window with its
// menu and document area, under the program's placement.
class WindowPlacementWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"&File", "&Edit", "&Layers", "&Image", "&Help"}) main.menuBar()->addMenu(t);
    main.setCentralWidget(new QWidget);
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(10, 10, -10, -10));
    InstallWindowPlacement(main);
    main.show();
    ASSERT_TRUE(WaitShown(&main));
  }
  QRect DocumentArea() const {
    const QWidget* area = main.centralWidget();
    return {area->mapToGlobal(QPoint(0, 0)), area->size()};
  }
  std::vector<QRect> Titles() const {
    std::vector<QRect> titles;
    for (QAction* a : main.menuBar()->actions()) {
      const QRect r = main.menuBar()->actionGeometry(a);
      titles.emplace_back(main.menuBar()->mapToGlobal(r.topLeft()), r.size());
    }
    return titles;
  }
  QMainWindow main;
};

TEST_F(WindowPlacementWindows, ADialogOpensOverTheDocumentAreaAndComesBackWhereItWasLeft) {
  QDialog dialog(&main);
  dialog.resize(220, 140);
  dialog.show();
  ASSERT_TRUE(WaitShown(&dialog));
  EXPECT_LE((dialog.geometry().center() - DocumentArea().center()).manhattanLength(), 2);
  // Moved away, closed and opened again in the same run: where it was left,
  // each time (not centred again).
  const QPoint left = dialog.pos() + QPoint(-40, 30);
  for (int round = 0; round < 2; ++round) {
    dialog.move(left);
    dialog.hide();
    // The window system hands the keyboard on as the dialog goes (the
    // offscreen platform leaves it with the hidden dialog, which then never
    // gets it back as it shows again).
    main.activateWindow();
    ASSERT_TRUE(test::WaitActive(&main));
    dialog.show();
    ASSERT_TRUE(WaitShown(&dialog));
    EXPECT_EQ(dialog.pos(), left) << "round " << round;
  }
}

// As a window comes on screen the window system may answer a request late,
// with the size of an earlier one at the place given since: the window goes
// back to the whole of the place and size it was given, not to a mix.
TEST_F(WindowPlacementWindows, ALateAnswerOfTheWindowSystemAsAWindowShowsIsUndoneWhole) {
  QDialog dialog(&main);
  dialog.resize(220, 140);
  dialog.show();
  ASSERT_TRUE(WaitShown(&dialog));
  const QRect given = dialog.geometry();
  struct TCase {
    const char* Name;
    QRect Reported;
  } cases[] = {
      {"an older size at the given place", QRect(given.topLeft(), QSize(500, 400))},
      {"an older size and place", QRect(given.topLeft() + QPoint(-30, 40), QSize(500, 400))},
  };
  // What the window system reports reaches the window as its own events.
  QSize reported;
  TEventSpy spy(dialog, [&](QEvent* e) {
    if (e->type() == QEvent::Resize && e->spontaneous()) reported = static_cast<QResizeEvent*>(e)->size();
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    reported = {};
    dialog.windowHandle()->setGeometry(c.Reported);
    ASSERT_TRUE(WaitFor([&] { return reported == c.Reported.size(); }));
    EXPECT_TRUE(WaitFor([&] { return dialog.geometry() == given; })) << "at " << dialog.x() << "," << dialog.y()
                                                                      << " " << dialog.width() << "x"
                                                                      << dialog.height();
  }
}

// On a busy machine the window manager's first report of a new window may come
// well over a second after it showed, off by the window's frame: it is still
// answered. What it reports within a second after that is answered too; a
// report after that is the window's own place.
TEST_F(WindowPlacementWindows, TheWindowSystemsFirstReportIsAnsweredHoweverLateItComes) {
  QDialog dialog(&main);
  dialog.resize(220, 140);
  dialog.show();
  ASSERT_TRUE(WaitShown(&dialog));
  const QRect given = dialog.geometry();
  int reports = 0;
  TEventSpy spy(dialog, [&](QEvent* e) {
    if (e->type() == QEvent::Move && e->spontaneous()) ++reports;
  });
  // Events go on meanwhile: the program is at rest, the window manager slow.
  QTest::qWait(1500);
  const int frameTop = std::max(1, dialog.geometry().top() - dialog.frameGeometry().top());
  dialog.windowHandle()->setGeometry(given.translated(0, -frameTop));
  ASSERT_TRUE(WaitFor([&] { return reports >= 1; }));
  EXPECT_TRUE(WaitFor([&] { return dialog.geometry() == given; }))
      << "at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
  // A second later the report is the window's place (the user's, by a frame
  // the program does not see).
  QTest::qWait(1100);
  const QRect later = given.translated(0, -frameTop);
  dialog.windowHandle()->setGeometry(later);
  ASSERT_TRUE(WaitFor([&] { return dialog.geometry() == later; }));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.geometry(), later);
}

// The user may drag a window by the frame the window system draws as soon as
// it shows; the program does not see that press, only the window system's
// report of the new place: that move is kept, not undone as a late answer.
TEST_F(WindowPlacementWindows, AMoveOfTheUsersAsAWindowShowsIsKept) {
  QDialog dialog(&main);
  dialog.resize(220, 140);
  dialog.show();
  ASSERT_TRUE(WaitShown(&dialog));
  const QRect moved = dialog.geometry().translated(60, 45);
  bool reported = false;
  TEventSpy spy(dialog, [&](QEvent* e) {
    if (e->type() == QEvent::Move && e->spontaneous()) reported = true;
  });
  dialog.windowHandle()->setGeometry(moved);
  ASSERT_TRUE(WaitFor([&] { return reported; }));
  // What an answer would put back is asked for as the events come.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.geometry(), moved);
}

// A window grown on screen (a preview expanded, a palette unrolled) stays
// wholly on the screen.
TEST_F(WindowPlacementWindows, AWindowThatGrowsStaysOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const TPlacement placement : {TPlacement::Program, TPlacement::Own}) {
    SCOPED_TRACE(placement == TPlacement::Own ? "placed by itself" : "placed by the program");
    QDialog dialog(&main, Qt::Tool | Qt::FramelessWindowHint);
    SetPlacement(dialog, placement);
    dialog.setGeometry(screen.right() - 300, screen.bottom() - 100, 250, 60);
    dialog.show();
    ASSERT_TRUE(WaitShown(&dialog));
    ASSERT_TRUE(screen.contains(dialog.geometry()));
    dialog.resize(600, 400);
    EXPECT_TRUE(WaitFor([&] { return screen.contains(dialog.geometry()); })) << "at " << dialog.x() << ","
                                                                           << dialog.y();
    EXPECT_EQ(dialog.size(), QSize(600, 400));
  }
}

TEST_F(WindowPlacementWindows, ADialogTallerThanTheRoomUnderTheTitlesStaysClearOfThem) {
  QDialog dialog(&main);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  int titlesBottom = 0;
  for (const QRect& t : Titles()) titlesBottom = std::max(titlesBottom, t.bottom());
  // Taller than the room under the titles, not than the screen.
  dialog.resize(200, screen.bottom() - titlesBottom + 10);
  dialog.show();
  ASSERT_TRUE(WaitShown(&dialog));
  EXPECT_TRUE(screen.contains(dialog.frameGeometry()));
  EXPECT_FALSE(CoversATitle(dialog.frameGeometry(), Titles()));
}

TEST_F(WindowPlacementWindows, OnlyAWindowThatWasOnScreenStoresItsPlaceAndItComesBackThere) {
  TMemIniFile ini;
  {
    QDialog never(&main);
    never.resize(300, 200);
    WriteFormPlacement(&never, ini, "TNever");
    EXPECT_FALSE(ini.ValueExists("TNever", "NormPos"));
  }
  QRect left;
  {
    QDialog shown(&main);
    shown.resize(300, 200);
    shown.show();
    ASSERT_TRUE(WaitShown(&shown));
    shown.move(shown.pos() + QPoint(25, -15));
    left = shown.geometry();
    shown.hide();
    WriteFormPlacement(&shown, ini, "TShown");
  }
  EXPECT_TRUE(ini.ValueExists("TShown", "NormPos"));
  // Made again (a new run): the stored place is where it first shows.
  QDialog again(&main);
  again.resize(300, 200);
  ReadFormPlacement(&again, ini, "TShown");
  again.show();
  ASSERT_TRUE(WaitShown(&again));
  EXPECT_EQ(again.geometry(), left);
}

// A place the user gave a window over the menu titles is kept for the next
// run: the window comes back there, not below the titles.
TEST_F(WindowPlacementWindows, APlaceStoredOverTheMenuTitlesComesBackAsItWas) {
  const std::vector<QRect> titles = Titles();
  ASSERT_FALSE(titles.empty());
  TMemIniFile ini;
  QRect left;
  {
    QDialog shown(&main);
    shown.resize(300, 200);
    shown.show();
    ASSERT_TRUE(WaitShown(&shown));
    shown.move(titles.front().topLeft() + QPoint(2, 2));
    left = shown.geometry();
    ASSERT_TRUE(CoversATitle(shown.frameGeometry(), titles));
    shown.hide();
    WriteFormPlacement(&shown, ini, "TOverTitles");
  }
  QDialog again(&main);
  again.resize(300, 200);
  ASSERT_TRUE(ReadFormPlacement(&again, ini, "TOverTitles"));
  again.show();
  ASSERT_TRUE(WaitShown(&again));
  EXPECT_EQ(again.geometry(), left);
}

// A modal dialog opened from a tool window: when it closes the input goes
// back to that window, even when the window system handed it to the main
// window meanwhile.
TEST_F(WindowPlacementWindows, TheInputGoesBackToTheWindowAModalDialogCameFrom) {
  QDialog tool(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
  tool.resize(200, 150);
  tool.show();
  tool.activateWindow();
  ASSERT_TRUE(test::WaitActive(&tool));
  QDialog open(&tool);
  test::RunModal(open, [&] {
    main.activateWindow();
    open.reject();
  });
  EXPECT_TRUE(test::WaitActive(&tool));
}

// Where the keyboard goes when a dialog or a box closes, by who asked for
// it: each row opens it from the window `from` has made active, with the
// window `keeps` as its parent, and expects the window `back` to have the
// keyboard afterwards.
TEST_F(WindowPlacementWindows, TheKeyboardGoesBackToTheWindowThatAsked) {
  QDialog palette(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
  palette.setWindowTitle("palette");
  palette.resize(200, 150);
  palette.show();
  QDialog parameters(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
  parameters.setWindowTitle("parameters");
  parameters.resize(200, 150);
  parameters.show();
  ASSERT_TRUE(WaitShown(&palette) && WaitShown(&parameters));
  QDialog welcome(&main);
  welcome.setWindowTitle("welcome");
  welcome.resize(200, 150);
  auto activate = [](QWidget& w) {
    w.activateWindow();
    return test::WaitActive(&w);
  };

  // A dialog that the palette keeps, asked for from the main window's menu
  // (the layer name's): back to the main window.
  ASSERT_TRUE(activate(main));
  QDialog name(&palette);
  test::RunModal(name, [&] { name.reject(); });
  EXPECT_TRUE(test::WaitActive(&main)) << "the dialog kept by the palette gave the keyboard to "
                                        << qPrintable(QApplication::activeWindow()->windowTitle());

  // A box the parameters window raised while the user was in the palette
  // (a texture picked there does not suit it): back to the parameters.
  ASSERT_TRUE(activate(palette));
  bool answered = test::AnswerModal([&] { ShowMessage(&parameters, "not compatible"); },
                                    [](QDialog&) { return int(QMessageBox::Ok); });
  ASSERT_TRUE(answered);
  EXPECT_TRUE(test::WaitActive(&parameters)) << "the box gave the keyboard to "
                                             << qPrintable(QApplication::activeWindow()->windowTitle());

  // A box of the main window, while another window came up to take the
  // keyboard (the welcome window behind a start-up error): that window.
  ASSERT_TRUE(activate(main));
  answered = test::AnswerModal([&] { ShowError(&main, "damaged"); }, [&](QDialog&) {
    welcome.show();
    return int(QMessageBox::Ok);
  });
  ASSERT_TRUE(answered);
  EXPECT_TRUE(test::WaitActive(&welcome)) << "the box gave the keyboard to "
                                          << qPrintable(QApplication::activeWindow()->windowTitle());
}

// A box whose text is far longer than a screen can show (an error naming a
// damaged list whose section repeats a message thousands of times, one
// unbroken line or many) stays wholly on the screen with its OK button; its
// text is cut there and whole in its details. A text of a few lines shows as
// it is.
TEST_F(WindowPlacementWindows, ABoxOfAHugeTextStaysOnTheScreenWithItsWholeTextInItsDetails) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* Name;
    QString Text;
    bool Cut;
  } cases[] = {
      {"short", "Load Error : presetsfilter.cfg\nThe line 3 is damaged.", false},
      {"one line", "Load Error : " + QString("Load Error : ").repeated(30000), true},
      {"many lines", QString("Load Error : a line\n").repeated(400), true},
  };
  SetMessageHandlers({}, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QRect shown;
    QString text, details;
    const bool answered = test::AnswerModal([&] { ShowError(&main, c.Text); }, [&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      shown = box.frameGeometry();
      text = box.text();
      details = box.detailedText();
      return int(QMessageBox::Ok);
    });
    ASSERT_TRUE(answered);
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    if (c.Cut) {
      EXPECT_TRUE(c.Text.startsWith(text.chopped(1)));
      EXPECT_TRUE(text.endsWith(QChar(0x2026)));
      EXPECT_EQ(details, c.Text);
    } else {
      EXPECT_EQ(text, c.Text);
      EXPECT_TRUE(details.isEmpty());
    }
  }
}

}  // namespace
}  // namespace qtx
