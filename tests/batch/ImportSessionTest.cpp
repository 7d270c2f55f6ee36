// The import session without a window: a whole load is complete, a load
// that stops leaves it incomplete, and only a whole database load is kept for the next
// entry of the selection page, until the source or its page changes.
#include "session/ImportSession.h"
#include "support/Fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

Configuration csvFile(const QString& path) {
    Configuration c;
    c.importType = int(SourceKind::CustomCsv);
    c.pathExportCSV = path;
    return c;
}

struct ImportSessionTest : ::testing::Test {
    void SetUp() override { session.setRegionalSettings(RegionalSettings::comma()); }
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
    ImportSession session{feedback, ui};
};

TEST_F(ImportSessionTest, WholeCsvLoadIsCompleteAndIsNeverKept) {
    session.setImportType(int(SourceKind::CustomCsv));
    session.beginLoad();
    EXPECT_FALSE(session.loadComplete());
    ASSERT_TRUE(session.load(csvFile(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"))).complete);
    EXPECT_GT(session.models().rowCount(), 0);
    // The loader alone does not make the load whole: the category tree comes first.
    EXPECT_FALSE(session.loadComplete());
    session.finishLoad();
    EXPECT_TRUE(session.loadComplete());
    // A CSV file may have changed on disk: every entry of the selection page reads it again.
    EXPECT_FALSE(session.loadKept());
}

TEST_F(ImportSessionTest, LoadThatStopsLeavesTheTableIncomplete) {
    // A whole load first, then one of a file that cannot be read.
    session.setImportType(int(SourceKind::CustomCsv));
    session.beginLoad();
    ASSERT_TRUE(session.load(csvFile(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"))).complete);
    session.finishLoad();
    QTemporaryDir dir;
    session.beginLoad();
    EXPECT_FALSE(session.load(csvFile(dir.filePath(QStringLiteral("missing.csv")))).complete);
    EXPECT_FALSE(session.loadComplete());
    EXPECT_EQ(ui.calls.size(), 1); // the reason was shown
}

TEST_F(ImportSessionTest, WholeDatabaseLoadIsKeptUntilSourceOrItsPageChanges) {
    const struct {
        const char* change;
        void (*apply)(ImportSession&);
    } cases[] = {
        {"nothing", [](ImportSession&) {}},
        {"other type", [](ImportSession& s) { s.setImportType(int(SourceKind::TvlCsvExport)); }},
        {"source page entered", [](ImportSession& s) { s.sourcePageEntered(); }},
    };
    for (const auto& c : cases) {
        session.setImportType(int(SourceKind::PhotoCatalogueDatabase));
        session.beginLoad();
        session.finishLoad();
        ASSERT_TRUE(session.loadKept());
        c.apply(session);
        EXPECT_EQ(session.loadKept(), std::string(c.change) == "nothing") << c.change;
    }
}

TEST_F(ImportSessionTest, SelectionWithoutAWindowIsWhatTheSelectionPageStartsWith) {
    QTemporaryDir dir;
    session.setImportType(int(SourceKind::CustomCsv));
    session.beginLoad();
    ASSERT_TRUE(session.load(csvFile(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"))).complete);
    const QString tree = dir.filePath(QStringLiteral("brevant.tree"));
    QString error;
    ASSERT_TRUE(session.selectEverything(tree, &error)) << error.toStdString();
    session.finishLoad();
    EXPECT_TRUE(QFile::exists(tree));
    // Every category ticked, the first language (Italian, 1040) chosen, every price.
    EXPECT_FALSE(session.selectedCategories().isEmpty());
    EXPECT_EQ(session.activeLanguageLcid(), 1040);
    QStringList shown;
    for (int i = 0; i < session.models().visibleCount(); ++i) shown << session.models().visibleRow(i).text(Field::ARTICOLO);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ab200"), QStringLiteral("ZR100"), QStringLiteral("ZR100")}));
    const PriceSwitches prices = session.prices();
    EXPECT_TRUE(prices.price1 && prices.price2 && prices.price3 && prices.cost);
    // No category ticked: no model passes.
    session.selectCategories({});
    EXPECT_EQ(session.models().visibleCount(), 0);
    EXPECT_TRUE(session.selectedCategories().isEmpty());
}

} // namespace
