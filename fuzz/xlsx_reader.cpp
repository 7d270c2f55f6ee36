// The .xlsx reader on any workbook. An input that begins as a zip archive is the whole
// file; any other input is cut at its NUL bytes into the sheet, the shared strings and
// the styles of a workbook whose other parts are fixed, so that the XML, which is what
// the reader parses, gets the mutations. What is read must hold together and come back
// the same from a CSV (SheetRoundTrip.h); what is refused must say why.
#include "SheetRoundTrip.h"
#include "tests/support/StoredZip.h"

using namespace brevant;
using namespace brevant::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    QByteArray file = bytes;
    if (!bytes.startsWith("PK")) {
        const QList<QByteArray> parts = bytes.split('\0');
        file = test::xlsxWith(parts.value(0), parts.value(1), parts.value(2));
    }
    checkSheetRoundTrip(file, QStringLiteral("models.xlsx"), (size & 1) ? RegionalSettings::comma() : RegionalSettings::fullStop());
    return 0;
}
