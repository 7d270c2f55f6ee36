/*
 * Builds, for each of the three category levels, the id an update run writes for each description.
 * A single grouped query returns every id and description combination of the catalogue with its
 * model count. Each description keeps the id most of its models carry, and descriptions of the
 * table's visible rows that the catalogue lacks get ids numbered after the level's highest numeric
 * id. mapped relies on the maps that read fills and rewrites only the id fields of a copy of a
 * row.
 */
#include "CatalogueCategoryIds.h"

#include "CatalogueDatabase.h"
#include "core/Feedback.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <vector>

namespace brevant {

namespace {

// Indexed by level, in the same order as m_levels; used only in log lines.
const char* const kLevelNames[] = {"Family", "Group", "Subgroup"};

// Ids of a CSV load are decimal numbers; others (left by the database source) are
// never numbered after.
bool numericId(const QString& id, qint64* value) {
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    if (!ok || v < 0) return false;
    // toLongLong alone would accept a sign such as "+5", which this loop rejects.
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    *value = v;
    return true;
}

bool lowerId(const QString& a, const QString& b) {
    qint64 x = 0, y = 0;
    if (numericId(a, &x) && numericId(b, &y)) return x < y;
    // Numeric ids compare by value, so "9" comes before "10"; if either id is not numeric, plain
    // string order decides.
    return a < b;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

CatalogueCategoryIds CatalogueCategoryIds::read(CatalogueDatabase& db, Feedback& feedback, const ModelTable& table) {
    CatalogueCategoryIds ids;
    // One pass over the catalogue for the three levels.
    const QueryRows rows = db.query(
        QStringLiteral("select ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, DESCRIZIONE_GRUPPO, "
                       "ID_ANB_ART_SOT_GRU, DESCRIZIONE_SOTTOGRUPPO, count(*) from ANT_ART_PAD_FIG "
                       "group by 1, 2, 3, 4, 5, 6"),
        StatementLength::Long);

    // Level l reads query columns 2l and 2l+1; column 6 holds the model count.
    for (size_t l = 0; l < ids.m_levels.size(); ++l) {
        Level& level = ids.m_levels[l];
        // description → id → models; QMap keeps the log lines in a stable order.
        QMap<QString, QHash<QString, qint64>> held;
        qint64 highest = 0;
        for (const auto& row : rows.rows) {
            const QString id = text(row[2 * l]);
            const QString description = text(row[2 * l + 1]);
            if (id.isEmpty() || description.isEmpty()) continue;
            held[description][id] += row[6].toLongLong();
            qint64 number = 0;
            // highest starts at 0, so a level with no numeric ids numbers its first new name 1.
            if (numericId(id, &number)) highest = std::max(highest, number);
        }
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            QString best;
            qint64 bestCount = -1;
            QStringList all;
            for (auto c = it->cbegin(); c != it->cend(); ++c) {
                all << c.key();
                // bestCount starts at -1, so the first id is always taken; with "12" and "7" both
                // carrying 3 models, "7" wins because lowerId compares values.
                if (c.value() > bestCount || (c.value() == bestCount && lowerId(c.key(), best))) {
                    best = c.key();
                    bestCount = c.value();
                }
            }
            level.idOf.insert(it.key(), best);
            if (all.size() > 1) {
                std::sort(all.begin(), all.end(), lowerId);
                feedback.logLine(QStringLiteral("%1 \"%2\" is held under the ids %3 in the catalogue; its models are "
                                                "written with id %4, which most of them carry.")
                                     .arg(QLatin1String(kLevelNames[l]), it.key(), all.join(QStringLiteral(", ")), best));
            }
        }

        // The names the catalogue does not hold yet, in the order the load numbered them.
        std::vector<std::pair<qint64, QString>> fresh;
        QSet<QString> met;
        const int count = table.visibleCount();
        for (int i = 0; i < count; ++i) {
            // A pass over 100,000 models takes a tenth of a second.
            if (i % 4096 == 0) feedback.keepAlive();
            const ModelRow& row = table.visibleRow(i);
            if (row.isNull(level.id)) continue;
            const QString description = row.text(level.description);
            // met keeps only the first row of a description, and that row's id fixes the
            // description's place in the numbering.
            if (description.isEmpty() || level.idOf.contains(description) || met.contains(description)) continue;
            met.insert(description);
            qint64 loadId = 0;
            // Non-numeric load ids sort after every numeric one, and stable_sort keeps them in
            // table order.
            if (!numericId(row.text(level.id), &loadId)) loadId = std::numeric_limits<qint64>::max();
            fresh.emplace_back(loadId, description);
        }
        std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // With highest 40 and new names whose load ids are 5 and 2, the name loaded as 2 gets 41
        // and the one loaded as 5 gets 42.
        for (const auto& entry : fresh) level.idOf.insert(entry.second, QString::number(++highest));
    }
    return ids;
}

ModelRow CatalogueCategoryIds::mapped(const ModelRow& row) const {
    ModelRow out = row;
    for (const Level& level : m_levels) {
        if (row.isNull(level.id)) continue;
        const auto it = level.idOf.constFind(row.text(level.description));
        // A description missing from idOf leaves the row's own id in place.
        if (it != level.idOf.constEnd()) out.setText(level.id, *it);
    }
    return out;
}

} // namespace brevant
