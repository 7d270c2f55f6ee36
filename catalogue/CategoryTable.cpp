#include "FinishingSteps.h"

#include "CatalogueDatabase.h"
#include "core/Feedback.h"
#include "sources/PhotoCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace brevant {

namespace {

const char* const kFgsExistsQuery =
    "SELECT name FROM sqlite_master WHERE type='table' AND name='ANT_ART_FGS'";

const char* const kCreateFgs =
    "CREATE  TABLE ANT_ART_FGS (ID_ANB_ART_FAMIGL VARCHAR(6) NOT NULL , DESCRIZIONE_FAMIGLIA VARCHAR(50), "
    "ID_ANB_ART_GRUPPI VARCHAR(6) NOT NULL , DESCRIZIONE_GRUPPO VARCHAR(50), ID_ANB_ART_SOT_GRU VARCHAR(6) NOT NULL "
    ", DESCRIZIONE_SOTTOGRUPPO VARCHAR(50), COUNTER INTEGER, PRIMARY KEY (ID_ANB_ART_FAMIGL, ID_ANB_ART_GRUPPI, "
    "ID_ANB_ART_SOT_GRU))";

const char* const kFgsPictureColumns[] = {
    "ALTER TABLE ANT_ART_FGS ADD COLUMN IMMAGINE_FAMIGLIA BLOB",
    "ALTER TABLE ANT_ART_FGS ADD COLUMN IMMAGINE_GRUPPO BLOB",
    "ALTER TABLE ANT_ART_FGS ADD COLUMN IMMAGINE_SOTTOGRUPPO BLOB",
};

const char* const kCategoryCountQuery =
    "select ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, DESCRIZIONE_GRUPPO, ID_ANB_ART_SOT_GRU, "
    "DESCRIZIONE_SOTTOGRUPPO, count(*) AS COUNTER from ANT_ART_PAD_FIG group by ID_ANB_ART_FAMIGL, "
    "ID_ANB_ART_GRUPPI, ID_ANB_ART_SOT_GRU, DESCRIZIONE_FAMIGLIA, DESCRIZIONE_GRUPPO, DESCRIZIONE_SOTTOGRUPPO "
    "order by DESCRIZIONE_FAMIGLIA, DESCRIZIONE_GRUPPO, DESCRIZIONE_SOTTOGRUPPO";

const char* const kCategoryInsertHead =
    "INSERT INTO ANT_ART_FGS (ID_ANB_ART_FAMIGL,DESCRIZIONE_FAMIGLIA,ID_ANB_ART_GRUPPI,DESCRIZIONE_GRUPPO,"
    "ID_ANB_ART_SOT_GRU,DESCRIZIONE_SOTTOGRUPPO,COUNTER ) VALUES (";

const char* const kCategoryColumns[] = {
    "ID_ANB_ART_FAMIGL", "DESCRIZIONE_FAMIGLIA", "ID_ANB_ART_GRUPPI",
    "DESCRIZIONE_GRUPPO", "ID_ANB_ART_SOT_GRU", "DESCRIZIONE_SOTTOGRUPPO",
};

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString cell(const QueryRows& rows, const std::vector<QVariant>& row, const char* name) {
    const int i = rows.column(QLatin1String(name));
    if (i < 0 || size_t(i) >= row.size())
        throw SqlError(QStringLiteral("Column %1 not found").arg(QLatin1String(name)));
    return textOf(row[size_t(i)]);
}

/// Stores the picture of one category row. Every problem here is only logged: a
/// missing category picture must never cost the catalogue.
void storeCategoryPicture(CatalogueDatabase& db, Feedback& feedback, PhotoCatalogueConnection* photoCatalogue,
                          const QString& family, const QString& group, const QString& subgroup) {
    const CategoryImageQuery q = buildCategoryImageQuery(family, group, subgroup);
    if (q.column.isEmpty()) return;

    QueryRows paths;
    try {
        if (!photoCatalogue || !photoCatalogue->isConnected())
            throw SourceError(QStringLiteral("The photo-catalogue database is not connected"));
        paths = photoCatalogue->query(q.query, q.params);
    } catch (const SourceError& e) {
        feedback.logLine(e.message());
        return;
    }
    const int pathColumn = paths.column(QStringLiteral("PATH_RELATIVA_1"));
    if (pathColumn < 0) {
        feedback.logLine(QStringLiteral("Column PATH_RELATIVA_1 not found"));
        return;
    }
    const QString update = QStringLiteral("UPDATE ANT_ART_FGS set ") + q.column + QStringLiteral(" = :TIPO_IMMAGINE ")
                           + q.wherePart;
    for (const auto& row : paths.rows) {
        const QString path = textOf(row[size_t(pathColumn)]);
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            feedback.logLine(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
            continue;
        }
        const QByteArray bytes = file.readAll();
        try {
            db.executeWithBlob(update, bytes);
        } catch (const SqlError& e) {
            feedback.logLine(e.message());
        }
    }
}

} // namespace

bool acceptsDoubleQuotedLiterals(CatalogueDatabase& db) {
    if (!db.handle()) return true;
    int enabled = 1;
    // -1 leaves the setting as it is and only reports it.
    if (sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DQS_DML, -1, &enabled) != SQLITE_OK) return true;
    return enabled != 0;
}

