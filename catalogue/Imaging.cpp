// The imaging headers come first: glib names a member "signals", which Qt defines as a macro.
#include <vips/vips.h>

#include "Imaging.h"

#include <mutex>

namespace brevant {

bool initImaging() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = VIPS_INIT("brevant") == 0;
        if (ok) {
            vips_cache_set_max(0);
            vips_cache_set_max_files(0);
        }
    });
    return ok;
}

QByteArray takeBlob(VipsBlob* blob) {
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

} // namespace brevant
