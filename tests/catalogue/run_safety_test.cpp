// Runs that do not end well: killed or stopped by a signal part-way, a disk that fills
// up, a run log that takes no more entries, a catalogue that cannot be put in place,
// two runs on one catalogue. In each the catalogue stays one whole catalogue, the old
// one unless the new one is complete and in place, and the output folder never holds
// a work file.
#include "generation_fixture.h"

#include "core/RunLog.h"
#include "catalogue/FinishingSteps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace brevant::test {
namespace {

// Gives an empty array when the file cannot be opened, so a run log that was never written fails
// the later `contains` check instead of throwing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The child process of the kill and signal tests is this test program again, running
// RunSafety.ChildRun in a program folder the parent prepared.
constexpr const char* kChildFolder = "BREVANT_TEST_CHILD_FOLDER";
// The child adds these twelve models NEW0…NEW11, and the parent writes their pictures first with
// `addModelsWithPictures(kChildModels)`. A finished update therefore holds 5 old plus 12 new rows,
// which is the 17 the tests expect.
constexpr int kChildModels = 12;
// The child stops when its progress reaches 3, so a signal or kill arrives after three models and
// before the other nine.
constexpr int kChildPausesAt = 3;

// Fixture shared by all run-safety tests. It builds a first catalogue and keeps its hash in
// `before`, so a later failed run can be checked against the exact bytes it should have left
// behind.
class RunSafety : public GenerationFixture {
protected:
    /// A first catalogue of a few models, as a run that went well leaves it.
    void makeFirstCatalogue() {
        // Five old models, OLD0…OLD4. Row counts later in the file start from this 5.
        for (int i = 0; i < 5; ++i) add(model(QStringLiteral("OLD%1").arg(i)));
        const GenerationOutcome out = runWith(inputs());
        ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
        // The table and the recorded feedback are cleared, so the second run only sees its own
        // models and only its own log lines are checked. The hash is taken last, after the first
        // run has closed the catalogue.
        table.clear();
        feedback = RecordingFeedback();
        before = fileHash(paths.catalogueDatabasePath());
    }
    /// Models with real pictures, the second run's work.
    void addModelsWithPictures(int count, int width = 1200, int height = 900) {
        for (int i = 0; i < count; ++i) {
            // Each picture is one pixel wider than the last (p0 is 1200×900, p1 is 1201×900), so
            // no two picture files are the same.
            writePicture(QStringLiteral("p%1.jpg").arg(i), width + i, height);
            add(model(QStringLiteral("NEW%1").arg(i), QStringLiteral("p%1.jpg").arg(i)));
        }
    }
    GenerationInputs updateInputs() {
        GenerationInputs in = inputs();
        // An update rather than a new database: the old rows stay, and no question is put to the
        // user.
        in.database.startNewDatabase = false;
        return in;
    }
    // Three checks that a run left nothing behind. The catalogue hash is unchanged, SQLite's
    // integrity check passes, and the output folder holds nothing but the catalogue file, with no
    // work or partial file.
    void expectOldCatalogueWhole() {
        EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before) << "the old catalogue, byte for byte";
        EXPECT_EQ(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(outputListing(), QStringList{QStringLiteral("Quarzel.sqlite")});
    }

    // Hash of the catalogue as the first run left it. Tests that change the file themselves must
    // take it again.
    QByteArray before;
};

// ---------------------------------------------------------------- killed and stopped

class ChildFeedback : public RecordingFeedback {
public:
    // A log that cannot be opened is reported on stderr. The parent prints that stream when the
    // child never reaches its pause.
    explicit ChildFeedback(const QString& logPath) {
        QString error;
        if (!log.open(logPath, &error)) std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    // Only entries meant for the run log, and not shown to the user instead, go to the real log
    // file. The parent reads that file after the child has ended.
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) override {
        RecordingFeedback::writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
        if (!showInsteadOfLog && writeToLog) log.write(text);
    }
    // Part-way through the models the child says so and waits for the parent, which
    // then kills it or sends it a signal.
    void showProgress(int current, int total) override {
        // The base class still records every step, so the outcome counts stay complete.
        RecordingFeedback::showProgress(current, total);
        if (current != kChildPausesAt) return;
        // The marker is flushed at once because the parent waits on the child's standard output
        // for this exact text.
        std::printf("\nchild at model %d\n", current);
        std::fflush(stdout);
        char line[16];
        // Blocks until the parent writes a line or closes stdin. Either way the run goes on, so
        // the return value does not matter.
        [[maybe_unused]] char* ignored = std::fgets(line, sizeof line, stdin);
    }
    RunLog log;
};

// Runs only as the child process. It repeats the update run on the parent's prepared folder, with
// ChildFeedback pausing it part-way.
TEST_F(RunSafety, ChildRun) {
    const QString folder = qEnvironmentVariable(kChildFolder);
    // Without the environment variable, as in an ordinary test run, this test is skipped rather
    // than failed.
    if (folder.isEmpty()) GTEST_SKIP() << "the child process of the kill and signal tests";
    // Installed before the run, so SIGTERM, SIGINT or SIGHUP from the parent leads to a stopped
    // run that exits normally. SignalTest relies on this.
    installStopSignals(-1);
    // A program path inside the parent's folder gives the child the parent's catalogue, output
    // folder, work folder and run log.
    paths = AppPaths::forExecutable(folder + QStringLiteral("/brevant"));
    images = folder + QStringLiteral("/images/");
    for (int i = 0; i < kChildModels; ++i) add(model(QStringLiteral("NEW%1").arg(i), QStringLiteral("p%1.jpg").arg(i)));
    ChildFeedback child(paths.logPath());
    GenerationInputs in = updateInputs();
    // The run uses ChildFeedback, which pauses at model 3 and writes log entries to the real log
    // file.
    const GenerationOutcome out = GenerateDatabase(in, table, sortCounter, child, ui).run();
    // SignalTest matches this line exactly, including the empty error text and the trailing
    // newline.
    std::printf("\nchild outcome: stopped=%d failed=%d error=%s\n", int(out.stopped), int(out.failed),
                qPrintable(out.errorMessage));
    std::fflush(stdout);
}

// Starts this same test program as a child, filtered to RunSafety.ChildRun, with the parent's
// folder passed in the environment.
class ChildProcess {
public:
    explicit ChildProcess(const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildFolder), folder);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RunSafety.ChildRun")});
    }
    /// Waits until the child has written some models and waits itself.
    bool reachedPause() {
        // The child gets 30 seconds to start. Each read then waits up to 120 seconds. A timeout,
        // or output that ends without the marker, gives false.
        if (!process.waitForStarted(30000)) return false;
        while (!out.contains("child at model")) {
            if (!process.waitForReadyRead(120000)) return false;
            // Output is collected into `out` across reads, because the marker may arrive split
            // over several chunks.
            out += process.readAllStandardOutput();
        }
        return true;
    }
    void finish() {
        // Whatever the child writes after the pause, including its outcome line, is added to
        // `out`.
        process.waitForFinished(120000);
        out += process.readAllStandardOutput();
    }
    QProcess process;
    QByteArray out;
};

