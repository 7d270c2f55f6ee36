#pragma once
#include "sources/ValueParsers.h"

#include <QString>
#include <QStringList>

namespace brevant {

class Feedback;

/// Cuts a line into fields. A quote character flips between inside and outside
/// quotes (and is kept until finishCSVField removes it); the delimiter ends a field
/// only outside quotes. With keepEmpty off, empty fields are dropped except the last.
QStringList splitCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty);

/// splitCSVFields into fields, reusing the strings fields holds already: a loop over
/// the lines of a big file then builds its fields without allocating for every one.
void splitCSVFieldsInto(QStringList& fields, QStringView line, QChar delimiter, QStringView quote, bool keepEmpty);

/// The number of fields splitCSVFields would return, without building them.
int countCSVFields(QStringView line, QChar delimiter, QStringView quote, bool keepEmpty);

/// The columns of the header line below (30).
int expectedCsvColumns();

/// The field separator of a model file, from its header line: a semicolon or a tab when
/// the line splits into the expected columns under it and not under a comma (a CSV
/// saved by a spreadsheet where the comma is the decimal separator); else the comma.
QChar detectCsvSeparator(QStringView headerLine);

/// Trims U+0000..U+0020 at both ends, then removes every double quote when quote is
/// not empty.
QString finishCSVField(QStringView field, QStringView quote);

/// The header line of the generic CSV file: 30 quoted column names.
extern const char* const kExpectedCsvHeader;

/// Checks a generic CSV file: every data row must have as many fields as the header,
/// cut at the separator the header shows; a spreadsheet's first sheet is checked the
/// same way (rs writes its numbers). Returns true when valid; otherwise errorText holds
/// the reason. Throws UserError when the file exists but cannot be read, a spreadsheet
/// that cannot be read included. Reports progress through feedback.
bool validateCSVFile(const QString& fileName, QString& errorText, Feedback& feedback,
                     const RegionalSettings& rs = RegionalSettings::system());

} // namespace brevant
