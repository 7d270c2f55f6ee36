// The window's desktop habits on the real main window (offscreen): files and folders
// dropped on the path fields, a CSV file opened from the desktop, and the window's
// place kept between runs.
#include "app/MainWindow.h"
#include "app/PathDrop.h"
#include "app/WindowPlacement.h"
#include "app/Wizard.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <csignal>

using namespace brevant;

namespace {

// Each test gets its own temporary program folder and a few things to drop or open. These are a
// CSV file, a logo file and a pictures folder.
class DesktopHabitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
        // The space and accented letter in the name check that drops and desktop opens pass the
        // path through unchanged.
        csv = dir.filePath(QStringLiteral("modelli più.csv"));
        touch(csv);
        logo = dir.filePath(QStringLiteral("logo.png"));
        touch(logo);
        pictures = dir.filePath(QStringLiteral("foto"));
        ASSERT_TRUE(QDir().mkpath(pictures));
    }
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The window reads the settings when it is built, so this must run before open() to decide the
    // starting import type.
    void writeIni(const QByteArray& text) {
        QFile f(paths.iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Right after construction, the startup is expected not to have ended. Each test then drives
    // the window from that state.
    std::unique_ptr<MainWindow> open() {
        auto w = std::make_unique<MainWindow>(ui, paths);
        EXPECT_FALSE(w->startupEnded());
        return w;
    }
    // A missing field records a failure and returns null. Callers assert on it before use.
    static QLineEdit* field(MainWindow& w, const char* name) {
        auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    /// Closes the window as the user does. Its shut-down asks the application to quit
    /// while no event loop runs; one pass of the loop takes that request back.
    static void closeWindow(MainWindow& w) {
        w.close();
        // The quit is queued before the loop starts. The loop therefore handles the events the
        // close posted and then returns, leaving the saved state on disk for the test to read.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString csv, logo, pictures;
    test::ScriptedPlatformUi ui;
};

// ------------------------------------------------------------------ drops

/// What a file manager sends: the addresses, and the same as text (which a line edit
/// would insert by itself).
std::unique_ptr<QMimeData> fileDrag(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    QStringList text;
    for (const QUrl& url : urls) text << url.toString();
    data->setText(text.join(QLatin1Char('\n')));
    return data;
}

// Whether each event was accepted, and the action the drop ended with.
struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Sends the enter and drop events straight to the field, synchronously, with no real drag. The
// drop is sent even when the enter was refused, so a refusal must also hold at the drop itself.
DropResult dragAndDrop(QLineEdit* target, const QMimeData* data,
                       Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    DropResult result;
    // A point inside the field.
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

TEST_F(DesktopHabitsTest, AFileOrFolderDroppedOnItsFieldFillsIt) {
    auto w = open();
    ASSERT_TRUE(w->wizard()->goTo(1));
    struct Case {
        const char* field;
        QString dropped, text;
    };
    // A folder field gets exactly one trailing '/', whether or not the dropped folder path had
    // one. File fields get the path as it is.
    const Case cases[] = {
        {"edtCSVFile", csv, csv},
        {"edtVariants", csv, csv},
        {"edtTVL3CSVFile", csv, csv},
        {"edtLogo", logo, logo},
        {"edtSplashScreenHorizontal", logo, logo},
        {"edtSplashScreenVertical", logo, logo},
        // A folder field ends with a separator, as the folder dialog leaves it.
        {"edtPathImmagini", pictures, pictures + QLatin1Char('/')},
        {"edtPathAnimazioni", pictures + QLatin1Char('/'), pictures + QLatin1Char('/')},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = field(*w, c.field);
        ASSERT_NE(edit, nullptr);
        // Text already in the field shows that a drop replaces it rather than appending to it.
        edit->setText(QStringLiteral("earlier text"));
        const auto data = fileDrag({QUrl::fromLocalFile(c.dropped)});
        const DropResult r = dragAndDrop(edit, data.get());
        EXPECT_TRUE(r.enterAccepted) << c.field;
        EXPECT_TRUE(r.dropAccepted) << c.field;
        // Never a move: the file manager would delete what it dragged.
        EXPECT_EQ(r.action, Qt::CopyAction) << c.field;
        EXPECT_EQ(edit->text(), c.text) << c.field;
    }
}

// Each case offers something the field must not take: the wrong kind of path, more than one
// address, a non-file address, a missing file, or a drag that cannot be copied. The field keeps
// its text every time.
TEST_F(DesktopHabitsTest, DropsOfTheWrongKindAreRefusedAndLeaveTheField) {
    auto w = open();
    ASSERT_TRUE(w->wizard()->goTo(1));
    struct Case {
        const char* what;
        const char* field;
        QList<QUrl> urls;
        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    };
    const Case cases[] = {
        {"a folder on a file field", "edtCSVFile", {QUrl::fromLocalFile(pictures)}},
        {"two files", "edtCSVFile", {QUrl::fromLocalFile(csv), QUrl::fromLocalFile(logo)}},
        {"a web address", "edtCSVFile", {QUrl(QStringLiteral("https://www.example.com/models.csv"))}},
        {"a file that is not there", "edtVariants", {QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.csv")))}},
        {"a file on a folder field", "edtPathImmagini", {QUrl::fromLocalFile(logo)}},
        {"a folder on the logo", "edtLogo", {QUrl::fromLocalFile(pictures)}},
        {"a drag that can only move", "edtCSVFile", {QUrl::fromLocalFile(csv)}, Qt::MoveAction},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = field(*w, c.field);
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("kept"));
        const auto data = fileDrag(c.urls);
        const DropResult r = dragAndDrop(edit, data.get(), c.offered);
        EXPECT_FALSE(r.enterAccepted) << c.what;
        EXPECT_FALSE(r.dropAccepted) << c.what;
        EXPECT_EQ(edit->text(), QStringLiteral("kept")) << c.what;
    }
}

// PathDrop::acceptedPath looks only at the URLs. Text naming an existing folder yields an empty
// string, and so does null mime data. An accepted folder comes back with '/' appended.
TEST(PathDrop, DecidesOnTheAddressesAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QMimeData text;
    text.setText(dir.path());
    EXPECT_EQ(PathDrop::acceptedPath(&text, PathDrop::Kind::Folder), QString());
    EXPECT_EQ(PathDrop::acceptedPath(nullptr, PathDrop::Kind::File), QString());
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(dir.path())});
    EXPECT_EQ(PathDrop::acceptedPath(&folder, PathDrop::Kind::Folder), dir.path() + QLatin1Char('/'));
}

// ------------------------------------------------------------------ a file opened from the desktop

TEST_F(DesktopHabitsTest, ACsvFileOpenedFromTheDesktopFillsTheCsvFieldOfTheSourcePage) {
    // The import type in the settings decides where the file goes. With type 1 it stays type 1 and
    // fills edtTVL3CSVFile. Types 0, 2 and 7 all become type 2 and fill edtCSVFile.
    struct Case {
        const char* ini;
        int type;          // the import type afterwards
        const char* field; // the field that holds the file
    };
    const Case cases[] = {
        {"[Import]\r\nImportType=0\r\n", 2, "edtCSVFile"},
        {"[Import]\r\nImportType=1\r\n", 1, "edtTVL3CSVFile"},
        {"[Import]\r\nImportType=2\r\n", 2, "edtCSVFile"},
        {"[Import]\r\nImportType=7\r\n", 2, "edtCSVFile"},
    };
    for (const Case& c : cases) {
        writeIni(c.ini);
        ui.calls.clear();
        auto w = open();
        w->openFileFromDesktop(csv);
        EXPECT_TRUE(ui.calls.isEmpty()) << c.ini << ui.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w->session().importType(), c.type) << c.ini;
        EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->currentIndex(), c.type) << c.ini;
        EXPECT_EQ(field(*w, c.field)->text(), csv) << c.ini;
        // Every case leaves the wizard on the source page, index 1.
        EXPECT_EQ(w->wizard()->currentIndex(), 1) << c.ini;
    }
}

TEST_F(DesktopHabitsTest, AFileAddressFromTheDesktopIsTakenAsItsPath) {
    writeIni("[Import]\r\nImportType=2\r\n");
    auto w = open();
    w->openFileFromDesktop(QUrl::fromLocalFile(csv).toString());
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(field(*w, "edtCSVFile")->text(), csv);
}

// Both a missing file and a folder give one error that names the path. The import type, the CSV
// field (still holding PathExportCVS from the settings) and the first page are all left as they
// were.
TEST_F(DesktopHabitsTest, AMissingFileFromTheDesktopIsReportedAndChangesNothing) {
    writeIni("[Import]\r\nImportType=0\r\nPathExportCVS=/earlier/models.csv\r\n");
    for (const QString& missing : {dir.filePath(QStringLiteral("gone.csv")), pictures}) {
        ui.calls.clear();
        auto w = open();
        w->openFileFromDesktop(missing);
        ASSERT_EQ(ui.calls.size(), 1) << missing.toStdString();
        EXPECT_TRUE(ui.calls.first().startsWith(QStringLiteral("error: "))) << ui.calls.first().toStdString();
        EXPECT_TRUE(ui.calls.first().contains(missing)) << ui.calls.first().toStdString();
        EXPECT_EQ(w->session().importType(), 0);
        EXPECT_EQ(field(*w, "edtCSVFile")->text(), QStringLiteral("/earlier/models.csv"));
        EXPECT_EQ(w->wizard()->currentIndex(), 0);
    }
}

// Gives an empty array when the file cannot be opened. Polling the log before the program creates
// it then just counts zero.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as the desktop starts it for a file opened with it ("brevant
// FILE"); the end of the session closes it, which saves what the window holds.
TEST(DesktopProcess, TheProgramTakesTheFileItIsStartedWithAndKeepsItsPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fatal assertion inside the helper only leaves the helper. This check stops the test when
    // the helper recorded a failure.
    const QString exe = brevant::test::installExecutable(dir.path());
    ASSERT_FALSE(HasFailure());
    // A space in the file name checks that the command-line argument is taken whole.
    const QString csv = dir.filePath(QStringLiteral("listino oro.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString ini = dir.filePath(QStringLiteral("brevant.ini"));
    const QString log = dir.filePath(QStringLiteral("brevant.log"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Import]\r\nImportType=0\r\n");
    }
    struct Run {
        QString argument;
        QByteArray importType; // in the settings afterwards
    };
    // A file that is not there is reported in a box, which the end of the session
    // closes like the window.
    const Run runs[] = {{dir.filePath(QStringLiteral("gone.csv")), "ImportType=0"}, {csv, "ImportType=2"}};
    // The log keeps growing across runs, so run n has started once n opening lines are present.
    int run = 0;
    for (const Run& r : runs) {
        ++run;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {r.argument});
        ASSERT_TRUE(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).count("Brevant opening") == run, 20000);
        QTest::qWait(500);
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(readAll(log).endsWith(": ImportOrvexToIphone closing\r\n")) << r.argument.toStdString();
        const QByteArray settings = readAll(ini);
        // The missing file leaves ImportType at 0, while the real file sets it to 2.
        EXPECT_TRUE(settings.contains(r.importType)) << settings.toStdString();
    }
    // After both runs, the settings hold the opened file as the CSV export path.
    EXPECT_TRUE(readAll(ini).contains("PathExportCVS=" + csv.toLocal8Bit())) << readAll(ini).toStdString();
    // Not installed, so the window state is saved beside the program.
    EXPECT_TRUE(WindowPlacement::read(dir.filePath(QStringLiteral("brevant.window.ini"))).isValid());
}

// ------------------------------------------------------------------ the window's place

TEST(WindowPlacementFit, KeepsTheWindowOnAScreenOfNow) {
    // The frame is added around the client rectangle. Saved sizes shrink to fit the screen, and
    // grow to the minimum only where the screen allows.
    const QMargins frame(8, 40, 8, 8);
    const QSize minimum(880, 780);
    const QRect laptop(0, 0, 1366, 740);            // 1366x768, panel at the bottom
    const QRect big(0, 0, 1920, 1040);              // 1920x1080
    const QRect leftOfBig(-1280, 0, 1280, 1024);    // a second screen left of the first
    struct Case {
        const char* what;
        QRect saved;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on its screen: as it was", {100, 80, 1010, 780}, {big}, {100, 80, 1010, 780}},
        {"on the second screen: stays there", {-1200, 60, 1010, 780}, {big, leftOfBig}, {-1200, 60, 1010, 780}},
        {"its screen gone: centred on the primary one", {-1200, 60, 1010, 780}, {big}, {455, 146, 1010, 780}},
        {"far off every screen", {5000, 4000, 1010, 780}, {laptop}, {178, 40, 1010, 692}},
        {"too large for the screen of now", {0, 40, 1800, 1000}, {laptop}, {8, 40, 1350, 692}},
        {"partly off the right edge", {1000, 100, 1010, 692}, {laptop}, {348, 40, 1010, 692}},
        {"smaller than the window may be", {50, 50, 300, 200}, {big}, {50, 50, 880, 780}},
        {"mostly on the second screen: moved wholly onto it", {-800, 100, 1010, 780}, {big, leftOfBig}, {-1018, 100, 1010, 780}},
        {"mostly on the first screen: moved wholly onto it", {-100, 100, 1010, 780}, {big, leftOfBig}, {8, 100, 1010, 780}},
    };
    for (const Case& c : cases) {
        // For "its screen gone", the framed size is 1026x828 on a 1920x1040 screen. Centring gives
        // (1920-1026)/2+8=455 and (1040-828)/2+40=146. For "far off every screen", the height is
        // capped at 740-48=692 even though the minimum is 780. For "partly off the right edge", x
        // becomes 1366-8-1010=348 and y becomes 740-8-692=40.
        const QRect fitted = fitSavedPlacement(c.saved, c.screens, frame, minimum);
        EXPECT_EQ(fitted, c.expected) << c.what << ": " << fitted.x() << "," << fitted.y() << " " << fitted.width()
                                      << "x" << fitted.height();
        // The whole window, frame included, lies on one screen.
        bool inside = false;
        // Whatever the case, the framed rectangle must lie wholly on a single screen.
        for (const QRect& screen : c.screens) inside = inside || screen.contains(fitted.marginsAdded(frame));
        EXPECT_TRUE(inside) << c.what;
    }
}

// The environment is passed explicitly, so the user's real home and state folders are never
// touched. An executable under usr/bin, with usr/share/brevant present, gets
// XDG_STATE_HOME/brevant/window.ini. A build-folder executable gets brevant.window.ini beside
// itself.
TEST(WindowPlacementFile, InTheUsersStateFolderWhenInstalledElseBesideTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("usr/share/brevant"))));
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    EXPECT_EQ(AppPaths::forExecutable(dir.filePath(QStringLiteral("usr/bin/brevant")), env).windowStatePath(),
              dir.filePath(QStringLiteral("state/brevant/window.ini")));
    EXPECT_EQ(AppPaths::forExecutable(dir.filePath(QStringLiteral("build/brevant")), env).windowStatePath(),
              dir.filePath(QStringLiteral("build/brevant.window.ini")));
}

