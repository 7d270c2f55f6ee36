// The unattended run writes the catalogue the window writes from the same configuration
// when only Next is pressed: every row of every table, and the splash screens beside it.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "batch/BatchRunFixture.h"
#include "support/Fakes.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using namespace brevant;
using brevant::test::BatchRunTest;
using brevant::test::Result;
using brevant::test::fileHash;

namespace {

/// Every row of every table, in rowid order, one text per row ("type:value|..."; blobs
/// by their hash), with the table's name in front.
QStringList catalogueRows(const QString& path) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open ") + path};
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            rows << table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: values << name + QStringLiteral("=null"); break;
                case SQLITE_BLOB: {
                    const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                    values << name + QStringLiteral("=blob:") +
                                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
                    break;
                }
                default:
                    values << name + QLatin1Char('=') + QString::number(sqlite3_column_type(st, i)) + QLatin1Char(':') +
                                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                }
            }
            // The time a model was written is the run's own.
            static const QRegularExpression writtenAt(QStringLiteral("\\|DATA_CREAZIONE=3:\\d{4}-\\d\\d-\\d\\d [0-9.]+\\|"));
            rows << table + QStringLiteral(": ") + values.join(QLatin1Char('|')).replace(writtenAt, QStringLiteral("|DATA_CREAZIONE=3:<time of the run>|"));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}


TEST_F(BatchRunTest, SameCatalogueAsTheWindowFromTheSameConfiguration) {
    // The window, offscreen, pressing only Next.
    const QString windowFolder = makeProgramFolder(QStringLiteral("window"));
    writeIni(windowFolder, e2eIni());
    {
        test::ScriptedPlatformUi ui;
        MainWindow w(ui, AppPaths::forExecutable(windowFolder + QStringLiteral("/brevant")));
        ASSERT_FALSE(w.startupEnded());
        for (int page = 1; page <= 3; ++page) ASSERT_TRUE(w.wizard()->goTo(page)) << ui.calls.join(QLatin1Char('\n')).toStdString();
        QTest::mouseClick(w.wizard()->button(Wizard::Button::Next), Qt::LeftButton);
        ASSERT_EQ(w.wizard()->currentIndex(), 4) << ui.calls.join(QLatin1Char('\n')).toStdString();
    }
    const Result r = run(program, {QStringLiteral("--batch")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.crashed);
    // The run report closes the output, and the run log is the window's.
    EXPECT_TRUE(r.err.contains(QLatin1String("Models: 3 inserted"))) << r.err.toStdString();
    const QString log = logOf(program);
    EXPECT_TRUE(log.contains(QLatin1String("Brevant opening"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("Models: 3 inserted"))) << log.toStdString();
    EXPECT_TRUE(log.trimmed().endsWith(QLatin1String("ImportOrvexToIphone closing"))) << log.toStdString();

    const QStringList window = catalogueRows(catalogueOf(windowFolder));
    const QStringList batch = catalogueRows(catalogueOf(program));
    ASSERT_GT(window.size(), 5);
    EXPECT_EQ(batch.size(), window.size());
    for (qsizetype i = 0; i < std::min(window.size(), batch.size()); ++i)
        EXPECT_EQ(batch[i].toStdString(), window[i].toStdString()) << "row " << i;
    // The splash screens beside the catalogue too (the catalogue's own bytes hold the
    // time each model was written).
    for (const QString& f : QDir(windowFolder + QStringLiteral("/SendToDevice")).entryList(QDir::Files))
        if (f != QLatin1String("Quarzel.sqlite")) EXPECT_EQ(fileHash(program + QStringLiteral("/SendToDevice/") + f), fileHash(windowFolder + QStringLiteral("/SendToDevice/") + f))
            << f.toStdString();
}

} // namespace
