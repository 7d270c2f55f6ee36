/*
 * Explains an empty selection page. languagesInTickedCategories counts the rows that pass the
 * category filter, whatever their language, grouped by LCID. emptySelectionHint uses those counts
 * to tell whether the ticked categories hold no models at all or only models in other languages.
 */
#include "LanguageHint.h"

#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>

namespace brevant {

namespace {

// The strings are marked with QT_TRANSLATE_NOOP in the same context so the extraction tool finds
// them; tx looks up the translation at run time.
QString tx(const char* text) { return QCoreApplication::translate("brevant::LanguageHint", text); }

} // namespace

std::vector<LanguageCount> languagesInTickedCategories(const ModelTable& table) {
    QHash<QString, int> counts;
    // order records each LCID in the order its first row was met.
    QStringList order;
    for (int i = 0; i < table.rowCount(); ++i) {
        const ModelRow& row = table.row(i);
        if (!table.passesCategoryFilter(row)) continue;
        const QString lcid = row.text(Field::LCID);
        auto it = counts.find(lcid);
        if (it == counts.end()) {
            counts.insert(lcid, 1);
            order << lcid;
        } else {
            ++*it;
        }
    }
    std::vector<LanguageCount> out;
    // take() removes each counted LCID, so the second loop adds only those missing from the
    // table's list. Example: list [1040, 1033] and rows 1033, "", 1040, 1033 give (1040, 1),
    // (1033, 2), ("", 1), provided the empty LCID is not in the list.
    for (const QString& lcid : table.lcidList()) {
        if (counts.contains(lcid)) out.push_back({lcid, counts.take(lcid)});
    }
    for (const QString& lcid : std::as_const(order)) {
        if (counts.contains(lcid)) out.push_back({lcid, counts.take(lcid)});
    }
    return out;
}

QString emptySelectionHint(const ModelTable& table, const QString& chosenLanguage,
                           const std::function<QString(const QString&)>& nameOf) {
    // An empty string means no hint: nothing is loaded, or something is shown.
    if (table.rowCount() == 0 || table.visibleCount() > 0) return QString();
    const std::vector<LanguageCount> languages = languagesInTickedCategories(table);
    if (languages.empty())
        return tx(QT_TRANSLATE_NOOP("brevant::LanguageHint",
                                    "No model is shown: none of the loaded models is in a ticked category. Tick the "
                                    "categories to publish in \"Category Selection\"."));
    const QLocale locale;
    QStringList present;
    for (const LanguageCount& l : languages) {
        const QString name = l.lcid.isEmpty() ? tx(QT_TRANSLATE_NOOP("brevant::LanguageHint", "no language")) : nameOf(l.lcid);
        // The default QLocale formats the counts, with its digit grouping.
        present << QStringLiteral("%1: %2").arg(name, locale.toString(l.models));
    }
    return tx(QT_TRANSLATE_NOOP("brevant::LanguageHint",
                                "No model is shown: the ticked categories have no model in %1, the language chosen in "
                                "\"Language\". Models of the ticked categories by language: %2. Choose one of these in \"Language\", or tick "
                                "other categories."))
        .arg(chosenLanguage, present.join(QStringLiteral("; ")));
}

} // namespace brevant
