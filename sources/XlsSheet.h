#pragma once
// The first sheet of an Excel 97–2003 workbook (.xls), through FreeXL; and the other
// OLE2 files a spreadsheet program saves: a workbook locked with a password.
#include "sources/ValueParsers.h"

#include <QByteArray>
#include <QString>

namespace brevant {

class SheetLinesBuilder;

/// Whether bytes begin as an OLE2 compound file (.xls, and an encrypted .xlsx).
bool isOle2File(const QByteArray& bytes);

/// Whether an OLE2 file holds an EncryptionInfo stream: an Office Open XML workbook
/// saved with a password is such a file, its workbook encrypted inside.
bool hasEncryptionInfoStream(const QByteArray& bytes);

/// Gives the cells of the workbook's first sheet to out, row by row: texts as their
/// text, numbers in the General form (rs gives the decimal separator), dates and times
/// as FreeXL writes them. FreeXL gives neither a cell's number format nor a formula's
/// result: numbers of every format come in the General form, formula cells are empty.
/// Throws SpreadsheetError when the file cannot be read (damaged, locked with a
/// password). Returns the sheet's name.
QString readXlsSheet(const QString& path, const QByteArray& bytes, SheetLinesBuilder& out, const RegionalSettings& rs);

} // namespace brevant
