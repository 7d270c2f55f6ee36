#pragma once
#include <QString>

namespace brevant {

/// The picture the model preview shows for a model: the Image Path (a path separator
/// added when missing) followed by the model's PATH_RELATIVA when both are set and a
/// file is there; otherwise noImageFile. Relative paths written the Windows way (with
/// backslashes, in another letter case) are found as the generation run finds them
/// (CaseInsensitivePaths); when several files match, noImageFile.
QString modelPictureFile(const QString& imagePath, const QString& pathRelativa, const QString& noImageFile);

} // namespace brevant