TEST_F(DesktopHabitsTest, TheWindowReopensWhereItWasClosed) {
    const QString state = paths.windowStatePath();
    QRect closedAt;
    {
        auto w = open();
        // No state file exists until the window is closed.
        EXPECT_FALSE(QFile::exists(state));
        closedAt = w->geometry();
        closeWindow(*w);
    }
    const SavedPlacement saved = WindowPlacement::read(state);
    // The saved normal rectangle equals the geometry at the moment of closing.
    EXPECT_EQ(saved.normal, closedAt);
    EXPECT_FALSE(saved.maximized);

    // Maximised, and with its place off every screen of now and larger than them.
    ASSERT_TRUE(WindowPlacement::write(state, {QRect(6000, 5000, 3000, 2000), true}));
    {
        auto w = open();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(w->normalGeometry()))
            << w->normalGeometry().x() << "," << w->normalGeometry().y() << " " << w->normalGeometry().width() << "x"
            << w->normalGeometry().height();
        EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));
        closeWindow(*w);
    }
    // Closing again keeps the maximised flag.
    EXPECT_TRUE(WindowPlacement::read(state).maximized);
}

TEST_F(DesktopHabitsTest, ABrokenStateFileLeavesTheWindowWhereItOpensByItself) {
    QRect own;
    {
        auto w = open();
        // The reference geometry is where the window opens with no state file.
        own = w->geometry();
    }
    // The three broken files are a non-numeric y, a zero width, and text that is not an ini file
    // at all. Each must be ignored as a whole, leaving the own geometry unmaximised.
    for (const QByteArray& text : {QByteArray("[MainWindow]\nx=10\ny=twenty\nwidth=900\nheight=800\n"),
                                   QByteArray("[MainWindow]\nx=10\ny=20\nwidth=0\nheight=800\n"),
                                   QByteArray("not an ini file at all\n")}) {
        QFile f(paths.windowStatePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        auto w = open();
        EXPECT_EQ(w->geometry(), own) << text.constData();
        EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMaximized)) << text.constData();
    }
}

} // namespace
