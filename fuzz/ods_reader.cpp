// The .ods reader on any spreadsheet. An input that begins as a zip archive is the whole
// file; any other input is cut at its first NUL byte into the content and the styles of
// a spreadsheet, so that the XML, which is what the reader parses, gets the mutations.
// What is read must hold together and come back the same from a CSV
// (SheetRoundTrip.h); what is refused must say why.
#include "SheetRoundTrip.h"
#include "tests/support/StoredZip.h"

using namespace brevant;
using namespace brevant::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    QByteArray file = bytes;
    if (!bytes.startsWith("PK")) {
        const qsizetype cut = bytes.indexOf('\0');
        file = test::odsWith(cut < 0 ? bytes : bytes.left(cut), cut < 0 ? QByteArray() : bytes.mid(cut + 1));
    }
    checkSheetRoundTrip(file, QStringLiteral("models.ods"), (size & 1) ? RegionalSettings::comma() : RegionalSettings::fullStop());
    return 0;
}
