#include "CatalogueDatabase.h"

#include "core/Feedback.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace brevant {

namespace {

// A batch is committed after this many statements or when what it keeps for a replay
// reaches this many bytes, whichever comes first: large enough that commits cost
// little (each one writes the touched pages of all the table's indexes again), small
// enough that a replay after a lost transaction holds only a few pictures in memory.
constexpr int kBatchStatements = 5000;
constexpr qsizetype kBatchBytes = 1024 * 1024 * 1024;
// Pictures are committed sooner: each commit also lets their pages leave the cache.
constexpr qsizetype kBatchBlobBytes = 4 * 1024 * 1024;

// The window gets a chance to repaint this often during long statements and copies
// (a gap the eye notices starts near 100 ms); SQLite looks at the clock every
// kProgressSteps steps of a statement: about a microsecond apart, and about a MB of
// pictures apart when a VACUUM copies rows that hold them.
constexpr qint64 kKeepAliveMs = 30;
constexpr int kProgressSteps = 100;
// Pages a step of the seed copy moves: 1,024 pages of 4 KB each, a few ms of disk.
constexpr int kCopyPagesPerStep = 1024;

// The clock the handler reads so often: a few ms coarse, and far cheaper to read than
// the precise one.
qint64 coarseMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// About what a statement kept for a replay occupies: its text, its blob and its bound
// values.
qsizetype keptBytes(const QString& sql, const QByteArray& blob, const BoundValues& values) {
    return sql.size() * 2 + blob.size() + values.bytes();
}

// Work files carry this in their names; the next run removes any it finds.
const QLatin1String kPartial(".partial");

QString workCopyOf(const QString& path) {
    const QFileInfo fi(path);
    return workFolderOf(fi.absolutePath()) + QLatin1Char('/') + fi.fileName() + kPartial;
}

QString lockFileOf(const QString& path) {
    const QFileInfo fi(path);
    return workFolderOf(fi.absolutePath()) + QLatin1Char('/') + fi.fileName() + QStringLiteral(".lock");
}

void removeWithSideFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// 0, or the errno of a failed flush (with `flush` in place of fsync when set). A path
// that cannot be opened is left to what follows, which tells why.
int syncPath(const QString& path, bool directory, const CatalogueDatabase::FileFlush& flush = {}) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return 0;
    const int error = flush ? flush(fd) : (::fsync(fd) == 0 ? 0 : errno);
    ::close(fd);
    return error;
}

} // namespace

QString workFolderOf(const QString& folder) {
    const QFileInfo fi(QDir(folder).absolutePath());
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".work");
}

bool isUnwritableCode(int code) {
    switch (code & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: return true;
    default: return false;
    }
}

CatalogueDatabase::CatalogueDatabase(Feedback& feedback) : m_feedback(feedback) {}

CatalogueDatabase::~CatalogueDatabase() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; close() reports its own problems. A copy the disk
        // did not take whole is not left behind.
        discard();
    }
    releaseLock();
}

void CatalogueDatabase::lockForRun(const QString& path) {
    if (m_lock) return;
    const QString folder = workFolderOf(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockFileOf(path));
    // Never stale by age: a run may take hours. A lock whose process is gone (killed)
    // is stale and taken over.
    lock->setStaleLockTime(0);
    // The folder of an earlier run may be removed between mkpath and the lock: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QDir().mkpath(folder);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            return;
        }
        if (lock->error() == QLockFile::LockFailedError) break;
    }
    if (lock->error() == QLockFile::LockFailedError)
        throw CatalogueBusy(QStringLiteral("Another run is writing the catalogue in \"%1\". This run was not started; "
                                           "try again when the other one has finished.")
                                .arg(QFileInfo(path).absolutePath()));
    throw CatalogueUnwritable(QStringLiteral("cannot create the lock file \"%1\"").arg(lockFileOf(path)));
}

void CatalogueDatabase::releaseLock() {
    if (!m_lock) return;
    const QString folder = QFileInfo(m_lock->fileName()).absolutePath();
    m_lock->unlock();
    m_lock.reset();
    // Only an empty folder goes: a copy kept after a failed publish stays.
    QDir().rmdir(folder);
}

