// The category tree on screen: building it, ticking with the mouse and the keyboard,
// the context menu, and the filters it sets on the model table.
#include "selection/CategoryFilter.h"
#include "selection/widgets/CategorySelection.h"
#include "selection/widgets/CategoryTreeView.h"
#include "selection/widgets/TreeStateImages.h"
#include "selection_helpers.h"
#include "support/Fakes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace brevant {
namespace {

using test::model;
using test::triple;
using test::visibleModels;

// The separator between ids in a category key, the same one the filter keys use.
const QString S = QString(QChar(0x00A7));

// buildTreeStateImages returns four 16 by 16 images. Images 0 and 2 are equal, while 1 and 3
// differ from 0 and from each other.
TEST(TreeStateImages, FourCheckBoxesToldApart) {
    QWidget widget;
    const auto images = buildTreeStateImages(&widget);
    for (const QPixmap& p : images) EXPECT_EQ(p.size(), QSize(16, 16));
    EXPECT_EQ(images[0].toImage(), images[2].toImage());
    EXPECT_NE(images[0].toImage(), images[1].toImage());
    EXPECT_NE(images[1].toImage(), images[3].toImage());
    EXPECT_NE(images[0].toImage(), images[3].toImage());
}

// Chains (Gold with X, Silver) and Rings (Gold with A, B, C), as the CSV import types
// build them: from the model table's triples sorted by description.
class TreeWidget : public ::testing::Test {
protected:
    // Six models with descriptions fill the table. The tree is then shown and built from the
    // table's triples, which also writes the file at treePath.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        treePath = dir.filePath("brevant.tree");
        const struct { const char* name; const char* fam; const char* famText; const char* grp; const char* grpText;
                       const char* sub; const char* subText; } rows[] = {
            {"ring-a", "F1", "Rings", "G1", "Gold", "S1", "A"},
            {"ring-b", "F1", "Rings", "G1", "Gold", "S2", "B"},
            {"ring-c", "F1", "Rings", "G1", "Gold", "S3", "C"},
            {"chain-x", "F2", "Chains", "G1", "Gold", "S1", "X"},
            {"chain-silver", "F2", "Chains", "G2", "Silver", "", ""},
            {"chain-plain", "F2", "Chains", "", "", "", ""},
        };
        for (const auto& r : rows) {
            ModelRow m = model(r.name, r.fam, r.grp, r.sub);
            m.setText(Field::DESCRIZIONE_FAMIGLIA, r.famText);
            m.setText(Field::DESCRIZIONE_GRUPPO, r.grpText);
            m.setText(Field::DESCRIZIONE_SOTTOGRUPPO, r.subText);
            table.append(m);
        }
        // The tree must be on screen and exposed before any click, because click points come from
        // the rectangles of laid-out items.
        tree.resize(300, 400);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        ASSERT_TRUE(selection.buildFromTripleTable(treePath));
        // Connected after the build, so only changes caused in a test body are counted.
        QObject::connect(&selection, &CategorySelection::categoryFilterChanged, [this] { ++filterChanges; });
    }

    // Finds an item by a slash-separated path of display texts, top level first and then child by
    // child, taking the first match at each level. If any part is missing it records a failure and
    // returns nullptr.
    QTreeWidgetItem* node(const QString& path) {
        const QStringList parts = path.split('/');
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < tree.topLevelItemCount() && !item; ++i)
            if (tree.topLevelItem(i)->text(0) == parts[0]) item = tree.topLevelItem(i);
        for (int p = 1; p < parts.size() && item; ++p) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == parts[p]) next = item->child(i);
            item = next;
        }
        EXPECT_NE(item, nullptr) << path.toStdString();
        return item;
    }
    NodeState state(const QString& path) { return CategoryTreeView::nodeState(node(path)); }

    // Clicks the centre of the item's state image, the only spot that toggles a tick. Scrolling to
    // the item first keeps the point inside the viewport.
    void clickCheckBox(const QString& path) {
        QTreeWidgetItem* item = node(path);
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.stateImageRect(item).center());
    }
    // Clicks the centre of the item's text instead, which does not change the tick.
    void clickText(const QString& path, Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidgetItem* item = node(path);
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), button, {}, tree.labelRect(item).center());
    }
    // The texts of the popup's visible, non-separator actions, in menu order, so entries hidden
    // for the last click are left out.
    QStringList visibleMenuEntries() {
        QStringList out;
        for (QAction* a : tree.popupMenu()->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text();
        return out;
    }

    QTemporaryDir dir;
    QString treePath;
    ModelTable table;
    test::ScriptedPlatformUi ui;
    CategoryTreeView tree;
    QComboBox combo;
    // Members are built in declaration order, so the table, ui, tree and combo all exist before
    // selection takes them.
    CategorySelection selection{table, ui, &tree, &combo};
    int filterChanges = 0;
};

