// The real program as a process: it starts on the offscreen platform, writes its
// opening line, and closing its window (as the desktop does at log-out, with
// SIGTERM) saves the settings, writes the closing line and ends with exit code 1.
#include "support/ProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProcessTest, ClosingTheWindowEndsWithExitCodeOneAfterTheClosingLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = brevant::test::installExecutable(dir.path());
    ASSERT_FALSE(HasFailure());
    {
        QFile ini(dir.filePath(QStringLiteral("brevant.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("; kept as written\r\n[Import]\r\nDebug=1\r\nImportType=2\r\n");
    }
    for (int run = 1; run <= 2; ++run) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString log = dir.filePath(QStringLiteral("brevant.log"));
        // The window is up once the opening line of this run is on disk and the event
        // loop is running; give the loop a moment to start.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).count("Brevant opening") == run, 20000);
        QTest::qWait(500);
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();
        const QByteArray text = readAll(log);
        EXPECT_TRUE(text.endsWith(": ImportOrvexToIphone closing\r\n")) << text.toStdString();
        EXPECT_EQ(text.count("ImportOrvexToIphone closing"), run);
    }
    const QByteArray ini = readAll(dir.filePath(QStringLiteral("brevant.ini")));
    EXPECT_TRUE(ini.startsWith("; kept as written\r\n[Import]\r\nDebug=1\r\nImportType=2\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("StartNewDatabase=1"));
}

} // namespace