void CatalogueDatabase::removeStaleWorkFiles(const QString& path) {
    const QFileInfo target(path);
    QStringList stale;
    // Work files of a run that was killed: in the work folder, and where earlier
    // releases kept the work copy, beside the catalogue.
    struct Place {
        QString folder;
        QString prefix;
    };
    const Place places[] = {{workFolderOf(target.absolutePath()), QString()},
                            {target.absolutePath(), target.fileName() + kPartial}};
    for (const Place& place : places) {
        const QDir dir(place.folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!name.contains(kPartial) || !name.startsWith(place.prefix)) continue;
            if (QFile::remove(dir.filePath(name))) stale << dir.filePath(name);
        }
    }
    if (!stale.isEmpty())
        m_feedback.logLine(QStringLiteral("Removed the unfinished work files of an earlier run that was stopped: %1")
                               .arg(stale.join(QStringLiteral(", "))));
}

void CatalogueDatabase::open(const QString& path) {
    closeConnection();
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw SqlError(msg);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, 2000);
    // A reindex or the final VACUUM is one statement of seconds on a large catalogue;
    // the handler runs every kProgressSteps steps of it and costs next to nothing.
    m_lastKeepAliveMs = coarseMilliseconds();
    sqlite3_progress_handler(m_db, kProgressSteps, &CatalogueDatabase::onProgress, this);
}

int CatalogueDatabase::onProgress(void* self) noexcept {
    static_cast<CatalogueDatabase*>(self)->keepAliveIfDue();
    return 0; // never interrupts: a statement stopped half-way would be a failed statement
}

void CatalogueDatabase::keepAliveIfDue() {
    const qint64 now = coarseMilliseconds();
    if (now - m_lastKeepAliveMs >= kKeepAliveMs) {
        m_lastKeepAliveMs = now;
        m_feedback.keepAlive();
    }
}

void CatalogueDatabase::openStaged(const QString& path, const QString& seedFile) {
    closeConnection();
    const QFileInfo target(path);
    // The catalogue is replaced by a rename, which the file's own permissions would
    // not stop: honour them here, with the messages SQLite itself gives.
    if (target.exists() && !target.isFile()) throw SqlError(QStringLiteral("unable to open database file"));
    // A file marked read-only counts as such also for the super-user, whom the mode
    // bits do not stop.
    const bool markedReadOnly =
        !(target.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    if (target.exists() && (!target.isWritable() || markedReadOnly))
        throw CatalogueReadOnly(QStringLiteral("attempt to write a readonly database"));

    lockForRun(path);
    const QString work = workCopyOf(path);
    // A work copy left by a run that was killed is of no use: start afresh. Only the
    // holder of the lock may do this; another run's copy is never touched.
    removeStaleWorkFiles(path);
    seedStagedCopy(path, seedFile);
    open(work);
    m_stagedTarget = path;
    m_workCopy = work;
    m_publishError.clear();
    m_besideError.clear();
    m_keptCopy.clear();
    applyRunSettings();
}

void CatalogueDatabase::seedStagedCopy(const QString& path, const QString& seedFile) {
    const QString work = workCopyOf(path);
    if (!seedFile.isEmpty() && QFileInfo(seedFile).isFile()) {
        // A new catalogue is a byte copy of the template; a failing copy leaves the
        // work copy empty, as a missing template would.
        QFile source(seedFile);
        if (source.copy(work)) {
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            // A template that is there but cannot be copied (a full disk) is no empty
            // catalogue: the run ends.
            QFile::remove(work);
            throw CatalogueUnwritable(QStringLiteral("cannot copy \"%1\": %2").arg(seedFile, source.errorString()));
        }
        return;
    }
    if (!QFileInfo(path).isFile()) return;

    // Copy the existing catalogue through SQLite itself: the copy is consistent even
    // when another program is writing it, and a lock held too long becomes an error.
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto fail = [&](sqlite3* where, int rc) {
        QString msg = where ? QString::fromUtf8(sqlite3_errmsg(where)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) msg = QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(src);
        sqlite3_close(dst);
        removeWithSideFiles(work);
        // A copy that does not fit is a full disk; other errors come from the catalogue.
        if (where == dst && isUnwritableCode(rc)) throw CatalogueUnwritable(msg);
        throw SqlError(msg);
    };
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) fail(src, rc);
    sqlite3_busy_timeout(src, 2000);
    rc = sqlite3_open_v2(work.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) fail(dst, rc);
    // The copy is thrown away if anything goes wrong, and it is flushed to the disk
    // before it replaces the catalogue: no step of it needs a journal or a flush of its own.
    sqlite3_exec(dst, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(dst, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) fail(dst, sqlite3_errcode(dst));
    int waited = 0;
    for (;;) {
        // In steps of a few MB, so the window keeps drawing while a catalogue of some GB
        // is copied. Should anything write the catalogue in between, the copy starts
        // over by itself and still ends as one consistent state of it.
        rc = sqlite3_backup_step(backup, kCopyPagesPerStep);
        keepAliveIfDue();
        if (rc == SQLITE_OK) continue;
        if (rc == SQLITE_DONE) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 2000) {
            QThread::msleep(50);
            waited += 50;
            continue;
        }
        sqlite3_backup_finish(backup);
        fail(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? nullptr : src, rc);
    }
    rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK) fail(dst, rc);
    sqlite3_close(src);
    sqlite3_close(dst);
}

