/*
 * Finds, in one pass over a CSV model file, every row that the validator or the loader would
 * reject, and turns the list into CSV or HTML for copying. findCsvProblems reads the file's bytes
 * once and decodes them twice for a text file: once as the loader would (UTF8Encoding or BOM
 * detection) and once with BOM detection, as the validator does. Field counts come from the
 * validator's reading and field values from the loader's. Each problem passes through a Collector
 * that counts all of them but keeps only the first limit. The two export helpers share the
 * headings and the row-to-cells mapping, so both copies have the same four columns.
 */
#include "CsvRowProblems.h"

#include "CsvFormat.h"
#include "ModelFile.h"
#include "TextFile.h"
#include "core/Feedback.h"

#include <QCoreApplication>

#include <optional>

namespace brevant {

namespace {

// Splits the expected header as a comma-separated line with double quotes. A column's position in
// this list is its index in a data row, so names.value(i) gives the heading for column i, or an
// empty string past the end.
QStringList headerNames() {
    return splitCSVFields(QString::fromLatin1(kExpectedCsvHeader), QLatin1Char(','), u"\"", true);
}

// Strips characters up to U+0020 (spaces and control characters) from both ends. It is applied
// when TrimFields is on: "\t AB \r" becomes "AB", and an all-blank field becomes empty because b
// meets e.
QString trimmedField(const QString& field) {
    qsizetype b = 0, e = field.size();
    while (b < e && field[b].unicode() <= 0x20) ++b;
    while (e > b && field[e - 1].unicode() <= 0x20) --e;
    return field.mid(b, e - b);
}

// Counts every problem added but stores only the first m_limit, so total can exceed
// problems.size(). With a limit of 1000 and 1500 bad fields, 1000 are listed and total is 1500; a
// limit of 0 keeps none but still counts.
class Collector {
public:
    Collector(int limit) : m_limit(limit) {}
    void add(CsvRowProblem p) {
        ++m_list.total;
        if (m_list.problems.size() < m_limit) m_list.problems.push_back(std::move(p));
    }
    CsvProblemList take() { return std::move(m_list); }

private:
    int m_limit;
    CsvProblemList m_list;
};

// Looks the text up under the same context that the QT_TRANSLATE_NOOP calls below mark, so the
// extracted strings and the runtime lookup match.
QString tx(const char* text) { return QCoreApplication::translate("brevant::CsvRowProblems", text); }

// Doubles each quote inside and wraps the text in quotes, so a separator, quote or line break in a
// value stays within one CSV field: a"b becomes "a""b".
QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A copy is read in a spreadsheet, where the row is a number to sort and filter by.
QStringList cellsOf(const CsvRowProblem& p) {
    // sheetRow adds 1 because the header is the spreadsheet's row 1, so data row 3 shows as 4.
    return {QString::number(p.sheetRow()), p.columnName, p.reason, p.value};
}

} // namespace

CsvProblemList findCsvProblems(const QString& fileName, const CsvLoadOptions& options, int limit, Feedback* feedback) {
    const QStringList names = headerNames();
    const int expected = int(names.size());
    // The validator always detects the encoding; the loader follows UTF8Encoding. A
    // spreadsheet has no encoding to choose: both read the same sheet.
    std::optional<ModelFileLines> loadedLines, checkedCsv;
    // When the loader's reading is a spreadsheet, no second reading is made, and the checked view
    // below falls back to the loaded one.
    const auto read = [&] {
        const QByteArray bytes = readFileBytes(fileName);
        loadedLines.emplace(ModelFileLines::read(fileName, bytes, options.utf8Encoding ? TextDecoding::Utf8 : TextDecoding::DetectBom,
                                                 options.regional));
        if (!loadedLines->isSpreadsheet())
            checkedCsv.emplace(ModelFileLines::read(fileName, bytes, TextDecoding::DetectBom, options.regional));
    };
    if (feedback) runKeepingAlive(*feedback, read);
    else read();
    ModelFileLines& loaded = *loadedLines;
    const ModelFileLines& checked = checkedCsv ? *checkedCsv : loaded;
    Collector out(limit);
    if (checked.empty() && loaded.empty()) return out.take();   // "No data in file" says it all

    QString scratch;
    // Like the loader, this only asks whether the first line contains MODEL anywhere. The problem
    // goes in as row 0 with column -1 and the whole line as its value, and the data rows are still
    // checked.
    if (loaded.empty() || !loaded.lines().line(0, scratch).contains(QLatin1String("MODEL"))) {
        out.add({0, -1, QString(), loaded.empty() ? QString() : loaded.display(loaded.lines().line(0, scratch)),
                 tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "The first line does not contain MODEL: the loader refuses the whole file")), true});
    }

    // Walks as many rows as the longer reading has, less the header. A row that one reading lacks
    // counts as empty there: n becomes 0, or the loaded line is empty.
    const qsizetype rows = std::max(checked.size(), loaded.size()) - 1;
    QStringList f;
    QString checkedScratch;
    for (qsizetype row = 1; row <= rows; ++row) {
        // n is the validator's field count from the BOM-detected decoding, while the fields
        // checked below are the loader's split in f; the two can differ when the encodings
        // disagree.
        const int n = row < checked.size() ? checked.count(checked.lines().line(row, checkedScratch)) : 0;
        const QStringView raw = row < loaded.size() ? loaded.lines().line(row, scratch) : QStringView();
        const QString line = loaded.display(raw);
        loaded.split(raw, f);
        if (options.trimFields)
            for (QString& field : f) field = trimmedField(field);
        // With 15 fields, column 15 is reported, the first one missing, named by names[15]; the
        // message quotes the validator's count n.
        if (f.size() < kCsvMinFields) {
            // Named by the first column the loader misses, where the row needs mending.
            const int missing = int(f.size());
            out.add({int(row), missing, names.value(missing), line,
                     tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems",
                                          "%1 columns instead of %2; the loader needs at least %3 and stops at this row"))
                         .arg(n).arg(expected).arg(kCsvMinFields),
                     true});
            continue;   // the columns it lacks cannot be judged
        }
        // Only rows the loader can read get here, so a short or long row is a warning with
        // stopsLoad false.
        if (n < expected) {
            out.add({int(row), n, names.value(n), line,
                     tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems",
                                          "%1 columns instead of %2; the row still loads, with empty values from this column on"))
                         .arg(n).arg(expected),
                     false});
        } else if (n > expected) {
            // Which field took the extra separator cannot be told: the whole row.
            out.add({int(row), -1, QString(), line,
                     tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems",
                                          "%1 columns instead of %2; the row still loads, but a separator inside a text "
                                          "without quotes may have moved its values: check them"))
                         .arg(n).arg(expected),
                     false});
        }

        // Adds a stopping problem for one column, with the loader's field as its value. f has at
        // least kCsvMinFields entries here, so indexes 0, 2 and 4 exist; the three checks are
        // independent, so one row can give several problems.
        const auto field = [&](int column, const QString& reason) {
            out.add({int(row), column, names.value(column), f[column], reason, true});
        };
        if (f[0].isEmpty()) field(0, tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "No model code: the loader stops at this row")));
        int lcid = 0;
        // Uses the loader's own LCID reading: " 12 " passes, while "12.0" and an empty field do
        // not.
        if (!parseCsvLcid(f[2], &lcid))
            field(2, tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "The LCID is not a whole number: the loader stops at this row")));
        // The metal code is the first word of the field; a blank field has none.
        if (f[4].isEmpty() || splitCSVFields(f[4], QLatin1Char(' '), QStringView(), false).value(0).isEmpty())
            field(4, tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "No metal code: the loader stops at this row")));
    }
    return out.take();
}

