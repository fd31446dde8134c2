// The command sweep's table machinery for the main window and its layer
// palette: what a user may see after a command (the shared observation,
// plus the work area as drawn, the clipboard, a page handed to the browser,
// a pop-up menu, the main window closing), a row of a window's table with
// the route the user takes to the command, and the completeness check that
// every command of the window is in the table or in the list of what is
// left out.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <map>
#include <optional>
#include <set>

#include "codecs/png_codec.h"
#include "document/exchange_stream.h"
#include "document/forms/full_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/layer_commands.h"
#include "gallery/forms/filter_gallery_form.h"
#include "services/app_flags.h"
#include "services/forms/open_link.h"
#include "shell/effect_commands.h"
#include "shell/forms/http_get_file.h"
#include "shell/web_links.h"
#include "sweep/sweep_support.h"
#include "test_support.h"

namespace qtx::test {

// What a user sees after a command. A row names the ones it must show (any
// one of them will do).
enum TSeen : unsigned {
  kDialog = 1u << 0,     // a modal dialog came up (recorded and closed again)
  kWindow = 1u << 1,     // a window appeared or went
  kMessage = 1u << 2,    // a message or a question
  kDocument = 1u << 3,   // a document opened, closed or changed (layers, selection, mode, caption)
  kSettings = 1u << 4,   // the settings file changed
  kFile = 1u << 5,       // a file of the test's folder, outside the undo store's work folder
  kStatus = 1u << 6,     // the status line or the main window's title
  kScreen = 1u << 7,     // the documents as drawn, their windows, the bars, the menus' texts, the tiled view
  kClipboard = 1u << 8,  // the clipboard's picture
  kBrowser = 1u << 9,    // a web page handed to the desktop's browser
  kPopup = 1u << 10,     // a pop-up menu opened
  kClosed = 1u << 11,    // the main window closed
};

inline std::string SeenText(unsigned seen) {
  static const std::pair<unsigned, const char*> names[] = {
      {kDialog, "dialog"},   {kWindow, "window"},     {kMessage, "message"}, {kDocument, "document"},
      {kSettings, "settings"}, {kFile, "file"},       {kStatus, "status"},   {kScreen, "screen"},
      {kClipboard, "clipboard"}, {kBrowser, "browser"}, {kPopup, "popup"},   {kClosed, "closed"}};
  std::string s;
  for (const auto& [flag, name] : names)
    if (seen & flag) s += std::string(s.empty() ? "" : "|") + name;
  return s.empty() ? "nothing" : s;
}

// What a command did: the shared outcome and the rest of what a user sees.
struct TSeenNow {
  TSweepOutcome Outcome;
  unsigned Seen = 0;
  std::vector<std::string> Popups, Pages;
  std::string Describe() const {
    std::string s = Outcome.Describe() + " {" + SeenText(Seen) + "}";
    for (const auto& p : Popups) s += " popup[" + p + "]";
    for (const auto& p : Pages) s += " page[" + p + "]";
    return s;
  }
};

class TCommandSweep;

// A row of a window's table: the command by its object name, the routes a
// user takes to it, what must be seen, the state it needs, or why it is
// inert in this program. A name "menu/*" stands for the entries a menu
// builds from data (recent files, layers, languages, effects).
struct TRow {
  std::string Name;
  std::string Routes;
  unsigned Seen = 0;
  std::function<void(TCommandSweep&)> Before = {};
  const char* InertBecause = nullptr;
};

// What a window's table leaves out: a command (or a kind of them, in <>) and why.
struct TLeftOut {
  std::string Name;
  const char* Because;
};

// An entry a menu builds from data, found again by its menu and caption
// (the menus rebuild these entries as they open).
struct TEntry {
  QPointer<QMenu> Menu;
  QString Text;
};

inline uint64_t ImageHash(const QImage& image) {
  const QImage i = image.convertToFormat(QImage::Format_ARGB32);
  uint64_t h = SweepMix(0xCBF29CE484222325ull, uint64_t(i.width()) << 32 | uint32_t(i.height()));
  for (int y = 0; y < i.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(i.constScanLine(y));
    for (int x = 0; x < i.width(); ++x) h = SweepMix(h, row[x]);
  }
  return h;
}

inline uint64_t RectHash(const QRect& r) {
  return uint64_t(uint16_t(r.x())) << 48 | uint64_t(uint16_t(r.y())) << 32 | uint64_t(uint16_t(r.width())) << 16 |
         uint64_t(uint16_t(r.height()));
}

// The main window with a document, its messages, dialogs, file dialogs,
// pop-up menus and web pages recorded, and the machinery to sweep a table.
class TCommandSweep : public TSweepFixture {
 public:
  // The rows' states reach the window, the folder and the answers.
  using TMainFormFixture::dir;
  using TMainFormFixture::form;
  using TSweepFixture::Answer;
  using TSweepFixture::FileDialog;
  using TSweepFixture::Respond;

