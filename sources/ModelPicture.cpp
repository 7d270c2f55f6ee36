#include "ModelPicture.h"

#include <QFileInfo>

namespace brevant {

QString ModelPictureFile(const QString& imagePath, const QString& pathRelativa, const QString& noImageFile) {
    if (imagePath.isEmpty() || pathRelativa.isEmpty()) return noImageFile;
    QString path = imagePath;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('/');
    path += pathRelativa;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(path).isFile() ? path : noImageFile;
}

} // namespace brevant
