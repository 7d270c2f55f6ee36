// The .xls reader on any file that begins as an OLE2 file: the look at its streams
// before FreeXL opens it (a password's EncryptionInfo, the cells its sheets claim), then
// FreeXL. What is read must hold together and come back the same from a CSV
// (SheetRoundTrip.h); what is refused must say why. FreeXL itself is not built with the
// sanitizers: what it does wrong shows only where it reaches our code.
#include "SheetRoundTrip.h"

using namespace brevant;
using namespace brevant::fuzz;

// FreeXL 1.0.6 leaves 16 bytes a sheet behind in freexl_close for some workbooks
// (corpus/xls_reader/freexl-leaks-on-close.xls): its own leak, which the reader cannot
// mend. Leaks anywhere else still stop the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfreexl.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = bytesOf(data, size);
    // Every input is an OLE2 file by its first bytes, so that the mutations reach its
    // structure rather than the CSV reading.
    bytes.replace(0, std::min<qsizetype>(8, bytes.size()), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const QString path = writeScratchFile(QStringLiteral("models.xls"), bytes);
    checkSheetRoundTrip(bytes, path, (size & 1) ? RegionalSettings::comma() : RegionalSettings::fullStop());
    return 0;
}
