// The catalogue connection: the delivered template, grouped statements that still fail
// one by one, and the work copy that replaces the catalogue only when complete.
#include "catalogue/CatalogueDatabase.h"
#include "catalogue/Preparation.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevant {
namespace {

class CatalogueDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Quarzel.sqlite"));
        templ = QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite");
    }
    QueryRows read(const QString& sql) {
        CatalogueDatabase db(feedback);
        db.open(path);
        return db.query(sql);
    }
    QStringList sideFiles() const {
        QStringList out = QDir(dir.path()).entryList(QDir::Files);
        out.removeAll(QStringLiteral("Quarzel.sqlite"));
        return out;
    }
    static QString insert(int i) {
        return QStringLiteral("INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI) "
                              "VALUES ('M%1', 'AU', 750, 'G')").arg(i);
    }

    QTemporaryDir dir;
    QString path, templ;
    test::RecordingFeedback feedback;
};

TEST_F(CatalogueDatabaseTest, TemplateHasWhatTheRunReliesOn) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CatalogueDatabase db(feedback);
    db.open(path);
    EXPECT_TRUE(db.exists(QStringLiteral("select 1 from sqlite_master where type = 'index' and name = 'sqlite_autoindex_ANT_ART_PAD_FIG_1'")));
    ASSERT_TRUE(db.executeSQL(insert(1), SqlMode::Logged));
    EXPECT_TRUE(db.exists(QStringLiteral("select 1 from ANT_ART_PAD_FIG where TITOLO = 750 and TITOLO = 750.0000")));
    EXPECT_FALSE(db.executeSQL(insert(1), SqlMode::Quiet)) << "the model key is unique";
    EXPECT_EQ(db.query(QStringLiteral("select ID, VERSION, SUBVERSION from GENERALE")).rows.size(), 1u);
    ASSERT_TRUE(db.executeSQL(QStringLiteral("INSERT INTO ANT_ART_VARIANTI (ID) VALUES (1)"), SqlMode::Logged));
    EXPECT_FALSE(db.query(QStringLiteral("select TIPO from ANT_ART_VARIANTI")).rows[0][0].isNull());
    // A template that has every column: the upgrade statements all fail, silently.
    for (const QString& sql : UpgradeStatements()) EXPECT_FALSE(db.executeSQL(sql, SqlMode::Quiet)) << sql.toStdString();
    EXPECT_TRUE(feedback.logLines.isEmpty());
    EXPECT_EQ(UpgradeStatements().size(), 19);
    EXPECT_EQ(IndexStatements().size(), 18);
}

TEST_F(CatalogueDatabaseTest, FailingStatementInABatchFailsAlone) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    db.beginBatch();
    for (int i = 0; i < 1000; ++i) db.executeSQL(insert(i % 700), SqlMode::Logged); // 300 duplicates
    db.commitBatch();
    db.close();
    EXPECT_EQ(feedback.logLines.size(), 300);
    EXPECT_EQ(read(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows[0][0].toInt(), 700);
    EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(CatalogueDatabaseTest, FullDiskInABatchLosesOnlyTheStatementsThatDoNotFit) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    // A page limit stands in for a full disk: the database reports it the same way.
    ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA max_page_count = 60", nullptr, nullptr, nullptr), SQLITE_OK);
    db.beginBatch();
    int stored = 0;
    for (int i = 0; i < 40; ++i) {
        const bool ok = db.executeWithBlobLogged(
            QStringLiteral("INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, IMMAGINE_BLOB) "
                           "VALUES ('P%1', 'AU', 750, 'G', :B)").arg(i),
            QByteArray(20000, char('a' + i % 26)), QStringLiteral(" on SaveToStreamJpeg di p%1").arg(i));
        stored += ok ? 1 : 0;
    }
    db.commitBatch();
    db.close();
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, 40);
    EXPECT_EQ(feedback.logLines.size(), 40 - stored);
    EXPECT_TRUE(feedback.logLines.first().endsWith(QStringLiteral(" on SaveToStreamJpeg di p%1").arg(stored)));
    const QueryRows rows = read(QStringLiteral("select count(*), sum(length(IMMAGINE_BLOB)) from ANT_ART_PAD_FIG"));
    EXPECT_EQ(rows.rows[0][0].toInt(), stored) << "every statement reported as done is in the file";
    EXPECT_EQ(rows.rows[0][1].toInt(), stored * 20000);
    EXPECT_EQ(read(QStringLiteral("pragma integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));
}

TEST_F(CatalogueDatabaseTest, WorkCopyReplacesTheCatalogueOnlyAtClose) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    db.beginBatch();
    ASSERT_TRUE(db.executeSQL(insert(1), SqlMode::Logged));
    db.commitBatch();
    EXPECT_EQ(read(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows[0][0].toInt(), 0);
    db.close();
    EXPECT_EQ(read(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows[0][0].toInt(), 1);
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(CatalogueDatabaseTest, KilledRunLeavesTheOldCatalogueWhole) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        CatalogueDatabase db(feedback);
        db.open(path);
        ASSERT_TRUE(db.executeSQL(insert(0), SqlMode::Logged));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test::RecordingFeedback fb;
        CatalogueDatabase db(fb);
        db.openStaged(path, QString());
        db.beginBatch();
        for (int i = 1; i < 3000; ++i) db.executeSQL(insert(i), SqlMode::Logged);
        ::kill(::getpid(), SIGKILL); // dies with a half-written work copy
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read(QStringLiteral("pragma integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));
    EXPECT_EQ(read(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows[0][0].toInt(), 1);

    // The next run starts afresh and leaves nothing beside the catalogue.
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    ASSERT_TRUE(db.executeSQL(insert(5), SqlMode::Logged));
    db.close();
    EXPECT_EQ(read(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows[0][0].toInt(), 2);
    EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace brevant
