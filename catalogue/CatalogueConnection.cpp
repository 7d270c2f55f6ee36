#include "CatalogueConnection.h"

#include "core/Feedback.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <sqlite3.h>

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

// SQLite calls the progress handler every kProgressSteps steps of a statement: about a
// microsecond apart, and about a MB of pictures apart when a VACUUM copies rows that
// hold them. The handler looks at the clock and keeps the window drawing (a gap the eye
// notices starts near 100 ms).
constexpr int kProgressSteps = 100;

// About what a statement kept for a replay occupies: its text, its blob and its bound
// values.
qsizetype keptBytes(const QString& sql, const QByteArray& blob, const BoundValues& values) {
    return sql.size() * 2 + blob.size() + values.bytes();
}

} // namespace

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

CatalogueConnection::CatalogueConnection(Feedback& feedback) : m_feedback(feedback), m_keepAlive(feedback) {}

CatalogueConnection::~CatalogueConnection() {
    try {
        CatalogueConnection::close();
    } catch (...) {
        // A destructor must not throw; close() reports its own problems.
        CatalogueConnection::discard();
    }
}

void CatalogueConnection::open(const QString& path) {
    CatalogueConnection::close();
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
    m_keepAlive.restart();
    sqlite3_progress_handler(m_db, kProgressSteps, &CatalogueConnection::onProgress, this);
}

int CatalogueConnection::onProgress(void* self) noexcept {
    static_cast<CatalogueConnection*>(self)->m_keepAlive.tick();
    return 0; // never interrupts: a statement stopped half-way would be a failed statement
}

void CatalogueConnection::applyRunSettings() {
    // The file is thrown away if the run dies, so it needs no crash safety of its own:
    // the journal stays in memory (a failing statement and ROLLBACK still undo their
    // work) and nothing waits for the disk until the file is put in place.
    sqlite3_exec(m_db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    // Reindexing sorts every key of the table inside one step of a statement, where the
    // window cannot be kept drawing; a second thread halves that wait on two cores.
    sqlite3_exec(m_db, "PRAGMA threads=2", nullptr, nullptr, nullptr);
}

void CatalogueConnection::close() {
    if (!m_db) return;
    if (m_inBatch) commitBatch();
    finalizeCached();
    closeHandle();
}

void CatalogueConnection::closeHandle() {
    // Closing gives back the run's page cache, some tens of MB freed page by page.
    // The progress handler, which calls the window, must not run on the helper.
    sqlite3* db = m_db;
    m_db = nullptr;
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    runKeepingAlive(m_feedback, [db] { sqlite3_close_v2(db); });
}

void CatalogueConnection::forgetPending() {
    m_pending.clear();
    m_pendingBytes = 0;
    m_pendingBlobBytes = 0;
}

void CatalogueConnection::discard() {
    if (!m_db) return;
    m_inBatch = false;
    forgetPending();
    finalizeCached();
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    closeHandle();
}

bool CatalogueConnection::vacuumInto(const QString& file, SqlMode mode) {
    if (m_inBatch) commitBatch();
    Pending p;
    p.sql = QStringLiteral("VACUUM INTO ?1");
    p.values.addText(file);
    p.bound = true;
    p.mode = mode;
    QString error;
    int code = 0;
    // The VACUUM writes a whole new catalogue of some GB. When much of what the run wrote
    // is still on its way to the disk, the system holds a writer back, and a single
    // write may then wait for half a second: a long statement.
    const bool ok = runTimed(p, &error, &code, StatementLength::Long);
    // The statement must be gone before the connection is closed.
    finalizeCached();
    if (ok) return true;
    QFile::remove(file);
    report(p, error, code);
    return false;
}

void CatalogueConnection::collectUpdatedRows(const char* table, std::vector<qint64>* rows) {
    m_collectedTable = table;
    m_collectedRows = rows;
    if (!m_db) return;
    if (!rows) {
        sqlite3_update_hook(m_db, nullptr, nullptr);
        return;
    }
    sqlite3_update_hook(
        m_db,
        [](void* self, int op, const char*, const char* changedTable, sqlite3_int64 rowid) {
            auto* c = static_cast<CatalogueConnection*>(self);
            if (op == SQLITE_UPDATE && c->m_collectedRows && std::strcmp(changedTable, c->m_collectedTable) == 0)
                c->m_collectedRows->push_back(rowid);
        },
        this);
}

void CatalogueConnection::finalizeCached() {
    for (auto& c : m_cached) sqlite3_finalize(c.second);
    m_cached.clear();
}

void CatalogueConnection::throwIfError(int rc, const char* what) {
    Q_UNUSED(what);
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (isUnwritableCode(rc)) throw CatalogueUnwritable(message);
    throw SqlError(message);
}

bool CatalogueConnection::runOne(const Pending& p, QString* error, int* code) {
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

void CatalogueConnection::report(const Pending& p, const QString& error, int code) {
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
        // The program ends inside writeLog; what the file keeps is closeBeforeHalt's to say.
        closeBeforeHalt();
        m_feedback.writeLog(QCoreApplication::translate("brevant::CatalogueDatabase",
                                                        "The catalogue could not be prepared (the database says: %1). "
                                                        "The program closes now. Start it again and run with \"Start New "
                                                        "Database\", or check that the catalogue's folder can be written.")
                                .arg(error),
                            true, true, true);
        break;
    }
}

void CatalogueConnection::runOnHelperThread(const std::function<void()>& work) {
    // Nothing else uses the connection meanwhile; the progress handler, which would call
    // the window from the helper thread, is off.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    struct RestoreHandler {
        CatalogueConnection* self;
        ~RestoreHandler() {
            if (self->m_db) sqlite3_progress_handler(self->m_db, kProgressSteps, &CatalogueConnection::onProgress, self);
        }
    } restore{this};
    runKeepingAlive(m_feedback, work);
}

