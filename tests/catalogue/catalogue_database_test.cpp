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
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace brevant {
namespace {

class CatalogueDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // As in the program: the catalogue in a folder of its own, the run's work
        // folder beside it.
        folder = dir.filePath(QStringLiteral("SendToDevice"));
        ASSERT_TRUE(QDir().mkpath(folder));
        path = folder + QStringLiteral("/Quarzel.sqlite");
        templ = QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite");
    }
    QueryRows read(const QString& sql) {
        CatalogueDatabase db(feedback);
        db.open(path);
        return db.query(sql);
    }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList sideFiles() const {
        QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        out.removeAll(QStringLiteral("Quarzel.sqlite"));
        return out;
    }
    static QString insert(int i) {
        return QStringLiteral("INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI) "
                              "VALUES ('M%1', 'AU', 750, 'G')").arg(i);
    }

    QTemporaryDir dir;
    QString folder, path, templ;
    test::RecordingFeedback feedback;
};

// A statement of seconds (a reindex, the final VACUUM) must let the window repaint while
// it runs. The statement below never ends by itself: only an interrupt sent from the
// keep-alive can end it, so the test hangs rather than passes if none comes.
TEST_F(CatalogueDatabaseTest, LongStatementKeepsTheWindowAlive) {
    CatalogueDatabase db(feedback);
    db.open(path);
    feedback.onKeepAlive = [&] { sqlite3_interrupt(db.handle()); };
    EXPECT_THROW(db.query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                         "SELECT count(*) FROM c")),
                 SqlError);
    EXPECT_GE(feedback.keepAlives, 1);
    // Once over, short statements work as before.
    feedback.onKeepAlive = nullptr;
    EXPECT_EQ(db.query(QStringLiteral("SELECT 1 + 1")).rows.at(0).at(0).toInt(), 2);
}

TEST_F(CatalogueDatabaseTest, LongQueryRunsAsideWhileTheWindowKeepsDrawing) {
    // A sort over the whole catalogue is one step in which the progress handler gets no
    // turn: a long query runs on a helper thread, and the window's thread only waits.
    CatalogueDatabase db(feedback);
    db.open(path);
    const std::thread::id windowThread = std::this_thread::get_id();
    ASSERT_EQ(sqlite3_create_function(
                  db.handle(), "on_window_thread", 0, SQLITE_UTF8, const_cast<std::thread::id*>(&windowThread),
                  [](sqlite3_context* c, int, sqlite3_value**) {
                      const auto* id = static_cast<const std::thread::id*>(sqlite3_user_data(c));
                      sqlite3_result_int(c, std::this_thread::get_id() == *id ? 1 : 0);
                  },
                  nullptr, nullptr),
              SQLITE_OK);
    struct Case {
        StatementLength length;
        int onWindowThread;
    } cases[] = {{StatementLength::Short, 1}, {StatementLength::Long, 0}};
    for (const Case& c : cases) {
        const QueryRows rows = db.query(QStringLiteral("SELECT on_window_thread() AS W, 'x' AS T"), c.length);
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows.at(0).at(0).toInt(), c.onWindowThread) << int(c.length);
        EXPECT_EQ(rows.rows.at(0).at(1).toString(), QStringLiteral("x")) << int(c.length);
    }
    // What a long query fails with reaches the caller as it would from a short one.
    EXPECT_THROW(db.query(QStringLiteral("SELECT * FROM no_such_table"), StatementLength::Long), SqlError);
    // The progress handler is back for the next statement.
    feedback.onKeepAlive = [&] { sqlite3_interrupt(db.handle()); };
    EXPECT_THROW(db.query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                         "SELECT count(*) FROM c")),
                 SqlError);
    // Closing keeps the window drawing too, with no connection left to interrupt.
    feedback.onKeepAlive = nullptr;
}

// A file system whose writes of the VACUUM's new file wait until the window has been
// kept alive, as a write may wait for seconds when the system holds a writer back.
struct StallingVfs {
    static inline sqlite3_vfs* real = nullptr;
    static inline std::atomic<bool> released{false};
    static inline std::atomic<int> stalledWrites{0};
    static inline sqlite3_io_methods methods{};
    static inline const sqlite3_io_methods* realMethods = nullptr;

