/*
 * Hands out ids for family, group and subgroup descriptions: a description seen before gets its
 * stored id, and a new one gets the level's counter raised by one. Ids are cut to 6 characters and
 * descriptions to 50, so two descriptions that share their first 50 characters share an id.
 */
#include "CategoryIds.h"

namespace brevant {

namespace {
constexpr int kIdSize = 6;
constexpr int kDescriptionSize = 50;
}

void DescriptionDictionary::clear() {
    m_entries.clear();
    m_byDescription.clear();
}

QString DescriptionDictionary::find(const QString& description) const {
    return m_byDescription.value(description.left(kDescriptionSize));
}

void DescriptionDictionary::add(const QString& id, const QString& description) {
    Entry e{id.left(kIdSize), description.left(kDescriptionSize)};
    // The first row with a description is the one a lookup finds.
    if (!m_byDescription.contains(e.description)) m_byDescription.insert(e.description, e.id);
    m_entries.push_back(std::move(e));
}

void CategoryDictionaries::reset() {
    famiglie.clear();
    gruppi.clear();
    sottogruppi.clear();
    idFamiglia = idGruppo = idSottogruppo = 0;
}

QString lookupCategoryId(DescriptionDictionary& dictionary, int& counter, const QString& description) {
    if (description.isEmpty()) return QString();
    const QString found = dictionary.find(description);
    // The check is isNull, not isEmpty, so only a description absent from the dictionary takes a
    // new id.
    if (!found.isNull()) return found;
    ++counter;
    const QString id = QString::number(counter);
    dictionary.add(id, description);
    return id.left(kIdSize);
}

} // namespace brevant