bool CatalogueConnection::runTimed(const Pending& p, QString* error, int* code, StatementLength length) {
    if (length == StatementLength::Short || !m_db) return runOne(p, error, code);
    bool ok = false;
    runOnHelperThread([&] { ok = runOne(p, error, code); });
    return ok;
}

bool CatalogueConnection::execute(Pending p, StatementLength length) {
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

bool CatalogueConnection::executeSQL(const QString& sql, SqlMode mode, StatementLength length) {
    return execute(Pending{sql, QByteArray(), false, {}, false, mode, QString()}, length);
}

bool CatalogueConnection::executeBound(const QString& sql, const BoundValues& values, SqlMode mode) {
    return execute(Pending{sql, QByteArray(), false, values, true, mode, QString()});
}

bool CatalogueConnection::executeWithBlobLogged(const QString& sql, const QByteArray& blob,
                                              const QString& failureSuffix) {
    return execute(Pending{sql, blob, true, {}, false, SqlMode::Logged, failureSuffix});
}

void CatalogueConnection::executeWithBlob(const QString& sql, const QByteArray& blob) {
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    struct Finalize { sqlite3_stmt* s; ~Finalize() { sqlite3_finalize(s); } } fin{st};
    // The blob outlives the statement, which is finalized before this returns: SQLite
    // need not copy a picture of some hundred KB first.
    if (sqlite3_bind_parameter_count(st) >= 1)
        throwIfError(sqlite3_bind_blob64(st, 1, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_STATIC), "bind");
    throwIfError(sqlite3_step(st), "step");
}

QueryRows CatalogueConnection::query(const QString& sql, StatementLength length) {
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

bool CatalogueConnection::exists(const QString& sql) {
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

sqlite3_stmt* CatalogueConnection::cachedStatement(const QString& sql) {
    if (!m_db) throw SqlError(QStringLiteral("Database is not open"));
    for (const auto& c : m_cached)
        if (c.first == sql) return c.second;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    throwIfError(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr), "prepare");
    m_cached.emplace_back(sql, st);
    return st;
}

void CatalogueConnection::bindValues(sqlite3_stmt* st, const BoundValues& values) {
    // The values outlive the step: the statement is reset and its bindings cleared before
    // they go, so the texts need no copy of the database's own.
    throwIfError(bindBoundValues(st, values), "bind");
}

bool CatalogueConnection::existsWith(const QString& sql, const BoundValues& params) {
    sqlite3_stmt* st = cachedStatement(sql);
    struct Reset { sqlite3_stmt* s; ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); } } reset{st};
    bindValues(st, params);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    throwIfError(rc, "step");
    return false;
}

bool CatalogueConnection::beginTransaction() {
    return sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CatalogueConnection::beginBatch() {
    if (!m_db || m_inBatch) return;
    forgetPending();
    if (beginTransaction()) m_inBatch = true;
}

void CatalogueConnection::recordInBatch(Pending p) {
    // The statement text is shared by every row of a prepared statement; count it once.
    m_pendingBytes += keptBytes(p.bound ? QString() : p.sql, p.blob, p.values);
    m_pendingBlobBytes += p.blob.size();
    m_pending.push_back(std::move(p));
    if (int(m_pending.size()) < kBatchStatements && m_pendingBytes < kBatchBytes && m_pendingBlobBytes < kBatchBlobBytes)
        return;
    if (commitTransaction()) {
        const bool pictures = m_pendingBlobBytes >= kBatchBlobBytes;
        forgetPending();
        // Pictures fill the page cache with pages that are never read again; let them
        // go, so that memory stays the same however many pictures a run stores.
        if (pictures) sqlite3_db_release_memory(m_db);
    } else {
        replayPending();
    }
    resumeBatch();
}

void CatalogueConnection::resumeBatch() {
    if (m_inBatch && m_db && sqlite3_get_autocommit(m_db) && !beginTransaction()) m_inBatch = false;
}

void CatalogueConnection::replayPending() {
    ++m_replays;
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

void CatalogueConnection::commitBatch() {
    if (!m_db || !m_inBatch) return;
    m_inBatch = false;
    if (sqlite3_get_autocommit(m_db)) {
        m_pending.clear();
        return;
    }
    if (commitTransaction()) {
        forgetPending();
        return;
    }
    replayPending();
}

bool CatalogueConnection::commitTransaction() {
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
