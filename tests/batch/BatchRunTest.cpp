// The unattended run through the real executable, with no display at all: its exit
// codes, the refusal to overwrite without --overwrite, a password file others can read,
// and SIGTERM partway. (That it writes the window's catalogue is a test of the window's:
// gui/BatchWindowParityTest.cpp.)
#include "BatchRunFixture.h"
#include "session/BatchRun.h"

#include <QImage>
#include <QPainter>
#include <csignal>

using namespace brevant;
using brevant::test::BatchRunTest;
using brevant::test::Result;
using brevant::test::fileHash;

namespace {

TEST_F(BatchRunTest, ExitCodesOfUsageAndSource) {
    const QString missingCsv =
        e2eIni().replace(QStringLiteral("PathExportCVS=%1/models.csv").arg(data), QStringLiteral("PathExportCVS=%1/gone.csv").arg(data));
    const QString notModels = dir.filePath(QStringLiteral("not-models.csv"));
    {
        QFile f(notModels);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not,a,model,file\r\n1,2,3,4\r\n");
    }
    const QString badHeader = e2eIni().replace(QStringLiteral("PathExportCVS=%1/models.csv").arg(data),
                                               QStringLiteral("PathExportCVS=") + notModels);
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
        {"missing CSV file", {QStringLiteral("--batch")}, missingCsv, 2, "Please specify a CSV file path"},
        {"file without the model header", {QStringLiteral("--batch")}, badHeader, 2, "Incorrect CSV File"},
        {"--help", {QStringLiteral("--help")}, {}, 0, "4  stopped by SIGINT or SIGTERM"},
        {"--version", {QStringLiteral("--version")}, {}, 0, "Brevant 1."},
    };
    for (const auto& c : cases) {
        writeIni(program, c.ini.isEmpty() ? e2eIni() : c.ini);
        const Result r = run(program, c.args);
        EXPECT_FALSE(r.crashed) << c.what;
        EXPECT_EQ(r.exitCode, c.code) << c.what << "\n" << r.err.toStdString();
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(QLatin1String(c.says)))
            << c.what << "\nstdout: " << r.out.toStdString() << "\nstderr: " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(catalogueOf(program))) << c.what;
    }
}

TEST_F(BatchRunTest, AnExistingCatalogueIsReplacedOnlyWithOverwrite) {
    ASSERT_EQ(run(program, {QStringLiteral("--batch")}).exitCode, 0);
    const QByteArray before = fileHash(catalogueOf(program));
    ASSERT_FALSE(before.isEmpty());

    const Result refused = run(program, {QStringLiteral("--batch")});
    EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("--overwrite"))) << refused.err.toStdString();
    EXPECT_EQ(fileHash(catalogueOf(program)), before) << "untouched";
    EXPECT_EQ(workFiles(program), QStringList());

    const Result replaced = run(program, {QStringLiteral("--batch"), QStringLiteral("--overwrite")});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.err.contains(QLatin1String("Models: 3 inserted"))) << replaced.err.toStdString();

    // "Update Existing Database" asks nothing.
    writeIni(program, e2eIni()
                          .replace(QStringLiteral("StartNewDatabase=1"), QStringLiteral("StartNewDatabase=0"))
                          .replace(QStringLiteral("UpdateOldDatabase=0"), QStringLiteral("UpdateOldDatabase=1")));
    const Result updated = run(program, {QStringLiteral("--batch")});
    EXPECT_EQ(updated.exitCode, 0) << updated.err.toStdString();
    EXPECT_TRUE(updated.err.contains(QLatin1String("3 updated"))) << updated.err.toStdString();
}

TEST_F(BatchRunTest, APasswordFileOthersCanReadIsRefused) {
    writeIni(program, QStringLiteral("[Import]\r\nImportType=0\r\nDatabase=localhost:/nowhere/catalogue.fdb\r\n"
                                     "DatabaseUserName=SYSDBA\r\nImagePath=/tmp/\r\nAnimationPath=/tmp/\r\nLogoLink=x\r\n"));
    const QString secret = dir.filePath(QStringLiteral("password"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quiltfern\n");
    }
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const Result r = run(program, {QStringLiteral("--batch"), QStringLiteral("--password-file"), secret});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("open to others than its owner"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("quiltfern")));
}

TEST_F(BatchRunTest, APasswordFileIsReadOnlyWhenPrivate) {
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
        const QString path = dir.filePath(QStringLiteral("secret-") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("l'oro segreto\r\nsecond line\n");
        }
        ASSERT_TRUE(QFile::setPermissions(path, c.mode)) << c.what;
        QString password, error;
        EXPECT_EQ(BatchRun::readPasswordFile(path, &password, &error), c.accepted) << c.what << ": " << error.toStdString();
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
    csv.write(header.readLine());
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
    p.setReadChannel(QProcess::StandardError);
    start(p, program, {QStringLiteral("--batch"), QStringLiteral("--overwrite")});
    ASSERT_TRUE(p.waitForStarted(30000));
    QByteArray err;
    // The model loop starts right after "Models counting"; the signal comes then.
    while (!err.contains("Models counting")) {
        ASSERT_TRUE(p.waitForReadyRead(120000)) << err.toStdString();
        err += p.readAllStandardError();
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(120000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 4) << err.toStdString();
    EXPECT_EQ(fileHash(catalogueOf(program)), before) << "the old catalogue, byte for byte";
    EXPECT_EQ(workFiles(program), QStringList());
    EXPECT_TRUE(logOf(program).contains(QLatin1String("Generation run stopped"))) << logOf(program).toStdString();
}

} // namespace
