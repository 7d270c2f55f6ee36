#pragma once
#include <QString>

namespace brevant {

class Feedback;
class PlatformUi;

/// The filter of the three CSV file pickers of the source page.
extern const char* const kCsvFileFilter;

/// What the Validate button does once the window has shown the wait cursor and
/// disabled the button: checks the file and says the outcome in a box ("Correct CSV
/// file", or "Not correct CSV file:" with the reason on its own line). A file that
/// exists but cannot be read gives an error box naming the file error. The progress
/// bar is reset in every case. Returns true when the file is valid.
bool validateCsvFileWithMessages(const QString& fileName, Feedback& feedback, PlatformUi& ui);

/// The shared handler of the three CSV browse buttons: opens the file dialog in the
/// folder of the current text (the dialog's own start when it has no folder part) and
/// returns the chosen full file name, or currentText unchanged when the user cancels.
QString askForCsvFile(const QString& currentText, PlatformUi& ui);

/// The address of the maker's CSV specification page (the Help button and the link).
QString csvSpecificationUrl();

} // namespace brevant