// The file lists the tree in description order, Chains before Rings, with CR LF line ends.
// chain-silver's empty subgroup and chain-plain's empty group add no line of their own, which
// leaves nine nodes. All of them start ticked, every node with children is expanded, every model
// is visible and nothing was sent to the ui.
TEST_F(TreeWidget, BuildWritesFileTicksAndExpandsEverything) {
    QFile f(treePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Chains\r\n\tGold\r\n\t\tX\r\n\tSilver\r\nRings\r\n\tGold\r\n\t\tA\r\n\t\tB\r\n\t\tC\r\n"));
    int nodes = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++nodes) {
        EXPECT_EQ(CategoryTreeView::nodeState(*it), NodeState::Ticked) << (*it)->text(0).toStdString();
        if ((*it)->childCount()) {
            EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
        }
    }
    EXPECT_EQ(nodes, 9);
    EXPECT_EQ(selection.nodeIds().count(), 9);
    EXPECT_EQ(visibleModels(table).size(), table.rowCount());
    EXPECT_TRUE(ui.calls.isEmpty());
}

// After A is unticked, the selection and current item are cleared so no highlight covers the
// images. The viewport grab at each state rectangle is then compared with the state image drawn on
// the base colour.
TEST_F(TreeWidget, StateImageIsDrawnWhereTheCheckBoxIsHit) {
    clickCheckBox("Rings/Gold/A");
    tree.clearSelection();
    tree.setCurrentItem(nullptr);
    // Converted to RGB32 to match the format of the expected images.
    const QImage shot = tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const struct { const char* path; NodeState state; } cases[] = {
        {"Rings/Gold/A", NodeState::Unticked}, {"Rings/Gold/B", NodeState::Ticked}, {"Rings", NodeState::PartlyTicked}};
    for (const auto& c : cases) {
        const QRect r = tree.stateImageRect(node(c.path));
        ASSERT_EQ(r.size(), QSize(16, 16)) << c.path;
        // The image as it shows on the tree's background.
        QImage expected(16, 16, QImage::Format_RGB32);
        expected.fill(tree.palette().color(QPalette::Base));
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, tree.stateImages()[size_t(c.state)]);
        painter.end();
        EXPECT_EQ(shot.copy(r), expected) << c.path;
    }
}

// Gold and Rings stay partly ticked while any child is still ticked, and become unticked with the
// last child; Chains is never touched. A click on the unticked Rings then ticks it and every node
// below it.
TEST_F(TreeWidget, UntickingSubgroupsOneByOne) {
    const struct { const char* click; NodeState gold, rings; } steps[] = {
        {"Rings/Gold/A", NodeState::PartlyTicked, NodeState::PartlyTicked},
        {"Rings/Gold/B", NodeState::PartlyTicked, NodeState::PartlyTicked},
        {"Rings/Gold/C", NodeState::Unticked, NodeState::Unticked},
    };
    for (const auto& s : steps) {
        clickCheckBox(s.click);
        EXPECT_EQ(state(s.click), NodeState::Unticked) << s.click;
        EXPECT_EQ(state("Rings/Gold"), s.gold) << s.click;
        EXPECT_EQ(state("Rings"), s.rings) << s.click;
        EXPECT_EQ(state("Chains"), NodeState::Ticked) << s.click;
    }
    EXPECT_EQ(visibleModels(table), QStringList({"chain-x", "chain-silver", "chain-plain"}));

    clickCheckBox("Rings");
    for (const char* path : {"Rings", "Rings/Gold", "Rings/Gold/A", "Rings/Gold/B", "Rings/Gold/C"})
        EXPECT_EQ(state(path), NodeState::Ticked) << path;
    EXPECT_EQ(visibleModels(table).size(), table.rowCount());
}

