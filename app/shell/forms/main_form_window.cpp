// The main window's Window menu and its document windows: the MDI children
// and the window list.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/translated_text.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"

namespace qtx {

using main_form::FilePart;

void TMainFormQTX::BuildWindowMenu() {
  auto* cascade = NewAction("&Cascade", "mnCascade");
  auto* tile = NewAction("&Tile", "mnTile");
  mnWindowList = NewAction("&Window list", "mnWindowList");
  mnWindowList->setCheckable(true);
  mnWindowList->setChecked(true);
  WindowMenu->addActions({cascade, tile});
  WindowMenu->addSeparator();
  WindowMenu->addAction(mnWindowList);
  connect(cascade, &QAction::triggered, this, &TMainFormQTX::CascadeClick);
  connect(tile, &QAction::triggered, MDIArea, &QMdiArea::tileSubWindows);
  connect(mnWindowList, &QAction::toggled, this, [this](bool on) {
    ProgramState().FlagToolBarWindow = on;
    ToolBarWindow->setVisible(on);
  });
}

// ------------------------------------------------------------- document windows

TView* TMainFormQTX::ActiveView() const {
  QMdiSubWindow* w = MDIArea->activeSubWindow();
  if (!w) {
    const auto list = MDIArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!list.isEmpty()) w = list.last();
  }
  return w ? qobject_cast<TView*>(w->widget()) : nullptr;
}

std::vector<TView*> TMainFormQTX::Views() const {
  std::vector<TView*> r;
  for (QMdiSubWindow* w : MDIArea->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* v = qobject_cast<TView*>(w->widget())) r.push_back(v);
  }
  return r;
}

QMdiSubWindow* TMainFormQTX::SubWindowOf(TView* view) const {
  for (QMdiSubWindow* w : MDIArea->subWindowList()) {
    if (w->widget() == view) return w;
  }
  return nullptr;
}

TView* TMainFormQTX::NewView() {
  auto* view = new TView(GetWorkFolder());
  view->SetGlobalView(GlobalView);
  view->OnCloseAsked = [this](TView& v) { CancelFreeTransformOf(v); };
  view->OnSave = [this](TView& v) { return SaveDocument(v); };
  view->OnHostAnswer = [this](TView& v, bool applyChange) {
    if (applyChange) return btnApplyClick(v, false);
    btnCancelClick(v, false);
    return true;
  };
  view->OnTouchHostFile = [](const std::string& file) { TouchFile(file); };
  view->OnSelectionChanged = [this](TView& v) {
    UpdateLayerControls(v);
    InitLayerPalette(false);
  };
  view->OnMousePosition = [this](TView&, QPoint p, bool onImage) {
    CoordinatesPanel->setText(onImage ? QString("(x:%1 y:%2)").arg(p.x()).arg(p.y()) : QString());
  };
  view->OnMakeSelectionDone = [this](TView& v) {
    mMakeSelection->setChecked(false);
    AfterLayerChange(v);
  };
  view->OnPick = [this](TView& v, QPoint image) { return PickForTools(v, image); };
  view->OnZoomChanged = [this](TView& v) { ZoomComboBox->setCurrentText(QString::number(v.Doc().Scale) + "%"); };
  view->OnMessage = [this](const QString& text) {
    MessagePanel->setText(text.isEmpty() ? QString::fromStdString(ProgramState().IdleHintText) : text);
  };
  // Every ruler update is followed by one more a moment later (Timer2), so
  // that the rulers show the view as it settled after a scroll or zoom.
  view->OnRulerUpdate = [this](TView&) { Timer2->start(); };
  InstallImageViewPopup(*view);
  QMdiSubWindow* sub = MDIArea->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(view, &QObject::destroyed, this, [this, view] {
    if (FDestroying) return;
    for (size_t i = 0; i < WindowListHandles.size(); ++i) {
      if (WindowListHandles[i] == view || !WindowListHandles[i]) {
        WindowListHandles.erase(WindowListHandles.begin() + long(i));
        TabControlWindow->removeTab(int(i));
        break;
      }
    }
  });
  main_form::TranslateDocumentWindowMenu(*sub);
  // The keys that close a document are the File menu's Close, which closes
  // the active one; the window's own menu shows them for its Close without
  // being a second owner of them (a key with two owners does nothing).
  if (QMenu* menu = sub->systemMenu())
    for (QAction* a : menu->actions())
      if (a->property("qtxEnglishCaption").toString() == "&Close") {
        a->setShortcuts(mClose->shortcuts());
        a->setShortcutContext(Qt::WidgetShortcut);
      }
  sub->resize(250, 250);
  sub->show();
  MDIArea->setActiveSubWindow(sub);
  FNewWindow = sub;
  return view;
}

