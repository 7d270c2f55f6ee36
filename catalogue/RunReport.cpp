/*
 * Turns a RunReport into text for three readers: plain English lines for the run log (written one
 * by one through Feedback), sentences for the window in the installed translation with the
 * locale's digits, and CSV of the missing pictures for a spreadsheet. Every translated text is
 * looked up under one context through tx or counted; the QT_TRANSLATE_NOOP and QT_TRANSLATE_N_NOOP
 * markers only let the translation tools find the texts. Both time formats round to the nearest
 * second before splitting it into hours, minutes and seconds.
 */
#include "RunReport.h"

#include "core/Feedback.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <climits>

namespace brevant {

namespace {

// Must match the context written in every QT_TRANSLATE_NOOP below, or the lookup finds no
// translation and the English text is shown.
constexpr char kContext[] = "brevant::RunReport";

QString tx(const char* text) { return QCoreApplication::translate(kContext, text); }

// A figure inside a sentence. The translation picks the sentence's form for n (Italian
// "1 mancante", "0 mancanti"; English has its own file for "1 model", "2 models"), and
// the figure is written as locale writes it: %1 rather than %n, which would always be
// written as the default locale writes it.
QString counted(const char* text, qint64 n, const QLocale& locale) {
    // The plural form is chosen from an int, so n is clamped to INT_MAX only for that choice; the
    // figure itself keeps the full qint64 through locale.toString.
    return QCoreApplication::translate(kContext, text, nullptr, int(std::min<qint64>(n, INT_MAX)))
        .arg(locale.toString(n));
}

QString namesLine(const QString& caption, const QStringList& names, int shown) {
    // At most shown names are listed: with 12 names and shown 10, ten names follow the caption,
    // then " and 2 more". The caption carries its own separator.
    QString line = caption + names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown) line += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return line;
}

QStringList pathsOf(const QList<MissingPicture>& pictures) {
    QStringList paths;
    paths.reserve(pictures.size());
    for (const MissingPicture& p : pictures) paths << p.path;
    return paths;
}

// "1 h 02 min", "3 min 05 s", "12 s": the units say what the figures are.
QString elapsedWords(qint64 ms, const QLocale& locale) {
    // Adding 500 rounds to the nearest second: 1,499 ms gives 1 s and 1,500 ms gives 2 s. For
    // 3,725 s this gives h 1, m 2, s 5, and the hour form drops the seconds: "1 h 02 min".
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    // Pads with the locale's own zero digit, so a locale with other digits does not get a Latin
    // zero in front of its own.
    const auto twoDigits = [&locale](qint64 v) { return locale.toString(v).rightJustified(2, locale.zeroDigit().at(0)); };
    if (h > 0) return tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1 h %2 min")).arg(locale.toString(h), twoDigits(m));
    if (m > 0) return tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1 min %2 s")).arg(locale.toString(m), twoDigits(s));
    return tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1 s")).arg(locale.toString(s));
}

QString quoted(QString text) {
    // Doubles each quote inside the field: 7" frame becomes "7"" frame".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString formatElapsed(qint64 ms) {
    // Same rounding as elapsedWords, in digits: 3,725,400 ms gives 3,725 s and "1:02:05"; 65,000
    // ms gives "1:05".
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QStringList runReportLines(const RunReport& r, int namesShown) {
    QStringList lines;
    lines << QStringLiteral("Run report");
    lines << QStringLiteral("Models: %1 inserted, %2 updated, %3 skipped").arg(r.modelsInserted).arg(r.modelsUpdated).arg(r.modelsSkipped);
    // picturesReused is a part of picturesStored, so prepared is their difference: 120 stored with
    // 20 reused reports 100 prepared.
    lines << QStringLiteral("Pictures: %1 reused, %2 prepared, %3 missing, %4 refused")
                 .arg(r.picturesReused)
                 .arg(r.picturesStored - r.picturesReused)
                 .arg(r.picturesMissing.size())
                 .arg(r.picturesRefused.size());
    if (!r.picturesMissing.isEmpty())
        lines << namesLine(QStringLiteral("Missing pictures: "), pathsOf(r.picturesMissing), namesShown);
    if (!r.picturesRefused.isEmpty()) lines << namesLine(QStringLiteral("Refused pictures: "), r.picturesRefused, namesShown);
    lines << QStringLiteral("Variants: %1 imported, %2 lines refused").arg(r.variantsImported).arg(r.variantLinesRefused);
    lines << QStringLiteral("Time taken: %1").arg(formatElapsed(r.elapsedMs));
    // -1 marks a run that did not replace the catalogue; zero or more is a published size.
    if (r.catalogueBytes >= 0)
        // Figures with a full stop whatever the desktop's language, like the rest of the log.
        lines << QStringLiteral("Catalogue size: %1 bytes (%2 MB)")
                     .arg(r.catalogueBytes)
                     .arg(QString::number(double(r.catalogueBytes) / (1024.0 * 1024.0), 'f', 1));
    else
        lines << QStringLiteral("Catalogue size: the catalogue was not replaced");
    return lines;
}

QStringList runReportSentences(const RunReport& r, const QLocale& locale, int namesShown) {
    const auto n = [&locale](const char* text, qint64 value) { return counted(text, value, locale); };
    QStringList lines;
    // Each part is counted for its own number, then set into a translated frame, so a language can
    // reorder or join the parts its own way.
    lines << tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1, %2 and %3."))
                 .arg(n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 models inserted"), r.modelsInserted),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 updated"), r.modelsUpdated),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 skipped"), r.modelsSkipped));
    lines << tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1, %2, %3 and %4."))
                 .arg(n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 pictures prepared"), r.picturesStored - r.picturesReused),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 reused from the previous catalogue"), r.picturesReused),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 missing"), r.picturesMissing.size()),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 refused"), r.picturesRefused.size()));
    // Only refused pictures are named here; the window lists the missing ones on their own.
    if (!r.picturesRefused.isEmpty()) {
        QString refused = tx(QT_TRANSLATE_NOOP("brevant::RunReport", "Pictures that could not be read: %1"))
                              .arg(r.picturesRefused.mid(0, namesShown).join(QStringLiteral(", ")));
        if (r.picturesRefused.size() > namesShown)
            refused += n(QT_TRANSLATE_N_NOOP("brevant::RunReport", " and %1 more"), r.picturesRefused.size() - namesShown);
        lines << refused + QLatin1Char('.');
    }
    lines << tx(QT_TRANSLATE_NOOP("brevant::RunReport", "%1 and %2."))
                 .arg(n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 variants imported"), r.variantsImported),
                      n(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 lines of the variants refused"), r.variantLinesRefused));
    lines << tx(QT_TRANSLATE_NOOP("brevant::RunReport", "The run took %1.")).arg(elapsedWords(r.elapsedMs, locale));
    return lines;
}

QString catalogueSentence(const RunReport& r, const QString& cataloguePath, const QLocale& locale) {
    // Same -1 rule as runReportLines, in the user's language.
    if (r.catalogueBytes < 0) return tx(QT_TRANSLATE_NOOP("brevant::RunReport", "The catalogue was not replaced."));
    return tx(QT_TRANSLATE_NOOP("brevant::RunReport", "The catalogue \"%1\" takes %2 (%3 MB)."))
        .arg(QDir::toNativeSeparators(cataloguePath),
             counted(QT_TRANSLATE_N_NOOP("brevant::RunReport", "%1 bytes"), r.catalogueBytes, locale),
             locale.toString(double(r.catalogueBytes) / (1024.0 * 1024.0), 'f', 1));
}

QStringList missingPictureHeadings() {
    return {tx(QT_TRANSLATE_NOOP("brevant::RunReport", "Model")), tx(QT_TRANSLATE_NOOP("brevant::RunReport", "Picture")),
            tx(QT_TRANSLATE_NOOP("brevant::RunReport", "Folder searched"))};
}

QString missingPicturesToCsv(const QList<MissingPicture>& pictures, QChar separator) {
    const auto line = [separator](const QStringList& cells) {
        QStringList fields;
        for (const QString& c : cells) fields << quoted(c);
        return fields.join(separator);
    };
    // The headings are the translated ones, so the CSV's first line follows the user's language.
    QStringList lines{line(missingPictureHeadings())};
    for (const MissingPicture& p : pictures) lines << line({p.model, p.path, QDir::toNativeSeparators(p.folder)});
    // Every line, the last one included, ends in CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void writeRunReport(const RunReport& report, Feedback& feedback) {
    try {
        // Only UserError is caught; any other exception thrown while logging still leaves this
        // function.
        for (const QString& line : runReportLines(report)) feedback.logLine(line);
    } catch (const UserError&) {
    }
}

} // namespace brevant
