// The unattended run through the real executable, with no display at all: its exit
// codes, the refusal to overwrite without --overwrite, a password file others can read,
// and SIGTERM partway. (That it writes the window's catalogue is a test of the window's:
// gui/BatchWindowParityTest.cpp.)
#include "BatchRunFixture.h"
#include "catalogue/CatalogueDatabase.h"
#include "catalogue/RunCheck.h"
#include "session/BatchRun.h"

#include <QImage>
#include <QPainter>
#include <csignal>
#include <sqlite3.h>

using namespace brevant;
using brevant::test::BatchRunTest;
using brevant::test::Result;
using brevant::test::fileHash;

namespace {

// Each case writes its configuration and runs the executable. It then checks the exit code, a
// phrase on the expected stream, and that no catalogue was made. Command-line errors give 1,
// sources that cannot be read give 2, and help and version give 0.
TEST_F(BatchRunTest, ExitCodesOfUsageAndSource) {
    // replace() works on the copy that e2eIni() returns, so each variant changes only
    // PathExportCVS and leaves the shared configuration text alone.
    const QString missingCsv =
        e2eIni().replace(QStringLiteral("PathExportCVS=%1/models.csv").arg(data), QStringLiteral("PathExportCVS=%1/gone.csv").arg(data));
    const QString notModels = dir.filePath(QStringLiteral("not-models.csv"));
    {
        QFile f(notModels);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A CSV whose header is not the model export's, so reading it must stop at the header
        // check with code 2.
        f.write("not,a,model,file\r\n1,2,3,4\r\n");
    }
    const QString badHeader = e2eIni().replace(QStringLiteral("PathExportCVS=%1/models.csv").arg(data),
                                               QStringLiteral("PathExportCVS=") + notModels);
    const QString locked = e2eIni().replace(QStringLiteral("PathExportCVS=%1/models.csv").arg(data),
                                            QStringLiteral("PathExportCVS=" BREVANT_TEST_DATA_DIR "/spreadsheets/encrypted.xlsx"));
    const struct {
        const char* what;
        QStringList args;
        QString ini; // empty: the end-to-end configuration
        int code;
        const char* says; // on standard error, or standard output for 0
    } cases[] = {
        {"unknown option", {QStringLiteral("--batch"), QStringLiteral("--bogus")}, {}, 1, "bogus"},
        {"a file with --batch", {QStringLiteral("--batch"), QStringLiteral("models.csv")}, {}, 1, "no file argument"},
        {"--config without a file", {QStringLiteral("--batch"), QStringLiteral("--config")}, {}, 1, "config"},
        {"--config of no file", {QStringLiteral("--batch"), QStringLiteral("--config"), dir.filePath(QStringLiteral("none.ini"))}, {}, 1, "none.ini"},
        {"--overwrite without --batch", {QStringLiteral("--overwrite")}, {}, 1, "--overwrite"},
        {"--locale without --batch", {QStringLiteral("--locale"), QStringLiteral("it_IT.UTF-8")}, {}, 1, "--locale"},
        {"--locale of no locale", {QStringLiteral("--batch"), QStringLiteral("--locale"), QStringLiteral("xx_QQ")}, {}, 1, "xx_QQ"},
        {"--check without --batch", {QStringLiteral("--check")}, {}, 1, "--check"},
        {"--view with --batch", {QStringLiteral("--batch"), QStringLiteral("--view"), QStringLiteral("x.sqlite")}, {}, 1, "--view"},
        {"missing CSV file", {QStringLiteral("--batch")}, missingCsv, 2, "Please specify a CSV file path"},
        {"file without the model header", {QStringLiteral("--batch")}, badHeader, 2, "Incorrect CSV File"},
        {"a workbook with a password", {QStringLiteral("--batch")}, locked, 2, "the file is protected by a password: save it without one"},
        {"--help", {QStringLiteral("--help")}, {}, 0, "4  stopped by SIGINT or SIGTERM"},
        {"--help tells the check's code", {QStringLiteral("--help")}, {}, 0, "5  --check: the disk of the catalogue has too little room"},
        {"--version", {QStringLiteral("--version")}, {}, 0, "Brevant 1."},
    };
    // The ini is written again before every case, so a broken configuration from one case never
    // reaches the next.
    for (const auto& c : cases) {
        writeIni(program, c.ini.isEmpty() ? e2eIni() : c.ini);
        const Result r = run(program, c.args);
        EXPECT_FALSE(r.crashed) << c.what;
        EXPECT_EQ(r.exitCode, c.code) << c.what << "\n" << r.err.toStdString();
        // Help and version write to standard output with code 0; every other case is looked for on
        // standard error.
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(QLatin1String(c.says)))
            << c.what << "\nstdout: " << r.out.toStdString() << "\nstderr: " << r.err.toStdString();
        // Neither a refused run nor a help or version run may create the catalogue file.
        EXPECT_FALSE(QFile::exists(catalogueOf(program))) << c.what;
    }
}

