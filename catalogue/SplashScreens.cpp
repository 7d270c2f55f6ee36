// glib names a struct member "signals", which Qt defines as a macro: vips comes first.
#include <vips/vips8>

#include "FinishingSteps.h"

#include "CatalogueDatabase.h"
#include "Imaging.h"
#include "core/Feedback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace brevant {

namespace {

QString tx(const char* text) { return QCoreApplication::translate("brevant::SplashScreens", text); }

constexpr int kSplashWidth = 768;
constexpr int kSplashHeight = 1024;
constexpr int kSplashJpegQuality = 80;

bool looksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

QByteArray encodeJpeg(const vips::VImage& image) {
    return takeBlob(image.jpegsave_buffer(
        vips::VImage::option()->set("Q", kSplashJpegQuality)->set("strip", true)->set("interlace", false)));
}

void writeFile(const QString& path, const QByteArray& bytes, CatalogueDatabase* placeWith) {
    // Written aside in the run's work folder, beside the output folder, and renamed into
    // place: an earlier splash screen is only replaced by a whole new one, and a run
    // killed meanwhile leaves nothing half-written in the folder that goes to the
    // device (the next run removes the ".partial" file). In a run the rename waits for
    // the catalogue's: the splash screens beside a catalogue are those of its run.
    const QFileInfo target(path);
    // Named by where it goes (never the work folder beside it), with the system's words
    // and what to do.
    auto failed = [&](const QString& reason) {
        return UserError(tx(QT_TRANSLATE_NOOP("brevant::SplashScreens",
                                              "The splash screen \"%1\" could not be written (the system says: %2). "
                                              "Check that the folder \"%3\" can be written to and has room, then run "
                                              "again."))
                             .arg(QDir::toNativeSeparators(path), reason,
                                  QDir::toNativeSeparators(target.absolutePath())));
    };
    if (!target.absoluteDir().exists()) throw failed(QStringLiteral("No such file or directory"));
    const QString work = workFolderOf(target.absolutePath());
    QDir().mkpath(work);
    const QString aside = work + QLatin1Char('/') + target.fileName() + QStringLiteral(".partial");
    QFile file(aside);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                         file.flush() && ::fsync(file.handle()) == 0;
    const QString reason = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(aside);
        QDir().rmdir(work);
        throw failed(reason);
    }
    if (placeWith) {
        placeWith->placeWithCatalogue(aside, path);
        return;
    }
    const bool renamed = std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0;
    const QString renameReason = QString::fromLocal8Bit(std::strerror(errno));
    if (!renamed) QFile::remove(aside);
    // Empty again after a write outside a run (a run's lock keeps it).
    QDir().rmdir(work);
    if (!renamed) throw failed(renameReason);
}

} // namespace

void makeSplashScreens(const QString& pictureFile, const QString& outputFolder, const QString& uprightName,
                       const QString& upsideDownName, Feedback& feedback, CatalogueDatabase* placeWith) {
    if (pictureFile.isEmpty() || !QFileInfo(pictureFile).isFile()) return;

    QFile file(pictureFile);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(tx(QT_TRANSLATE_NOOP("brevant::SplashScreens",
                                             "The splash screen picture \"%1\" could not be read (the system says: %2). "
                                             "Check that the file is there and can be opened, then run again."))
                            .arg(QDir::toNativeSeparators(pictureFile), file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    if (!looksLikeJpeg(bytes)) {
        feedback.logLine(QStringLiteral("Splash screen picture \"%1\" is not a JPEG file; no splash screen made from it")
                             .arg(pictureFile));
        return;
    }
    if (!initImaging())
        throw UserError(tx(QT_TRANSLATE_NOOP("brevant::SplashScreens",
                                             "The picture library could not start, so no splash screen was made from "
                                             "\"%1\". Start the program again; if it happens again, reinstall it."))
                            .arg(QDir::toNativeSeparators(pictureFile)));

    QByteArray upright, upsideDown;
    try {
        vips::VImage picture = vips::VImage::new_from_buffer(
            bytes.constData(), size_t(bytes.size()), "",
            vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        // A photo from a camera or phone is turned upright by its orientation tag
        // (which goes with the turn) before it is brought to the splash size.
        picture = picture.autorot();
        if (picture.width() != kSplashWidth || picture.height() != kSplashHeight) {
            picture = picture.resize(double(kSplashWidth) / picture.width(),
                                     vips::VImage::option()
                                         ->set("vscale", double(kSplashHeight) / picture.height())
                                         ->set("kernel", VIPS_KERNEL_CUBIC));
            if (picture.width() != kSplashWidth || picture.height() != kSplashHeight)
                picture = picture.embed(0, 0, kSplashWidth, kSplashHeight,
                                        vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        }
        // Decoded once into memory: both files come from the same pixels, and the turn
        // reads the picture bottom-up.
        picture = picture.copy_memory();
        upright = encodeJpeg(picture);
        upsideDown = encodeJpeg(picture.rot180());
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what()).trimmed();
        vips_error_clear();
        throw UserError(tx(QT_TRANSLATE_NOOP("brevant::SplashScreens",
                                             "No splash screen could be made from \"%1\" (the picture library says: %2). "
                                             "Save the picture again as a JPEG file, then run again."))
                            .arg(QDir::toNativeSeparators(pictureFile), reason));
    }

    const QDir folder(outputFolder);
    writeFile(folder.filePath(uprightName), upright, placeWith);
    writeFile(folder.filePath(upsideDownName), upsideDown, placeWith);
}

void makeAllSplashScreens(const QString& horizontalPicture, const QString& verticalPicture,
                          const QString& outputFolder, Feedback& feedback, CatalogueDatabase* placeWith) {
    makeSplashScreens(horizontalPicture, outputFolder, QLatin1String(kSplashLandscapeUpright),
                      QLatin1String(kSplashLandscapeUpsideDown), feedback, placeWith);
    makeSplashScreens(verticalPicture, outputFolder, QLatin1String(kSplashPortraitUpright),
                      QLatin1String(kSplashPortraitUpsideDown), feedback, placeWith);
}

} // namespace brevant