void CatalogueDatabase::applyRunSettings() {
    // The work copy is thrown away if the run dies, so it needs no crash safety of its
    // own: the journal stays in memory (a failing statement and ROLLBACK still undo
    // their work) and nothing waits for the disk until the copy is put in place.
    sqlite3_exec(m_db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    // Reindexing sorts every key of the table inside one step of a statement, where the
    // window cannot be kept drawing; a second thread halves that wait on two cores.
    sqlite3_exec(m_db, "PRAGMA threads=2", nullptr, nullptr, nullptr);
}

void CatalogueDatabase::close() {
    closeConnection();
    releaseLock();
}

void CatalogueDatabase::closeConnection() {
    if (!m_db) return;
    if (m_inBatch) commitBatch();
    finalizeCached();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (!m_stagedTarget.isEmpty()) publishStaged();
}

void CatalogueDatabase::discard() {
    if (m_db) {
        m_inBatch = false;
        m_pending.clear();
        m_pendingBytes = 0;
        m_pendingBlobBytes = 0;
        finalizeCached();
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (!m_stagedTarget.isEmpty()) {
        // The space the copy took is given back at once (a full disk).
        removeWithSideFiles(m_workCopy);
        m_path = m_stagedTarget;
        m_stagedTarget.clear();
    }
    dropBeside();
    releaseLock();
}

void CatalogueDatabase::placeWithCatalogue(const QString& finishedFile, const QString& target) {
    m_beside.emplace_back(finishedFile, target);
}

void CatalogueDatabase::dropBeside() {
    for (const auto& [file, target] : m_beside) QFile::remove(file);
    m_beside.clear();
}

void CatalogueDatabase::placeBeside() {
    QStringList failures;
    QString folder;
    for (const auto& [file, target] : m_beside) {
        if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0) {
            folder = QFileInfo(target).absolutePath();
            continue;
        }
        failures << QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(file);
    }
    m_beside.clear();
    if (!folder.isEmpty()) syncPath(folder, true);
    if (failures.isEmpty()) return;
    m_besideError = failures.join(QStringLiteral("; "));
    try {
        m_feedback.writeLog(m_besideError + QStringLiteral("; the new catalogue is in place, the earlier file stays "
                                                           "beside it"),
                            false, false, true);
    } catch (const UserError&) {
        // The caller reports it in any case.
    }
}

void CatalogueDatabase::publishStaged() {
    const QString target = m_stagedTarget;
    const QString work = m_workCopy;
    // The copy must be on disk before it replaces the old file, and the rename must be
    // on disk before anyone relies on it.
    // Flushing a file of some hundred MB takes long enough to be seen.
    int flushError = 0;
    runKeepingAlive(m_feedback, [&] { flushError = syncPath(work, false, m_flush); });
    // The writes of the run were not waited for, so a share or a stick that filled up, or
    // a failing disk, shows only here: the copy on the disk may be cut, and must not take
    // the old catalogue's place. A file system that cannot flush at all says so with
    // EINVAL; its copy is as complete as it gets.
    if (flushError != 0 && flushError != EINVAL && flushError != ENOTSUP)
        throw CatalogueUnwritable(QString::fromLocal8Bit(std::strerror(flushError)));
    m_stagedTarget.clear();
    m_path = target;
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) == 0) {
        syncPath(QFileInfo(target).absolutePath(), true);
        placeBeside();
        return;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    // Files meant for the new catalogue do not go beside the old one.
    dropBeside();
    // The finished copy is kept under a name of its own, which the next run leaves
    // alone, so the user can still put it in place by hand.
    const QFileInfo fi(target);
    const QString kept = QFileInfo(work).absolutePath() + QLatin1Char('/') + fi.completeBaseName() +
                         QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd_HHmmss.")) + fi.suffix();
    m_keptCopy = std::rename(QFile::encodeName(work).constData(), QFile::encodeName(kept).constData()) == 0 ? kept : work;
    m_publishError = QStringLiteral("Cannot replace %1: %2").arg(target, reason);
    try {
        m_feedback.writeLog(m_publishError + QStringLiteral("; the new catalogue was kept as ") + m_keptCopy, false,
                            false, true);
    } catch (const UserError&) {
        // The caller reports the failed publish in any case.
    }
}

