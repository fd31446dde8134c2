// The main window's full-screen tiled view commands and the tool windows they
// hide, "&ToolPalette", the Effects menu's sister-program item, and the
// application-wide key handling: the short-cut hook of the two texture
// windows and of the tiled modes, and the hidden Ctrl sequence.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>

#include "document/forms/full_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/view_form.h"
#include "engine/engine_prompts.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/form_placement.h"
#include "services/forms/form_topmost.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "shell/sister_program.h"
#include "textures/forms/tool_palette_form.h"

namespace qtx {

namespace {

// A program window by its name, when it has been made.
QWidget* TiledToolWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// The key code the key rules see: letters and printable keys as their
// character codes, Enter, Alt and F1 as their own codes, anything else 255.
uint16_t TiledRuleKey(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return kShortCutEnter;
  if (key == Qt::Key_Alt) return kShortCutAlt;
  if (key == Qt::Key_F1) return kShortCutF1;
  if (key >= 0x20 && key <= 0x7E) return uint16_t(key);
  return 255;
}

bool TiledIsModifierKey(int key) {
  return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

// The application's key hook. Each key press is first offered as a
// short-cut check (the event Qt sends before it looks for a short-cut); the
// hook sees it there once, before any widget or short-cut does. A key the hook takes is
// taken as a short-cut check (no short-cut fires) and as a key press.
class TTiledKeyHook : public QObject {
 public:
  TTiledKeyHook(TMainFormQTX& form) : QObject(&form), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShortcutOverride: {
        // Offered to a widget (the focus widget) first, then to its parents
        // while nobody takes it: the hook looks at the first offer only.
        if (!watched->isWidgetType()) break;
        auto* receiver = static_cast<QWidget*>(watched);
        if (e == FOffered && FOfferedTo && receiver->isAncestorOf(FOfferedTo)) break;
        FOffered = e;
        FOfferedTo = receiver;
        auto* key = static_cast<QKeyEvent*>(e);
        if (receiver->window() == &FForm) FForm.FormKeyDown(key);
        if (FForm.AppEventsShortCut(key)) {
          FSwallowKey = key->key();
          key->accept();
          return true;
        }
        FSwallowKey = 0;
        break;
      }
      case QEvent::Shortcut:
        FOffered = nullptr;
        break;
      case QEvent::KeyPress:
        FOffered = nullptr;
        if (FSwallowKey != 0 && static_cast<QKeyEvent*>(e)->key() == FSwallowKey) {
          FSwallowKey = 0;
          return true;
        }
        break;
      case QEvent::KeyRelease: {
        // A letter let go may act again when pressed again: only a held key
        // is kept from repeating.
        FOffered = nullptr;
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat() && FForm.LastShortCutKey != 0 && TiledRuleKey(key->key()) == FForm.LastShortCutKey)
          FForm.LastShortCutKey = 0;
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  TMainFormQTX& FForm;
  int FSwallowKey = 0;
  // The last short-cut check seen and its first receiver.
  const QEvent* FOffered = nullptr;
  QPointer<QWidget> FOfferedTo;
};

}  // namespace

void TMainFormQTX::InitTiledCommands() {
  // The engine's own messages ("Image must be square.  Resize and try
  // again.") and its warnings with OK and Cancel reach the user through the
  // program's message boxes.
  SetEnginePrompts({[](const std::string& text) { ShowMessage(MainFormQTX(), QString::fromStdString(text)); },
                    [](const std::string& text) {
                      return AskQuestion(MainFormQTX(), QString::fromStdString(text),
                                         QMessageBox::Ok | QMessageBox::Cancel,
                                         QMessageBox::Warning) == QMessageBox::Ok;
                    }});

  // The image context menu's items that belong to the tiled view; shown only
  // while it is on screen.
  if (!ImageViewPopupMenu) {
    ImageViewPopupMenu = new QMenu(this);
    ImageViewPopupMenu->setObjectName("ImageViewPopupMenu");
  }
  QAction* nul = ImageViewPopupMenu->addSeparator();
  nul->setObjectName("Nul");
  QAction* zoomIn = ImageViewPopupMenu->addAction("Zoom &In");
  zoomIn->setObjectName("mnZoomIn");
  QAction* zoomOut = ImageViewPopupMenu->addAction("Zoom &Out");
  zoomOut->setObjectName("mnZoomOut");
  QAction* actual = ImageViewPopupMenu->addAction("&Actual Size (100%)");
  actual->setObjectName("mn100p100");
  mnShowLine = ImageViewPopupMenu->addAction("Show/Hide Image Limit");
  mnShowLine->setObjectName("mnShowLine");

  FullForm = new TFullForm(this);
  // It covers the whole screen.
  SetPlacement(*FullForm, TPlacement::None);
  FullForm->SetPopupMenu(ImageViewPopupMenu, {nul, zoomIn, zoomOut, actual, mnShowLine});
  connect(zoomIn, &QAction::triggered, this, [this] { FullForm->mnZoomInClick(); });
  connect(zoomOut, &QAction::triggered, this, [this] { FullForm->mnZoomOutClick(); });
  connect(actual, &QAction::triggered, this, [this] { FullForm->mn100p100Click(); });
  connect(mnShowLine, &QAction::triggered, this, &TMainFormQTX::mnShowLineClick);
  FullForm->ViewOnlyMode = [this] { return TiledModes.TiledViewOnlyMode; };
  FullForm->OnViewTextureTiled = [this] { mnTestTextureTileClick(); };
  FullForm->OnEditTextureTiled = [this] { mnEditTextureTileClick(); };

  connect(mnEffects, &QMenu::aboutToShow, this, &TMainFormQTX::mnEffectsClick);

  qApp->installEventFilter(new TTiledKeyHook(*this));
}

// ------------------------------------------------------------- tiled view

void TMainFormQTX::ShowTiledView() {
  TView* v = ActiveView();
  if (!v) return;
  FullForm->ShowTiledView(v->Doc());
}

void TMainFormQTX::mnEditTextureTileClick() {
  if (!ActiveView() && !ProgramState().TiledViewShown) return;
  const TTiledViewSteps steps = EditTextureTiled(TiledModes, ProgramState().TiledViewShown);
  if (steps.CloseTiledView) FullForm->close();
  if (steps.ShowTiledView) ShowTiledView();
}

void TMainFormQTX::mnTestTextureTileClick() {
  if (!ActiveView() && !ProgramState().TiledViewShown && !TiledModes.TiledViewOnlyMode) return;
  SaveToolWindowPlacements();
  const TTiledViewSteps steps = ViewTextureTiled(TiledModes);
  if (steps.ShowTiledView) ShowTiledView();
  if (steps.CloseTiledView) FullForm->close();
  if (steps.HideToolWindows) HideToolWindows();
  if (steps.RestoreToolWindows) RestoreToolWindows();
}

void TMainFormQTX::SaveToolWindowPlacements() {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    for (const char* name : {"Variations", "ParametersForm"})
      if (QWidget* w = TiledToolWindow(name)) WriteFormPlacement(w, ini, QString("T") + name);
    LayerPaletteDock->StorePlace(ini);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The placements are a convenience; the command goes on without them.
  }
}

void TMainFormQTX::HideToolWindows() {
  QWidget* palette = TiledToolWindow("ToolPal");
  QWidget* variations = TiledToolWindow("Variations");
  QWidget* parameters = TiledToolWindow("ParametersForm");
  FToolWindowsShown = {palette && palette->isVisible(), variations && variations->isVisible(),
                       parameters && parameters->isVisible(), LayerPaletteDock->isVisible()};
  for (QWidget* w : {palette, variations, parameters})
    if (w) w->hide();
  if (LayerPaletteDock->isFloating()) LayerPaletteDock->hide();
}

void TMainFormQTX::RestoreToolWindows() {
  auto restore = [](QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
  };
  restore(TiledToolWindow("ToolPal"), FToolWindowsShown.ToolPal);
  restore(TiledToolWindow("Variations"), FToolWindowsShown.Variations);
  restore(TiledToolWindow("ParametersForm"), FToolWindowsShown.ParametersForm);
  restore(LayerPaletteDock, FToolWindowsShown.LayerPalette);
}

void TMainFormQTX::mnShowLineClick() { FullForm->mnShowLineClick(); }

// ------------------------------------------------------------- tool windows

void TMainFormQTX::tbbToolPalClick() { SetFormTopmost(ToolPal()); }

// The sister program's item (added with the effect list) shows when the
// program is installed.
void TMainFormQTX::mnEffectsClick() {
  if (mnMotifBench) mnMotifBench->setVisible(!ReadSisterProgramPath().empty());
}

// ------------------------------------------------------------- keys

bool TMainFormQTX::AppEventsShortCut(QKeyEvent* key) {
  TShortCutInput in;
  in.Key = TiledRuleKey(key->key());
  const QWidget* active = QApplication::activeWindow();
  const std::string name = active ? active->objectName().toStdString() : std::string();
  in.ActiveFormName = name;
  in.TiledEditMode = TiledModes.TiledEditMode;
  in.TiledViewOnlyMode = TiledModes.TiledViewOnlyMode;
  const TShortCutOutcome out = AppShortCutRule(in, LastShortCutKey);
  // F1 (OpenHelp) is served by the help key filter (main_form_help.cpp),
  // which opens the topic of the focused window and lets the key go on.
  return out.DropKey || out.Handled;
}

void TMainFormQTX::FormKeyDown(QKeyEvent* key) {
  if (TiledIsModifierKey(key->key())) return;
  HiddenKeys.KeyDown(TiledRuleKey(key->key()), key->modifiers().testFlag(Qt::ControlModifier));
}

void TMainFormQTX::IdleHiddenKeySequence() {
  if (!HiddenKeys.Complete()) return;
  HiddenKeys.Reset();
  ShowMessage(this, QString::fromUtf8(HiddenSequenceMessage().data(), int(HiddenSequenceMessage().size())));
}

}  // namespace qtx