  // --- states a row may ask for (Before) ---
  TDocument& ActiveDoc() { return form->ActiveView()->Doc(); }
  // A picture file in the test's folder.
  std::string SavedPicture(const std::string& name) {
    TBitmap32 b = NoiseBitmap(24, 18, 7);
    for (int i = 0; i < 24 * 18; ++i) b.Bits()[i] |= 0xFF000000u;
    const std::string file = (dir.Path / name).string();
    SaveBitmap32ToPng(file, b);
    return file;
  }
  // The active document comes from a file and was changed since.
  void ModifiedFromFile() {
    ActiveDoc().FileName = SavedPicture("revert.png");
    form->mnFlipHorzClick();
    ActiveDoc().UndoRedo().SetModified(true);
  }
  void PictureOnClipboard() {
    QImage picture(12, 10, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    QApplication::clipboard()->setImage(picture);
    form->ClipboardChanged();
  }
  // Three layers over the background, the middle one selected.
  void ThreeLayers() {
    TView& v = *form->ActiveView();
    TBitmapLayer* middle = AddNoiseLayer(v, 20, 16, 2);
    AddNoiseLayer(v, 12, 10, 3);
    v.SetSelection(middle);
    form->AfterLayerChange(v);
  }
  // A selection rectangle pending over part of the image.
  void PendingSelection() {
    TDocument& d = ActiveDoc();
    SelectAll(d);
    if (TBitmapLayer* sel = d.Selection()) sel->Location = TFloatRect{8, 6, 40, 30};
    form->AfterLayerChange(*form->ActiveView());
  }
  void RemoveWallpaper() {
    std::error_code ec;
    std::filesystem::remove(DefaultSettingsIniPath().parent_path() / "qtxdesktop.bmp", ec);
  }
  // A square document (the seamless rotations need one).
  void SquareDocument() {
    for (TView* v : form->Views()) CloseDocument(v);
    EXPECT_TRUE(WaitFor([this] { return form->MDIArea->subWindowList().isEmpty(); }));
    NoiseDocument(48, 48);
  }
  void SisterProgramMissing() {
    std::filesystem::create_directories(dir.Path / "docs" / "Corvalin MS");
    WriteBytes(dir.Path / "docs" / "Corvalin MS" / "Corvalin MS.ini",
               "[Install]\r\nVKD=" + (dir.Path / "no such program").string() + "\r\n");
  }
  void ShrinkDocumentWindow() {
    if (QMdiSubWindow* sub = form->MDIArea->activeSubWindow()) sub->resize(120, 100);
  }
  void TwoTiledDocuments() {
    form->CreateNewImage(40, 30, 0xFF204060u);
    form->MDIArea->tileSubWindows();
  }
  // A picture handed over by the plug-in through an exchange stream.
  void RoundTripDocument() {
    TBitmap32 picture = NoiseBitmap(20, 14, 5);
    TByteMap mask(20, 14);
    mask.Clear(255);
    const std::string stream = (dir.Path / "handed.qtxx").string();
    EXPECT_TRUE(WriteExchangeFile(stream, picture, mask));
    form->OpenExternalFile(stream);
    EXPECT_TRUE(form->ActiveView() && form->ActiveView()->Doc().FromHost);
  }
  // A free transform of the selected layer at work, entered from the menu.
  void FreeTransform() {
    form->mnFreeTransformClick(true);
    EXPECT_TRUE(form->ToolBar3->isVisible());
  }
  void TiledView() {
    form->mnEditTextureTileClick();
    EXPECT_TRUE(WaitShown(form->FullForm));
  }

  // --- the sweep ---

  // Puts the program back to one 64 x 48 document of noise with a noise
  // layer selected, nothing else open, every answer at its default.
  virtual void Fresh() {
    if (ProgramState().TiledViewShown) form->FullForm->close();
    form->TiledModes = {};
    if (form->ToolBar3->isVisible()) form->tbbCancelClick();
    if (form->ToolBarWindow->isFloating()) form->ToolBarWindow->setFloating(false);
    if (form->LayerPaletteDock->isVisible()) form->LayerPaletteDock->close();
    CloseModelessWindows();
    if (!ToolPal().isVisible()) ToolPal().show();
    for (TView* v : form->Views()) CloseDocument(v);
    // The windows go (and leave the window list) as the event loop deletes them.
    EXPECT_TRUE(WaitFor([this] {
      return form->MDIArea->subWindowList().isEmpty() && form->TabControlWindow->count() == 0;
    }));
    if (QAction* first = form->smViewLanguage->actions().value(0); first && !first->isChecked())
      form->LanguageItemClick(first);
    form->mnSmallIconesClick();
    if (!form->mnWindowList->isChecked()) form->mnWindowList->setChecked(true);
    QApplication::clipboard()->clear();
    form->ClipboardChanged();
    Answer = QMessageBox::No;
    FileDialog = {};
    Respond = {};
    NoiseDocument(64, 48);
    TView& v = *form->ActiveView();
    AddNoiseLayer(v, 32, 24, 1);
    form->AfterLayerChange(v);
    Settle();
  }

  // Lets the idle handler and the events of the last change run.
  void Settle() {
    QApplication::processEvents();
    if (form->isVisible()) form->AppEventsIdle();
    QApplication::processEvents();
  }

  // Everything a user can see that the shared state does not hold.
  struct TLook {
    uint64_t Screen = 0, Clipboard = 0, Files = 0;
    bool Shown = true;
    std::set<const QWidget*> Windows;
  };
  uint64_t ScreenLook() {
    uint64_t h = 1;
    // The document windows in their stacking order, the front one marked.
    const TView* active = form->ActiveView();
    for (QMdiSubWindow* s : form->MDIArea->subWindowList(QMdiArea::StackingOrder)) {
      h = SweepMix(h, RectHash(s->geometry()));
      h = SweepMix(h, uint64_t(s->windowState()) << 1 | uint64_t(s->widget() == active));
      if (QWidget* w = s->widget(); w && w->isVisible()) h = SweepMix(h, ImageHash(w->grab().toImage()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{form->menuBar(), form->ToolBar1, form->ToolBar2, form->ToolBar3,
                                                     form->PlugInToolBar, form->ToolBarWindow, form->LayerPaletteDock})
      h = SweepMix(h, uint64_t(w->isVisible()) << 1 | uint64_t(w->isWindow()));
    h = SweepMix(h, uint64_t(form->ToolBar1->iconSize().width()));
    h = SweepMix(h, uint64_t(qApp->palette().color(QPalette::Window).rgb()));
    for (QAction* a : form->menuBar()->actions()) h = SweepMix(h, std::hash<std::string>()(a->text().toStdString()));
    if (form->FullForm && form->FullForm->isVisible()) {
      h = SweepMix(h, ImageHash(form->FullForm->Image->grab().toImage()));
    }
    return h;
  }
  // The files of the test's folder with their sizes and write times, but
  // the undo store's snapshots in the work folder.
  uint64_t FilesLook() const {
    namespace fs = std::filesystem;
    uint64_t h = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir.Path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->path() == dir.Path / "work") {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file(ec)) continue;
      const auto written = uint64_t(it->last_write_time(ec).time_since_epoch().count());
      h += SweepMix(SweepMix(std::hash<std::string>()(it->path().string()), uint64_t(it->file_size(ec))), written);
    }
    return h;
  }
  TLook Look() {
    TLook l;
    l.Shown = form->isVisible();
    l.Screen = l.Shown ? ScreenLook() : 0;
    const QImage clip = QApplication::clipboard()->image();
    l.Clipboard = clip.isNull() ? 0 : ImageHash(clip);
    l.Files = FilesLook();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<QMenu*>(w)) l.Windows.insert(w);
    return l;
  }