// Unticking Chains/Gold also unticks its child X, while the still ticked Silver leaves the family
// partly ticked.
TEST_F(TreeWidget, FamilyStaysPartlyTickedWhileASecondGroupIsTicked) {
    clickCheckBox("Chains/Gold");
    EXPECT_EQ(state("Chains/Gold"), NodeState::Unticked);
    EXPECT_EQ(state("Chains/Gold/X"), NodeState::Unticked);
    EXPECT_EQ(state("Chains/Silver"), NodeState::Ticked);
    EXPECT_EQ(state("Chains"), NodeState::PartlyTicked);
    // The partly ticked family keeps its own key: its models without group stay.
    EXPECT_EQ(visibleModels(table), QStringList({"ring-a", "ring-b", "ring-c", "chain-silver", "chain-plain"}));
}

// One click on a partly ticked family ticks it and all of its descendants, instead of unticking
// it.
TEST_F(TreeWidget, ClickOnPartlyTickedFamilyTicksItAll) {
    clickCheckBox("Chains/Gold/X");
    ASSERT_EQ(state("Chains"), NodeState::PartlyTicked);
    clickCheckBox("Chains");
    for (const char* path : {"Chains", "Chains/Gold", "Chains/Gold/X", "Chains/Silver"})
        EXPECT_EQ(state(path), NodeState::Ticked) << path;
}

// A click on the text, or on the empty row to the right of it, leaves the tick, the filter text
// and the signal count unchanged. Only the click on the state image unticks Gold, and that emits
// categoryFilterChanged exactly once.
TEST_F(TreeWidget, OnlyTheCheckBoxTicks) {
    const QString before = table.categoryFilterText();
    clickText("Rings/Gold");
    EXPECT_EQ(state("Rings/Gold"), NodeState::Ticked);
    EXPECT_EQ(filterChanges, 0);
    // Releasing on the row to the right of the text does nothing either.
    QTreeWidgetItem* gold = node("Rings/Gold");
    // A point 20 pixels past the right edge of the text, on the same row. The assert confirms that
    // hitTest places it on neither the text nor the box.
    const QPoint rightOfText(tree.labelRect(gold).right() + 20, tree.labelRect(gold).center().y());
    ASSERT_EQ(tree.hitTest(rightOfText), CategoryTreeView::HitPart::ElsewhereOnRow);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rightOfText);
    EXPECT_EQ(state("Rings/Gold"), NodeState::Ticked);
    EXPECT_EQ(table.categoryFilterText(), before);

    clickCheckBox("Rings/Gold");
    EXPECT_EQ(state("Rings/Gold"), NodeState::Unticked);
    EXPECT_EQ(filterChanges, 1);
}

// Space toggles the current item like a click on its box, and the parents follow: with B unticked
// Rings is partly ticked, and with B ticked again Rings is fully ticked.
TEST_F(TreeWidget, SpaceTogglesTheCurrentNode) {
    tree.setCurrentItem(node("Rings/Gold/B"));
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(state("Rings/Gold/B"), NodeState::Unticked);
    EXPECT_EQ(state("Rings"), NodeState::PartlyTicked);
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(state("Rings"), NodeState::Ticked);
}

