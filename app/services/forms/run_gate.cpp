#include "services/forms/run_gate.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "services/forms/form_placement.h"
#include "services/forms/modal_dialogs.h"

#ifdef QTX_WITH_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace qtx {

namespace {

TRunGate* gGate = nullptr;

bool IsModifier(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

// F4 alone: the key the gallery's run looks at.
bool IsStopKey(const QKeyEvent& k) {
  return k.key() == Qt::Key_F4 && (k.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The window of the program that an event goes to: the widget of a window
// of the window system, else the window of the nearest widget among the
// receiver and its parents (an action, a shortcut).
QWidget* WindowOf(QObject* receiver) {
  if (!receiver) return nullptr;
  if (receiver->isWindowType()) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == receiver) return w;
    return nullptr;
  }
  for (QObject* o = receiver; o; o = o->parent())
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
  return nullptr;
}

// A modal window that is open now keeps the input of the windows it blocks.
bool BlockedByModal(QObject* receiver) {
  QWidget* w = WindowOf(receiver);
  return w && qtx::BlockedByModal(*w);
}

constexpr char kLive[] = "qtxTakesInputDuringWork";

bool IsLive(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property(kLive).toBool()) return true;
  return false;
}

// The input goes to a control that takes it while work runs: the one under
// the mouse, the one with the keyboard, or the receiver of a shortcut.
bool ForLiveControl(QObject* watched, const QEvent& e) {
  if (watched->isWidgetType()) return IsLive(static_cast<QWidget*>(watched));
  QWidget* window = WindowOf(watched);
  if (!window) return false;
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      return IsLive(window->childAt(static_cast<const QMouseEvent&>(e).position().toPoint()));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return IsLive(window->focusWidget());
    default:
      return false;
  }
}

}  // namespace

// What the window system says to the program before its windows hear of it:
// the window manager's requests to close a window (Alt+F4, the frame's close
// box), told apart here from the program's own closes of a window (both
// reach the window the same way once the message has been taken), and the
// keys as they are read (the gate then knows which keys still wait in the
// program's queue).
class TRunGate::TWindowSystemMessages final : public QAbstractNativeEventFilter {
 public:
  explicit TWindowSystemMessages(TRunGate& gate) : FGate(gate) {
#ifdef QTX_WITH_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    FConnection = x11->connection();
    FProtocols = Atom("WM_PROTOCOLS");
    FDeleteWindow = Atom("WM_DELETE_WINDOW");
    FMark = Atom("_QTX_INPUT_MARK");
    qApp->installNativeEventFilter(this);
#endif
  }
  ~TWindowSystemMessages() override {
    if (qApp) qApp->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef QTX_WITH_XCB
    if (!FConnection || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7F) {
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE:
        FGate.KeyRead(reinterpret_cast<const xcb_key_press_event_t*>(e)->time);
        return false;
      case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (FMark != XCB_NONE && m->format == 32 && m->type == FMark) {
          FGate.MarkCame(m->data.data32[0]);
          return true;
        }
        if (FProtocols == XCB_NONE || m->format != 32 || m->type != FProtocols || m->data.data32[0] != FDeleteWindow)
          return false;
        for (QWindow* w : QGuiApplication::topLevelWindows())
          if (w->handle() && w->winId() == m->window) return FGate.WindowSystemClose(w);
        return false;
      }
      default:
        return false;
    }
#else
    (void)type;
    (void)message;
    return false;
#endif
  }

 private:
#ifdef QTX_WITH_XCB
  xcb_atom_t Atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
  }
  xcb_connection_t* FConnection = nullptr;
  xcb_atom_t FProtocols = XCB_NONE;
  xcb_atom_t FDeleteWindow = XCB_NONE;
#endif
 public:
  // Sends a mark to the program itself, through the window system: it
  // comes back after everything the window system had for the program by
  // the time it took the mark. False when there is nobody to send it to.
  bool SendMark(QWidget& window, uint32_t mark) {
#ifdef QTX_WITH_XCB
    if (!FConnection || FMark == XCB_NONE || !window.windowHandle()) return false;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = xcb_window_t(window.winId());
    m.type = FMark;
    m.data.data32[0] = mark;
    // (No event mask: the window's own program, this one, gets it.)
    xcb_send_event(FConnection, 0, m.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(FConnection);
    return true;
#else
    (void)window;
    (void)mark;
    return false;
#endif
  }

 private:
#ifdef QTX_WITH_XCB
  xcb_atom_t FMark = XCB_NONE;
#endif
  TRunGate& FGate;
};

