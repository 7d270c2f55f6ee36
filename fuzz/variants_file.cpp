// The variants file on any bytes, imported into a catalogue made from the program's own
// schema in memory. A line may add one variant or nothing: whatever its text, it must
// not change the catalogue's tables, another table's rows, or add more than one row.
#include "FuzzSupport.h"
#include "catalogue/CatalogueDatabase.h"
#include "catalogue/FinishingSteps.h"
#include "sources/TextFile.h"

#include <QFile>
#include <sqlite3.h>

using namespace brevant;
using namespace brevant::fuzz;

namespace {

QuietFeedback g_feedback;
CatalogueDatabase* g_db = nullptr;

qint64 single(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(g_db->handle(), sql, -1, &st, nullptr) != SQLITE_OK)
        fail("prepared", QString::fromUtf8(sqlite3_errmsg(g_db->handle())));
    qint64 v = -1;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

void openCatalogue() {
    QFile schema(QStringLiteral(BREVANT_CATALOGUE_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) fail("schema read", schema.errorString());
    static CatalogueDatabase db(g_feedback);
    db.open(QStringLiteral(":memory:"));
    char* error = nullptr;
    if (sqlite3_exec(db.handle(), schema.readAll().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail("schema made", QString::fromUtf8(error));
    g_db = &db;
}

// Everything but the variants: the schema's text and the other tables' rows.
const char* const kFingerprint =
    "select (select count(*) from sqlite_master) * 1000003 + (select total(length(sql)) from sqlite_master)"
    " + (select count(*) from ANT_ART_PAD_FIG) * 7 + (select count(*) from GENERALE) * 13"
    " + (select total(length(quote(VERSION))) from GENERALE)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_db) openCatalogue();
    g_db->executeSQL(QStringLiteral("DELETE FROM ANT_ART_VARIANTI"), SqlMode::Fatal);
    const QByteArray bytes = bytesOf(data, size);
    const QString path = writeScratchFile(QStringLiteral("variants.csv"), bytes);

    const qint64 before = single(kFingerprint);
    const qint64 changesBefore = sqlite3_total_changes64(g_db->handle());
    try {
        importVariants(*g_db, g_feedback, VariantsOrigin::VariantsFile, path, QStringLiteral("EUR"), nullptr);
    } catch (const UserError&) {
        // a line with too few fields ends the import; the lines before it stay
    }
    const qint64 rows = single("select count(*) from ANT_ART_VARIANTI");
    const qint64 lines = qint64(splitLines(decodeText(bytes, TextDecoding::DetectBom)).size());
    FUZZ_CHECK(single(kFingerprint) == before, QStringLiteral("the catalogue's other tables changed"));
    FUZZ_CHECK(sqlite3_total_changes64(g_db->handle()) - changesBefore == rows,
               QStringLiteral("%1 rows changed for %2 variants").arg(sqlite3_total_changes64(g_db->handle()) - changesBefore).arg(rows));
    FUZZ_CHECK(rows <= std::max<qint64>(lines - 1, 0), QStringLiteral("%1 variants from %2 lines").arg(rows).arg(lines));
    return 0;
}
