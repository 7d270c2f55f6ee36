/*
 * Shows a one-column tree whose nodes keep a check state and a line index in their item data and
 * show the state as one of four prepared icons. The mouse handlers use hitTest to tell whether an
 * event falls on a node's state image, its label or elsewhere on the row. A release on the image,
 * or a space press on the current item, toggles the node: the state goes to its descendants, its
 * ancestors are recomputed and nodeToggled is emitted. The context menu expands or collapses all
 * nodes, or the node remembered at the last press.
 */
#include "selection/widgets/CategoryTreeView.h"

#include "selection/CategoryFilter.h"
#include "selection/widgets/TreeStateImages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace brevant {

namespace {

// The hit test needs the same item layout the delegate paints with.
class StateImageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

// Returns null past the last sibling, because child() and topLevelItem() give null for an index
// out of range.
QTreeWidgetItem* nextSibling(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (QTreeWidgetItem* parent = node->parent())
        return parent->child(parent->indexOfChild(node) + 1);
    return tree->topLevelItem(tree->indexOfTopLevelItem(node) + 1);
}

} // namespace

CategoryTreeView::CategoryTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("cxTreeViewFamGruSot"));
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);

    // Parented to the view, so the view owns it. itemOption() relies on it being a
    // StateImageDelegate.
    m_delegate = new StateImageDelegate(this);
    setItemDelegate(m_delegate);
    m_images = buildTreeStateImages(this);
    // Icon i is built from image i, so a state index selects its icon directly.
    for (size_t i = 0; i < m_images.size(); ++i) m_icons[i] = QIcon(m_images[i]);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
    QAction* expandAll = m_menu->addAction(tr("&Expand All"), this, &CategoryTreeView::expandAllNodes);
    expandAll->setObjectName(QStringLiteral("ExpandAll1"));
    QAction* collapseAll = m_menu->addAction(tr("&Collapse All"), this, &CategoryTreeView::collapseAllNodes);
    collapseAll->setObjectName(QStringLiteral("CollapseAll1"));
    m_menu->addSeparator();
    m_expandItem = m_menu->addAction(tr("Expand &Item"), this, &CategoryTreeView::expandCurrentNode);
    m_expandItem->setObjectName(QStringLiteral("ExpandItem1"));
    m_collapseItem = m_menu->addAction(tr("Collapse I&tem"), this, &CategoryTreeView::collapseCurrentNode);
    m_collapseItem->setObjectName(QStringLiteral("CollapseItem1"));
}

void CategoryTreeView::loadNodes(const std::vector<IndentedNode>& nodes) {
    // Cleared before clear() removes the items it could refer to.
    m_currentNode = QPersistentModelIndex();
    clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    QList<QTreeWidgetItem*> topLevel;
    // Each node's parent must come earlier in the list, because items[n.parent] reads an item
    // already created. For example, nodes A(-1), B(0), C(1) put B under A and C under B.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const IndentedNode& n = nodes[i];
        auto* item = new QTreeWidgetItem;
        item->setText(0, n.text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(0, LineRole, int(i));
        item->setData(0, StateRole, 0);
        item->setIcon(0, m_icons[0]);
        if (n.parent < 0) topLevel << item;
        else items[size_t(n.parent)]->addChild(item);
        items.push_back(item);
    }
    // Top-level items go in with one call at the end, with their children already attached.
    addTopLevelItems(topLevel);
}

NodeState CategoryTreeView::nodeState(const QTreeWidgetItem* node) {
    return NodeState(node ? node->data(0, StateRole).toInt() : 0);
}

int CategoryTreeView::nodeLine(const QTreeWidgetItem* node) {
    return node ? node->data(0, LineRole).toInt() : -1;
}

void CategoryTreeView::setNodeState(QTreeWidgetItem* node, NodeState state) {
    if (!node) return;
    const int index = int(state);
    node->setData(0, StateRole, index);
    // StateRole keeps any index, but an index outside 0..3 shows image 0.
    node->setIcon(0, m_icons[size_t(index >= 0 && index < 4 ? index : 0)]);
}

void CategoryTreeView::setNodeStateRecursive(QTreeWidgetItem* node, NodeState state, bool isStart) {
    if (!node) return;
    // Walked with an explicit stack: a family may hold thousands of subgroups, and a
    // call per sibling would nest that deep.
    std::vector<QTreeWidgetItem*> pending{node};
    // With isStart false, the siblings after the node are added; earlier siblings are left alone.
    if (!isStart)
        for (QTreeWidgetItem* s = nextSibling(this, node); s; s = nextSibling(this, s)) pending.push_back(s);
    while (!pending.empty()) {
        QTreeWidgetItem* n = pending.back();
        pending.pop_back();
        // Every collected node gets the same state, so the order of the stack does not matter.
        for (int i = 0; i < n->childCount(); ++i) pending.push_back(n->child(i));
        setNodeState(n, state);
    }
}

void CategoryTreeView::updateParentStates(QTreeWidgetItem* node) {
    while (node && node->parent()) {
        QTreeWidgetItem* parent = node->parent();
        const NodeState own = nodeState(node);
        bool differs = false;
        for (int i = 0; i < parent->childCount() && !differs; ++i)
            differs = nodeState(parent->child(i)) != own;
        // Example: a toggled node becomes unticked while its two siblings are ticked, so the
        // parent becomes partly ticked. The loop then compares the parent with its own siblings,
        // one level up.
        setNodeState(parent, differs ? NodeState::PartlyTicked : own);
        node = parent;
    }
}

