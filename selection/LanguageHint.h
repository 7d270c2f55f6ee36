#pragma once
// Why the selection page shows no model although models are loaded: no ticked category
// holds any, or none of those in the ticked categories is in the chosen language. The
// hint names the languages that do have models there, with their counts.
#include <QString>
#include <functional>
#include <vector>

namespace brevant {

class ModelTable;

/// A language of the models in the ticked categories: its LCID as the models carry it
/// (empty for models without one) and how many models have it.
struct LanguageCount {
    QString lcid;
    int models = 0;
};

/// The languages of the models the category filter lets through, in the order of the
/// table's language list (the language box's order), others after them.
std::vector<LanguageCount> languagesInTickedCategories(const ModelTable& table);

/// The hint for the selection page: empty while the selection shows models or no
/// models are loaded. nameOf gives a language's name as the language box shows it.
QString emptySelectionHint(const ModelTable& table, const QString& chosenLanguage,
                           const std::function<QString(const QString& lcid)>& nameOf);

} // namespace brevant
