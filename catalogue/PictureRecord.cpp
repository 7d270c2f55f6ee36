#include "PictureRecord.h"

#include "CatalogueReader.h"
#include "core/Feedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <xxhash.h>

namespace brevant {

namespace {

// Raised when the record's tables change: an older record is then not read.
constexpr qint64 kRecordFormat = 1;

// The key leads with the row: a look-up by file, which names no row, can then only go
// through stored_by_file (a key that led with the column would be taken for a scan of
// every row of that column).
const char* const kSchema =
    "CREATE TABLE catalogue (format INTEGER NOT NULL, size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, "
    "inode INTEGER NOT NULL, preparation TEXT NOT NULL);"
    "CREATE TABLE stored (column_kind INTEGER NOT NULL, row INTEGER NOT NULL, path TEXT NOT NULL, "
    "size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, length INTEGER NOT NULL, hash INTEGER NOT NULL, "
    "PRIMARY KEY (row, column_kind)) WITHOUT ROWID;"
    "CREATE INDEX stored_by_file ON stored (column_kind, path, size, modified_ns);";

QString errorOf(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

void bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

FileStamp fileStampOf(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

QString pictureRecordOf(const QString& outputFolder) {
    const QFileInfo fi(QDir(outputFolder).absolutePath());
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".pictures");
}

quint64 storedBytesHash(const QByteArray& bytes) {
    return quint64(XXH3_64bits(bytes.constData(), size_t(bytes.size())));
}

// ---------------------------------------------------------------- reading

PictureRecordReader::~PictureRecordReader() { close(); }

void PictureRecordReader::close() {
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(m_find);
    m_find = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
    m_preparation.clear();
}

bool PictureRecordReader::open(const QString& path, const QString& catalogue, QString* reason) {
    close();
    reason->clear();
    if (!QFileInfo::exists(path)) return false;
    const auto refuse = [&](const QString& why) {
        *reason = why;
        close();
        return false;
    };
    const auto damaged = [&] {
        return refuse(QStringLiteral("the record \"%1\" cannot be read (%2)").arg(path, errorOf(m_db)));
    };
    if (sqlite3_open_v2(CatalogueReader::readOnlyUri(path).constData(), &m_db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return damaged();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT format, size, modified_ns, inode, preparation FROM catalogue", -1, &st,
                           nullptr) != SQLITE_OK)
        return damaged();
    struct Finalize { sqlite3_stmt* s; ~Finalize() { sqlite3_finalize(s); } } finalize{st};
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int64(st, 0) != kRecordFormat)
        return refuse(QStringLiteral("the record \"%1\" is not one this program reads").arg(path));
    FileStamp described;
    described.size = sqlite3_column_int64(st, 1);
    described.modifiedNs = sqlite3_column_int64(st, 2);
    described.inode = quint64(sqlite3_column_int64(st, 3));
    m_preparation = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
    // A second line would make the first one no more true than the other.
    if (sqlite3_step(st) != SQLITE_DONE) return damaged();
    if (described != fileStampOf(catalogue))
        return refuse(QStringLiteral("the record \"%1\" describes another catalogue than \"%2\"").arg(path, catalogue));
    if (sqlite3_prepare_v2(m_db,
                           "SELECT row, length, hash FROM stored WHERE column_kind = ?1 AND path = ?2 AND size = ?3 "
                           "AND modified_ns = ?4 LIMIT 1",
                           -1, &m_find, nullptr) != SQLITE_OK)
        return damaged();
    // One read transaction for all the look-ups of a run: the file is locked once, not
    // once per model.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    return true;
}

std::optional<RecordedBytes> PictureRecordReader::find(StoredColumn column, const QString& file,
                                                       const FileStamp& stamp) {
    if (!m_find || !stamp.exists()) return std::nullopt;
    struct Reset { sqlite3_stmt* s; ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); } } reset{m_find};
    sqlite3_bind_int(m_find, 1, int(column));
    bindText(m_find, 2, file);
    sqlite3_bind_int64(m_find, 3, stamp.size);
    sqlite3_bind_int64(m_find, 4, stamp.modifiedNs);
    // A record that fails half-way (a damaged page) knows nothing more: the file is
    // then prepared afresh.
    if (sqlite3_step(m_find) != SQLITE_ROW) return std::nullopt;
    return RecordedBytes{sqlite3_column_int64(m_find, 0), sqlite3_column_int64(m_find, 1),
                         quint64(sqlite3_column_int64(m_find, 2))};
}

// ---------------------------------------------------------------- writing

PictureRecordWriter::PictureRecordWriter(Feedback& feedback, QString workFile, QString target, QString preparation)
    : m_feedback(feedback), m_workFile(std::move(workFile)), m_target(std::move(target)),
      m_preparation(std::move(preparation)) {}

PictureRecordWriter::~PictureRecordWriter() { discard(); }

bool PictureRecordWriter::run(const char* sql) {
    if (!m_db) return false;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    giveUp(errorOf(m_db));
    return false;
}