// A kill leaves a work copy behind. The catalogue itself must stay the old one until the next run
// cleans up.
TEST_F(RunSafety, KilledRunLeavesTheOldCatalogueAndTheNextRunClearsItsWorkFiles) {
    makeFirstCatalogue();
    addModelsWithPictures(kChildModels);
    ChildProcess child(dir.path());
    ASSERT_TRUE(child.reachedPause()) << child.process.readAllStandardError().toStdString();
    ::kill(pid_t(child.process.processId()), SIGKILL);
    child.finish();
    // CrashExit confirms the child died from the kill rather than finishing its run.
    ASSERT_EQ(child.process.exitStatus(), QProcess::CrashExit);

    expectOldCatalogueWhole();
    // The half-written copy lies in the work folder, outside the output folder.
    ASSERT_TRUE(QFileInfo::exists(workFolder() + QStringLiteral("/Quarzel.sqlite.partial")))
        << "the half-written copy is outside the output folder";

    // The next run takes over the dead run's lock, removes its work copy and the record
    // of pictures it had begun, and says so.
    const GenerationOutcome out = runWith(updateInputs());
    // The new run must succeed even though the dead run's lock and work files are still there.
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    // Both leftover work files are named in one log line, comma-separated, and the line appears
    // exactly once.
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("Removed the unfinished work files of an earlier run that was stopped: ") +
                                       workFolder() + QStringLiteral("/.SendToDevice.pictures.partial, ") +
                                       workFolder() + QStringLiteral("/Quarzel.sqlite.partial"))
                  .size(),
              1)
        << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    // Five old rows plus the twelve new models, all written by this second run.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 5 + kChildModels);
    EXPECT_EQ(outputListing(), QStringList{QStringLiteral("Quarzel.sqlite")});
    // A successful run removes its work folder.
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
}

// Parameterised by the signal number sent to the child.
class SignalTest : public RunSafety, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, StopsTheRunAtTheNextModelAndLeavesTheCatalogueAsItWas) {
    makeFirstCatalogue();
    addModelsWithPictures(kChildModels);
    ChildProcess child(dir.path());
    ASSERT_TRUE(child.reachedPause()) << child.process.readAllStandardError().toStdString();
    ::kill(pid_t(child.process.processId()), GetParam());
    child.process.write("go\n");
    // Closing stdin means a further read in the child sees end of file rather than blocking for
    // ever.
    child.process.closeWriteChannel();
    child.finish();
    // NormalExit shows the signal was handled as a stop request, not a process death.
    ASSERT_EQ(child.process.exitStatus(), QProcess::NormalExit) << child.process.readAllStandardError().toStdString();
    EXPECT_TRUE(child.out.contains("child outcome: stopped=1 failed=0 error=\n")) << child.out.toStdString();

    expectOldCatalogueWhole();
    EXPECT_FALSE(QFileInfo::exists(workFolder())) << "the work copy is removed";
    // The log entry ends with CRLF and quotes the output folder as an absolute path.
    const QByteArray log = readAll(paths.logPath());
    EXPECT_TRUE(log.contains(": Generation run stopped: the program was asked to end. The catalogue in \"" +
                             QDir(paths.outputFolder()).absolutePath().toLocal8Bit() + "\" was left as it was.\r\n"))
        << log.toStdString();

    const GenerationOutcome out = runWith(updateInputs());
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    // The stopped run cleaned up after itself, so the next run finds nothing to remove.
    EXPECT_TRUE(feedback.logLines.filter(QStringLiteral("Removed")).isEmpty()) << "nothing was left behind";
    // The following update writes all twelve new models: 5 + 12 rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), 5 + kChildModels);
}

