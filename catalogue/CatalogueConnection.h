#pragma once
// One SQLite connection to a catalogue file: its statements, the prepared ones it keeps,
// the batches that group them into transactions (and replay one the database gave up),
// and the keep-alives that let the window draw while a statement runs. Where the file
// comes from and where it goes when the run ends is StagedCatalogue's business.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

#include "BoundValues.h"
#include "KeepAliveTicker.h"
#include "sources/QueryRows.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brevant {

class Feedback;

/// How a failing statement is reported (the log, show and halt switches of Feedback::writeLog).
enum class SqlMode {
    Quiet,   ///< nothing shown or written; the run goes on
    Logged,  ///< a run-log line with the database's message
    Shown,   ///< a message box with the message; the run goes on
    Fatal,   ///< the message box, then the program ends
};

/// How long a statement may run. A long one (a reindex, an update of every model) runs on
/// a helper thread while the window keeps drawing: its sorting and its commit, which
/// writes every page it changed, are single steps of seconds on a large catalogue, where
/// the progress handler never gets a turn.
enum class StatementLength { Short, Long };

/// An error of the catalogue database outside executeSQL; its message is the database's.
struct SqlError : std::runtime_error {
    explicit SqlError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// The catalogue file itself can no longer be written (disk full, I/O error, damaged
/// file, out of memory, read-only or vanished file): no per-model error, the run ends.
struct CatalogueUnwritable : SqlError {
    using SqlError::SqlError;
};

class CatalogueConnection {
public:
    explicit CatalogueConnection(Feedback& feedback);
    /// Commits what is pending and closes.
    virtual ~CatalogueConnection();
    CatalogueConnection(const CatalogueConnection&) = delete;
    CatalogueConnection& operator=(const CatalogueConnection&) = delete;

    /// Opens (creating when missing) the file for reading and writing, after closing
    /// the file open before. Throws SqlError.
    void open(const QString& path);
    /// Commits what is pending and closes; afterwards no -journal or -wal file remains.
    /// Throws CatalogueUnwritable when the disk does not take the last commit.
    virtual void close();
    /// Closes without committing what a batch still holds.
    virtual void discard();
    bool isOpen() const { return m_db != nullptr; }
    /// The file open now.
    QString path() const { return m_path; }

    /// Runs one literal statement; a failure is reported as the mode says.
    /// Returns true when the statement succeeded.
    bool executeSQL(const QString& sql, SqlMode mode, StatementLength length = StatementLength::Short);
    /// Runs a statement with one blob bound to its only parameter. Throws SqlError.
    void executeWithBlob(const QString& sql, const QByteArray& blob);
    /// executeSQL for a statement whose values are bound to its "?N" placeholders
    /// instead of written into its text: the same result without parsing the text
    /// again for every row. The prepared statement is kept for the next call.
    bool executeBound(const QString& sql, const BoundValues& values, SqlMode mode);
    /// As executeWithBlob, but a failure becomes the run-log line: the database's
    /// message followed by failureSuffix. Returns true when the statement succeeded.
    bool executeWithBlobLogged(const QString& sql, const QByteArray& blob, const QString& failureSuffix);
    /// Runs a read query; a long one (one that sorts or groups the whole catalogue) on a
    /// helper thread, as execute does. Throws SqlError.
    QueryRows query(const QString& sql, StatementLength length = StatementLength::Short);
    /// True when the query returns at least one row. Throws SqlError.
    bool exists(const QString& sql);
    /// True when the query, with params bound to its "?" placeholders in order, returns
    /// a row. The prepared statement is kept for the next call with the same text.
    /// Throws SqlError.
    bool existsWith(const QString& sql, const BoundValues& params);

    /// Groups the following statements into transactions of a few hundred statements
    /// for speed (each commit costs far more than a statement). A failing statement
    /// still fails alone: when the database gives up the whole transaction (disk
    /// full, I/O error), the statements of the transaction are run again one by one.
    /// commitBatch() makes the work so far durable and ends the grouping.
    void beginBatch();
    void commitBatch();

    sqlite3* handle() const { return m_db; }

    /// While set, the rowids of the rows of `table` that statements update are added to
    /// rows (SQLite's update hook); nullptr stops it. A statement that fails may have
    /// added rows it then left as they were.
    void collectUpdatedRows(const char* table, std::vector<qint64>* rows);
    /// How often a batch's statements were run again after the database gave up their
    /// transaction: rows collected meanwhile may belong to earlier statements.
    int replays() const { return m_replays; }

protected:
    /// The settings of a file the run throws away unless it finishes: no journal on the
    /// disk, no waiting for the disk, a large cache.
    void applyRunSettings();
    /// VACUUM INTO file, after committing a batch left open; a failure is reported as mode
    /// says and leaves no file. The connection stays open on its own file.
    bool vacuumInto(const QString& file, SqlMode mode);
    /// What a fatal statement leaves before the program ends: here every statement that
    /// succeeded, as it would without grouping.
    virtual void closeBeforeHalt() { close(); }

private:
    struct Pending {
        QString sql;
        QByteArray blob;
        bool hasBlob = false;
        BoundValues values; // bound values of a prepared statement
        bool bound = false;
        SqlMode mode = SqlMode::Logged;
        QString failureSuffix;
    };

    void throwIfError(int rc, const char* what);
    static int onProgress(void* self) noexcept;
    void finalizeCached();
    sqlite3_stmt* cachedStatement(const QString& sql);
    void bindValues(sqlite3_stmt* st, const BoundValues& values);
    /// Runs one statement; on failure returns false with the database's message.
    bool runOne(const Pending& p, QString* error, int* code);
    /// Runs a statement in its mode; inside a batch a dropped transaction is replayed.
    bool execute(Pending p, StatementLength length = StatementLength::Short);
    /// Runs work, which uses the connection, on a helper thread while the window keeps drawing.
    void runOnHelperThread(const std::function<void()>& work);
    /// runOne, on a helper thread for a long statement.
    bool runTimed(const Pending& p, QString* error, int* code, StatementLength length);
    void report(const Pending& p, const QString& error, int code);
    /// COMMIT of a batch; a catalogue that cannot be written ends the run.
    bool commitTransaction();
    /// After a statement of a batch succeeded: remember it, commit when the batch is full.
    void recordInBatch(Pending p);
    /// The transaction is lost: run its statements again, each on its own.
    void replayPending();
    /// Opens the next transaction of a batch after a commit or a replay.
    void resumeBatch();
    bool beginTransaction();
    void forgetPending();
    /// Closes the connection on a helper thread while the window keeps drawing.
    void closeHandle();

    Feedback& m_feedback;
    sqlite3* m_db = nullptr;
    QString m_path;
    KeepAliveTicker m_keepAlive;
    bool m_inBatch = false;
    std::vector<Pending> m_pending;
    qsizetype m_pendingBytes = 0;
    qsizetype m_pendingBlobBytes = 0; // pictures and animations among m_pendingBytes
    std::vector<std::pair<QString, sqlite3_stmt*>> m_cached;
    const char* m_collectedTable = nullptr;
    std::vector<qint64>* m_collectedRows = nullptr;
    int m_replays = 0;
};

/// True for SQLite result codes that say the catalogue file itself can no longer be
/// written: FULL, IOERR, CORRUPT, NOMEM, READONLY, CANTOPEN (extended codes included).
bool isUnwritableCode(int code);

/// Doubles every apostrophe, for a text placed between single quotes.
QString quoteSql(const QString& text);

} // namespace brevant
