// Picture rules and preparation: sizes, formats, encodings and the statements that
// store pictures and animations.
// vips before Qt: glib names a struct member "signals", a Qt macro.
#include <vips/vips8>

#include "catalogue/Imaging.h"
#include "catalogue/PicturePrefetcher.h"
#include "catalogue/Pictures.h"
#include "sources/ModelTable.h"
#include "sources/TextFile.h"
#include "support/Fakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace brevant {
namespace {

// A worker held in its preparation until released; the picture it prepares holds the
// file's name.
struct HeldWorker {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    PicturePrefetcher::Prepare prepare() {
        return [this](const QString& file) {
            started.set_value();
            released.wait();
            PreparedPicture picture;
            picture.bytes = file.toUtf8();
            return picture;
        };
    }
};

// A large photo takes longer to prepare than the window may go without repainting, so
// the run's wait for a worker calls back in between. The worker below finishes only
// once that call-back has come: without it the test hangs instead of passing.
TEST(PicturePrefetcher, WaitingForAWorkerKeepsTheWindowAlive) {
    initImaging();
    HeldWorker worker;
    PicturePrefetcher prefetcher(1, worker.prepare());
    int pulses = 0;
    prefetcher.setWhileWaiting([&] {
        if (++pulses == 1) worker.release.set_value();
    });
    prefetcher.submit(0, QStringLiteral("a.jpg"));
    // Taken by the worker, not prepared again by take() itself.
    worker.started.get_future().wait();
    EXPECT_EQ(prefetcher.take(0, QStringLiteral("a.jpg")).bytes, QByteArray("a.jpg"));
    EXPECT_GE(pulses, 1);
    EXPECT_EQ(prefetcher.inFlight(), 0);
}

// A picture dropped while a worker prepares it and taken after all: take() gets it
// instead of waiting for a result the worker was told to throw away. The worker finishes
// once take() waits; a take that would wait for ever ends the test by throwing instead.
TEST(PicturePrefetcher, TakeAfterADropOfAPictureBeingPreparedGetsIt) {
    initImaging();
    HeldWorker worker;
    PicturePrefetcher prefetcher(1, worker.prepare());
    QElapsedTimer waiting;
    int pulses = 0;
    prefetcher.setWhileWaiting([&] {
        if (++pulses == 1) worker.release.set_value();
        if (waiting.elapsed() > 5000) throw std::runtime_error("take() waits for a picture no worker brings");
    });
    prefetcher.submit(0, QStringLiteral("a.jpg"));
    worker.started.get_future().wait();
    prefetcher.drop(0);
    waiting.start();
    EXPECT_EQ(prefetcher.take(0, QStringLiteral("a.jpg")).bytes, QByteArray("a.jpg"));
    EXPECT_EQ(prefetcher.inFlight(), 0);
}

TEST(ImageQuality, ChangeSetsAreaAndDeviceResolution) {
    struct Case {
        int index;
        std::optional<int> area;
        bool device;
    } cases[] = {{0, 500000, false}, {1, 1000000, false}, {2, 2000000, false}, {3, std::nullopt, true}, {4, std::nullopt, false}};
    for (const Case& c : cases) {
        const ImageQualityChange change = imageQualityChanged(c.index);
        EXPECT_EQ(change.maxPixelArea, c.area) << c.index;
        EXPECT_EQ(change.deviceResolutionEnabled, c.device) << c.index;
    }
}

TEST(StoredPictureSize, AreaRuleTruncatesBothSides) {
    struct Case {
        int w, h, quality, area;
        QSize expected;
    } cases[] = {
        {4000, 3000, int(ImageQualityIndex::Normal), 500000, {816, 612}},
        {1001, 1000, int(ImageQualityIndex::Fine), 1000000, {1000, 999}},
        {1600, 1200, int(ImageQualityIndex::Excellent), 2000000, {1600, 1200}},
        {1000, 1000, int(ImageQualityIndex::Fine), 1000000, {1000, 1000}},
        {6000, 4000, int(ImageQualityIndex::NoResample), 500000, {6000, 4000}},
        {6000, 4000, int(ImageQualityIndex::OneToOne), 500000, {6000, 4000}},
        {100000, 1, int(ImageQualityIndex::Normal), 10, {1000, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storedPictureSize(c.w, c.h, c.quality, c.area), c.expected) << c.w << "x" << c.h;
}

TEST(PictureFormatOf, LooksAtTheWholeUpperCasedPath) {
    struct Case {
        const char* path;
        PictureFormat format;
    } cases[] = {{"/p/MODEL.Jpg", PictureFormat::Jpeg}, {"/p/model.gif", PictureFormat::None},
                 {"/p/a.png", PictureFormat::Png}, {"/p/x.png/model.jpg", PictureFormat::Png},
                 {"/p/model.jpeg", PictureFormat::None}, {"/p/model.JPG.bak", PictureFormat::Jpeg}};
    for (const Case& c : cases) EXPECT_EQ(pictureFormatOf(QLatin1String(c.path)), c.format) << c.path;
}

TEST(PictureFile, NoImageRuleComparesPathsExactly) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img/sub")));
    QImage(4, 4, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("img/sub/r.jpg")));
    const QString noImage = dir.filePath(QStringLiteral("no-image.jpg"));
    const QString imagePath = dir.filePath(QStringLiteral("img"));
    ModelRow row;
    struct Case {
        const char* relative;
        bool own;
    } cases[] = {{"sub/r.jpg", true}, {"sub\\r.jpg", true}, {"sub/R.jpg", true}, {"sub", false}, {"", false}};
    for (const Case& c : cases) {
        row.setText(Field::PATH_RELATIVA, QLatin1String(c.relative));
        CaseInsensitivePaths paths;
        const ModelFile found = pictureFileOf(row, imagePath, noImage, paths);
        const QString& file = found.file;
        EXPECT_TRUE(found.logLine.isEmpty()) << c.relative;
        EXPECT_EQ(file != noImage, c.own) << c.relative;
        EXPECT_EQ(modelGetsPicture(file, noImage, false), c.own) << c.relative;
        EXPECT_TRUE(modelGetsPicture(file, noImage, true)) << c.relative;
    }
    EXPECT_FALSE(modelGetsPicture(QStringLiteral("/a/no-image.jpg"), QStringLiteral("/a/no-image.jpg"), false));
    EXPECT_TRUE(modelGetsPicture(QStringLiteral("/a/No-Image.jpg"), QStringLiteral("/a/no-image.jpg"), false));
}

// The placeholder is stored in the catalogue the shop's customers see: a ring on plain
// paper, no word of any language around it (it once said "No image" under the ring).
TEST(NoImagePicture, IsARingWithoutWords) {
    const QImage picture(QStringLiteral(BREVANT_DIST_DIR "/no-image.jpg"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), QSize(640, 480));
    const QColor paper = picture.pixelColor(5, 5);
    // Everything outside the ring's square is the paper (JPEG noise aside).
    const QRect ring(200, 115, 240, 270);
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (ring.contains(x, y)) continue;
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 24)
                ++marked;
        }
    EXPECT_EQ(marked, 0);
    // And the ring is there.
    EXPECT_NE(picture.pixelColor(320, 262 + 105), paper);
}

