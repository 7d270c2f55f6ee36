#pragma once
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

/// Trims U+0000..U+0020 at both ends, then removes every double quote when quote is
/// not empty.
QString finishCSVField(QStringView field, QStringView quote);

/// The header line of the generic CSV file: 30 quoted column names.
extern const char* const kExpectedCsvHeader;

/// Checks a generic CSV file: every data row must have as many fields as the header.
/// Returns true when valid; otherwise errorText holds the reason. Throws UserError when
/// the file exists but cannot be read. Reports progress through feedback.
bool validateCSVFile(const QString& fileName, QString& errorText, Feedback& feedback);

} // namespace brevant
