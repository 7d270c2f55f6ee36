// The update archive on any bytes, unpacked into a folder of its own. Whether the
// archive is refused or unpacked, nothing may appear beside that folder, and below it
// only plain files and folders: no link, nothing special.
#include "FuzzSupport.h"
#include "update/SafeZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace brevant;
using namespace brevant::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString outer = scratchFolder() + QStringLiteral("/zip");
    const QString folder = outer + QStringLiteral("/update");
    QDir(outer).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder), folder);
    const QStringList scratchBefore = QDir(scratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    try {
        SafeZipExtractor::extract(bytesOf(data, size), folder);
    } catch (const UserError&) {
        // refused or failed part-way: what was written must still be inside
    }

    const QStringList beside = QDir(outer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    FUZZ_CHECK(beside == QStringList{QStringLiteral("update")}, beside.join(QLatin1Char('|')));
    const QStringList scratchAfter = QDir(scratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    FUZZ_CHECK(scratchAfter == scratchBefore, scratchAfter.join(QLatin1Char('|')));
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        FUZZ_CHECK(!info.isSymLink(), info.filePath());
        FUZZ_CHECK(info.isFile() || info.isDir(), info.filePath());
        FUZZ_CHECK(info.canonicalFilePath().startsWith(root + QLatin1Char('/')), info.filePath());
    }
    QDir(outer).removeRecursively();
    return 0;
}
