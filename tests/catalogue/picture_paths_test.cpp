// Picture and animation paths written on Windows: found on this disk whatever their
// letter case, with each folder listed once per run.
#include "generation_fixture.h"

#include "catalogue/Pictures.h"
#include "sources/CaseInsensitivePaths.h"
#include "sources/ModelPicture.h"

namespace brevant::test {
namespace {

// Creates any missing parent folders, then writes a one-byte file. A failed open ends only this
// helper, because a fatal gtest assertion returns from the function it is in.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Builds a tree under a temporary folder where names differ only by letter case. Two.jpg and
// two.JPG sit side by side, as do the folders Dup and dup. Half and half are two folders and only
// Half holds a file. There are non-ASCII names, a folder named like a picture, and a file outside
// images/.
class CaseInsensitivePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        images = dir.filePath(QStringLiteral("images"));
        for (const char* f : {"images/ring1.jpg", "images/sub/pend.png", "images/Two.jpg", "images/two.JPG",
                              "images/Dup/x.jpg", "images/dup/x.jpg", "images/Half/only.jpg", "images/città/anello.jpg",
                              "images/ΣΦΑΙΡΑ.jpg", "outside/Out.jpg"})
            touch(dir.filePath(QString::fromUtf8(f)));
        // Left empty, so HALF/Only.JPG meets two candidate folders, yet only Half leads to a file.
        // Its expected result is therefore the single match Half/only.jpg.
        QDir().mkpath(dir.filePath(QStringLiteral("images/half")));
        // A directory with a picture's name, which lets the cases check that a folder never counts
        // as a found file.
        QDir().mkpath(dir.filePath(QStringLiteral("images/folder.jpg")));
    }
    // Expected paths are absolute and use forward slashes, whatever separator the written name
    // used.
    QString under(const char* relative) const { return images + QLatin1Char('/') + QString::fromUtf8(relative); }

    QTemporaryDir dir;
    QString images;
};

TEST_F(CaseInsensitivePathsTest, FindsTheOneFileThatMatchesWithoutRegardToCase) {
    struct Case {
        const char* written;
        const char* found;                  // below images/; empty: nothing used
        std::vector<const char*> several;   // below images/
    } const cases[] = {
        {"ring1.jpg", "ring1.jpg", {}},
        {"Ring1.JPG", "ring1.jpg", {}},
        {"SUB\\Pend.PNG", "sub/pend.png", {}},
        {"sub\\pend.png", "sub/pend.png", {}},
        {"SUB/PEND.png", "sub/pend.png", {}},
        {"Sub//Pend.png", "sub/pend.png", {}},
        {"TWO.jpg", "", {"Two.jpg", "two.JPG"}},
        {"Two.jpg", "Two.jpg", {}}, // as written wins over the other spellings
        {"DUP/X.JPG", "", {"Dup/x.jpg", "dup/x.jpg"}},
        {"HALF/Only.JPG", "Half/only.jpg", {}}, // two folders, the file in one of them
        {"CITTÀ/Anello.jpg", "città/anello.jpg", {}},
        {"σφαιρα.JPG", "ΣΦΑΙΡΑ.jpg", {}},
        {"missing.jpg", "", {}},
        {"SUB/missing.png", "", {}},
        {"nosuchfolder/ring1.jpg", "", {}},
        {"folder.jpg", "", {}}, // a folder is no file
        {"Folder.JPG", "", {}},
        {"", "", {}},
        {"sub/..", "", {}},
        // ".." is followed as written, as the exact path is: no new restriction.
        {"../outside/Out.jpg", "../outside/Out.jpg", {}},
        {"..\\OUTSIDE\\out.JPG", "../outside/Out.jpg", {}},
        {"SUB/../RING1.jpg", "sub/../ring1.jpg", {}},
    };
    // One instance serves every case in turn, so a folder listed for an earlier case is reused by
    // later ones.
    CaseInsensitivePaths paths;
    for (const Case& c : cases) {
        const PathMatch match = paths.find(images, QString::fromUtf8(c.written));
        QString expected;
        // An empty found leaves expected as a null QString, which is what a miss or an ambiguous
        // name returns in path.
        if (*c.found) expected = under(c.found);
        EXPECT_EQ(match.path, expected) << c.written;
        QStringList several;
        for (const char* s : c.several) several << under(s);
        // The comparison is order-sensitive: several must hold the candidates in the order given
        // in the table.
        EXPECT_EQ(match.several, several) << c.written;
    }
}

