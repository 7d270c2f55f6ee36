// The update site's text files on any bytes: the version file's first line, the file
// list's archive line and its further lines, read as the update check reads them.
// Versions compare as an order; an archive name that passes is unpacked into a folder
// of another name beside it; every line stays one line when rewritten; and a name
// that may be unpacked always stays below the update folder.
#include "FuzzSupport.h"
#include "update/SafeZipExtractor.h"
#include "update/UpdateRules.h"

#include <QDir>

using namespace brevant;
using namespace brevant::fuzz;

namespace {

void checkVersions(const QString& a, const QString& b) {
    FUZZ_CHECK(!isNewerVersion(a, a), a);
    FUZZ_CHECK(!(isNewerVersion(a, b) && isNewerVersion(b, a)), a + QStringLiteral(" | ") + b);
    if (parseVersion(a)) FUZZ_CHECK(!parseVersion(a)->isEmpty(), a);
}

void checkArchiveLine(const QString& line) {
    const ArchiveEntry archive = parseArchiveLine(line);
    FUZZ_CHECK(archive.size >= 0, line);
    if (!isPlainFileName(archive.name)) return;
    const QString folder = updateFolderName(archive.name);
    FUZZ_CHECK(isPlainFileName(folder), folder);
    // The folder is emptied before unpacking; it must never be the archive itself.
    FUZZ_CHECK(folder != archive.name, folder);
}

void checkEntryName(const QString& name) {
    const std::optional<QString> relative = SafeZipExtractor::safeRelativePath(name);
    if (!relative) return;
    const QString root = QStringLiteral("/update/folder");
    // Joined as the extractor joins it.
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + *relative);
    FUZZ_CHECK(target == root || target.startsWith(root + QLatin1Char('/')), name + QStringLiteral(" -> ") + target);
    FUZZ_CHECK(!relative->startsWith(QLatin1Char('/')) && !relative->contains(QLatin1Char('\\')), *relative);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = downloadedTextLines(bytesOf(data, size));
    if (lines.isEmpty()) return 0;
    const FolderMacroValues macros = FolderMacroValues::forLinux(QStringLiteral("/opt/brevant/brevant"),
                                                                 QStringLiteral("/tmp/"));
    checkVersions(lines.first().trimmed(), getOwnFileVersion());
    checkArchiveLine(lines.first());
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        checkEntryName(line);
        if (n + 1 < lines.size()) checkVersions(line, lines[n + 1]);
        if (n == 0) continue;
        const QString target = fileListTarget(line);
        FUZZ_CHECK(!target.contains(QLatin1Char(',')), target);
        try {
            const QString rewritten = rewriteFileListLine(line, macros);
            FUZZ_CHECK(fileListTarget(rewritten) == target, rewritten);
            FUZZ_CHECK(!rewritten.contains(QLatin1Char('\n')) && !rewritten.contains(QLatin1Char('\r')), rewritten);
        } catch (const UserError&) {
            // a number that is not a whole number refuses the update
        }
    }
    return 0;
}
