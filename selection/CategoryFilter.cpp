/*
 * Turns the nodes of the category tree into category keys and those keys into a filter.
 * everyCategoryKey maps every node of a freshly built tree to its key, through the id entry with
 * the same index. buildCategoryFilterText ORs one equality term per key, and
 * setCategoryFilterOnTables hands both the text and the key list to the model table and the text
 * to its triple table.
 */
#include "selection/CategoryFilter.h"

namespace brevant {

QString nodeCategoryKey(const NodeIdFamGruSottgru& ids, int index, int depth) {
    const QString f = ids.IdFamiglia.value(index);
    // value() returns an empty string when the index is past the list's end. For a "No Group" node
    // at depth 1, the group id of its triple is used even though that group has no description.
    const QString g = depth >= 1 ? ids.IdGruppo.value(index) : QString();
    const QString s = depth >= 2 ? ids.IdSottogruppo.value(index) : QString();
    return categoryKey(f, g, s);
}

QStringList everyCategoryKey(const CategoryTreeBuild& built) {
    QStringList keys;
    // The loop runs over the nodes read, which can be fewer than the id entries when parsing
    // stopped on a line nested too deep.
    for (int i = 0; i < int(built.tree.nodes.size()); ++i)
        keys << nodeCategoryKey(built.ids, i, built.tree.nodes[size_t(i)].depth);
    return keys;
}

QString buildCategoryFilterText(const QStringList& keys) {
    // "1=0" survives only for an empty list. The first key replaces it, so keys a and b give "
    // (CHIAVE_CATEGORIA = 'a')  or (CHIAVE_CATEGORIA = 'b') ".
    QString text = QStringLiteral("1=0");
    bool first = true;
    // Each key is taken by value, so doubling its apostrophes leaves the caller's list unchanged.
    for (QString key : keys) {
        key.replace(QLatin1String("'"), QLatin1String("''"));
        if (first) {
            text = QStringLiteral(" (CHIAVE_CATEGORIA = '") + key + QStringLiteral("') ");
            first = false;
        } else {
            text += QStringLiteral(" or (CHIAVE_CATEGORIA = '") + key + QStringLiteral("') ");
        }
    }
    return text;
}

void setCategoryFilterOnTables(ModelTable& table, const QStringList& keys) {
    const QString text = buildCategoryFilterText(keys);
    // Filtering is switched off while the text and keys are replaced and back on afterwards, all
    // inside one beginUpdate/endUpdate pair.
    table.beginUpdate();
    table.setFiltered(false);
    table.setCategoryFilter(text, keys);
    table.setFiltered(true);
    table.endUpdate();
    table.triples().setFilterText(text);
}

} // namespace brevant