TEST(PictureStatements, ByBarcodeOrByKey) {
    struct Case {
        const char* barcode;
        const char* colour;
        const char* picture;
        const char* animation; // nullptr: the barcode is no whole number
    } cases[] = {
        {"123", "G", "UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (CODICE_BARRE = '123')",
         "UPDATE ANT_ART_PAD_FIG set ANIMATION_BLOB = :ANIMATION_BLOB where (CODICE_BARRE = 123)"},
        {"0", "G",
         "UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (ARTICOLO = 'D''ORO') and (ID_ANB_ART_METALLI = 'A''') and (TITOLO = 18.5)\r\n and (ID_ANB_ART_COLORI = 'G''')\r\n;\r\n",
         "UPDATE ANT_ART_PAD_FIG set ANIMATION_BLOB = :ANIMATION_BLOB where (ARTICOLO = 'D''ORO') and (ID_ANB_ART_METALLI = 'A''') and (TITOLO = 18.5)\r\n and (ID_ANB_ART_COLORI = 'G''')\r\n;\r\n"},
        {"  ", "", "UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (ARTICOLO = 'D''ORO') and (ID_ANB_ART_METALLI = 'A''') and (TITOLO = 18.5)\r\n;\r\n",
         nullptr},
        {"12'3", "G", "UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (CODICE_BARRE = '12''3')", nullptr},
        {"8001234567890", "G", "UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (CODICE_BARRE = '8001234567890')",
         "UPDATE ANT_ART_PAD_FIG set ANIMATION_BLOB = :ANIMATION_BLOB where (CODICE_BARRE = 8001234567890)"},
    };
    for (const Case& c : cases) {
        ModelRow row;
        row.setText(Field::ARTICOLO, QStringLiteral("D'ORO"));
        row.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("A'"));
        row.setNumber(Field::TITOLO, 18.5);
        row.setText(Field::ID_ANB_ART_COLORI, QString::fromLatin1(c.colour) + (*c.colour ? QStringLiteral("'") : QString()));
        row.setText(Field::CODICE_BARRE, QLatin1String(c.barcode));
        EXPECT_EQ(pictureStatement(row).toStdString(), c.picture) << c.barcode;
        if (c.animation)
            EXPECT_EQ(animationStatement(row).toStdString(), c.animation) << c.barcode;
        else
            EXPECT_THROW(animationStatement(row), UserError) << c.barcode;
    }
}

