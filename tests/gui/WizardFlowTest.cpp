// The wizard driven end to end through the real main window: a CSV load into the
// grid and tree, the language choice, a generation run ending on the last page, and
// the page rules that also govern Back.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "catalogue/widgets/RunReportView.h"
#include "selection/LanguageSelection.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

#include "sources/widgets/ModelGridModel.h"
#include "sources/widgets/ModelGridView.h"

using namespace brevant;

namespace {

class WizardFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = test::installProgramFiles(dir.path());
        if (HasFailure()) return;
        csv = dir.filePath(QStringLiteral("models.csv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
        QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner);
    }

    std::unique_ptr<MainWindow> openWithCsv(int importType) {
        auto w = std::make_unique<MainWindow>(ui, paths);
        EXPECT_FALSE(w->startupEnded());
        w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(importType);
        w->findChild<QLineEdit*>(importType == 1 ? QStringLiteral("edtTVL3CSVFile") : QStringLiteral("edtCSVFile"))->setText(csv);
        return w;
    }

    static QStringList gridColumn(MainWindow& w, int column) {
        auto* grid = w.findChild<ModelGridView*>(QStringLiteral("cxGridModel"));
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
        return out;
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString csv;
    test::ScriptedPlatformUi ui;
};

TEST_F(WizardFlowTest, EnteringTheSelectionPageLoadsTheCsvSortedAndFilteredByTheFirstLanguage) {
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2)) << ui.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
    // The first data row is Italian (1040): only its models show, sorted by key
    // without regard to case.
    EXPECT_EQ(gridColumn(*w, 0), (QStringList{QStringLiteral("ab200"), QStringLiteral("ZR100"), QStringLiteral("ZR100")}));
    auto* locales = w->findChild<QComboBox*>(QStringLiteral("cxComboBoxLocales"));
    ASSERT_EQ(locales->count(), 2);
    EXPECT_TRUE(locales->isEnabled());
    // Named in the user's language (Italian on an Italian desktop), in the file's order.
    EXPECT_EQ(locales->itemText(0), localeDisplayName(1040)) << locales->itemText(0).toStdString();
    EXPECT_EQ(locales->itemText(1), localeDisplayName(1033)) << locales->itemText(1).toStdString();
    // Choosing the second language shows the English models instead.
    locales->setCurrentIndex(1);
    emit locales->activated(1);
    EXPECT_EQ(gridColumn(*w, 0), (QStringList{QStringLiteral("BR300"), QStringLiteral("OR750")}));
    // The tree file was written beside the executable and the tree filled from it.
    EXPECT_TRUE(QFile::exists(paths.treePath()));
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("cxTreeViewFamGruSot"));
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->topLevelItemCount(), 0);
    // The entries were saved on the way.
    QFile ini(paths.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("PathExportCVS=" + csv.toUtf8()));
}

TEST_F(WizardFlowTest, BackFromTheOptionsPageReloadsAndIsRefusedWhenTheFileHasGone) {
    auto w = openWithCsv(1);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    ASSERT_TRUE(w->wizard()->goTo(3));
    ASSERT_TRUE(QFile::remove(csv));
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Back), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 3);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: Please specify a TVL CSV file path\nThere is no file \"") +
                                       csv + QLatin1Char('"')))
        << ui.calls[0].toStdString();
}

TEST_F(WizardFlowTest, ARowThatStopsTheLoadKeepsTheWizardOnTheSourcePage) {
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("SHORT1,1,1040,too few fields\r\n");
    }
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    EXPECT_FALSE(w->wizard()->goTo(2));
    EXPECT_EQ(w->wizard()->currentIndex(), 1);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls.first().startsWith(QStringLiteral("error: "))) << ui.calls.first().toStdString();
    EXPECT_TRUE(ui.calls.first().contains(QLatin1String("Row 6"))) << ui.calls.first().toStdString();
}