// Test instances are named after the signal rather than its number.
INSTANTIATE_TEST_SUITE_P(SessionEnd, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                                   : info.param == SIGINT ? "SIGINT"
                                                                                          : "SIGHUP"); });

// ---------------------------------------------------------------- failed runs

TEST_F(RunSafety, FullDiskEndsTheRunWithoutPublishingACutCatalogue) {
    // Smaller pictures (900×700) and ten models, so the 40-page room set below runs out part-way.
    makeFirstCatalogue();
    addModelsWithPictures(10, 900, 700);
    GenerationInputs in = updateInputs();
    // The disk fills part-way through the pictures: room for a few more.
    in.catalogueOpened = [](CatalogueDatabase& db) {
        // The page limit is the current size plus 40. For example, a 100-page catalogue may grow
        // to 140 pages before SQLite reports the database or disk as full.
        const int pages = db.query(QStringLiteral("pragma page_count")).rows[0][0].toInt();
        const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(pages + 40);
        ASSERT_EQ(sqlite3_exec(db.handle(), limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    // The catalogueOpened hook is called with the run's catalogue, so the limit applies to the
    // copy this run writes.
    const GenerationOutcome out = runWith(in);

    EXPECT_TRUE(out.failed);
    const QString folder = QDir(paths.outputFolder()).absolutePath();
    // Where, the system's words, and what to do; the work folder is no place to send the user.
    EXPECT_EQ(out.errorMessage, QStringLiteral("The catalogue in \"%1\" could not be written (the system says: database "
                                               "or disk is full). It was left as it was. Make room on its disk, or check "
                                               "that the folder can be written to, then run again.")
                                    .arg(folder));
    // The only log line is the error itself. No statement is logged as failed and then skipped.
    EXPECT_EQ(feedback.logLines, QStringList{out.errorMessage}) << "no statement is logged and skipped";
    EXPECT_FALSE(feedback.progress.isEmpty()) << "the disk filled part-way";
    // At least one model but fewer than all ten got through before the limit was hit.
    EXPECT_LT(feedback.progress.size(), 10);
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));
    expectOldCatalogueWhole();
    EXPECT_FALSE(QFileInfo::exists(workFolder()));

    // With an empty callback, the closing steps still end with the error being shown.
    finishGenerationRun(out, ui, {});
    EXPECT_EQ(ui.calls.last(), QStringLiteral("error: ") + out.errorMessage);
}

// The run's writes are not waited for, so a disk that cannot take them all (a network
// share or a stick that filled, a failing disk) only says so when the copy is flushed.
TEST_F(RunSafety, CopyTheDiskDidNotTakeWholeIsNotPublished) {
    // Each error code stands for a flush result. Only `published` tells whether the copy should
    // still be put in place.
    struct Case {
        int error;
        bool published;
    };
    for (const Case& c : {Case{EIO, false}, Case{ENOSPC, false}, Case{EDQUOT, false}, Case{EINVAL, true}}) {
        SCOPED_TRACE(std::strerror(c.error));
        makeFirstCatalogue();
        addModelsWithPictures(2, 300, 200);
        GenerationInputs in = updateInputs();
        // Counts flushes across the run. The hook returns the case's error code instead of
        // flushing the file descriptor.
        int flushes = 0;
        in.catalogueOpened = [&](CatalogueDatabase& db) {
            db.setFileFlush([&](int fd) {
                ++flushes;
                EXPECT_GE(fd, 0);
                return c.error;
            });
        };
        const GenerationOutcome out = runWith(in);
        // Exactly one flush per run, so the error is met once, at the point where the copy is
        // flushed.
        EXPECT_EQ(flushes, 1);
        if (c.published) {
            // A file system that cannot flush at all: its copy is all there is.
            EXPECT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
            // Both new models are in the published catalogue.
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG where ARTICOLO like 'NEW%'")).toInt(), 2);
        } else {
            EXPECT_TRUE(out.failed);
            // Only the start is compared. It names the output folder and the system's text for the
            // error code.
            EXPECT_TRUE(out.errorMessage.startsWith(
                QStringLiteral("The catalogue in \"%1\" could not be written (the system says: %2). It was left as it was.")
                    .arg(QDir(paths.outputFolder()).absolutePath(), QString::fromLocal8Bit(std::strerror(c.error)))))
                << out.errorMessage.toStdString();
            ASSERT_FALSE(feedback.logLines.isEmpty());
            EXPECT_EQ(feedback.logLines.last(), out.errorMessage);
            EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));
            expectOldCatalogueWhole();
            EXPECT_FALSE(QFileInfo::exists(workFolder()));
        }
        // The next run starts afresh.
        QFile::remove(paths.catalogueDatabasePath());
        table.clear();
        feedback = RecordingFeedback();
    }
}

// A run log whose disk fills after a few entries.
class FillingLogFeedback : public RecordingFeedback {
public:
    // `entriesThatFit` log entries are written to the real file. After that the log is reopened on
    // /dev/full, where every write fails with ENOSPC.
    FillingLogFeedback(const QString& path, int entriesThatFit) : m_left(entriesThatFit) {
        QString error;
        EXPECT_TRUE(log.open(path, &error)) << error.toStdString();
    }
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) override {
        RecordingFeedback::writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
        if (showInsteadOfLog || !writeToLog) return;
        // Post-decrement: with 6, calls one to six see 6…1 and write normally. The seventh sees 0
        // and reopens. Later calls see negative values and never reopen again.
        if (m_left-- == 0) log.open(QStringLiteral("/dev/full"), nullptr);
        log.write(text);
    }
    RunLog log;

