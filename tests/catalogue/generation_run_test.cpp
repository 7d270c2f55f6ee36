// Whole generation runs on real catalogue files, checked by reading them back.
#include "generation_fixture.h"

#include "catalogue/Pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

namespace brevant::test {
namespace {

// Computes the standard CRC-32 that PNG chunks carry, one bit at a time. The register starts at
// all ones and is inverted at the end. The mask `0u - (crc & 1u)` is all ones when the low bit is
// set and zero otherwise, so the polynomial is XORed in only after a 1 bit is shifted out.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Decodes a stored blob only to learn its pixel size. A blob that does not decode leaves a null
// image, whose empty size matches no real picture in the checks below.
QSize pictureSize(const QVariant& blob) {
    QImage img;
    img.loadFromData(blob.toByteArray());
    return img.size();
}

// ---------------------------------------------------------------- input checks

struct CheckCase {
    // Becomes the test's name suffix through the generator lambda at the end of the instantiation.
    const char* name;
    // Edits otherwise valid inputs so that one check fails; some cases also break a later check,
    // to prove which check is tested first.
    std::function<void(GenerationInputs&)> change;
    // The one message expected among the shown texts.
    const char* message;
};

class InputCheckTest : public GenerationFixture, public ::testing::WithParamInterface<CheckCase> {};

// A failing input check must stop everything before work begins: no start, exactly one shown
// message, no log line, no busy state and no output folder.
TEST_P(InputCheckTest, FirstFailingCheckShowsItsMessageAndNothingRuns) {
    add(model(QStringLiteral("A")));
    GenerationInputs in = inputs();
    bool running = false;
    // ORs every call into the flag, so a later `setRunning(false)` cannot hide an earlier `true`.
    in.setRunning = [&](bool r) { running = running || r; };
    // Applied after `inputs()` so each case differs from a valid run only in what it changes.
    GetParam().change(in);
    const GenerationOutcome out = runWith(in);
    EXPECT_FALSE(out.started);
    // Exactly one message: the checks stop at the first failure instead of collecting all of them.
    EXPECT_EQ(feedback.shown, QStringList{QLatin1String(GetParam().message)});
    EXPECT_TRUE(feedback.logLines.isEmpty());
    EXPECT_FALSE(running);
    // The output folder is not even created for a rejected run.
    EXPECT_FALSE(QFileInfo::exists(paths.outputFolder()));
}

// "no_image_path" also clears the home page, and the database case also clears the area, yet their
// own messages win, which fixes the check order. "area_beyond_32_bits" uses 3000000000, above
// 2147483647, the largest signed 32-bit int, and is refused like a fraction.
INSTANTIATE_TEST_SUITE_P(
    Checks, InputCheckTest,
    ::testing::Values(
        CheckCase{"no_image_path", [](GenerationInputs& in) { in.imagePath.clear(); in.homePage.clear(); }, "Insert image path"},
        CheckCase{"no_animation_path_for_database",
                  [](GenerationInputs& in) { in.source = sourceLine(SourceKind::PhotoCatalogueDatabase).offer; in.maxPixelAreaText.clear(); },
                  "Insert animation path for Orvex Import"},
        CheckCase{"empty_area", [](GenerationInputs& in) { in.maxPixelAreaText.clear(); }, "Insert the Max Pixel Area"},
        CheckCase{"zero_area", [](GenerationInputs& in) { in.imageQuality = int(ImageQualityIndex::Excellent); in.maxPixelAreaText = QStringLiteral("0"); },
                  "Insert the Max Pixel Area"},
        CheckCase{"no_home_page", [](GenerationInputs& in) { in.homePage.clear(); }, "Insert your homepage into Logo Link field"},
        CheckCase{"fraction_area_no_resample",
                  [](GenerationInputs& in) { in.imageQuality = int(ImageQualityIndex::NoResample); in.maxPixelAreaText = QStringLiteral("1234.5"); },
                  "Insert correctly the pixel number"},
        CheckCase{"fraction_area_normal", [](GenerationInputs& in) { in.maxPixelAreaText = QStringLiteral("1234.5"); },
                  "Insert correctly the pixel number"},
        CheckCase{"area_beyond_32_bits", [](GenerationInputs& in) { in.maxPixelAreaText = QStringLiteral("3000000000"); },
                  "Insert correctly the pixel number"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- runs

TEST_F(GenerationFixture, NewCatalogueHoldsEveryModelWithItsPicture) {
    // The 4000 × 3000 picture is stored at 816 × 612, the same 4:3 ratio (4000/3000 = 816/612).
    writePicture(QStringLiteral("a.jpg"), 4000, 3000);
    // A PNG in a folder whose name has a dot; its blob must stay PNG (see the signature check
    // further down) and keep its ratio, 1001 × 1000 to 707 × 706.
    writePicture(QStringLiteral("sub.dir/c.png"), 1001, 1000, "PNG");
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    // The file does not exist, so model B is expected to get a null blob, not an error.
    add(model(QStringLiteral("B"), QStringLiteral("missing.jpg")));
    add(model(QStringLiteral("C"), QStringLiteral("sub.dir/c.png")));
    QStringList hooks;
    GenerationInputs in = inputs();
    // Records the hook calls in order, so the test can check that the preview is switched off
    // inside the busy period.
    in.setRunning = [&](bool r) { hooks << (r ? QStringLiteral("busy") : QStringLiteral("idle")); };
    in.previewOff = [&] { hooks << QStringLiteral("preview off"); };

    const GenerationOutcome out = runWith(in);
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    EXPECT_TRUE(out.started);
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("busy"), QStringLiteral("preview off"), QStringLiteral("idle")}));
    // With no catalogue on disk there is nothing to overwrite, so no question is asked.
    EXPECT_TRUE(ui.calls.isEmpty()) << "no question for a new file";
    // One progress text per model, in "done/total" form.
    EXPECT_EQ(feedback.progress, (QStringList{QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3")}));
    // Locates "Models counting" so the two status texts before it can be checked. The ASSERT keeps
    // `mid(models - 2, 3)` from starting before the list.
    const qsizetype models = feedback.statusTexts.indexOf(QStringLiteral("Models counting"));
    ASSERT_GE(models, 2);
    EXPECT_EQ(feedback.statusTexts.mid(models - 2, 3),
              (QStringList{QStringLiteral("Check selected Family-Group-Subgroup..."), QStringLiteral("Models import"),
                           QStringLiteral("Models counting")}));
    // The run ends by clearing the status text with an empty string.
    EXPECT_EQ(feedback.statusTexts.last(), QString());
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('\n')).toStdString();

    // Ordered by key, so rows 0, 1 and 2 are models A, B and C.
    const QueryRows rows = query(QStringLiteral(
        "select ARTICOLO, ITEMSORT, IMMAGINE_BLOB, DESCRIZIONE_ARTICOLO, TITOLO from ANT_ART_PAD_FIG order by ARTICOLO"));
    ASSERT_EQ(rows.rows.size(), 3u);
    // Models are numbered with the sort counter and padded to 16 digits. Three models use 1 to 3
    // and leave the counter at 4 (checked below).
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("0000000000000001"));
    EXPECT_EQ(rows.rows[2][1].toString(), QStringLiteral("0000000000000003"));
    EXPECT_EQ(pictureSize(rows.rows[0][2]), QSize(816, 612));
    // A stored JPEG keeps its start-of-image bytes FF D8.
    EXPECT_TRUE(rows.rows[0][2].toByteArray().startsWith("\xFF\xD8"));
    EXPECT_TRUE(rows.rows[1][2].isNull()) << "a model without a picture of its own gets none";
    EXPECT_TRUE(rows.rows[2][2].toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(pictureSize(rows.rows[2][2]), QSize(707, 706));
    // The description is whatever `model()` derives from the key.
    EXPECT_EQ(rows.rows[0][3].toString(), QStringLiteral("Anello A"));
    EXPECT_EQ(sortCounter, 4);
    // No temporary or work file is left beside the catalogue.
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();

    // After a successful run, finishing calls the page callback and asks the platform to show the
    // catalogue in the file manager.
    finishGenerationRun(out, ui, [&] { hooks << QStringLiteral("page 5"); });
    EXPECT_EQ(hooks.last(), QStringLiteral("page 5"));
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath()});
}

TEST_F(GenerationFixture, OnlyModelsTheSelectionLetsThroughAreWritten) {
    ModelRow other = model(QStringLiteral("OTHER"));
    // Family F2 falls outside the F1 filter set below, so OTHER must not be written.
    other.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("F2"));
    add(model(QStringLiteral("A")));
    add(other);
    add(model(QStringLiteral("B")));
    // The filter expression and its key list both name family F1 with empty group and subgroup.
    table.setCategoryFilter(QStringLiteral("CHIAVE_CATEGORIA = 'F1§§'"), {categoryKey(QStringLiteral("F1"), {}, {})});
    table.setFiltered(true);
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    // `group_concat` over a sorted subquery gives a fixed "A,B" order.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(ARTICOLO) from (select ARTICOLO from ANT_ART_PAD_FIG order by 1)")).toString(),
              QStringLiteral("A,B"));
    // Progress counts only the models the selection lets through: 2, not 3.
    EXPECT_EQ(feedback.progress, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2")}));

    // A selection that lets nothing through: no progress, the later steps still run.
    table.setCategoryFilter(QString(), {});
    feedback.progress.clear();
    feedback.statusTexts.clear();
    ui.answers = {PlatformUi::Answer::No};
    const GenerationOutcome out = runWith(inputs());
    EXPECT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    EXPECT_TRUE(feedback.progress.isEmpty());
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral("Family, group, subgroup reindex")));
    // The family/group/subgroup table is still rebuilt and holds one row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_FGS")).toInt(), 1);
}

