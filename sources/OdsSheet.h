#pragma once
// The first sheet of an OpenDocument spreadsheet (.ods), streamed from its zip.
#include "sources/ValueParsers.h"

namespace brevant {

class SheetLinesBuilder;
class SpreadsheetZip;

/// Whether the archive holds an OpenDocument spreadsheet (its mimetype entry says so).
bool isOdsArchive(SpreadsheetZip& zip);

/// Gives the cells of the first sheet to out, row by row: texts as their text, numbers
/// as the sheet shows them (rs gives the separators), formulas as their stored result,
/// booleans as 1 or 0; repeated rows and cells as many times as they stand for.
/// Throws SpreadsheetError when the file cannot be read: damaged parts, a value beyond
/// the sheet limits, more than the bounds allow. Returns the sheet's name.
QString readOdsSheet(SpreadsheetZip& zip, SheetLinesBuilder& out, const RegionalSettings& rs);

} // namespace brevant
