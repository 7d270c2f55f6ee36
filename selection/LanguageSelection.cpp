/*
 * Turns the model table's language list, a list of decimal LCID strings, into combo contents with
 * ICU display names, and keeps the active language that filters the table's rows.
 * LanguageSelection installs accepts() as the table's row filter in its constructor and clears it
 * in its destructor. fill() and choose() set the selected index and the active language, then call
 * refresh() on the table. While the active language is -1, every row passes the filter.
 */
#include "selection/LanguageSelection.h"

#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace brevant {

QString localeDisplayName(int lcid, const char* displayLocale) {
    static const QString unknown = QStringLiteral("<unknown>");
    // Zero-filled, so the identifier ICU writes is always terminated within the buffer.
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = uloc_getLocaleForLCID(static_cast<uint32_t>(lcid), locale, sizeof locale, &status);
    // ICU answers the language-neutral identifier 0 with its root locale, which has
    // no language to name.
    if (U_FAILURE(status) || len <= 0 || std::strcmp(locale, "root") == 0) return unknown;

    UChar name[256];
    status = U_ZERO_ERROR;
    // A display name longer than the 256 UChars fails with an ICU error status, so it ends as
    // "<unknown>" rather than being cut short.
    const int32_t n = uloc_getDisplayName(locale, displayLocale, name, int32_t(std::size(name)), &status);
    if (U_FAILURE(status) || n <= 0) return unknown;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), n);
}

LanguageComboContent languageComboFor(const QStringList& lcidList, const char* displayLocale) {
    LanguageComboContent content;
    for (const QString& entry : lcidList) {
        bool ok = false;
        const int lcid = entry.toInt(&ok);
        // A single non-integer entry discards every item built so far. The fallback carries no
        // identifiers, which makes fill() set the active language to -1.
        if (!ok) {
            LanguageComboContent fallback;
            fallback.names << QStringLiteral("Default Language");
            fallback.current = 0;
            fallback.enabled = false;
            return fallback;
        }
        content.names << localeDisplayName(lcid, displayLocale);
        content.lcids << lcid;
    }
    // An empty list gives no items and no selection, but the combo stays enabled.
    content.current = content.names.isEmpty() ? -1 : 0;
    content.enabled = true;
    return content;
}

LanguageSelection::LanguageSelection(ModelTable& table) : m_table(table) {
    // The lambda captures this, so the destructor must clear the filter before this object is
    // gone.
    m_table.setRowFilter([this](const ModelRow& row) { return accepts(row); });
}

LanguageSelection::~LanguageSelection() { m_table.setRowFilter({}); }

LanguageComboContent LanguageSelection::fill(const char* displayLocale) {
    LanguageComboContent content = languageComboFor(m_table.lcidList(), displayLocale);
    m_currentIndex = content.current;
    // The combo shows the first language selected, so the grid shows that language.
    m_activeLcid = content.lcids.isEmpty() ? -1 : content.lcids.first();
    m_table.refresh();
    return content;
}

void LanguageSelection::choose(int index) {
    const QStringList& list = m_table.lcidList();
    // The range is checked against the table's list, not against the combo's items.
    if (index < 0 || index >= list.size()) return;
    bool ok = false;
    const int lcid = list[index].toInt(&ok);
    if (!ok) return;
    m_currentIndex = index;
    m_activeLcid = lcid;
    m_table.refresh();
}

bool LanguageSelection::accepts(const ModelRow& row) const {
    if (m_activeLcid == -1) return true;
    // The comparison is on text, so the row's "1040" matches only the entry "1040". m_activeLcid
    // serves only as the all-rows switch.
    return row.text(Field::LCID) == m_table.lcidList().value(m_currentIndex);
}

} // namespace brevant
