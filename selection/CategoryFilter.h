#pragma once
#include "selection/CategoryTree.h"
#include "sources/ModelTable.h"

#include <QString>
#include <QStringList>

namespace brevant {

/// Check states of a tree node; the values are the indexes of their state images.
enum class NodeState : int {
    Unset = 0, ///< a node just read, not given a state yet (shown unticked)
    Ticked = 1,
    Unticked = 2,
    PartlyTicked = 3,
};

/// Whether a node in this state adds its key to the selection (ticked or partly ticked).
inline bool nodeStateSelects(NodeState state) { return state == NodeState::Ticked || state == NodeState::PartlyTicked; }

/// The category key a node stands for, from its entry in the id lists and its depth:
/// a family node selects its models without group and subgroup (f§§), a group node
/// those without subgroup (f§g§), a subgroup node (or anything deeper) f§g§s.
QString nodeCategoryKey(const NodeIdFamGruSottgru& ids, int index, int depth);

/// The keys of every node of a tree just built, in tree order: the selection of a tree
/// with every node ticked.
QStringList everyCategoryKey(const CategoryTreeBuild& built);

/// The filter text over the keys: " (CHIAVE_CATEGORIA = 'k1') " followed by
/// " or (CHIAVE_CATEGORIA = 'k2') " for each further key; "1=0" without keys.
/// Apostrophes inside a key are doubled, so the text always reads as the same list.
QString buildCategoryFilterText(const QStringList& keys);

/// Sets the category filter on the model table (text and key list, filtering on, one
/// display update) and the same text on the category-triple table. Rows are matched
/// against the key list, never by reading the text back.
void setCategoryFilterOnTables(ModelTable& table, const QStringList& keys);

} // namespace brevant