TEST_F(CaseInsensitivePathsTest, ListsEachFolderOncePerInstance) {
    QStringList listed;
    // The callback receives each folder this instance lists, which lets the test count listings.
    CaseInsensitivePaths paths([&](const QString& folder) { listed << folder; });
    EXPECT_EQ(paths.find(images, QStringLiteral("ring1.jpg")).path, under("ring1.jpg"));
    EXPECT_TRUE(listed.isEmpty()) << "a file found as written needs no listing";
    for (int i = 0; i < 3; ++i) {
        // The base is given with a trailing slash here and without one below. Only two entries are
        // recorded after three rounds, so neither the second spelling nor repeated lookups list a
        // folder again.
        EXPECT_EQ(paths.find(images + QLatin1Char('/'), QStringLiteral("RING1.jpg")).path, under("ring1.jpg"));
        EXPECT_EQ(paths.find(images, QStringLiteral("Sub\\PEND.png")).path, under("sub/pend.png"));
        EXPECT_TRUE(paths.find(images, QStringLiteral("SUB\\gone.png")).path.isEmpty());
    }
    // The miss for SUB\gone.png adds nothing, since it reuses the sub/ listing made for Pend.PNG.
    EXPECT_EQ(listed, (QStringList{images + QLatin1Char('/'), under("sub/")}));

    // These files are created after both folders have been listed by this instance.
    touch(under("sub/gone.png"));
    touch(under("late.jpg"));
    EXPECT_TRUE(paths.find(images, QStringLiteral("SUB\\gone.png")).path.isEmpty()) << "listings last as long as the instance";
    EXPECT_TRUE(paths.find(images, QStringLiteral("late.jpg")).path.isEmpty()) << "also for a name written as on disk";
    // ring1.jpg was on disk when images/ was listed, so it is still found.
    EXPECT_EQ(paths.find(images, QStringLiteral("ring1.jpg")).path, under("ring1.jpg"));
    // A fresh instance lists anew and so sees the files added since.
    EXPECT_EQ(CaseInsensitivePaths().find(images, QStringLiteral("SUB\\gone.png")).path, under("sub/gone.png"));
    EXPECT_EQ(CaseInsensitivePaths().find(images, QStringLiteral("late.jpg")).path, under("late.jpg"));
}

TEST_F(CaseInsensitivePathsTest, ModelFilesAndThePreviewUseTheLookUp) {
    const QString noImage = dir.filePath(QStringLiteral("no-image.jpg"));
    ModelRow row;
    row.setText(Field::PATH_RELATIVA, QStringLiteral("SUB\\Pend.PNG"));
    row.setText(Field::FILE_PATH_VIDEO, QStringLiteral("two.JPG"));
    row.setText(Field::ANIMAZIONE, QStringLiteral("Dup\\X.jpg"));
    CaseInsensitivePaths paths;

    // An unambiguous match gives the file itself and no log line.
    ModelFile picture = pictureFileOf(row, images, noImage, paths);
    EXPECT_EQ(picture.file, under("sub/pend.png"));
    EXPECT_TRUE(picture.logLine.isEmpty());
    EXPECT_EQ(modelPictureFile(images, row.text(Field::PATH_RELATIVA), noImage), under("sub/pend.png"));

    // TWO.JPG matches Two.jpg and two.JPG. The picture falls back to noImage, and the log names
    // the path as written followed by both candidates.
    row.setText(Field::PATH_RELATIVA, QStringLiteral("TWO.JPG"));
    picture = pictureFileOf(row, images, noImage, paths);
    EXPECT_EQ(picture.file, noImage);
    EXPECT_EQ(picture.logLine, QStringLiteral("Picture file \"%1\" not found as written; it matches several files when "
                                              "letter case is ignored, so none is used: %2, %3")
                                   .arg(under("TWO.JPG"), under("Two.jpg"), under("two.JPG")));
    EXPECT_EQ(modelPictureFile(images, row.text(Field::PATH_RELATIVA), noImage), noImage);

    // two.JPG exists exactly as written, so it is used directly.
    const ModelFile exact = animationFileOf(row, sourceLine(SourceKind::CustomCsv).offer, images, QString(), paths);
    EXPECT_EQ(exact.file, under("two.JPG"));
    EXPECT_TRUE(exact.logLine.isEmpty());
    // Dup\X.jpg matches Dup/x.jpg and dup/x.jpg. The animation keeps the written path with its
    // backslash turned into a slash, and a log line starts with that path.
    const ModelFile ambiguous = animationFileOf(row, sourceLine(SourceKind::PhotoCatalogueDatabase).offer, QString(), images, paths);
    EXPECT_EQ(ambiguous.file, under("Dup/X.jpg")) << "the path as written, which then fails to open";
    EXPECT_TRUE(ambiguous.logLine.startsWith(QStringLiteral("Animation file \"") + under("Dup/X.jpg")));
}

