#include "services/forms/form_placement.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "ini/ini_file.h"
#include "services/settings_file.h"

namespace qtx {

namespace {

struct TScreenFacts {
  int Ppi = 96, Width = 1920, Height = 1080;
};

TScreenFacts Facts(QWidget* form) {
  TScreenFacts f;
  QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (s) {
    f.Ppi = int(s->logicalDotsPerInch() + 0.5);
    f.Width = s->size().width();
    f.Height = s->size().height();
  }
  return f;
}

// Room beside a title in a window's frame: its icon and buttons.
constexpr int kTitleFrameRoom = 120;
// While a window comes on screen the window system may report it somewhere
// it is not (a window shown again after it was hidden may be reported at the
// screen's corner, or off by its frame); such a report is answered by putting
// the window back where the program put it, until the user first touches the
// window, and for this long after the window system's first report of it or,
// while none has come, after the window shows.
constexpr int kSettleMs = 1000;
// On a busy machine the window manager may take seconds to place a window
// and report it: until its first report comes (at most this long after the
// showing), any report is still answered. A move of the user's by the frame
// the window system draws (which the program does not see pressed) is kept.
constexpr int kFirstReportMs = 10000;
constexpr int kMostCorrections = 3;
constexpr const char* kPlaceName = "qtx_window_place";

QRect NormalRect(const QWidget& w) {
  return (w.isMaximized() || w.isFullScreen()) && w.normalGeometry().isValid() ? w.normalGeometry() : w.geometry();
}

class TWindowPlacer;
TWindowPlacer* gPlacer = nullptr;

// What the program knows of one window's place.
class TWindowPlace final : public QObject {
 public:
  explicit TWindowPlace(QWidget& window) : QObject(&window), FWindow(window) {
    setObjectName(kPlaceName);
    if (qobject_cast<QMainWindow*>(&window)) Placement = TPlacement::Screen;
    if (qobject_cast<QDockWidget*>(&window)) Placement = TPlacement::Own;
    window.installEventFilter(this);
  }
  static TWindowPlace* Find(const QWidget& w) {
    return w.findChild<TWindowPlace*>(kPlaceName, Qt::FindDirectChildrenOnly);
  }
  static TWindowPlace& Of(QWidget& w) {
    TWindowPlace* p = Find(w);
    return p ? *p : *new TWindowPlace(w);
  }

  TPlacement Placement = TPlacement::Program;
  // The window has been on screen.
  bool Shown = false;
  // The place the settings held when the window was made.
  std::optional<QRect> Stored;
  // Where it was the last time it was hidden.
  std::optional<QRect> Left;