private:
    // Entries still allowed before the log is switched to /dev/full.
    int m_left;
};

TEST_F(RunSafety, RunLogThatTakesNoMoreEntriesEndsTheRunWithoutPublishing) {
    makeFirstCatalogue();
    addModelsWithPictures(6, 300, 200);
    FillingLogFeedback filling(paths.logPath(), 6); // the debug lines of two models
    GenerationInputs in = updateInputs();
    // Debug output makes each model write log entries, so the six entries run out after two
    // models.
    in.debug = true;
    QStringList hooks;
    // Records each call of the running hook. The run must report busy and then idle even when it
    // fails.
    in.setRunning = [&](bool r) { hooks << (r ? QStringLiteral("busy") : QStringLiteral("idle")); };
    // The run is driven directly with the filling feedback in place of the fixture's feedback.
    const GenerationOutcome out = GenerateDatabase(in, table, sortCounter, filling, ui).run();

    EXPECT_TRUE(out.failed);
    // The message names /dev/full, the log's path when the write failed, and quotes the system's
    // ENOSPC text.
    EXPECT_EQ(out.errorMessage,
              QStringLiteral("The run log \"/dev/full\" could not be written (the system says: %1), so the run was "
                             "ended: the catalogue in \"%2\" was left as it was. Make room on the disk of the run "
                             "log, then run again.")
                  .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)), QDir(paths.outputFolder()).absolutePath()));
    // Exactly the two models whose log entries fit were processed.
    EXPECT_EQ(filling.progress.size(), 2);
    // The closing steps that do not touch the catalogue still run.
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("busy"), QStringLiteral("idle")}));
    EXPECT_EQ(filling.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));
    expectOldCatalogueWhole();
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
}

// A catalogue that cannot be replaced makes the run fail. The finished copy is kept under another
// name in the work folder.
TEST_F(RunSafety, CatalogueThatCannotBePutInPlaceIsAFailedRunAndTheNewCopyIsKept) {
    addModelsWithPictures(2, 300, 200);
    GenerationInputs in = inputs();
    // Something takes the catalogue's name while the run works: a folder, which no
    // rename replaces.
    in.previewOff = [&] { QDir().mkpath(paths.catalogueDatabasePath() + QStringLiteral("/taken")); };
    // previewOff is called during the run, so the folder takes the catalogue's name before the new
    // copy is renamed into place.
    const GenerationOutcome out = runWith(in);

    EXPECT_TRUE(out.failed);
    // Exactly one kept copy, named Quarzel-*.sqlite. On failure the assertion lists the whole work
    // folder, hidden files included.
    const QStringList kept = QDir(workFolder()).entryList({QStringLiteral("Quarzel-*.sqlite")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << QDir(workFolder()).entryList(QDir::AllEntries | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    const QString keptPath = workFolder() + QLatin1Char('/') + kept.first();
    // Renaming a file onto a directory fails with EISDIR, and the system's text for it appears in
    // both the message and the log.
    const QString reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    // The message names the catalogue and its folder; the kept copy, in the work folder, is
    // the run log's to name.
    EXPECT_EQ(out.errorMessage,
              QStringLiteral("The new catalogue could not take the place of \"%1\" (the system says: %2). The "
                             "catalogue in \"%3\" was left as it was; the run log names the finished copy that was "
                             "kept. Check that nothing else holds the catalogue and that its folder can be written to, "
                             "then run again.")
                  .arg(paths.catalogueDatabasePath(), reason, QDir(paths.outputFolder()).absolutePath()));
    EXPECT_FALSE(out.errorMessage.contains(workFolder())) << out.errorMessage.toStdString();
    // Argument order matters. %1 is the catalogue, %2 the kept copy, %3 the reason, and the format
    // string puts the reason before the kept path.
    EXPECT_EQ(feedback.logLines, QStringList{QStringLiteral("Cannot replace %1: %3; the new catalogue was kept as %2")
                                                 .arg(paths.catalogueDatabasePath(), keptPath, reason)});
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));
    {
        // Scoped, so the kept copy is closed before the closing steps and the next run.
        CatalogueDatabase db(feedback);
        db.open(keptPath);
        EXPECT_EQ(db.query(QStringLiteral("select count(*) from ANT_ART_PAD_FIG where IMMAGINE_BLOB is not null"))
                      .rows[0][0].toInt(),
                  2)
            << "the kept copy is the finished catalogue";
    }
    // With an empty callback, the error is still the last UI call.
    finishGenerationRun(out, ui, {});
    EXPECT_EQ(ui.calls.last(), QStringLiteral("error: ") + out.errorMessage);

    // The next run leaves the kept copy alone.
    QDir(paths.catalogueDatabasePath()).removeRecursively();
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(keptPath));
}

