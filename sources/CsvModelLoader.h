#pragma once
#include "sources/CategoryIds.h"
#include "sources/ValueParsers.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace brevant {

class Feedback;
class ModelTable;
class PlatformUi;

/// Settings of section Import that change how a CSV file is read.
struct CsvLoadOptions {
    bool utf8Encoding = true;   // UTF8Encoding: UTF-8 (BOM skipped), lines that are not UTF-8 in Windows-1252;
                                // off: BOM detection, else Windows-1252
    bool trimFields = false;    // TrimFields: trim every field once more, also inside quotes
    bool debug = false;         // Debug: write every row to the run log
    /// Threads that split and map the rows of a large file while this thread stores them;
    /// 0: one per core, at most two. 1, a small file or Debug: row by row on this thread.
    /// The table is the same either way.
    int threads = 0;
    /// From how many data rows the threads are used, and how many rows each of their
    /// chunks holds. What suits the window; the fuzz target sends every input the
    /// threaded way, in chunks of a few rows, and checks that the table is the same.
    int parallelFromRows = 4096;
    int chunkRows = 256;
    RegionalSettings regional = RegionalSettings::system();
};

/// What a load leaves for the window.
struct CsvLoadResult {
    /// Every row was stored: the table is sorted by model key and read-only, and the
    /// window goes on to point the grid at it and set up the languages. False when a
    /// row stopped the load (its error box has been shown) or the file could not be read.
    bool completed = false;
    /// The currency of price 1 of the last row that had a price 1 (the window's currency code); empty
    /// optional when no row had one, so the window keeps its previous currency.
    std::optional<QString> currency;
    /// The language to filter on after the load (the window's active language): the first entry of
    /// the language list, -1 when no row was loaded.
    int activeLanguageLcid = -1;
    /// Models stored.
    int rowsStored = 0;
    /// The text of the error box when completed is false.
    QString errorText;
};

/// A row that cannot be loaded; stops the load.
struct CsvRowError : std::runtime_error {
    explicit CsvRowError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// Fields a data row needs for the loader: MODEL .. TAG. Rows may stop there.
constexpr int kCsvMinFields = 21;

/// The loader's reading of an LCID field: decimal digits with an optional sign, within
/// 32 bits, blanks around allowed. False for anything else, an empty text included.
bool parseCsvLcid(const QString& text, int* value);

/// The field at index read as a decimal number with the regional settings; def when
/// the row has no such field or its text is not a number.
double CSVFieldAsFloat(int index, const QStringList& fields, double def, const RegionalSettings& rs);
/// The field at index; def when the row has no such field.
QString CSVFieldAsText(int index, const QStringList& fields, const QString& def);

/// Fills the model table from a CSV file of the 30-column layout (both the generic CSV
/// file and the photo-catalogue product's export). Owns the description dictionaries
/// and id counters, which keep their values until the next load.
///
/// The caller shows the wait cursor around load(). A header that is not a CSV model
/// header ends the program through feedback.writeLog("Incorrect CSV File", true, true,
/// true); with a test double that throws, the exception leaves load() after the clean-up.
class CsvModelLoader {
public:
    CsvModelLoader(ModelTable& table, Feedback& feedback, PlatformUi& ui);

    /// Replaces the table's models, triples and languages with those of the file. A row
    /// with fewer than 21 fields, an LCID that is not an integer or an empty key field
    /// stops the load at that row with an error box naming the row; the rows before it
    /// stay. A file that cannot be read gives an error box naming the file error. The
    /// status line is cleared and display updates resume in every case. When UTF-8 lines
    /// had to be read as Windows-1252, one run-log line says how many. Whether the load
    /// is the source's whole content is the caller's to mark (ImportSession::finishLoad).
    /// The file may be a spreadsheet (ModelFileLines): its first sheet is read as the
    /// CSV would be, and one that cannot be read gives an error box with the reason.
    CsvLoadResult load(const QString& fileName, const CsvLoadOptions& options);

    const CategoryDictionaries& dictionaries() const { return m_dictionaries; }

private:
    ModelTable& m_table;
    Feedback& m_feedback;
    PlatformUi& m_ui;
    CategoryDictionaries m_dictionaries;
    QString m_separatorsLogged; ///< the run-log line of the separators last used
};

} // namespace brevant
