#pragma once
// What a generation run did, counted as it goes: shown on the last page, written at the
// end of the run log and printed by an unattended run.
#include <QString>
#include <QStringList>

namespace brevant {

class Feedback;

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
    /// that differ only in letter case): the path as the model names it, in model order.
    QStringList picturesMissing;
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

/// The summary as run-log lines, English, without the timestamp the run log adds.
/// Who reads the lines: the run log keeps them in English, the window shows them in the
/// user's language.
enum class ReportReader { RunLog, User };
QStringList runReportLines(const RunReport& report, int namesShown = kReportNamesShown,
                           ReportReader reader = ReportReader::RunLog);

/// Writes runReportLines to the run log, one entry per line. A run log that no longer
/// takes lines does not turn a finished run into a failed one: the error is swallowed.
void writeRunReport(const RunReport& report, Feedback& feedback);

/// h:mm:ss, or m:ss under an hour.
QString formatElapsed(qint64 ms);

} // namespace brevant
