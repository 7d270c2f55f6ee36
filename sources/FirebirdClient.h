#pragma once
// A small client for Firebird (and InterBase-compatible) databases over Firebird's
// object-oriented API. The client library is loaded at run time, so the program
// starts, and the CSV sources work, on a machine without any Firebird library.
// Nothing of the Firebird headers leaks out of this file's .cpp.
#include "sources/QueryRows.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace brevant {

/// A client library loaded with dlopen. Loaded libraries stay in memory until the
/// process ends: libfbclient runs its own shut-down at exit and must not be unloaded.
class FirebirdClientLibrary {
public:
    /// The library under that file name (searched the usual way), loaded once per
    /// process. Null, with the loader's error text in *error, when it can't be loaded
    /// or lacks Firebird's master interface (an old InterBase-only client does).
    static FirebirdClientLibrary* load(const QString& fileName, QString* error);

    QString fileName() const { return m_fileName; }
    void* masterInterface() const { return m_master; }

private:
    FirebirdClientLibrary(QString fileName, void* master) : m_fileName(std::move(fileName)), m_master(master) {}
    QString m_fileName;
    void* m_master;
};

/// What an attachment needs. Text reaches the program as UTF-8 whatever the
/// database's own character sets are.
struct FirebirdAttachOptions {
    QString database;   // "server:path" or a plain path, passed on unchanged
    QString user;
    QString password;
    /// Forces the in-process engine (no server), as the embedded client does.
    bool embedded = false;
    /// Seconds a server is given to answer the connection; 0 leaves the client
    /// library's own limit (180 s), far too long for a window to wait.
    int connectTimeoutSeconds = 0;
};

/// One attachment to a database. Each statement runs in its own read-only,
/// read-committed transaction. Not copyable; detaches when destroyed.
class FirebirdAttachment {
public:
    /// Attaches; null with the client's error text in *error on failure.
    static std::unique_ptr<FirebirdAttachment> attach(FirebirdClientLibrary& library,
                                                      const FirebirdAttachOptions& options,
                                                      QString* error);
    ~FirebirdAttachment();
    FirebirdAttachment(const FirebirdAttachment&) = delete;
    FirebirdAttachment& operator=(const FirebirdAttachment&) = delete;

    /// Runs a statement with '?' placeholders bound in order and returns all its rows.
    /// Values arrive as: texts QString (CHAR without the padding its byte length
    /// adds), integers int/qlonglong, scaled numerics and floats double, TIMESTAMP
    /// QDateTime (local, no zone conversion, milliseconds), DATE QDate, TIME QTime,
    /// BOOLEAN bool, text blobs QString, other blobs and OCTETS QByteArray, NULL an
    /// invalid QVariant. Parameters take QString, integers, double, bool, QDate,
    /// QTime, QDateTime, QByteArray or an invalid QVariant for NULL.
    /// Throws SourceError with the client's error text.
    QueryRows select(const QString& sql, const std::vector<QVariant>& parameters = {});

    /// Detaches now (errors ignored: the link may already be gone).
    void detach();
    bool isAttached() const;

private:
    struct Impl;
    explicit FirebirdAttachment(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

/// A statement with ":NAME" placeholders rewritten to the '?' positions Firebird
/// takes, and the names in order of position (a name used twice appears twice).
/// Placeholders inside string literals, quoted identifiers and comments are left alone.
struct PositionalStatement {
    QString sql;
    QStringList names;
};
PositionalStatement translateNamedParameters(const QString& sql);

/// The text of bytes that may carry no character set: a column declared CHARACTER SET
/// NONE (or OCTETS) is handed over exactly as stored, whatever the connection's
/// character set, and old databases fill such columns from Windows programs. Valid
/// UTF-8 is read as UTF-8; anything else is read in the ANSI code page (Windows-1252).
QString decodeUntaggedText(const char* data, qsizetype size);
inline QString decodeUntaggedText(const QByteArray& bytes) {
    return decodeUntaggedText(bytes.constData(), bytes.size());
}

} // namespace brevant
