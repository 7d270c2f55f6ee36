#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BoundValues.h"
#include "sources/QueryRows.h"

class QLockFile;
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

/// The catalogue may not be written: the file, its folder or its file system is read-only.
struct CatalogueReadOnly : SqlError {
    using SqlError::SqlError;
};

/// Another run holds the lock of this catalogue's work copy.
struct CatalogueBusy : std::runtime_error {
    explicit CatalogueBusy(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// The folder of a run's work files for the output folder `folder`: a hidden folder
/// beside it (".SendToDevice.work"), so nothing half-written is ever in the folder that
/// goes to the device, and a rename from one to the other stays on one file system.
QString workFolderOf(const QString& folder);

/// The one connection to the catalogue database ("Quarzel.sqlite") for a run.
class CatalogueDatabase {
public:
    explicit CatalogueDatabase(Feedback& feedback);
    ~CatalogueDatabase();
    CatalogueDatabase(const CatalogueDatabase&) = delete;
    CatalogueDatabase& operator=(const CatalogueDatabase&) = delete;

    /// Opens (creating when missing) the file for reading and writing. Throws SqlError.
    void open(const QString& path);
    /// Takes the lock of path's work copy for a whole run (a lock left by a killed
    /// process is taken over). Throws CatalogueBusy when another run holds it, and
    /// CatalogueUnwritable when the lock cannot be created. Released by close() and
    /// discard().
    void lockForRun(const QString& path);
    /// Opens a private work copy of path ("Quarzel.sqlite.partial" in workFolderOf the
    /// catalogue's folder) for a generation run, under the lock of lockForRun (taken
    /// here when not held yet). Work files an earlier, killed run left behind are
    /// removed first, with a run-log line. The copy starts as a byte copy of seedFile
    /// when that file exists, else as a consistent copy of path itself when it exists,
    /// else empty. close() then moves the finished copy over path in one atomic rename,
    /// so path is always one complete catalogue, the old one or the new one, whatever
    /// happens in between; a run killed half-way leaves the old file untouched. Throws
    /// CatalogueReadOnly when path exists but may not be written, and SqlError otherwise
    /// (for example when it is locked by another program).
    void openStaged(const QString& path, const QString& seedFile);
    /// Commits what is pending and closes; afterwards no -journal or -wal file remains.
    /// A staged catalogue is put in place of its file here; when that rename fails the
    /// finished copy is kept under another name (keptCopy()) and publishError() says why.
    /// Throws CatalogueUnwritable when the disk does not take the whole copy, which then
    /// stays staged for discard().
    void close();
    /// Writes what the system still holds of an open file to the disk: 0, or the errno
    /// of the failure. fsync unless set otherwise (a test's failing disk).
    using FileFlush = std::function<int(int fd)>;
    void setFileFlush(FileFlush flush) { m_flush = std::move(flush); }
    /// Closes without publishing: a staged work copy is removed, the catalogue stays as
    /// it was. A plainly opened file keeps what was committed.
    void discard();
    /// finishedFile, written in the work folder beside the work copy, is to replace
    /// target together with the catalogue: close() renames it into place right after the
    /// catalogue, and only when the catalogue is in place; otherwise (and by discard())
    /// it is removed, so the files beside the catalogue stay those of the catalogue.
    void placeWithCatalogue(const QString& finishedFile, const QString& target);
    /// Why the last close() could not put the finished copy in place; empty when it did.
    QString publishError() const { return m_publishError; }
    /// Why files of placeWithCatalogue could not follow the catalogue that close() put
    /// in place; empty when all did.
    QString besideError() const { return m_besideError; }
    /// Where that finished copy was kept.
    QString keptCopy() const { return m_keptCopy; }
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    /// A private work copy of openStaged, thrown away unless the run finishes.
    bool isWorkCopy() const { return m_db != nullptr && !m_stagedTarget.isEmpty(); }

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

    /// VACUUM of a work copy (isWorkCopy()), written straight into a new file that then
    /// takes the copy's place. A plain VACUUM builds the new file aside and then copies
    /// every page back over the old one, which doubles the writing and holds the window
    /// for seconds on a catalogue of some GB. A failure is reported as mode says; the
    /// work copy is then as it was. Returns true when the VACUUM succeeded.
    bool vacuumWorkCopy(SqlMode mode);

    /// Groups the following statements into transactions of a few hundred statements
    /// for speed (each commit costs far more than a statement). A failing statement
    /// still fails alone: when the database gives up the whole transaction (disk
    /// full, I/O error), the statements of the transaction are run again one by one.
    /// commitBatch() makes the work so far durable and ends the grouping.
    void beginBatch();
    void commitBatch();

    sqlite3* handle() const { return m_db; }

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
    /// Lets the window repaint during a long statement or copy (Feedback::keepAlive).
    void keepAliveIfDue();
    static int onProgress(void* self) noexcept;
    void releaseLock();
    /// close() without letting go of the run's lock.
    void closeConnection();
    void removeStaleWorkFiles(const QString& path);
    void applyRunSettings();
    void seedStagedCopy(const QString& path, const QString& seedFile);
    void publishStaged();
    /// The files of placeWithCatalogue into their places (the catalogue is in place); a
    /// file that cannot go there is removed. Touches files only, so it may run on a
    /// helper thread; the failures are for reportBeside.
    QStringList moveBeside();
    void reportBeside(const QStringList& failures);
    /// Closes the connection on a helper thread while the window keeps drawing.
    void closeHandle();
    void dropBeside();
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

    Feedback& m_feedback;
    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_stagedTarget; // the catalogue a staged work copy replaces at close
    QString m_workCopy;     // the staged work copy
    FileFlush m_flush;
    QString m_publishError;
    QString m_besideError;
    QString m_keptCopy;
    std::vector<std::pair<QString, QString>> m_beside; // finished file → its place, with the catalogue
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_lastKeepAliveMs = 0;
    bool m_inBatch = false;
    std::vector<Pending> m_pending;
    qsizetype m_pendingBytes = 0;
    qsizetype m_pendingBlobBytes = 0; // pictures and animations among m_pendingBytes
    std::vector<std::pair<QString, sqlite3_stmt*>> m_cached;
};

/// True for SQLite result codes that say the catalogue file itself can no longer be
/// written: FULL, IOERR, CORRUPT, NOMEM, READONLY, CANTOPEN (extended codes included).
bool isUnwritableCode(int code);

/// Doubles every apostrophe, for a text placed between single quotes.
QString quoteSql(const QString& text);

} // namespace brevant