void TMainFormQTX::PlaceDocumentWindow(QMdiSubWindow* sub, int step) {
  if (sub->isMaximized() || sub->isMinimized()) return;
  const QSize area = MDIArea->viewport()->size();
  const QSize size = sub->size().boundedTo(area);
  const int d = std::max(8, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
  // The steps at which the window still fits whole.
  const int room = std::min(area.width() - size.width(), area.height() - size.height());
  const int steps = std::max(0, room) / d + 1;
  const int at = std::max(0, step) % steps * d;
  sub->setGeometry(at, at, size.width(), size.height());
}

QSize TMainFormQTX::FittedWindowSize(TView& v) const {
  QMdiSubWindow* sub = SubWindowOf(&v);
  const TDocument& d = v.Doc();
  const QSize frame = sub ? sub->size() - v.ImageView->size() : QSize();
  return QSize(int(Round(d.Background.Width() * d.Scale / 100.0)) + 25 + frame.width(),
               int(Round(d.Background.Height() * d.Scale / 100.0)) + 25 + frame.height());
}

void TMainFormQTX::CascadeClick() {
  int step = 0;
  for (QMdiSubWindow* sub : MDIArea->subWindowList(QMdiArea::StackingOrder)) {
    auto* v = qobject_cast<TView*>(sub->widget());
    if (!v || sub->isMinimized()) continue;
    if (sub->isMaximized()) sub->showNormal();
    sub->resize(FittedWindowSize(*v).expandedTo(main_form::kMinDocumentWindow));
    PlaceDocumentWindow(sub, step++);
    sub->raise();
  }
}

bool TMainFormQTX::CloseView(TView* view) {
  QMdiSubWindow* sub = SubWindowOf(view);
  return sub ? sub->close() : false;
}

TView* TMainFormQTX::OpenedView() const { return FOpenedView; }

void TMainFormQTX::AddToWindowList() {
  if (TView* v = ActiveView()) AddToWindowList(*v);
}

void TMainFormQTX::AddToWindowList(TView& view) {
  WindowListHandles.emplace_back(&view);
  // The tab names the file; the mouse over it shows the whole path (a new
  // image's name). The new tab is the selected one.
  const std::string& file = view.Doc().FileName;
  const int tab = TabControlWindow->addTab(QString::fromStdString(FilePart(file)));
  TabControlWindow->setTabToolTip(tab, QString::fromStdString(file));
  TabControlWindow->setCurrentIndex(tab);
  // A tab added while the list is hidden (the idle handler hides it while no
  // document is open) must still give the bar its height when it shows.
  TabControlWindow->updateGeometry();
}

void TMainFormQTX::ActiveFormChange() {
  InitLayerPalette(true);
  TView* v = ActiveView();
  UpdateLayerControls(v);
  if (!v) return;
  ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
  SelectWindowListTab(v);
  PlugInToolBar->setVisible((v->Doc().FromHost || v->Doc().FromHost2) && !ProgramState().WorkInProgress);
  ToolDocumentActivated();
}

// ------------------------------------------------------------- window list

void TMainFormQTX::SelectWindowListTab(TView* view) {
  // By the window itself: two documents may bear the same name.
  for (size_t i = 0; i < WindowListHandles.size(); ++i) {
    if (WindowListHandles[i] == view) TabControlWindow->setCurrentIndex(int(i));
  }
}

void TMainFormQTX::TabControlWindowClick(int index) {
  if (ProgramState().WorkInProgress) {
    // The document in work keeps the front; its tab is selected again once
    // the tab bar has taken the click.
    QTimer::singleShot(0, this, [this] { SelectWindowListTab(ActiveView()); });
    return;
  }
  if (index >= 0 && index < int(WindowListHandles.size()) && WindowListHandles[size_t(index)]) {
    if (QMdiSubWindow* w = SubWindowOf(WindowListHandles[size_t(index)])) MDIArea->setActiveSubWindow(w);
  }
}

void main_form::TranslateDocumentWindowMenu(QMdiSubWindow& window) {
  static const std::pair<const char*, const char*> items[] = {
      {"&Restore", "SMdiRestore"},   {"&Move", "SMdiMove"},         {"&Size", "SMdiSize"},
      {"Mi&nimize", "SMdiMinimize"}, {"Ma&ximize", "SMdiMaximize"}, {"Stay on &Top", "SMdiStayOnTop"},
      {"&Close", "SMdiClose"}};
  QMenu* menu = window.systemMenu();
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    if (!a->property("qtxEnglishCaption").isValid()) a->setProperty("qtxEnglishCaption", a->text());
    const QString english = a->property("qtxEnglishCaption").toString();
    for (const auto& [text, key] : items)
      if (english == text) a->setText(QString::fromStdString(TranslatedText(key, text)));
  }
}

}  // namespace qtx