  // Where the window is, or was when it was last on screen.
  QRect Place() const {
    if (FWindow.isVisible()) return Settling() && !FWindow.isMaximized() ? FGiven : NormalRect(FWindow);
    return Left ? *Left : NormalRect(FWindow);
  }
  void EndSettling() { FSettling = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Settling() const { return FSettling && FClock.isValid() && FClock.elapsed() < kSettleMs; }
  // A report of the window system is answered (see kFirstReportMs).
  bool Answering() const {
    if (!FSettling || !FClock.isValid()) return false;
    return FReported ? FReportClock.elapsed() < kSettleMs : FClock.elapsed() < kFirstReportMs;
  }
  void Showing();
  // The rules give the window its place (a window placed by the program);
  // `stay`: where it is, on the screen.
  void Placing(bool stay = false);
  void Moved(bool spontaneous);
  // A report of the window system that shows the user moving the window.
  bool MovedByUser() const;

  QWidget& FWindow;
  // The place the program gave the window as it showed (or since).
  QRect FGiven;
  bool FSettling = false;
  bool FPlacing = false;
  int FCorrections = 0;
  QElapsedTimer FClock;
  // The window system has reported the window's place since it showed.
  bool FReported = false;
  QElapsedTimer FReportClock;
};

// The platform puts a frame with a title around windows (not the offscreen
// one of the tests).
bool FramesDrawn() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

QMargins MarginsOf(const QWidget& w) {
  const QRect f = w.frameGeometry(), g = w.geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The frame the window system puts around the window: its own when it has
// been on screen, else that of another framed window of the program.
QMargins FrameOf(const QWidget& w) {
  if (w.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  if (const QMargins m = MarginsOf(w); !m.isNull()) return m;
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &w && other->isVisible() && other->windowState() == Qt::WindowNoState &&
        !other->windowFlags().testFlag(Qt::FramelessWindowHint))
      if (const QMargins m = MarginsOf(*other); !m.isNull()) return m;
  return FramesDrawn() ? QMargins(2, 24, 2, 6) : QMargins();
}

// The window has a title the window system draws: it is as wide as the
// title needs.
void FitTitle(QWidget& w) {
  const int need = TitleWidth(w);
  if (w.width() >= need) return;
  if (w.maximumWidth() < need) w.setMaximumWidth(need);
  if (w.minimumWidth() < need) w.setMinimumWidth(need);
  if (w.width() < need) w.resize(need, w.height());
}

bool IsProgramWindow(const QWidget& w) {
  if (!w.isWindow() || w.testAttribute(Qt::WA_DontShowOnScreen)) return false;
  const Qt::WindowType type = w.windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}


// The rules for the windows of the program whose main window is `main`.
class TWindowPlacer final : public QObject {
 public:
  explicit TWindowPlacer(QMainWindow& main) : QObject(&main), FMain(main) {
    setObjectName("qtx_window_placer");
    gPlacer = this;
    TWindowPlace::Of(main).Placement = TPlacement::Screen;
    qApp->installEventFilter(this);
  }
  ~TWindowPlacer() override {
    if (gPlacer == this) gPlacer = nullptr;
  }

  // Places the window as it shows: `stay` keeps it where it is (a window
  // that grows on screen), else where the user left it in this run, else at
  // its stored place, else over its opener.
  void Place(QWidget& w, const TWindowPlace& place, bool stay = false) {
    if (w.windowState() != Qt::WindowNoState) return;
    if (place.Placement == TPlacement::Program) FitTitle(w);
    QRect client = w.geometry();
    TPlaceOrigin origin = TPlaceOrigin::New;
    if (stay) {
      origin = TPlaceOrigin::Left;
    } else if (const std::optional<QRect>& at = place.Left ? place.Left : place.Stored) {
      client.moveTopLeft(at->topLeft());
      origin = place.Left ? TPlaceOrigin::Left : TPlaceOrigin::Stored;
    } else if (place.Placement == TPlacement::Screen && w.testAttribute(Qt::WA_Moved)) {
      origin = TPlaceOrigin::Stored;
    }
    const QRect placed = PlaceWindow(client, origin, Surroundings(w));
    if (placed != w.geometry()) w.setGeometry(placed);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
      case QEvent::Show:
        // A window seen for the first time joins the rules (its record sees
        // this showing too: it is asked after the application).
        if (w->isWindow() && IsProgramWindow(*w)) {
          TWindowPlace::Of(*w);
          if (TakesKeyboardAsShown(*w)) w->activateWindow();
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::KeyPress:
        // The user has the window in hand: what moves it now is the user.
        if (TWindowPlace* p = TWindowPlace::Find(*w->window())) p->EndSettling();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  TPlaceSurroundings Surroundings(const QWidget& w) {
    TPlaceSurroundings s;
    if (&w == &FMain) {
      // The main window, over nothing but the screen it opens on.
      const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
      if (screen) s.Screen = screen->availableGeometry();
      s.Frame = FrameOf(w);
      s.Opener = s.Screen;
      return s;
    }
    QWidget* opener = w.parentWidget() ? w.parentWidget()->window() : nullptr;
    const QScreen* screen = opener && opener->isVisible() && opener->screen() ? opener->screen()
                            : FMain.isVisible() && FMain.screen()       ? FMain.screen()
                                                                        : QGuiApplication::primaryScreen();
    if (screen) s.Screen = screen->availableGeometry();
    s.Frame = FrameOf(w);
    s.Least = w.minimumSize().expandedTo(w.layout() ? w.layout()->totalMinimumSize() : QSize());
    const QWidget* area = FMain.centralWidget();
    if (opener && opener != &FMain && opener->isVisible())
      s.Opener = opener->geometry();
    else if (area && FMain.isVisible() && !FMain.isMinimized())
      s.Opener = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    else
      s.Opener = s.Screen;
    s.MenuTitles = MenuTitles();
    return s;
  }

  // The menu titles where they show, or where they showed last (the menu
  // bar hides while the filter gallery works).
  std::vector<QRect> MenuTitles() {
    auto* bar = qobject_cast<QMenuBar*>(FMain.menuWidget());
    if (bar && bar->isVisible() && FMain.isVisible() && !FMain.isMinimized()) {
      FTitles.clear();
      for (QAction* a : bar->actions()) {
        const QRect r = bar->actionGeometry(a);
        if (a->isVisible() && !a->isSeparator() && !r.isEmpty())
          FTitles.emplace_back(bar->mapToGlobal(r.topLeft()), r.size());
      }
    }
    return FTitles;
  }

  QMainWindow& FMain;
  std::vector<QRect> FTitles;
};

bool TWindowPlace::eventFilter(QObject* watched, QEvent* e) {
  if (watched != &FWindow) return false;
  switch (e->type()) {
    case QEvent::Show:
      if (!e->spontaneous()) Showing();
      break;
    case QEvent::Hide:
      if (!e->spontaneous() && Shown) Left = NormalRect(FWindow);
      FSettling = false;
      break;
    case QEvent::Move:
    case QEvent::Resize:
      Moved(e->spontaneous());
      break;
    case QEvent::WindowTitleChange:
      if (Placement == TPlacement::Program && gPlacer && FWindow.isVisible()) FitTitle(FWindow);
      break;
    default:
      break;
  }
  return false;
}

void TWindowPlace::Showing() {
  Shown = true;
  Placing();
  FGiven = FWindow.geometry();
  FSettling = Placement != TPlacement::None && gPlacer != nullptr;
  FCorrections = 0;
  FReported = false;
  FClock.start();
}

void TWindowPlace::Placing(bool stay) {
  // A window that places itself is only kept on the screen as it grows.
  if (Placement == TPlacement::Own) stay = true;
  if (Placement == TPlacement::None || !gPlacer || FPlacing) return;
  FPlacing = true;
  gPlacer->Place(FWindow, *this, stay);
  FPlacing = false;
}

bool TWindowPlace::MovedByUser() const {
  // The user drags the whole window, at its size, farther than its frame
  // (what the window system gets wrong about the frame moves it less) and
  // elsewhere than the screen's corner.
  const QRect now = FWindow.geometry();
  if (now.size() != FGiven.size()) return false;
  const QScreen* screen = FWindow.screen();
  if (now.topLeft() == QPoint(0, 0) || (screen && now.topLeft() == screen->geometry().topLeft())) return false;
  const QMargins frame = FrameOf(FWindow);
  const QPoint by = now.topLeft() - FGiven.topLeft();
  return std::abs(by.x()) > frame.left() + frame.right() || std::abs(by.y()) > frame.top() + frame.bottom();
}

void TWindowPlace::Moved(bool spontaneous) {
  if (!FWindow.isVisible() || FWindow.windowState() != Qt::WindowNoState || FPlacing) return;
  if (!spontaneous) {
    // A window that takes the size of its contents as it shows is placed
    // again at that size; one that grows later stays on the screen; any
    // other move of the program's is its place now. (The main window is
    // placed as it opens; later it takes the size it is given.)
    if (FWindow.size() != FGiven.size() && Placement != TPlacement::Screen) {
      if (Settling())
        Placing();
      else
        Placing(true);
    }
    FGiven = FWindow.geometry();
    return;
  }
  if (!Answering()) {
    FSettling = false;
    return;
  }
  if (!FReported) {
    FReported = true;
    FReportClock.start();
  }
  // The report may be a late one of an earlier request (the window system
  // answers each in turn): the window goes back to the whole of what it was
  // given, its size too, never to a mix of an old size and the given place.
  if (FWindow.geometry() == FGiven || FCorrections >= kMostCorrections) return;
  if (MovedByUser()) {
    FSettling = false;
    return;
  }
  ++FCorrections;
  QTimer::singleShot(0, this, [this] {
    if (Answering() && FWindow.isVisible() && FWindow.geometry() != FGiven) FWindow.setGeometry(FGiven);
  });
}

}  // namespace

// A dialog takes the keyboard as it shows, so that its keys (Esc, Enter,
// the window system's close key) reach it and not the window it came from:
// a window system may leave the input where it was when a tool window comes
// up. The request waits, where the platform needs it, until the window is
// on screen. Windows meant to show without it (progress, drop-downs) keep
// their way.
bool TakesKeyboardAsShown(const QWidget& w) {
  return qobject_cast<const QDialog*>(&w) && !w.testAttribute(Qt::WA_ShowWithoutActivating) &&
         !w.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void WriteFormPlacement(QWidget* form, TMemIniFile& ini, const QString& section) {
  const TWindowPlace* place = TWindowPlace::Find(*form);
  // A window that never was on screen has no place of its own (its geometry
  // is the corner of the screen it was made at).
  if (place ? !place->Shown : !form->isVisible()) return;
  const TScreenFacts f = Facts(form);
  const QRect g = place ? place->Place() : NormalRect(*form);
  TWindowPlacement p;
  p.ShowCmd = form->isMaximized() ? swMaximized : (form->isMinimized() ? swMinimized : swNormal);
  p.Flags = form->isMaximized() ? 2 : 0;
  p.NormalRect = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  WritePlacementKeys(ini, section.toStdString(), p, f.Ppi, f.Width, f.Height);
}

bool ReadFormPlacement(QWidget* form, const TMemIniFile& ini, const QString& section, bool restoreState) {
  const TScreenFacts f = Facts(form);
  const QRect g = form->geometry();
  TWindowPlacement current;
  current.NormalRect = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  const TReadPlacement r = ReadPlacementKeys(ini, section.toStdString(), current, f.Ppi, f.Width, f.Height);
  TWindowPlace& place = TWindowPlace::Of(*form);
  bool restored = false;
  if (r.PositionStored) {
    const TRect& n = r.Placement.NormalRect;
    if (n.Width() >= 100 && n.Height() >= 80) {
      form->setGeometry(n.Left, n.Top, n.Width(), n.Height());
      place.Stored = form->geometry();
      restored = true;
    }
  }
  if (restoreState && StateFromShowCmd(r.Placement.ShowCmd, TWindowState::Normal) == TWindowState::Maximized) {
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
  }
  return restored;
}

void InstallWindowPlacement(QMainWindow& main) {
  if (!main.findChild<TWindowPlacer*>("qtx_window_placer", Qt::FindDirectChildrenOnly)) new TWindowPlacer(main);
}

void SetPlacement(QWidget& window, TPlacement placement) { TWindowPlace::Of(window).Placement = placement; }

QRect PlaceWindow(QRect client, TPlaceOrigin origin, const TPlaceSurroundings& around) {
  const QRect& screen = around.Screen;
  // No larger than the screen (a window that cannot be made smaller keeps
  // its top left corner, and with it its title, on the screen).
  if (screen.isValid()) client.setSize(client.size().boundedTo(screen.size().shrunkBy(around.Frame)));
  QRect frame = client.marginsAdded(around.Frame);
  if (origin == TPlaceOrigin::New && around.Opener.isValid()) frame.moveCenter(around.Opener.center());
  const auto onScreen = [&screen](QRect r) {
    if (!screen.isValid()) return r;
    r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    return r;
  };
  const auto coversTitle = [&around](const QRect& r) {
    return std::any_of(around.MenuTitles.begin(), around.MenuTitles.end(),
                       [&r](const QRect& t) { return t.intersects(r); });
  };
  // Where the user put it, in this run or an earlier one, it may cover them;
  // kept on the screen (it grew, or the screen is smaller now), it does not
  // come over them. Only a window's first showing keeps clear of them.
  const bool putOverTitles = origin != TPlaceOrigin::New && coversTitle(frame);
  frame = onScreen(frame);
  if (!putOverTitles && coversTitle(frame)) {
    // Below the menu titles; when it is too tall for that, beside them;
    // else below them made lower, as far as the window can be.
    int below = INT_MIN, beside = INT_MIN;
    for (const QRect& t : around.MenuTitles) {
      below = std::max(below, t.bottom() + 1);
      beside = std::max(beside, t.right() + 1);
    }
    QRect down = frame;
    down.moveTop(below);
    QRect side = frame;
    side.moveLeft(beside);
    side = onScreen(side);
    const int lowest = around.Least.height() + around.Frame.top() + around.Frame.bottom();
    if (!screen.isValid() || down.bottom() <= screen.bottom())
      frame = down;
    else if (!coversTitle(side))
      frame = side;
    else if (screen.bottom() + 1 - below >= lowest)
      frame = down.adjusted(0, 0, 0, screen.bottom() - down.bottom());
    else
      frame = onScreen(down);
  }
  return frame.marginsRemoved(around.Frame);
}

int TitleWidth(const QWidget& window) {
  // No title to show: a window without a frame.
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint) || !FramesDrawn()) return 0;
  QString title = window.windowTitle();
  title.remove(QStringLiteral("[*]"));
  if (title.isEmpty()) return 0;
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleFrameRoom;
}

}  // namespace qtx