bool CatalogueDatabase::vacuumWorkCopy(SqlMode mode) {
    if (!isWorkCopy()) throw SqlError(QStringLiteral("Database is not open"));
    if (m_inBatch) commitBatch();
    // The name holds ".partial": a run killed during the VACUUM leaves a file the next
    // run removes with the other work files.
    const QString vacuumed = m_workCopy + QStringLiteral(".vacuum");
    QFile::remove(vacuumed);
    Pending p;
    p.sql = QStringLiteral("VACUUM INTO ?1");
    p.values.addText(vacuumed);
    p.bound = true;
    p.mode = mode;
    QString error;
    int code = 0;
    // The VACUUM writes a whole new catalogue of some GB. When much of what the run wrote
    // is still on its way to the disk, the system holds a writer back, and a single
    // write may then wait for half a second: a long statement.
    const bool ok = runTimed(p, &error, &code, StatementLength::Long);
    // The statement must be gone before the connection is closed below.
    finalizeCached();
    if (!ok) {
        QFile::remove(vacuumed);
        report(p, error, code);
        return false;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // The old copy is moved aside rather than replaced: the file system frees its blocks
    // when it goes, which takes a while for some GB, and the window keeps drawing then.
    const QString old = m_workCopy + QStringLiteral(".old");
    const QByteArray workName = QFile::encodeName(m_workCopy);
    if (std::rename(workName.constData(), QFile::encodeName(old).constData()) != 0 ||
        std::rename(QFile::encodeName(vacuumed).constData(), workName.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(vacuumed);
        // The copy as it was before the VACUUM, for the failure's clean-up to remove.
        if (!QFileInfo::exists(m_workCopy)) std::rename(QFile::encodeName(old).constData(), workName.constData());
        throw CatalogueUnwritable(QStringLiteral("Cannot replace %1: %2").arg(m_workCopy, reason));
    }
    runKeepingAlive(m_feedback, [&old] { QFile::remove(old); });
    // open() keeps the copy's place as a work copy: only publishing or discarding ends it.
    open(m_workCopy);
    applyRunSettings();
    return true;
}

void CatalogueDatabase::finalizeCached() {
    for (auto& c : m_cached) sqlite3_finalize(c.second);
    m_cached.clear();
}

void CatalogueDatabase::throwIfError(int rc, const char* what) {
    Q_UNUSED(what);
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (isUnwritableCode(rc)) throw CatalogueUnwritable(message);
    throw SqlError(message);
}

bool CatalogueDatabase::runOne(const Pending& p, QString* error, int* code) {
    *code = SQLITE_ERROR;
    if (!m_db) {
        *error = QStringLiteral("Database is not open");
        return false;
    }
    if (p.bound) {
        try {
            sqlite3_stmt* st = cachedStatement(p.sql);
            struct Reset { sqlite3_stmt* s; ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); } } reset{st};
            bindValues(st, p.values);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
            *code = rc;
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        } catch (const CatalogueUnwritable& e) {
            *code = SQLITE_IOERR;
            *error = e.message();
            return false;
        } catch (const SqlError& e) {
            *error = e.message();
            return false;
        }
    }
    if (!p.hasBlob) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(m_db, p.sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc == SQLITE_OK) return true;
        *code = rc;
        *error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(msg);
        return false;
    }
    try {
        executeWithBlob(p.sql, p.blob);
        return true;
    } catch (const CatalogueUnwritable& e) {
        *code = SQLITE_IOERR;
        *error = e.message();
        return false;
    } catch (const SqlError& e) {
        *error = e.message();
        return false;
    }
}

