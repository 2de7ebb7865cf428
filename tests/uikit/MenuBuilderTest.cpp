// Tests of menus built from the menu model.
#include "uikit/MenuBuilder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "uikit/ActionRegistry.h"

namespace {

// The model has id 1000. File opens with a separator and holds two separators in a row. Command
// 57600 appears twice, once in File and once in Edit > More, so the tree has four commands over
// three distinct ids.
MenuModel Sample() {
  return {1000,
          {MenuItem::Popup("&File", {MenuItem::Separator(), MenuItem::Command(57600, "&New\tCtrl+N"),
                                     MenuItem::Separator(), MenuItem::Separator(),
                                     MenuItem::Command(57601, "&Open...\tCtrl+O")}),
           MenuItem::Popup("&Edit", {MenuItem::Command(57643, "&Undo\tCtrl+Z"),
                                     MenuItem::Popup("&More", {MenuItem::Command(57600, "&New")})})}};
}

// Expects all five File entries to survive as actions, the leading and doubled separators
// included, with any hiding left to the menu's collapsible-separator setting. Both uses of 57600
// must be the registry's single action, giving three actions for four commands.
TEST(MenuBuilder, KeepsEverySeparatorAndSharesOneActionPerId) {
  QObject owner;
  ui::ActionRegistry actions(&owner, {});
  QMenuBar bar;
  ui::MenuBuilder(actions).Build(&bar, Sample());
  ASSERT_EQ(bar.actions().size(), 2);
  QMenu* file = bar.actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->separatorsCollapsible());
  EXPECT_EQ(file->actions().size(), 5);
  EXPECT_TRUE(file->actions()[0]->isSeparator());
  EXPECT_EQ(file->actions()[1], actions.Find(57600));
  // The model label "&New\tCtrl+N" is expected to show as "&New", without the tab and shortcut.
  EXPECT_EQ(file->actions()[1]->text(), QStringLiteral("&New"));
  // Edit's entry at index 1 is the More popup.
  QMenu* more = bar.actions()[1]->menu()->actions()[1]->menu();
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->actions()[0], actions.Find(57600));
  EXPECT_EQ(actions.Actions().size(), 3u);
}

// One registry is labelled through a full Build and the other through LabelActions alone, then
// each id's text is compared.
TEST(MenuBuilder, LabellingAloneGivesTheActionsTheLabelsABuildGives) {
  // A model that names a command twice, the second time with another label, and one without
  // a label, whose action keeps its own.
  const MenuModel model = {1000,
                           {MenuItem::Popup("&File", {MenuItem::Command(57600, "&New\tCtrl+N"),
                                                      MenuItem::Popup("&More", {MenuItem::Command(57600, "N&ew song")})}),
                            MenuItem::Command(57601, ""), MenuItem::Command(57643, "&Undo")}};
  QObject builtOwner;
  ui::ActionRegistry built(&builtOwner, {});
  QMenuBar bar;
  ui::MenuBuilder(built).Build(&bar, model);
  QObject labelledOwner;
  ui::ActionRegistry labelled(&labelledOwner, {});
  // The labelled side sets "kept" before labelling, and the built side sets it after Build. Equal
  // texts therefore mean LabelActions leaves the action of a command with an empty label
  // unchanged.
  labelled.Action(57601)->setText(QStringLiteral("kept"));
  built.Find(57601)->setText(QStringLiteral("kept"));
  ui::MenuBuilder(labelled).LabelActions(model);
  ASSERT_EQ(labelled.Actions().size(), built.Actions().size());
  for (int id : {57600, 57601, 57643}) {
    ASSERT_NE(labelled.Find(id), nullptr) << id;
    EXPECT_EQ(labelled.Find(id)->text(), built.Find(id)->text()) << id;
  }
  // For an id named twice, the later label wins: "N&ew song" from More over "&New" from File.
  EXPECT_EQ(labelled.Find(57600)->text(), QStringLiteral("N&ew song"));
}

// A second Build on the same bar is expected to drop both popups of the first model.
TEST(MenuBuilder, RebuildingReplacesTheBar) {
  QObject owner;
  ui::ActionRegistry actions(&owner, {});
  QMenuBar bar;
  ui::MenuBuilder builder(actions);
  builder.Build(&bar, Sample());
  builder.Build(&bar, {1002, {MenuItem::Popup("&Song", {MenuItem::Command(1387, "&Play")})}});
  ASSERT_EQ(bar.actions().size(), 1);
  EXPECT_EQ(bar.actions()[0]->text(), QStringLiteral("&Song"));
}

TEST(MenuBuilder, AMenuCommandThatRebuildsTheBarLeavesItsMenuAliveUntilItsHandlerEnds) {
  // The command opens a window with a menu of its own, so the bar is rebuilt from inside the
  // key handler of the menu that fired it.
  QObject owner;
  QMenuBar bar;
  ui::MenuBuilder* builder = nullptr;
  QPointer<QMenu> file;
  bool aliveAfterRebuild = false;
  // The callback gets the fired command id. The builder pointer is filled in afterwards because
  // the builder needs the registry first.
  ui::ActionRegistry actions(&owner, [&](int id) {
    if (id != 57600) return;
    builder->Build(&bar, {1002, {MenuItem::Popup("&Song", {MenuItem::Command(1387, "&Play")})}});
    // Records whether the fired File menu still exists right after the rebuild returns, inside its
    // own handler.
    aliveAfterRebuild = !file.isNull();
  });
  ui::MenuBuilder built(actions);
  builder = &built;
  built.Build(&bar, Sample());
  bar.show();
  file = bar.actions()[0]->menu();
  ASSERT_FALSE(file.isNull());
  file->popup(QPoint(0, 0));
  // The key N triggers "&New" through its mnemonic, which runs the rebuilding callback.
  QTest::keyClick(file.data(), Qt::Key_N);
  EXPECT_TRUE(aliveAfterRebuild);
  ASSERT_EQ(bar.actions().size(), 1);
  EXPECT_EQ(bar.actions()[0]->text(), QStringLiteral("&Song"));
  // Gone once the event loop has run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(file.isNull());
}

// CommandIds is expected in depth-first tree order with duplicates kept, so 57600 appears twice.
// An absent id such as 1 finds nothing.
TEST(MenuModel, FindsCommandsAnywhereInTheTree) {
  const MenuModel model = Sample();
  EXPECT_NE(model.FindCommand(57643), nullptr);
  EXPECT_EQ(model.FindCommand(1), nullptr);
  EXPECT_EQ(model.CommandIds(), (std::vector<int>{57600, 57601, 57643, 57600}));
}

}  // namespace