void TakesInputDuringWork(QWidget* control, bool takes) { control->setProperty(kLive, takes); }

void AwaitKeyboard(QWidget& window) {
  constexpr int kWaitMs = 2000;
  const QPointer<QWidget> w(&window);
  auto settled = [&w] { return !w || !w->isVisible() || w->isActiveWindow(); };
  // Nothing to wait for: a window the window system does not show or cannot
  // give the keyboard now (a modal dialog keeps it, the program is not the
  // one the user works in).
  if (settled() || !window.windowHandle() || window.testAttribute(Qt::WA_DontShowOnScreen) ||
      qtx::BlockedByModal(window) || QGuiApplication::applicationState() != Qt::ApplicationActive)
    return;
  const QPointer<TRunGate> gate(gGate);
  if (gate) gate->BeginKeyboardWait();
  // The window system's own events go on (the window is drawn, and takes
  // the keyboard); the program's timers wait too, so that nothing of the
  // program's own acts in the middle of a window's showing.
  QElapsedTimer clock;
  clock.start();
  while (!settled() && clock.elapsed() < kWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (!settled()) QThread::msleep(5);
  }
  if (gate) gate->EndKeyboardWait();
  // The input kept aside meanwhile is looked at at the program's next turn.
  QAbstractEventDispatcher::instance()->wakeUp();
}

namespace {

#ifdef QTX_WITH_XCB
xcb_connection_t* X11Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}
#endif

// The window system draws each window straight onto the screen: no
// compositing manager holds the screen's selection for it (X11 only).
bool DrawnOnTheScreen() {
#ifdef QTX_WITH_XCB
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  // The screen's number, as DISPLAY gives it (":0.1"); 0 when it names none.
  int screen = 0;
  if (const char* display = std::getenv("DISPLAY")) {
    const char* dot = std::strrchr(display, '.');
    const char* colon = std::strrchr(display, ':');
    if (dot && colon && dot > colon) screen = std::atoi(dot + 1);
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.data()), nullptr);
  const xcb_atom_t selection = atom ? atom->atom : xcb_atom_t(XCB_NONE);
  std::free(atom);
  // (No such atom: no compositing manager has ever run on this display.)
  if (selection == XCB_NONE) return true;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool none = owner && owner->owner == XCB_NONE;
  std::free(owner);
  return none;
#else
  return false;
#endif
}

// The window manager's frame around a top-level window of the program: its
// ancestor that is a child of the root (the window itself where nobody
// reparents it); 0 when the window system does not say.
uint32_t FrameOf(QWindow& window) {
#ifdef QTX_WITH_XCB
  xcb_connection_t* c = X11Connection();
  if (!c || !window.handle()) return 0;
  xcb_window_t w = xcb_window_t(window.winId());
  for (int depth = 0; depth < 8; ++depth) {
    xcb_generic_error_t* error = nullptr;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), &error);
    std::free(error);
    if (!tree) return 0;
    const xcb_window_t parent = tree->parent;
    const xcb_window_t root = tree->root;
    std::free(tree);
    if (parent == root || parent == XCB_NONE) return w;
    w = parent;
  }
#else
  (void)window;
#endif
  return 0;
}

// The window shows on the screen. (A question to the window system and its
// answer: what it sent before the answer, as the redraws that a window
// taken off the screen asks of those under it, is on its way to the
// program by then.)
bool Shows(uint32_t window) {
#ifdef QTX_WITH_XCB
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), &error);
  std::free(error);  // (a frame the window manager destroyed shows no more)
  const bool shows = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return shows;
#else
  (void)window;
  return false;
#endif
}

}  // namespace

TUncoverWait::TUncoverWait(QWidget& gone, QWidget& under) {
  FClock.start();
  QWindow* handle = under.windowHandle();
  const QRect place = gone.frameGeometry();
  // Nothing to wait for: the window system draws nothing anew there (the
  // window under it does not show, or lies elsewhere), or keeps a picture of
  // every window by itself.
  if (!handle || !gone.windowHandle() || !under.isVisible() || under.isMinimized() ||
      under.testAttribute(Qt::WA_DontShowOnScreen) ||
      !place.intersects(QRect(under.mapToGlobal(QPoint(0, 0)), under.size())) || !DrawnOnTheScreen())
    return;
  FFrame = FrameOf(*gone.windowHandle());
  FWindow = handle;
  handle->installEventFilter(this);
}

TUncoverWait::~TUncoverWait() {
  if (FWindow) FWindow->removeEventFilter(this);
}

