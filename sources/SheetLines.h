#pragma once
// What every spreadsheet reader shares: the bounds a hostile file meets, the error that
// refuses it, and the builder that turns a sheet's cells into the lines the CSV loader
// reads, so that a sheet is read as the spreadsheet's own CSV export would be.
#include "core/Feedback.h"
#include "sources/TextFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringEncoder>
#include <utility>
#include <vector>

namespace brevant {

/// The context of the readers' texts for the user.
class Spreadsheet {
    Q_DECLARE_TR_FUNCTIONS(brevant::Spreadsheet)
};

/// A spreadsheet that cannot be read, with the reason for the user (translated). The
/// load or the check that meets it stops with an error box; the program goes on.
struct SpreadsheetError : UserError {
    using UserError::UserError;
};

/// The largest sheet expected is a catalogue of 500,000 models (five times the largest
/// one the benchmarks load), about 600 MB of sheet XML when every text is written inline
/// (1.2 KB a row), half that with shared strings. No file may inflate to more XML than
/// this, all its parts together, whatever its zip directory claims: a zip bomb stops here.
constexpr qint64 kMaxSpreadsheetXmlBytes = qint64(1) << 30;
/// The cell texts kept from one sheet (its lines, and the shared strings they come from):
/// the 500,000 models above as CSV are about 115 MB.
constexpr qint64 kMaxSheetTextBytes = qint64(512) << 20;
/// A single piece of XML (a text, a comment, a tag with its attributes) may take this
/// many bytes of the file: QXmlStreamReader keeps a piece whole until it ends, and takes
/// time that grows with the square of a comment's length. The longest text a cell holds
/// (32,767 characters, written as character references) is a third of it.
constexpr qint64 kMaxXmlPieceBytes = qint64(2) << 20;
/// Elements nested deeper than this: a spreadsheet's XML nests a dozen at most, and each
/// open element costs the reader memory of its own, so a file of nothing but start tags
/// would cost many times its size.
constexpr int kMaxXmlDepth = 256;
/// The sheet limits of the spreadsheet programs: rows 1..1,048,576, columns A..XFD.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

/// The bounds above, which tests and fuzz targets make smaller to reach them quickly.
struct SpreadsheetLimits {
    qint64 xmlBytes = kMaxSpreadsheetXmlBytes;
    qint64 textBytes = kMaxSheetTextBytes;
};

/// The reason texts of the readers, the same for every format.
QString spreadsheetDamagedError(const QString& detail);
QString spreadsheetTooLargeError();
QString xmlPieceTooLargeError();
QString xmlTooDeepError();
QString xmlDocumentTypeError();
QString workbookClaimsTooMuchError();
QString spreadsheetPasswordError();
QString cellOutsideSheetError(const QString& cell);

/// Builds the lines of a sheet from its cells. Cells come row by row, top to bottom,
/// and left to right within a row; empty cells may be left out. Each line holds the
/// fields of one row separated by kSeparator, a control character that no field keeps.
///
/// The rules of a spreadsheet's CSV export: the first row is the header; a row has as
/// many fields as the header has columns, or more when it has values further right;
/// an empty row between rows with values is a line of empty fields; rows after the last
/// row with a value are no lines. A cell's text is cleaned as a CSV field is (blanks and
/// control characters at both ends removed, double quotes removed), so that the fields
/// are those the CSV of the same sheet gives.
class SheetLinesBuilder {
public:
    static constexpr char kSeparator = '\x1F';

    explicit SheetLinesBuilder(qint64 maxTextBytes = kMaxSheetTextBytes);

    /// The cell at row and column (both from 0). Throws SpreadsheetError when a row or a
    /// column lies beyond the sheet limits, when a cell comes before one already given,
    /// or when the texts outgrow the bound.
    void cell(int row, int column, QByteArrayView utf8);
    void cell(int row, int column, QStringView text);

    /// The lines, header first. The builder is empty afterwards.
    TextLines finish();

    /// What the texts kept so far take, for readers that keep texts of their own (shared
    /// strings) within the same bound.
    void charge(qint64 bytes);
    /// The lines will likely take about this many bytes: room is set aside at once (it
    /// costs memory only where it is written), not grown step by step, each step leaving
    /// the last one's copy behind.
    void expect(qint64 bytes);
    qint64 maxBytes() const { return m_maxBytes; }

private:
    void place(int row, int column, QByteArrayView text);   // text: cleaned
    void closeRow();
    void appendSeparators(qsizetype count);
    char* extend(qsizetype more);   // room for more bytes at the end, within the bound

    qint64 m_maxBytes;
    qint64 m_charged = 0;
    QByteArray m_bytes;           // the lines, in its first m_used bytes
    qsizetype m_used = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
    QByteArray m_text;            // scratch: a cell's text in UTF-8
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    int m_row = -1;               // the row being filled, -1 before the first
    qsizetype m_rowStart = 0;     // where its line starts in m_bytes
    int m_fields = 0;             // fields written to it so far (0: no value yet)
    int m_lastColumn = -1;        // the column of the last cell given in it
    int m_headerFields = 0;
    int m_linesDone = 0;          // rows 0 .. m_linesDone - 1 are lines already
};

/// Removes blanks and control characters at both ends, double quotes, and turns the
/// field separator of sheet lines into a blank: a cell's text as its CSV field.
void cleanCellText(QByteArray& utf8);

} // namespace brevant
