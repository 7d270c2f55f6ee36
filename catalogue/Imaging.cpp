// The imaging headers come first: glib names a member "signals", which Qt defines as a macro.
#include <vips/vips.h>

#include "Imaging.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <link.h>
#include <mutex>
#include <sys/stat.h>

namespace brevant {

// std::call_once makes concurrent first callers wait for the single start-up; every later call
// returns the stored result without retrying, so a failed start stays failed for the process.
bool initImaging() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = VIPS_INIT("brevant") == 0;
        if (ok) {
            // Both limits at 0: the operation cache keeps no finished operations and holds no
            // files open between conversions.
            vips_cache_set_max(0);
            vips_cache_set_max_files(0);
        }
    });
    return ok;
}

QString imagingLibraries() {
    QStringList files;
    // The callback runs once for each object loaded in the process, the executable included;
    // returning 0 lets the walk go on to the next.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const QString loaded = QString::fromLocal8Bit(info->dlpi_name);
            const QString name = QFileInfo(loaded).fileName();
            static const char* const wanted[] = {"libvips.so", "libvips-cpp.so", "libjpeg.so", "libpng"};
            bool ours = false;
            // Matching on a prefix of the file name also takes versioned names such as
            // libvips.so.42.
            for (const char* prefix : wanted) ours = ours || name.startsWith(QLatin1String(prefix));
            if (!ours) return 0;
            // realpath follows symbolic links to the file really mapped; if it or stat fails, the
            // name as loaded is listed without size or time.
            char* real = realpath(info->dlpi_name, nullptr);
            struct stat st {};
            const bool known = real && stat(real, &st) == 0;
            static_cast<QStringList*>(out)->append(
                known ? QStringLiteral("%1 %2 %3.%4")
                            .arg(QString::fromLocal8Bit(real))
                            .arg(qint64(st.st_size))
                            .arg(qint64(st.st_mtim.tv_sec))
                            .arg(qint64(st.st_mtim.tv_nsec))
                      : loaded);
            std::free(real);
            return 0;
        },
        &files);
    // Sorting keeps the text independent of the order in which the libraries were loaded.
    files.sort();
    return QStringLiteral("libvips %1; %2").arg(QString::fromUtf8(vips_version_string()), files.join(QStringLiteral("; ")));
}

// The bytes are copied out before the reference is dropped, as the unref may free the buffer they
// point into.
QByteArray takeBlob(VipsBlob* blob) {
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

} // namespace brevant
