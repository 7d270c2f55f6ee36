/*
 * Opens a catalogue SQLite file read-only and reads its categories, models, pictures, animations,
 * logo and general settings. Each SQL text is prepared once by prepare() and kept in m_statements
 * until close(), which finalizes them before closing the connection. Every read holds a Reset
 * guard, so the cached statement is reset and unbound when the method returns, whether it returns
 * normally or through fail(). fail() turns SQLite's last error into a thrown SqlError.
 * beginReading() and endReading() wrap a series of reads in one transaction, so the reads between
 * them see one consistent state of the file.
 */
#include "CatalogueReader.h"

#include "CatalogueDatabase.h"
#include "ModelRowWriter.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace brevant {

namespace {

// A NULL column gives a null QString, which callers can tell apart from stored empty text.
QString columnText(sqlite3_stmt* st, int column) {
    if (sqlite3_column_type(st, column) == SQLITE_NULL) return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

// NULL gives nullopt, so a missing price is not read as 0. Integer or text values are converted to
// double by SQLite.
std::optional<double> columnNumber(sqlite3_stmt* st, int column) {
    if (sqlite3_column_type(st, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(st, column);
}

// Reset and unbind on scope exit, which also runs when fail() throws. This keeps the cached
// statement ready for its next use.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// SQLITE_TRANSIENT makes SQLite copy the bytes. modelsOf passes a temporary from toUtf8() that is
// destroyed before the statement steps.
void bindText(sqlite3_stmt* st, int index, const QByteArray& utf8) {
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Columns added by the upgrade statements come after the picture in an older
// catalogue's rows, so reading them walks the picture's pages: fine for the few cards
// on screen.
const char* const kModelQuery =
    "SELECT ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, DESCRIZIONE_ARTICOLO, DESCRIZIONE_METALLO, "
    "CODICE_BARRE, COMM_PREZZO_1, ID_ANB_MONETE_1, SIMBOLO_1, COMM_PREZZO_2, ID_ANB_MONETE_2, SIMBOLO_2, "
    "COMM_PREZZO_3, ID_ANB_MONETE_3, SIMBOLO_3, COSTO, ID_ANB_MONETE_C, SIMBOLO_C, length(IMMAGINE_BLOB) "
    "FROM ANT_ART_PAD_FIG WHERE rowid = ?1";

} // namespace

CatalogueReader::~CatalogueReader() { close(); }

QByteArray CatalogueReader::readOnlyUri(const QString& path) {
    // QUrl escapes what SQLite would read as the URI's own ("?", "#", "%") and every
    // byte outside ASCII; SQLite decodes them back to the file's name.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro";
}

// Any earlier connection is closed first, so a failed open leaves the reader closed. The reason is
// written to error when it is given.
bool CatalogueReader::open(const QString& path, QString* error) {
    close();
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("\"%1\" does not exist or is not a file").arg(path);
        return false;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(readOnlyUri(path).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // On failure SQLite may still return a handle, and that handle must be closed. Closing a null
    // handle does nothing.
    if (rc != SQLITE_OK) {
        if (error) *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    // A reader waits up to two seconds for a lock held by a writer before a read fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 2000);
    // A file that is no SQLite database opens without complaint; the first read tells.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        return false;
    }
    return true;
}

// Statements must be finalized before sqlite3_close, or the connection stays open. Calling close()
// twice does no harm.
void CatalogueReader::close() {
    for (auto& [sql, st] : m_statements) sqlite3_finalize(st);
    m_statements.clear();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

// Always throws, with a message like "read a model: <SQLite message>".
void CatalogueReader::fail(const char* what) {
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("Database is not open");
    throw SqlError(QStringLiteral("%1: %2").arg(QLatin1String(what), message));
}

// Looks up the cache by the SQL given. On a miss it prepares the statement and keeps it until
// close().
sqlite3_stmt* CatalogueReader::prepare(const char* sql) {
    if (!m_db) fail("read");
    for (const auto& [text, st] : m_statements)
        if (text == sql) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) fail("read");
    m_statements.emplace_back(sql, st);
    return st;
}

// BEGIN is sent only when no transaction is open, so a repeated call does nothing. endReading
// likewise commits only an open transaction. Errors from both are ignored.
void CatalogueReader::beginReading() {
    if (m_db && sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
}

void CatalogueReader::endReading() {
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

bool CatalogueReader::hasTable(const char* table) {
    sqlite3_stmt* st = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    const Reset reset{st};
    // SQLITE_STATIC does not copy the name. It is valid because the caller's string outlives the
    // step and the reset.
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("read");
    return rc == SQLITE_ROW;
}

qint64 CatalogueReader::modelCount() {
    sqlite3_stmt* st = prepare("SELECT count(*) FROM ANT_ART_PAD_FIG");
    const Reset reset{st};
    // count(*) always yields exactly one row, so any other result is an error.
    if (sqlite3_step(st) != SQLITE_ROW) fail("count");
    return sqlite3_column_int64(st, 0);
}

std::vector<CatalogueCategory> CatalogueReader::categories() {
    std::vector<CatalogueCategory> out;
    // A catalogue without the table has no categories; this is not an error.
    if (!hasTable("ANT_ART_FGS")) return out;
    sqlite3_stmt* st = prepare(
        "SELECT ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, DESCRIZIONE_GRUPPO, ID_ANB_ART_SOT_GRU, "
        "DESCRIZIONE_SOTTOGRUPPO, COUNTER FROM ANT_ART_FGS ORDER BY rowid");
    const Reset reset{st};
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        CatalogueCategory c;
        c.familyId = columnText(st, 0);
        c.family = columnText(st, 1);
        c.groupId = columnText(st, 2);
        c.group = columnText(st, 3);
        c.subgroupId = columnText(st, 4);
        c.subgroup = columnText(st, 5);
        // A NULL COUNTER reads as 0.
        c.counter = sqlite3_column_int64(st, 6);
        out.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE) fail("read the categories");
    return out;
}

// Bit i of mask is set when id i is empty. For example, family "F1", group "" and subgroup "S"
// give mask 2. The query is then "ID_ANB_ART_FAMIGL = ?1 AND IFNULL(ID_ANB_ART_GRUPPI, '') = ''
// AND ID_ANB_ART_SOT_GRU = ?3", and only ?1 and ?3 are bound.
std::vector<qint64> CatalogueReader::modelsOf(const CatalogueCategory& category) {
    // One of eight fixed statements: a given id is compared as it is, so the index on
    // the three ids finds the rows; an empty one also matches null.
    static const char* const kColumns[] = {"ID_ANB_ART_FAMIGL", "ID_ANB_ART_GRUPPI", "ID_ANB_ART_SOT_GRU"};
    // Built once. The strings live for the whole program, so the c_str() pointers handed to
    // prepare() stay valid.
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all;
        for (int mask = 0; mask < 8; ++mask) {
            std::string sql = "SELECT rowid FROM ANT_ART_PAD_FIG WHERE ";
            for (int i = 0; i < 3; ++i) {
                if (i > 0) sql += " AND ";
                const std::string column = kColumns[i];
                if (mask & (1 << i)) sql += "IFNULL(" + column + ", '') = ''";
                else sql += column + " = ?" + std::to_string(i + 1);
            }
            all.push_back(sql + " ORDER BY rowid");
        }
        return all;
    }();
    const QString ids[] = {category.familyId, category.groupId, category.subgroupId};
    int mask = 0;
    for (int i = 0; i < 3; ++i)
        if (ids[i].isEmpty()) mask |= 1 << i;
    sqlite3_stmt* st = prepare(statements[size_t(mask)].c_str());
    const Reset reset{st};
    for (int i = 0; i < 3; ++i)
        if (!ids[i].isEmpty()) bindText(st, i + 1, ids[i].toUtf8());
    std::vector<qint64> rowids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(st, 0));
    if (rc != SQLITE_DONE) fail("read the models");
    return rowids;
}

std::optional<CatalogueModel> CatalogueReader::model(qint64 rowid) {
    sqlite3_stmt* st = prepare(kModelQuery);
    const Reset reset{st};
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    // An unknown rowid gives nullopt, not an error.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("read a model");
    CatalogueModel m;
    m.rowid = rowid;
    m.articolo = columnText(st, 0);
    m.metalId = columnText(st, 1);
    m.titolo = columnText(st, 2);
    m.colourId = columnText(st, 3);
    m.description = columnText(st, 4);
    m.metal = columnText(st, 5);
    m.barcode = columnText(st, 6);
    // Each price is a triple of columns: value at 7+3i, currency at 8+3i and symbol at 9+3i. The
    // fourth triple (i = 3, columns 16 to 18) is the cost.
    for (int i = 0; i < 4; ++i) {
        CataloguePrice& p = i < 3 ? m.prices[i] : m.cost;
        p.value = columnNumber(st, 7 + 3 * i);
        p.currencyCode = columnText(st, 8 + 3 * i);
        p.symbol = columnText(st, 9 + 3 * i);
    }
    // A NULL picture reads as 0 bytes.
    m.pictureBytes = sqlite3_column_int64(st, 19);
    return m;
}

QByteArray CatalogueReader::picture(qint64 rowid) {
    return blobAt("SELECT IMMAGINE_BLOB FROM ANT_ART_PAD_FIG WHERE rowid = ?1", rowid, "read a picture");
}

QByteArray CatalogueReader::animation(qint64 rowid) {
    return blobAt("SELECT ANIMATION_BLOB FROM ANT_ART_PAD_FIG WHERE rowid = ?1", rowid, "read an animation");
}

QByteArray CatalogueReader::blobAt(const char* sql, qint64 rowid, const char* what) {
    sqlite3_stmt* st = prepare(sql);
    const Reset reset{st};
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(what);
    // A NULL blob gives a null pointer with 0 bytes, which becomes an empty array. The bytes are
    // copied before Reset runs, while SQLite's buffer is still valid.
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
}

// Row 1 fills the settings and sets present. Row 2 only supplies secondRowLink. A missing row 1
// leaves present false.
CatalogueGeneral CatalogueReader::general() {
    CatalogueGeneral g;
    // The columns of an older catalogue may be missing: they are read by name.
    sqlite3_stmt* st = prepare("SELECT * FROM GENERALE WHERE ID IN (1, 2) ORDER BY ID");
    const Reset reset{st};
    // Column names are matched without regard to case, and -1 means the column is absent.
    auto column = [st](const char* name) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            if (qstricmp(sqlite3_column_name(st, i), name) == 0) return i;
        return -1;
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int link = column("FACTORY_LINK");
        if (sqlite3_column_int64(st, column("ID")) == 2) {
            if (link >= 0) g.secondRowLink = columnText(st, link);
            continue;
        }
        g.present = true;
        if (link >= 0) g.homePage = columnText(st, link);
        // Only the logo's size is read here; logo() returns its bytes.
        if (const int i = column("LOGO_BLOB"); i >= 0) g.logoBytes = sqlite3_column_bytes(st, i);
        if (const int i = column("CURRENCY"); i >= 0) g.currency = columnText(st, i);
        if (const int i = column("VERSION"); i >= 0) g.version = columnText(st, i);
        if (const int i = column("SUBVERSION"); i >= 0) g.subversion = columnText(st, i);
    }
    if (rc != SQLITE_DONE) fail("read the general settings");
    return g;
}

QByteArray CatalogueReader::logo() {
    sqlite3_stmt* st = prepare("SELECT LOGO_BLOB FROM GENERALE WHERE ID = 1");
    const Reset reset{st};
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail("read the logo");
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
}

// The key's values are bound by bindBoundValues. The result is true when at least one row matches.
bool CatalogueReader::hasModel(const BoundValues& key) {
    sqlite3_stmt* st = prepare(modelLookupStatement());
    const Reset reset{st};
    if (bindBoundValues(st, key) != SQLITE_OK) fail("bind");
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("look up a model");
    return rc == SQLITE_ROW;
}

// At most sample non-empty pictures are measured. A negative sample removes the LIMIT in SQLite.
CatalogueReader::PictureAverage CatalogueReader::averagePicture(int sample) {
    // length() of a blob reads its size from the row's header, not its pages.
    sqlite3_stmt* st = prepare(
        "SELECT avg(l), count(*) FROM (SELECT length(IMMAGINE_BLOB) AS l FROM ANT_ART_PAD_FIG "
        "WHERE length(IMMAGINE_BLOB) > 0 LIMIT ?1)");
    const Reset reset{st};
    sqlite3_bind_int(st, 1, sample);
    if (sqlite3_step(st) != SQLITE_ROW) fail("measure the pictures");
    PictureAverage a;
    a.measured = sqlite3_column_int(st, 1);
    // avg() of no rows is NULL, so measured guards the value. Adding 0.5 before truncating rounds
    // to the nearest byte, for example 1234.6 gives 1235.
    a.bytes = a.measured > 0 ? qint64(sqlite3_column_double(st, 0) + 0.5) : 0;
    return a;
}

} // namespace brevant
