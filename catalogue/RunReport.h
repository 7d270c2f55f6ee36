#pragma once
// What a generation run did, counted as it goes: shown on the last page, written at the
// end of the run log and printed by an unattended run.
#include <QList>
#include <QString>
#include <QStringList>

class QLocale;

namespace brevant {

class Feedback;

/// A new model that names a picture the run did not find.
struct MissingPicture {
    QString model;  ///< its key as the grid shows it: code, metal, title, colour
    QString path;   ///< PATH_RELATIVA as the model names it
    QString folder; ///< where the run looked for it: the Image Path and the path's own folders
    bool operator==(const MissingPicture&) const = default;
};

struct RunReport {
    /// The model loop ran (the run got past its checks and the overwrite question).
    bool modelsWritten = false;
    int modelsInserted = 0;
    int modelsUpdated = 0;
    /// Models whose INSERT or UPDATE failed: the statement was logged and the run went on.
    int modelsSkipped = 0;
    int picturesStored = 0;
    /// Of picturesStored: the pictures taken over from the catalogue the run replaced,
    /// prepared from the same file as it is now and as the run prepares them.
    int picturesReused = 0;
    /// New models whose PATH_RELATIVA names no file in the Image Path (or several files
    /// that differ only in letter case), in model order.
    QList<MissingPicture> picturesMissing;
    /// Picture files that exist but could not be read or encoded (damaged, not a
    /// picture, too large), in model order.
    QStringList picturesRefused;
    int variantsImported = 0;
    /// Variants lines (or photo-catalogue variants) not imported: a value that is not a
    /// number, or an INSERT that failed.
    int variantLinesRefused = 0;
    /// From the end of the input checks to the end of the closing steps.
    qint64 elapsedMs = 0;
    /// Size in bytes of the catalogue in the output folder once published; -1 when the
    /// run did not replace the catalogue.
    qint64 catalogueBytes = -1;
};

/// How many names of missing and refused pictures the summary lists before "and N more".
constexpr int kReportNamesShown = 10;

/// Who reads a text: the run log keeps it in English with plain figures, the window
/// shows it in the user's language and with the user's digits.
enum class ReportReader { RunLog, User };

/// The summary as run-log lines, English, without the timestamp the run log adds.
QStringList runReportLines(const RunReport& report, int namesShown = kReportNamesShown);

/// The summary as the window shows it: sentences in the language of the installed
/// translation, figures written as locale writes them; without the catalogue's path
/// and the missing pictures, which the window shows on their own.
QStringList runReportSentences(const RunReport& report, const QLocale& locale, int namesShown = kReportNamesShown);

/// The catalogue's path and size, as the window shows it beside its button.
QString catalogueSentence(const RunReport& report, const QString& cataloguePath, const QLocale& locale);

/// The headings of the missing-picture list: model, picture, folder searched.
QStringList missingPictureHeadings();
/// The missing pictures as CSV text for a spreadsheet: the headings, then one line
/// per picture, fields between separator (RegionalSettings::listSeparator), every
/// field quoted, quotes doubled, lines ended with CR LF.
QString missingPicturesToCsv(const QList<MissingPicture>& pictures, QChar separator);

/// Writes runReportLines to the run log, one entry per line. A run log that no longer
/// takes lines does not turn a finished run into a failed one: the error is swallowed.
void writeRunReport(const RunReport& report, Feedback& feedback);

/// h:mm:ss, or m:ss under an hour.
QString formatElapsed(qint64 ms);

} // namespace brevant
