#include "SheetRoundTrip.h"

#include <optional>

namespace brevant::fuzz {

namespace {

// The CSV format has no way to hold a line break inside a field: a line break ends the
// row even inside quotes. Both sides of the comparison take them as blanks.
QString withoutBreaks(QString field) {
    for (QChar& c : field)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return field;
}

QStringList fieldsOf(const ModelFileLines& file, qsizetype line) {
    QString scratch;
    QStringList fields;
    file.split(file.lines().line(line, scratch), fields);
    for (QString& f : fields) f = withoutBreaks(f);
    return fields;
}

} // namespace

void checkSheetRoundTrip(const QByteArray& file, const QString& name, const RegionalSettings& rs) {
    std::optional<ModelFileLines> sheet;
    try {
        // Bounds small enough that an input reaching them is quick to run.
        sheet.emplace(ModelFileLines::read(name, file, TextDecoding::Utf8, rs, SpreadsheetLimits{qint64(16) << 20, qint64(4) << 20}));
    } catch (const UserError& e) {
        FUZZ_CHECK(e.message().contains(name) && e.message().size() > name.size() + 16, e.message());
        return;
    }
    if (!sheet->isSpreadsheet()) return;

    // A sheet's lines: the header's fields at least on every line, the last line with a
    // value, every field cleaned as a CSV field is.
    const qsizetype lines = sheet->size();
    QString scratch;
    const int headerFields = lines > 0 ? sheet->count(sheet->lines().line(0, scratch)) : 0;
    QByteArray csv;
    for (qsizetype i = 0; i < lines; ++i) {
        QStringList fields;
        sheet->split(sheet->lines().line(i, scratch), fields);
        FUZZ_CHECK(fields.size() >= headerFields && fields.size() <= 16384,
                   QStringLiteral("line %1: %2 fields, header %3").arg(i).arg(fields.size()).arg(headerFields));
        bool value = false;
        QStringList quoted;
        for (const QString& f : fields) {
            value = value || !f.isEmpty();
            FUZZ_CHECK(!f.contains(QLatin1Char('"')), f);
            FUZZ_CHECK(f.isEmpty() || (f.front().unicode() > 0x20 && f.back().unicode() > 0x20), f);
            quoted << QLatin1Char('"') + withoutBreaks(f) + QLatin1Char('"');
        }
        if (i == lines - 1) FUZZ_CHECK(value, QStringLiteral("the last line %1 holds no value").arg(i));
        csv += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }

    // Written back as a CSV, the same rows.
    const ModelFileLines again = ModelFileLines::read(QStringLiteral("again.csv"), csv, TextDecoding::Utf8, rs);
    FUZZ_CHECK(!again.isSpreadsheet() && again.size() == lines,
               QStringLiteral("%1 lines read back, %2 written").arg(again.size()).arg(lines));
    FUZZ_CHECK(lines == 0 || again.separator() == QLatin1Char(','), QString(again.separator()));
    for (qsizetype i = 0; i < lines; ++i)
        FUZZ_CHECK(fieldsOf(again, i) == fieldsOf(*sheet, i), QStringLiteral("line %1 read back otherwise").arg(i));
}

} // namespace brevant::fuzz
