#include "RunReport.h"

#include "core/Feedback.h"

#include <QCoreApplication>
#include <QLocale>

namespace brevant {

namespace {

QString wording(const char* text, ReportReader reader) {
    return reader == ReportReader::User ? QCoreApplication::translate("brevant::RunReport", text) : QString::fromUtf8(text);
}

// A count as the reader reads numbers: with the user's digit grouping on the screen,
// plain in the run log.
QString count(qint64 n, ReportReader reader) {
    return reader == ReportReader::User ? QLocale().toString(n) : QString::number(n);
}

QString namesLine(const QString& caption, const QStringList& names, int shown, ReportReader reader) {
    QString line = caption + names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        line += wording(QT_TRANSLATE_NOOP("brevant::RunReport", " and %1 more"), reader).arg(count(names.size() - shown, reader));
    return line;
}

} // namespace

QString formatElapsed(qint64 ms) {
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QStringList runReportLines(const RunReport& r, int namesShown, ReportReader reader) {
    const auto text = [reader](const char* source) { return wording(source, reader); };
    QStringList lines;
    lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Run report"));
    const auto n = [reader](qint64 value) { return count(value, reader); };
    lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Models: %1 inserted, %2 updated, %3 skipped"))
                 .arg(n(r.modelsInserted), n(r.modelsUpdated), n(r.modelsSkipped));
    lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Pictures: %1 reused, %2 prepared, %3 missing, %4 refused"))
                 .arg(n(r.picturesReused), n(r.picturesStored - r.picturesReused), n(r.picturesMissing.size()),
                      n(r.picturesRefused.size()));
    if (!r.picturesMissing.isEmpty()) lines << namesLine(text(QT_TRANSLATE_NOOP("brevant::RunReport", "Missing pictures: ")), r.picturesMissing, namesShown, reader);
    if (!r.picturesRefused.isEmpty()) lines << namesLine(text(QT_TRANSLATE_NOOP("brevant::RunReport", "Refused pictures: ")), r.picturesRefused, namesShown, reader);
    lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Variants: %1 imported, %2 lines refused"))
                 .arg(n(r.variantsImported), n(r.variantLinesRefused));
    lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Time taken: %1")).arg(formatElapsed(r.elapsedMs));
    if (r.catalogueBytes >= 0)
        // Figures with a full stop whatever the desktop's language, like the rest of the log.
        lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Catalogue size: %1 bytes (%2 MB)"))
                     .arg(r.catalogueBytes)
                     .arg(QString::number(double(r.catalogueBytes) / (1024.0 * 1024.0), 'f', 1));
    else
        lines << text(QT_TRANSLATE_NOOP("brevant::RunReport", "Catalogue size: the catalogue was not replaced"));
    return lines;
}

void writeRunReport(const RunReport& report, Feedback& feedback) {
    try {
        for (const QString& line : runReportLines(report)) feedback.logLine(line);
    } catch (const UserError&) {
    }
}

} // namespace brevant