// selectedKeys holds one key for each ticked node in tree order, Chains' branch first, with family
// and group keys as well as leaves. Unticking B removes only B's key, so partly ticked Rings and
// Gold keep theirs. After Rings is ticked fully, then unticked, and Chains is unticked, no key is
// left. Both tables then read "1=0" and no row shows.
TEST_F(TreeWidget, FilterKeysFollowTheTicks) {
    const QStringList all = {"F2" + S + S, "F2" + S + "G1" + S, "F2" + S + "G1" + S + "S1", "F2" + S + "G2" + S,
                             "F1" + S + S, "F1" + S + "G1" + S, "F1" + S + "G1" + S + "S1",
                             "F1" + S + "G1" + S + "S2", "F1" + S + "G1" + S + "S3"};
    EXPECT_EQ(selection.selectedKeys(), all);

    clickCheckBox("Rings/Gold/B");
    QStringList withoutB = all;
    withoutB.removeAll("F1" + S + "G1" + S + "S2");
    EXPECT_EQ(selection.selectedKeys(), withoutB);
    EXPECT_EQ(table.categoryFilterText(), buildCategoryFilterText(withoutB));

    clickCheckBox("Rings");   // partly ticked: ticks all again
    clickCheckBox("Rings");
    clickCheckBox("Chains");
    EXPECT_TRUE(selection.selectedKeys().isEmpty());
    EXPECT_EQ(table.categoryFilterText(), QString("1=0"));
    EXPECT_EQ(table.triples().filterText(), QString("1=0"));
    EXPECT_EQ(table.visibleCount(), 0);
}

// The cases run in order and share the tree's state. Only a right press on an item's text adds the
// two item entries. A right press on empty space clears the current node, and a right press on the
// check box sets it to Gold again.
TEST_F(TreeWidget, ItemEntriesOnlyAfterRightPressOnText) {
    const QString all[] = {"&Expand All", "&Collapse All", "Expand &Item", "Collapse I&tem"};
    QTreeWidgetItem* gold = node("Rings/Gold");
    // A point three pixels above the viewport's bottom edge, below the last of the nine rows; the
    // assert confirms that no item is there.
    const QPoint emptySpace(tree.viewport()->width() / 2, tree.viewport()->height() - 3);
    ASSERT_EQ(tree.itemAt(emptySpace), nullptr);

    const struct { const char* name; Qt::MouseButton button; QPoint at; QStringList entries; QTreeWidgetItem* current; } cases[] = {
        {"right on text", Qt::RightButton, tree.labelRect(gold).center(), {all[0], all[1], all[2], all[3]}, gold},
        {"right on empty space", Qt::RightButton, emptySpace, {all[0], all[1]}, nullptr},
        {"right on check box", Qt::RightButton, tree.stateImageRect(gold).center(), {all[0], all[1]}, gold},
        {"left on text", Qt::LeftButton, tree.labelRect(gold).center(), {all[0], all[1]}, gold},
    };
    for (const auto& c : cases) {
        QTest::mousePress(tree.viewport(), c.button, {}, c.at);
        QTest::mouseRelease(tree.viewport(), c.button, {}, c.at);
        EXPECT_EQ(visibleMenuEntries(), c.entries) << c.name;
        EXPECT_EQ(tree.currentNode(), c.current) << c.name;
    }
}

// sendEvent returns with the popup already visible, so showing it does not block the event. The
// press on Rings' text gives all four entries, and the menu is closed before the test ends.
TEST_F(TreeWidget, ContextMenuOpensWithoutWaiting) {
    QTreeWidgetItem* rings = node("Rings");
    const QPoint at = tree.labelRect(rings).center();
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree.viewport(), &event);
    EXPECT_TRUE(tree.popupMenu()->isVisible());
    EXPECT_EQ(visibleMenuEntries().size(), 4);
    tree.popupMenu()->close();
}

// Actions are looked up by object name. ExpandItem acts on the node chosen by the last right click
// and expands its whole subtree, Rings and Rings/Gold, leaving Chains collapsed. CollapseItem
// folds Rings and its Gold likewise, while Chains stays expanded.
TEST_F(TreeWidget, ExpandAndCollapseItemWorkOnTheNodeUnderTheMouse) {
    tree.findChild<QAction*>("CollapseAll1")->trigger();
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) ASSERT_FALSE((*it)->isExpanded());

    QTreeWidgetItem* rings = node("Rings");
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.labelRect(rings).center());
    tree.findChild<QAction*>("ExpandItem1")->trigger();
    EXPECT_TRUE(rings->isExpanded());
    EXPECT_TRUE(node("Rings/Gold")->isExpanded());
    EXPECT_FALSE(node("Chains")->isExpanded());

    tree.findChild<QAction*>("ExpandAll1")->trigger();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.labelRect(rings).center());
    tree.findChild<QAction*>("CollapseItem1")->trigger();
    EXPECT_FALSE(rings->isExpanded());
    EXPECT_FALSE(node("Rings/Gold")->isExpanded());
    EXPECT_TRUE(node("Chains")->isExpanded());
}

