#include "CatalogueDatabase.h"

#include "app/shell/Feedback.h"

#include <sqlite3.h>

namespace brevant {

CatalogueDatabase::CatalogueDatabase(Feedback& feedback) : m_feedback(feedback) {}

CatalogueDatabase::~CatalogueDatabase() { close(); }

void CatalogueDatabase::open(const QString& path) {
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw SqlError(msg);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, 2000);
}

void CatalogueDatabase::close() {
    if (!m_db) return;
    if (m_inBatch) commitBatch();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void CatalogueDatabase::throwIfError(int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

bool CatalogueDatabase::executeSQL(const QString& sql, SqlMode mode) {
    QString error;
    if (!m_db) {
        error = QStringLiteral("Database is not open");
    } else {
        char* msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc == SQLITE_OK) return true;
        error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(msg);
    }
    switch (mode) {
    case SqlMode::Quiet: break;
    case SqlMode::Logged: m_feedback.writeLog(error, false, false, true); break;
    case SqlMode::Shown: m_feedback.writeLog(error, false, true, true); break;
    case SqlMode::Fatal: m_feedback.writeLog(error, true, true, true); break;
    }
    return false;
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

QueryRows CatalogueDatabase::query(const QString& sql) {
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

void CatalogueDatabase::beginBatch() {
    if (!m_db || m_inBatch) return;
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) m_inBatch = true;
}

void CatalogueDatabase::commitBatch() {
    if (!m_db || !m_inBatch) return;
    m_inBatch = false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString quoteSql(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

} // namespace brevant