  // Runs `trigger` as the user's command: modal dialogs are recorded and
  // answered (Respond, then rejected), pop-up menus recorded and closed;
  // then waits, with the forms' bound, until one of `expect` was seen (none:
  // nothing is waited for).
  TSeenNow Watch(const std::function<void()>& trigger, unsigned expect) {
    FMessages.clear();
    FDialogs.clear();
    FPopups.clear();
    FPages.clear();
    const TSweepState before = State();
    const TLook look = Look();
    TModalAnswerer answerer(FDialogs, Respond, &FPopups);
    trigger();
    QApplication::processEvents();
    TSeenNow now;
    auto collect = [&] {
      const bool shown = form->isVisible();
      now.Outcome = shown ? Compare(before, State()) : TSweepOutcome{};
      now.Outcome.Dialogs = FDialogs;
      now.Outcome.Messages = FMessages;
      now.Popups = FPopups;
      now.Pages = FPages;
      const TLook after = Look();
      unsigned s = 0;
      const TSweepOutcome& o = now.Outcome;
      if (!o.Dialogs.empty()) s |= kDialog;
      if (!o.Windows.empty() || after.Windows != look.Windows) s |= kWindow;
      if (!o.Messages.empty()) s |= kMessage;
      if (o.DocumentsChanged) s |= kDocument;
      if (o.SettingsChanged) s |= kSettings;
      if (after.Files != look.Files) s |= kFile;
      if (o.StatusChanged) s |= kStatus;
      if (shown && after.Screen != look.Screen) s |= kScreen;
      if (after.Clipboard != look.Clipboard) s |= kClipboard;
      if (!now.Pages.empty()) s |= kBrowser;
      if (!now.Popups.empty()) s |= kPopup;
      if (look.Shown && !shown) s |= kClosed;
      now.Seen = s;
      return (s & expect) != 0;
    };
    if (expect) (void)WaitFor(collect);
    else collect();
    return now;
  }