TEST_F(WizardFlowTest, AFileWithoutTheModelHeaderEndsTheProgramAfterItsMessage) {
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not,a,model,file\r\n1,2,3,4\r\n");
    }
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    EXPECT_FALSE(w->wizard()->goTo(2));
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("message: Incorrect CSV File\n"))) << ui.calls[0].toStdString();
    EXPECT_TRUE(w->startupEnded());
    EXPECT_EQ(w->exitCode(), 1);
    QFile log(paths.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("Incorrect CSV File"));
    EXPECT_TRUE(text.endsWith(": ImportOrvexToIphone closing\r\n")) << text.toStdString();
    // The window asked the application to quit while no event loop ran; Qt keeps that
    // request and would end every later modal window at once. One pass of the
    // application's own loop takes it back, as the real program's exit would.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(WizardFlowTest, NextOnTheOptionsPageGeneratesTheCatalogueAndEndsOnTheLastPage) {
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    ASSERT_TRUE(w->wizard()->goTo(3));
    w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(dir.path() + QLatin1Char('/'));
    w->findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com/l'oro"));
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 4);
    ASSERT_FALSE(ui.calls.isEmpty());
    EXPECT_EQ(ui.calls.last(), QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(paths.catalogueDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(ARTICOLO, ',') FROM (SELECT ARTICOLO FROM ANT_ART_PAD_FIG ORDER BY ARTICOLO)", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The Italian models only (the first language was active); the two ZR100 rows differ
    // in the colour's letter case, so they are two models.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ZR100,ZR100,ab200");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT FACTORY_LINK FROM GENERALE WHERE ID = 2", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "https://www.example.com/l'oro");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // The last page and the end of the run log account for the run.
    auto* report = w->findChild<RunReportView*>(QStringLiteral("runReport"));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisibleTo(w.get()));
    EXPECT_EQ(report->report().modelsInserted, 3);
    EXPECT_TRUE(report->text().startsWith(QLatin1String("3 models inserted, 0 updated and 0 skipped."))) << report->text().toStdString();
    QFile log(paths.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(logText.contains(QLatin1String("Models: 3 inserted"))) << logText.toStdString();
}

TEST_F(WizardFlowTest, ValidateListsEveryRowTheLoaderWouldRefuse) {
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("SHORT1,1,1040,too few fields\r\n");
        f.write("SHORT2,2,1040,also too few\r\n");
    }
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    // The list comes in a window of its own; close it once it is up and keep what it
    // showed. Validating lets timers run while it reads, so wait for the window itself.
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        if (auto* table = dialog->findChild<QTableWidget*>())
            for (int r = 0; r < table->rowCount(); ++r)
                shown << table->item(r, 0)->text() + QLatin1Char(' ') + table->item(r, 1)->text() + QLatin1Char(' ') +
                             table->item(r, 2)->text();
        dialog->reject();
    });
    poll.start(10);
    w->findChild<QPushButton*>(QStringLiteral("cxValidation"))->click();
    // The fixture's own short rows (the loader takes them) and the two that stop the load,
    // each at the row a spreadsheet shows it and named by the first column it lacks.
    const QStringList expected{
        QStringLiteral("4 (data row 3) UCM_C 28 columns instead of 30; the row still loads, with empty values from this column on"),
        QStringLiteral("6 (data row 5) CALO_1 21 columns instead of 30; the row still loads, with empty values from this column on"),
        QStringLiteral("7 (data row 6) DESCRIPTION_SPEC 4 columns instead of 30; the loader needs at least 21 and stops at this row"),
        QStringLiteral("8 (data row 7) DESCRIPTION_SPEC 4 columns instead of 30; the loader needs at least 21 and stops at this row"),
    };
    EXPECT_EQ(shown, expected) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.calls.isEmpty()) << "the list replaces the message box: " << ui.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WizardFlowTest, AReloadThatStopsPartwayIsNeverGenerated) {
    auto w = openWithCsv(1);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    ASSERT_TRUE(w->wizard()->goTo(3));
    w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(dir.path() + QLatin1Char('/'));
    w->findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com"));
    // The file changes on disk: its third data row can no longer be loaded.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    lines[3] = "SHORT1,1,1040,too few fields\r";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n'));
    f.close();

    QTest::mouseClick(w->wizard()->button(Wizard::Button::Back), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 3);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls.first().contains(QLatin1String("Row 3"))) << ui.calls.first().toStdString();
    // The rows before the bad one stay in the table, but they are not the source.
    EXPECT_EQ(w->modelTable().rowCount(), 2);
    ui.calls.clear();
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 3);
    ASSERT_EQ(ui.calls.size(), 1) << ui.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.calls.first().startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(ui.calls.first().contains(QLatin1String("Load the source again"))) << ui.calls.first().toStdString();
    EXPECT_FALSE(QFile::exists(paths.catalogueDatabasePath()));

    // Once the file can be loaded whole again, the wizard goes on as before.
    ASSERT_TRUE(QFile::remove(csv));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
    ui.calls.clear();
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Back), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 2);
    EXPECT_EQ(w->modelTable().rowCount(), 5);
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 3);
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WizardFlowTest, AFailedCheckStillEndsOnTheLastPageWithItsMessage) {
    auto w = openWithCsv(2);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    ASSERT_TRUE(w->wizard()->goTo(3));
    w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->clear();
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 4);
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("message: Insert image path")});
    EXPECT_FALSE(QFile::exists(paths.catalogueDatabasePath()));
}