void CatalogueDatabase::report(const Pending& p, const QString& error, int code) {
    // Whatever the statement's mode: a catalogue that can no longer be written is no
    // per-model problem, and going on would only publish a cut catalogue.
    if (isUnwritableCode(code)) throw CatalogueUnwritable(error);
    if (p.hasBlob) {
        m_feedback.writeLog(error + p.failureSuffix, false, false, true);
        return;
    }
    switch (p.mode) {
    case SqlMode::Quiet: break;
    case SqlMode::Logged: m_feedback.writeLog(error, false, false, true); break;
    // A box shows the database's words inside a sentence of the user's language (the run
    // log, which keeps English, does not get these).
    case SqlMode::Shown:
        m_feedback.writeLog(QCoreApplication::translate("brevant::CatalogueDatabase",
                                                        "A change to the catalogue failed (the database says: %1). The "
                                                        "run goes on without it; look at the catalogue when it has ended.")
                                .arg(error),
                            false, true, true);
        break;
    case SqlMode::Fatal:
        // The program ends inside writeLog. A work copy is removed first: the run did not
        // finish, and the catalogue stays as it was. A file opened in place keeps every
        // statement that succeeded, as it would without grouping.
        if (!m_stagedTarget.isEmpty()) discard();
        else close();
        m_feedback.writeLog(QCoreApplication::translate("brevant::CatalogueDatabase",
                                                        "The catalogue could not be prepared (the database says: %1). "
                                                        "The program closes now. Start it again and run with \"Start New "
                                                        "Database\", or check that the catalogue's folder can be written.")
                                .arg(error),
                            true, true, true);
        break;
    }
}

void CatalogueDatabase::runOnHelperThread(const std::function<void()>& work) {
    // Nothing else uses the connection meanwhile; the progress handler, which would call
    // the window from the helper thread, is off.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    struct RestoreHandler {
        CatalogueDatabase* self;
        ~RestoreHandler() {
            if (self->m_db) sqlite3_progress_handler(self->m_db, kProgressSteps, &CatalogueDatabase::onProgress, self);
        }
    } restore{this};
    runKeepingAlive(m_feedback, work);
}

bool CatalogueDatabase::runTimed(const Pending& p, QString* error, int* code, StatementLength length) {
    if (length == StatementLength::Short || !m_db) return runOne(p, error, code);
    bool ok = false;
    runOnHelperThread([&] { ok = runOne(p, error, code); });
    return ok;
}

bool CatalogueDatabase::execute(Pending p, StatementLength length) {
    QString error;
    int code = 0;
    if (runTimed(p, &error, &code, length)) {
        if (m_inBatch) recordInBatch(std::move(p));
        return true;
    }
    if (isUnwritableCode(code)) throw CatalogueUnwritable(error);
    if (m_inBatch && m_db && sqlite3_get_autocommit(m_db)) {
        // The database gave up the whole transaction with this statement: run the
        // transaction's statements again and then this one, each on its own.
        replayPending();
        const bool ok = runOne(p, &error, &code);
        resumeBatch();
        if (ok) return true;
    }
    report(p, error, code);
    return false;
}

bool CatalogueDatabase::executeSQL(const QString& sql, SqlMode mode, StatementLength length) {
    return execute(Pending{sql, QByteArray(), false, {}, false, mode, QString()}, length);
}

bool CatalogueDatabase::executeBound(const QString& sql, const BoundValues& values, SqlMode mode) {
    return execute(Pending{sql, QByteArray(), false, values, true, mode, QString()});
}

bool CatalogueDatabase::executeWithBlobLogged(const QString& sql, const QByteArray& blob,
                                              const QString& failureSuffix) {
    return execute(Pending{sql, blob, true, {}, false, SqlMode::Logged, failureSuffix});
}

void CatalogueDatabase::executeWithBlob(const QString& sql, const QByteArray& blob) {
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    struct Finalize { sqlite3_stmt* s; ~Finalize() { sqlite3_finalize(s); } } fin{st};
    if (sqlite3_bind_parameter_count(st) >= 1)
        throwIfError(sqlite3_bind_blob64(st, 1, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT), "bind");
    throwIfError(sqlite3_step(st), "step");
}

