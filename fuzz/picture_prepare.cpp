// Picture preparation on any bytes, stored under a name that makes it a PNG or a
// JPEG, at every image quality. A picture that is prepared is stored as the format it
// was read as, three colour channels for a JPEG, at exactly the size the image-quality
// rule gives; a picture that is refused says why.
// The imaging headers come first: glib names a member "signals", which Qt defines as a macro.
#include <vips/vips8>

#include "FuzzSupport.h"
#include "catalogue/Imaging.h"
#include "catalogue/Pictures.h"

#include <QFile>

using namespace brevant;
using namespace brevant::fuzz;

namespace {

// Small areas, so that the resizing steps run on small pictures too.
const int kMaxAreas[] = {500000, 4096, 100, 1};

std::optional<QSize> headerSize(const QString& path, PictureFormat format) {
    try {
        const QByteArray name = QFile::encodeName(path);
        const vips::VImage header = format == PictureFormat::Png ? vips::VImage::pngload(name.constData())
                                                                 : vips::VImage::jpegload(name.constData());
        return QSize(header.width(), header.height());
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<QSize> storedSize(const QByteArray& bytes, int* bands) {
    try {
        const vips::VImage stored = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "");
        *bands = stored.bands();
        return QSize(stored.width(), stored.height());
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!initImaging()) fail("libvips started", QString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    // The name decides how the file is read, as in the program: mostly by its content,
    // every fourth input the other way round, as a user's misnamed file would be.
    bool png = bytes.startsWith("\x89PNG");
    if (size % 4 == 3) png = !png;
    const PictureFormat format = png ? PictureFormat::Png : PictureFormat::Jpeg;
    const QString path = writeScratchFile(png ? QStringLiteral("picture.png") : QStringLiteral("picture.jpg"), bytes);
    const int quality = int((size / 4) % 5);
    const int maxArea = kMaxAreas[(size / 20) % 4];

    const PreparedPicture prepared = preparePicture(path, quality, maxArea);
    if (prepared.status != PreparedPicture::Status::Ok) {
        FUZZ_CHECK(!prepared.error.isEmpty() && prepared.bytes.isEmpty(),
                   QStringLiteral("status %1, error \"%2\"").arg(int(prepared.status)).arg(prepared.error));
        return 0;
    }
    FUZZ_CHECK(prepared.error.isEmpty(), prepared.error);
    FUZZ_CHECK(png ? prepared.bytes.startsWith("\x89PNG") : prepared.bytes.startsWith("\xFF\xD8"), QString());
    const std::optional<QSize> original = headerSize(path, format);
    FUZZ_CHECK(original.has_value(), QStringLiteral("prepared a picture whose header cannot be read"));
    int bands = 0;
    const std::optional<QSize> stored = storedSize(prepared.bytes, &bands);
    FUZZ_CHECK(stored.has_value(), QStringLiteral("the stored picture cannot be read"));
    const QSize expected = storedPictureSize(original->width(), original->height(), quality, maxArea);
    FUZZ_CHECK(*stored == expected, QStringLiteral("%1 x %2 stored, %3 x %4 expected")
                                         .arg(stored->width()).arg(stored->height())
                                         .arg(expected.width()).arg(expected.height()));
    if (!png) FUZZ_CHECK(bands == 3, QString::number(bands));
    return 0;
}
