// The .xls reader on any file that begins as an OLE2 file: the look at its streams
// before FreeXL opens it (a password's EncryptionInfo, the cells its sheets claim), then
// FreeXL in its child process. What is read must hold together and come back the same
// from a CSV (SheetRoundTrip.h); what is refused must say why. FreeXL itself is not built
// with the sanitizers, and what it does wrong ends its child process only (the inputs
// that showed it, crash-freexl-*.xls and freexl-leaks-on-close.xls, are in the corpus).
#include "SheetRoundTrip.h"

using namespace brevant;
using namespace brevant::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = bytesOf(data, size);
    // Every input is an OLE2 file by its first bytes, so that the mutations reach its
    // structure rather than the CSV reading.
    bytes.replace(0, std::min<qsizetype>(8, bytes.size()), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const QString path = writeScratchFile(QStringLiteral("models.xls"), bytes);
    checkSheetRoundTrip(bytes, path, (size & 1) ? RegionalSettings::comma() : RegionalSettings::fullStop());
    return 0;
}
