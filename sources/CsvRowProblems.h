#pragma once
// Every row of a CSV model file that the validator or the loader would reject, found
// in one pass, so that a file can be mended at once instead of row by row.
#include "sources/CsvModelLoader.h"

#include <QList>
#include <QString>

namespace brevant {

class Feedback;

struct CsvRowProblem {
    /// Data rows count from 1 (the second line of the file), as the validator's message
    /// counts them; 0 stands for the header line.
    int row = 0;
    /// Position of the column (from 0) the reason is about: the field at fault, or for
    /// a row without enough fields the first one it lacks; -1 when the problem is the
    /// whole row.
    int column = -1;
    /// The column's header name, empty when column is -1.
    QString columnName;
    /// The field as the loader decodes and splits it; the whole line for a row problem.
    QString value;
    QString reason;
    /// The loader would stop at this row (or refuse the file); otherwise only the
    /// validator rejects it and the loader reads it with its defaults: a warning.
    bool stopsLoad = false;

    /// The row as a spreadsheet that opens the file numbers it: the header is row 1.
    int sheetRow() const { return row + 1; }
};

struct CsvProblemList {
    QList<CsvRowProblem> problems;   ///< the first `limit`, in row order
    int total = 0;                   ///< all problems found, listed or not
};

/// Reads the file as the validator and the loader read it (options give the loader's
/// encoding and trimming) and lists every rejection: a row without 30 fields, a row the
/// loader cannot read (fewer than 21 fields), an empty MODEL, a DESCRIPTION_SPEC
/// without a metal code, an LCID that is not a whole number, a first line without
/// MODEL. Throws UserError naming the file when it cannot be read. With feedback, the
/// window keeps drawing while the file is read.
CsvProblemList findCsvProblems(const QString& fileName, const CsvLoadOptions& options, int limit = 1000,
                               Feedback* feedback = nullptr);

/// The headings of the list and of its copies, in the user's language: Row, Column,
/// Reason, Value.
QStringList csvProblemHeadings();
/// The problems as a CSV file for the user's spreadsheet: the headings, then one line
/// per problem with its row as the spreadsheet numbers it; fields separated by
/// `separator` (RegionalSettings::listSeparator), every field quoted, quotes doubled.
QString csvProblemsToCsv(const QList<CsvRowProblem>& problems, QChar separator);
/// The same as an HTML table, which spreadsheets and mail programs paste as cells.
QString csvProblemsToHtml(const QList<CsvRowProblem>& problems);

} // namespace brevant
