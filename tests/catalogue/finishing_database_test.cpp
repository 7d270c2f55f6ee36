// Reindex, barcodes, version and vacuum on a catalogue made from the empty template.
#include "catalogue/FinishingSteps.h"
#include "finishing_fixture.h"

namespace brevant::test {
namespace {

using FinishingDatabase = CatalogueFixture;

TEST_F(FinishingDatabase, BarcodesZeroGetTheirRowNumberAndNothingElseChanges) {
    for (int i = 1; i <= 14; ++i) {
        ModelRow m;
        m.articolo = QStringLiteral("M%1").arg(i);
        m.barcode = (i == 5 || i == 9 || i == 12) ? QStringLiteral("0") : QStringLiteral("80%1").arg(i);
        m.family = QStringLiteral("01");
        insertModel(m);
    }
    const QString snapshot = QStringLiteral("SELECT rowid, * FROM ANT_ART_PAD_FIG ORDER BY rowid");
    QueryRows before = rows(snapshot);

    reindexDatabase(*db, feedback);
    createBarcodes(*db, feedback);

    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(feedback.statusTexts, (QStringList{QStringLiteral("Database reindex"), QStringLiteral("Barcode creation")}));
    const QueryRows after = rows(snapshot);
    ASSERT_EQ(after.rows.size(), before.rows.size());
    const int barcode = after.column(QStringLiteral("CODICE_BARRE"));
    for (size_t r = 0; r < after.rows.size(); ++r) {
        const qint64 rowid = after.rows[r][0].toLongLong();
        if (rowid == 5 || rowid == 9 || rowid == 12) {
            EXPECT_EQ(after.rows[r][size_t(barcode)].toString(), QString::number(rowid));
            before.rows[r][size_t(barcode)] = after.rows[r][size_t(barcode)];
        }
        EXPECT_EQ(after.rows[r], before.rows[r]) << "row " << rowid;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ANT_ART_PAD_FIG_2'")).toInt(), 1);
}

TEST_F(FinishingDatabase, CountingQueryFailureEndsTheRun) {
    exec(QStringLiteral("DROP TABLE ANT_ART_PAD_FIG"));
    EXPECT_THROW(createBarcodes(*db, feedback), SqlError);
}

struct VersionCase {
    const char* name;
    bool startNew;
    const char* preparation; // run on the template copy first; may be empty
    int logLines;
    bool throws;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionTest : public CatalogueFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, SetsVersionOne) {
    const VersionCase& c = GetParam();
    if (*c.preparation) exec(QString::fromUtf8(c.preparation));
    if (c.throws) {
        EXPECT_THROW(setVersion(*db, c.startNew), SqlError);
        return;
    }
    setVersion(*db, c.startNew);
    EXPECT_EQ(feedback.logLines.size(), c.logLines) << feedback.logLines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : feedback.logLines) EXPECT_TRUE(line.contains(QStringLiteral("duplicate column")));
    EXPECT_TRUE(feedback.shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT VERSION FROM GENERALE WHERE ID = 1")).toString(), QStringLiteral("1"));
}

// An old catalogue whose GENERALE predates the version columns.
const char* const kOldGenerale =
    "DROP TABLE GENERALE; CREATE TABLE GENERALE (ID INTEGER NOT NULL, LOGO_BLOB BLOB, FACTORY_LINK VARCHAR(255));"
    "INSERT INTO GENERALE (ID) VALUES (1);";

INSTANTIATE_TEST_SUITE_P(
    Finishing, VersionTest,
    ::testing::Values(VersionCase{"UpdateExistingWithVersion", false, "", 2, false},
                      VersionCase{"StartNew", true, "", 0, false},
                      VersionCase{"UpdateOldCatalogue", false, kOldGenerale, 0, false},
                      VersionCase{"StartNewFromTemplateWithoutVersion", true, kOldGenerale, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinishingVersion, RefusesAVersionThatIsNotANumber) {
    RecordingFeedback feedback;
    CatalogueDatabase db(feedback);
    QTemporaryDir dir;
    db.open(dir.filePath(QStringLiteral("v.sqlite")));
    ASSERT_TRUE(db.executeSQL(QStringLiteral("CREATE TABLE GENERALE (ID INTEGER, VERSION VARCHAR(50))"), SqlMode::Shown));
    ASSERT_TRUE(db.executeSQL(QStringLiteral("INSERT INTO GENERALE VALUES (1, '0')"), SqlMode::Shown));
    EXPECT_THROW(setDatabaseVersion(db, QStringLiteral("1; DELETE FROM GENERALE")), SqlError);
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM GENERALE")).rows.front().front().toInt(), 1);
}

class VacuumTest : public CatalogueFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(VacuumTest, FreesThePagesOfDeletedRows) {
    exec(QStringLiteral("CREATE TABLE FILLER (B BLOB)"));
    for (int i = 0; i < 50; ++i) exec(QStringLiteral("INSERT INTO FILLER VALUES (zeroblob(20000))"));
    exec(QStringLiteral("DELETE FROM FILLER"));
    ASSERT_GT(scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    if (GetParam()) db->beginBatch(); // a run that still has a batch open

    runFinalVacuum(*db, feedback);

    EXPECT_FALSE(feedback.halted);
    EXPECT_EQ(feedback.statusTexts, QStringList{QStringLiteral("Vacuum SQLite")});
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Finishing, VacuumTest, ::testing::Bool());

// The program turns SQLite's count of its memory off for speed; this file's tests read
// it, so it is turned on before anything starts SQLite.
const int kMemoryCounted = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
    return sqlite3_initialize();
}();

TEST_F(FinishingDatabase, VacuumOfAWorkCopyNeedsNoMemoryOfTheCatalogueSize) {
    // A run's work copy keeps its rollback journal in memory; a VACUUM through that
    // journal took as much memory as the catalogue is large (hundreds of MB with
    // pictures). Measured with SQLite's own count of the memory it holds.
    db->close();
    db = std::make_unique<CatalogueDatabase>(feedback);
    db->openStaged(dbPath, QString());
    ASSERT_TRUE(db->isWorkCopy());
    exec(QStringLiteral("CREATE TABLE FILLER (B BLOB)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
                        "INSERT INTO FILLER SELECT randomblob(50000) FROM n"));
    exec(QStringLiteral("DELETE FROM FILLER WHERE rowid % 2 = 0"));
    const qint64 liveBytes = 800LL * 50000;
    const QString journalBefore = scalar(QStringLiteral("PRAGMA journal_mode")).toString();

    sqlite3_int64 current = 0, highest = 0;
    ASSERT_EQ(kMemoryCounted, SQLITE_OK);
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
    ASSERT_GT(current, 0) << "SQLite does not count its memory";
    runFinalVacuum(*db, feedback);
    sqlite3_int64 afterCurrent = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &afterCurrent, &peak, 0);

    EXPECT_FALSE(feedback.halted);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    EXPECT_LT(peak - current, liveBytes / 2) << "SQLite held " << (peak - current) / 1000000 << " MB during the VACUUM";
    // What still runs on the copy keeps the run's settings.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), journalBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILLER")).toInt(), 800);
    db->close();
    EXPECT_TRUE(db->publishError().isEmpty()) << db->publishError().toStdString();
    CatalogueDatabase published(feedback);
    published.open(dbPath);
    EXPECT_EQ(published.query(QStringLiteral("PRAGMA integrity_check")).rows.front().front().toString(), QStringLiteral("ok"));
    EXPECT_EQ(published.query(QStringLiteral("SELECT COUNT(*) FROM FILLER")).rows.front().front().toInt(), 800);
}

class FailingVacuumTest : public CatalogueFixture, public ::testing::WithParamInterface<bool> {};

// On the catalogue itself and on a run's work copy, whose VACUUM writes a file of its own.
TEST_P(FailingVacuumTest, EndsTheProgramAndLeavesNoHalfWrittenFile) {
    const bool workCopy = GetParam();
    auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray before;
    if (workCopy) {
        db->close();
        before = contents(dbPath);
        db = std::make_unique<CatalogueDatabase>(feedback);
        db->openStaged(dbPath, QString());
    }
    exec(QStringLiteral("CREATE TABLE KEPT (A)"));
    exec(QStringLiteral("BEGIN")); // not a batch of the connection: VACUUM must fail
    EXPECT_THROW(runFinalVacuum(*db, feedback), ProgramHalted);
    EXPECT_EQ(feedback.shown.size(), 1);
    const QFileInfoList left = QDir(workFolderOf(dir.path())).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : left) EXPECT_FALSE(f.fileName().endsWith(QStringLiteral(".vacuum"))) << f.fileName().toStdString();
    db->close();
    if (workCopy) {
        // A run's work copy is no catalogue once the program halts: it goes, and the
        // catalogue stays as it was.
        for (const QFileInfo& f : left) EXPECT_FALSE(f.fileName().contains(QStringLiteral(".partial"))) << f.fileName().toStdString();
        EXPECT_EQ(contents(dbPath), before);
        return;
    }
    // Opened in place, what had been written before stays, as the program leaves it at a halt.
    CatalogueDatabase after(feedback);
    after.open(dbPath);
    EXPECT_TRUE(after.exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'KEPT'")));
}

INSTANTIATE_TEST_SUITE_P(Finishing, FailingVacuumTest, ::testing::Bool());

} // namespace
} // namespace brevant::test