TEST_F(WizardFlowTest, APageBetweenOptionsAndDeployChangesNothingForTheRunsNext) {
    // A page put in between: Next on the options page still ends on the deploy page
    // after a finished run, a run its checks refused and a run whose overwrite question
    // was cancelled (the run's own move is the only one); the new page is reached by
    // Back from the deploy page.
    auto w = openWithCsv(2);
    QWidget* options = w->findChild<QWidget*>(QStringLiteral("Page4"));
    QWidget* deploy = w->findChild<QWidget*>(QStringLiteral("Page5"));
    ASSERT_TRUE(options && deploy);
    auto* between = new QWidget(w.get());
    w->wizard()->insertPage(deploy, between, QStringLiteral("Between"));
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    ASSERT_TRUE(w->wizard()->goTo(options));
    auto* imagePath = w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"));
    w->findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com"));
    const struct {
        const char* run;
        QString imagePath;
        std::optional<PlatformUi::Answer> overwrite;
        QString says; // among the calls on the platform
    } cases[] = {
        {"finished", dir.path() + QLatin1Char('/'), {}, QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath()},
        {"refused by its checks", QString(), {}, QStringLiteral("message: Insert image path")},
        {"overwrite cancelled", dir.path() + QLatin1Char('/'), PlatformUi::Answer::Cancel,
         QStringLiteral("question: Overwrite existing database?")},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(w->wizard()->currentPage(), options) << c.run;
        ui.calls.clear();
        if (c.overwrite) ui.answers.push_back(*c.overwrite);
        imagePath->setText(c.imagePath);
        QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
        EXPECT_EQ(w->wizard()->currentPage(), deploy) << c.run << ": " << ui.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ui.calls.contains(c.says)) << c.run << ": " << ui.calls.join(QLatin1Char('\n')).toStdString();
        QTest::mouseClick(w->wizard()->button(Wizard::Button::Back), Qt::LeftButton);
        EXPECT_EQ(w->wizard()->currentPage(), between) << c.run;
        QTest::mouseClick(w->wizard()->button(Wizard::Button::Back), Qt::LeftButton);
    }
    EXPECT_TRUE(QFile::exists(paths.catalogueDatabasePath()));
}

TEST_F(WizardFlowTest, TheModelsFilePickersOfferSpreadsheetsAndTheVariantsPickerOnlyCsv) {
    auto w = openWithCsv(2);
    const QString models = QStringLiteral("CSV and spreadsheet files (*.csv *.txt *.xlsx *.xls *.ods)|"
                                          "*.csv;*.txt;*.xlsx;*.xls;*.ods|CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    const QString csvOnly = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    const struct {
        int importType;
        const char* button;
        const QString& filter;
    } cases[] = {{1, "btnTVL3CSVFile", models}, {2, "btnCSVFile", models}, {2, "btnVariants", csvOnly}};
    for (const auto& c : cases) {
        w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(c.importType);
        auto* button = w->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        ui.calls.clear();
        button->click();
        ASSERT_EQ(ui.calls.size(), 1) << c.button;
        EXPECT_TRUE(ui.calls[0].startsWith(QLatin1String("openFileName: ")) && ui.calls[0].endsWith(QLatin1String(" | ") + c.filter))
            << c.button << ": " << ui.calls[0].toStdString();
    }
}

} // namespace
