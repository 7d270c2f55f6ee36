/*
 * Fills ANT_ART_VARIANTI from one of two origins chosen by importVariants: a comma-separated
 * variants file, or the photo catalogue's MGT_MATRICOLE query. Each origin builds one INSERT text
 * per variant. Values that stand unquoted must prove to be numbers, and text passes through
 * quoteSql. Rows refused by those checks or by executeSQL count as refused in VariantCounts, the
 * rest as imported. A missing file, an unconnected source or a missing column ends the import
 * early with at most a log line, while a file line with too few fields throws.
 */
#include "FinishingSteps.h"

#include "CatalogueDatabase.h"
#include "core/Feedback.h"
#include "sources/CsvFormat.h"
#include "sources/PhotoCatalogue.h"
#include "sources/TextFile.h"
#include "sources/ValueParsers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace brevant {

namespace {

// The aliases are the column names the photo-catalogue import looks up, so renaming one stops that
// import. ID_MGT_MATRICOLA serves as both ID and CODICE_BARRE, and the left join leaves
// RIF_CODICE_BARRE null when no ANT_ART_PAD_FIG row matches.
const char* const kVariantsQuery =
    "select\n"
    "MGT_MATRICOLE.ID_MGT_MATRICOLA ID,\n"
    "MGT_MATRICOLE.MISURA VALORE,\n"
    "MGT_MATRICOLE.ID_ANB_UNITA_MIS DESCRIZIONE,\n"
    "MGT_MATRICOLE.PESO,\n"
    "MGT_MATRICOLE.ID_MGT_MATRICOLA CODICE_BARRE,\n"
    "ANT_ART_PAD_FIG.CODICE_BARRE RIF_CODICE_BARRE,\n"
    "ANT_ART_PAD_FIG.COMM_ID_ANB_MONETE ID_ANB_MONETE_MAGGIORAZIONE\n"
    "from mgt_matricole\n"
    "left outer join ant_art_pad_fig on\n"
    "MGT_MATRICOLE.ARTICOLO = ANT_ART_PAD_FIG.ARTICOLO AND\n"
    "MGT_MATRICOLE.ID_ANB_ART_METALLI = ANT_ART_PAD_FIG.ID_ANB_ART_METALLI AND\n"
    "MGT_MATRICOLE.TITOLO = ANT_ART_PAD_FIG.TITOLO AND\n"
    "MGT_MATRICOLE.ID_ANB_ART_COLORI = ANT_ART_PAD_FIG.ID_ANB_ART_COLORI\n"
    "WHERE\n"
    "MGT_MATRICOLE.ID_MGT_MATRICOLA > 0";

// Only an optional minus and digits: "-12" passes, while "+12", "1.0", " 12" and "" fail.
bool isWholeNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+$"));
    return re.match(text).hasMatch();
}

bool isDecimalNumber(const QString& text) {
    // Point-decimal form with optional sign and exponent: "3.", ".5" and "1e-3" pass, "1,5" fails.
    static const QRegularExpression re(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    return re.match(text).hasMatch();
}

/// The text of a value that goes into the statement unquoted: Null when absent, the
/// number otherwise. An empty text is returned when the value is not a number.
QString numberLiteral(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("Null");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, so 0.1 is written "0.1".
        return QString::number(v.toDouble(), 'g', 15);
    default: break;
    }
    QString text = v.toString().trimmed();
    // Blank text counts as absent and becomes Null rather than a refusal.
    if (text.isEmpty()) return QStringLiteral("Null");
    // A decimal comma is accepted: "2,5" becomes "2.5", but "1.234,5" becomes "1.234.5", fails the
    // pattern and returns empty.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return isDecimalNumber(text) ? text : QString();
}

// A null value becomes an empty QString, so it is stored as '' in quoted columns.
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void importVariantsFile(CatalogueDatabase& db, Feedback& feedback, const QString& variantsFile,
                        const QString& currencyCode, VariantCounts& counts) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Variants import"));
    const QStringList lines = readTextLines(variantsFile, TextDecoding::DetectBom);
    if (lines.size() < 2) return;
    const int total = int(lines.size()) - 1;
    const RegionalSettings regional = RegionalSettings::system();
    const QString currency = quoteSql(currencyCode);

    for (int q = 1; q <= total; ++q) {
        const QString& line = lines[q];
        const int lineNumber = q + 1;
        feedback.showProgress(q, total);
        if (feedback.debugEnabled()) feedback.logLine(QStringLiteral("==>") + line + QStringLiteral("<=="));

        const QStringList f = splitCSVFields(line, QLatin1Char(','), u"\"", true);
        // Too few fields ends the whole import with an error, whereas a bad number only skips its
        // line.
        if (f.size() < 7)
            throw UserError(QStringLiteral("Line %1 of the variants file \"%2\" has %3 fields, at least 7 are needed: %4")
                                .arg(lineNumber).arg(variantsFile).arg(f.size()).arg(line));

        // Id and barcodes stand unquoted in the statement, so only whole numbers may go there.
        QStringList bad;
        // Fields 1, 6 and 7 (id and both barcodes) go into the statement unquoted; f[2] and f[3]
        // are quoted, and f[1] is not used.
        for (int i : {0, 5, 6})
            if (!isWholeNumber(f[i])) bad << QStringLiteral("field %1 \"%2\"").arg(i + 1).arg(f[i]);
        if (!bad.isEmpty()) {
            feedback.writeLog(QStringLiteral("Line %1 of the variants file is not imported: %2 is not a whole number.\n%3")
                                  .arg(lineNumber)
                                  .arg(bad.join(QStringLiteral(", ")), line),
                              false, true, true);
            ++counts.refused;
            continue;
        }

        // The weight is read by parseDecimalText in the system's regional format, then written
        // with fifteen significant digits.
        QString weight = QString::number(parseDecimalText(f[4], regional), 'g', 15);
        weight.replace(QLatin1Char(','), QLatin1Char('.'));

        const bool inserted = db.executeSQL(QStringLiteral("INSERT INTO ANT_ART_VARIANTI (ID, VALORE, DESCRIZIONE, PESO, CODICE_BARRE, "
                                     "RIF_CODICE_BARRE, ID_ANB_MONETE_MAGGIORAZIONE) VALUES (")
                          + f[0] + QLatin1String(", '") + quoteSql(f[2]) + QLatin1String("', '") + quoteSql(f[3])
                          + QLatin1String("', ") + weight + QLatin1String(", ") + f[5] + QLatin1String(", ") + f[6]
                          + QLatin1String(", '") + currency + QLatin1String("' );"),
                      SqlMode::Shown);
        // executeSQL's result decides which counter grows.
        ++(inserted ? counts.imported : counts.refused);
    }
}

