#pragma once
#include "selection/CategoryTree.h"
#include "selection/CategoryFilter.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTreeWidget>
#include <array>

class QAction;
class QMenu;
class QStyledItemDelegate;

namespace brevant {

/// The category tree (cxTreeViewFamGruSot): one column of read-only node texts, each
/// node showing the state image of its check state (1 ticked, 2 unticked, 3 partly
/// ticked).
///
/// A node's state changes only when the left button is released over its state image
/// (a click on the text selects it and nothing else), or with the space key on the
/// current node. Either ticks the node and all its descendants (unticks them when the
/// node was ticked), recomputes its ancestors and emits nodeToggled().
///
/// The context menu (popupMenu()) has "&Expand All", "&Collapse All", a separator,
/// "Expand &Item" and "Collapse I&tem"; the two item entries are visible only after a
/// right press on a node's text.
class CategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    /// Item data: the check state index, and the node's index in the id lists.
    static constexpr int StateRole = Qt::UserRole + 1;
    static constexpr int LineRole = Qt::UserRole + 2;

    /// What lies under a point of the viewport.
    enum class HitPart { Nowhere, StateImage, Label, ElsewhereOnRow };

    explicit CategoryTreeView(QWidget* parent = nullptr);

    /// Replaces the nodes by those read from the tree file; node i gets line index i.
    /// New nodes have no state yet (state 0, shown as an unticked box).
    void loadNodes(const std::vector<IndentedNode>& nodes);

    static NodeState nodeState(const QTreeWidgetItem* node);
    static int nodeLine(const QTreeWidgetItem* node);
    /// Sets one node's state index and shows its state image.
    void setNodeState(QTreeWidgetItem* node, NodeState state);
    /// Gives `state` to `node` and all its descendants. isStart false also covers the
    /// node's later siblings and theirs; the start node's own siblings keep theirs.
    void setNodeStateRecursive(QTreeWidgetItem* node, NodeState state, bool isStart);
    /// Walks up from `node`: each parent becomes partly ticked when its children's
    /// states differ, else takes their common state.
    void updateParentStates(QTreeWidgetItem* node);
    /// What a click on the node's check box does: ticked becomes unticked, anything
    /// else ticked; then descendants and ancestors follow and nodeToggled() is emitted.
    void toggleNode(QTreeWidgetItem* node);
    /// Gives every node `state`.
    void setAllStates(NodeState state);

    /// Hit test in viewport coordinates; `node` receives the node of the row, if any.
    HitPart hitTest(const QPoint& viewportPos, QTreeWidgetItem** node = nullptr) const;
    /// Where a node's state image and its text are drawn, in viewport coordinates.
    QRect stateImageRect(QTreeWidgetItem* node) const;
    QRect labelRect(QTreeWidgetItem* node) const;

    /// The node under the mouse at the last button press, or null.
    QTreeWidgetItem* currentNode() const;
    QMenu* popupMenu() const { return m_menu; }
    const std::array<QPixmap, 4>& stateImages() const { return m_images; }

    void expandAllNodes();
    void collapseAllNodes();
    /// Expand or collapse currentNode and all its descendants; nothing without one.
    void expandCurrentNode();
    void collapseCurrentNode();

signals:
    /// The user changed check states, starting at `node`.
    void nodeToggled(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStyleOptionViewItem itemOption(QTreeWidgetItem* node) const;
    void scrollFirstNodeIntoView();

    std::array<QPixmap, 4> m_images;
    std::array<QIcon, 4> m_icons;
    QStyledItemDelegate* m_delegate = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_expandItem = nullptr;
    QAction* m_collapseItem = nullptr;
    QPersistentModelIndex m_currentNode;
};

} // namespace brevant