// ---------------------------------------------------------------- preparation

class PreparePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initImaging());
        ASSERT_TRUE(dir.isValid());
    }
    QString picture(const QString& name, int w, int h, const char* format) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    QTemporaryDir dir;
};

// The quantisation tables tell the quality a JPEG was written at, the frame marker
// whether it is baseline (SOF0) or progressive (SOF2).
int firstLuminanceQuantiser(const QByteArray& jpeg) {
    const qsizetype dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    return dqt < 0 ? -1 : quint8(jpeg[dqt + 5]);
}

TEST_F(PreparePictureTest, StoresAtTheRuleSizeInTheSourceFormat) {
    struct Case {
        const char* name;
        int w, h, quality, area;
        QSize stored;
    } cases[] = {
        {"big.jpg", 4000, 3000, int(ImageQualityIndex::Normal), 500000, {816, 612}},
        {"odd.JPG", 1001, 1000, int(ImageQualityIndex::Fine), 1000000, {1000, 999}},
        {"same.jpg", 1600, 1200, int(ImageQualityIndex::Excellent), 2000000, {1600, 1200}},
        {"raw.jpg", 3000, 2000, int(ImageQualityIndex::NoResample), 500000, {3000, 2000}},
        {"odd.png", 1001, 1000, int(ImageQualityIndex::Fine), 1000000, {1000, 999}},
        // Reduced by a factor of hundreds: beyond what a single cubic reduction takes.
        {"dot.png", 1000, 800, int(ImageQualityIndex::Normal), 1, {1, 1}},
        {"far.jpg", 3000, 2000, int(ImageQualityIndex::Normal), 600, {30, 20}},
        // One pixel wide: read at a reduced scale it would have no width, and the
        // imaging library would end the program.
        {"thin.jpg", 1, 5000, int(ImageQualityIndex::Normal), 100, {1, 707}},
    };
    for (const Case& c : cases) {
        const QString path = picture(QLatin1String(c.name), c.w, c.h, pictureFormatOf(QLatin1String(c.name)) == PictureFormat::Png ? "PNG" : "JPG");
        const PreparedPicture p = preparePicture(path, c.quality, c.area);
        ASSERT_EQ(p.status, PreparedPicture::Status::Ok) << c.name << ": " << p.error.toStdString();
        QImage back;
        ASSERT_TRUE(back.loadFromData(p.bytes)) << c.name;
        EXPECT_EQ(back.size(), c.stored) << c.name;
        if (pictureFormatOf(path) == PictureFormat::Png) {
            EXPECT_TRUE(p.bytes.startsWith("\x89PNG")) << c.name;
        } else {
            EXPECT_TRUE(p.bytes.startsWith("\xFF\xD8")) << c.name;
            EXPECT_TRUE(p.bytes.contains(QByteArray("\xFF\xC0", 2))) << c.name << " is baseline";
            EXPECT_FALSE(p.bytes.contains(QByteArray("\xFF\xC2", 2))) << c.name << " is not progressive";
            EXPECT_EQ(firstLuminanceQuantiser(p.bytes), 6) << c.name << " quality 80 (16 scaled by 40%)";
        }
    }
}

