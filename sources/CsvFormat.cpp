#include "CsvFormat.h"

#include "RowProgress.h"
#include "TextFile.h"
#include "core/Feedback.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace brevant {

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
    QString out;
    out.reserve(trimmed.size());
    for (QChar c : trimmed)
        if (c != QLatin1Char('"')) out.append(c);
    return out;
}

int countCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    const bool hasQuote = !quote.isEmpty();
    const QChar q = hasQuote ? quote[0] : QChar();
    bool inside = false;
    qsizetype start = 0;
    int count = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (hasQuote && c == q) inside = !inside;
        if (c == delimiter && !inside) {
            if (keepEmpty || i > start) ++count;
            start = i + 1;
        }
    }
    return count + 1;
}

QStringList splitCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    QStringList result;
    // Counting first costs one pass without allocations and saves growing the list.
    result.reserve(countCSVFields(line, delimiter, quote, keepEmpty));
    const bool hasQuote = !quote.isEmpty();
    const QChar q = hasQuote ? quote[0] : QChar();
    bool inside = false;
    qsizetype start = 0;
    // Fields are slices of the line: the delimiter is the only character dropped, so a
    // field runs from one outside-quotes delimiter to the next.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (hasQuote && c == q) inside = !inside;
        if (c == delimiter && !inside) {
            if (keepEmpty || i > start) result.append(finishCSVField(line.mid(start, i - start), quote));
            start = i + 1;
        }
    }
    result.append(finishCSVField(line.mid(start), quote));
    return result;
}

namespace {

// finishCSVField written into dst, which keeps its buffer when it is big enough.
void finishFieldInto(QString& dst, QStringView field, QStringView quote) {
    qsizetype begin = 0, end = field.size();
    while (begin < end && field[begin].unicode() <= 0x20) ++begin;
    while (end > begin && field[end - 1].unicode() <= 0x20) --end;
    const QStringView trimmed = field.mid(begin, end - begin);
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

void splitCSVFieldsInto(QStringList& fields, QStringView line, QChar delimiter, QStringView quote, bool keepEmpty) {
    const qsizetype count = countCSVFields(line, delimiter, quote, keepEmpty);
    if (fields.size() > count) fields.resize(count);
    while (fields.size() < count) fields.append(QString());
    const bool hasQuote = !quote.isEmpty();
    const QChar q = hasQuote ? quote[0] : QChar();
    bool inside = false;
    qsizetype start = 0;
    qsizetype n = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (hasQuote && c == q) inside = !inside;
        if (c == delimiter && !inside) {
            if (keepEmpty || i > start) finishFieldInto(fields[n++], line.mid(start, i - start), quote);
            start = i + 1;
        }
    }
    finishFieldInto(fields[n], line.mid(start), quote);
}

bool validateCSVFile(const QString& fileName, QString& errorText, Feedback& feedback) {
    errorText.clear();
    if (!QFileInfo(fileName).isFile()) {
        errorText = QCoreApplication::translate("brevant::CsvValidation", "File \"%1\" not exists").arg(fileName);
        return false;
    }
    const int expected = int(splitCSVFields(QString::fromLatin1(kExpectedCsvHeader), QLatin1Char(','),
                                            u"\"", true).size());
    struct ResetOnExit {
        Feedback& f;
        ~ResetOnExit() { f.resetProgress(); }
    } reset{feedback};
    const QString text = readTextFile(fileName, TextDecoding::DetectBom);
    const std::vector<QStringView> lines = lineViews(text);
    if (lines.empty()) {
        errorText = QCoreApplication::translate("brevant::CsvValidation", "No data in file");
    } else {
        const int rows = int(lines.size()) - 1;
        RowProgress progress(feedback, rows);
        for (int row = 1; row <= rows; ++row) {
            progress.report(row);
            const int n = countCSVFields(lines[size_t(row)], QLatin1Char(','), u"\"", true);
            if (n != expected) {
                errorText = QCoreApplication::translate("brevant::CsvValidation", "%1 columns instead of %2 on row %3").arg(n).arg(expected).arg(row);
                break;
            }
        }
    }
    return errorText.isEmpty();
}

} // namespace brevant
