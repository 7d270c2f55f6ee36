#pragma once
// A catalogue database opened only to read it: the check before a run looks up which
// models it holds already, and the catalogue view shows what a run wrote. Nothing here
// can change the file, its time or its side files.
#include "BoundValues.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brevant {

/// One row of the category table ANT_ART_FGS, with the model count the run stored.
struct CatalogueCategory {
    QString familyId, family;
    QString groupId, group;
    QString subgroupId, subgroup;
    qint64 counter = 0;
};

/// A price column of a model and the currency the catalogue stores beside it.
struct CataloguePrice {
    std::optional<double> value; ///< empty when the column is null
    QString currencyCode;        ///< ID_ANB_MONETE_n
    QString symbol;              ///< SIMBOLO_n
};

/// What a card of the catalogue view shows of one model, as stored.
struct CatalogueModel {
    qint64 rowid = 0;
    QString articolo, metalId, titolo, colourId; ///< the model key; TITOLO as SQLite gives its text
    QString description;                         ///< DESCRIZIONE_ARTICOLO
    QString metal;                               ///< DESCRIZIONE_METALLO
    QString barcode;                             ///< CODICE_BARRE
    CataloguePrice prices[3];                    ///< COMM_PREZZO_1..3 with ID_ANB_MONETE_1..3, SIMBOLO_1..3
    CataloguePrice cost;                         ///< COSTO with ID_ANB_MONETE_C, SIMBOLO_C
    qint64 pictureBytes = 0;                     ///< length of IMMAGINE_BLOB (0: none)
};

/// The general settings of the catalogue (GENERALE): the row with ID 1, and the link
/// of the row with ID 2.
struct CatalogueGeneral {
    bool present = false;  ///< the row with ID 1 exists
    qint64 logoBytes = 0;
    QString homePage;      ///< FACTORY_LINK
    QString currency;      ///< CURRENCY (empty when the column is missing)
    QString version;       ///< VERSION
    QString subversion;    ///< SUBVERSION
    QString secondRowLink; ///< FACTORY_LINK of the row with ID 2
};

class CatalogueReader {
public:
    CatalogueReader() = default;
    ~CatalogueReader();
    CatalogueReader(const CatalogueReader&) = delete;
    CatalogueReader& operator=(const CatalogueReader&) = delete;

    /// The SQLite URI that opens path read-only ("mode=ro"). Not "immutable": the file
    /// may be replaced or written by a run while it is open, and SQLite must then see
    /// the change instead of reading pages of two different files.
    static QByteArray readOnlyUri(const QString& path);

    /// Opens an existing file read-only; false with the database's message otherwise
    /// (a missing file is never created).
    bool open(const QString& path, QString* error);
    /// Lets go of the file: no descriptor of it stays open.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    /// Many reads in a row see one state of the file and lock it once, not once per
    /// read (a read-only transaction: a writer that wants to commit meanwhile waits).
    void beginReading();
    void endReading();

    // Every query below throws SqlError when the database refuses it.

    /// True when the table exists.
    bool hasTable(const char* table);
    qint64 modelCount();
    /// The category table in its own order; empty when the catalogue has none.
    std::vector<CatalogueCategory> categories();
    /// The rowids of the models of a category, in the order they were written. An
    /// empty id matches a model whose id is null or empty, as the category table
    /// stores both as empty.
    std::vector<qint64> modelsOf(const CatalogueCategory& category);
    /// The model's stored values; nullopt when no row has that rowid.
    std::optional<CatalogueModel> model(qint64 rowid);
    /// The stored picture of a model (empty for none).
    QByteArray picture(qint64 rowid);
    /// The stored animation of a model (empty for none).
    QByteArray animation(qint64 rowid);
    CatalogueGeneral general();
    QByteArray logo();
    /// True when a model with this key is stored: the look-up of the generation run,
    /// with the same values bound (ModelRowBinder::key).
    bool hasModel(const BoundValues& key);
    /// The average size of up to `sample` stored pictures (non-empty IMMAGINE_BLOB),
    /// and how many were measured.
    struct PictureAverage {
        qint64 bytes = 0;
        int measured = 0;
    };
    PictureAverage averagePicture(int sample);

private:
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const char* what);
    /// The one column `sql` selects at `rowid`; empty when there is no such row.
    QByteArray blobAt(const char* sql, qint64 rowid, const char* what);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
};

} // namespace brevant
