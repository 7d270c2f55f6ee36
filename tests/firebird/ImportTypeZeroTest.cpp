// Import type 0 from end to end: the models, the category tree and a whole generation
// run read from the test server, checked by reading the catalogue back.
#include "FirebirdEnv.h"

#include "catalogue/CatalogueDatabase.h"
#include "catalogue/GenerationRun.h"
#include "selection/CategoryTree.h"
#include "sources/ModelSource.h"
#include "sources/PhotoCatalogueLoader.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant {
namespace {

// An unreadable or missing file gives an empty QByteArray, the same value an expected nullptr
// picture maps to, so absence compares equal.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a temporary folder laid out as the program's own: the empty catalogue template
// and no-image picture copied from BREVANT_DIST_DIR, picture files under images/, and one
// animation file.
class ImportTypeZeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the server variables the test is skipped rather than failed.
        if (!test::FirebirdEnv::available()) GTEST_SKIP() << test::FirebirdEnv::skipReason();
        ASSERT_TRUE(dir.isValid());
        // Paths are derived from a fake executable inside the temporary folder, so every file the
        // run writes lands there and disappears with it.
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite"), paths.templateDatabasePath()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/no-image.jpg"), paths.noImagePath()));
        // The trailing slash matters: picture paths below are built by plain concatenation.
        images = dir.filePath(QStringLiteral("images/"));
        animations = dir.filePath(QStringLiteral("animations/"));
        ASSERT_TRUE(QDir().mkpath(animations));
        // Pictures for every model but CO001 (which falls back to no picture).
        for (const char* relative : {"anelli/AN001.jpg", "anelli/AN002.jpg", "anelli/AN003.jpg",
                                     "bracciali/BR001.jpg", "orecchini/OR01.jpg"}) {
            // The picture content is irrelevant; the files only have to exist and decode as JPEG.
            QImage img(64, 48, QImage::Format_RGB32);
            img.fill(Qt::darkYellow);
            const QString path = images + QLatin1String(relative);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            ASSERT_TRUE(img.save(path, "JPG"));
        }
        // Named after AN001, whose ANIMAZIONE field is AN001.mp4; its bytes are compared verbatim
        // after the run.
        QFile anim(animations + QStringLiteral("AN001.mp4"));
        ASSERT_TRUE(anim.open(QIODevice::WriteOnly));
        anim.write(animationBytes);
    }

    // Opens the generated catalogue for a single query and closes it again, so each check reads
    // what is on disk.
    QueryRows catalogue(const QString& sql) {
        CatalogueDatabase db(feedback);
        db.open(paths.catalogueDatabasePath());
        QueryRows rows = db.query(sql);
        db.close();
        return rows;
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString images, animations;
    // The literal is split so that the last hex escape ends before the letters that follow.
    const QByteArray animationBytes = QByteArrayLiteral("\x00\x00\x00\x18" "ftypmp42 not really a film");
    // One client entry with libfbclient.so.2; the outer braces build the entry list.
    PhotoCatalogueDatabase photoCatalogue{{{{QStringLiteral("libfbclient.so.2")}, false}}};
    // The loader holds photoCatalogue, which is declared above it and so is constructed first and
    // destroyed last.
    PhotoCatalogueLoader loader{photoCatalogue};
    ModelTable table;
    test::RecordingFeedback feedback;
    test::ScriptedPlatformUi ui;
};

// The tab count gives the depth: none for a family, one for a group, two for a subgroup. Sorting
// makes the check independent of the tree's order.
TEST_F(ImportTypeZeroTest, CategoryTreeComesFromTheFamilyQuery) {
    PhotoCatalogueLoadSettings settings;
    settings.login = test::FirebirdEnv::login();
    ASSERT_TRUE(loader.loadModelsFromDatabase(settings, table, feedback, ui));
    const CategoryTreeLines tree = buildCategoryTreeLines(loader.familyTriples());
    QStringList sorted = tree.lines;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"\t\tClassiche – oro", "\tFedi nuziali", "\tGirocolli", "\tOrecchini",
                                   "\tSolitari più belli", "Anelli", "Bracciali", "Collane e orecchini"}));
    // One id per line.
    EXPECT_EQ(tree.ids.count(), tree.lines.size());
}

