// The imaging headers come first: glib names a member "signals", which Qt defines as a macro.
#include <vips/vips8>

#include "Pictures.h"

#include "CatalogueDatabase.h"
#include "Imaging.h"
#include "ModelRowWriter.h"
#include "core/Feedback.h"
#include "sources/ModelTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace brevant {

ImageQualityChange imageQualityChanged(int qualityIndex) {
    ImageQualityChange change;
    switch (ImageQualityIndex(qualityIndex)) {
    case ImageQualityIndex::Normal: change.maxPixelArea = 500000; break;
    case ImageQualityIndex::Fine: change.maxPixelArea = 1000000; break;
    case ImageQualityIndex::Excellent: change.maxPixelArea = 2000000; break;
    default: break;
    }
    change.deviceResolutionEnabled = qualityIndex == int(ImageQualityIndex::OneToOne);
    return change;
}

QSize storedPictureSize(int width, int height, int qualityIndex, int maxArea) {
    const bool resizes = qualityResizes(qualityIndex);
    const qint64 area = qint64(width) * qint64(height);
    if (!resizes || maxArea <= 0 || area <= maxArea) return QSize(width, height);
    const double f = std::sqrt(double(area) / double(maxArea));
    // A sliver of a picture still keeps one pixel in each direction.
    const int w = std::max(1, int(std::trunc(width / f)));
    const int h = std::max(1, int(std::trunc(height / f)));
    return QSize(w, h);
}

PictureFormat pictureFormatOf(const QString& path) {
    const QString upper = path.toUpper();
    if (upper.contains(QLatin1String(".PNG"))) return PictureFormat::Png;
    if (upper.contains(QLatin1String(".JPG"))) return PictureFormat::Jpeg;
    return PictureFormat::None;
}

namespace {

QString severalFilesLine(const char* what, const QString& written, const QStringList& files) {
    return QStringLiteral("%1 file \"%2\" not found as written; it matches several files when letter case is ignored, "
                          "so none is used: %3")
        .arg(QLatin1String(what), written, files.join(QStringLiteral(", ")));
}

} // namespace

ModelFile pictureFileOf(const ModelRow& row, const QString& imagePath, const QString& noImagePath,
                        CaseInsensitivePaths& paths) {
    const QString relative = row.text(Field::PATH_RELATIVA);
    // A folder is not a picture file (an empty PATH_RELATIVA names the folder itself).
    const PathMatch match = paths.find(imagePath, relative);
    if (!match.path.isEmpty()) return {match.path, {}};
    if (match.several.isEmpty()) return {noImagePath, {}, match.vanished};
    return {noImagePath, severalFilesLine("Picture", joinPath(imagePath, relative), match.several)};
}

QString modelKeyText(const ModelRow& row) {
    return QStringList{row.text(Field::ARTICOLO), row.text(Field::ID_ANB_ART_METALLI), row.text(Field::TITOLO),
                       row.text(Field::ID_ANB_ART_COLORI)}
        .join(QStringLiteral(", "));
}

MissingPicture missingPictureOf(const ModelRow& row, const QString& imagePath) {
    const QString relative = row.text(Field::PATH_RELATIVA);
    // The folder as the model names it: where the user puts the picture, or looks for
    // the one whose name differs.
    return {modelKeyText(row), relative, QFileInfo(joinPath(imagePath, relative)).path()};
}

bool modelGetsPicture(const QString& pictureFile, const QString& noImagePath, bool noImagePlaceholder) {
    const bool ownPicture = pictureFile.compare(noImagePath, Qt::CaseSensitive) != 0;
    return ownPicture || noImagePlaceholder;
}

ModelFile animationFileOf(const ModelRow& row, const SourceOffer& source, const QString& imagePath,
                          const QString& animationPath, CaseInsensitivePaths& paths) {
    const QString& folder = source.animationsInAnimationPath ? animationPath : imagePath;
    const QString relative = row.text(source.animationColumn);
    const PathMatch match = paths.find(folder, relative);
    if (!match.path.isEmpty()) return {match.path, {}};
    const QString written = joinPath(folder, relative);
    if (match.several.isEmpty()) return {written, {}, match.vanished};
    return {written, severalFilesLine("Animation", written, match.several)};
}