void importVariantsFromPhotoCatalogue(CatalogueDatabase& db, Feedback& feedback,
                                      PhotoCatalogueConnection* photoCatalogue, VariantCounts& counts) {
    feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Variants import"));
    QueryRows variants;
    try {
        // A null or unconnected connection is treated like a failed query: logged, nothing
        // imported, nothing thrown.
        if (!photoCatalogue || !photoCatalogue->isConnected())
            throw SourceError(QStringLiteral("The photo-catalogue database is not connected"));
        variants = photoCatalogue->query(QLatin1String(kVariantsQuery));
    } catch (const SourceError& e) {
        feedback.logLine(e.message());
        return;
    }

    const char* const names[] = {"ID", "VALORE", "DESCRIZIONE", "PESO", "CODICE_BARRE", "RIF_CODICE_BARRE",
                                 "ID_ANB_MONETE_MAGGIORAZIONE"};
    int col[7];
    // Each alias is resolved to its column index once; any missing one stops the import before a
    // single insert.
    for (int i = 0; i < 7; ++i) {
        col[i] = variants.column(QLatin1String(names[i]));
        if (col[i] < 0) {
            feedback.logLine(QStringLiteral("Column %1 not found in the variants query").arg(QLatin1String(names[i])));
            return;
        }
    }

    const int total = int(variants.rows.size());
    for (int k = 1; k <= total; ++k) {
        const auto& row = variants.rows[size_t(k - 1)];
        auto value = [&](int i) { return row[size_t(col[i])]; };
        feedback.showProgress(k, total);
        if (feedback.debugEnabled()) feedback.logLine(QStringLiteral("==>") + textOf(value(0)) + QStringLiteral("<=="));

        // A variant whose model is not in the photo-catalogue has no reference barcode;
        // numbers are checked because they stand unquoted in the statement.
        const QString id = numberLiteral(value(0));
        const QString weight = numberLiteral(value(3));
        const QString barcode = numberLiteral(value(4));
        const QString reference = numberLiteral(value(5));
        // A null reference barcode passes as Null; only values that are present but not numbers
        // refuse the variant.
        if (id.isEmpty() || weight.isEmpty() || barcode.isEmpty() || reference.isEmpty()) {
            feedback.writeLog(QStringLiteral("Variant %1 is not imported: its id, weight or barcodes are not numbers.")
                                  .arg(textOf(value(0))),
                              false, true, true);
            ++counts.refused;
            continue;
        }
        // TIPO is fixed at 0 here; the file import leaves that column out.
        const bool inserted = db.executeSQL(QStringLiteral("INSERT INTO ANT_ART_VARIANTI (ID, TIPO, VALORE, DESCRIZIONE, PESO, CODICE_BARRE, "
                                     "RIF_CODICE_BARRE, ID_ANB_MONETE_MAGGIORAZIONE) VALUES (")
                          + id + QLatin1String(", 0, '") + quoteSql(textOf(value(1))) + QLatin1String("', '")
                          + quoteSql(textOf(value(2))) + QLatin1String("', ") + weight + QLatin1String(", ") + barcode
                          + QLatin1String(", ") + reference + QLatin1String(", '") + quoteSql(textOf(value(6)))
                          + QLatin1String("' );"),
                      SqlMode::Shown);
        ++(inserted ? counts.imported : counts.refused);
    }
}

} // namespace

void importVariants(CatalogueDatabase& db, Feedback& feedback, VariantsOrigin origin, const QString& variantsFile,
                    const QString& currencyCode, PhotoCatalogueConnection* photoCatalogue, VariantCounts* counts) {
    VariantCounts ignored;
    // Without a counts pointer the counting goes into a local that is discarded.
    VariantCounts& c = counts ? *counts : ignored;
    switch (origin) {
    case VariantsOrigin::VariantsFile:
        // An empty path or one that is not a regular file imports nothing, silently.
        if (!variantsFile.isEmpty() && QFileInfo(variantsFile).isFile())
            importVariantsFile(db, feedback, variantsFile, currencyCode, c);
        break;
    case VariantsOrigin::PhotoCatalogue:
        importVariantsFromPhotoCatalogue(db, feedback, photoCatalogue, c);
        break;
    case VariantsOrigin::None:
        break;
    }
}

} // namespace brevant
