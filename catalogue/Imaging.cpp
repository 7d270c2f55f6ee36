#include "Imaging.h"

#include <mutex>
#include <vips/vips.h>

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

} // namespace brevant
