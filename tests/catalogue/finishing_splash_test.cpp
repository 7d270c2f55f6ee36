// Splash screens: 768 × 1024 JPEG files, upright and turned by 180 degrees.
// vips before Qt: glib names a struct member "signals", a Qt macro.
#include <vips/vips8>

#include "catalogue/FinishingSteps.h"
#include "catalogue/Imaging.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

using vips::VImage;

/// An asymmetric picture: red grows to the right, green downwards, and a white
/// block sits in the top-left corner, so a turn or a swap is plain to see.
VImage testPicture(int w, int h) {
    // xyz gives a two-band image whose bands hold each pixel's x and y coordinate.
    VImage xy = VImage::xyz(w, h);
    // Red is x scaled to 0..255 across the width, green is y scaled across the height, and blue is
    // a constant 60. For w = 768, the pixel at x = 384 gets red 127.5 before the cast.
    VImage rgb = (xy[0] * (255.0 / w)).bandjoin(xy[1] * (255.0 / h)).bandjoin(xy[0] * 0 + 60);
    // A w/4 by h/4 three-band white block (0 + 255). For 768 by 1024 it covers 192 by 256 pixels
    // at the top-left.
    VImage block = VImage::black(w / 4, h / 4, VImage::option()->set("bands", 3)) + 255;
    rgb = rgb.insert(block, 0, 0);
    // Cast to 8-bit and tagged sRGB so the JPEG saver takes it as an ordinary colour picture.
    return rgb.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray jpegBytes(const VImage& image) {
    // Quality 95 keeps JPEG loss small, which the 3.0 tolerance of the comparisons relies on.
    VipsBlob* blob = image.jpegsave_buffer(VImage::option()->set("Q", 95));
    size_t len = 0;
    const void* data = vips_blob_get(blob, &len);
    // The bytes are copied out before the blob is released on the next line.
    QByteArray out(static_cast<const char*>(data), qsizetype(len));
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// encodeName gives the file name in the local 8-bit encoding as a plain C string for vips.
VImage load(const QString& path) { return VImage::new_from_file(QFile::encodeName(path).constData()); }

double meanDifference(const VImage& a, const VImage& b) {
    // Mean absolute difference over every pixel and band, computed in float: 0 for identical
    // images and 255 at most.
    return (a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT)).abs().avg();
}

class SplashFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // initImaging has to succeed before any vips call in a test.
        ASSERT_TRUE(initImaging());
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("SendToDevice"));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    QString outFile(const char* name) const { return QDir(out).filePath(QString::fromUtf8(name)); }
    QString picture(const char* name, const QByteArray& bytes) {
        // Source pictures go into dir, not out, so out holds only what the code under test writes.
        const QString p = dir.filePath(QString::fromUtf8(name));
        writeBytes(p, bytes);
        return p;
    }

    QTemporaryDir dir;
    QString out;
    RecordingFeedback feedback;
};