// A second run on a catalogue that a first run is writing is refused before it asks or writes
// anything.
TEST_F(RunSafety, SecondRunOnTheSameCatalogueIsRefusedAndTouchesNothing) {
    makeFirstCatalogue();
    addModelsWithPictures(3, 300, 200);
    ModelTable otherTable;
    ModelRow other = model(QStringLiteral("OTHER"));
    otherTable.append(other);
    RecordingFeedback otherFeedback;
    ScriptedPlatformUi otherUi;
    // A Yes answer is ready, so if the second run did ask before refusing, it would go on and
    // overwrite. The empty call list shows it never asked.
    otherUi.answers = {PlatformUi::Answer::Yes};
    GenerationOutcome second;
    bool workCopyAfterRefusal = false;
    GenerationInputs in = updateInputs();
    // While the first run writes its models, a second one starts on the same folder
    // (a double click while the first start was slow).
    in.previewOff = [&] {
        // A local counter, so the second run does not share the first run's sort counter.
        int otherCounter = 1;
        GenerationInputs otherIn = inputs(); // "Start New Database": it would ask and overwrite
        second = GenerateDatabase(otherIn, otherTable, otherCounter, otherFeedback, otherUi).run();
        // Checked right after the refusal, while the first run is still inside its hook.
        workCopyAfterRefusal = QFileInfo::exists(workFolder() + QStringLiteral("/Quarzel.sqlite.partial"));
    };
    const GenerationOutcome first = runWith(in);

    EXPECT_TRUE(second.failed);
    EXPECT_EQ(second.errorMessage, QStringLiteral("Another run is writing the catalogue in \"%1\". This run was not "
                                                  "started; try again when the other one has finished.")
                                       .arg(QDir(paths.outputFolder()).absolutePath()));
    EXPECT_TRUE(otherUi.calls.isEmpty()) << "refused before asking anything";
    EXPECT_TRUE(workCopyAfterRefusal) << "the first run's work copy is not touched";
    ASSERT_TRUE(first.errorMessage.isEmpty()) << first.errorMessage.toStdString();
    // The sorted codes are the three new and five old models with no OTHER, so the refused run
    // left no trace in the catalogue.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(ARTICOLO) from (select ARTICOLO from ANT_ART_PAD_FIG order by 1)"))
                  .toString(),
              QStringLiteral("NEW0,NEW1,NEW2,OLD0,OLD1,OLD2,OLD3,OLD4"));
    EXPECT_EQ(outputListing(), QStringList{QStringLiteral("Quarzel.sqlite")});
}