QueryRows CatalogueDatabase::query(const QString& sql, StatementLength length) {
    if (length == StatementLength::Long && m_db) {
        QueryRows out;
        runOnHelperThread([&] { out = query(sql, StatementLength::Short); });
        return out;
    }
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    struct Finalize { sqlite3_stmt* s; ~Finalize() { sqlite3_finalize(s); } } fin{st};
    QueryRows out;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) out.columns << QString::fromUtf8(sqlite3_column_name(st, i));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throwIfError(rc, "step");
        std::vector<QVariant> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                   sqlite3_column_bytes(st, i)));
                break;
            case SQLITE_BLOB:
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                            sqlite3_column_bytes(st, i)));
                break;
            default: row.emplace_back(); break;
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

bool CatalogueDatabase::exists(const QString& sql) {
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    struct Finalize { sqlite3_stmt* s; ~Finalize() { sqlite3_finalize(s); } } fin{st};
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    throwIfError(rc, "step");
    return false;
}

sqlite3_stmt* CatalogueDatabase::cachedStatement(const QString& sql) {
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    for (const auto& c : m_cached)
        if (c.first == sql) return c.second;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    m_cached.emplace_back(sql, st);
    return st;
}

void CatalogueDatabase::bindValues(sqlite3_stmt* st, const BoundValues& values) {
    // The values outlive the step: the statement is reset and its bindings cleared before
    // they go, so the texts need no copy of the database's own.
    throwIfError(bindBoundValues(st, values), "bind");
}

bool CatalogueDatabase::existsWith(const QString& sql, const BoundValues& params) {
    sqlite3_stmt* st = cachedStatement(sql);
    struct Reset { sqlite3_stmt* s; ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); } } reset{st};
    bindValues(st, params);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    throwIfError(rc, "step");
    return false;
}

bool CatalogueDatabase::beginTransaction() {
    return sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CatalogueDatabase::beginBatch() {
    if (!m_db || m_inBatch) return;
    m_pending.clear();
    m_pendingBytes = 0;
    m_pendingBlobBytes = 0;
    if (beginTransaction()) m_inBatch = true;
}

void CatalogueDatabase::recordInBatch(Pending p) {
    // The statement text is shared by every row of a prepared statement; count it once.
    m_pendingBytes += keptBytes(p.bound ? QString() : p.sql, p.blob, p.values);
    m_pendingBlobBytes += p.blob.size();
    m_pending.push_back(std::move(p));
    if (int(m_pending.size()) < kBatchStatements && m_pendingBytes < kBatchBytes && m_pendingBlobBytes < kBatchBlobBytes)
        return;
    if (commitTransaction()) {
        const bool pictures = m_pendingBlobBytes >= kBatchBlobBytes;
        m_pending.clear();
        m_pendingBytes = 0;
        m_pendingBlobBytes = 0;
        // Pictures fill the page cache with pages that are never read again; let them
        // go, so that memory stays the same however many pictures a run stores.
        if (pictures) sqlite3_db_release_memory(m_db);
    } else {
        replayPending();
    }
    resumeBatch();
}

void CatalogueDatabase::resumeBatch() {
    if (m_inBatch && m_db && sqlite3_get_autocommit(m_db) && !beginTransaction()) m_inBatch = false;
}

void CatalogueDatabase::replayPending() {
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    std::vector<Pending> pending;
    pending.swap(m_pending);
    m_pendingBytes = 0;
    m_pendingBlobBytes = 0;
    // Each statement on its own now, as without grouping: one that fails this time
    // is reported with its own message.
    for (const Pending& p : pending) {
        QString error;
        int code = 0;
        if (!runOne(p, &error, &code)) report(p, error, code);
        if (!m_db) return; // a fatal statement closed the catalogue
    }
}

void CatalogueDatabase::commitBatch() {
    if (!m_db || !m_inBatch) return;
    m_inBatch = false;
    if (sqlite3_get_autocommit(m_db)) {
        m_pending.clear();
        return;
    }
    if (commitTransaction()) {
        m_pending.clear();
        m_pendingBytes = 0;
        m_pendingBlobBytes = 0;
        return;
    }
    replayPending();
}

bool CatalogueDatabase::commitTransaction() {
    // A commit writes every page the batch changed: one step of a tenth of a second and
    // more, in which the progress handler gets no turn.
    int rc = SQLITE_OK;
    runOnHelperThread([&] { rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); });
    if (rc == SQLITE_OK) return true;
    // Most pages reach the file only now.
    if (isUnwritableCode(rc)) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_inBatch = false;
        m_pending.clear();
        throw CatalogueUnwritable(message);
    }
    return false;
}

QString quoteSql(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

} // namespace brevant
