// The command sweep of the layer palette, opened from the main window's
// View menu over a document of three layers: its tool bar, its context
// menu, the clicks on its rows and the buttons of its frame.
#include "sweep/command_sweep.h"

namespace qtx::test {
namespace {

class TLayerPaletteSweep : public TCommandSweep {
 protected:
  TLayerPaletteForm& Palette() { return *form->LayerPaletteForm; }

  // The main window's fresh state, and the palette opened as the View
  // menu opens it, floating.
  void Fresh() override {
    TCommandSweep::Fresh();
    form->LayerPaletteDock->LayerPaletteDocking = false;
    ThreeLayers();
    (void)OpenMenuBarMenu(form->mnView);
    form->mnLayerPalette->trigger();
    EXPECT_TRUE(WaitShown(form->LayerPaletteDock));
    EXPECT_TRUE(WaitFor([this] { return Palette().Panels().size() == 4u; }));
    Settle();
  }

  // The palette's rows, top first: the top layer, the selected middle
  // layer, the first layer and the background.
  TLayerPanel* TopRow() { return Palette().PanelOfRow(int(Palette().Panels().size()) - 1); }

  // Routes: b the palette's tool bar, p its context menu, r a gesture on a
  // row ("row", "row double click", "eye", "thumbnail"), d a button of its
  // title bar while it is docked, w its window's close while it floats
  // (the window manager's frame).
  std::string Reach(const TRow& row, char route, const TEntry* entry, std::function<void()>& trigger) override {
    const std::string& name = row.Name;
    switch (route) {
      case 'b': {
        QToolBar* bar = Palette().tlbrLayerOperator;
        QAction* a = bar->findChild<QAction*>(QString::fromStdString(name));
        auto* button = a ? qobject_cast<QAbstractButton*>(bar->widgetForAction(a)) : nullptr;
        if (!bar->isVisible() || !button || !button->isVisible() || !button->isEnabled())
          return "its button is hidden or disabled";
        trigger = [button] { button->click(); };
        return {};
      }
      case 'p': {
        QScrollArea* rows = Palette().LayerPaletteScrollBox;
        RightClick(rows->viewport());
        if (!WaitFor([this] { return Palette().PopupMenu1->isVisible(); })) return "the context menu did not open";
        QAction* a = Palette().PopupMenu1->findChild<QAction*>(QString::fromStdString(name));
        Palette().PopupMenu1->hide();
        if (!Reachable(a)) return "hidden or disabled in the context menu";
        trigger = [a] { a->trigger(); };
        return {};
      }
      case 'r': {
        TLayerPanel* top = TopRow();
        if (!top || !top->isVisible() || top->IsSelected()) return "no unselected row on screen";
        if (name == "row") {
          trigger = [top] { QTest::mouseClick(top->FLayerNameLabel, Qt::LeftButton); };
        } else if (name == "row double click") {
          trigger = [top] { QTest::mouseDClick(top->FLayerNameLabel, Qt::LeftButton); };
        } else if (name == "eye") {
          trigger = [top] { QTest::mouseClick(top->FEyeImage, Qt::LeftButton); };
        } else if (name == "thumbnail") {
          trigger = [top] { QTest::mouseClick(top->FLayerImage, Qt::LeftButton); };
        } else {
          return "no such gesture";
        }
        return {};
      }
      case 'd': {
        auto* button = form->LayerPaletteDock->findChild<QAbstractButton*>(QString::fromStdString(name));
        if (form->LayerPaletteDock->isFloating()) return "the palette floats";
        if (!button || !button->isVisible() || !button->isEnabled()) return "no such button on the title bar";
        trigger = [button] { button->click(); };
        return {};
      }
      case 'w': {
        QDockWidget* dock = form->LayerPaletteDock;
        if (!dock->isFloating() || !dock->isVisible()) return "the palette is not a window of its own";
        trigger = [dock] { dock->close(); };
        return {};
      }
      default:
        return TCommandSweep::Reach(row, route, entry, trigger);
    }
  }

