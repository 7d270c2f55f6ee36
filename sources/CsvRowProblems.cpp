#include "CsvRowProblems.h"

#include "CsvFormat.h"
#include "ModelFile.h"
#include "TextFile.h"
#include "core/Feedback.h"

#include <QCoreApplication>

#include <optional>

namespace brevant {

namespace {

QStringList headerNames() {
    return splitCSVFields(QString::fromLatin1(kExpectedCsvHeader), QLatin1Char(','), u"\"", true);
}

QString trimmedField(const QString& field) {
    qsizetype b = 0, e = field.size();
    while (b < e && field[b].unicode() <= 0x20) ++b;
    while (e > b && field[e - 1].unicode() <= 0x20) --e;
    return field.mid(b, e - b);
}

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

QString plain(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QStringList cellsOf(const CsvRowProblem& p) {
    return {p.row == 0 ? QStringLiteral("header") : QString::number(p.row), p.columnName, p.value, p.reason};
}

const QStringList kCaptions{QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Value"),
                            QStringLiteral("Reason")};

} // namespace

CsvProblemList findCsvProblems(const QString& fileName, const CsvLoadOptions& options, int limit, Feedback* feedback) {
    const QStringList names = headerNames();
    const int expected = int(names.size());
    // The validator always detects the encoding; the loader follows UTF8Encoding. A
    // spreadsheet has no encoding to choose: both read the same sheet.
    std::optional<ModelFileLines> loadedLines, checkedCsv;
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
    if (loaded.empty() || !loaded.lines().line(0, scratch).contains(QLatin1String("MODEL"))) {
        out.add({0, -1, QString(), loaded.empty() ? QString() : loaded.display(loaded.lines().line(0, scratch)),
                 QCoreApplication::translate("brevant::CsvRowProblems", "The first line does not contain MODEL: the loader refuses the whole file"), true});
    }

    const qsizetype rows = std::max(checked.size(), loaded.size()) - 1;
    QStringList f;
    QString checkedScratch;
    for (qsizetype row = 1; row <= rows; ++row) {
        const int n = row < checked.size() ? checked.count(checked.lines().line(row, checkedScratch)) : 0;
        const QStringView raw = row < loaded.size() ? loaded.lines().line(row, scratch) : QStringView();
        const QString line = loaded.display(raw);
        loaded.split(raw, f);
        if (options.trimFields)
            for (QString& field : f) field = trimmedField(field);
        if (f.size() < kCsvMinFields) {
            out.add({int(row), -1, QString(), line,
                     QCoreApplication::translate("brevant::CsvRowProblems", "%1 columns instead of %2; the loader needs at least %3 and stops at this row")
                         .arg(n).arg(expected).arg(kCsvMinFields),
                     true});
            continue;   // the columns it lacks cannot be judged
        }
        if (n != expected)
            out.add({int(row), -1, QString(), line, QCoreApplication::translate("brevant::CsvRowProblems", "%1 columns instead of %2").arg(n).arg(expected), false});

        const auto field = [&](int column, const QString& reason) {
            out.add({int(row), column, names.value(column), f[column], reason, true});
        };
        if (f[0].isEmpty()) field(0, QCoreApplication::translate("brevant::CsvRowProblems", "No model code: the loader stops at this row"));
        int lcid = 0;
        if (!parseCsvLcid(f[2], &lcid))
            field(2, QCoreApplication::translate("brevant::CsvRowProblems", "The LCID is not a whole number: the loader stops at this row"));
        // The metal code is the first word of the field; a blank field has none.
        if (f[4].isEmpty() || splitCSVFields(f[4], QLatin1Char(' '), QStringView(), false).value(0).isEmpty())
            field(4, QCoreApplication::translate("brevant::CsvRowProblems", "No metal code: the loader stops at this row"));
    }
    return out.take();
}

QString csvProblemsToTsv(const QList<CsvRowProblem>& problems) {
    QString text = kCaptions.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const CsvRowProblem& p : problems) {
        QStringList cells = cellsOf(p);
        for (QString& c : cells) c = plain(c);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString csvProblemsToCsv(const QList<CsvRowProblem>& problems) {
    QStringList lines;
    QStringList head;
    for (const QString& c : kCaptions) head << quoted(c);
    lines << head.join(QLatin1Char(','));
    for (const CsvRowProblem& p : problems) {
        QStringList cells;
        for (const QString& c : cellsOf(p)) cells << quoted(c);
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace brevant