TEST_F(PreparePictureTest, ReducedDecodingKeepsThePictureClose) {
    // A picture big enough for the 1/4 reduced decode, compared with a full-size
    // resample of the same picture: the bicubic step decides, so the two agree.
    const QString path = picture(QStringLiteral("photo.jpg"), 4000, 3000, "JPG");
    const PreparedPicture p = preparePicture(path, int(ImageQualityIndex::Normal), 500000);
    ASSERT_EQ(p.status, PreparedPicture::Status::Ok);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(p.bytes));
    const QImage reference =
        QImage(path).scaled(816, 612, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    stored = stored.convertToFormat(QImage::Format_RGB32);
    double diff = 0;
    for (int y = 0; y < 612; y += 4)
        for (int x = 0; x < 816; x += 4)
            diff += std::abs(qGray(stored.pixel(x, y)) - qGray(reference.pixel(x, y)));
    EXPECT_LT(diff / (204.0 * 153.0), 12.0);
}

// ---------------------------------------------------------------- orientation

/// Upright, a dark picture with a white block in its top-left corner (a quarter of
/// each side), so a turn or a mirror is plain to see.
vips::VImage uprightPicture(int w, int h) {
    using vips::VImage;
    VImage xy = VImage::xyz(w, h);
    VImage rgb = (xy[0] * (128.0 / w)).bandjoin(xy[1] * (128.0 / h)).bandjoin(xy[0] * 0 + 40);
    rgb = rgb.insert(VImage::black(w / 4, h / 4, VImage::option()->set("bands", 3)) + 255, 0, 0);
    return rgb.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

/// The pixels as a camera held by `orientation` writes them, with the tag that says so.
vips::VImage asCameraStoresIt(const vips::VImage& upright, int orientation) {
    vips::VImage sensor = upright;
    switch (orientation) {
    case 3: sensor = upright.rot180(); break;
    case 6: sensor = upright.rot270(); break; // shown turned a quarter clockwise
    case 8: sensor = upright.rot90(); break;  // shown turned a quarter anticlockwise
    default: break;
    }
    sensor = sensor.copy();
    sensor.set(VIPS_META_ORIENTATION, orientation);
    return sensor;
}

QByteArray takeBytes(VipsBlob* blob) {
    size_t len = 0;
    const void* data = vips_blob_get(blob, &len);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(len));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

int orientationTag(const vips::VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) ? image.get_int(VIPS_META_ORIENTATION) : 1;
}

