#pragma once
#include "sources/CsvRowProblems.h"

#include <QString>
#include <functional>

namespace brevant {

class Feedback;
class PlatformUi;

/// The filter of the variants file's picker.
extern const char* const kCsvFileFilter;
/// The filter of the models files' pickers: spreadsheets are models files too.
extern const char* const kModelsFileFilter;

/// What the Validate button does once the window has shown the wait cursor and
/// disabled the button: checks the file and says the outcome in a box ("Correct CSV
/// file", or "Not correct CSV file:" with the reason on its own line). A file that
/// exists but cannot be read gives an error box naming the file error. The progress
/// bar is reset in every case. Returns true when the file is valid.
bool validateCsvFileWithMessages(const QString& fileName, Feedback& feedback, PlatformUi& ui);

/// The Validate button with every bad row: as ValidateCsvFileWithMessages, but when the
/// validator or the loader (read with options) would reject a row, showProblems gets
/// the box's text as the headline ("Not correct CSV file:" and the reason, or "Correct
/// CSV file" when only the loader would stop) and the list, instead of the box. A file
/// both accept gives the "Correct CSV file" box. Returns what the validator says.
bool validateCsvFileWithProblems(const QString& fileName, const CsvLoadOptions& options, Feedback& feedback,
                                 PlatformUi& ui,
                                 const std::function<void(const QString& headline, const CsvProblemList& list)>& showProblems);

/// What a browse button asks for: a models file (CSV or spreadsheet) or a CSV file.
enum class FileKind { Models, Csv };

/// The shared handler of the three CSV browse buttons: opens the file dialog in the
/// folder of the current text (the dialog's own start when it has no folder part) and
/// returns the chosen full file name, or currentText unchanged when the user cancels.
QString askForCsvFile(const QString& currentText, PlatformUi& ui, FileKind kind = FileKind::Csv);

/// The address of the maker's CSV specification page (the Help button and the link).
QString csvSpecificationUrl();

} // namespace brevant
