#pragma once
// Fixtures for the update tests: a local HTTPS server (with a plain HTTP twin) on
// 127.0.0.1 serving a folder, a minisign key made for the run, and ZIP archives built
// entry by entry (bad ones included).
#include "update/LiveUpdate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QList>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace brevant::test {

/// Runs a program to its end; returns its exit code (-1 when it did not run).
int runTool(const QString& program, const QStringList& args, const QString& workDir = {},
            QByteArray* output = nullptr);

/// A minisign key pair without a password, made with the minisign tool.
class SigningKey {
public:
    /// Makes the pair in a folder of its own; false when minisign is missing or fails.
    bool create(QString* error);
    /// The base64 line of the public key (what the program is built with).
    QString publicKeyLine() const { return m_publicLine; }
    QString publicKeyFileText() const { return m_publicText; }
    /// Writes "<file>.minisig" beside file; legacy signs the file itself instead of its hash.
    bool sign(const QString& file, bool legacy = false, const QString& trustedComment = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_publicLine;
    QString m_publicText;
};

/// python3's http.server on 127.0.0.1, once wrapped in TLS with a certificate made by
/// the test and once plain, both serving root(). Every request path is recorded. A
/// request below a folder named "silent-..." is taken and never answered.
class LocalUpdateServer {
public:
    ~LocalUpdateServer();
    bool start(QString* error);
    QString root() const { return m_dir.path() + QStringLiteral("/www"); }
    QString httpsBase() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_httpsPort); }
    QString httpBase() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_httpPort); }
    /// Trusts the test's certificate and nothing else.
    QSslConfiguration tls() const;
    /// Paths requested so far, in order ("/prefix/site/Quarzel/FileVersion.txt").
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_httpsPort = 0;
    int m_httpPort = 0;
};

/// One entry of a test archive.
struct ZipItem {
    QString name;
    QByteArray data;
    bool symlink = false; ///< stored as a Unix symbolic link whose target is data
};

/// Builds a ZIP archive in memory (libzip stores names as given, "../x" included).
QByteArray makeZip(const QList<ZipItem>& items);

/// Records what the check shows.
class RecordingView : public LiveUpdateView {
public:
    void onLog(const QString& text) override { log << text; }
    void setProgressMaximum(qint64 maximum) override { maxima << maximum; }
    void onProgress(qint64 bytes) override { lastProgress = bytes; }
    void showWindow() override { ++shown; }

    QStringList log;
    QList<qint64> maxima;
    qint64 lastProgress = -1;
    int shown = 0;
};

/// Answers the prompt from the test and records the question.
class ScriptedPrompt : public LiveUpdatePrompt {
public:
    bool askToDownload(const QString& updateVersion, bool& autoUpdate) override {
        ++asked;
        seenVersionText = updateVersion;
        seenAutoUpdate = autoUpdate;
        autoUpdate = leaveAutoUpdate;
        return answerYes;
    }
    bool answerYes = true;
    bool leaveAutoUpdate = true;
    int asked = 0;
    QString seenVersionText;
    bool seenAutoUpdate = false;
};

/// Writes bytes to a file, making its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

/// The file list of a default release.
inline const QByteArray kFileList = "update.zip,12345,\na.so,1,%APPDIR%plugins\nBrevant,2,%APPDIR%\n";

/// Update sites under one local server for the whole suite: each test publishes
/// releases under a folder of its own, and runs the check with a program folder and
/// a temporary folder of its own.
class UpdateSiteTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        server = new LocalUpdateServer;
        key = new SigningKey;
        QString error;
        if (!server->start(&error) || !key->create(&error)) startError = error.isEmpty() ? QStringLiteral("no ports") : error;
    }
    static void TearDownTestSuite() {
        delete server;
        delete key;
        server = nullptr;
        key = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prefix = QString::fromLatin1(info->test_suite_name() + std::string("_") + info->name()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("prog"))));
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("temp"))));
        settings.programPath = tmp.filePath(QStringLiteral("prog/Brevant"));
        settings.userTempDir = tmp.filePath(QStringLiteral("temp"));
        settings.publicKey = key->publicKeyLine();
        settings.tls = server->tls();
        settings.applicationVersion = QStringLiteral("1.2.3.4");
        settings.transferTimeoutMs = 5000;
    }

    QString site(const QString& label) const { return server->httpsBase() + prefix + QLatin1Char('/') + label + QLatin1Char('/'); }
    QString siteFile(const QString& label, const QString& name) const {
        return server->root() + QLatin1Char('/') + prefix + QLatin1Char('/') + label + QStringLiteral("/Quarzel/") + name;
    }
    void put(const QString& label, const QString& name, const QByteArray& bytes, bool sign = false) {
        ASSERT_TRUE(writeFile(siteFile(label, name), bytes));
        if (sign) {
            ASSERT_TRUE(key->sign(siteFile(label, name)));
        }
    }
    void remove(const QString& label, const QString& name) { ASSERT_TRUE(QFile::remove(siteFile(label, name))); }

    static QByteArray defaultArchive() {
        return makeZip({{QStringLiteral("Brevant"), "new program"}, {QStringLiteral("plugins/a.so"), "plugin"}});
    }
    /// A complete release on one site: version file, signed file list and signed archive.
    void publish(const QString& label, const QByteArray& version = "1.2.3.5\n", const QByteArray& fileList = kFileList,
                 const QByteArray& archive = defaultArchive()) {
        put(label, QStringLiteral("FileVersion.txt"), version);
        put(label, QStringLiteral("FileList.txt"), fileList, true);
        put(label, QString::fromUtf8(fileList.left(fileList.indexOf(','))), archive, true);
    }

    /// Request paths of this test that contain text.
    QStringList requestsWith(const QString& text) const {
        return server->requests().filter(QLatin1Char('/') + prefix + QLatin1Char('/')).filter(text);
    }

    QString tempPath(const QString& name) const { return tmp.filePath(QStringLiteral("temp/") + name); }

    static LocalUpdateServer* server;
    static SigningKey* key;
    static QString startError;
    QTemporaryDir tmp;
    QString prefix;
    UpdateSettings settings;
    RecordingView view;
    ScriptedPrompt prompt;
};

} // namespace brevant::test