TEST_F(RunSafety, SplashScreensAreWrittenAsideAndOnlyTheFinishedFilesReachTheOutputFolder) {
    add(model(QStringLiteral("A")));
    GenerationInputs in = inputs();
    in.splashScreenHorizontal = writePicture(QStringLiteral("h.jpg"), 1024, 768);
    in.splashScreenVertical = writePicture(QStringLiteral("v.jpg"), 768, 1024);
    // A splash screen left half-written by a killed run.
    QDir().mkpath(workFolder());
    QFile stale(workFolder() + QStringLiteral("/Default-Portrait-Rotated.jpg.partial"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half");
    stale.close();

    const GenerationOutcome out = runWith(in);
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    // Both lists are sorted, so the output folder's listing order does not matter. The folder must
    // hold the catalogue and the four splash screens and nothing else.
    QStringList expected{QStringLiteral("Quarzel.sqlite"), QLatin1String(kSplashLandscapeUpright),
                         QLatin1String(kSplashLandscapeUpsideDown), QLatin1String(kSplashPortraitUpright),
                         QLatin1String(kSplashPortraitUpsideDown)};
    QStringList listing = outputListing();
    expected.sort();
    listing.sort();
    EXPECT_EQ(listing, expected);
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("Default-Portrait-Rotated.jpg.partial")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
}

// ---------------------------------------------------------------- runs that end with an error

// The four splash screens and their hashes.
QHash<QString, QByteArray> splashHashes(const QString& folder) {
    // Maps each of the four splash screen names to the hash of that file in `folder`, so two QHash
    // maps can be compared in a single EXPECT_EQ.
    QHash<QString, QByteArray> out;
    for (const char* name : {kSplashLandscapeUpright, kSplashLandscapeUpsideDown, kSplashPortraitUpright,
                             kSplashPortraitUpsideDown})
        out.insert(QLatin1String(name), fileHash(QDir(folder).filePath(QLatin1String(name))));
    return out;
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    // Gives 0 when stat fails. A catalogue that was replaced by a copy of itself has the same hash
    // but, as a new file, usually a different inode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Adds splash screens and the catalogue's inode to the old state, so a failed run can be checked
// for publishing nothing at all.
class FailedRuns : public RunSafety {
protected:
    /// A first catalogue with its splash screens, as a run that went well leaves them.
    void makeFirstCatalogueWithSplashScreens() {
        for (int i = 0; i < 3; ++i) add(model(QStringLiteral("OLD%1").arg(i)));
        GenerationInputs in = inputs();
        in.splashScreenHorizontal = writePicture(QStringLiteral("h1.jpg"), 1024, 768);
        in.splashScreenVertical = writePicture(QStringLiteral("v1.jpg"), 768, 1024);
        const GenerationOutcome out = runWith(in);
        ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
        table.clear();
        feedback = RecordingFeedback();
        // UI calls are cleared, so tests read the closing steps' calls from this run only.
        ui.calls.clear();
        before = fileHash(paths.catalogueDatabasePath());
        beforeInode = inodeOf(paths.catalogueDatabasePath());
        splashBefore = splashHashes(paths.outputFolder());
        // Guards against an empty portrait hash, which would make the splash comparisons
        // meaningless.
        ASSERT_FALSE(splashBefore.value(QLatin1String(kSplashPortraitUpright)).isEmpty());
    }
    /// The second run's splash pictures differ from the first's.
    GenerationInputs withNewSplashScreens(GenerationInputs in) {
        // 800×600 and 600×800 differ from the first run's 1024×768 pair, so the new splash screens
        // would change every hash.
        in.splashScreenHorizontal = writePicture(QStringLiteral("h2.jpg"), 800, 600);
        in.splashScreenVertical = writePicture(QStringLiteral("v2.jpg"), 600, 800);
        return in;
    }
    void expectNothingPublished() {
        EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before) << "the old catalogue, byte for byte";
        EXPECT_EQ(inodeOf(paths.catalogueDatabasePath()), beforeInode) << "not replaced by a copy of itself";
        EXPECT_EQ(splashHashes(paths.outputFolder()), splashBefore) << "the old splash screens";
        EXPECT_FALSE(QFileInfo::exists(workFolder())) << "the unfinished copy is removed";
    }

    ino_t beforeInode = 0;
    QHash<QString, QByteArray> splashBefore;

public:
    // For the cases below, which arrange a run from outside the fixture.
    QString tempPath(const QString& name) const { return dir.filePath(name); }
    // Public wrappers, because the ErrorCase arrange functions receive a FailedRuns& from outside
    // the class and cannot reach protected members.
    QString templatePath() const { return paths.templateDatabasePath(); }
    void answer(PlatformUi::Answer a) { ui.answers = {a}; }
    void addModel(const ModelRow& r) { add(r); }
    ModelRow makeModel(const QString& articolo) { return model(articolo); }
};

// One failing run. `arrange` changes the fixture and the inputs before the run. `message` is the
// expected error, with `<out>` for the output folder and `<dir>` for the temporary folder.
struct ErrorCase {
    const char* name;
    std::function<void(FailedRuns&, GenerationInputs&)> arrange;
    const char* message;
};

// Parameterised by ErrorCase, on the FailedRuns fixture.
class RunEndingWithAnError : public FailedRuns, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RunEndingWithAnError, PublishesNothingAndStillMovesOnAndShowsTheError) {
    makeFirstCatalogueWithSplashScreens();
    add(model(QStringLiteral("NEW1")));
    GenerationInputs in = withNewSplashScreens(inputs());
    // Applied after the default update inputs and the new splash screens, so a case can override
    // either.
    GetParam().arrange(*this, in);
    const GenerationOutcome out = runWith(in);

    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.errorMessage, QString::fromUtf8(GetParam().message)
                                    .replace(QStringLiteral("<out>"), QDir(paths.outputFolder()).absolutePath())
                                    .replace(QStringLiteral("<dir>"), dir.path()));
    // The error is shown to the user but never written to the log.
    EXPECT_TRUE(feedback.logLines.filter(out.errorMessage).isEmpty()) << "shown, not logged";
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation failed: the catalogue was left as it was"));
    expectNothingPublished();

    // The closing steps still move on to the last page, show the folder and the error.
    bool moved = false;
    // The callback records that the closing steps moved on to the last page despite the failure.
    finishGenerationRun(out, ui, [&] { moved = true; });
    EXPECT_TRUE(moved);
    // The last two UI calls are opening the catalogue's folder and then showing the error, in that
    // order.
    EXPECT_EQ(ui.calls.mid(ui.calls.size() - 2),
              (QStringList{QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath(),
                           QStringLiteral("error: ") + out.errorMessage}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RunEndingWithAnError,
    ::testing::Values(
        // A template of 0 bytes: the new catalogue has no tables.
        ErrorCase{"empty_template",
                  [](FailedRuns& t, GenerationInputs&) {
                      // Truncating the template to 0 bytes leaves a new catalogue with no tables.
                      // A Yes answer lets the new-database question go through.
                      QFile empty(t.templatePath());
                      ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
                      t.answer(PlatformUi::Answer::Yes);
                  },
                  "The catalogue could not be written (the database says: no such table: ANT_ART_PAD_FIG). The "
                  "catalogue in \"<out>\" was left as it was. Close any other program that uses it, then run again; "
                  "if the message comes back, run with \"Start New Database\"."},
        // The models and the variants before the short line are written by then.
        ErrorCase{"variants_line_of_two_fields",
                  [](FailedRuns& t, GenerationInputs& in) {
                      // An update run with a variants file whose fourth line has only two of the
                      // seven fields needed.
                      in.database.startNewDatabase = false;
                      in.variantsFile = t.tempPath(QStringLiteral("variants.csv"));
                      QFile f(in.variantsFile);
                      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                      f.write("ID,TYPE,VALUE,DESCRIPTION,WEIGHT,BARCODE,MODEL_BARCODE\r\n17,X,18,mm,1,400017,0\r\n"
                              "18,X,19,mm,1,400018,0\r\n19,Z\r\n");
                  },
                  "Line 4 of the variants file \"<dir>/variants.csv\" has 2 fields, at least 7 are needed: 19,Z"},
        ErrorCase{"model_without_creation_date",
                  [](FailedRuns& t, GenerationInputs& in) {
                      // A model with no creation date. The date conversion fails with an empty
                      // text, which is the whole expected message.
                      in.database.startNewDatabase = false;
                      ModelRow undated = t.makeModel(QStringLiteral("NEW2"));
                      undated.setNull(Field::DATA_CREAZIONE);
                      t.addModel(undated);
                  },
                  "'' is not a valid date and time"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fatal statement ends the program; what the run wrote up to it is no catalogue.
TEST_F(FailedRuns, FatalStatementEndsTheProgramAndPublishesNothing) {
    makeFirstCatalogueWithSplashScreens();
    {
        // A trigger is added straight into the published catalogue, so a delete during the update
        // aborts with its own message.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(paths.catalogueDatabasePath().toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER keep BEFORE DELETE ON ANT_ART_PAD_FIG BEGIN "
                               "SELECT RAISE(ABORT, 'models may not be deleted'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The trigger changed the file, so its hash and inode are taken again as the state to compare
    // against.
    before = fileHash(paths.catalogueDatabasePath());
    beforeInode = inodeOf(paths.catalogueDatabasePath());
    add(model(QStringLiteral("NEW1")));
    GenerationInputs in = withNewSplashScreens(updateInputs());
    // Deleting the previous data sets off the trigger.
    in.database.deletePreviousData = true;
    // The fatal statement ends the run by throwing ProgramHalted rather than returning an outcome.
    EXPECT_THROW(runWith(in), ProgramHalted);
    // One message is shown, and it carries the trigger's text as the database's words.
    ASSERT_EQ(feedback.shown.size(), 1);
    EXPECT_TRUE(feedback.shown[0].contains(QStringLiteral("(the database says: models may not be deleted)")))
        << feedback.shown[0].toStdString();
    expectNothingPublished();
}

// The new splash screens reach the output folder only with the catalogue of their run.
TEST_F(FailedRuns, SplashScreensArePutInPlaceOnlyWithTheirCatalogue) {
    // With the first catalogue's splash screens in place, the next runs check when new splash
    // screens are published.
    makeFirstCatalogueWithSplashScreens();
    add(model(QStringLiteral("NEW1")));
    GenerationInputs in = withNewSplashScreens(updateInputs());
    // The catalogue cannot be replaced when the run ends: its name is taken by a folder.
    in.previewOff = [&] {
        // Here the old catalogue is removed as well, so expectNothingPublished does not apply.
        // Only the splash screens are compared.
        QFile::remove(paths.catalogueDatabasePath());
        QDir().mkpath(paths.catalogueDatabasePath() + QStringLiteral("/taken"));
    };
    const GenerationOutcome out = runWith(in);
    EXPECT_TRUE(out.failed);
    EXPECT_TRUE(out.errorMessage.startsWith(QStringLiteral("The new catalogue could not take the place of \"%1\"")
                                                .arg(paths.catalogueDatabasePath())))
        << out.errorMessage.toStdString();
    // The new splash screens were not published, because their catalogue was not put in place.
    EXPECT_EQ(splashHashes(paths.outputFolder()), splashBefore) << "the splash screens of the catalogue left in place";
    // No partial file is left in the work folder.
    EXPECT_TRUE(QDir(workFolder()).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden).isEmpty());

    // Once the catalogue can be put in place, the new splash screens come with it.
    QDir(paths.catalogueDatabasePath()).removeRecursively();
    // A new-database run that succeeds publishes its catalogue and the new splash screens
    // together.
    const GenerationOutcome again = runWith(withNewSplashScreens(inputs()));
    ASSERT_TRUE(again.errorMessage.isEmpty()) << again.errorMessage.toStdString();
    const QHash<QString, QByteArray> after = splashHashes(paths.outputFolder());
    // Every one of the four splash screens changed.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_NE(it.value(), splashBefore.value(it.key())) << it.key().toStdString();

    // A splash screen that cannot follow a catalogue already in place is told, in the
    // message and the run log; the catalogue stays the new one.
    const QString portrait = QDir(paths.outputFolder()).filePath(QLatin1String(kSplashPortraitUpright));
    ASSERT_TRUE(QFile::remove(portrait));
    ASSERT_TRUE(QDir().mkpath(portrait + QStringLiteral("/taken")));
    add(model(QStringLiteral("NEW2")));
    feedback = RecordingFeedback();
    // The feedback is reset first, so the single log line is checked for this run only.
    const GenerationOutcome third = runWith(withNewSplashScreens(updateInputs()));
    const QString problem = QStringLiteral("Cannot replace %1: %2").arg(portrait, QString::fromLocal8Bit(std::strerror(EISDIR)));
    // The run counts as successful, since the catalogue is in place. The splash screen problem
    // comes back as its message.
    EXPECT_FALSE(third.failed);
    EXPECT_EQ(third.errorMessage,
              QStringLiteral("The splash screen \"%1\" could not replace the earlier one (the system says: %2). The new "
                             "catalogue is in place; the earlier splash screen stays beside it. Check that the folder "
                             "\"%3\" can be written to, then run again.")
                  .arg(portrait, QString::fromLocal8Bit(std::strerror(EISDIR)), QDir(paths.outputFolder()).absolutePath()));
    EXPECT_EQ(feedback.logLines.filter(problem).size(), 1) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    // The third run's catalogue holds the new model NEW2.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG where ARTICOLO = 'NEW2'")).toInt(), 1);
    EXPECT_TRUE(QDir(workFolder()).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden).isEmpty());
}

// ---------------------------------------------------------------- a folder that goes away

// The picture (or animation) folder stops being reachable part-way, as a share that
// drops does: after the third model it is renamed or removed.
struct FolderCase {
    // Name used for the test instance.
    const char* name;
    SourceKind kind;
    // Zero or two picture workers. The case names call two workers "prepared ahead".
    int pictureWorkers;
    bool remove;       // else renamed
    bool animations;   // the animation folder goes, not the picture folder
    bool goes;         // false: nothing goes away
};

class FolderGoneTest : public FailedRuns, public ::testing::WithParamInterface<FolderCase> {};

// Calls `hook` when progress reaches `atModel`, to change the file system part-way through a run.
class ProgressHook : public RecordingFeedback {
public:
    void showProgress(int current, int total) override {
        RecordingFeedback::showProgress(current, total);
        if (current == atModel && hook) hook();
    }
    int atModel = 3;
    std::function<void()> hook;
};

TEST_P(FolderGoneTest, EndsTheRunNamingTheFolderAndPublishesNothing) {
    const FolderCase& c = GetParam();
    makeFirstCatalogueWithSplashScreens();
    // A `sub` folder is created under both the animation and picture folders, so a path into `sub`
    // is a missing file and not a missing folder.
    const QString animations = dir.filePath(QStringLiteral("animations/"));
    QDir().mkpath(animations + QStringLiteral("sub"));
    QDir().mkpath(images + QStringLiteral("sub"));
    // A picture missing from a folder that is there is only missing.
    add(model(QStringLiteral("NEW00A"), QStringLiteral("sub/none.jpg")));
    constexpr int kModels = 16;
    for (int i = 0; i < kModels; ++i) {
        // Zero-padded codes (model 5 becomes NEW05) keep NEW00…NEW15 in order after NEW00A.
        ModelRow r = model(QStringLiteral("NEW%1").arg(i, 2, 10, QLatin1Char('0')));
        if (c.animations) {
            // In animation cases each model gets an animation file and no picture, so only the
            // animation folder matters.
            QFile a(animations + QStringLiteral("a%1.mp4").arg(i));
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
            a.write("animation");
            r.setText(Field::ANIMAZIONE, QStringLiteral("a%1.mp4").arg(i));
        } else {
            writePicture(QStringLiteral("p%1.jpg").arg(i), 320, 240);
            r.setText(Field::PATH_RELATIVA, QStringLiteral("p%1.jpg").arg(i));
        }
        add(r);
    }

    GenerationInputs in = withNewSplashScreens(updateInputs());
    // The source line used is chosen from the case's kind.
    in.source = sourceLine(c.kind).offer;
    in.animationPath = animations;
    in.pictureWorkers = c.pictureWorkers;
    // The folder the hook renames or removes, and the one the message must name.
    const QString folder = c.animations ? animations : images;
    ProgressHook hooked;
    if (c.goes)
        hooked.hook = [&] {
            // Run at model 3. An ASSERT failure here only returns from the lambda, and the run
            // still goes on.
            if (c.remove) ASSERT_TRUE(QDir(folder).removeRecursively());
            else ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
        };
    const GenerationOutcome out = GenerateDatabase(in, table, sortCounter, hooked, ui).run();

    // When nothing goes away, the run succeeds and reports the one missing picture with the folder
    // it was looked for in.
    if (!c.goes) {
        ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
        EXPECT_EQ(out.report.picturesMissing,
                  (QList<MissingPicture>{{QStringLiteral("NEW00A, AU, 750, G"), QStringLiteral("sub/none.jpg"),
                                          images + QStringLiteral("sub")}}));
        return;
    }
    EXPECT_TRUE(out.failed);
    // The message names whether the picture or the animation folder was lost, its path, and the
    // output folder.
    EXPECT_EQ(out.errorMessage,
              QStringLiteral("The %1 folder \"%2\" could no longer be reached during the run. Nothing was published: the "
                             "catalogue in \"%3\" was left as it was. Run again when the folder is back.")
                  .arg(QLatin1String(c.animations ? "animation" : "picture"), folder,
                       QDir(paths.outputFolder()).absolutePath()));
    ASSERT_FALSE(hooked.logLines.isEmpty());
    EXPECT_EQ(hooked.logLines.last(), out.errorMessage);
    // The run ends when it meets the loss, before all 16 models are processed.
    EXPECT_LT(hooked.progress.size(), kModels) << "the run ends when it meets the loss";
    expectNothingPublished();
}

// Rename or removal, with zero or two picture workers, and one animation case. The nothing_goes
// case checks that a missing picture alone does not end the run.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderGoneTest,
    ::testing::Values(FolderCase{"nothing_goes", SourceKind::CustomCsv, 2, false, false, false},
                      FolderCase{"pictures_renamed", SourceKind::CustomCsv, 0, false, false, true},
                      FolderCase{"pictures_removed_while_prepared_ahead", SourceKind::CustomCsv, 2, true, false, true},
                      FolderCase{"pictures_renamed_while_prepared_ahead", SourceKind::CustomCsv, 2, false, false, true},
                      FolderCase{"animations_removed", SourceKind::PhotoCatalogueDatabase, 0, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brevant::test
