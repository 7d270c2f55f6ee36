#pragma once
// A models file as lines of fields, whatever it was saved as: a CSV with commas,
// semicolons or tabs between its fields, or a spreadsheet (.xlsx, .xls, .ods) recognised
// by its content. The loader, the validator and the list of bad rows read every format
// through this, so that one sheet gives the same rows saved any of those ways.
#include "sources/SheetLines.h"
#include "sources/TextFile.h"
#include "sources/ValueParsers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brevant {

enum class ModelFileFormat { Csv, Xlsx, Xls, Ods };

/// What the user is told when a models file cannot be read: the error, and for a file
/// the system would not give (a spreadsheet's reasons say their own remedy) what to do.
QString modelFileReadError(const UserError& error);

class ModelFileLines {
public:
    /// Reads path, whose bytes are given: a spreadsheet gives the rows of its first sheet
    /// (numbers written with rs); any other file is a CSV decoded as decoding says.
    /// Throws UserError naming the file when a spreadsheet cannot be read; a file of 0
    /// bytes named as a spreadsheet is refused so too (a CSV of 0 bytes has no lines).
    static ModelFileLines read(const QString& path, const QByteArray& bytes, TextDecoding decoding,
                               const RegionalSettings& rs, const SpreadsheetLimits& limits = {});
    /// The same, reading the file first (UserError when it cannot be read).
    static ModelFileLines read(const QString& path, TextDecoding decoding, const RegionalSettings& rs);

    ModelFileFormat format() const { return m_format; }
    bool isSpreadsheet() const { return m_format != ModelFileFormat::Csv; }
    /// What stands between the fields of a line: for a CSV the separator its header
    /// line shows (a comma unless the header splits into the 30 columns only under a
    /// semicolon or a tab), for a sheet a control character of its own.
    QChar separator() const { return m_separator; }
    /// The name of the sheet read, for the run log.
    const QString& sheetName() const { return m_sheetName; }

    TextLines& lines() { return m_lines; }
    const TextLines& lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }

    /// Cuts a line into its fields (quotes work as the CSV format has them).
    void split(QStringView line, QStringList& fields) const;
    int count(QStringView line) const;
    /// A line as a person reads it: a sheet's fields with the list separator a CSV
    /// export of the user's locale writes (a semicolon where the decimal separator is a
    /// comma); a CSV line as it is.
    QString display(QStringView line) const;

    /// For the run log: how the file was read, when not as a CSV with commas.
    QString readingNote(const QString& path) const;

private:
    /// A zip archive (from bytes, or from the file when bytes is null) or an OLE2 file.
    static ModelFileLines readSpreadsheet(const QString& path, const QByteArray* bytes, const RegionalSettings& rs,
                                          const SpreadsheetLimits& limits);
    ModelFileLines(TextLines lines, ModelFileFormat format, QChar separator, QChar listSeparator)
        : m_lines(std::move(lines)), m_format(format), m_separator(separator), m_listSeparator(listSeparator) {}

    TextLines m_lines;
    ModelFileFormat m_format;
    QChar m_separator;
    QChar m_listSeparator;
    QString m_sheetName;
};

} // namespace brevant
