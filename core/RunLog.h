#pragma once
#include "Feedback.h"

#include <QDateTime>
#include <QString>
#include <cstdio>

namespace brevant {

/// An entry could not be written to the run log (disk full, the log replaced by
/// something that takes no writes). Work that must not go on unrecorded ends on it.
struct RunLogWriteError : UserError {
    RunLogWriteError(const QString& logPath, const QString& systemReason)
        : UserError(QStringLiteral("Cannot write to the run log \"%1\": %2").arg(logPath, systemReason)),
          path(logPath),
          reason(systemReason) {}
    QString path;   ///< the run log's file
    QString reason; ///< the system's words
};

/// The append-only run log: "yyyymmdd_hhnnss: text" and CR LF per entry, in the
/// system encoding, flushed to disk before write() returns.
class RunLog {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    /// Opens for appending, creating the file when missing. False and error on failure;
    /// reason, when given, receives the system's words alone.
    bool open(const QString& path, QString* error, QString* reason = nullptr);
    bool isOpen() const { return m_file != nullptr; }
    QString path() const { return m_path; }
    /// Appends one entry stamped with the current local time. Throws RunLogWriteError
    /// when the log is not open or writing or flushing fails; the entry is lost then.
    void write(const QString& text);
    /// As write(), stamped with when.
    void writeAt(const QDateTime& when, const QString& text);
    /// The entry text for a moment, without line end (exposed for tests).
    static QString formatEntry(const QDateTime& when, const QString& text);

private:
    std::FILE* m_file = nullptr;
    QString m_path;
};

} // namespace brevant