  // --- routes ---

  // The menus from the menu bar down to `menu`, top first.
  static std::vector<QMenu*> MenuChain(QMenu* menu) {
    std::vector<QMenu*> chain;
    for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parent())) chain.insert(chain.begin(), m);
    return chain;
  }
  static bool Reachable(const QAction* a) { return a && a->isVisible() && a->isEnabled(); }

  // Opens the menus from the menu bar down to `menu`, as a user does; the
  // reason when one of them cannot be opened.
  std::string OpenMenuBarMenu(QMenu* menu) {
    if (!form->menuBar()->isVisible() || !form->menuBar()->isEnabled()) return "the menu bar is hidden";
    for (QMenu* m : MenuChain(menu)) {
      if (!Reachable(m->menuAction())) return "menu \"" + m->title().toStdString() + "\" is hidden or disabled";
      emit m->aboutToShow();
    }
    return {};
  }
  // A right click's context-menu request at the middle of `w`.
  static void RightClick(QWidget* w) {
    const QPoint at = w->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
  }
  // Opens the document's context menu (over the tiled view while it is
  // shown), as a right click does.
  std::string OpenDocumentPopup() {
    QWidget* image = nullptr;
    if (ProgramState().TiledViewShown) {
      image = form->FullForm->Image;
    } else if (TView* v = form->ActiveView()) {
      image = v->ImageView->viewport();
    } else {
      return "no document";
    }
    RightClick(image);
    if (!WaitFor([this] { return form->ImageViewPopupMenu->isVisible(); })) return "the context menu did not open";
    emit form->ImageViewPopupMenu->aboutToShow();
    return {};
  }

  // A command of a document window's system menu by its English caption.
  static std::string FrameCommandName(const QAction* a) {
    const QVariant english = a->property("qtxEnglishCaption");
    return (english.isValid() ? english.toString() : a->text()).toStdString();
  }

  // The menus that hold the commands of the main window's menu bar.
  std::vector<QMenu*> MenuBarMenus() const {
    std::vector<QMenu*> out;
    std::function<void(QMenu*)> add = [&](QMenu* m) {
      out.push_back(m);
      for (QAction* a : m->actions())
        if (a->menu()) add(a->menu());
    };
    for (QAction* a : form->menuBar()->actions())
      if (a->menu()) add(a->menu());
    return out;
  }
  bool InMenuTree(QMenu* root, const QAction* a) const {
    for (QAction* x : root->actions()) {
      if (x == a) return true;
      if (x->menu() && InMenuTree(x->menu(), a)) return true;
    }
    return false;
  }
  // The menu of the menu bar that holds `a` directly.
  QMenu* MenuBarMenuOf(const QAction* a) const {
    for (QMenu* m : MenuBarMenus())
      if (m->actions().contains(const_cast<QAction*>(a))) return m;
    return nullptr;
  }
  QToolBar* BarOf(const QAction* a) const {
    for (QToolBar* bar : form->findChildren<QToolBar*>())
      if (bar->actions().contains(const_cast<QAction*>(a))) return bar;
    return nullptr;
  }
  // A control of the main window's tool bars by its name.
  QWidget* BarControl(const std::string& name) const {
    for (QToolBar* bar : {form->ToolBar1, form->ToolBar2, form->ToolBar3, form->PlugInToolBar})
      if (auto* w = bar->findChild<QWidget*>(QString::fromStdString(name))) return w;
    return nullptr;
  }
  QAction* NamedAction(const std::string& name) const {
    for (QAction* a : form->findChildren<QAction*>(QString::fromStdString(name)))
      if (!a->isSeparator()) return a;
    return nullptr;
  }

  // A control used the way a user uses it: a combo box steps to its next
  // entry with the arrow key, a slider and a spin box step with theirs, a
  // button is clicked.
  static void UseControl(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QTest::keyClick(combo, Qt::Key_Down);
    } else if (auto* slider = qobject_cast<TKvoCustomSlider*>(w)) {
      QTest::keyClick(slider, Qt::Key_Left);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
      QTest::keyClick(spin, Qt::Key_Up);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      button->click();
    }
  }

  // Reaches the command of `row` by route `route` with `entry` (a data-built
  // entry of a "menu/*" row); fills `trigger`, or answers why it cannot be
  // reached.
  virtual std::string Reach(const TRow& row, char route, const TEntry* entry, std::function<void()>& trigger) {
    const std::string& name = row.Name;
    auto entryIn = [entry](QMenu* menu) -> QAction* {
      if (!menu || !entry) return nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == entry->Text) return a;
      return nullptr;
    };
    switch (route) {
      case 'm': {
        QAction* named = entry ? nullptr : NamedAction(name);
        QMenu* menu = entry ? entry->Menu.data() : named ? MenuBarMenuOf(named) : nullptr;
        if (!menu) return "not in the menus";
        if (std::string why = OpenMenuBarMenu(menu); !why.empty()) return why;
        QAction* a = entry ? entryIn(menu) : named;
        if (!Reachable(a)) return "hidden or disabled";
        trigger = [a] { a->trigger(); };
        return {};
      }
      case 'b': {
        if (const auto slash = name.find('/'); slash != std::string::npos) {
          auto* dock = form->findChild<QDockWidget*>(QString::fromStdString(name.substr(0, slash)));
          auto* button = dock ? dock->findChild<QAbstractButton*>(QString::fromStdString(name.substr(slash + 1))) : nullptr;
          if (!button || !button->isVisible() || !button->isEnabled()) return "no such button on screen";
          trigger = [button] { button->click(); };
          return {};
        }
        QAction* a = NamedAction(name);
        QToolBar* bar = a ? BarOf(a) : nullptr;
        if (!bar || !bar->isVisible()) return "its tool bar is not shown";
        auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(a));
        if (!button || !button->isVisible() || !button->isEnabled()) return "its button is hidden or disabled";
        trigger = [button] { button->click(); };
        return {};
      }
      case 'c': {
        QWidget* w = BarControl(name);
        if (!w || !w->isVisible() || !w->isEnabled()) return "the control is hidden or disabled";
        trigger = [w] { UseControl(w); };
        return {};
      }
      case 'p': {
        if (std::string why = OpenDocumentPopup(); !why.empty()) return why;
        QAction* a = entryIn(form->mnSelectLayerPM);
        if (!entry) {
          for (QAction* x : form->ImageViewPopupMenu->actions())
            if (x->objectName().toStdString() == name) a = x;
        } else if (!Reachable(form->mnSelectLayerPM->menuAction())) {
          return "the Select Layer submenu is disabled";
        }
        form->ImageViewPopupMenu->hide();
        if (!Reachable(a)) return "hidden or disabled in the context menu";
        trigger = [a] { a->trigger(); };
        return {};
      }
      case 'v': {
        if (!form->ToolBar3->isVisible() || !form->tbbRotate->isEnabled()) return "the pivot button is not usable";
        emit form->RotatePopupMenu->aboutToShow();
        QAction* a = form->RotatePopupMenu->findChild<QAction*>(QString::fromStdString(name));
        if (!Reachable(a)) return "hidden or disabled in the pivot menu";
        trigger = [a] { a->trigger(); };
        return {};
      }
      case 'f': {
        TView* v = form->ActiveView();
        QMdiSubWindow* sub = v ? qobject_cast<QMdiSubWindow*>(v->parentWidget()) : nullptr;
        QMenu* menu = sub ? sub->systemMenu() : nullptr;
        if (!menu) return "the document window has no system menu";
        emit menu->aboutToShow();
        QAction* a = nullptr;
        for (QAction* x : menu->actions())
          if (FrameCommandName(x) == name) a = x;
        if (!Reachable(a)) return "hidden or disabled in the document window's menu";
        trigger = [a] { a->trigger(); };
        return {};
      }
      case 't': {
        QTabBar* tabs = form->TabControlWindow;
        if (!tabs->isVisible() || tabs->count() < 2) return "the window list shows fewer than two tabs";
        const int other = tabs->currentIndex() == 0 ? 1 : 0;
        trigger = [tabs, other] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(other).center()); };
        return {};
      }
      default:
        return "unknown route";
    }
  }

  // The entries a "menu/*" row stands for, in the state its Before set.
  std::vector<TEntry> DataEntries(const std::string& menuName, const std::set<std::string>& listed) {
    std::vector<TEntry> out;
    if (menuName == "mnEffects") {
      for (QAction* category : form->mnEffects->actions()) {
        if (!category->menu()) continue;
        for (QAction* a : category->menu()->actions())
          if (!a->isSeparator() && !listed.count(a->objectName().toStdString())) out.push_back({category->menu(), a->text()});
      }
      return out;
    }
    QMenu* menu = form->findChild<QMenu*>(QString::fromStdString(menuName));
    if (!menu) return out;
    if (menu == form->mnSelectLayerPM) {
      (void)OpenDocumentPopup();
      form->ImageViewPopupMenu->hide();
    } else {
      (void)OpenMenuBarMenu(menu);
    }
    for (QAction* a : menu->actions()) {
      // The checked entry is the state already shown (the selected layer,
      // the language in use).
      if (!a->isSeparator() && !(a->isCheckable() && a->isChecked())) out.push_back({menu, a->text()});
    }
    return out;
  }

  // Sweeps one row along each of its routes, from a fresh state each time
  // (a "menu/*" row: for each entry of the menu). `listed`: the names of the
  // table's rows, which the Effects rule leaves to them.
  void SweepRow(const TRow& row, const std::set<std::string>& listed = {}) {
    const auto star = row.Name.find("/*");
    const std::string entryMenu = star == std::string::npos ? std::string() : row.Name.substr(0, star);
    auto prepare = [&] {
      Fresh();
      if (row.Before) row.Before(*this);
      Settle();
    };
    for (char route : row.Routes) {
      const std::string where = row.Name + " [" + route + "]";
      size_t count = 1;
      std::vector<QString> texts;
      if (!entryMenu.empty()) {
        prepare();
        for (const TEntry& e : DataEntries(entryMenu, listed)) texts.push_back(e.Text);
        count = texts.size();
        EXPECT_GT(count, 0u) << where << ": the menu builds no entry";
      }
      for (size_t i = 0; i < count; ++i) {
        prepare();
        std::optional<TEntry> entry;
        std::string entryText;
        if (!entryMenu.empty()) {
          for (const TEntry& e : DataEntries(entryMenu, listed))
            if (e.Text == texts[i]) entry = e;
          entryText = " entry \"" + texts[i].toStdString() + "\"";
          if (!entry) {
            ADD_FAILURE() << where << entryText << ": the entry went";
            continue;
          }
        }
        std::function<void()> trigger;
        const std::string why = Reach(row, route, entry ? &*entry : nullptr, trigger);
        if (row.InertBecause) {
          EXPECT_FALSE(why.empty()) << where << entryText << ": listed as inert (" << row.InertBecause
                                    << ") but a user can reach it";
          continue;
        }
        if (!why.empty()) {
          ADD_FAILURE() << where << entryText << ": cannot be reached: " << why;
          continue;
        }
        std::string galleryShows;
        const bool gallery = entryMenu == "mnEffects";
        if (gallery) {
          Respond = [&galleryShows](QWidget& w) {
            if (auto* g = qobject_cast<TFilterGalleryForm*>(&w)) galleryShows = g->ComboBox->currentText().toStdString();
          };
        }
        const TSeenNow seen = Watch(trigger, row.Seen);
        EXPECT_NE(seen.Seen & row.Seen, 0u)
            << where << entryText << ": a user sees" << seen.Describe() << ", the table wants " << SeenText(row.Seen);
        if (gallery) {
          EXPECT_EQ(galleryShows, EffectDisplayName(texts[i].toStdString())) << where << entryText;
        }
      }
    }
  }

  // --- completeness ---

  // Every command a user can reach in the main window, as "route:name"
  // keys ("<kind>" for what the left-out list names by kind); a data-built
  // entry counts as its menu's "menu/*".
  std::map<std::string, std::string> MainWindowCommands() {
    Fresh();
    // The menus fill their data-built entries as they open.
    for (QMenu* m : MenuBarMenus()) (void)OpenMenuBarMenu(m);
    std::map<std::string, std::string> out;  // key -> description
    auto ownedByMainWindow = [this](const QObject* o) {
      for (const QObject* p = o; p; p = p->parent()) {
        if (p == form.get()) return true;
        if (p == form->LayerPaletteDock) return false;
        if (const auto* w = qobject_cast<const QWidget*>(p); w && w->isWindow() && !qobject_cast<const QMenu*>(w))
          return false;
      }
      return false;
    };
    std::set<const QAction*> toggles;
    for (QToolBar* bar : form->findChildren<QToolBar*>()) toggles.insert(bar->toggleViewAction());
    for (QDockWidget* dock : form->findChildren<QDockWidget*>()) toggles.insert(dock->toggleViewAction());
    const std::set<QMenu*> dataMenus = {form->RecentMenu, form->mnSelectLayer, form->mnSelectLayerPM,
                                        form->smViewLanguage};
    std::vector<QMenu*> barMenus = MenuBarMenus();
    std::set<const QMenu*> frameMenus;
    for (QMdiSubWindow* sub : form->MDIArea->subWindowList())
      if (sub->systemMenu()) frameMenus.insert(sub->systemMenu());
    for (QMenu* m : dataMenus) out["m:" + m->objectName().toStdString() + "/*"] = "";
    out.erase("m:mnSelectLayerPM/*");
    out["p:mnSelectLayerPM/*"] = "";
    auto inPalette = [this](const QObject* o) {
      for (const QObject* p = o; p; p = p->parent())
        if (p == form->LayerPaletteDock) return true;
      return false;
    };
    for (QAction* a : form->findChildren<QAction*>()) {
      if (!ownedByMainWindow(a)) {
        if (inPalette(a)) out["<layer palette>"] = "";
        continue;
      }
      if (frameMenus.count(qobject_cast<const QMenu*>(a->parent())) && !a->menu()) {
        if (a->isSeparator()) out["<separator>"] = "";
        else out["f:" + FrameCommandName(a)] = "";
        continue;
      }
      const std::string name = a->objectName().toStdString();
      const std::string text = " \"" + a->text().toStdString() + "\"";
      if (a->isSeparator() || a == form->mnNul) {
        out["<separator>"] = "";
        continue;
      }
      if (toggles.count(a)) {
        out["<bar toggle>"] = "";
        continue;
      }
      if (qobject_cast<QWidgetAction*>(a)) {
        QWidget* w = nullptr;
        if (QToolBar* bar = BarOf(a)) w = bar->widgetForAction(a);
        if (qobject_cast<QLabel*>(w)) out["<label>"] = "";
        else if (w) out["c:" + w->objectName().toStdString()] = WidgetName(w);
        continue;
      }
      if (a->menu()) {
        out["<submenu>"] = "";
        continue;
      }
      bool placed = false;
      for (QMenu* m : barMenus) {
        if (!m->actions().contains(a)) continue;
        placed = true;
        if (dataMenus.count(m)) out["m:" + m->objectName().toStdString() + "/*"] = "";
        else if (m->parent() == form->mnEffects && !a->data().toBool()) out["m:mnEffects/*"] = "";
        else out["m:" + name] = text;
      }
      if (BarOf(a)) {
        placed = true;
        out["b:" + name] = text;
      }
      if (InMenuTree(form->ImageViewPopupMenu, a)) {
        placed = true;
        if (form->mnSelectLayerPM->actions().contains(a)) out["p:mnSelectLayerPM/*"] = "";
        else out["p:" + name] = text;
      }
      if (form->RotatePopupMenu->actions().contains(a)) {
        placed = true;
        out["v:" + name] = text;
      }
      // An action that no menu or bar shows: reached by its short-cut alone.
      if (!placed) out["?:" + name] = text;
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
      if (!ownedByMainWindow(b)) {
        if (inPalette(b)) out["<layer palette>"] = "";
        continue;
      }
      const QWidget* p = b->parentWidget();
      if (b->objectName() == "qt_menubar_ext_button") {
        out["<bar overflow>"] = "";
        continue;
      }
      if (auto* bar = qobject_cast<const QToolBar*>(p)) {
        if (b->objectName() == "qt_toolbar_ext_button") out["<bar overflow>"] = "";
        else if (auto* tb = qobject_cast<QToolButton*>(b); !(tb && tb->defaultAction()) && !bar->findChild<QWidget*>(b->objectName()))
          out["b:" + b->objectName().toStdString()] = WidgetName(b);
        continue;  // a button of an action, or a control of the bar (above)
      }
      if (qobject_cast<const QTabBar*>(p)) {
        out["<tab scroll>"] = "";
        continue;
      }
      if (auto* dock = qobject_cast<const QDockWidget*>(p)) {
        out["b:" + dock->objectName().toStdString() + "/" + b->objectName().toStdString()] = WidgetName(b);
        continue;
      }
      out["?:" + b->objectName().toStdString()] = WidgetName(b);
    }
    for (QTabBar* tabs : form->findChildren<QTabBar*>())
      if (ownedByMainWindow(tabs)) out["t:" + tabs->objectName().toStdString()] = "";
    return out;
  }

  // Fails for every command of the window that is neither in the table nor
  // left out, and for table rows and left-out entries that name nothing.
  void CheckComplete(const std::vector<TRow>& table, const std::vector<TLeftOut>& leftOut,
                     const std::map<std::string, std::string>& commands) {
    std::set<std::string> covered;
    for (const TRow& row : table)
      for (char route : row.Routes) covered.insert(std::string(1, route) + ":" + row.Name);
    for (const TLeftOut& l : leftOut) covered.insert(l.Name);
    for (const auto& [key, description] : commands) {
      EXPECT_TRUE(covered.count(key)) << key << description
                                      << ": a command of the window is neither in the table nor left out";
    }
    for (const std::string& key : covered) {
      EXPECT_TRUE(commands.count(key)) << key << ": the table names a command the window does not have";
    }
  }

  std::vector<std::string> FPopups, FPages;

 protected:
  void SetUp() override {
    // Before the window reads them: the download list's address does not
    // answer, and the sister program is not installed.
    std::filesystem::create_directories(dir.Path / "docs" / "Corvalin");
    WriteBytes(dir.Path / "docs" / "Corvalin" / "qtx.ini", "[Web]\r\nDownloadList=http://127.0.0.1:9/download.cfg\r\n");
    SetUserDataFolderOverride(dir.Path / "data");
    SetWebAddressOpener([this](const std::string& address) {
      FPages.push_back(address);
      return true;
    });
    // The desktop's settings are the process's own.
    qputenv("GSETTINGS_BACKEND", "memory");
    TSweepFixture::SetUp();
    form->HTTPGetFile->Options.ConnectTimeout = 5;
  }
  void TearDown() override {
    if (ProgramState().TiledViewShown) form->FullForm->close();
    TSweepFixture::TearDown();
    SetWebAddressOpener({});
    SetUserDataFolderOverride({});
    qunsetenv("GSETTINGS_BACKEND");
  }

  void CloseDocument(TView* v) {
    v->Doc().FromHost = v->Doc().FromHost2 = false;
    v->Doc().UndoRedo().SetModified(false);
    form->CloseView(v);
    QApplication::processEvents();
  }
  TView& NoiseDocument(int w, int h) {
    TView* v = form->CreateNewImage(w, h, 0xFF808080u);
    FillNoise(v->Doc().Background, 11);
    for (int i = 0; i < w * h; ++i) v->Doc().Background.Bits()[i] |= 0xFF000000u;
    v->ViewDraw();
    return *v;
  }
  TBitmapLayer* AddNoiseLayer(TView& v, int w, int h, uint32_t seed) {
    TDocument& d = v.Doc();
    TBitmapLayerPlus* l = NewBitmapLayerAt(d, w, h, d.Background.Width() / 2.0, d.Background.Height() / 2.0);
    FillNoise(l->Bitmap, seed);
    for (int i = 0; i < w * h; ++i) l->Bitmap.Bits()[i] |= 0xFF000000u;
    l->Bitmap.Changed();
    v.SetSelection(l);
    return l;
  }
};

}  // namespace qtx::test