bool modelHasAnimation(const ModelRow& row, const SourceOffer& source) {
    return !row.text(source.animationColumn).isEmpty();
}

// ---------------------------------------------------------------- picture preparation

namespace {

// The stored JPEG: baseline, quality 80, the standard Huffman tables, no metadata.
constexpr int kJpegQuality = 80;

struct VipsFailure {
    QString message;
};

QString vipsMessage(const std::exception& e) {
    QString msg = QString::fromUtf8(e.what()).trimmed();
    // The error buffer is shared by all threads and may hold older lines; the last
    // line is the one this failure added.
    const qsizetype nl = msg.lastIndexOf(QLatin1Char('\n'));
    if (nl >= 0) msg = msg.mid(nl + 1);
    return msg;
}

// libjpeg can decode at 1/2, 1/4 or 1/8 of the size for a fraction of the work (the
// Huffman decode stays, the inverse transform shrinks). The deepest reduction that
// leaves the picture at least the stored size in each direction is taken, so the
// bicubic step only ever reduces. Measured with bench/picture_floor_bench psnr on
// camera-like photos stored at "Normal": a 1/4 decode (1000 x 750 for 816 x 612) is
// 0.24 dB below a 1/2 decode and 0.34 dB below vipsthumbnail's Lanczos-3 output,
// against a full-size Lanczos-3 reference; saving at quality 75 instead of 80 costs
// more (0.86 dB). The 1/4 decode takes about a third of the CPU time of the 1/2 one.
// libvips gives a picture read at 1/s the size width / s by height / s, rounded down,
// and aborts the whole program on a side of 0 (a JPEG 1 pixel wide read at 1/2, whose
// stored width is still 1): the reduction is chosen on that size, which the target (at
// least 1) keeps above 0.
int jpegShrinkFor(int width, int height, QSize target) {
    for (int s : {8, 4, 2}) {
        if (width / s >= target.width() && height / s >= target.height()) return s;
    }
    return 1;
}

// The EXIF orientation (1 to 8); 1, upright as stored, when the file has none.
int orientationOf(const vips::VImage& image) {
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
    const int orientation = image.get_int(VIPS_META_ORIENTATION);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

vips::VImage loadPicture(const QByteArray& path, PictureFormat format, int shrink) {
    using vips::VImage;
    // A truncated file is an error, not a picture with a grey lower part stored
    // without a word; smaller flaws that decoders shrug off are still accepted.
    auto* opts = VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
    if (format == PictureFormat::Png) return VImage::pngload(path.constData(), opts);
    if (shrink > 1) opts->set("shrink", shrink);
    return VImage::jpegload(path.constData(), opts);
}

// The picture reduced to `target` with the cubic kernel, one direction at a time.
// libvips 8.14 reduces along columns (reducev) with vector code but along rows
// (reduceh) one sample at a time: about 1 ms against 9 ms for a 1000 x 750 picture
// here, most of the CPU a stored picture cost beyond its decoding. The rows are
// therefore reduced as the columns of the picture turned a quarter and back, which
// needs the picture in memory; the pixels stay those of reduceh but for rounding
// (59.7 dB apart), and the whole reduction takes about 4 ms.
// `in` comes from a loader that reads front to back, once; it is decoded here, whole,
// so that a damaged file fails before the encoder starts.
vips::VImage reduceCubic(const vips::VImage& in, QSize target) {
    using vips::VImage;
    const auto cubic = [] { return VImage::option()->set("kernel", VIPS_KERNEL_CUBIC); };
    const double hshrink = double(in.width()) / target.width();
    const double vshrink = double(in.height()) / target.height();
    if (hshrink < 1 || vshrink < 1 || hshrink >= 4 || vshrink >= 4) {
        // Enlarging, which the area rule never asks for, or reducing by 4 or more, which
        // a JPEG read at a reduced scale does not need: resize first shrinks such a
        // picture by whole steps and reduces only what is left (a single reduction
        // refuses large factors), reading it as it streams by.
        return in.resize(1.0 / hshrink, cubic()->set("vscale", 1.0 / vshrink)).copy_memory();
    }
    // A JPEG read at a reduced scale is at most about four times the stored area and
    // is kept whole; anything larger (a big PNG) is first reduced in height while it
    // is read, so that a worker never holds a large picture.
    const qint64 inArea = qint64(in.width()) * in.height();
    const qint64 targetArea = qint64(target.width()) * target.height();
    VImage out = in;
    if (inArea > 4 * targetArea && target.height() < in.height())
        out = out.reducev(double(in.height()) / target.height(), cubic());
    out = out.copy_memory();
    // The copy keeps the loader's mark that the pixels come front to back; operations
    // on it would then cache lines they never need again (three times the CPU of the
    // turns below).
    out.remove(VIPS_META_SEQUENTIAL);
    if (target.height() < out.height()) out = out.reducev(double(out.height()) / target.height(), cubic());
    if (target.width() < out.width())
        out = out.rot90().reducev(double(out.width()) / target.width(), cubic()).rot270();
    return out;
}

} // namespace

PreparedPicture preparePicture(const QString& file, int qualityIndex, int maxArea) {
    using vips::VImage;
    PreparedPicture result;
    const PictureFormat format = pictureFormatOf(file);
    if (format == PictureFormat::None) return result; // nothing read, an empty value stored

    const QByteArray path = QFile::encodeName(file);
    VImage picture;
    try {
        if (!QFileInfo(file).isFile())
            throw VipsFailure{QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(file)};
        // The header alone tells the size; refuse a picture too large to decode
        // before any pixel memory is taken.
        VImage header = loadPicture(path, format, 1);
        const int width = header.width();
        const int height = header.height();
        if (qint64(width) * qint64(height) > kMaxPicturePixels)
            throw VipsFailure{QStringLiteral("Picture too large: %1 x %2 pixels").arg(width).arg(height)};

        // A camera or phone writes the pixels as its sensor lies and tells in the
        // orientation tag how the picture was held; the stored picture is upright, and
        // the area rule applies to the upright picture. The turn comes last, on the
        // reduced picture in memory, where it costs little: until then the target
        // is given in the file's own orientation.
        const int orientation = orientationOf(header);
        const bool sidewaysInFile = orientation >= 5;
        const QSize upright = sidewaysInFile ? QSize(height, width) : QSize(width, height);
        const QSize uprightTarget = storedPictureSize(upright.width(), upright.height(), qualityIndex, maxArea);
        const QSize target = sidewaysInFile ? uprightTarget.transposed() : uprightTarget;
        if (target == QSize(width, height)) {
            // Decode now, so that a damaged file is told apart from a failing encoder (a
            // reduced picture is decoded before its reduction).
            picture = header.copy_memory();
        } else {
            const int shrink = format == PictureFormat::Jpeg ? jpegShrinkFor(width, height, target) : 1;
            VImage in = shrink > 1 ? loadPicture(path, format, shrink) : header;
            picture = reduceCubic(in, target);
            if (picture.width() != target.width() || picture.height() != target.height()) {
                // Rounding inside the resampler may leave one pixel more or less.
                picture = picture.embed(0, 0, target.width(), target.height(),
                                        VImage::option()->set("extend", VIPS_EXTEND_COPY));
            }
        }
        // Also drops the orientation tag, so that no viewer turns the picture again.
        if (orientation != 1) picture = picture.autorot();
    } catch (const VipsFailure& f) {
        result.status = PreparedPicture::Status::LoadFailed;
        result.error = f.message;
        return result;
    } catch (const std::exception& e) {
        result.status = PreparedPicture::Status::LoadFailed;
        result.error = vipsMessage(e);
        // Some decoders only warn (a file that is not a PNG at all) and leave the error
        // buffer empty; the run log must still say why the picture is missing.
        if (result.error.isEmpty())
            result.error = QStringLiteral("The file is not a readable %1 picture")
                               .arg(format == PictureFormat::Png ? QStringLiteral("PNG") : QStringLiteral("JPEG"));
        vips_error_clear();
        return result;
    }

    try {
        if (format == PictureFormat::Png) {
            result.bytes = takeBlob(picture.pngsave_buffer());
        } else {
            // JPEG holds three colour channels: grey, CMYK or alpha pictures are
            // brought to sRGB first, as the encoder would write them otherwise.
            if (picture.interpretation() != VIPS_INTERPRETATION_sRGB || picture.bands() != 3) {
                if (picture.has_alpha()) picture = picture.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
                picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
                if (picture.bands() > 3) picture = picture.extract_band(0, VImage::option()->set("n", 3));
            }
            if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);
            result.bytes = takeBlob(picture.jpegsave_buffer(VImage::option()
                                                                ->set("Q", kJpegQuality)
                                                                ->set("interlace", false)
                                                                ->set("optimize_coding", false)
                                                                ->set("strip", true)));
        }
    } catch (const std::exception& e) {
        result.status = PreparedPicture::Status::EncodeFailed;
        result.error = vipsMessage(e);
        result.bytes.clear();
        vips_error_clear();
    }
    return result;
}