CategoryImageQuery buildCategoryImageQuery(const QString& family, const QString& group, const QString& subgroup) {
    CategoryImageQuery q;
    const QString f = quoteSql(family), g = quoteSql(group), s = quoteSql(subgroup);
    // The photo-catalogue query binds the ids; the catalogue's UPDATE gets them as
    // quoted literals because its one parameter is the picture.
    if (!subgroup.isEmpty()) {
        q.column = QStringLiteral("IMMAGINE_SOTTOGRUPPO");
        q.wherePart = QStringLiteral("WHERE (ID_ANB_ART_FAMIGL = '%1') AND (ID_ANB_ART_GRUPPI = '%2') AND "
                                     "(ID_ANB_ART_SOT_GRU = '%3')").arg(f, g, s);
        q.query = QStringLiteral("SELECT PATH_RELATIVA_1 FROM ANB_ART_SOT_GRU WHERE (ID_ANB_ART_FAMIGL = "
                                 ":ID_ANB_ART_FAMIGL) AND (ID_ANB_ART_GRUPPI = :ID_ANB_ART_GRUPPI) AND "
                                 "(ID_ANB_ART_SOT_GRU = :ID_ANB_ART_SOT_GRU)");
        q.params = {{QStringLiteral("ID_ANB_ART_FAMIGL"), family},
                    {QStringLiteral("ID_ANB_ART_GRUPPI"), group},
                    {QStringLiteral("ID_ANB_ART_SOT_GRU"), subgroup}};
    } else if (!group.isEmpty()) {
        q.column = QStringLiteral("IMMAGINE_GRUPPO");
        q.wherePart = QStringLiteral("WHERE (ID_ANB_ART_FAMIGL = '%1') AND (ID_ANB_ART_GRUPPI = '%2')").arg(f, g);
        q.query = QStringLiteral("SELECT PATH_RELATIVA_1 FROM ANB_ART_GRUPPI WHERE (ID_ANB_ART_FAMIGL = "
                                 ":ID_ANB_ART_FAMIGL) AND (ID_ANB_ART_GRUPPI = :ID_ANB_ART_GRUPPI)");
        q.params = {{QStringLiteral("ID_ANB_ART_FAMIGL"), family}, {QStringLiteral("ID_ANB_ART_GRUPPI"), group}};
    } else if (!family.isEmpty()) {
        q.column = QStringLiteral("IMMAGINE_FAMIGLIA");
        q.wherePart = QStringLiteral("WHERE (ID_ANB_ART_FAMIGL = '%1')").arg(f);
        q.query = QStringLiteral("SELECT PATH_RELATIVA_1 FROM ANB_ART_FAMIGL WHERE (ID_ANB_ART_FAMIGL = "
                                 ":ID_ANB_ART_FAMIGL)");
        q.params = {{QStringLiteral("ID_ANB_ART_FAMIGL"), family}};
    }
    return q;
}

void buildCategoryTable(CatalogueDatabase& db, Feedback& feedback, bool categoryPictures,
                        PhotoCatalogueConnection* photoCatalogue) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Family, group, subgroup reindex"));

    if (!db.exists(QLatin1String(kFgsExistsQuery))) {
        db.executeSQL(QLatin1String(kCreateFgs), SqlMode::Shown);
        for (const char* alter : kFgsPictureColumns) db.executeSQL(QLatin1String(alter), SqlMode::Shown);
    }
    // The rows are committed together: a thousand commits of their own each write to a
    // disk that may still be taking the models, and one can then wait a tenth of a second.
    db.beginBatch();
    db.executeSQL(QStringLiteral("DELETE FROM ANT_ART_FGS"), SqlMode::Shown);

    // It groups every model: on a large catalogue the sort is one step of a tenth of a
    // second, in which the progress handler gets no turn.
    const QueryRows categories = db.query(QLatin1String(kCategoryCountQuery), StatementLength::Long);
    const bool doubleQuoted = acceptsDoubleQuotedLiterals(db);

    struct PictureRow { QString family, group, subgroup; };
    std::vector<PictureRow> pictureRows;
    try {
        for (const auto& row : categories.rows) {
            QString values;
            QString ids[3];
            int idIndex = 0;
            for (int c = 0; c < 6; ++c) {
                const QString raw = cell(categories, row, kCategoryColumns[c]);
                if (c % 2 == 0) ids[idIndex++] = raw;
                // A value can never hold the quote that encloses it, so the text cannot
                // end its literal early.
                QString text = raw;
                text.replace(QLatin1Char('"'), QLatin1Char('\''));
                if (doubleQuoted)
                    values += QLatin1Char('"') + text + QLatin1String("\", ");
                else
                    values += QLatin1Char('\'') + quoteSql(text) + QLatin1String("', ");
            }
            QString counter = cell(categories, row, "COUNTER");
            if (counter.isEmpty()) counter = QStringLiteral("0");
            db.executeSQL(QLatin1String(kCategoryInsertHead) + values + counter + QLatin1Char(')'), SqlMode::Shown);
            // A thousand categories take a tenth of a second, in statements too short for
            // the progress handler to get a turn.
            feedback.keepAlive();

            if (categoryPictures && !(ids[0].isEmpty() && ids[1].isEmpty() && ids[2].isEmpty()))
                pictureRows.push_back({ids[0], ids[1], ids[2]});
        }
        db.commitBatch();
        // Pictures only once every row is in: a group picture is meant for all rows of
        // its family and group, also the subgroup rows that sort after the group's own row.
        for (const PictureRow& p : pictureRows)
            storeCategoryPicture(db, feedback, photoCatalogue, p.family, p.group, p.subgroup);
    } catch (const ProgramHalted&) {
        throw;
    } catch (const std::exception& e) {
        feedback.writeLog(QString::fromStdString(e.what()), false, true, true);
    }
    db.commitBatch();
}

} // namespace brevant
