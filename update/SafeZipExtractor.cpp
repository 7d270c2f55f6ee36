/*
 * Unpacks an update archive held in memory with libzip, in two passes. The first pass reads each
 * entry's name and Unix file type, cleans the name with safeRelativePath and refuses the whole
 * archive on any bad entry. The second pass creates the folders and writes the files below the
 * target folder. unique_ptr deleters close the archive and each open entry on every exit, thrown
 * errors included.
 */
#include "update/SafeZipExtractor.h"

#include "core/Feedback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <zip.h>

#include <sys/stat.h>
#include <memory>
#include <vector>

namespace brevant {

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back to its source.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One checked entry kept for the second pass: its index in the archive, its cleaned path, and
// whether the raw name ended in a separator.
struct Entry {
    zip_uint64_t index;
    QString relativePath;
    bool isFolder;
};

} // namespace

std::optional<QString> SafeZipExtractor::safeRelativePath(const QString& entryName) {
    QString name = entryName;
    // Backslashes become slashes before any check, so "..\x" is refused just as "../x" is.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return std::nullopt;
    // "C:..." is absolute on the system the archives come from.
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return std::nullopt;
    QStringList kept;
    // Empty parts and "." are dropped, and ".." removes the part before it. For example,
    // "a//./b/../c" gives "a/c", while "../x" and "a/../../x" climb above the folder and are
    // refused.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty()) return std::nullopt;
            kept.removeLast();
            continue;
        }
        for (const QChar c : part)
            if (c.unicode() < 0x20) return std::nullopt;
        kept << part;
    }
    // "./" and "a/.." both give the empty path, meaning the folder itself.
    return kept.join(QLatin1Char('/'));
}

void SafeZipExtractor::extract(const QByteArray& archive, const QString& folder) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip leaves the bytes owned by archive, which stays alive for as long as zip
    // is open within this call.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive cannot be read."));
    }
    // ZIP_CHECKCONS makes libzip run extra consistency checks while opening.
    ZipHandle zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        // A failed open leaves the source with the caller, so it is freed here.
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive cannot be opened: %1").arg(why));
    }
    zip_error_fini(&error);

    // Check every entry first, so a bad one refuses the archive before a single file
    // has been written.
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // With ZIP_FL_ENC_GUESS the name comes back as UTF-8. A null name becomes empty and is
        // refused by safeRelativePath.
        const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const std::optional<QString> relative = safeRelativePath(name);
        if (!relative)
            throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive holds an entry outside its folder: \"%1\"").arg(name));

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Only entries made on Unix carry a file mode. Its upper 16 bits hold st_mode, whose
        // S_IFMT bits give the file type.
        if (zip_file_get_external_attributes(zip.get(), index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const mode_t type = (attributes >> 16) & S_IFMT;
            // A type of 0 means no type was recorded, and it passes. Links, devices, pipes and
            // sockets are refused.
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive holds a link or special file: \"%1\"").arg(name));
        }
        // Taken from the raw name, so a name ending in a backslash counts as a folder too.
        const bool isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        // Skipped only after the checks above, so a "./" entry with link bits still refuses the
        // archive.
        if (relative->isEmpty()) continue; // "./": the folder itself
        entries.push_back({index, *relative, isFolder});
    }

    // Joined as text: QDir::filePath would take a name such as ":x" for a resource path
    // and give it back as it stands, outside the folder.
    const QString root = QDir(folder).path() + QLatin1Char('/');
    // Entries are written in archive order. When two entries share a cleaned path, the later one's
    // content is what remains.
    for (const Entry& e : entries) {
        const QString target = root + e.relativePath;
        if (e.isFolder) {
            if (!QDir().mkpath(target))
                throw UserError(QCoreApplication::translate("LiveUpdate", "The folder \"%1\" cannot be created.").arg(target));
            continue;
        }
        // Parents are created here for files whose folder entry is missing or comes later in the
        // archive.
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent))
            throw UserError(QCoreApplication::translate("LiveUpdate", "The folder \"%1\" cannot be created.").arg(parent));

        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), e.index, 0));
        if (!in)
            throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive entry \"%1\" cannot be read: %2")
                                .arg(e.relativePath, QString::fromUtf8(zip_strerror(zip.get()))));
        QFile out(target);
        // Truncate replaces an existing file of the same name completely.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UserError(QCoreApplication::translate("LiveUpdate", "The file \"%1\" cannot be written: %2").arg(target, out.errorString()));
        // Each entry is copied in 64 KiB pieces, so a large unpacked file never has to fit in
        // memory at once.
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            // A negative count is a read or decompression error in the entry.
            if (n < 0)
                throw UserError(QCoreApplication::translate("LiveUpdate", "The update archive entry \"%1\" is damaged.").arg(e.relativePath));
            if (n == 0) break;
            if (out.write(buffer, n) != n)
                throw UserError(QCoreApplication::translate("LiveUpdate", "The file \"%1\" cannot be written: %2").arg(target, out.errorString()));
        }
        // flush reports a failed write still held in Qt's buffer. The file is closed when out goes
        // out of scope.
        if (!out.flush())
            throw UserError(QCoreApplication::translate("LiveUpdate", "The file \"%1\" cannot be written: %2").arg(target, out.errorString()));
    }
}

} // namespace brevant