QString picturePreparation(int qualityIndex, int maxArea, int codeVersion) {
    // The area decides nothing for a quality that keeps the picture's own size.
    const QString area = qualityResizes(qualityIndex) ? QString::number(maxArea) : QStringLiteral("-");
    return QStringLiteral("picture code %1; quality %2; area %3; jpeg Q%4 baseline standard-huffman strip; "
                          "png default; %5")
        .arg(codeVersion)
        .arg(qualityIndex)
        .arg(area)
        .arg(kJpegQuality)
        .arg(imagingLibraries());
}

// ---------------------------------------------------------------- statements

namespace {

QString keyForm(const ModelRow& row, const QString& column, bool colourWhenNotNull) {
    QStringList lines;
    lines << QStringLiteral("UPDATE ANT_ART_PAD_FIG set %1 = :%1 where (ARTICOLO = '").arg(column) +
                 quoteSql(row.text(Field::ARTICOLO)) + QStringLiteral("') and (ID_ANB_ART_METALLI = '") +
                 quoteSql(row.text(Field::ID_ANB_ART_METALLI)) + QStringLiteral("') and (TITOLO = ") +
                 formatFloatDot(QStringLiteral("0.####"), row.number(Field::TITOLO)) + QLatin1Char(')');
    const bool colour = colourWhenNotNull ? !row.isNull(Field::ID_ANB_ART_COLORI)
                                          : !row.text(Field::ID_ANB_ART_COLORI).isEmpty();
    if (colour)
        lines << QStringLiteral(" and (ID_ANB_ART_COLORI = '") + quoteSql(row.text(Field::ID_ANB_ART_COLORI)) +
                     QStringLiteral("')");
    lines << QStringLiteral(";");
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    return text;
}

} // namespace

QString pictureStatement(const ModelRow& row) {
    const QString barcode = row.text(Field::CODICE_BARRE);
    if (!barcode.trimmed().isEmpty() && barcode != QLatin1String("0"))
        return QStringLiteral("UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (CODICE_BARRE = '") +
               quoteSql(barcode) + QStringLiteral("')");
    return keyForm(row, QStringLiteral("IMMAGINE_BLOB"), false);
}

QString animationStatement(const ModelRow& row) {
    const QString barcode = row.text(Field::CODICE_BARRE);
    bool ok = false;
    // 64 bits: barcodes such as EAN-13 exceed a 32-bit number.
    const qlonglong value = barcode.trimmed().toLongLong(&ok);
    if (!ok || barcode.trimmed().isEmpty())
        throw UserError(QStringLiteral("'%1' is not a valid integer value").arg(barcode));
    if (value != 0)
        return QStringLiteral("UPDATE ANT_ART_PAD_FIG set ANIMATION_BLOB = :ANIMATION_BLOB where (CODICE_BARRE = ") +
               barcode + QLatin1Char(')');
    return keyForm(row, QStringLiteral("ANIMATION_BLOB"), true);
}

} // namespace brevant