// Under No, existing models keep their stored picture: the file is rewritten at a new size, yet
// the blob stays byte-for-byte the same.
TEST_F(GenerationFixture, AnswerNoUpdatesTheExistingCatalogueAndKeepsItsPictures) {
    writePicture(QStringLiteral("a.jpg"), 900, 700);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    const QByteArray firstPicture = scalar(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG")).toByteArray();
    ASSERT_FALSE(firstPicture.isEmpty());

    ModelRow changed = model(QStringLiteral("A"), QStringLiteral("a.jpg"));
    changed.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("Anello d'oro"));
    // Replaces row 0 of the source table with the changed model, keeping the same key.
    table.update(0, changed);
    // A larger picture would give a different blob if the run read the file again.
    writePicture(QStringLiteral("a.jpg"), 1200, 700);
    ui.answers = {PlatformUi::Answer::No};
    bool ticked = false;
    GenerationInputs in = inputs();
    // Called when No is chosen, so the caller can switch itself to update mode for later runs.
    in.tickUpdateExisting = [&] { ticked = true; };
    const GenerationOutcome out = runWith(in);

    EXPECT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    EXPECT_TRUE(ticked);
    // The outcome reports update mode, not a new database.
    EXPECT_FALSE(out.startNewDatabase);
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("question: Overwrite existing database?")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select DESCRIZIONE_ARTICOLO from ANT_ART_PAD_FIG")).toString(),
              QStringLiteral("Anello d'oro"));
    EXPECT_EQ(scalar(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG")).toByteArray(), firstPicture);
}

// No does more than its word says, so the box says what each answer does; Enter alone
// (the default) writes nothing.
TEST_F(GenerationFixture, TheOverwriteQuestionSaysWhatEachAnswerDoesAndDefaultsToCancel) {
    // The first run creates the catalogue; the second one finds it and must ask.
    add(model(QStringLiteral("A")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    ASSERT_TRUE(ui.questions.empty()) << "no catalogue yet, nothing to ask";
    runWith(inputs());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, QStringLiteral("Overwrite existing database?"));
    EXPECT_EQ(ui.questions[0].explanation,
              QStringLiteral("Yes: a new catalogue replaces it. No: the existing catalogue is updated, and stays the "
                             "choice for later runs. Cancel: nothing is written."));
    // Cancel as default means pressing Enter writes nothing.
    EXPECT_EQ(ui.questions[0].defaultAnswer, PlatformUi::Answer::Cancel);
}

TEST_F(GenerationFixture, AnswerYesStartsFromTheTemplate) {
    add(model(QStringLiteral("OLD")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    // Empties the source table so only NEW is offered on the second run.
    table.clear();
    add(model(QStringLiteral("NEW")));
    ui.answers = {PlatformUi::Answer::Yes};
    const GenerationOutcome out = runWith(inputs());
    // Yes switches the outcome to a new database, and the old row OLD is gone from the result.
    EXPECT_TRUE(out.startNewDatabase);
    const QueryRows rows = query(QStringLiteral("select ARTICOLO from ANT_ART_PAD_FIG"));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("NEW"));
}

// Cancel must leave the catalogue file unchanged down to the byte and the modification time.
TEST_F(GenerationFixture, CancelLeavesTheCatalogueUntouched) {
    add(model(QStringLiteral("A")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    // The hash and the time together also catch a rewrite with identical content.
    const QByteArray before = fileHash(paths.catalogueDatabasePath());
    const QDateTime modified = QFileInfo(paths.catalogueDatabasePath()).lastModified();
    feedback.statusTexts.clear();
    feedback.progress.clear();
    QStringList hooks;
    GenerationInputs in = inputs();
    in.setRunning = [&](bool r) { hooks << (r ? QStringLiteral("busy") : QStringLiteral("idle")); };
    // Deleting previous data would change the file if any statement ran.
    in.database.deletePreviousData = true; // would change the file if anything ran

    // The fake answers Cancel when no answer is scripted.
    const GenerationOutcome out = runWith(in); // no scripted answer: Cancel
    EXPECT_TRUE(out.cancelled);
    EXPECT_TRUE(out.errorMessage.isEmpty());
    // Busy and idle only, with no "preview off": the preview is switched off only when work
    // actually starts.
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("busy"), QStringLiteral("idle")}));
    // The only status text is the final empty one that clears the status line.
    EXPECT_EQ(feedback.statusTexts, QStringList{QString()});
    EXPECT_TRUE(feedback.progress.isEmpty());
    EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before);
    EXPECT_EQ(QFileInfo(paths.catalogueDatabasePath()).lastModified(), modified);
    EXPECT_TRUE(strayFiles().isEmpty());

    ui.calls.clear();
    // A cancelled run must neither change the page nor open the file manager.
    finishGenerationRun(out, ui, [] { FAIL() << "a cancelled run does not move the wizard"; });
    EXPECT_TRUE(ui.calls.isEmpty());
}

// With deletePreviousData in update mode, every model counts as new again: GONE disappears and A
// gets its picture anew.
TEST_F(GenerationFixture, DeletePreviousDataInsertsEveryModelAfresh) {
    writePicture(QStringLiteral("a.jpg"), 640, 480);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    add(model(QStringLiteral("GONE")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    table.clear();
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    GenerationInputs in = inputs();
    in.database.startNewDatabase = false;
    in.database.deletePreviousData = true;
    // Debug mode logs the statements, which lets the test count the picture updates.
    in.debug = true;
    feedback.statusTexts.clear();
    ASSERT_TRUE(runWith(in).errorMessage.isEmpty());
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral("Deleting SQLite models")));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(ARTICOLO) from ANT_ART_PAD_FIG")).toString(), QStringLiteral("A"));
    // Exactly one picture update line for A, as happens for a newly inserted model.
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("A -> UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB")).size(), 1)
        << "the model is new again and gets its picture";
    EXPECT_FALSE(scalar(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG")).toByteArray().isEmpty());
}

struct BrokenStartCase {
    const char* name;
    // Deleting the template leaves a new catalogue without its model table.
    bool removeTemplate;
    // In update mode (`false`) with no earlier run there is no catalogue to open.
    bool startNew;
    bool withPicture; // its look-up is also tried ahead, while pictures are prepared
};

class BrokenStartTest : public GenerationFixture, public ::testing::WithParamInterface<BrokenStartCase> {};

// Every case reaches a database without the model table. The run fails at the first look-up and
// keeps the database's own words in its message.
TEST_P(BrokenStartTest, RunEndsAtTheFirstLookUpWithTheDatabaseMessage) {
    if (GetParam().removeTemplate) {
        ASSERT_TRUE(QFile::remove(paths.templateDatabasePath()));
    }
    if (GetParam().withPicture) writePicture(QStringLiteral("a.jpg"), 300, 200);
    add(model(QStringLiteral("A"), GetParam().withPicture ? QStringLiteral("a.jpg") : QString()));
    GenerationInputs in = inputs();
    in.database.startNewDatabase = GetParam().startNew;
    const GenerationOutcome out = runWith(in);
    // `started` is set: unlike the input checks, this failure comes after the run began.
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(out.errorMessage.contains(QStringLiteral("(the database says: no such table: ANT_ART_PAD_FIG)")))
        << out.errorMessage.toStdString();
    EXPECT_TRUE(out.failed);
    EXPECT_TRUE(feedback.logLines.isEmpty()) << "quiet upgrade statements report nothing";
    // The catalogue path stays absent, and `strayFiles()` shows no work file is left behind
    // either.
    EXPECT_FALSE(QFileInfo::exists(paths.catalogueDatabasePath())) << "a run that failed publishes nothing";
    EXPECT_TRUE(strayFiles().isEmpty());
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));

    // Even with no page callback, finishing a failed run shows the folder first and then the
    // error.
    finishGenerationRun(out, ui, {});
    EXPECT_EQ(ui.calls, (QStringList{QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath(),
                                     QStringLiteral("error: ") + out.errorMessage}));
}