// Building onto a path that is a folder returns false and reports one error through the ui,
// starting with the file error text. The previous tree, its nine ids and its ticks are kept, A
// still unticked.
TEST_F(TreeWidget, UnwritableTreeFileKeepsThePreviousTree) {
    clickCheckBox("Rings/Gold/A");
    const QStringList keys = selection.selectedKeys();
    const QString folderInTheWay = dir.filePath("blocked.tree");
    ASSERT_TRUE(QDir().mkdir(folderInTheWay));

    EXPECT_FALSE(selection.build({triple("F9", "Bracelets")}, folderInTheWay));
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith("error: Cannot create file")) << ui.calls[0].toStdString();
    EXPECT_EQ(state("Rings/Gold/A"), NodeState::Unticked);
    EXPECT_EQ(selection.nodeIds().count(), 9);
    EXPECT_EQ(selection.selectedKeys(), keys);
}

// "  Bands" reads as level 2 right after "Rings" at level 0, so the build stops with one error
// message. Rings is kept alone and ticked, and its key is the only one selected.
TEST_F(TreeWidget, TooDeepLineEndsTheBuildKeepingEarlierNodes) {
    // A family description that starts with blanks reads as a deeper level.
    EXPECT_FALSE(selection.build({triple("F1", "Rings"), triple("F2", "  Bands")}, treePath));
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_EQ(ui.calls[0], QString("error: Invalid level (2) for item \"Bands\""));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(state("Rings"), NodeState::Ticked);
    EXPECT_EQ(selection.selectedKeys(), QStringList({"F1" + S + S}));
}

// An empty source still builds: no nodes, the filter reads "1=0" and the file is written empty.
// The four menu actions run on the empty tree without adding any item.
TEST_F(TreeWidget, EmptySourceGivesEmptyTree) {
    ASSERT_TRUE(selection.build({}, treePath));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(table.categoryFilterText(), QString("1=0"));
    for (const char* name : {"ExpandAll1", "CollapseAll1", "ExpandItem1", "CollapseItem1"})
        tree.findChild<QAction*>(name)->trigger();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    QFile f(treePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().isEmpty());
}

// Before this reload the combo holds only a disabled "Default Language". The reload gives a list
// of 1040 then 1033 in order of first appearance, so Italian is current and enabled.
TEST_F(TreeWidget, LanguageComboFollowsTheLoadedLanguages) {
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QString("Default Language"));
    EXPECT_FALSE(combo.isEnabled());

    // A CSV load: the list starts empty; the first model is Italian, later ones English.
    table.clear();
    table.lcidList().clear();
    table.append(model("it-1", "F1", "G1", "S1", 1040));
    table.append(model("en-1", "F1", "G1", "S1", 1033));
    table.append(model("en-2", "F1", "G1", "S2", 1033));
    // The tree is rebuilt from the new rows before the combo is filled, so the new F1 rows pass
    // the category filter and only the language decides which of them show.
    selection.buildFromTripleTable(treePath);
    selection.fillLanguageCombo("en");

    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QString("Italian (Italy)"));
    EXPECT_EQ(combo.itemText(1), QString("English (United States)"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(visibleModels(table), QStringList({"it-1"}));

    int chosen = 0;
    QObject::connect(&selection, &CategorySelection::languageChanged, [&](int lcid) { chosen = lcid; });
    // With focus, the Down key moves the combo from index 0 to 1. That emits languageChanged with
    // 1033 and shows the English rows.
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(chosen, 1033);
    EXPECT_EQ(visibleModels(table), QStringList({"en-1", "en-2"}));
}

} // namespace
} // namespace brevant
