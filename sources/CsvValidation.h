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

/// The address of the maker's CSV specification page (the Help button and the link).
QString csvSpecificationUrl();

} // namespace brevant
