#pragma once
#include "sources/ModelTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brevant {

/// The display name of the language of a Windows locale identifier ("Italian (Italy)"
/// for 1040), from ICU's own mapping of those identifiers, named in displayLocale
/// (ICU's default locale when null). "<unknown>" for an identifier ICU doesn't know.
QString localeDisplayName(int lcid, const char* displayLocale = nullptr);

/// What the language combo box holds.
struct LanguageComboContent {
    QStringList names;   ///< item texts, in the order of the language list
    QList<int> lcids;    ///< the identifier each item carries (empty for the fallback)
    int current = -1;    ///< the selected item, -1 for none
    bool enabled = false;
};

/// The combo content for a language list: one named item per entry, the first one
/// selected, enabled. When any entry is not an integer, the single disabled item
/// "Default Language" instead.
LanguageComboContent languageComboFor(const QStringList& lcidList, const char* displayLocale = nullptr);

/// The language choice and its filter on the model table. Construction installs the
/// filter as the table's per-row filter; destruction removes it.
///
/// The filter passes every row while the active language is -1 (the start, a
/// database-only run, or a language list that could not be read); otherwise a row
/// passes when its LCID, as decimal text, equals the language-list entry of the
/// selected item.
class LanguageSelection {
public:
    explicit LanguageSelection(ModelTable& table);
    ~LanguageSelection();
    LanguageSelection(const LanguageSelection&) = delete;
    LanguageSelection& operator=(const LanguageSelection&) = delete;

    /// Rebuilds the choice from the table's language list after a CSV load. The first
    /// language becomes the active one (the one the combo shows selected); the
    /// fallback makes it -1. Refreshes the model table. Returns what the combo shows.
    LanguageComboContent fill(const char* displayLocale = nullptr);

    /// The user picked item `index`: its language becomes the active one and the
    /// model table is refreshed. An index outside the list changes nothing.
    void choose(int index);

    /// The per-row language filter.
    bool accepts(const ModelRow& row) const;

    int activeLcid() const { return m_activeLcid; }
    int currentIndex() const { return m_currentIndex; }

private:
    ModelTable& m_table;
    int m_activeLcid = -1;
    int m_currentIndex = 0;
};

} // namespace brevant
