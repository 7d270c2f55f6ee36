/*
 * Connects the CSV validator to the Validate button: it runs validateCSVFile and reports the
 * outcome in an information or error box. A read failure (UserError) resets progress and shows the
 * file error instead. The problems variant also lists bad rows through findCsvProblems and hands
 * them to a callback in place of the box. The file-picker filters and the specification address
 * live here too.
 */
#include "CsvValidation.h"

#include "BuildConfig.h"
#include "CsvFormat.h"
#include "ModelFile.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace brevant {

// Descriptions and patterns alternate, separated by |; the text is only marked for translation
// under the file dialog context, not translated here.
const char* const kCsvFileFilter = QT_TRANSLATE_NOOP("brevant::FileDialog", "CSV files (*.csv)|*.csv|All files (*.*)|*.*");
const char* const kModelsFileFilter = QT_TRANSLATE_NOOP(
    "brevant::FileDialog",
    "CSV and spreadsheet files (*.csv *.txt *.xlsx *.xls *.ods)|*.csv;*.txt;*.xlsx;*.xls;*.ods|CSV files (*.csv)|*.csv|All files (*.*)|*.*");

bool validateCsvFileWithMessages(const QString& fileName, Feedback& feedback, PlatformUi& ui) {
    QString errorText;
    bool valid = false;
    try {
        valid = validateCSVFile(fileName, errorText, feedback);
    } catch (const UserError& e) {
        feedback.resetProgress();
        ui.error(modelFileReadError(e));
        return false;
    }
    if (valid)
        ui.information(QCoreApplication::translate("brevant::CsvValidation", "Correct CSV file"));
    else
        ui.error(QCoreApplication::translate("brevant::CsvValidation", "Not correct CSV file:\r\n%1").arg(errorText));
    return valid;
}

bool validateCsvFileWithProblems(const QString& fileName, const CsvLoadOptions& options, Feedback& feedback,
                                 PlatformUi& ui,
                                 const std::function<void(const QString& headline, const CsvProblemList& list)>& showProblems) {
    QString errorText;
    bool valid = false;
    CsvProblemList list;
    try {
        valid = validateCSVFile(fileName, errorText, feedback, options.regional);
        // A missing or empty file has no rows to list: its message says it all.
        if (QFileInfo(fileName).isFile()) list = findCsvProblems(fileName, options, 1000, &feedback);
    } catch (const UserError& e) {
        feedback.resetProgress();
        ui.error(modelFileReadError(e));
        return false;
    }
    // The headline is the same text the plain box would show, so a valid file whose rows only the
    // loader would stop at still reads "Correct CSV file" above its list.
    const QString headline = valid ? QCoreApplication::translate("brevant::CsvValidation", "Correct CSV file") : QCoreApplication::translate("brevant::CsvValidation", "Not correct CSV file:\r\n%1").arg(errorText);
    // Any problem counted, listed or not, sends the list to the callback when one is given;
    // without a callback the plain box is shown.
    if (list.total > 0 && showProblems) showProblems(headline, list);
    else if (valid) ui.information(headline);
    else ui.error(headline);
    return valid;
}

QString csvSpecificationUrl() { return QStringLiteral(BREVANT_CSV_SPEC_URL); }

} // namespace brevant
