// Import type 0 through the main window, against the test Firebird server that
// tests/firebird/service.sh starts (skipped without it).
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "sources/widgets/ModelGridView.h"
#include "support/Fakes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

class DatabaseSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("BREVANT_FB_DATABASE"))
            GTEST_SKIP() << "BREVANT_FB_DATABASE is not set: scripts/test.sh starts the test server";
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    }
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
    test::ScriptedPlatformUi ui;
};

TEST_F(DatabaseSourceTest, LoadsTheModelsAndTheTreeAndKeepsThemUntilPageTwoIsVisited) {
    auto w = open(qEnvironmentVariable("BREVANT_FB_PASSWORD"));
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2)) << ui.calls.join(QLatin1Char('\n')).toStdString();
    auto* grid = w->findChild<ModelGridView*>(QStringLiteral("cxGridModel"));
    const int models = grid->model()->rowCount();
    EXPECT_GT(models, 0);
    EXPECT_GT(w->findChild<QTreeWidget*>(QStringLiteral("cxTreeViewFamGruSot"))->topLevelItemCount(), 0);
    // The language stays at its default for this source.
    EXPECT_FALSE(w->findChild<QComboBox*>(QStringLiteral("cxComboBoxLocales"))->isEnabled());
    // Back from page 4 changes nothing after a successful load ...
    ASSERT_TRUE(w->wizard()->goTo(3));
    w->modelTable().clear();
    ASSERT_TRUE(w->wizard()->goTo(2));
    EXPECT_EQ(w->modelTable().rowCount(), 0);
    // ... while a visit of page 2 loads again.
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    EXPECT_EQ(w->modelTable().rowCount(), models);
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatabaseSourceTest, AFailedConnectionTellsTheUserAndStaysOnPageTwo) {
    auto w = open(QStringLiteral("wrong-password"));
    ASSERT_TRUE(w->wizard()->goTo(1));
    EXPECT_FALSE(w->wizard()->goTo(2));
    EXPECT_EQ(w->wizard()->currentIndex(), 1);
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("error: Could not connect to database\nPlease verify connection parameters")});
    EXPECT_EQ(w->statusText(), QStringLiteral("Connection to Orvex' Interbase database"));
}

} // namespace