struct SizeCase {
    const char* name;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SplashSizeTest : public SplashFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SplashSizeTest, BothFilesAre768By1024AndTheSecondIsTheFirstTurned) {
    const SizeCase& c = GetParam();
    const VImage source = testPicture(c.width, c.height);
    const QString pic = picture("splash.jpg", jpegBytes(source));

    makeSplashScreens(pic, out, QStringLiteral("up.jpg"), QStringLiteral("down.jpg"), feedback);

    const VImage up = load(outFile("up.jpg"));
    const VImage down = load(outFile("down.jpg"));
    for (const VImage* img : {&up, &down}) {
        EXPECT_EQ(img->width(), 768);
        EXPECT_EQ(img->height(), 1024);
        EXPECT_EQ(img->bands(), 3);
    }
    // Turning up by 180 degrees must reproduce down within 3.0. The next check makes sure the
    // picture changes when turned, so this match is not trivially true.
    EXPECT_LT(meanDifference(up.rot180(), down), 3.0);
    EXPECT_GT(meanDifference(up, down), 20.0) << "the picture must look different when turned";
    // The white block of the top-left corner stays there in the upright file.
    EXPECT_GT(up.extract_area(0, 0, 768 / 4 - 8, 1024 / 4 - 8).avg(), 240.0);
    // Only a source already 768 by 1024 is expected to come out without resampling.
    if (c.width == 768 && c.height == 1024) {
        EXPECT_LT(meanDifference(up, source), 3.0);
    }
    EXPECT_TRUE(feedback.logLines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Finishing, SplashSizeTest,
                         ::testing::Values(SizeCase{"Landscape1024x768", 1024, 768}, SizeCase{"Exact768x1024", 768, 1024},
                                           SizeCase{"Small300x500", 300, 500}, SizeCase{"Large2000x1500", 2000, 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashFixture, PhotosAreTurnedUprightByTheirOrientationTag) {
    // Tags 6 and 8 turn by a quarter and tag 3 by a half. The last case has a landscape upright
    // picture, which still has to end up 768 by 1024.
    struct Case {
        int orientation, uprightW, uprightH;
    } const cases[] = {{6, 768, 1024}, {8, 768, 1024}, {3, 768, 1024}, {6, 1024, 768}};
    for (const Case& c : cases) {
        const VImage upright = testPicture(c.uprightW, c.uprightH);
        // The pixels as the camera's sensor wrote them, and the tag that says how to turn them.
        VImage sensor = (c.orientation == 6 ? upright.rot270() : c.orientation == 8 ? upright.rot90() : upright.rot180()).copy();
        sensor.set(VIPS_META_ORIENTATION, c.orientation);
        const QByteArray bytes = jpegBytes(sensor);
        // Checks that the tag survives the JPEG save; otherwise the case would not test turning at
        // all.
        ASSERT_EQ(VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").get_int(VIPS_META_ORIENTATION),
                  c.orientation);
        const QString pic = picture("photo.jpg", bytes);

        makeSplashScreens(pic, out, QStringLiteral("up.jpg"), QStringLiteral("down.jpg"), feedback);

        const VImage up = load(outFile("up.jpg"));
        const VImage down = load(outFile("down.jpg"));
        ASSERT_EQ(up.width(), 768) << c.orientation;
        ASSERT_EQ(up.height(), 1024) << c.orientation;
        EXPECT_EQ(up.get_typeof(VIPS_META_ORIENTATION), GType(0)) << "no viewer may turn it again";
        EXPECT_GT(up.extract_area(0, 0, 768 / 4 - 8, 1024 / 4 - 8).avg(), 240.0) << c.orientation;
        // This corner area has red and green near the top of their range and blue 60, averaging
        // about 173 for a 768 by 1024 picture, so a white block moved there would push it over
        // 200.
        EXPECT_LT(up.extract_area(768 - 160, 1024 - 200, 160, 200).avg(), 200.0) << c.orientation;
        if (c.uprightW == 768) EXPECT_LT(meanDifference(up, upright), 3.0) << c.orientation << ": not resampled";
        EXPECT_LT(meanDifference(up.rot180(), down), 3.0) << c.orientation;
    }
    EXPECT_TRUE(feedback.logLines.isEmpty());
}

TEST_F(SplashFixture, PictureThatIsNotAJpegIsLoggedAndWritesNothing) {
    // PNG content under a .jpg name: the run logs one line naming the file, writes nothing and
    // does not throw.
    VipsBlob* blob = testPicture(64, 64).pngsave_buffer();
    size_t len = 0;
    const void* data = vips_blob_get(blob, &len);
    const QString pic = picture("splash.jpg", QByteArray(static_cast<const char*>(data), qsizetype(len)));
    vips_area_unref(VIPS_AREA(blob));

    makeSplashScreens(pic, out, QStringLiteral("up.jpg"), QStringLiteral("down.jpg"), feedback);

    ASSERT_EQ(feedback.logLines.size(), 1);
    EXPECT_TRUE(feedback.logLines.front().contains(pic));
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(SplashFixture, DamagedJpegOrUnwritableFolderEndsTheRun) {
    const QByteArray good = jpegBytes(testPicture(400, 300));
    // The first half of a valid JPEG: reading fails, the run ends with UserError and out stays
    // empty.
    const QString truncated = picture("truncated.jpg", good.left(good.size() / 2));
    EXPECT_THROW(makeSplashScreens(truncated, out, QStringLiteral("up.jpg"), QStringLiteral("down.jpg"), feedback),
                 UserError);
    EXPECT_TRUE(QDir(out).isEmpty());

    const QString pic = picture("good.jpg", good);
    EXPECT_THROW(makeSplashScreens(pic, dir.filePath(QStringLiteral("no/such/folder")), QStringLiteral("up.jpg"),
                                   QStringLiteral("down.jpg"), feedback),
                 UserError);
}

TEST_F(SplashFixture, OnlyTheOrientationsWithAPictureAreWritten) {
    // Both upright files exist from an earlier run; only the portrait ones may be replaced.
    writeBytes(outFile(kSplashLandscapeUpright), "from an earlier run");
    writeBytes(outFile(kSplashPortraitUpright), "from an earlier run");
    const QString vertical = picture("v.jpg", jpegBytes(testPicture(768, 1024)));

    // The landscape picture is first a missing file, then an empty path. Neither call writes
    // landscape files or logs anything.
    makeAllSplashScreens(dir.filePath(QStringLiteral("missing.jpg")), vertical, out, feedback);
    makeAllSplashScreens(QString(), vertical, out, feedback);

    QFile kept(outFile(kSplashLandscapeUpright));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("from an earlier run"));
    EXPECT_FALSE(QFileInfo::exists(outFile(kSplashLandscapeUpsideDown)));
    EXPECT_EQ(load(outFile(kSplashPortraitUpright)).width(), 768) << "the earlier portrait file is replaced";
    EXPECT_EQ(load(outFile(kSplashPortraitUpsideDown)).height(), 1024);
    EXPECT_TRUE(feedback.logLines.isEmpty());
}

} // namespace
} // namespace brevant::test