bool TUncoverWait::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::Expose || e->type() == QEvent::Paint) FExposed = true;
  return false;
}

void TUncoverWait::Await() {
  // The window manager takes the frame off the screen in its own time (a
  // while on a busy machine); the bound is for one that never does. With no
  // frame to look at, the redraw alone is waited for, a shorter while.
  const int boundMs = FFrame ? 2000 : 500;
  // Once the frame is off, the redraws it asked for come within moments;
  // none comes where another window lay between.
  constexpr int kAfterFrameMs = 100;
  QElapsedTimer sinceFrame;
  // The window system's own events go on; the program's timers and the
  // user's input wait, as they do while a window waits for the keyboard.
  while (FWindow && !FExposed) {
    if (FFrame && !sinceFrame.isValid() && !Shows(FFrame)) sinceFrame.start();
    if (sinceFrame.isValid() ? sinceFrame.elapsed() >= kAfterFrameMs : FClock.elapsed() >= boundMs) break;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (!FExposed) QThread::msleep(5);
  }
  // (What it drew goes to the window system at the next turn.)
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
  // The input kept aside meanwhile is looked at at the program's next turn.
  QAbstractEventDispatcher::instance()->wakeUp();
}

TInputBeforeShowing::TInputBeforeShowing() {
  if (!gGate || gGate->Armed() || gGate->Delivering()) return;
  FGate = gGate;
  FGate->BeginShowing();
  if (FGate->KeysOnTheWay()) QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

TInputBeforeShowing::~TInputBeforeShowing() {
  if (FGate) FGate->EndShowing();
}

TRunGate* RunGate() { return gGate; }
void SetRunGate(TRunGate* gate) { gGate = gate; }

void AfterHeldInput(QObject* context, std::function<void()> fn) {
  if (gGate) {
    gGate->AfterHeldInput(context, std::move(fn));
    return;
  }
  QMetaObject::invokeMethod(
      context, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

TRunGate::TRunGate(QWidget* main, std::function<void()> stop)
    : FMain(main), FStop(std::move(stop)), FMessages(std::make_unique<TWindowSystemMessages>(*this)) {
  qApp->installEventFilter(this);
}

TRunGate::~TRunGate() {
  if (qApp) qApp->removeEventFilter(this);
  if (gGate == this) gGate = nullptr;
}

void TRunGate::Arm() {
  FArmed = true;
  FModalAtArm = QApplication::activeModalWidget();
  // Input that still waits from earlier work comes before this work too.
  for (const THeld& h : FHeld)
    if (h.Acts) {
      Stop();
      break;
    }
}

void TRunGate::Disarm() {
  FArmed = false;
  // What comes before the held input is delivered waits behind it.
  if (!FHeld.empty()) FDraining = true;
  ScheduleDelivery();
}

void TRunGate::AfterHeldInput(QObject* context, std::function<void()> fn) {
  FAfter.push_back(TAfter{context, std::move(fn)});
  if (!FArmed) ScheduleDelivery();
}

// Held while work runs, unless the work has opened a window of its own that
// takes the input now (Qt keeps the input of the windows it blocks).
bool TRunGate::Holds() const {
  // A window that a command opens is being shown: what comes meanwhile is
  // for it.
  if (!FArmed && FShowing > 0 && FDelivering == 0) return true;
  // (What the gate hands on itself goes through, unless it begins work.)
  if (!FArmed && (!FDraining || FDelivering > 0)) return false;
  QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == FModalAtArm;
}

void TRunGate::Stop() {
  if (FStop) FStop();
}

void TRunGate::Hold(QObject* receiver, const QEvent& e, bool acts) {
  FHeld.push_back(THeld{receiver, std::shared_ptr<QEvent>(e.clone()), acts});
  if (acts) Stop();
}

bool TRunGate::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Keys come from the window system to a window, then on to its widgets.
      if (!watched->isWindowType() || !e->spontaneous()) return false;
      const auto* k = static_cast<QKeyEvent*>(e);
      KeyArrived(uint32_t(k->timestamp()));
      const bool press = e->type() == QEvent::KeyPress;
      if (IsStopKey(*k) && !k->isAutoRepeat()) FStopKeyDown = press;
      if (!press && FEaten.erase(k->key()) > 0) return true;  // the rest of a key eaten below
      if (!Holds() || ForLiveControl(watched, *e)) return false;
      if (IsStopKey(*k)) return true;
      const bool acts = press && !IsModifier(k->key());
      if (acts && k->key() == Qt::Key_Escape && FMain && watched == FMain->windowHandle()) {
        FEaten.insert(k->key());
        Stop();
        return true;
      }
      Hold(watched, *e, acts);
      return true;
    }
    case QEvent::Shortcut:
      // A key that the shortcut map gave to an action, a shortcut or a
      // button before any window saw it.
      if (!Holds() || ForLiveControl(watched, *e)) return false;
      Hold(watched, *e, true);
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      if (!watched->isWindowType() || !e->spontaneous() || !Holds() || ForLiveControl(watched, *e)) return false;
      // A button let go only ends what its press began.
      Hold(watched, *e, e->type() != QEvent::MouseButtonRelease);
      return true;
    case QEvent::ShowToParent:
      if (!FArmed && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && TakesKeyboardAsShown(*w)) KeyboardTakenBy(*w);
      }
      return false;
    case QEvent::ApplicationDeactivate:
      FStopKeyDown = false;
      return false;
    default:
      return false;
  }
}