    struct File {
        sqlite3_file base;
        bool stalls;
        sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static int write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
        File* file = reinterpret_cast<File*>(f);
        if (file->stalls && !released.load()) {
            ++stalledWrites;
            while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return file->inner()->pMethods->xWrite(file->inner(), data, n, offset);
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        const int rc = real->xOpen(real, name, file->inner(), flags, outFlags);
        if (rc != SQLITE_OK || !file->inner()->pMethods) {
            f->pMethods = nullptr;
            return rc;
        }
        if (!realMethods) {
            realMethods = file->inner()->pMethods;
            // Every call but xWrite goes straight to the real file, found behind ours.
            methods = *realMethods;
#define FORWARD(member, ...) methods.member = [](sqlite3_file* g, auto... a) { \
        sqlite3_file* in = reinterpret_cast<File*>(g)->inner(); return in->pMethods->member(in, a...); }
            FORWARD(xClose);
            FORWARD(xRead);
            FORWARD(xTruncate);
            FORWARD(xSync);
            FORWARD(xFileSize);
            FORWARD(xLock);
            FORWARD(xUnlock);
            FORWARD(xCheckReservedLock);
            FORWARD(xFileControl);
            FORWARD(xSectorSize);
            FORWARD(xDeviceCharacteristics);
#undef FORWARD
            methods.iVersion = 1;
            methods.xWrite = &write;
        }
        file->stalls = name && QByteArray(name).endsWith(".vacuum");
        f->pMethods = &methods;
        return SQLITE_OK;
    }

    static sqlite3_vfs make() {
        real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs vfs = *real;
        vfs.zName = "stalling";
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.xOpen = &open;
        return vfs;
    }
};

// The final VACUUM writes a new file of some GB; while one of its writes waits, the
// window must still be kept alive. The writes wait for the first keep-alive, so the
// test hangs rather than passes if the VACUUM holds the window's thread.
TEST_F(CatalogueDatabaseTest, VacuumKeepsTheWindowAliveWhileAWriteWaits) {
    static sqlite3_vfs vfs = StallingVfs::make();
    ASSERT_EQ(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
    struct Unregister {
        ~Unregister() { sqlite3_vfs_register(StallingVfs::real, 1); sqlite3_vfs_unregister(&vfs); }
    } unregister;
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(db.executeSQL(insert(i), SqlMode::Logged));
    feedback.onKeepAlive = [] { StallingVfs::released.store(true); };

    EXPECT_TRUE(db.vacuumWorkCopy(SqlMode::Logged));

    EXPECT_GE(StallingVfs::stalledWrites.load(), 1) << "the VACUUM's file did not go through the test's file system";
    EXPECT_GE(feedback.keepAlives, 1);
    EXPECT_EQ(db.query(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).rows.at(0).at(0).toInt(), 50);
    db.close();
    EXPECT_TRUE(db.publishError().isEmpty()) << db.publishError().toStdString();
}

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
    for (const QString& sql : upgradeStatements()) EXPECT_FALSE(db.executeSQL(sql, SqlMode::Quiet)) << sql.toStdString();
    EXPECT_TRUE(feedback.logLines.isEmpty());
    EXPECT_EQ(upgradeStatements().size(), 19);
    EXPECT_EQ(indexStatements().size(), 18);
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

TEST_F(CatalogueDatabaseTest, FullDiskEndsTheWorkAndDiscardLeavesTheCatalogueAsItWas) {
    ASSERT_TRUE(QFile::copy(templ, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = bytes(path);
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    // A page limit stands in for a full disk: the database reports it the same way.
    ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA max_page_count = 60", nullptr, nullptr, nullptr), SQLITE_OK);
    db.beginBatch();
    int stored = 0;
    // No statement after the disk filled is logged and skipped: the first one ends the work.
    EXPECT_THROW(
        for (int i = 0; i < 40; ++i) {
            db.executeWithBlobLogged(
                QStringLiteral("INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, IMMAGINE_BLOB) "
                               "VALUES ('P%1', 'AU', 750, 'G', :B)").arg(i),
                QByteArray(20000, char('a' + i % 26)), QStringLiteral(" on SaveToStreamJpeg di p%1").arg(i));
            ++stored;
        },
        CatalogueUnwritable);
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, 40);
    // Whatever the statement's mode, quiet ones included.
    EXPECT_THROW(db.executeSQL(QStringLiteral("INSERT INTO ANT_ART_PAD_FIG (ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, "
                                              "IMMAGINE_BLOB) VALUES ('Q', 'AU', 750, 'G', zeroblob(1000000))"),
                               SqlMode::Quiet),
                 CatalogueUnwritable);
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    db.discard();
    EXPECT_EQ(bytes(path), before);
    EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(workFolderOf(folder))) << "the work copy is gone, its space given back";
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