// Same four columns in the same order as cellsOf, which both copies rely on.
QStringList csvProblemHeadings() {
    return {tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "Row")), tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "Column")),
            tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "Reason")), tx(QT_TRANSLATE_NOOP("brevant::CsvRowProblems", "Value"))};
}

// Quotes every cell and joins the cells with the separator. Every line ends with CRLF, the last
// one too.
QString csvProblemsToCsv(const QList<CsvRowProblem>& problems, QChar separator) {
    const auto line = [separator](const QStringList& cells) {
        QStringList fields;
        for (const QString& c : cells) fields << quoted(c);
        return fields.join(separator);
    };
    QStringList lines{line(csvProblemHeadings())};
    for (const CsvRowProblem& p : problems) lines << line(cellsOf(p));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// toHtmlEscaped makes <, > and & in a value show as text; headings go in th cells and problems in
// td cells.
QString csvProblemsToHtml(const QList<CsvRowProblem>& problems) {
    const auto row = [](const QStringList& cells, const char* tag) {
        QString html = QStringLiteral("<tr>");
        for (const QString& c : cells)
            html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c.toHtmlEscaped());
        return html + QStringLiteral("</tr>\n");
    };
    QString html = QStringLiteral("<table>\n") + row(csvProblemHeadings(), "th");
    for (const CsvRowProblem& p : problems) html += row(cellsOf(p), "td");
    return html + QStringLiteral("</table>\n");
}

} // namespace brevant