void TRunGate::KeyboardTakenBy(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (!handle) return;
  bool taken = false;
  for (THeld& h : FHeld) {
    const QEvent::Type t = h.Event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && h.Receiver != handle) {
      h.Receiver = handle;
      taken = true;
    }
  }
  // (Shown while what was held is being handed on, by a command among it:
  // the keys after the command reach the window while it is open.)
  if (taken && FDelivering > 0) ScheduleDelivery();
}

void TRunGate::KeyRead(uint32_t time) {
  FKeysOnTheWay.push_back(time);
  // (A bound: keys that no window ever hears of, as those a modal window
  // blocks, are forgotten with the next key that arrives.)
  if (FKeysOnTheWay.size() > 256) FKeysOnTheWay.pop_front();
}

void TRunGate::ReadInputUpToNow(const std::function<void()>& pump) {
  constexpr int kBoundMs = 2000;
  const uint32_t mark = ++FMarkSent;
  if (!FMain || !FMessages->SendMark(*FMain->window(), mark)) return;
  // The window system handles what it is sent in order: the mark comes back
  // after what the program drew before it, and after the input it took
  // before that drawing.
  QElapsedTimer clock;
  clock.start();
  while (int32_t(FMarkCame - mark) < 0 && clock.elapsed() < kBoundMs) {
    pump();
    if (int32_t(FMarkCame - mark) < 0) QThread::msleep(1);
  }
}

void TRunGate::KeyArrived(uint32_t time) {
  // Keys are read and handed on in order: those read up to this one have
  // come, or will not come any more.
  while (!FKeysOnTheWay.empty() && int32_t(FKeysOnTheWay.front() - time) <= 0) FKeysOnTheWay.pop_front();
}

void TRunGate::EndKeyboardWait() {
  if (--FKeyboardWaits > 0 || FArmed) return;
  // What comes before the held input is delivered waits behind it.
  if (!FHeld.empty()) FDraining = true;
  ScheduleDelivery();
}

bool TRunGate::WindowSystemClose(QWindow* window) {
  if (!Holds()) return false;
  Hold(window, QCloseEvent(), true);
  return true;
}

void TRunGate::ScheduleDelivery() {
  if (FHeld.empty() && FAfter.empty()) return;
  QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
}

// The held events are handed on in order. One that begins new work (a click
// on a command) lets the next ones wait for that work and stop it, as input
// that came during it does: they are still held while it runs.
void TRunGate::Deliver() {
  if (FArmed) return;  // new work began meanwhile: its end delivers
  if (FKeyboardWaits > 0) return;  // a window waits for the keyboard: its wait's end delivers
  while (!FHeld.empty()) {
    THeld held = std::move(FHeld.front());
    FHeld.pop_front();
    DeliverOne(std::move(held));
    if (FArmed) return;
  }
  FDraining = false;
  std::vector<TAfter> after;
  after.swap(FAfter);
  for (TAfter& a : after) {
    if (FArmed) {
      FAfter.push_back(std::move(a));
      continue;
    }
    if (a.Context) a.Fn();
  }
}

void TRunGate::DeliverOne(THeld held) {
  if (!held.Receiver || BlockedByModal(held.Receiver)) return;
  ++FDelivering;
  struct TDone {
    int& Depth;
    ~TDone() { --Depth; }
  } done{FDelivering};
  if (held.Event->type() == QEvent::Close) {
    auto* window = static_cast<QWindow*>(held.Receiver.data());
    if (window->isVisible()) window->close();
    return;
  }
  QCoreApplication::sendEvent(held.Receiver, held.Event.get());
}

}  // namespace qtx
