#pragma once
// The first sheet of an Office Open XML workbook (.xlsx), streamed from its zip.
#include "sources/ValueParsers.h"

namespace brevant {

class SheetLinesBuilder;
class SpreadsheetZip;

/// Whether the archive holds an Office Open XML workbook.
bool isXlsxArchive(const SpreadsheetZip& zip);

/// Gives the cells of the workbook's first sheet to out, row by row: shared, inline and
/// rich texts as their text, numbers as the sheet shows them (rs gives the separators),
/// formulas as their stored result, booleans as 1 or 0. Throws SpreadsheetError when
/// the workbook cannot be read: damaged parts, a cell beyond the sheet limits, a shared
/// string that is not there, more than the bounds allow. Returns the sheet's name.
QString readXlsxSheet(SpreadsheetZip& zip, SheetLinesBuilder& out, const RegionalSettings& rs);

} // namespace brevant
