/*
 * Splits model-file lines into fields and checks a whole file against the 30-column header. A
 * single quote-aware scan, scanCSVFields, drives counting, splitting into a new list and splitting
 * into a reused list, so all three agree on where fields end. The header's own field count is the
 * reference for both separator detection and validation. Validation reads the file once, then
 * counts each data row's fields and stops at the first row that differs.
 */
#include "CsvFormat.h"

#include "ModelFile.h"
#include "RowProgress.h"
#include "TextFile.h"
#include "core/Feedback.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace brevant {

// Its field count, taken once by expectedCsvColumns with a comma and empty fields kept, is what
// every row is measured against.
const char* const kExpectedCsvHeader =
    "\"MODEL\",\"BARCODE\",\"LCID\",\"DESCRIPTION\",\"DESCRIPTION_SPEC\",\"SPEC_01\",\"SPEC_02\","
    "\"SPEC_03\",\"SPEC_04\",\"SPEC_05\",\"DESCRIPTION_MASK\",\"MM_WIDTH\",\"MM_HEIGHT\","
    "\"FILE_PATH_IMAGE\",\"DESCRIPTION_FAMILY\",\"DESCRIPTION_GROUP\",\"DESCRIPTION_SUBGROUP\","
    "\"SPEC_06\",\"SPEC_07\",\"NOTE\",\"TAG\",\"CALO_1\",\"CALO_2\",\"CALO_3\",\"UCM_1\",\"UCM_2\","
    "\"UCM_3\",\"COSTO\",\"UCM_C\",\"ITEMSORT\"";

QString finishCSVField(QStringView field, QStringView quote) {
    qsizetype begin = 0, end = field.size();
    while (begin < end && field[begin].unicode() <= 0x20) ++begin;
    while (end > begin && field[end - 1].unicode() <= 0x20) --end;
    QStringView trimmed = field.mid(begin, end - begin);
    // Most fields hold no quote at all: one copy instead of a character-wise rebuild.
    if (quote.isEmpty() || !trimmed.contains(QLatin1Char('"'))) return trimmed.toString();
    // Quotes are dropped wherever they stand, not only at the ends: `a"b"c` becomes `abc`.
    QString out;
    out.reserve(trimmed.size());
    for (QChar c : trimmed)
        if (c != QLatin1Char('"')) out.append(c);
    return out;
}

namespace {

// The one scan of a line that splitting and counting share: calls field(start, length)
// for every field splitCSVFields emits, in order. A quote character flips between
// inside and outside quotes; the delimiter ends a field only outside them.
template <typename Field>
void scanCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty, Field field) {
    const bool hasQuote = !quote.isEmpty();
    // Only the first character of quote counts; an empty quote turns quoting off entirely.
    const char16_t q = hasQuote ? quote[0].unicode() : 0;
    const char16_t d = delimiter.unicode();
    const QChar* chars = line.data();
    const qsizetype n = line.size();
    bool inside = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        // The quote is tested before the delimiter, so a doubled quote flips twice and leaves the
        // state unchanged; for `"a,b",c` the first comma is inside quotes, giving the fields
        // `"a,b"` and `c`.
        if (hasQuote && c == q) inside = !inside;
        if (c == d && !inside) {
            // With keepEmpty off, `a,,b` gives two fields, a and b.
            if (keepEmpty || i > start) field(start, i - start);
            start = i + 1;
        }
    }
    // The last field is always emitted, even when empty: `a,` gives a and an empty field, and an
    // empty line gives one empty field.
    field(start, n - start);
}

// finishCSVField written into dst, which keeps its buffer when it is big enough.
void finishFieldInto(QString& dst, QStringView field, QStringView quote) {
    qsizetype begin = 0, end = field.size();
    while (begin < end && field[begin].unicode() <= 0x20) ++begin;
    while (end > begin && field[end - 1].unicode() <= 0x20) --end;
    const QStringView trimmed = field.mid(begin, end - begin);
    // Sized to the trimmed text first; dropping quotes can only shorten it, so the truncate below
    // cuts it to the k characters actually written.
    dst.resize(trimmed.size());
    QChar* out = dst.data();
    if (quote.isEmpty()) {
        std::copy(trimmed.begin(), trimmed.end(), out);
        return;
    }
    qsizetype k = 0;
    for (QChar c : trimmed)
        if (c != QLatin1Char('"')) out[k++] = c;
    dst.truncate(k);
}

} // namespace

int countCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    int count = 0;
    scanCSVFields(line, delimiter, quote, keepEmpty, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

QStringList splitCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    QStringList result;
    scanCSVFields(line, delimiter, quote, keepEmpty, [&](qsizetype start, qsizetype length) {
        result.append(finishCSVField(line.mid(start, length), quote));
    });
    return result;
}

void splitCSVFieldsInto(QStringList& fields, QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    // The strings of the previous row are written over where there are enough of them.
    qsizetype n = 0;
    scanCSVFields(line, delimiter, quote, keepEmpty, [&](qsizetype start, qsizetype length) {
        // A string is appended only when this row has more fields than any earlier one.
        if (n == fields.size()) fields.append(QString());
        finishFieldInto(fields[n++], line.mid(start, length), quote);
    });
    // Strings left over from a longer previous row are dropped, so the list holds exactly this
    // row's fields.
    if (fields.size() > n) fields.resize(n);
}

int expectedCsvColumns() {
    // Counted once, on the first call, and reused afterwards.
    static const int columns =
        countCSVFields(QString::fromLatin1(kExpectedCsvHeader), QLatin1Char(','), u"\"", true);
    return columns;
}

QChar detectCsvSeparator(QStringView headerLine) {
    const QChar comma = QLatin1Char(',');
    const int expected = expectedCsvColumns();
    // The comma is tried first, so a header that splits correctly under both keeps the comma; if
    // no separator matches, the comma is returned and validation then reports the column mismatch.
    if (countCSVFields(headerLine, comma, u"\"", true) == expected) return comma;
    for (QChar other : {QLatin1Char(';'), QLatin1Char('\t')})
        if (countCSVFields(headerLine, other, u"\"", true) == expected) return other;
    return comma;
}

bool validateCSVFile(const QString& fileName, QString& errorText, Feedback& feedback, const RegionalSettings& rs) {
    errorText.clear();
    if (!QFileInfo(fileName).isFile()) {
        errorText = QCoreApplication::translate("brevant::CsvValidation", "File \"%1\" not exists").arg(fileName);
        return false;
    }
    const int expected = expectedCsvColumns();
    // Resets the progress on every exit, including one by an exception from the read.
    struct ResetOnExit {
        Feedback& f;
        ~ResetOnExit() { f.resetProgress(); }
    } reset{feedback};
    // A large sheet takes seconds to read: the window keeps drawing meanwhile.
    std::optional<ModelFileLines> read;
    runKeepingAlive(feedback, [&] { read.emplace(ModelFileLines::read(fileName, TextDecoding::DetectBom, rs)); });
    ModelFileLines& file = *read;
    if (file.empty()) {
        errorText = QCoreApplication::translate("brevant::CsvValidation", "No data in file");
    } else {
        const int rows = int(file.size()) - 1;
        RowProgress progress(feedback, rows);
        for (int row = 1; row <= rows; ++row) {
            progress.report(row);
            const int n = file.count(file.lines().line(row));
            // Only the first mismatching row is reported; the loop stops there.
            if (n != expected) {
                errorText = QCoreApplication::translate("brevant::CsvValidation", "%1 columns instead of %2 on row %3").arg(n).arg(expected).arg(row);
                break;
            }
        }
    }
    return errorText.isEmpty();
}

} // namespace brevant
