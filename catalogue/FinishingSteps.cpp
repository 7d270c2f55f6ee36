#include "FinishingSteps.h"

#include "CatalogueDatabase.h"
#include "core/Feedback.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace brevant {

void reindexDatabase(CatalogueDatabase& db, Feedback& feedback) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Database reindex"));
    db.executeSQL(QStringLiteral("REINDEX sqlite_autoindex_ANT_ART_PAD_FIG_1"), SqlMode::Shown, StatementLength::Long);
    db.executeSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_2 ON ANT_ART_PAD_FIG (ID_ANB_ART_FAMIGL "
                                 "ASC, ID_ANB_ART_GRUPPI ASC, ID_ANB_ART_SOT_GRU ASC)"),
                  SqlMode::Shown, StatementLength::Long);
    db.executeSQL(QStringLiteral("REINDEX ANT_ART_PAD_FIG_2"), SqlMode::Shown, StatementLength::Long);
}

void createBarcodes(CatalogueDatabase& db, Feedback& feedback) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Barcode creation"));
    // A failing query ends the run (SqlError goes to the caller); only reading the
    // counter out of a result that came back is reported here.
    const QueryRows count = db.query(QStringLiteral("SELECT COUNT(*) AS COUNTER FROM ANT_ART_PAD_FIG WHERE CODICE_BARRE = 0"));
    if (count.rows.empty()) return;
    const int c = count.column(QStringLiteral("COUNTER"));
    bool ok = false;
    const qint64 counter = c < 0 ? 0 : count.rows.front()[size_t(c)].toLongLong(&ok);
    if (!ok) {
        feedback.writeLog(QStringLiteral("The number of models without barcode could not be read"), false, true, true);
        return;
    }
    if (counter != 0)
        db.executeSQL(QStringLiteral("UPDATE ANT_ART_PAD_FIG SET CODICE_BARRE = rowid WHERE CODICE_BARRE = 0"),
                      SqlMode::Shown, StatementLength::Long);
}

void setVersion(CatalogueDatabase& db, bool startNewDatabaseTicked) {
    if (!startNewDatabaseTicked) {
        db.executeSQL(QStringLiteral("ALTER TABLE GENERALE ADD COLUMN VERSION VARCHAR(50) NOT NULL  DEFAULT 0"),
                      SqlMode::Logged);
        db.executeSQL(QStringLiteral("ALTER TABLE GENERALE ADD COLUMN SUBVERSION INTEGER NOT NULL  DEFAULT 0"),
                      SqlMode::Logged);
    }
    setDatabaseVersion(db, QStringLiteral("1"));
}

void setDatabaseVersion(CatalogueDatabase& db, const QString& version) {
    // The version is written as a number; anything else would change the statement.
    bool isNumber = !version.isEmpty();
    for (QChar c : version) isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!isNumber) throw SqlError(QStringLiteral("Invalid database version \"%1\"").arg(version));
    if (!db.handle()) throw SqlError(QStringLiteral("Database is not open"));
    const QByteArray sql = (QStringLiteral("UPDATE GENERALE SET VERSION = ") + version + QStringLiteral(" WHERE ID = 1")).toUtf8();
    char* msg = nullptr;
    const int rc = sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(db.handle()));
        sqlite3_free(msg);
        if (isUnwritableCode(rc)) throw CatalogueUnwritable(error);
        throw SqlError(error);
    }
}

namespace {

void setPragma(sqlite3* handle, const char* name, const QByteArray& value) {
    if (!handle || value.isEmpty()) return;
    sqlite3_exec(handle, (QByteArray("PRAGMA ") + name + '=' + value).constData(), nullptr, nullptr, nullptr);
}

} // namespace

void runFinalVacuum(CatalogueDatabase& db, Feedback& feedback) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Vacuum SQLite"));
    // VACUUM refuses to run inside a transaction; finish a batch the run may have left open.
    db.commitBatch();
    if (db.isWorkCopy()) {
        // One pass over the file gains nothing from the run's large page cache; the
        // reopened copy gets the run's settings back.
        setPragma(db.handle(), "cache_size", "-8192");
        db.vacuumWorkCopy(SqlMode::Fatal);
        return;
    }
    db.executeSQL(QStringLiteral("VACUUM"), SqlMode::Fatal);
}

} // namespace brevant