bool PictureRecordWriter::start() {
    QFile::remove(m_workFile);
    if (sqlite3_open_v2(m_workFile.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        giveUp(errorOf(m_db));
        return false;
    }
    // The file is thrown away unless the run finishes, and flushed before it is put in
    // place: it needs no journal. A small cache keeps memory the same however many
    // pictures the run stores.
    if (!run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-2048") || !run(kSchema)) return false;
    if (sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO stored VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &m_add,
                           nullptr) != SQLITE_OK) {
        giveUp(errorOf(m_db));
        return false;
    }
    return true;
}

void PictureRecordWriter::carryOver(const QString& oldPath, bool pictures) {
    if (!m_db || !sqlite3_get_autocommit(m_db)) return;
    sqlite3_stmt* attach = nullptr;
    if (sqlite3_prepare_v2(m_db, "ATTACH ?1 AS old", -1, &attach, nullptr) != SQLITE_OK) {
        giveUp(errorOf(m_db));
        return;
    }
    const QByteArray uri = CatalogueReader::readOnlyUri(oldPath);
    sqlite3_bind_text(attach, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    // An old record that cannot be read after all (a damaged page) only costs its rows'
    // reuse next time: the statement takes all of its rows or none.
    if (rc != SQLITE_DONE) return;
    sqlite3_exec(m_db,
                 pictures ? "INSERT INTO stored SELECT * FROM old.stored"
                          : "INSERT INTO stored SELECT * FROM old.stored WHERE column_kind = 2",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "DETACH old", nullptr, nullptr, nullptr);
}

void PictureRecordWriter::add(StoredColumn column, const std::vector<qint64>& rows, const QString& file,
                              const FileStamp& stamp, qint64 length, quint64 hash) {
    if (!m_db || !stamp.exists()) return;
    // One transaction for the whole run: its pages reach the file as the cache fills.
    if (sqlite3_get_autocommit(m_db) && !run("BEGIN")) return;
    for (const qint64 row : rows) {
        struct Reset { sqlite3_stmt* s; ~Reset() { sqlite3_reset(s); } } reset{m_add};
        sqlite3_bind_int(m_add, 1, int(column));
        sqlite3_bind_int64(m_add, 2, row);
        bindText(m_add, 3, file);
        sqlite3_bind_int64(m_add, 4, stamp.size);
        sqlite3_bind_int64(m_add, 5, stamp.modifiedNs);
        sqlite3_bind_int64(m_add, 6, length);
        sqlite3_bind_int64(m_add, 7, qint64(hash));
        if (sqlite3_step(m_add) != SQLITE_DONE) {
            giveUp(errorOf(m_db));
            return;
        }
    }
}

void PictureRecordWriter::giveUp(const QString& why) {
    if (!m_givenUp.isEmpty()) return;
    m_givenUp = why.isEmpty() ? QStringLiteral("unknown error") : why;
    closeFile();
    QFile::remove(m_workFile);
}

void PictureRecordWriter::closeFile() {
    sqlite3_finalize(m_add);
    m_add = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

void PictureRecordWriter::publishWith(const QString& catalogue) {
    // Whatever happens here, the old record no longer describes the catalogue in place.
    const auto fail = [&](const QString& why) {
        giveUp(why);
        QFile::remove(m_target);
        try {
            m_feedback.logLine(QStringLiteral("The record of where the stored pictures came from was not kept (%1): "
                                              "the next run prepares every picture afresh")
                                   .arg(m_givenUp));
        } catch (const UserError&) {
            // The catalogue is in place; a run log that takes no more lines changes nothing.
        }
    };
    if (!m_givenUp.isEmpty() || !m_db) return fail(m_givenUp);
    const FileStamp stamp = fileStampOf(catalogue);
    if (!stamp.exists()) return fail(QStringLiteral("the catalogue \"%1\" cannot be looked at").arg(catalogue));
    // The record's last pages, its flush and its rename are waits for the disk, which
    // keep the window drawn; the file is this thread's alone meanwhile.
    QString error;
    runKeepingAlive(m_feedback, [&] { error = finish(stamp); });
    if (!error.isEmpty()) fail(error);
}

QString PictureRecordWriter::finish(const FileStamp& catalogue) {
    if (sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return errorOf(m_db);
    sqlite3_stmt* header = nullptr;
    if (sqlite3_prepare_v2(m_db, "INSERT INTO catalogue VALUES (?1, ?2, ?3, ?4, ?5)", -1, &header, nullptr) != SQLITE_OK)
        return errorOf(m_db);
    sqlite3_bind_int64(header, 1, kRecordFormat);
    sqlite3_bind_int64(header, 2, catalogue.size);
    sqlite3_bind_int64(header, 3, catalogue.modifiedNs);
    sqlite3_bind_int64(header, 4, qint64(catalogue.inode));
    bindText(header, 5, m_preparation);
    const int rc = sqlite3_step(header);
    sqlite3_finalize(header);
    if (rc != SQLITE_DONE || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return errorOf(m_db);
    closeFile();
    // On the disk before it takes the old record's place, as the catalogue was.
    const int flushError = flushToDisk(m_workFile, false);
    if (flushFailed(flushError))
        return QString::fromLocal8Bit(std::strerror(flushError));
    if (!renameFile(m_workFile, m_target))
        return QStringLiteral("Cannot replace %1: %2").arg(m_target, QString::fromLocal8Bit(std::strerror(errno)));
    flushToDisk(QFileInfo(m_target).absolutePath(), true);
    return QString();
}

void PictureRecordWriter::discard() {
    closeFile();
    QFile::remove(m_workFile);
}

} // namespace brevant
