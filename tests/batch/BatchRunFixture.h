#pragma once
// The unattended run's fixture: a program folder as a user has it, with the end-to-end
// configuration, and the executable run without any display. The batch tests and the
// window's comparison with them share it.
#include "catalogue/CatalogueDatabase.h"
#include "support/FileChecks.h"
#include "support/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant::test {

inline bool copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) return false;
    }
    return true;
}

struct Result {
    int exitCode = -1;
    bool crashed = false;
    QString err;
    QString out;
};

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        data = dir.filePath(QStringLiteral("data"));
        ASSERT_TRUE(copyFolder(QStringLiteral(BREVANT_TEST_DATA_DIR "/e2e"), data));
        program = makeProgramFolder(QStringLiteral("batch"));
        writeIni(program, e2eIni());
    }

    /// A program folder as a user has it: the executable and its files side by side.
    QString makeProgramFolder(const QString& name) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        test::installProgramFiles(folder);
        test::installExecutable(folder);
        return folder;
    }

    /// The end-to-end configuration: the Windows-saved export with its variants, the
    /// pictures, a logo and a home page, a final vacuum.
    QString e2eIni() const {
        return QStringLiteral("[Import]\r\nDebug=1\r\nImportType=2\r\nPathExportCVS=%1/models.csv\r\nPathVariants=%1/variants.csv\r\n"
                              "StartNewDatabase=1\r\nUpdateOldDatabase=0\r\nDeletePreviousData=0\r\nImagePath=%1/pictures/\r\n"
                              "AnimationPath=\r\nImageQuality=0\r\nLogo=%1/pictures/foto/rosa.png\r\n"
                              "LogoLink=https://www.oreficeria.example/negozio\r\nFinalVacuum=1\r\n")
            .arg(data);
    }

    static void writeIni(const QString& folder, const QString& text) {
        QFile f(folder + QStringLiteral("/brevant.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    /// No display of any kind, and no session bus for the keyring to wait on.
    QProcessEnvironment headless() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(v));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
        return env;
    }

    void start(QProcess& p, const QString& folder, const QStringList& args) const {
        p.setProcessEnvironment(headless());
        p.setWorkingDirectory(folder);
        p.start(folder + QStringLiteral("/brevant"), args);
    }

    Result run(const QString& folder, const QStringList& args) const {
        QProcess p;
        start(p, folder, args);
        Result r;
        if (!p.waitForStarted(30000) || !p.waitForFinished(240000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not finish");
            return r;
        }
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exitCode = p.exitCode();
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return r;
    }

    static QString catalogueOf(const QString& folder) { return folder + QStringLiteral("/SendToDevice/Quarzel.sqlite"); }
    static QStringList workFiles(const QString& folder) {
        return QDir(workFolderOf(folder + QStringLiteral("/SendToDevice/")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QString logOf(const QString& folder) {
        QFile f(folder + QStringLiteral("/brevant.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString data;
    QString program;
};

} // namespace brevant::test
