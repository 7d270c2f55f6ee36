#pragma once
// Small builders shared by the selection tests: triples and models by their ids and
// descriptions.
#include "sources/ModelTable.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brevant::test {

inline CategoryTriple triple(const QString& fam, const QString& famText, const QString& grp = {},
                             const QString& grpText = {}, const QString& sub = {}, const QString& subText = {}) {
    return CategoryTriple{fam, grp, sub, famText, grpText, subText, categoryKey(fam, grp, sub)};
}

inline ModelRow model(const QString& articolo, const QString& fam, const QString& grp, const QString& sub,
                      int lcid = 1040) {
    ModelRow r;
    r.setText(Field::ARTICOLO, articolo);
    r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    r.setNumber(Field::TITOLO, 750);
    r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("G"));
    r.setText(Field::ID_ANB_ART_FAMIGL, fam);
    r.setText(Field::ID_ANB_ART_GRUPPI, grp);
    r.setText(Field::ID_ANB_ART_SOT_GRU, sub);
    r.setNumber(Field::LCID, lcid);
    return r;
}

/// ARTICOLO of every row the table's filters let through, in table order.
inline QStringList visibleModels(const ModelTable& table) {
    QStringList out;
    for (int i = 0; i < table.visibleCount(); ++i) out << table.visibleRow(i).text(Field::ARTICOLO);
    return out;
}

} // namespace brevant::test
