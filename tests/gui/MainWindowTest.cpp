// The real main window on the offscreen platform, answered by the scripted platform.
#include "app/ImportSettings.h"
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Configuration.h"
#include "support/Fakes.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Each test gets its own temporary folder, and its paths are derived as if an executable named
// "brevant" sat in it. The ini and log files therefore land there, and no test sees another's
// settings. ui records each platform call as a string in ui.calls, which tests compare.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before the body runs, so no test builds paths on a
        // folder that was never created.
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    }
    // The bytes are written as given, CRLF endings included. Tests call this before open(), so the
    // window finds the file when it is built. An ASSERT here only leaves this helper; the failure
    // is still recorded.
    void writeIni(const QByteArray& text) {
        QFile f(paths.iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readLog() {
        QFile f(paths.logPath());
        // A missing log reads as empty, so a contains() check just fails rather than stopping the
        // test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<MainWindow> open() {
        // The window is built but not shown. Tests that check visibility call show() themselves.
        auto w = std::make_unique<MainWindow>(ui, paths);
        return w;
    }
    template <class T> T* child(MainWindow& w, const char* name) {
        // The child is looked up by object name. A missing one is recorded with its name as a
        // non-fatal failure, and null is returned.
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QTemporaryDir dir;
    AppPaths paths;
    test::ScriptedPlatformUi ui;
};

TEST_F(MainWindowTest, StartsOnTheWelcomePageAndLogsTheOpening) {
    auto w = open();
    ASSERT_FALSE(w->startupEnded());
    EXPECT_EQ(w->wizard()->currentIndex(), 0);
    EXPECT_TRUE(readLog().contains(": Brevant opening\r\n"));
    EXPECT_FALSE(w->wizard()->button(Wizard::Button::Cancel)->isVisible());
}

// The ini names a database but no ImportType, and the combo then starts at index 0. The window is
// shown so that isVisible() reports real visibility: the creation-date field is visible on page 1
// for type 0 and hidden once type 2 is chosen.
TEST_F(MainWindowTest, MissingImportTypeSelectsTheDatabaseAndShowsTheDates) {
    writeIni("[Import]\r\nDatabase=srv:/db.fdb\r\n");
    auto w = open();
    w->show();
    auto* combo = child<QComboBox>(*w, "cxComboBoxImportType");
    EXPECT_EQ(combo->currentIndex(), 0);
    ASSERT_TRUE(w->wizard()->goTo(1));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("cxCreationDateFrom"))->isVisible());
    combo->setCurrentIndex(2);
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("cxCreationDateFrom"))->isVisible());
}

TEST_F(MainWindowTest, EnteringTheSelectionPageChecksTheImportSettings) {
    // In each case one import type is chosen and one field is filled (or left empty). Leaving page
    // 1 must be refused, the wizard must stay on page 1, and exactly one error call must carry
    // that case's message.
    struct Case {
        int type;
        const char* field;
        QString value;
        QString message;
    };
    const Case cases[] = {
        {0, "edtORVEXDatabase", QString(), QStringLiteral("Please specify a database: i.e. server_name:path_to_database")},
        {1, "edtTVL3CSVFile", QStringLiteral("/no/such/file.csv"),
         QStringLiteral("Please specify a TVL CSV file path\nThere is no file \"/no/such/file.csv\": correct the path, or "
                        "choose the file with the \"...\" button.")},
        {2, "edtCSVFile", QString(), QStringLiteral("Please specify a CSV file path")},
        // A path that names no file says which; a folder is no file either.
        {2, "edtCSVFile", QStringLiteral("/no/such/listino.csv"),
         QStringLiteral("Please specify a CSV file path\nThere is no file \"/no/such/listino.csv\": correct the path, or "
                        "choose the file with the \"...\" button.")},
        {2, "edtCSVFile", QStringLiteral("/tmp"),
         QStringLiteral("Please specify a CSV file path\n\"/tmp\" is a folder: choose the file in it with the \"...\" button.")},
    };
    for (const Case& c : cases) {
        // Calls from the previous case are cleared, so only this case's single error is compared.
        // A fresh window per case also keeps fields typed earlier from carrying over.
        ui.calls.clear();
        auto w = open();
        child<QComboBox>(*w, "cxComboBoxImportType")->setCurrentIndex(c.type);
        child<QLineEdit>(*w, c.field)->setText(c.value);
        ASSERT_TRUE(w->wizard()->goTo(1));
        EXPECT_FALSE(w->wizard()->goTo(2)) << c.type;
        EXPECT_EQ(w->wizard()->currentIndex(), 1);
        EXPECT_EQ(ui.calls, QStringList{QStringLiteral("error: ") + c.message}) << c.type;
    }
}

TEST_F(MainWindowTest, OpensWithinTheFreeAreaOfItsScreen) {
    // The offscreen screen (800 × 600) is smaller than the window's own size.
    auto w = open();
    // availableGeometry excludes panels, so the whole window and its minimum size must fit inside
    // it.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(w->geometry())) << available.width() << "x" << available.height();
    EXPECT_LE(w->minimumWidth(), available.width());
    EXPECT_LE(w->minimumHeight(), available.height());
}

