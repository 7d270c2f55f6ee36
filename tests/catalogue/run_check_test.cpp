// The check before a run against the run itself: the models it calls new and existing
// and the pictures it finds as named, in another letter case, in several or not at all
// are what the run then inserts, updates and stores; the room it needs against a free
// space set through its seam; its time from the rates of earlier runs; and the
// catalogue it reads stays byte for byte and time for time as it was.
#include "catalogue/CatalogueReader.h"
#include "catalogue/RunCheck.h"
#include "catalogue/RunRates.h"
#include "generation_fixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

using namespace brevant;
using namespace brevant::test;

namespace {

class RunCheckTest : public GenerationFixture {
protected:
    // Clears the free-space probe after each test. The room test installs a lambda that holds its
    // local `asked` and `free` by reference, so the probe must not stay installed past that test's
    // end.
    void TearDown() override { setFreeSpaceProbe({}); }

    // Builds the check's inputs from the same GenerationInputs a run takes. Passing an empty
    // RunRates means no earlier runs, so any time estimate comes from the defaults.
    RunCheckInputs checkInputs(const GenerationInputs& in) { return runCheckInputsOf(in, in.source, RunRates()); }

    // Computes the check over the models the fixture's table selects, which are the rows the run
    // reads as well.
    RunCheckResult check(const GenerationInputs& in) {
        return computeRunCheck(checkInputs(in), *selectedModelsOf(table));
    }

