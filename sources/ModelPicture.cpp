#include "ModelPicture.h"

#include "CaseInsensitivePaths.h"

namespace brevant {

QString modelPictureFile(const QString& imagePath, const QString& pathRelativa, const QString& noImageFile) {
    if (imagePath.isEmpty() || pathRelativa.isEmpty()) return noImageFile;
    QString folder = imagePath;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The preview shows the picture the run will store, found by the same rule; one
    // look-up per shown model, so the folder listings are not kept.
    CaseInsensitivePaths paths;
    const QString file = paths.find(folder, pathRelativa).path;
    return file.isEmpty() ? noImageFile : file;
}

} // namespace brevant
