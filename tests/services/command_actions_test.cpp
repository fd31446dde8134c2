/*
 * Checks how a window's commands are sorted into those something answers and those nothing does,
 * the latter being disabled. The entries each test gets differ in where they are shown and which
 * signal is connected, and both tests expect the same split of them.
 */
#include "services/forms/command_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace qtx {
namespace {

// A window with entries shown in one or two menus and tool bars, some with a
// handler and some without.
class CommandActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QMenu* menu = window.menuBar()->addMenu("Menu");
    QMenu* sub = menu->addMenu("Sub");
    QToolBar* bar = window.addToolBar("Bar");
    QToolBar* bar2 = window.addToolBar("Bar2");
    // Shown in three places and connected to nothing here: a menu listens to its actions'
    // triggered signal itself, so a connection alone does not prove a handler.
    bare = menu->addAction("bare");
    bar->addAction(bare);
    sub->addAction(bare);
    handled = menu->addAction("handled");
    bar2->addAction(handled);
    QObject::connect(handled, &QAction::triggered, &window, [] {});
    toggled = bar->addAction("toggled");
    toggled->setCheckable(true);
    // Connected through toggled only, so looking at triggered alone would miss this handler.
    QObject::connect(toggled, &QAction::toggled, &window, [](bool) {});
    buttonOnly = bar2->addAction("button only");
    subMenu = sub->menuAction();
    // A separator is a QAction too; this one gives the separator check something to catch.
    menu->addSeparator();
  }

  QMainWindow window;
  QAction *bare = nullptr, *handled = nullptr, *toggled = nullptr, *buttonOnly = nullptr, *subMenu = nullptr;
};

TEST_F(CommandActionsTest, HandlersAreToldApartFromTheMenusAndBarsShowingAnEntry) {
  EXPECT_FALSE(HasHandler(*bare));
  EXPECT_FALSE(HasHandler(*buttonOnly));
  EXPECT_TRUE(HasHandler(*handled));
  EXPECT_TRUE(HasHandler(*toggled));
  // Nothing is connected to it here, yet it counts as handled: disabled, it would close off the
  // entries beneath it.
  EXPECT_TRUE(HasHandler(*subMenu));
}

TEST_F(CommandActionsTest, UnbuiltCommandsAreDisabled) {
  const std::vector<QAction*> all = CommandActions(window);
  for (QAction* a : {bare, handled, toggled, buttonOnly, subMenu})
    EXPECT_NE(std::find(all.begin(), all.end(), a), all.end()) << a->text().toStdString();
  for (QAction* a : all) EXPECT_FALSE(a->isSeparator());
  DisableUnbuiltCommands(window);
  EXPECT_FALSE(bare->isEnabled());
  EXPECT_FALSE(buttonOnly->isEnabled());
  EXPECT_TRUE(handled->isEnabled());
  EXPECT_TRUE(toggled->isEnabled());
  EXPECT_TRUE(subMenu->isEnabled());
}

}  // namespace
}  // namespace qtx