    // Keeps only the text before the first comma of each model, so "A1, AU, 750, G" compares as
    // "A1".
    static QStringList models(const std::vector<PictureCheck>& list) {
        QStringList out;
        for (const PictureCheck& p : list) out << p.model.section(QLatin1Char(','), 0, 0);
        return out;
    }
};

// Six models meet each outcome. A1 and A6 name an existing file exactly. A2 names sub/Other.JPG in
// another case and with a backslash. A3 matches both twice.jpg and TWICE.jpg. A4 names a file that
// is not there. A5 names none.
TEST_F(RunCheckTest, PicturesFoundInAnotherCaseInSeveralOrNotAtAllAreWhatTheRunThenStores) {
    writePicture(QStringLiteral("found.jpg"), 40, 30);
    writePicture(QStringLiteral("sub/Other.JPG"), 40, 30);
    writePicture(QStringLiteral("twice.jpg"), 40, 30);
    writePicture(QStringLiteral("TWICE.jpg"), 40, 30);
    add(model(QStringLiteral("A1"), QStringLiteral("found.jpg")));
    add(model(QStringLiteral("A2"), QStringLiteral("SUB\\other.jpg")));
    add(model(QStringLiteral("A3"), QStringLiteral("Twice.JPG")));
    add(model(QStringLiteral("A4"), QStringLiteral("gone.jpg")));
    add(model(QStringLiteral("A5")));
    add(model(QStringLiteral("A6"), QStringLiteral("found.jpg")));

    // Three pictures are stored: A1 and A6 found as named, and A2 found in another case. A3
    // (ambiguous) and A4 (missing) store nothing, and A5 counts only as not named.
    const RunCheckResult r = check(inputs());
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(r.models, 6);
    EXPECT_EQ(r.newModels, 6);
    EXPECT_EQ(models(r.picturesFound), (QStringList{QStringLiteral("A1"), QStringLiteral("A6")}));
    EXPECT_EQ(models(r.picturesOtherCase), QStringList{QStringLiteral("A2")});
    ASSERT_EQ(r.picturesOtherCase.size(), 1u);
    // `written` is the path as the model names it, with its backslash turned to '/'. `files` holds
    // what is actually on disk.
    EXPECT_EQ(r.picturesOtherCase[0].written, images + QStringLiteral("SUB/other.jpg"));
    EXPECT_EQ(r.picturesOtherCase[0].files, QStringList{images + QStringLiteral("sub/Other.JPG")});
    EXPECT_EQ(models(r.picturesAmbiguous), QStringList{QStringLiteral("A3")});
    ASSERT_EQ(r.picturesAmbiguous.size(), 1u);
    EXPECT_EQ(r.picturesAmbiguous[0].files,
              (QStringList{images + QStringLiteral("TWICE.jpg"), images + QStringLiteral("twice.jpg")}));
    EXPECT_EQ(models(r.picturesMissing), QStringList{QStringLiteral("A4")});
    EXPECT_EQ(r.picturesNotNamed, 1);
    EXPECT_EQ(r.picturesStored, 3);
    EXPECT_EQ(r.picturesFound[0].model, QStringLiteral("A1, AU, 750, G"));

    // What the run then does with the same models and options.
    const GenerationOutcome outcome = runWith(inputs());
    ASSERT_TRUE(outcome.errorMessage.isEmpty()) << outcome.errorMessage.toStdString();
    EXPECT_EQ(outcome.report.modelsInserted, r.newModels);
    EXPECT_EQ(outcome.report.picturesStored, r.picturesStored);
    // The run names the model as the check does, and the folder it looked in.
    const QString folder = QDir(images).absolutePath();
    // The run reports A3 as missing under the name it was written with, Twice.JPG, even though the
    // check calls it ambiguous. Both entries carry the absolute images folder.
    EXPECT_EQ(outcome.report.picturesMissing,
              (QList<MissingPicture>{{QStringLiteral("A3, AU, 750, G"), QStringLiteral("Twice.JPG"), folder},
                                     {r.picturesMissing[0].model, QStringLiteral("gone.jpg"), folder}}));
}

// With the placeholder on, each of the three new models stores a picture: the found one, the
// missing one and the one with none named. The check and the run must both give 3.
TEST_F(RunCheckTest, TheNoImagePlaceholderStoresAPictureForEveryNewModel) {
    writePicture(QStringLiteral("found.jpg"), 40, 30);
    add(model(QStringLiteral("A1"), QStringLiteral("found.jpg")));
    add(model(QStringLiteral("A2"), QStringLiteral("gone.jpg")));
    add(model(QStringLiteral("A3")));
    GenerationInputs in = inputs();
    in.noImagePlaceholder = true;
    const RunCheckResult r = check(in);
    EXPECT_EQ(r.picturesStored, 3);
    EXPECT_EQ(runWith(in).report.picturesStored, 3);
}

// One database option with the counts and flags the check must report for it, for the four models
// the test adds.
struct DatabaseOptionCase {
    const char* name;
    bool catalogueFirst; // a run writes A1 and A2 first
    DatabaseOptions options;
    // Expected new, existing and repeated-key counts. They always add up to the 4 models added.
    int newModels, existingModels, repeated;
    bool replaces, deletes, updatesMissing;
};

// Parameterised over DatabaseOptionCase but keeps RunCheckTest's helpers and TearDown.
class RunCheckOptionTest : public RunCheckTest, public ::testing::WithParamInterface<DatabaseOptionCase> {};

TEST_P(RunCheckOptionTest, NewAndExistingModelsFollowTheDatabaseOption) {
    const DatabaseOptionCase& c = GetParam();
    // A first run writes A1 and A2, and the table is then cleared so the check reads only the
    // second set of rows.
    if (c.catalogueFirst) {
        add(model(QStringLiteral("A1")));
        add(model(QStringLiteral("A2")));
        ASSERT_TRUE(runWith(inputs()).report.modelsWritten);
        table.clear();
    }
    // A1 as before, A2 with another title (another model), A3 new and twice.
    add(model(QStringLiteral("A1")));
    // The extra arguments differ from the first A2's, so with UpdateExisting this A2 counts as
    // new: 2 new (A2, A3), 1 existing (A1) and 1 repeated (the second A3).
    add(model(QStringLiteral("A2"), QString(), QStringLiteral("0"), 18.5));
    add(model(QStringLiteral("A3")));
    add(model(QStringLiteral("A3")));
    GenerationInputs in = inputs();
    in.database = c.options;
    const RunCheckResult r = check(in);
    EXPECT_EQ(r.models, 4);
    EXPECT_EQ(r.newModels, c.newModels);
    EXPECT_EQ(r.existingModels, c.existingModels);
    EXPECT_EQ(r.repeatedKeys, c.repeated);
    EXPECT_EQ(r.catalogueExists, c.catalogueFirst);
    EXPECT_EQ(r.replacesCatalogue, c.replaces);
    EXPECT_EQ(r.deletesPreviousData, c.deletes);
    EXPECT_EQ(r.updatesMissingCatalogue, c.updatesMissing);
    EXPECT_TRUE(r.catalogueError.isEmpty()) << r.catalogueError.toStdString();
    if (c.updatesMissing) return; // the run would stop at its first model
    // The run with the same option: it inserts the new ones and updates the rest.
    ui.answers = {PlatformUi::Answer::Yes};
    const GenerationOutcome outcome = runWith(in);
    EXPECT_EQ(outcome.report.modelsInserted, r.newModels);
    // A repeated key's second row updates the first. With UpdateExisting that gives 1 existing + 1
    // repeated = 2 updated.
    EXPECT_EQ(outcome.report.modelsUpdated, r.existingModels + r.repeatedKeys);
}

// Each case is named by its `name` field through the lambda.
INSTANTIATE_TEST_SUITE_P(
    Options, RunCheckOptionTest,
    ::testing::Values(
        DatabaseOptionCase{"UpdateExisting", true, {false, false, false}, 2, 1, 1, false, false, false},
        DatabaseOptionCase{"StartNewReplacesTheCatalogue", true, {true, false, false}, 3, 0, 1, true, false, false},
        DatabaseOptionCase{"DeletePreviousDataWritesAllAnew", true, {false, true, false}, 3, 0, 1, false, true, false},
        DatabaseOptionCase{"StartNewWithoutCatalogue", false, {true, false, false}, 3, 0, 1, false, false, false},
        DatabaseOptionCase{"UpdateWithoutCatalogue", false, {false, false, false}, 3, 0, 1, false, false, true}),
    [](const ::testing::TestParamInfo<DatabaseOptionCase>& info) { return std::string(info.param.name); });

// The check reads the catalogue a first run wrote. Its hash, modification time, the output
// listing, the absent work folder and the zero open descriptors prove it leaves everything as it
// found it.
TEST_F(RunCheckTest, TheCatalogueIsOnlyReadAndLetGo) {
    writePicture(QStringLiteral("found.jpg"), 400, 300);
    add(model(QStringLiteral("A1"), QStringLiteral("found.jpg")));
    ASSERT_TRUE(runWith(inputs()).report.modelsWritten);
    const QString catalogue = paths.catalogueDatabasePath();
    const QByteArray before = fileHash(catalogue);
    const QDateTime modified = QFileInfo(catalogue).lastModified();
    const QStringList listing = outputListing();
    add(model(QStringLiteral("A2"), QStringLiteral("found.jpg")));
    GenerationInputs in = inputs();
    // Update rather than start anew, so A1 in the stored catalogue counts as existing.
    in.database.startNewDatabase = false;
    const RunCheckResult r = check(in);
    EXPECT_EQ(r.newModels, 1);
    EXPECT_EQ(r.existingModels, 1);
    // One picture is measured here. The room test, which has no earlier catalogue, measures none.
    EXPECT_EQ(r.picturesMeasured, 1);
    EXPECT_GT(r.pictureBytes, 0);
    EXPECT_EQ(fileHash(catalogue), before);
    EXPECT_EQ(QFileInfo(catalogue).lastModified(), modified);
    EXPECT_EQ(outputListing(), listing);
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
    EXPECT_EQ(openDescriptorsOf(catalogue), 0);
}

// The probe stands in for the free-space query and returns `free` by reference, so each later
// change to `free` is what the next check sees.
TEST_F(RunCheckTest, RoomIsTheWorkCopyAndTheVacuumCopyAgainstTheFreeSpaceOfTheOutputFolder) {
    writePicture(QStringLiteral("found.jpg"), 40, 30);
    for (int i = 0; i < 10; ++i) add(model(QStringLiteral("A%1").arg(i), QStringLiteral("found.jpg")));
    QStringList asked;
    qint64 free = 1'000'000'000;
    setFreeSpaceProbe([&](const QString& folder) {
        asked << folder;
        return free;
    });
    GenerationInputs in = inputs();
    const qint64 templateBytes = QFileInfo(paths.templateDatabasePath()).size();
    RunCheckResult r = check(in);
    // The probe is asked exactly once, and for the output folder.
    EXPECT_EQ(asked, QStringList{paths.outputFolder()});
    EXPECT_EQ(r.picturesMeasured, 0);
    EXPECT_EQ(r.pictureBytes, defaultStoredPictureBytes(0));
    // Each of the 10 models stores found.jpg, so the work copy is the template plus 10 rows and 10
    // pictures of `pictureBytes` each.
    EXPECT_EQ(r.workCopyBytes, templateBytes + 10 * kModelRowBytes + 10 * r.pictureBytes);
    EXPECT_EQ(r.vacuumBytes, 0);
    EXPECT_EQ(r.bytesNeeded, r.workCopyBytes);
    EXPECT_FALSE(r.roomShort());

    in.database.finalVacuum = true;
    r = check(in);
    // A final vacuum needs a second copy the size of the work copy, so the room doubles.
    EXPECT_EQ(r.bytesNeeded, 2 * r.workCopyBytes);
    // One byte short of the room needed must make roomShort true and add exactly one "Not enough
    // room:" line.
    free = r.bytesNeeded - 1;
    r = check(in);
    EXPECT_TRUE(r.roomShort());
    EXPECT_TRUE(roomShortLine(r).startsWith(QStringLiteral("The disk of \""))) << roomShortLine(r).toStdString();
    EXPECT_TRUE(runCheckLines(r).filter(QStringLiteral("Not enough room:")).size() == 1)
        << runCheckLines(r).join(QLatin1Char('\n')).toStdString();
    // -1 stands for free space that cannot be learned. It is never counted short, and the lines
    // say it is not known.
    free = -1;
    r = check(in);
    EXPECT_FALSE(r.roomShort());
    EXPECT_EQ(runCheckLines(r).filter(QStringLiteral("is not known")).size(), 1);
}

// The folder does not exist yet, so the free space must come from an ancestor that does.
TEST_F(RunCheckTest, TheFileSystemsFreeSpaceIsMeasuredAtTheNearestFolderThatExists) {
    const qint64 free = freeSpaceFor(dir.filePath(QStringLiteral("not/made/yet")));
    EXPECT_GT(free, 0);
}

// The stop callback counts its calls and says stop from the 11th. It is asked before each model,
// so calls 1 to 10 each let one model through: 10 new, 11 asks, cancelled.
TEST_F(RunCheckTest, AStopRequestEndsTheCheckBeforeItsNextModel) {
    for (int i = 0; i < 100; ++i) add(model(QStringLiteral("A%1").arg(i), QStringLiteral("x.jpg")));
    int asked = 0;
    const RunCheckResult r =
        computeRunCheck(checkInputs(inputs()), *selectedModelsOf(table), [&] { return ++asked > 10; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(asked, 11);
    EXPECT_EQ(r.newModels, 10);
}

// ------------------------------------------------------------------ rates

struct RatesCase {
    // `runs` are earlier runs' samples, `models` and `pictures` are the run to estimate, and the
    // rest are the expected rates and total.
    const char* name;
    std::vector<RunSample> runs;
    int models, pictures;
    double msPerModel, msPerPicture;
    qint64 ms;
};

class RunRatesTest : public ::testing::TestWithParam<RatesCase> {};

// Each case traces the estimate. TwoKindsOfRuns: the first run gives 100/1000 = 0.1 ms per model,
// and the second (5100 - 100)/100 = 50 ms per picture, so 2000×0.1 + 10×50 = 700.
TEST_P(RunRatesTest, TheTimeComesFromTheLastRunsOrTheDefaults) {
    const RatesCase& c = GetParam();
    const RunTimeEstimate e = RunRates(c.runs).estimate(c.models, c.pictures);
    EXPECT_NEAR(e.msPerModel, c.msPerModel, 1e-6);
    EXPECT_NEAR(e.msPerPicture, c.msPerPicture, 1e-6);
    EXPECT_EQ(e.ms, c.ms);
    // Every sample given counts as measured.
    EXPECT_EQ(e.runsMeasured, int(c.runs.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunRatesTest,
    ::testing::Values(
        RatesCase{"NoRunYet", {}, 10000, 100, RunRates::kDefaultMsPerModel, RunRates::kDefaultMsPerPicture, 4500},
        RatesCase{"RunsWithoutPictures", {{1000, 0, 200}, {3000, 0, 600}}, 10000, 10, 0.2, RunRates::kDefaultMsPerPicture, 2400},
        // 0.1 ms per model and 50 ms per picture, exactly.
        RatesCase{"TwoKindsOfRuns", {{1000, 0, 100}, {1000, 100, 5100}}, 2000, 10, 0.1, 50, 700},
        // Pictures always a tenth of the models: the models keep their default.
        RatesCase{"OneRatioOnly", {{1000, 100, 5050}, {2000, 200, 10100}}, 100, 100, RunRates::kDefaultMsPerModel, 50, 5005},
        // Models alone took longer than the whole run would at the default: no negative picture time.
        RatesCase{"ModelsTookItAll", {{100000, 1, 10}}, 1000, 1, 0.0001, 0, 0}),
    [](const ::testing::TestParamInfo<RatesCase>& info) { return std::string(info.param.name); });

// Of the three stored lines, the one with a non-number and the one with a negative figure are
// skipped, leaving one sample.
TEST(RunRatesFile, KeepsTheLastRunsAndSkipsLinesItCannotRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("window.ini"));
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("MainWindow/width"), 800);
        s.setValue(QStringLiteral("RunRates/runs"), QStringList{QStringLiteral("10:1:500"), QStringLiteral("x:1:2"),
                                                                 QStringLiteral("5:0:-3")});
    }
    EXPECT_EQ(RunRates::read(file).samples().size(), 1u);
    // kKeptRuns + 2 runs are recorded with models i×100. The oldest two (100 and 200) drop out, so
    // the first kept has 300.
    for (int i = 1; i <= RunRates::kKeptRuns + 2; ++i) ASSERT_TRUE(RunRates::record(file, {i * 100, i, i * 1000LL}));
    const std::vector<RunSample> kept = RunRates::read(file).samples();
    ASSERT_EQ(kept.size(), size_t(RunRates::kKeptRuns));
    EXPECT_EQ(kept.front().models, 300);
    EXPECT_EQ(kept.back().models, (RunRates::kKeptRuns + 2) * 100);
    // The window's place in the same file is left alone.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("MainWindow/width")).toInt(), 800);
    // A run that did not finish says nothing of the time a run takes.
    EXPECT_EQ(RunRates::sampleOf(GenerationOutcome()).models, 0);
    // Recording an unfinished run's sample still succeeds, and the count stays at kKeptRuns.
    ASSERT_TRUE(RunRates::record(file, RunRates::sampleOf(GenerationOutcome())));
    EXPECT_EQ(RunRates::read(file).samples().size(), size_t(RunRates::kKeptRuns));
}

// Of the two models only A1's picture exists, so the sample has 2 models, 1 picture and the
// report's elapsed time.
TEST_F(RunCheckTest, AFinishedRunGivesItsModelsPicturesAndTime) {
    writePicture(QStringLiteral("found.jpg"), 40, 30);
    add(model(QStringLiteral("A1"), QStringLiteral("found.jpg")));
    add(model(QStringLiteral("A2"), QStringLiteral("gone.jpg")));
    const GenerationOutcome outcome = runWith(inputs());
    const RunSample s = RunRates::sampleOf(outcome);
    EXPECT_EQ(s.models, 2);
    EXPECT_EQ(s.pictures, 1);
    EXPECT_EQ(s.ms, outcome.report.elapsedMs);
}

} // namespace