TEST(PlaceMainWindow, FitsTheFreeAreaAndKeepsItsSizeWhereThereIsRoom) {
    // The frame margins are left 8, top 40, right 8, bottom 8. With room the client stays 1010 ×
    // 780. Otherwise it shrinks to the free area less the frame: a height of 740 gives 740 - 40 -
    // 8 = 692, and the netbook's 1024 × 576 gives 1008 × 528. The minimum height follows the
    // client height, and the minimum width stays 880.
    const QMargins frame(8, 40, 8, 8);
    struct Case {
        const char* screen;
        QRect available;
        QSize client, minimum;
    } cases[] = {
        {"1366x768, panel at the bottom", {0, 0, 1366, 740}, {1010, 692}, {880, 692}},
        {"1366x768, panel at the top", {0, 27, 1366, 741}, {1010, 693}, {880, 693}},
        {"1920x1080", {0, 0, 1920, 1040}, {1010, 780}, {880, 780}},
        {"1024x600 netbook", {0, 0, 1024, 576}, {1008, 528}, {880, 528}},
        {"second screen left of the first", {-1280, 0, 1280, 1024}, {1010, 780}, {880, 780}},
    };
    for (const Case& c : cases) {
        const MainWindowPlacement place = placeMainWindow(c.available, frame);
        EXPECT_EQ(place.client.size(), c.client) << c.screen;
        EXPECT_EQ(place.minimum, c.minimum) << c.screen;
        // The whole window, frame included, lies in the free area, centred.
        const QRect window = place.client.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(window)) << c.screen;
        // The gap on the left and the gap on the right may differ by at most 1, which allows for
        // an odd leftover. For 1366 wide, the window is 1010 + 16 = 1026 and each gap is 170. Both
        // sides use right(), so the inclusive edge cancels out.
        EXPECT_LE(std::abs((window.left() - c.available.left()) - (c.available.right() - window.right())), 1) << c.screen;
        EXPECT_LE(std::abs((window.top() - c.available.top()) - (c.available.bottom() - window.bottom())), 1) << c.screen;
    }
}

TEST_F(MainWindowTest, ProgressBarShowsItsOwnText) {
    auto w = open();
    // One step of three gives 100 × 1 / 3 ≈ 33.3333 as the position and "1/3" as the text. After
    // resetProgress the position is 0 and the text is empty.
    w->showProgress(1, 3);
    EXPECT_NEAR(w->progressPosition(), 33.3333, 0.001);
    EXPECT_EQ(w->progressText(), QStringLiteral("1/3"));
    w->resetProgress();
    EXPECT_EQ(w->progressPosition(), 0.0);
    EXPECT_EQ(w->progressText(), QString());
}

TEST(ImportSettingsTest, CreationDateRangeIsCompletedAtOneEnd) {
    // Today is passed in explicitly, so the results do not depend on the clock. If both ends are
    // empty they stay empty. A missing upper end becomes today, and a missing lower end becomes
    // 1899-12-31. A range with both ends set is left unchanged.
    const QDate today(2026, 12, 12), d(2024, 5, 1);
    struct Case { QDate from, to, wantFrom, wantTo; };
    const Case cases[] = {
        {QDate(), QDate(), QDate(), QDate()},
        {d, QDate(), d, today},
        {QDate(), d, QDate(1899, 12, 31), d},
        {d, today, d, today},
    };
    for (const Case& c : cases) {
        QDate from = c.from, to = c.to;
        completeCreationDates(from, to, today);
        EXPECT_EQ(from, c.wantFrom);
        EXPECT_EQ(to, c.wantTo);
    }
}

TEST(ImportSettingsTest, TextsCountAsTypedSoABlankUserNamePasses) {
    test::RecordingFeedback feedback;
    test::ScriptedPlatformUi ui;
    ImportSession session(feedback, ui);
    session.setImportType(int(SourceKind::PhotoCatalogueDatabase));
    Configuration s;
    s.database = QStringLiteral("srv:/x.fdb");
    // The single space is not trimmed, so it counts as a user name and the check moves on to the
    // password. With a password set, an empty message means the settings pass.
    s.databaseUserName = QStringLiteral(" ");
    EXPECT_EQ(session.checkSettings(s), QStringLiteral("Please specify a password (default 'quiltfern')"));
    s.databasePassword = QStringLiteral("pw");
    EXPECT_TRUE(session.checkSettings(s).isEmpty());
}

TEST_F(MainWindowTest, ImportTypeSevenLeavesTheComboEmptyAndTheFileUnchanged) {
    // 7 is outside the combo's items, so no item is selected (index -1).
    writeIni("[Import]\r\nImportType=7\r\n");
    {
        auto w = open();
        EXPECT_EQ(child<QComboBox>(*w, "cxComboBoxImportType")->currentIndex(), -1);
        w->close();
    }
    QFile f(paths.iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ini = f.readAll();
    EXPECT_TRUE(ini.contains("ImportType=7\r\n"));
    EXPECT_TRUE(ini.contains("StartNewDatabase=1"));
    EXPECT_TRUE(readLog().contains(": ImportOrvexToIphone closing\r\n"));
}

} // namespace
