#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

#include "sources/QueryRows.h"

struct sqlite3;

namespace brevant {

class Feedback;

/// How a failing statement is reported (log, show, stop switches of WriteLog).
enum class SqlMode {
    Quiet,   ///< nothing shown or written; the run goes on
    Logged,  ///< a run-log line with the database's message
    Shown,   ///< a message box with the message; the run goes on
    Fatal,   ///< the message box, then the program ends
};

/// An error of the catalogue database outside ExecuteSQL; its message is the database's.
struct SqlError : std::runtime_error {
    explicit SqlError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// The one connection to the catalogue database ("Quarzel.sqlite") for a run.
class CatalogueDatabase {
public:
    explicit CatalogueDatabase(Feedback& feedback);
    ~CatalogueDatabase();
    CatalogueDatabase(const CatalogueDatabase&) = delete;
    CatalogueDatabase& operator=(const CatalogueDatabase&) = delete;

    /// Opens (creating when missing) the file for reading and writing. Throws SqlError.
    void open(const QString& path);
    /// Commits what is pending and closes; afterwards no -journal or -wal file remains.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    /// ExecuteSQL: runs one literal statement; a failure is reported as the mode says.
    /// Returns true when the statement succeeded.
    bool executeSQL(const QString& sql, SqlMode mode);
    /// Runs a statement with one blob bound to its only parameter. Throws SqlError.
    void executeWithBlob(const QString& sql, const QByteArray& blob);
    /// Runs a read query. Throws SqlError.
    QueryRows query(const QString& sql);
    /// True when the query returns at least one row. Throws SqlError.
    bool exists(const QString& sql);

    /// Groups the following statements into one transaction for speed; a failing
    /// statement still fails alone. commitBatch() makes the work so far durable.
    void beginBatch();
    void commitBatch();

    sqlite3* handle() const { return m_db; }

private:
    void throwIfError(int rc, const char* what);

    Feedback& m_feedback;
    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_inBatch = false;
};

/// Doubles every apostrophe, for a text placed between single quotes.
QString quoteSql(const QString& text);

} // namespace brevant
