/*
 * Helpers behind the update tests: runTool runs minisign, openssl and similar tools to completion,
 * SigningKey makes a passwordless key pair and signs files with it, LocalUpdateServer makes a
 * certificate and launches a Python server over HTTPS and plain HTTP, and makeZip builds archives
 * through libzip. The server reports its two ports on its first output line and appends every
 * request path to a log file that requests() reads back, so start() must succeed before the
 * addresses, tls() or requests() mean anything, and create() must run before sign(). The static
 * members of UpdateSiteTest are defined here and filled by its suite setup.
 */
#include "UpdateTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <zip.h>

#include <sys/stat.h>

namespace brevant::test {

// Standard output and error are merged into output; the write channel is closed so a tool that
// reads standard input sees its end instead of waiting. Returns -1 when the tool does not start
// within 10 s, does not finish within 60 s, or crashes; output is only filled when it finished.
int runTool(const QString& program, const QStringList& args, const QString& workDir, QByteArray* output) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    p.closeWriteChannel();
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return -1;
    if (output) *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // The parent folder is made first; if that fails, open fails too and false is returned. True
    // only when every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool SigningKey::create(QString* error) {
    QByteArray out;
    // -G makes a key pair, -W without a password and -f overwriting files already there; -p and -s
    // name the public and secret key files inside the key's own folder.
    const int rc = runTool(QStringLiteral("minisign"),
                           {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"),
                            m_dir.filePath(QStringLiteral("test.pub")), QStringLiteral("-s"),
                            m_dir.filePath(QStringLiteral("test.key"))},
                           m_dir.path(), &out);
    if (rc != 0) {
        *error = QStringLiteral("minisign -G failed (%1): %2").arg(rc).arg(QString::fromUtf8(out));
        return false;
    }
    m_publicText = QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("test.pub"))));
    // minisign's public key file holds an untrusted comment on its first line and the base64 key
    // on its second, hence index 1; value() gives an empty string when there is no second line,
    // which makes create() return false.
    m_publicLine = m_publicText.split(QLatin1Char('\n')).value(1).trimmed();
    return !m_publicLine.isEmpty();
}

bool SigningKey::sign(const QString& file, bool legacy, const QString& trustedComment) const {
    QStringList args{QStringLiteral("-S"), QStringLiteral("-s"), m_dir.filePath(QStringLiteral("test.key")),
                     QStringLiteral("-m"), file};
    if (legacy) args << QStringLiteral("-l");
    // -l signs the file itself; -t adds a trusted comment only when one is given.
    if (!trustedComment.isEmpty()) args << QStringLiteral("-t") << trustedComment;
    return runTool(QStringLiteral("minisign"), args, m_dir.path()) == 0;
}

namespace {
// The server stops when its standard input closes, so it cannot outlive a crashed test.
// A folder whose name starts with "silent-" takes the request and never answers (for
// half a minute, which bounds a test whose client would wait longer).
const char* kServerScript = R"PY(
import http.server, ssl, sys, threading, os, time
root, cert, key, log = sys.argv[1:5]
lock = threading.Lock()
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def do_GET(self):
        with lock, open(log, 'a') as f:
            f.write(self.path + '\n')
        if '/silent-' in self.path:
            time.sleep(30)
            return
        super().do_GET()
    def log_message(self, *a):
        pass
secure = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
secure.socket = ctx.wrap_socket(secure.socket, server_side=True)
plain = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
for s in (secure, plain):
    threading.Thread(target=s.serve_forever, daemon=True).start()
print(secure.server_address[1], plain.server_address[1], flush=True)
sys.stdin.read()
os._exit(0)
)PY";
} // namespace

bool LocalUpdateServer::start(QString* error) {
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QDir().mkpath(root());
    QByteArray out;
    if (runTool(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), cert},
                m_dir.path(), &out) != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromUtf8(out);
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // Only the server's error output is forwarded; standard output is kept for the ports line read
    // below.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kServerScript), root(), cert,
                                                 key, m_dir.filePath(QStringLiteral("requests.log"))});
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("python3 did not start");
        return false;
    }
    // Waits up to 15 s per read until a whole line is there, since the ports may arrive in pieces.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(15000)) {
            *error = QStringLiteral("the test server did not report its ports");
            return false;
        }
    }
    // The line is "<https port> <http port>"; a part that is missing or not a number turns into 0,
    // which makes start() return false.
    const QStringList ports = QString::fromUtf8(m_process->readLine()).split(QLatin1Char(' '));
    m_httpsPort = ports.value(0).trimmed().toInt();
    m_httpPort = ports.value(1).trimmed().toInt();
    return m_httpsPort > 0 && m_httpPort > 0;
}

LocalUpdateServer::~LocalUpdateServer() {
    // Closing standard input ends the script's blocking read so it exits by itself; if it is still
    // running after 5 s it is killed.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

QSslConfiguration LocalUpdateServer::tls() const {
    // The default configuration with its CA list replaced by the test certificate alone, so only
    // this server's certificate verifies.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setCaCertificates(QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("cert.pem"))));
    return c;
}

QStringList LocalUpdateServer::requests() const {
    // Before the first request the log does not exist, so the list is empty.
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("requests.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Writes the archive to a temporary file through libzip, then reads the bytes back; the file is
// gone when the temporary folder goes out of scope. An empty array means a step failed.
QByteArray makeZip(const QList<ZipItem>& items) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("t.zip")).toLocal8Bit();
    int err = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    QList<QByteArray> keep; // libzip reads the buffers when the archive is closed
    for (const ZipItem& item : items) {
        keep << item.data;
        const QByteArray& data = keep.last();
        // The buffer is not freed by libzip (last argument 0) and is only read at zip_close, so
        // its bytes must stay alive in keep until then.
        zip_source_t* src = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const QByteArray name = item.name.toUtf8();
        // A name ending in "/" with no data becomes a folder entry; any other item is added as a
        // file, replacing an earlier entry of the same name.
        const zip_int64_t index = name.endsWith('/') && data.isEmpty()
                                      ? zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8)
                                      : zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // On failure the unused source and the unfinished archive are released, and callers
            // see an empty result.
            zip_source_free(src);
            zip_discard(z);
            return {};
        }
        // The folder branch never handed src to the archive, so it is freed here.
        if (name.endsWith('/') && data.isEmpty()) zip_source_free(src);
        // The Unix mode goes into the upper 16 bits of the external attributes; S_IFLNK marks the
        // entry as a symbolic link whose target is its data, e.g. "/etc/passwd", and folder
        // entries keep their default attributes.
        const zip_uint32_t mode = item.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        if (!name.endsWith('/')) zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // zip_close writes the file and reads the kept buffers; if it fails the archive is still open
    // and must be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    return readFile(dir.filePath(QStringLiteral("t.zip")));
}

// Shared by every test of the suite: set in SetUpTestSuite, freed and reset in TearDownTestSuite,
// and startError stays empty unless the server or key could not be made.
LocalUpdateServer* UpdateSiteTest::server = nullptr;
SigningKey* UpdateSiteTest::key = nullptr;
QString UpdateSiteTest::startError;


} // namespace brevant::test
