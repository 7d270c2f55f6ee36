#pragma once
// Import type 0: the models of the photo-catalogue database's view
// ANV_ARTICOLI_HANDHELD, copied into the model table, and the family/group/subgroup
// rows from which the category tree is built.
#include "sources/ModelTable.h"
#include "sources/PhotoCatalogueDatabase.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

namespace brevant {

class Feedback;
class PlatformUi;

/// The three statements of a load, each as its lines (sent joined by line breaks).
struct PhotoCatalogueStatements {
    QStringList model;   // fiqrCercaArticoliVistaTmp
    QStringList count;   // fiqrCercaArticoliVistaTmpCount
    QStringList family;  // fiqrFamGruSottgru
    /// Parameters of all three: the creation-date range, when it is used.
    std::vector<std::pair<QString, QVariant>> parameters;
};

/// Builds the statements. databaseQueryDove (the user's own SQL from the
/// configuration file, continuing the WHERE condition, e.g. "AND (...)") becomes a
/// line of its own when not empty; the date line is added only when both dates are
/// valid, with :DATA_CREAZIONE_DA and :DATA_CREAZIONE_A bound to midnight of each day.
PhotoCatalogueStatements buildPhotoCatalogueStatements(const QString& databaseQueryDove,
                                                       const QDate& creationDateFrom,
                                                       const QDate& creationDateTo);

/// What a load takes from page 2 and the configuration file.
struct PhotoCatalogueLoadSettings {
    PhotoCatalogueLogin login;
    QString databaseQueryDove;   // configuration key DatabaseQueryDove
    /// After the source page's completeCreationDates both are valid or both are null.
    QDate creationDateFrom, creationDateTo;
};

/// Loads models from the photo-catalogue database into the model table.
///
/// The photo-catalogue source (sources/ModelSource.cpp) owns one PhotoCatalogueDatabase
/// (the window's fidbPrincipale) and one loader over it for the whole session. Its load
/// calls loadModelsFromDatabase and gives currency() as the currency code; the tree then
/// takes familyTriples(); the generation run takes the database itself as its
/// PhotoCatalogueConnection.
class PhotoCatalogueLoader {
public:
    explicit PhotoCatalogueLoader(PhotoCatalogueDatabase& database) : m_database(database) {}

    /// Called with true before the queries run and with false in the closing step
    /// (also after an error): the window shows and restores the hourglass pointer.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busyHook = std::move(hook); }

    /// Connects (connectDatabase); when every client fails, shows the error box
    /// "Could not connect to database" / "Please verify connection parameters" and
    /// returns false, leaving the model table and the status line as they are.
    /// Otherwise reads the count and the models ("Loading Data" on the status line,
    /// showProgress k/COUNTER per row, "==>key<==" debug lines), takes the currency
    /// from the first row, and replaces the model table's rows with the models (row
    /// filter off meanwhile; the before-post rule runs for each; triples and languages
    /// of earlier loads stay). Returns true. A query error (SourceError) or a model
    /// without a key value (RequiredFieldError) propagates after the closing step,
    /// which clears the status line.
    bool loadModelsFromDatabase(const PhotoCatalogueLoadSettings& settings, ModelTable& table,
                                Feedback& feedback, PlatformUi& ui);

    /// The currency code: COMM_ID_ANB_MONETE of the first model row of the last load, empty
    /// when it had no row.
    QString currency() const { return m_currency; }

    /// The family query of the last load, run again: its rows as triples with their
    /// category keys, in the order the server groups them. Throws SourceError when
    /// the database is not connected or the query fails.
    std::vector<CategoryTriple> familyTriples();

    PhotoCatalogueDatabase& database() { return m_database; }

private:
    PhotoCatalogueDatabase& m_database;
    std::function<void(bool)> m_busyHook;
    QString m_currency;
    PhotoCatalogueStatements m_statements;
    bool m_loaded = false;
};

} // namespace brevant