TEST_F(BatchRunTest, ReadsTheModelsFromASpreadsheet) {
    // Only the export's extension changes, pointing at the .ods copy in the same data folder; the
    // log must name the format the file was read as.
    writeIni(program, e2eIni().replace(QStringLiteral("/models.csv"), QStringLiteral("/models.ods")));
    const Result r = run(program, {QStringLiteral("--batch")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Three models is what the end-to-end data holds, the same count the other tests expect.
    EXPECT_TRUE(r.err.contains(QLatin1String("Loaded 3 models"))) << r.err.toStdString();
    EXPECT_TRUE(logOf(program).contains(QLatin1String("is read as an OpenDocument spreadsheet (.ods)")));
}

TEST_F(BatchRunTest, AnExistingCatalogueIsReplacedOnlyWithOverwrite) {
    // A first run creates the catalogue, and its hash is the reference the refused run must not
    // change.
    ASSERT_EQ(run(program, {QStringLiteral("--batch")}).exitCode, 0);
    const QByteArray before = fileHash(catalogueOf(program));
    ASSERT_FALSE(before.isEmpty());

    // A second run without --overwrite must exit 3 and name the option. It must also leave the
    // catalogue byte for byte as it was and leave nothing in the work folder.
    const Result refused = run(program, {QStringLiteral("--batch")});
    EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("--overwrite"))) << refused.err.toStdString();
    EXPECT_EQ(fileHash(catalogueOf(program)), before) << "untouched";
    // workFiles lists every entry, hidden ones included, of the folder workFolderOf gives for
    // SendToDevice; an empty list means nothing was left behind.
    EXPECT_EQ(workFiles(program), QStringList());

    // With --overwrite the same three models are inserted again, and their pictures are taken over
    // from the catalogue being replaced.
    const Result replaced = run(program, {QStringLiteral("--batch"), QStringLiteral("--overwrite")});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.err.contains(QLatin1String("Models: 3 inserted"))) << replaced.err.toStdString();
    // The pictures the replaced catalogue holds are taken over, not prepared again.
    EXPECT_TRUE(replaced.err.contains(QLatin1String("Pictures: 3 reused, 0 prepared"))) << replaced.err.toStdString();

    // "Update Existing Database" asks nothing.
    writeIni(program, e2eIni()
                          .replace(QStringLiteral("StartNewDatabase=1"), QStringLiteral("StartNewDatabase=0"))
                          .replace(QStringLiteral("UpdateOldDatabase=0"), QStringLiteral("UpdateOldDatabase=1")));
    // In update mode the existing catalogue is used without --overwrite, and the three models
    // count as updated.
    const Result updated = run(program, {QStringLiteral("--batch")});
    EXPECT_EQ(updated.exitCode, 0) << updated.err.toStdString();
    EXPECT_TRUE(updated.err.contains(QLatin1String("3 updated"))) << updated.err.toStdString();
}