TEST_F(ImportTypeZeroTest, GenerationRunWritesModelsCategoriesAndVariants) {
    PhotoCatalogueLoadSettings settings;
    settings.login = test::FirebirdEnv::login();
    ASSERT_TRUE(loader.loadModelsFromDatabase(settings, table, feedback, ui));
    // All six fixture models must load before the generation run starts.
    ASSERT_EQ(table.rowCount(), 6);
    // Progress and log lines of the load are dropped, so the checks below see only those of the
    // run.
    feedback.progress.clear();
    feedback.logLines.clear();

    GenerationInputs in;
    in.source = sourceLine(SourceKind::PhotoCatalogueDatabase).offer;
    in.imagePath = images;
    in.animationPath = animations;
    in.maxPixelAreaText = QStringLiteral("500000");
    in.homePage = QStringLiteral("https://example.com");
    in.currencyCode = loader.currency();
    in.photoCatalogue = &photoCatalogue;
    in.paths = paths;
    int sortCounter = 1;
    // run() reports whether it started, any error text and the model count in one outcome.
    const GenerationOutcome out = GenerateDatabase(in, table, sortCounter, feedback, ui).run();
    ASSERT_TRUE(out.started);
    EXPECT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    EXPECT_EQ(out.modelCount, 6);
    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('|')).toStdString();
    // Nothing failed, and a category picture whose file is missing is passed over silently.
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('|')).toStdString();
    // The scripted UI records calls as text; none may be an error box.
    EXPECT_TRUE(ui.calls.filter(QStringLiteral("error")).isEmpty());

    // Models, with their texts intact and the animation from the Animation Path.
    const QueryRows models = catalogue(QStringLiteral(
        "SELECT ARTICOLO, DESCRIZIONE_ARTICOLO, DESCRIZIONE_METALLO, DESCRIZIONE_GRUPPO, DESCRIZIONE_SOTTOGRUPPO, "
        "IMMAGINE_BLOB IS NOT NULL AND length(IMMAGINE_BLOB) > 0, ANIMATION_BLOB "
        "FROM ANT_ART_PAD_FIG ORDER BY ARTICOLO"));
    // Column 5 is a SQL boolean saying whether the model got a non-empty picture blob.
    ASSERT_EQ(models.rows.size(), 6u);
    // Finds a model by code; on a miss it records a failure and returns the first row, so the test
    // goes on without a dangling reference.
    auto model = [&](const char* code) -> const std::vector<QVariant>& {
        for (const auto& r : models.rows)
            if (r[0].toString() == QLatin1String(code)) return r;
        ADD_FAILURE() << "no model " << code;
        return models.rows.front();
    };
    EXPECT_EQ(model("AN001")[1].toString(), QStringLiteral("Fede in oro giallo è lucidata a mano"));
    EXPECT_EQ(model("AN001")[4].toString(), QStringLiteral("Classiche – oro"));
    EXPECT_EQ(model("AN001")[6].toByteArray(), animationBytes);
    EXPECT_TRUE(model("AN001")[5].toBool());
    EXPECT_EQ(model("AN002")[1].toString(), QStringLiteral("Solitario però con zircone, € 89"));
    EXPECT_EQ(model("AN002")[2].toString(), QStringLiteral("Argento 925‰"));
    EXPECT_EQ(model("AN002")[3].toString(), QStringLiteral("Solitari più belli"));
    EXPECT_EQ(model("CO001")[1].toString(), QStringLiteral("Collana \"Riviera\" € 1.250,00"));
    // The code with an apostrophe still gets its picture.
    EXPECT_TRUE(model("OR'01")[5].toBool());

    // Category pictures: the most specific level each row has; a group picture goes to
    // every row of its family and group, a subgroup row included.
    const QString pictures = test::FirebirdEnv::pictures() + QLatin1Char('/');
    const QueryRows fgs = catalogue(QStringLiteral(
        "SELECT ID_ANB_ART_FAMIGL, ID_ANB_ART_GRUPPI, ID_ANB_ART_SOT_GRU, DESCRIZIONE_GRUPPO, COUNTER, "
        "IMMAGINE_FAMIGLIA, IMMAGINE_GRUPPO, IMMAGINE_SOTTOGRUPPO FROM ANT_ART_FGS"));
    // A nullptr picture means the column must be empty.
    struct Expected {
        const char* f;
        const char* g;
        const char* s;
        const char* groupPicture;
        const char* subgroupPicture;
        const char* familyPicture;
    };
    const Expected expected[] = {
        {"01", "01", "", "gruppo-01-01.jpg", nullptr, nullptr},
        {"01", "01", "01", "gruppo-01-01.jpg", "sottogruppo-01-01-01.jpg", nullptr},
        {"01", "02", "", "gruppo-01-02.jpg", nullptr, nullptr},
        {"02", "01", "", "gruppo-02-01.jpg", nullptr, nullptr},
        {"02", "02", "", nullptr, nullptr, nullptr},   // no picture path
        {"03", "", "", nullptr, nullptr, nullptr},     // its file is missing: no message, no log line
    };
    // The row count must equal the table, so no extra category rows are written.
    ASSERT_EQ(fgs.rows.size(), std::size(expected));
    for (const Expected& e : expected) {
        // Labels every failure in this loop with the row's family/group/subgroup key.
        SCOPED_TRACE(std::string(e.f) + "/" + e.g + "/" + e.s);
        const std::vector<QVariant>* row = nullptr;
        // ASSERT_NE below catches a key with no row.
        for (const auto& r : fgs.rows)
            if (r[0].toString() == QLatin1String(e.f) && r[1].toString() == QLatin1String(e.g) &&
                r[2].toString() == QLatin1String(e.s))
                row = &r;
        ASSERT_NE(row, nullptr);
        // Reads the fixture's picture by name, or yields an empty array for nullptr.
        auto bytes = [&](const char* name) { return name ? fileBytes(pictures + QLatin1String(name)) : QByteArray(); };
        EXPECT_EQ((*row)[5].toByteArray(), bytes(e.familyPicture));
        EXPECT_EQ((*row)[6].toByteArray(), bytes(e.groupPicture));
        EXPECT_EQ((*row)[7].toByteArray(), bytes(e.subgroupPicture));
    }
    // The group's description is copied into each row of family 01 group 02.
    for (const auto& r : fgs.rows)
        if (r[1].toString() == QLatin1String("02") && r[0].toString() == QLatin1String("01"))
            EXPECT_EQ(r[3].toString(), QStringLiteral("Solitari più belli"));

    // Variants: every serial number, with the progress running 1/250 to 250/250.
    const qsizetype first = feedback.progress.indexOf(QStringLiteral("1/250"));
    ASSERT_GE(first, 0);
    ASSERT_GE(feedback.progress.size(), first + 250);
    for (int k = 1; k <= 250; ++k) EXPECT_EQ(feedback.progress[first + k - 1], QStringLiteral("%1/250").arg(k));

    const QueryRows variants = catalogue(QStringLiteral(
        "SELECT ID, TIPO, VALORE, DESCRIZIONE, PESO, CODICE_BARRE, RIF_CODICE_BARRE, ID_ANB_MONETE_MAGGIORAZIONE "
        "FROM ANT_ART_VARIANTI ORDER BY ID"));
    // One variant row per serial number, 250 in all.
    ASSERT_EQ(variants.rows.size(), 250u);
    // Index 2 in ID order is the third variant.
    const auto& v3 = variants.rows[2];    // a piece of OR'01
    EXPECT_EQ(v3[2].toString(), QStringLiteral("Misura d'orecchio"));
    EXPECT_EQ(v3[3].toString(), QStringLiteral("pz"));
    EXPECT_DOUBLE_EQ(v3[4].toDouble(), 1.25);
    EXPECT_EQ(v3[5].toString(), QStringLiteral("3"));
    EXPECT_EQ(v3[7].toString(), QStringLiteral("EUR"));
    const auto& v5 = variants.rows[4];    // a piece of AN001
    EXPECT_EQ(v5[6].toString(), QStringLiteral("8001234000011"));
    EXPECT_DOUBLE_EQ(v5[4].toDouble(), 3.05);
    const auto& v250 = variants.rows[249]; // its model is not in the photo-catalogue
    // Accepts either an invalid or a null value: in both cases the barcode reference is absent.
    EXPECT_FALSE(v250[6].isValid() && !v250[6].isNull());
}

} // namespace
} // namespace brevant
