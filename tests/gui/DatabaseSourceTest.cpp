// Import type 0 through the main window: against the test Firebird server that
// tests/firebird/service.sh starts (skipped without it), and against a fixture copy
// opened by the in-process engine (skipped without Firebird's tools).
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "sources/widgets/ModelGridView.h"
#include "support/Fakes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

class DatabaseSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test in this fixture needs the server, so the check runs before anything else is
        // built. The reason for the skip is streamed into the output.
        if (qEnvironmentVariableIsEmpty("BREVANT_FB_DATABASE"))
            GTEST_SKIP() << "BREVANT_FB_DATABASE is not set: scripts/test.sh starts the test server";
        ASSERT_TRUE(dir.isValid());
        // The program paths come from an executable name inside the temporary directory. The
        // settings and tree files each test writes therefore start absent and go away with it.
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    }
    // Builds a window on the scripted UI and selects import type 0. It fills the connection fields
    // from the environment but takes the password as an argument, so one test can pass a wrong
    // one. It does not move the wizard; each test drives the pages itself.
    std::unique_ptr<MainWindow> open(const QString& password) {
        auto w = std::make_unique<MainWindow>(ui, paths);
        w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(0);
        w->findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabase"))->setText(qEnvironmentVariable("BREVANT_FB_DATABASE"));
        w->findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabaseUsername"))->setText(qEnvironmentVariable("BREVANT_FB_USER"));
        w->findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabasePassword"))->setText(password);
        return w;
    }

    QTemporaryDir dir;
    AppPaths paths;
    // Collects in calls the messages the window would show, as text such as "error: ...". The
    // tests check that list instead of real dialogs, and print it when a step fails.
    test::ScriptedPlatformUi ui;
};

// goTo takes zero-based indexes while the comments count pages from one. So goTo(1) enters page 2,
// and goTo(2) is the step that reads the database.
TEST_F(DatabaseSourceTest, LoadsTheModelsAndTheTreeAndKeepsThemUntilPageTwoIsVisited) {
    auto w = open(qEnvironmentVariable("BREVANT_FB_PASSWORD"));
    ASSERT_TRUE(w->wizard()->goTo(1));
    // If the load fails, the collected messages are printed to tell why.
    ASSERT_TRUE(w->wizard()->goTo(2)) << ui.calls.join(QLatin1Char('\n')).toStdString();
    auto* grid = w->findChild<ModelGridView*>(QStringLiteral("cxGridModel"));
    // Kept to compare with the count after the second load at the end.
    const int models = grid->model()->rowCount();
    EXPECT_GT(models, 0);
    EXPECT_GT(w->findChild<QTreeWidget*>(QStringLiteral("cxTreeViewFamGruSot"))->topLevelItemCount(), 0);
    // The language stays at its default for this source.
    EXPECT_FALSE(w->findChild<QComboBox*>(QStringLiteral("cxComboBoxLocales"))->isEnabled());
    // Back from page 4 changes nothing after a successful load ...
    ASSERT_TRUE(w->wizard()->goTo(3));
    // Emptying the table is the marker for a reload. If returning to index 2 read the database
    // again, the rows would come back.
    w->modelTable().clear();
    ASSERT_TRUE(w->wizard()->goTo(2));
    // Still empty: coming back from index 3 did not load again.
    EXPECT_EQ(w->modelTable().rowCount(), 0);
    // ... while a visit of page 2 loads again.
    ASSERT_TRUE(w->wizard()->goTo(1));
    // Going forward from page 2 (index 1) loads afresh, so the table refills to the first count.
    ASSERT_TRUE(w->wizard()->goTo(2));
    EXPECT_EQ(w->modelTable().rowCount(), models);
    // Across the whole walk, including both loads, the window showed no message at all.
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatabaseSourceTest, AFailedConnectionTellsTheUserAndStaysOnPageTwo) {
    auto w = open(QStringLiteral("wrong-password"));
    ASSERT_TRUE(w->wizard()->goTo(1));
    // The wrong password makes the load fail, and the move forward is refused.
    EXPECT_FALSE(w->wizard()->goTo(2));
    EXPECT_EQ(w->wizard()->currentIndex(), 1);
    // Exactly one message is shown, and it is the connection error with its two lines.
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("error: Could not connect to database\nPlease verify connection parameters")});
    // The status line still names the connection step after the failure.
    EXPECT_EQ(w->statusText(), QStringLiteral("Connection to Orvex' Interbase database"));
}