  // The palette's commands: the actions and buttons of the palette and its
  // frame, and the gestures on a row (the rows are no buttons).
  std::map<std::string, std::string> PaletteCommands() {
    Fresh();
    std::map<std::string, std::string> out;
    std::set<const QAction*> toggles = {form->LayerPaletteDock->toggleViewAction(),
                                        Palette().tlbrLayerOperator->toggleViewAction()};
    auto inNameDialog = [this](const QObject* o) {
      for (const QObject* p = o; p; p = p->parent())
        if (p == Palette().LayerNameForm()) return true;
      return false;
    };
    for (QAction* a : form->LayerPaletteDock->findChildren<QAction*>()) {
      if (toggles.count(a)) out["<bar toggle>"] = "";
      else if (a->menu()) out["<menu action>"] = "";
      else if (inNameDialog(a)) out["<name dialog>"] = "";
      else if (a->isSeparator()) out["<separator>"] = "";
      else if (Palette().tlbrLayerOperator->actions().contains(a)) out["b:" + a->objectName().toStdString()] = "";
      else if (Palette().PopupMenu1->actions().contains(a)) out["p:" + a->objectName().toStdString()] = "";
      else out["?:" + a->objectName().toStdString()] = " \"" + a->text().toStdString() + "\"";
    }
    for (QAbstractButton* b : form->LayerPaletteDock->findChildren<QAbstractButton*>()) {
      if (inNameDialog(b)) out["<name dialog>"] = "";
      else if (b->objectName() == "qt_toolbar_ext_button") out["<bar overflow>"] = "";
      else if (b->parentWidget() == Palette().tlbrLayerOperator) continue;  // the button of an action (above)
      else if (b->parentWidget() == form->LayerPaletteDock) out["d:" + b->objectName().toStdString()] = "";
      else out["?:" + b->objectName().toStdString()] = WidgetName(b);
    }
    for (const char* gesture : {"row", "row double click", "eye", "thumbnail"}) out[std::string("r:") + gesture] = "";
    out["w:close"] = "";
    return out;
  }
};

std::vector<TRow> LayerPaletteTable() {
  using S = TCommandSweep;
  return {
      {"tlbtnNewLayer", "b", kDocument},
      {"tlbtnMask", "b", 0, {}, "hidden, and it has no handler"},
      // The confirmation is answered OK: the layer goes.
      {"tlbtnDeleteLayer", "b", kDocument, [](S& s) { s.Answer = QMessageBox::Ok; }},
      {"tlbtnBringToFront", "b", kDocument},
      {"tlbtnBringForward", "b", kDocument},
      {"tlbtnSendBackward", "b", kDocument},
      {"tlbtnSendToBack", "b", kDocument},
      {"mnLayerName", "p", kDialog},
      // A click selects the row's layer; a double click is two clicks (the
      // name dialog is reached through the context menu and the Layers menu);
      // the eye hides the layer; the thumbnail selects it for editing.
      {"row", "r", kDocument},
      {"row double click", "r", kDocument},
      {"eye", "r", kDocument},
      {"thumbnail", "r", kDocument},
      // The frame: docked (as a user drags it into the main window's side),
      // the title bar floats it or closes it; floating, the window manager's
      // frame closes it.
      {"qt_dockwidget_floatbutton", "d", kWindow, [](S& s) { s.form->LayerPaletteDock->setFloating(false); }},
      {"qt_dockwidget_closebutton", "d", kScreen, [](S& s) { s.form->LayerPaletteDock->setFloating(false); }},
      {"close", "w", kWindow},
  };
}

const std::vector<TLeftOut>& LayerPaletteLeftOut() {
  static const std::vector<TLeftOut> list = {
      {"<separator>", "the tool bar's separators are no commands"},
      {"<menu action>", "the own actions of the context menu and of the tool bar's overflow menu, which no menu shows"},
      {"<bar toggle>", "the frame's show/hide toggle: no menu lists it; View > Layers Palette opens and closes it"},
      {"<bar overflow>", "the tool bar fits the palette's minimum width: its overflow button never shows"},
      {"<name dialog>", "the Change Layer Name dialog's own buttons belong to that dialog"},
  };
  return list;
}

TEST_F(TLayerPaletteSweep, EveryCommandOfTheLayerPaletteShowsSomething) {
  const std::vector<TRow> table = LayerPaletteTable();
  CheckComplete(table, LayerPaletteLeftOut(), PaletteCommands());
  for (const TRow& row : table) SweepRow(row);
}

}  // namespace
}  // namespace qtx::test
