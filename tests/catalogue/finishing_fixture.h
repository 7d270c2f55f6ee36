/*
 * Each test gets its own writable copy of the empty template catalogue, opened through
 * CatalogueDatabase in SetUp. insertModel and exec write through that connection's raw SQLite
 * handle, while rows and scalar read back through CatalogueDatabase::query. FakePhotoCatalogue
 * records every query with its parameters and lets a test choose the answer by setting a function.
 */
#pragma once
// A catalogue database copied from the delivered empty template into a temporary
// folder, opened through the program's own connection, with small helpers to put
// models in and read values back.
#include "catalogue/CatalogueDatabase.h"
#include "sources/PhotoCatalogue.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace brevant::test {

// One model row for ANT_ART_PAD_FIG. The defaults (barcode "1", metal AU, titolo 750, colour G)
// let a test set only the article and the fields it checks.
struct ModelRow {
    QString articolo;
    QString barcode = QStringLiteral("1");
    QString family, familyText, group, groupText, subgroup, subgroupText;
    QString metal = QStringLiteral("AU");
    double titolo = 750;
    QString colour = QStringLiteral("G");
};

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString templ = QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite");
        ASSERT_TRUE(QFile::exists(templ)) << "template database missing: " << templ.toStdString();
        dbPath = dir.filePath(QStringLiteral("Quarzel.sqlite"));
        ASSERT_TRUE(QFile::copy(templ, dbPath));
        // QFile::copy carries the template's permissions over, so owner read and write are set to
        // make the copy writable.
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<CatalogueDatabase>(feedback);
        db->open(dbPath);
    }

    /// Runs a statement that must succeed (set-up of the test's own data).
    void exec(const QString& sql) {
        char* msg = nullptr;
        // A failing ASSERT here returns only from this helper, so the calling test goes on; the
        // message shows SQLite's error text and the statement.
        const int rc = sqlite3_exec(db->handle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
        ASSERT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql.toStdString();
    }

    void insertModel(const ModelRow& m) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db->handle(),
                                     "INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, "
                                     "CODICE_BARRE, ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, "
                                     "DESCRIZIONE_GRUPPO, ID_ANB_ART_SOT_GRU, DESCRIZIONE_SOTTOGRUPPO) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        // Ordered like the eleven placeholders. The empty entry at index 2 is never bound because
        // TITOLO goes in as a number.
        const QString texts[] = {m.articolo, m.metal, QString(), m.colour, m.barcode, m.family, m.familyText,
                                 m.group, m.groupText, m.subgroup, m.subgroupText};
        for (int i = 0; i < 11; ++i) {
            if (i == 2) {
                sqlite3_bind_double(st, 3, m.titolo);
                continue;
            }
            const QByteArray utf8 = texts[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is
            // destroyed at the end of each pass.
            sqlite3_bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(st);
        // The statement is finalized before the assertion, so it is released even when the insert
        // failed.
        sqlite3_finalize(st);
        ASSERT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db->handle());
    }

    QueryRows rows(const QString& sql) { return db->query(sql); }
    QVariant scalar(const QString& sql) {
        const QueryRows r = db->query(sql);
        // Returns the first column of the first row, or a null QVariant when the query returns no
        // rows.
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

    QTemporaryDir dir;
    QString dbPath;
    RecordingFeedback feedback;
    // Declared last so it is destroyed first, before the feedback it was given and before dir
    // removes the folder.
    std::unique_ptr<CatalogueDatabase> db;
};

/// A photo-catalogue connection answered by a function; records every query.
class FakePhotoCatalogue : public PhotoCatalogueConnection {
public:
    using Params = std::vector<std::pair<QString, QVariant>>;
    bool isConnected() const override { return connected; }
    QueryRows query(const QString& sql, const Params& params = {}) override {
        // Recorded before answer runs, so a query whose answer throws is still counted.
        queries << sql;
        paramLists.push_back(params);
        return answer(sql, params);
    }

    bool connected = true;
    std::function<QueryRows(const QString&, const Params&)> answer = [](const QString&, const Params&) {
        return QueryRows{};
    };
    QStringList queries;
    std::vector<Params> paramLists;
};

} // namespace brevant::test
