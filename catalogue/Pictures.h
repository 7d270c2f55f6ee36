#pragma once
// Pictures and animations of the models: which file a model's picture comes from,
// the image-quality rule that limits its pixel area, preparing the stored JPEG or PNG
// (thread-safe, so pictures can be prepared ahead on worker threads), and the
// statements that store them.
#include "RunReport.h"
#include "sources/CaseInsensitivePaths.h"
#include "sources/SourceOffer.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

namespace brevant {

class ModelRow;

/// Items of the "Image Quality" combo; the value is the item's index, which the
/// configuration keeps as ImageQuality.
enum class ImageQualityIndex : int { Normal = 0, Fine = 1, Excellent = 2, OneToOne = 3, NoResample = 4 };
/// True for "Normal", "Fine" and "Excellent", the choices that limit the pixel area.
inline bool qualityResizes(int qualityIndex) {
    return qualityIndex >= int(ImageQualityIndex::Normal) && qualityIndex <= int(ImageQualityIndex::Excellent);
}

/// What a change of the image quality does to the options page.
struct ImageQualityChange {
    std::optional<int> maxPixelArea; ///< new maximum pixel area; empty leaves the field as it is
    bool deviceResolutionEnabled = false;
};
/// "Normal" 500000, "Fine" 1000000, "Excellent" 2000000, the others leave the area;
/// "Device Resolution" is enabled for "1:1" only.
ImageQualityChange imageQualityChanged(int qualityIndex);

/// Pictures whose header claims more pixels than this are refused before decoding:
/// a few bytes of file could otherwise ask for gigabytes of memory.
constexpr qint64 kMaxPicturePixels = 150'000'000;

/// The size a picture is stored at: for "Normal", "Fine" and "Excellent", when
/// width × height exceeds maxArea, both sides divided by √(w·h / maxArea) and
/// truncated; otherwise the picture's own size.
QSize storedPictureSize(int width, int height, int qualityIndex, int maxArea);

enum class PictureFormat { None, Png, Jpeg };
/// ".PNG" anywhere in the upper-cased path → PNG, else ".JPG" → JPEG, else none.
PictureFormat pictureFormatOf(const QString& path);

/// A model's picture or animation file, with the run-log line its look-up left (empty
/// when there is nothing to say).
struct ModelFile {
    QString file;
    QString logLine;
    /// Not found, although the run's listing of the folder named it (PathMatch::vanished).
    bool vanished = false;
};

/// The picture file of a model: Image Path + PATH_RELATIVA when that names an existing
/// file, written in any letter case (see CaseInsensitivePaths), else the no-image
/// picture. When several files match without regard to case, none is used and
/// logLine names them.
ModelFile pictureFileOf(const ModelRow& row, const QString& imagePath, const QString& noImagePath,
                        CaseInsensitivePaths& paths);

/// The model as the grid and the run log name it: its four key values.
QString modelKeyText(const ModelRow& row);

/// A model whose picture the run did not find under imagePath, as the report lists it.
MissingPicture missingPictureOf(const ModelRow& row, const QString& imagePath);

/// Whether a new model gets a picture. Unticked "No Image Placeholder": only a picture
/// of its own. Ticked: also the no-image picture when it has none of its own.
/// The two paths are compared exactly, letter case included.
bool modelGetsPicture(const QString& pictureFile, const QString& noImagePath, bool noImagePlaceholder);

/// The animation file of a model and whether it has one: the source's animation column,
/// below the Animation Path or the Image Path as the source says.
/// The file is looked up as pictureFileOf does; when none (or several) match, the
/// path as written is returned, and reading it fails as it would have.
ModelFile animationFileOf(const ModelRow& row, const SourceOffer& source, const QString& imagePath,
                          const QString& animationPath, CaseInsensitivePaths& paths);
bool modelHasAnimation(const ModelRow& row, const SourceOffer& source);

/// A picture read, resized and encoded for storing. Exactly one of the three holds.
struct PreparedPicture {
    enum class Status { Ok, LoadFailed, EncodeFailed };
    Status status = Status::Ok;
    QByteArray bytes;  ///< the stored encoding (empty for a file that is neither PNG nor JPEG)
    QString error;     ///< the imaging library's message
};

/// Reads file as PNG or JPEG (by its name), turns it upright by its EXIF orientation,
/// brings it to storedPictureSize (of the upright picture) with bicubic resampling
/// when the size changes, and encodes it as PNG or as baseline JPEG of quality 80,
/// without an orientation tag. Safe to call from several threads at once (after initImaging).
PreparedPicture preparePicture(const QString& file, int qualityIndex, int maxArea);

/// Raised whenever preparePicture could store other bytes for the same file and the
/// same settings (another step, resampler or encoder setting): the pictures a previous
/// catalogue holds are then prepared afresh instead of taken over.
constexpr int kPictureCodeVersion = 1;

/// Everything besides the file that decides the bytes preparePicture stores: the code's
/// version, the image quality and, where it resizes, the pixel area, the encoders'
/// settings and the imaging libraries in use (after initImaging). Runs with the same
/// text store the same bytes for the same file.
QString picturePreparation(int qualityIndex, int maxArea, int codeVersion = kPictureCodeVersion);

/// The statement that stores a model's picture: by barcode when it has one (not
/// blank, not "0"), else by its key. Texts between quotes have apostrophes doubled.
QString pictureStatement(const ModelRow& row);
/// The statement that stores a model's animation: by barcode when it reads as a
/// non-zero whole number, else by key. Throws UserError when the barcode is not a
/// whole number.
QString animationStatement(const ModelRow& row);


} // namespace brevant
