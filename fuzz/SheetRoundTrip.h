#pragma once
// What the spreadsheet readers' fuzz targets check on whatever a reader makes of a file:
// the lines hold together as a sheet's CSV export would, and written back as a CSV and
// read again they give the same rows.
#include "FuzzSupport.h"
#include "sources/ModelFile.h"

namespace brevant::fuzz {

/// Reads file (named name) as a models file with rs and checks it. A refused file must
/// say why; a file read as a CSV (no spreadsheet by its content) is not checked here.
void checkSheetRoundTrip(const QByteArray& file, const QString& name, const RegionalSettings& rs);

} // namespace brevant::fuzz