TEST_F(BatchRunTest, ARunThatEndsWithAnErrorLeavesTheCatalogueAsItWas) {
    // A clean run gives the catalogue that both failing cases must leave untouched.
    ASSERT_EQ(run(program, {QStringLiteral("--batch")}).exitCode, 0);
    const QByteArray before = fileHash(catalogueOf(program));
    const struct {
        const char* what;
        const char* file; // made as the case says, in the program folder
        QByteArray content;
        bool append;
        const char* says;
    } cases[] = {
        {"a template of 0 bytes", "Quarzel-Empty.sqlite", "", false, "no such table: ANT_ART_PAD_FIG"},
        {"a variants line of two fields", "data/variants.csv", "19,Z\r\n", true, "has 2 fields, at least 7 are needed: 19,Z"},
    };
    for (const auto& c : cases) {
        // Paths starting with data/ point into the temporary copy of the test data; the rest point
        // into the program folder, where the template lives.
        const QString path = QString::fromUtf8(c.file).startsWith(QLatin1String("data/"))
                                 ? dir.filePath(QString::fromUtf8(c.file))
                                 : program + QLatin1Char('/') + QString::fromUtf8(c.file);
        QFile f(path);
        // The file's content is saved so the case can be undone at the end of the loop; a file
        // that cannot be opened saves as empty.
        const QByteArray saved = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        // The variants case appends one short line, while the template case truncates the file to
        // 0 bytes.
        ASSERT_TRUE(f.open(c.append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) << c.what;
        f.write(c.content);
        f.close();

        // Even with --overwrite, a run that fails partway must exit 3. It must also keep the old
        // catalogue byte for byte and leave no work files.
        const Result r = run(program, {QStringLiteral("--batch"), QStringLiteral("--overwrite")});
        EXPECT_EQ(r.exitCode, 3) << c.what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.what << "\n" << r.err.toStdString();
        EXPECT_EQ(fileHash(catalogueOf(program)), before) << c.what << ": the old catalogue, byte for byte";
        EXPECT_EQ(workFiles(program), QStringList()) << c.what;

        // Restores the file so the next case starts from working data; the same QFile object is
        // opened again for writing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved);
    }
}

// cron starts a program with hardly any environment: no LANG, no LC_ALL. The numbers of
// the export are still read as the user writes them, from the user's locale settings or
// --locale; with no locale anywhere the run refuses rather than guess.
TEST_F(BatchRunTest, FromCronTheNumbersAreReadInTheUsersLocale) {
    // home stands in for the user's home folder. none names a file that does not exist, passed as
    // BREVANT_LOCALE_FILES in the cases where otherFilesToo is false.
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString none = dir.filePath(QStringLiteral("no-such-locale.conf"));
    const struct {
        const char* what;
        const char* userSettings; // ~/.config/locale.conf; nullptr: none
        bool otherFilesToo;       // the system's files (else none at all)
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {"the user's locale.conf", "# from the desktop\nLANG=it_IT.UTF-8\n", true, {}, 0,
         "(it_IT.UTF-8 from %1/.config/locale.conf (LANG))"},
        {"--locale", nullptr, false, {QStringLiteral("--locale"), QStringLiteral("it_IT.UTF-8")}, 0,
         "(it_IT.UTF-8 from --locale)"},
        {"no locale anywhere", nullptr, false, {}, 2, "--locale it_IT.UTF-8"},
    };
    for (const auto& c : cases) {
        // The home folder is rebuilt for each case, so a locale.conf written by an earlier case
        // cannot reach a later one.
        QDir(home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
        if (c.userSettings) {
            QFile f(home + QStringLiteral("/.config/locale.conf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.userSettings);
        }
        // The catalogue and log are removed, so the checks below see only this case's output and
        // the separator line can be counted exactly.
        QFile::remove(catalogueOf(program));
        QFile::remove(program + QStringLiteral("/brevant.log"));
        // As cron starts it: from /, and nothing of this environment but a path and a home.
        QStringList args{QStringLiteral("-i"), QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("HOME=") + home};
        // env -i starts the executable with an empty environment plus PATH and HOME. Cases that
        // want no system locale files also get the variable pointing at the missing file.
        if (!c.otherFilesToo) args << QStringLiteral("BREVANT_LOCALE_FILES=") + none;
        args << program + QStringLiteral("/brevant") << QStringLiteral("--batch") << QStringLiteral("--overwrite") << c.args;
        QProcess p;
        // The run starts from the root folder, not from the program folder.
        p.setWorkingDirectory(QStringLiteral("/"));
        p.start(QStringLiteral("env"), args);
        ASSERT_TRUE(p.waitForFinished(240000)) << c.what;
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.code) << c.what << "\n" << err.toStdString();
        // A refused run must give the --locale advice both on standard error and in the log, and
        // must write no catalogue.
        if (c.code != 0) {
            EXPECT_TRUE(err.contains(QLatin1String(c.says))) << c.what << "\n" << err.toStdString();
            EXPECT_TRUE(logOf(program).contains(QLatin1String(c.says))) << c.what;
            EXPECT_FALSE(QFile::exists(catalogueOf(program))) << c.what;
            continue;
        }
        // Once in the run log: which separators, and whose.
        const QString log = logOf(program);
        // The separators must be logged exactly once per run, not once per model or per number.
        EXPECT_EQ(log.count(QLatin1String("Numbers are read with the decimal separator \",\" and the thousands separator \".\" ")), 1)
            << c.what << "\n" << log.toStdString();
        // The expected source text contains %1 for the home folder, since the message names the
        // locale.conf that was read.
        const QString says = QString::fromUtf8(c.says).replace(QStringLiteral("%1"), home);
        EXPECT_TRUE(log.contains(says)) << c.what << "\n" << log.toStdString();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(catalogueOf(program).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // All models in one string, sorted by ARTICOLO, with prices, gross weight and cost printed
        // by %g. Figures such as 1234.5 and 1000.75 come out right only if the run used the comma
        // decimal separator and the dot thousands separator.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT group_concat(printf('%s %g %g %g %g', ARTICOLO, COMM_PREZZO_1, COMM_PREZZO_3, "
                                     "COMM_PESO_LORDO, COSTO), '; ') FROM (SELECT * FROM ANT_ART_PAD_FIG ORDER BY ARTICOLO)",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                  "L'ANELLO 45 0 12.75 0; PN-3 12.5 0 3.25 0; ZR100 1234.5 99.9 3.5 1000.75")
            << c.what;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

TEST_F(BatchRunTest, CheckTellsWhatTheRunWouldDoAndWritesNothing) {
    const Result r = run(program, {QStringLiteral("--batch"), QStringLiteral("--check")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // No catalogue exists yet, so all three models are new.
    EXPECT_TRUE(r.out.startsWith(QLatin1String("Models: 3 to write, all new: there is no catalogue yet.\n"))) << r.out.toStdString();
    // One of the three pictures exists only under another letter case; the next check names the
    // file the run would take for it.
    EXPECT_TRUE(r.out.contains(QLatin1String("Pictures of the new models: 2 found, 0 missing, 1 only in another letter case, 0 in several")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("its copy for the final vacuum"))) << r.out.toStdString();
    // Each picture the run would not find as named, with the file it would take.
    EXPECT_TRUE(r.out.contains(QStringLiteral("picture in another letter case: L'ANELLO, AG, 925, BI: %1/pictures/FOTO/Ring1.JPG -> %1/pictures/foto/ring1.jpg")
                                   .arg(data)))
        << r.out.toStdString();
    // --check creates neither the catalogue nor the work folder, though its report also goes into
    // the log.
    EXPECT_FALSE(QFile::exists(catalogueOf(program)));
    EXPECT_FALSE(QFileInfo::exists(workFolderOf(program + QStringLiteral("/SendToDevice/"))));
    EXPECT_TRUE(logOf(program).contains(QLatin1String("Models: 3 to write"))) << logOf(program).toStdString();

    // Once a catalogue is there, "Start New Database" replaces it.
    ASSERT_EQ(run(program, {QStringLiteral("--batch")}).exitCode, 0);
    // Hash of the catalogue written by the real run, which the second check must leave unchanged.
    const QByteArray before = fileHash(catalogueOf(program));
    // The second check must say that it would replace the catalogue, and must base its time
    // estimate on the single earlier run.
    const Result again = run(program, {QStringLiteral("--batch"), QStringLiteral("--check")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QLatin1String("replaces the existing catalogue"))) << again.out.toStdString();
    // The first run's time now gives the estimate.
    EXPECT_TRUE(again.out.contains(QLatin1String("from the last 1 runs on this computer"))) << again.out.toStdString();
    EXPECT_EQ(fileHash(catalogueOf(program)), before);
}

TEST_F(BatchRunTest, TooLittleRoomEndsTheCheckWithFiveAndTheRunSaysSoAndGoesOn) {
    // The probe reports 1024 bytes free for any path. ProbeBack's destructor restores the real
    // probe however the test ends, so later tests see the actual disk.
    setFreeSpaceProbe([](const QString&) { return qint64(1024); });
    struct ProbeBack {
        ~ProbeBack() { setFreeSpaceProbe({}); }
    } probeBack;
    // BatchRun is run inside the test process, since the probe only affects this process.
    const AppPaths paths = AppPaths::forExecutable(program + QStringLiteral("/brevant"));
    BatchRun::Options check;
    check.check = true;
    // A check with too little room ends with RoomShort and writes no catalogue.
    EXPECT_EQ(BatchRun(paths, check).exec(), BatchExit::RoomShort);
    EXPECT_FALSE(QFile::exists(catalogueOf(program)));

    // In a real run the same shortage is only a warning: the run finishes, writes the catalogue
    // and logs the warning, the note that it goes on, and the insert count.
    EXPECT_EQ(BatchRun(paths, BatchRun::Options()).exec(), BatchExit::Finished);
    EXPECT_TRUE(QFile::exists(catalogueOf(program)));
    const QString log = logOf(program);
    EXPECT_TRUE(log.contains(QLatin1String("may not have room for this run: it needs about"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("The run goes on."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("Models: 3 inserted"))) << log.toStdString();
}

TEST_F(BatchRunTest, ViewOfAFileThatIsNoCatalogueSaysWhyAndEnds) {
    QProcess p;
    QProcessEnvironment env = headless();
    // --view opens the window, so this case adds the offscreen platform on top of the headless
    // environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
    p.start(program + QStringLiteral("/brevant"), {QStringLiteral("--view"), missing});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QLatin1String("cannot be shown")));
    // Asking to view a missing file must not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(BatchRunTest, APasswordFileOthersCanReadIsRefused) {
    // A configuration naming a database and a user, so the run turns to the password file given on
    // the command line.
    writeIni(program, QStringLiteral("[Import]\r\nImportType=0\r\nDatabase=localhost:/nowhere/catalogue.fdb\r\n"
                                     "DatabaseUserName=SYSDBA\r\nImagePath=/tmp/\r\nAnimationPath=/tmp/\r\nLogoLink=x\r\n"));
    const QString secret = dir.filePath(QStringLiteral("password"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quiltfern\n");
    }
    // Owner read and write plus group read, so the file is not private.
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const Result r = run(program, {QStringLiteral("--batch"), QStringLiteral("--password-file"), secret});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("open to others than its owner"))) << r.err.toStdString();
    // The error message must not quote what the file contains.
    EXPECT_FALSE(r.err.contains(QLatin1String("quiltfern")));
}

TEST_F(BatchRunTest, APasswordFileIsReadOnlyWhenPrivate) {
    // Only owner read and write is accepted; any group or other bit, or a folder, is refused.
    const struct {
        const char* what;
        QFile::Permissions mode;
        bool folder;
        bool accepted;
    } cases[] = {
        {"owner only", QFile::ReadOwner | QFile::WriteOwner, false, true},
        {"group can read", QFile::ReadOwner | QFile::ReadGroup, false, false},
        {"others can read", QFile::ReadOwner | QFile::ReadOther, false, false},
        {"group can write", QFile::ReadOwner | QFile::WriteGroup, false, false},
        {"a folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own path, named after its description with spaces turned into dashes.
        const QString path = dir.filePath(QStringLiteral("secret-") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Two lines ending in CRLF and LF: the password taken is the first line without its
            // line ending.
            f.write("l'oro segreto\r\nsecond line\n");
        }
        ASSERT_TRUE(QFile::setPermissions(path, c.mode)) << c.what;
        QString password, error;
        EXPECT_EQ(BatchRun::readPasswordFile(path, &password, &error), c.accepted) << c.what << ": " << error.toStdString();
        // A refused file leaves the password empty rather than half read.
        EXPECT_EQ(password, c.accepted ? QStringLiteral("l'oro segreto") : QString()) << c.what;
    }
}

TEST_F(BatchRunTest, SigtermPartwayLeavesTheOldCatalogueAndExitsWithFour) {
    ASSERT_EQ(run(program, {QStringLiteral("--batch")}).exitCode, 0);
    const QByteArray before = fileHash(catalogueOf(program));
    ASSERT_FALSE(before.isEmpty());

    // A second source with enough photo-sized pictures that the model loop takes a while.
    const QString pictures = dir.filePath(QStringLiteral("pictures")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(pictures));
    QFile csv(dir.filePath(QStringLiteral("many.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    QFile header(data + QStringLiteral("/models.csv"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // The header line is copied from the end-to-end export, so the file passes the model header
    // check.
    csv.write(header.readLine());
    // Sixty JPEG pictures around 1800x1300, each a little different in width and colour, each with
    // a CSV row naming it, so the model loop takes long enough to be interrupted.
    for (int i = 0; i < 60; ++i) {
        QImage img(1800 + i, 1300, QImage::Format_RGB32);
        img.fill(qRgb(i * 4 % 255, 120, 200));
        QPainter p(&img);
        p.setBrush(Qt::yellow);
        p.drawEllipse(QRect(100 + i, 100, 900, 700));
        p.end();
        ASSERT_TRUE(img.save(pictures + QStringLiteral("p%1.jpg").arg(i), "JPG", 90));
        csv.write(QStringLiteral("M%1,800000000%1,1040,Anello %1,AU 18KT,1,g 1,1 EUR,,,,,,p%1.jpg,Anelli,Oro,Fedi,ROSSO,,,,,,,,,,,,%1\r\n")
                      .arg(i)
                      .toUtf8());
    }
    csv.close();
    writeIni(program, QStringLiteral("[Import]\r\nImportType=2\r\nPathExportCVS=%1\r\nStartNewDatabase=1\r\nImagePath=%2\r\n"
                                     "ImageQuality=0\r\nLogoLink=https://www.example.com\r\n")
                          .arg(csv.fileName(), pictures));

    QProcess p;
    // Standard error is the read channel, so waitForReadyRead wakes on the run's progress lines.
    p.setReadChannel(QProcess::StandardError);
    start(p, program, {QStringLiteral("--batch"), QStringLiteral("--overwrite")});
    ASSERT_TRUE(p.waitForStarted(30000));
    QByteArray err;
    // The model loop starts right after "Models counting"; the signal comes then.
    while (!err.contains("Models counting")) {
        // Reads standard error until "Models counting" appears; the model loop starts right after
        // it, so SIGTERM arrives during the loop.
        ASSERT_TRUE(p.waitForReadyRead(120000)) << err.toStdString();
        err += p.readAllStandardError();
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    // A handled SIGTERM gives a normal exit with code 4. The old catalogue must be unchanged, no
    // work files may remain, and the log must record the stop.
    ASSERT_TRUE(p.waitForFinished(120000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 4) << err.toStdString();
    EXPECT_EQ(fileHash(catalogueOf(program)), before) << "the old catalogue, byte for byte";
    EXPECT_EQ(workFiles(program), QStringList());
    EXPECT_TRUE(logOf(program).contains(QLatin1String("Generation run stopped"))) << logOf(program).toStdString();
}

} // namespace