INSTANTIATE_TEST_SUITE_P(Starts, BrokenStartTest,
                         ::testing::Values(BrokenStartCase{"missing_template", true, true, false},
                                           BrokenStartCase{"update_without_catalogue", false, false, false},
                                           BrokenStartCase{"missing_template_model_with_picture", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two rows with the same key in one run: the first inserts, the second updates that row. Only the
// insert writes a picture, so one " -> " debug line, and the blob is kept.
TEST_F(GenerationFixture, EqualKeysInOneRunInsertOnceThenUpdate) {
    writePicture(QStringLiteral("a.jpg"), 640, 480);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    ModelRow second = model(QStringLiteral("A"), QStringLiteral("a.jpg"));
    second.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("second"));
    add(second);
    GenerationInputs in = inputs();
    in.debug = true;
    ASSERT_TRUE(runWith(in).errorMessage.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 1);
    // The description of the later row wins.
    EXPECT_EQ(scalar(QStringLiteral("select DESCRIZIONE_ARTICOLO from ANT_ART_PAD_FIG")).toString(), QStringLiteral("second"));
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral(" -> ")).size(), 1);
    EXPECT_FALSE(scalar(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG")).toByteArray().isEmpty());
}

// D'ORO1 is added first and B second. Run 1 gives them sort keys 1 and 2 and leaves the counter at
// 3. Run 2, in update mode, renumbers them 3 and 4 and leaves the counter at 5, so the counter
// carries over between runs.
TEST_F(GenerationFixture, SecondRunGoesOnNumberingSortKeysAndFindsApostropheKeys) {
    add(model(QStringLiteral("D'ORO1"), QString(), QStringLiteral("0"), 18.5));
    add(model(QStringLiteral("B")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    GenerationInputs in = inputs();
    in.database.startNewDatabase = false;
    ASSERT_TRUE(runWith(in).errorMessage.isEmpty());
    // A UNIQUE error would mean the apostrophe key was not found and was inserted a second time.
    EXPECT_TRUE(feedback.logLines.filter(QStringLiteral("UNIQUE")).isEmpty()) << "the models were found again";
    const QueryRows rows = query(QStringLiteral("select ARTICOLO, ITEMSORT from ANT_ART_PAD_FIG order by ARTICOLO"));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("B"));
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("0000000000000004"));
    EXPECT_EQ(rows.rows[1][0].toString(), QStringLiteral("D'ORO1"));
    EXPECT_EQ(rows.rows[1][1].toString(), QStringLiteral("0000000000000003"));
    EXPECT_EQ(sortCounter, 5);
}

// For each model in order, debug mode logs the key line, then the picture update for models that
// have a picture, then "n - key".
TEST_F(GenerationFixture, DebugLinesComeInModelOrder) {
    writePicture(QStringLiteral("a.jpg"), 640, 480);
    // Only the even-numbered models get a.jpg, so only they produce an update line.
    for (int i = 0; i < 6; ++i) add(model(QStringLiteral("M%1").arg(i), i % 2 ? QString() : QStringLiteral("a.jpg")));
    GenerationInputs in = inputs();
    in.debug = true;
    ASSERT_TRUE(runWith(in).errorMessage.isEmpty());
    QStringList expected;
    for (int i = 0; i < 6; ++i) {
        const QString a = QStringLiteral("M%1").arg(i);
        expected << QStringLiteral("==>%1,AU,750,G<==").arg(a);
        if (i % 2 == 0)
            expected << a + QStringLiteral(" -> UPDATE ANT_ART_PAD_FIG set IMMAGINE_BLOB = :IMMAGINE_BLOB where (ARTICOLO = '") +
                            a + QStringLiteral("') and (ID_ANB_ART_METALLI = 'AU') and (TITOLO = 750)\r\n"
                                               " and (ID_ANB_ART_COLORI = 'G')\r\n;\r\n");
        expected << QStringLiteral("%1 - %2").arg(i + 1).arg(a);
    }
    EXPECT_EQ(feedback.logLines, expected);
}

TEST_F(GenerationFixture, NoImagePlaceholderGivesModelsWithoutPictureTheNoImagePicture) {
    writePicture(QStringLiteral("a.jpg"), 300, 200);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    add(model(QStringLiteral("B")));
    GenerationInputs in = inputs();
    // With the placeholder on, B, which has no picture file, gets the no-image picture instead of
    // a null blob.
    in.noImagePlaceholder = true;
    ASSERT_TRUE(runWith(in).errorMessage.isEmpty());
    const QueryRows rows = query(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG order by ARTICOLO"));
    EXPECT_EQ(pictureSize(rows.rows[0][0]), QSize(300, 200));
    EXPECT_EQ(pictureSize(rows.rows[1][0]), QImage(paths.noImagePath()).size());
}

TEST_F(GenerationFixture, BrokenPicturesCostOneLogLineEachAndTheRunGoesOn) {
    // 5000 bytes that match no picture format.
    writeBytes(QStringLiteral("garbage.jpg"), QByteArray(5000, 'x'));
    // GIF bytes stored under a .jpg name.
    writeBytes(QStringLiteral("gif.jpg"), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    for (const QString& name : {QStringLiteral("cut.png"), QStringLiteral("cut.jpg")}) {
        // `writePicture` returns the file path; halving the size cuts the encoded data short.
        QFile cut(writePicture(name, 400, 300, name.endsWith(QLatin1String("png")) ? "PNG" : "JPG"));
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    // A PNG header claiming 60000 × 60000 pixels in a file of a few bytes.
    const QImage tiny(QSize(1, 1), QImage::Format_RGB32);
    QByteArray bomb;
    {
        QBuffer b(&bomb);
        b.open(QIODevice::WriteOnly);
        tiny.save(&b, "PNG");
    }
    // Per the PNG standard, bytes 16–19 and 20–23 are the big-endian width and height of the IHDR
    // chunk.
    bomb[16] = 0; bomb[17] = 0; bomb[18] = char(0xEA); bomb[19] = char(0x60);
    bomb[20] = 0; bomb[21] = 0; bomb[22] = char(0xEA); bomb[23] = char(0x60);
    // The IHDR CRC covers the 4-byte chunk type and 13 data bytes from offset 12, 17 bytes in all,
    // and sits at bytes 29–32. Recomputing it keeps the file looking valid, so only the size check
    // can reject it.
    const quint32 crc = crc32(bomb.mid(12, 17)); // the header chunk stays valid
    // Writes the CRC big-endian, most significant byte first.
    for (int i = 0; i < 4; ++i) bomb[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    writeBytes(QStringLiteral("bomb.png"), bomb);
    // A directory named like a picture file.
    QDir().mkpath(images + QStringLiteral("folder.jpg"));
    writePicture(QStringLiteral("good.jpg"), 200, 100);

    const char* files[] = {"garbage.jpg", "gif.jpg", "cut.png", "cut.jpg", "bomb.png", "folder.jpg", "good.jpg"};
    // Each model's key is its file name, so each log line and row can be matched to its file.
    for (const char* f : files) add(model(QLatin1String(f), QLatin1String(f)));
    const GenerationOutcome out = runWith(inputs());
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();

    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 7);
    // Each broken file costs exactly one line naming its full path.
    for (const char* f : {"garbage.jpg", "gif.jpg", "cut.png", "cut.jpg", "bomb.png"})
        EXPECT_EQ(feedback.logLines.filter(QStringLiteral(" on LoadFromFile di ") + images + QLatin1String(f)).size(), 1)
            << f << "\n" << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    // The oversized header is rejected by its stated size, before any pixel data is decoded.
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("Picture too large: 60000 x 60000 pixels on LoadFromFile di ")).size(), 1);
    // Five lines for five broken files; the folder adds none.
    EXPECT_EQ(feedback.logLines.size(), 5) << "a folder is no picture file: the no-image rule, no line";
    // Only good.jpg ends with a stored picture.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG where IMMAGINE_BLOB is not null")).toInt(), 1);
    EXPECT_EQ(pictureSize(scalar(QStringLiteral("select IMMAGINE_BLOB from ANT_ART_PAD_FIG where ARTICOLO = 'good.jpg'"))),
              QSize(200, 100));
}

TEST_F(GenerationFixture, AnimationsAreStoredByteForByte) {
    // A 12-byte video header followed by 3000 filler bytes; the stored blob must equal it exactly.
    const QByteArray movie = QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) + QByteArray(3000, '\x7f');
    writeBytes(QStringLiteral("anim/ring.mp4"), movie);
    ModelRow byBarcode = model(QStringLiteral("A"), {}, QStringLiteral("4711"));
    // A backslash path must find the same file as a forward-slash one.
    byBarcode.setText(Field::FILE_PATH_VIDEO, QStringLiteral("anim\\ring.mp4"));
    ModelRow byKey = model(QStringLiteral("B"));
    byKey.setText(Field::FILE_PATH_VIDEO, QStringLiteral("anim/ring.mp4"));
    // An empty barcode makes the animation step fail with an integer-conversion message, so no
    // blob is stored.
    ModelRow noBarcode = model(QStringLiteral("C"), {}, QString());
    noBarcode.setText(Field::FILE_PATH_VIDEO, QStringLiteral("anim/ring.mp4"));
    // A missing file also leaves a null blob and one log line.
    ModelRow missing = model(QStringLiteral("D"));
    missing.setText(Field::FILE_PATH_VIDEO, QStringLiteral("anim/none.mp4"));
    for (const ModelRow& r : {byBarcode, byKey, noBarcode, missing}) add(r);

    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    const QueryRows rows = query(QStringLiteral("select ARTICOLO, ANIMATION_BLOB from ANT_ART_PAD_FIG order by ARTICOLO"));
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[0][1].toByteArray(), movie);
    EXPECT_EQ(rows.rows[1][1].toByteArray(), movie);
    EXPECT_TRUE(rows.rows[2][1].isNull());
    EXPECT_TRUE(rows.rows[3][1].isNull());
    // Two lines in model order: C's conversion failure, then D's missing file.
    ASSERT_EQ(feedback.logLines.size(), 2) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(feedback.logLines[0], QStringLiteral("'' is not a valid integer value on TMemoryStream di ") + images +
                                         QStringLiteral("anim/ring.mp4"));
    EXPECT_TRUE(feedback.logLines[1].endsWith(QStringLiteral(" on TMemoryStream di ") + images + QStringLiteral("anim/none.mp4")));
}

// A zero-byte file stands where the catalogue should be. In update mode with deletePreviousData,
// the delete meets a missing table; that statement is fatal and halts the program.
TEST_F(GenerationFixture, FatalStatementEndsTheProgramWithTheCatalogueClosed) {
    QDir().mkpath(paths.outputFolder());
    QFile empty(paths.catalogueDatabasePath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    add(model(QStringLiteral("A")));
    GenerationInputs in = inputs();
    in.database.startNewDatabase = false;
    in.database.deletePreviousData = true;
    EXPECT_THROW(runWith(in), ProgramHalted);
    // The database's words inside a sentence that says what follows.
    ASSERT_EQ(feedback.shown.size(), 1);
    EXPECT_TRUE(feedback.shown[0].contains(QStringLiteral("(the database says: no such table: ANT_ART_PAD_FIG)")))
        << feedback.shown[0].toStdString();
    EXPECT_TRUE(feedback.shown[0].contains(QStringLiteral("The program closes now."))) << feedback.shown[0].toStdString();
    // The fatal stop leaves the existing file in place.
    EXPECT_TRUE(QFileInfo::exists(paths.catalogueDatabasePath()));
    EXPECT_TRUE(strayFiles().isEmpty());
}

TEST_F(GenerationFixture, ReadOnlyCatalogueEndsTheRunAndStaysAsItWas) {
    // A file marked read-only is not replaced, also by a run of the super-user.
    add(model(QStringLiteral("A")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    // Leaves only the owner's read permission, so opening for writing fails.
    QFile::setPermissions(paths.catalogueDatabasePath(), QFile::ReadOwner);
    const QByteArray before = fileHash(paths.catalogueDatabasePath());
    GenerationInputs in = inputs();
    in.database.startNewDatabase = false;
    const GenerationOutcome out = runWith(in);
    // The whole message is fixed: the path, the system's words, that nothing changed, and what the
    // user should do.
    EXPECT_EQ(out.errorMessage, QStringLiteral("The catalogue \"%1\" cannot be written (the system says: attempt to write "
                                               "a readonly database). It was left as it was. Make the file and its "
                                               "folder writable for your user, then run again.")
                                    .arg(paths.catalogueDatabasePath()));
    // A run nobody watches (cron) still leaves the reason behind.
    EXPECT_EQ(feedback.logLines, QStringList{out.errorMessage});
    // The file content is unchanged after the refused write.
    EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before);
    EXPECT_TRUE(strayFiles().isEmpty());
}

// A second connection holds an exclusive transaction, so the run's writes meet "database is
// locked".
TEST_F(GenerationFixture, CatalogueLockedByAnotherProgramEndsTheRun) {
    add(model(QStringLiteral("A")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(paths.catalogueDatabasePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    GenerationInputs in = inputs();
    in.database.startNewDatabase = false;
    const GenerationOutcome out = runWith(in);
    // The lock is released before reading back, or the `scalar()` read below would be locked out
    // too.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(out.errorMessage.contains(QStringLiteral("(the database says: database is locked)")))
        << out.errorMessage.toStdString();
    // The earlier row is still the only one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 1);
    EXPECT_TRUE(strayFiles().isEmpty());
}

} // namespace
} // namespace brevant::test
