/*
 * Connects the category tree view and the language combo to the model table. A build turns
 * category triples into ticked, expanded tree nodes. Whenever a build ends or a node is toggled,
 * the category filter is rebuilt from the ticked and partly ticked nodes. The combo starts in its
 * disabled default state, is filled from LanguageSelection after a CSV load, and passes the user's
 * choice to LanguageSelection before emitting languageChanged. Tree and combo are held by
 * QPointer, and each use checks them for null.
 */
#include "selection/widgets/CategorySelection.h"

#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "selection/CategoryFilter.h"
#include "selection/widgets/CategoryTreeView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace brevant {

void fillLanguageBox(QComboBox* combo, const LanguageComboContent& content) {
    if (!combo) return;
    // Blocks the combo's signals so that clearing, adding and selecting items emit no index-change
    // signals while the list is rebuilt.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < content.names.size(); ++i)
        combo->addItem(content.names[i], i < content.lcids.size() ? QVariant(content.lcids[i]) : QVariant());
    // At least one visible row, even when there are no items.
    combo->setMaxVisibleItems(std::max<qsizetype>(1, content.names.size()));
    // A current value of -1 leaves the combo with nothing selected.
    combo->setCurrentIndex(content.current);
    combo->setEnabled(content.enabled);
}

void resetLanguageCombo(QComboBox* combo) {
    LanguageComboContent start;
    start.names << QCoreApplication::translate("brevant::SelectionPage", "Default Language");
    start.current = 0;
    start.enabled = false;
    fillLanguageBox(combo, start);
}

CategorySelection::CategorySelection(ModelTable& table, PlatformUi& ui, CategoryTreeView* tree,
                                     QComboBox* languageCombo, QObject* parent)
    : QObject(parent), m_table(table), m_ui(ui), m_tree(tree), m_combo(languageCombo),
      m_languages(std::make_unique<LanguageSelection>(table)) {
    if (m_tree)
        connect(m_tree, &CategoryTreeView::nodeToggled, this, [this] { applyCategoryFilter(); });
    if (m_combo) {
        m_combo->setObjectName(QStringLiteral("cxComboBoxLocales"));
        resetLanguageCombo(m_combo);
        // activated() comes from the user's choice only, never from filling the list.
        connect(m_combo, &QComboBox::activated, this, &CategorySelection::onLanguageActivated);
    }
}

CategorySelection::~CategorySelection() = default;

bool CategorySelection::build(const std::vector<CategoryTriple>& triples, const QString& treeFilePath) {
    CategoryTreeBuild built;
    try {
        // buildCategoryTree may throw UserError. The catch returns before m_ids or the tree is
        // touched, so the previous tree, ids and filter stay.
        built = buildCategoryTree(triples, treeFilePath);
    } catch (const UserError& e) {
        m_ui.error(e.message());
        return false;
    }
    m_ids = std::move(built.ids);

    const IndentedTree& parsed = built.tree;
    if (m_tree) {
        m_tree->loadNodes(parsed.nodes);
        m_tree->setAllStates(NodeState::Ticked);
        m_tree->expandAllNodes();
    }
    // Nodes read before a bad line stay, so they are ticked and filtered like a whole
    // tree: the grid then shows what the tree offers, not the previous load's choice.
    applyCategoryFilter();
    if (parsed.error) {
        m_ui.error(*parsed.error);
        return false;
    }
    return true;
}

bool CategorySelection::buildFromTripleTable(const QString& treeFilePath) {
    return build(m_table.triples().sortedByDescription(), treeFilePath);
}

void CategorySelection::applyCategoryFilter() {
    m_selectedKeys.clear();
    if (m_tree) {
        // The iterator visits nodes in pre-order, so the keys come out parent before children,
        // depth-first.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem* node = *it;
            if (!nodeStateSelects(CategoryTreeView::nodeState(node))) continue;
            int depth = 0;
            // Depth is counted by walking up the parents: a top-level node is 0, its child 1, a
            // grandchild 2. nodeCategoryKey takes it together with the node's line index.
            for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++depth;
            m_selectedKeys << nodeCategoryKey(m_ids, CategoryTreeView::nodeLine(node), depth);
        }
    }
    setCategoryFilterOnTables(m_table, m_selectedKeys);
    // Sends the filter text the table reports after the new keys were set.
    emit categoryFilterChanged(m_table.categoryFilterText());
}

void CategorySelection::fillLanguageCombo(const char* displayLocale) {
    const LanguageComboContent content = m_languages->fill(displayLocale);
    fillLanguageBox(m_combo, content);
}

void CategorySelection::onLanguageActivated(int index) {
    m_languages->choose(index);
    emit languageChanged(m_languages->activeLcid());
}

} // namespace brevant
