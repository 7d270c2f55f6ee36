#pragma once
#include <QHash>
#include <QString>
#include <vector>

namespace brevant {

/// One description dictionary (famtFamiglie, famtGruppi or famtSottogruppi): the
/// family, group or subgroup names of a CSV file with the ids given to them.
class DescriptionDictionary {
public:
    struct Entry {
        QString id;           // decimal digits, at most 6 characters
        QString description;  // at most 50 characters
    };

    void clear();
    /// The id of a description, compared exactly (case, blanks and apostrophes count);
    /// a null text when the description is not in the dictionary.
    QString find(const QString& description) const;
    void add(const QString& id, const QString& description);
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, QString> m_byDescription;
};

/// The three dictionaries and the last id given per level (FiIDFamiglia, FiIDGruppo,
/// FiIDSottogruppo). A CSV load resets them; they keep their values between loads.
struct CategoryDictionaries {
    DescriptionDictionary famiglie, gruppi, sottogruppi;
    int idFamiglia = 0, idGruppo = 0, idSottogruppo = 0;

    void reset();
};

/// The id of a description in a dictionary, generated when new: the level's counter
/// grows by one and its decimal digits become the id. An empty description gives a
/// null text (no id). The description is compared as the dictionary stores it, cut to
/// 50 characters, so a long name met again finds its first id.
QString lookupCategoryId(DescriptionDictionary& dictionary, int& counter, const QString& description);

} // namespace brevant
