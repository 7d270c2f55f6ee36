#include "RunLog.h"

#include "Feedback.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace brevant {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

/// Files that cannot be synced (a pipe, a character device) have still been flushed.
bool syncToDisk(std::FILE* f) { return ::fsync(::fileno(f)) == 0 || errno == EINVAL; }

} // namespace

RunLog::~RunLog() {
    if (m_file) std::fclose(m_file);
}

bool RunLog::open(const QString& path, QString* error, QString* reason) {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_path = path;
    // "e": the log is not handed down to programs started from here (the updater).
    m_file = std::fopen(QFile::encodeName(path).constData(), "abe");
    if (!m_file) {
        const int code = errno;
        if (error) *error = QStringLiteral("Cannot open the run log \"%1\": %2").arg(path, systemError(code));
        if (reason) *reason = systemError(code);
        return false;
    }
    // Unbuffered: an entry that fails to go out is not kept in a buffer, to surface
    // later in the middle of another entry.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    return true;
}

QString RunLog::formatEntry(const QDateTime& when, const QString& text) {
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(": ") + text;
}

void RunLog::write(const QString& text) {
    writeAt(QDateTime::currentDateTime(), text);
}

void RunLog::writeAt(const QDateTime& when, const QString& text) {
    if (!m_file) throw RunLogWriteError(m_path, QStringLiteral("it is not open"));
    const QByteArray entry = (formatEntry(when, text) + QStringLiteral("\r\n")).toLocal8Bit();
    // Each entry reaches the disk before the call returns, so the log is complete up
    // to its last entry even when the process is killed.
    errno = 0;
    if (std::fwrite(entry.constData(), 1, entry.size(), m_file) != static_cast<std::size_t>(entry.size()) ||
        std::fflush(m_file) != 0 || !syncToDisk(m_file)) {
        const int code = errno;
        std::clearerr(m_file);
        throw RunLogWriteError(m_path, code ? systemError(code) : QStringLiteral("write failed"));
    }
}

} // namespace brevant