// A copy of the test fixture opened by the in-process engine (a plain path, no
// server), made with isql where Firebird's tools are installed.
class EmbeddedDatabaseSourceTest : public ::testing::Test {
protected:
    // Builds a fresh database file for each test by piping one script into isql-fb. The script is
    // a CREATE DATABASE on a plain path in the temporary directory, followed by the schema and
    // data files. The tests are skipped when isql-fb is not on the PATH.
    void SetUp() override {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) GTEST_SKIP() << "isql-fb (Firebird 3 utilities) is not installed";
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
        database = dir.filePath(QStringLiteral("fixture.fdb"));
        // These are the same user and password that the test later types into the connection
        // fields.
        QByteArray script = "SET NAMES UTF8;\nCREATE DATABASE '" + database.toUtf8() +
                            "' USER 'SYSDBA' PASSWORD 'any' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n";
        for (const char* name : {"fixture-schema.sql", "fixture-data.sql"}) {
            QFile f(QStringLiteral(BREVANT_TEST_DATA_DIR "/../firebird/") + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
            // @PICTURES@ in the fixture files becomes the temporary directory, so the picture
            // paths stored in the data point inside it.
            script += f.readAll().replace("@PICTURES@", dir.path().toUtf8()) + '\n';
        }
        QProcess p;
        // -q runs isql quietly. -b makes it stop at the first failing statement, which gives the
        // nonzero exit code checked below.
        p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b")});
        ASSERT_TRUE(p.waitForStarted());
        p.write(script);
        // Closing the input tells isql the script is over so it can exit. Without it,
        // waitForFinished would run until its 60-second timeout.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        // On failure, isql's error and normal output are both printed.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << p.readAllStandardOutput().toStdString();
        csv = dir.filePath(QStringLiteral("models.csv"));
        // The CSV fixture is only used by the second case, which switches to import type 2.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString database, csv;
    test::ScriptedPlatformUi ui;
};

// First the models load from the database but the tree cannot be written. The next move to page 3
// must redo the load rather than treat that half-finished one as done. This must hold whether the
// user stays with the database or switches to the CSV source.
TEST_F(EmbeddedDatabaseSourceTest, ALoadWhoseTreeFailedIsNotKeptForTheNextEntry) {
    struct Case {
        const char* name;
        int importTypeAfter;
    } cases[] = {{"database again", 0}, {"CSV file instead", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        // A folder where the tree file should go: the models load, the tree cannot be written.
        QFile::remove(paths.treePath());
        // A directory at the tree file's path makes the write fail after the models are read.
        ASSERT_TRUE(QDir().mkpath(paths.treePath()));
        MainWindow w(ui, paths);
        auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
        type->setCurrentIndex(0);
        w.findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabase"))->setText(database);
        w.findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabaseUsername"))->setText(QStringLiteral("SYSDBA"));
        w.findChild<QLineEdit*>(QStringLiteral("edtORVEXDatabasePassword"))->setText(QStringLiteral("any"));
        w.findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
        ASSERT_TRUE(w.wizard()->goTo(1));
        EXPECT_FALSE(w.wizard()->goTo(2));
        EXPECT_EQ(w.wizard()->currentIndex(), 1);
        // The failure shows exactly one message, and it is an error.
        ASSERT_EQ(ui.calls.size(), 1);
        EXPECT_TRUE(ui.calls.first().startsWith(QStringLiteral("error: "))) << ui.calls.first().toStdString();
        // The rows read before the tree write failed remain in the table. They are the count the
        // database case must match later.
        const int databaseModels = w.modelTable().rowCount();
        EXPECT_GT(databaseModels, 0) << "the models themselves were loaded";

        // The user clears the way for the tree file and tries again.
        ASSERT_TRUE(QDir(paths.treePath()).removeRecursively());
        // Case "database again" keeps type 0; case "CSV file instead" switches to type 2.
        type->setCurrentIndex(c.importTypeAfter);
        ui.calls.clear();
        ASSERT_TRUE(w.wizard()->goTo(2)) << ui.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
        // The tree was written this time, as a regular file.
        EXPECT_TRUE(QFileInfo(paths.treePath()).isFile());
        EXPECT_GT(w.findChild<QTreeWidget*>(QStringLiteral("cxTreeViewFamGruSot"))->topLevelItemCount(), 0);
        // The CSV fixture holds 5 models. The database case must reproduce the count it read
        // before the failure.
        if (c.importTypeAfter == 2) EXPECT_EQ(w.modelTable().rowCount(), 5) << "the CSV file's models";
        else EXPECT_EQ(w.modelTable().rowCount(), databaseModels);
    }
}

} // namespace