TEST_F(PreparePictureTest, PhotosAreStoredUprightAtTheSizeOfTheUprightPicture) {
    using vips::VImage;
    struct Case {
        const char* name;
        int orientation, uprightW, uprightH, quality, area;
        QSize stored;
    } cases[] = {
        {"plain.jpg", 1, 400, 300, int(ImageQualityIndex::NoResample), 0, {400, 300}},
        {"right.jpg", 6, 300, 400, int(ImageQualityIndex::NoResample), 0, {300, 400}},
        {"left.jpg", 8, 300, 400, int(ImageQualityIndex::Normal), 30000, {150, 200}},
        {"down.jpg", 3, 400, 300, int(ImageQualityIndex::Normal), 30000, {200, 150}},
        {"narrow.jpg", 6, 1000, 1001, int(ImageQualityIndex::Fine), 1000000, {999, 1000}},
        // Large enough for the reduced decoding: the turn comes after it.
        {"phone.jpg", 6, 3000, 4000, int(ImageQualityIndex::Normal), 500000, {612, 816}},
    };
    for (const Case& c : cases) {
        const VImage sensor = asCameraStoresIt(uprightPicture(c.uprightW, c.uprightH), c.orientation);
        const QByteArray file = takeBytes(sensor.jpegsave_buffer(VImage::option()->set("Q", 95)));
        // The fixture itself carries the tag, or the case would prove nothing.
        ASSERT_EQ(orientationTag(VImage::new_from_buffer(file.constData(), size_t(file.size()), "")), c.orientation)
            << c.name;
        const QString path = dir.filePath(QLatin1String(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file);
        }

        const PreparedPicture p = preparePicture(path, c.quality, c.area);
        ASSERT_EQ(p.status, PreparedPicture::Status::Ok) << c.name << ": " << p.error.toStdString();
        const VImage stored = VImage::new_from_buffer(p.bytes.constData(), size_t(p.bytes.size()), "");
        EXPECT_EQ(QSize(stored.width(), stored.height()), c.stored) << c.name;
        EXPECT_EQ(orientationTag(stored), 1) << c.name << ": no viewer may turn it again";
        // The white block is in the top-left corner, and only there.
        const int w = stored.width() / 4 - 4, h = stored.height() / 4 - 4;
        EXPECT_GT(stored.extract_area(0, 0, w, h).avg(), 240.0) << c.name;
        EXPECT_LT(stored.extract_area(stored.width() - w, 0, w, h).avg(), 150.0) << c.name;
        EXPECT_LT(stored.extract_area(0, stored.height() - h, w, h).avg(), 150.0) << c.name;
        EXPECT_LT(stored.extract_area(stored.width() - w, stored.height() - h, w, h).avg(), 150.0) << c.name;
    }
}

TEST_F(PreparePictureTest, UnreadablePictureIsRefusedWithAReason) {
    // The reason goes into the run log line of the model; an empty one says nothing.
    const QString jpeg = picture(QStringLiteral("photo.jpg"), 10, 10, "JPG");
    const QString png = picture(QStringLiteral("photo.png"), 10, 10, "PNG");
    // Large enough to be reduced, which decodes it on a path of its own.
    const QByteArray large = readFileBytes(picture(QStringLiteral("large.jpg"), 2000, 1500, "JPG"));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg-named.png", readFileBytes(jpeg)},
        {"png-named.jpg", readFileBytes(png)},
        {"text.png", QByteArray("not a picture at all\n")},
        {"text.jpg", QByteArray("not a picture at all\n")},
        {"empty.png", QByteArray()},
        {"cut.jpg", readFileBytes(jpeg).left(200)},
        {"cut-large.jpg", large.left(large.size() / 2)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const PreparedPicture p = preparePicture(path, int(ImageQualityIndex::Normal), 500000);
        EXPECT_EQ(p.status, PreparedPicture::Status::LoadFailed) << c.name;
        EXPECT_FALSE(p.error.trimmed().isEmpty()) << c.name;
        EXPECT_TRUE(p.bytes.isEmpty()) << c.name;
    }
}

TEST_F(PreparePictureTest, FileNeitherPngNorJpegGivesAnEmptyValue) {
    const QString path = picture(QStringLiteral("model.gif"), 10, 10, "PNG");
    const PreparedPicture p = preparePicture(path, int(ImageQualityIndex::Normal), 500000);
    EXPECT_EQ(p.status, PreparedPicture::Status::Ok);
    EXPECT_TRUE(p.bytes.isEmpty());
}

} // namespace
} // namespace brevant