// ---------------------------------------------------------------- through a run

TEST_F(GenerationFixture, PicturesAndAnimationsNamedInOtherLetterCaseAreStored) {
    writePicture(QStringLiteral("ring1.jpg"), 400, 300);
    writePicture(QStringLiteral("sub/pend.png"), 120, 80, "PNG");
    writePicture(QStringLiteral("Twin.jpg"), 50, 50);
    writePicture(QStringLiteral("twin.jpg"), 60, 60);
    writeBytes(QStringLiteral("anim/ring.mp4"), QByteArray("movie"));
    // Thirty codes R00 to R29, zero-padded to two digits, all name ring1.jpg in a different case.
    for (int i = 0; i < 30; ++i) add(model(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Ring1.JPG")));
    add(model(QStringLiteral("P"), QStringLiteral("SUB\\Pend.PNG")));
    add(model(QStringLiteral("T"), QStringLiteral("TWIN.JPG")));
    ModelRow animated = model(QStringLiteral("V"), QStringLiteral("ring1.jpg"), QStringLiteral("4711"));
    animated.setText(Field::FILE_PATH_VIDEO, QStringLiteral("ANIM\\Ring.MP4"));
    add(animated);

    QStringList listed;
    GenerationInputs in = inputs();
    // Without resampling, the stored pictures keep their source sizes, such as 400x300.
    in.imageQuality = int(ImageQualityIndex::NoResample);
    in.folderListed = [&](const QString& folder) { listed << folder; };
    const GenerationOutcome out = runWith(in);
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();

    // Ordering by ARTICOLO gives P as row 0, R00 to R29 as rows 1 to 30, T as row 31 and V as row
    // 32, which makes 33 rows.
    const QueryRows rows = query(QStringLiteral("select ARTICOLO, IMMAGINE_BLOB, ANIMATION_BLOB from ANT_ART_PAD_FIG order by ARTICOLO"));
    ASSERT_EQ(rows.rows.size(), 33u);
    QImage pend;
    ASSERT_TRUE(pend.loadFromData(rows.rows[0][1].toByteArray()));
    EXPECT_EQ(pend.size(), QSize(120, 80));
    for (size_t i = 1; i <= 30; ++i) {
        QImage img;
        EXPECT_TRUE(img.loadFromData(rows.rows[i][1].toByteArray())) << i;
        EXPECT_EQ(img.size(), QSize(400, 300)) << i;
    }
    EXPECT_TRUE(rows.rows[31][1].isNull()) << "two files match: none is used";
    EXPECT_EQ(rows.rows[32][2].toByteArray(), QByteArray("movie"));

    // The only expected log line is the ambiguity of TWIN.JPG.
    ASSERT_EQ(feedback.logLines.size(), 1) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(feedback.logLines[0].contains(images + QStringLiteral("Twin.jpg, ") + images + QStringLiteral("twin.jpg")))
        << feedback.logLines[0].toStdString();
    // The picture folder once, its two sub-folders once each: not once per model.
    listed.sort();
    // images/ is listed once for the thirty Ring1.JPG names, and sub/ and anim/ once each. V's
    // exact ring1.jpg adds no listing.
    EXPECT_EQ(listed, (QStringList{images, images + QStringLiteral("anim/"), images + QStringLiteral("sub/")}));
}

} // namespace
} // namespace brevant::test