void CategoryTreeView::toggleNode(QTreeWidgetItem* node) {
    if (!node) return;
    // Partly ticked and state 0 both become ticked.
    const NodeState newState = nodeState(node) == NodeState::Ticked ? NodeState::Unticked : NodeState::Ticked;
    // isStart true keeps the toggled node's siblings unchanged.
    setNodeStateRecursive(node, newState, true);
    updateParentStates(node);
    emit nodeToggled(node);
}

void CategoryTreeView::setAllStates(NodeState state) {
    for (QTreeWidgetItemIterator it(this); *it; ++it) setNodeState(*it, state);
}

QStyleOptionViewItem CategoryTreeView::itemOption(QTreeWidgetItem* node) const {
    const QModelIndex index = indexFromItem(node);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The cast holds because the constructor always installs a StateImageDelegate. It gives the
    // same decoration and text layout the painting uses.
    static_cast<StateImageDelegate*>(m_delegate)->initStyleOption(&option, index);
    return option;
}

QRect CategoryTreeView::stateImageRect(QTreeWidgetItem* node) const {
    if (!node) return {};
    const QStyleOptionViewItem option = itemOption(node);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

QRect CategoryTreeView::labelRect(QTreeWidgetItem* node) const {
    if (!node) return {};
    const QStyleOptionViewItem option = itemOption(node);
    QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text cell runs to the column's edge; the label is only as wide as the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    if (width < text.width()) text.setWidth(width);
    return text;
}

CategoryTreeView::HitPart CategoryTreeView::hitTest(const QPoint& pos, QTreeWidgetItem** node) const {
    // itemAt matches the whole row width, so the sub-rectangles decide the part.
    QTreeWidgetItem* item = itemAt(pos);
    if (node) *node = item;
    if (!item) return HitPart::Nowhere;
    // The image is tested before the label, so if the two overlap, the image wins.
    if (stateImageRect(item).contains(pos)) return HitPart::StateImage;
    if (labelRect(item).contains(pos)) return HitPart::Label;
    return HitPart::ElsewhereOnRow;
}

QTreeWidgetItem* CategoryTreeView::currentNode() const {
    // The persistent index becomes invalid when its item is removed or the tree is cleared.
    return m_currentNode.isValid() ? itemFromIndex(m_currentNode) : nullptr;
}

void CategoryTreeView::scrollFirstNodeIntoView() {
    // Does nothing on an empty tree.
    if (QTreeWidgetItem* first = topLevelItem(0)) scrollToItem(first);
}

void CategoryTreeView::expandAllNodes() {
    expandAll();
    scrollFirstNodeIntoView();
}

void CategoryTreeView::collapseAllNodes() {
    collapseAll();
    scrollFirstNodeIntoView();
}

void CategoryTreeView::expandCurrentNode() {
    if (QTreeWidgetItem* node = currentNode()) expandRecursively(indexFromItem(node));
}

void CategoryTreeView::collapseCurrentNode() {
    QTreeWidgetItem* node = currentNode();
    if (!node) return;
    // Uses an explicit stack, like setNodeStateRecursive, so a deep or wide subtree adds no
    // recursion.
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* n = pending.back();
        pending.pop_back();
        n->setExpanded(false);
        for (int i = 0; i < n->childCount(); ++i) pending.push_back(n->child(i));
    }
}

void CategoryTreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* node = nullptr;
    const HitPart part = hitTest(pos, &node);
    // Every press sets or clears the remembered node, even on empty space.
    m_currentNode = node ? QPersistentModelIndex(indexFromItem(node)) : QPersistentModelIndex();

    // Any press other than a right press on a label hides the two item entries.
    const bool onText = event->button() == Qt::RightButton && part == HitPart::Label;
    m_expandItem->setVisible(onText);
    m_collapseItem->setVisible(onText);

    // A press on the check box belongs to the release that ticks; it neither selects
    // nor starts a drag.
    if (event->button() == Qt::LeftButton && part == HitPart::StateImage) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CategoryTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // The release is hit-tested at its own position, independently of where the press happened.
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* node = nullptr;
        if (hitTest(event->position().toPoint(), &node) == HitPart::StateImage) {
            toggleNode(node);
            event->accept();
            return;
        }
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CategoryTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click on a check box is a second tick, not an expand.
    if (event->button() == Qt::LeftButton && hitTest(event->position().toPoint()) == HitPart::StateImage) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CategoryTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Uses Qt's current item, not the node remembered at the last press.
        if (QTreeWidgetItem* node = currentItem()) {
            toggleNode(node);
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CategoryTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu works on the current node, as a right press on its
    // text would.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        QTreeWidgetItem* node = currentItem();
        // Remembers Qt's current item, so the item entries act on it.
        m_currentNode = node ? QPersistentModelIndex(indexFromItem(node)) : QPersistentModelIndex();
        m_expandItem->setVisible(node != nullptr);
        m_collapseItem->setVisible(node != nullptr);
    }
    // Shown without a nested event loop, so nothing waits on the menu.
    m_menu->popup(event->globalPos());
    event->accept();
}

} // namespace brevant
