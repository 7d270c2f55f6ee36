#include "GenerationRun.h"

#include "CatalogueCategoryIds.h"
#include "CatalogueDatabase.h"
#include "FinishingSteps.h"
#include "Imaging.h"
#include "PicturePrefetcher.h"
#include "PictureRecord.h"
#include "Pictures.h"
#include "PreviousPictures.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "sources/ModelTable.h"
#include "sources/PhotoCatalogue.h"

#include "core/RunLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

namespace brevant {

/// A message a run ends with: in the user's language for the message box, in English
/// for the run log.
struct RunMessage {
    QString shown;
    QString logged;
};

namespace {

// Set from a signal handler: lock-free atomics are safe there.
std::atomic<bool> g_stopRequested{false};
int g_wakeFd = -1;
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int) {
    g_stopRequested.store(true);
    if (g_wakeFd >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &c, 1);
    }
}

/// Thrown at the next model or step after a stop was requested.
struct RunStopped {};

QString tx(const char* text) { return QCoreApplication::translate("brevant::GenerationRun", text); }

// What the user is told when a run ends on an error: what went wrong, where (the
// catalogue's folder, never the work folder beside it), the system's own words, and
// what to do.
const char* const kPictureFolderGone = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The picture folder \"%1\" could no longer be reached during the run. Nothing was published: the catalogue in "
    "\"%2\" was left as it was. Run again when the folder is back.");
const char* const kAnimationFolderGone = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The animation folder \"%1\" could no longer be reached during the run. Nothing was published: the catalogue in "
    "\"%2\" was left as it was. Run again when the folder is back.");
const char* const kCatalogueBusy = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "Another run is writing the catalogue in \"%1\". This run was not started; try again when the other one has "
    "finished.");
const char* const kCatalogueReadOnly = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The catalogue \"%1\" cannot be written (the system says: %2). It was left as it was. Make the file and its "
    "folder writable for your user, then run again.");
const char* const kCatalogueUnwritable = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The catalogue in \"%1\" could not be written (the system says: %2). It was left as it was. Make room on its "
    "disk, or check that the folder can be written to, then run again.");
const char* const kRunLogUnwritable = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The run log \"%1\" could not be written (the system says: %2), so the run was ended: the catalogue in \"%3\" "
    "was left as it was. Make room on the disk of the run log, then run again.");
const char* const kDatabaseError = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The catalogue could not be written (the database says: %1). The catalogue in \"%2\" was left as it was. Close "
    "any other program that uses it, then run again; if the message comes back, run with \"Start New Database\".");
const char* const kSourceError = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The photo-catalogue database could not be read (it says: %1). The catalogue in \"%2\" was left as it was. "
    "Check that the database can be reached, then run again.");
const char* const kSplashScreenStays = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The splash screen \"%1\" could not replace the earlier one (the system says: %2). The new catalogue is in "
    "place; the earlier splash screen stays beside it. Check that the folder \"%3\" can be written to, then run "
    "again.");
const char* const kCatalogueNotInPlace = QT_TRANSLATE_NOOP(
    "brevant::GenerationRun",
    "The new catalogue could not take the place of \"%1\" (the system says: %2). The catalogue in \"%3\" was "
    "left as it was; the run log names the finished copy that was kept. Check that nothing else holds the "
    "catalogue and that its folder can be written to, then run again.");

/// One of the sentences above, filled in.
template <typename... Args>
RunMessage sentence(const char* text, const Args&... args) {
    return {tx(text).arg(args...), QString::fromUtf8(text).arg(args...)};
}

/// The picture or animation folder went away during the run.
struct FolderGone : std::runtime_error {
    explicit FolderGone(RunMessage m) : std::runtime_error(m.logged.toStdString()), message(std::move(m)) {}
    RunMessage message;
};

bool folderReachable(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// A line that cannot be written must not stop the rest of the closing steps.
void tryLog(Feedback& feedback, const QString& line) {
    try {
        feedback.logLine(line);
    } catch (const UserError&) {
    }
}

void appendError(GenerationOutcome& outcome, const QString& message) {
    outcome.errorMessage = outcome.errorMessage.isEmpty() ? message : outcome.errorMessage + QLatin1Char('\n') + message;
}

// How many models ahead the pictures are prepared: enough that the workers still find
// work while the run waits for a picture that came out late. Only the workers hold
// decoded pictures; one waiting here is its encoded bytes (about 100 KB).
constexpr int kLookAhead = 8;

} // namespace

int defaultPictureWorkers() { return std::clamp(QThread::idealThreadCount() + 1, 2, 4); }

GenerateDatabase::GenerateDatabase(GenerationInputs inputs, ModelTable& table, int& sortCounter, Feedback& feedback,
                                   PlatformUi& ui)
    : m_in(std::move(inputs)), m_table(table), m_sortCounter(sortCounter), m_feedback(feedback), m_ui(ui) {
    if (m_in.noImagePath.isEmpty()) m_in.noImagePath = m_in.paths.noImagePath();
    // The finishing steps ask the feedback; either switch turns the lines on.
    m_in.debug = m_in.debug || feedback.debugEnabled();
}

QString GenerateDatabase::checkInputs(const GenerationInputs& in, int* maxPixelArea) {
    if (in.imagePath.isEmpty()) return QCoreApplication::translate("brevant::GenerationRun", "Insert image path");
    if (in.source.animationsInAnimationPath && in.animationPath.isEmpty()) return QCoreApplication::translate("brevant::GenerationRun", "Insert animation path for Orvex Import");
    const bool resizes = qualityResizes(in.imageQuality);
    if (resizes) {
        bool ok = false;
        const double value = in.maxPixelAreaText.trimmed().toDouble(&ok);
        if (in.maxPixelAreaText.isEmpty() || !ok || !(value > 0)) return QCoreApplication::translate("brevant::GenerationRun", "Insert the Max Pixel Area");
    }
    if (in.homePage.isEmpty()) return QCoreApplication::translate("brevant::GenerationRun", "Insert your homepage into Logo Link field");
    bool ok = false;
    const int area = in.maxPixelAreaText.trimmed().toInt(&ok);
    if (!ok) return QCoreApplication::translate("brevant::GenerationRun", "Insert correctly the pixel number");
    if (maxPixelArea) *maxPixelArea = area;
    return QString();
}

QString GenerateDatabase::folderText() const { return QDir::toNativeSeparators(QDir(m_in.paths.outputFolder()).absolutePath()); }

GenerationOutcome GenerateDatabase::run() {
    GenerationOutcome outcome;
    outcome.catalogueDatabasePath = m_in.paths.catalogueDatabasePath();
    outcome.startNewDatabase = m_in.database.startNewDatabase;

    const QString problem = checkInputs(m_in, &m_maxPixelArea);
    if (!problem.isEmpty()) {
        outcome.refusal = problem;
        m_feedback.writeLog(problem, false, true, true);
        return outcome;
    }
    outcome.started = true;
    QElapsedTimer clock;
    clock.start();
    m_report = &outcome.report;
    // From here to the end of the closing steps a Cancel stops this run.
    m_active = true;
    struct EndActive {
        bool& active;
        ~EndActive() { active = false; }
    } endActive{m_active};
    if (m_in.setRunning) m_in.setRunning(true);

    CatalogueDatabase db(m_feedback);
    try {
        writeCatalogue(db, outcome);
    } catch (const ProgramHalted&) {
        // A fatal statement: the program ends, and what the run wrote so far is no catalogue.
        outcome.failed = true;
        closingSteps(db, outcome, clock.elapsed());
        throw;
    } catch (const RunStopped&) {
        outcome.stopped = true;
        outcome.stoppedByUser = !g_stopRequested.load();
    } catch (const std::exception&) {
        recordFailure(outcome);
    }
    closingSteps(db, outcome, clock.elapsed());
    return outcome;
}

void GenerateDatabase::writeCatalogue(CatalogueDatabase& db, GenerationOutcome& outcome) {
    const PreparationResult prepared =
        prepareCatalogueDatabase(db, m_in.paths, m_in.database, m_feedback, m_ui, [this] {
            if (m_in.tickUpdateExisting) m_in.tickUpdateExisting();
        });
    outcome.startNewDatabase = m_in.database.startNewDatabase;
    if (prepared == PreparationResult::Cancelled) {
        outcome.cancelled = true;
        return;
    }
    if (m_in.catalogueOpened) m_in.catalogueOpened(db);
    checkStop();
    m_feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Check selected Family-Group-Subgroup..."));
    m_feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Models import"));
    m_feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Models counting"));
    outcome.modelCount = m_table.visibleCount();
    outcome.report.modelsWritten = true;
    // A source that numbers its categories anew with every load: models that an
    // update keeps from earlier runs carry the catalogue's numbers. Known only now,
    // after the overwrite question ("No" updates).
    std::optional<CatalogueCategoryIds> categoryIds;
    if (m_in.source.categoriesNumberedPerLoad && !m_in.database.startNewDatabase && !m_in.database.deletePreviousData)
        categoryIds = CatalogueCategoryIds::read(db, m_feedback, m_table);
    writeModels(db, categoryIds ? &*categoryIds : nullptr);
    finishingSteps(db);
}

void GenerateDatabase::fail(GenerationOutcome& outcome, const QString& message) {
    outcome.failed = true;
    outcome.errorMessage = message;
}

void GenerateDatabase::fail(GenerationOutcome& outcome, const RunMessage& message) {
    fail(outcome, message.shown);
    tryLog(m_feedback, message.logged);
}

RunMessage GenerateDatabase::unwritableMessage(const CatalogueUnwritable& e) const {
    return sentence(kCatalogueUnwritable, folderText(), e.message());
}

void GenerateDatabase::recordFailure(GenerationOutcome& outcome) {
    try {
        throw;
    } catch (const FolderGone& e) {
        fail(outcome, e.message);
    } catch (const CatalogueBusy& e) {
        // Nothing of the other run is touched: this one holds no lock and no file.
        fail(outcome, sentence(kCatalogueBusy, QDir::toNativeSeparators(e.folder)));
    } catch (const CatalogueReadOnly& e) {
        // A folder or file made read-only (or a read-only mount) is a setting to mend,
        // and a run from cron has no one to see the message: the log says it too.
        fail(outcome,
             sentence(kCatalogueReadOnly, QDir::toNativeSeparators(outcome.catalogueDatabasePath), e.message()));
    } catch (const CatalogueUnwritable& e) {
        fail(outcome, unwritableMessage(e));
    } catch (const RunLogWriteError& e) {
        // A run whose errors can no longer be recorded does not publish what it wrote.
        fail(outcome, tx(kRunLogUnwritable).arg(QDir::toNativeSeparators(e.path), e.reason, folderText()));
    } catch (const SqlError& e) {
        // An error that ends the run is shown, not logged; the work copy holds only part
        // of the run, so the catalogue stays whole as it was.
        fail(outcome, tx(kDatabaseError).arg(e.message(), folderText()));
    } catch (const SourceError& e) {
        fail(outcome, tx(kSourceError).arg(e.message(), folderText()));
    } catch (const UserError& e) {
        fail(outcome, e.message());
    } catch (const ValueConversionError& e) {
        fail(outcome, e.message());
    } catch (const std::exception& e) {
        fail(outcome, QString::fromUtf8(e.what()));
    }
}

void GenerateDatabase::closingSteps(CatalogueDatabase& db, GenerationOutcome& outcome, qint64 elapsedMs) {
    closeCatalogue(db, outcome);
    reportPublishing(db, outcome);
    endRun(outcome, elapsedMs);
}

void GenerateDatabase::closeCatalogue(CatalogueDatabase& db, GenerationOutcome& outcome) {
    // A run that failed or was stopped leaves the catalogue as it was, and its work copy goes.
    if (outcome.failed || outcome.stopped) {
        db.discard();
        return;
    }
    try {
        db.close();
    } catch (const CatalogueUnwritable& e) {
        // The last commit did not fit: nothing is published.
        db.discard();
        fail(outcome, unwritableMessage(e));
    }
}

void GenerateDatabase::reportPublishing(const CatalogueDatabase& db, GenerationOutcome& outcome) const {
    // The run log has had these in English from the catalogue's file already.
    for (const auto& [file, reason] : db.besideFailures()) {
        // The catalogue is new; a splash screen that could not follow it is told.
        const QString target = QDir::toNativeSeparators(file);
        appendError(outcome, tx(kSplashScreenStays)
                                 .arg(target, reason, QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
    }
    if (!db.publishError().isEmpty()) {
        // The new catalogue is complete but not in place: the run did not do its job.
        // The copy kept in the work folder is the run log's to name, not a place to send
        // the user.
        outcome.failed = true;
        appendError(outcome, tx(kCatalogueNotInPlace)
                                 .arg(QDir::toNativeSeparators(outcome.catalogueDatabasePath), db.publishReason(),
                                      folderText()));
    }
}

void GenerateDatabase::endRun(GenerationOutcome& outcome, qint64 elapsedMs) {
    outcome.report.elapsedMs = elapsedMs;
    if (!outcome.failed && !outcome.stopped && !outcome.cancelled)
        outcome.report.catalogueBytes = QFileInfo(outcome.catalogueDatabasePath).size();
    m_report = nullptr;
    if (outcome.stoppedByUser)
        tryLog(m_feedback, QStringLiteral("Generation run cancelled by the user. The catalogue in \"%1\" was left as it "
                                          "was.")
                               .arg(folderText()));
    else if (outcome.stopped)
        tryLog(m_feedback, QStringLiteral("Generation run stopped: the program was asked to end. The catalogue in "
                                          "\"%1\" was left as it was.")
                               .arg(folderText()));
    if (m_in.setRunning) m_in.setRunning(false);
    m_feedback.setStatusText(
        outcome.stoppedByUser ? QCoreApplication::translate("brevant::GenerationRun", "Generation cancelled: the catalogue was left as it was")
        : outcome.stopped     ? QCoreApplication::translate("brevant::GenerationRun", "Generation stopped: the catalogue was left as it was")
        : outcome.failed      ? QCoreApplication::translate("brevant::GenerationRun", "Generation failed: the catalogue was left as it was")
                              : QString());
}

// The model loop. The pictures of the next few new models are prepared on worker
// threads; everything that touches the catalogue or the run log happens here, in
// model order, exactly as a one-by-one run would do it.
struct GenerateDatabase::Loop {
    GenerateDatabase& run;
    CatalogueDatabase& db;
    const int count;
    ModelRowBinder binder;
    std::unique_ptr<PicturePrefetcher> prefetcher;
    QHash<int, QString> submitted;   // model position → picture file queued for it
    QHash<int, ModelFile> pictureFiles; // model position → its picture file, worked out ahead
    QSet<int> knownPresent;           // models already found in the catalogue ahead of their turn
    int nextToPlan = 0;
    // Folder listings for finding files named in another letter case, kept for the run.
    CaseInsensitivePaths paths{run.m_in.folderListed};
    // The picture and animation folders that were there when the loop started. One that
    // goes away meanwhile (a share that dropped) ends the run: its pictures are out of
    // reach, not missing, and a catalogue without them must not replace the old one,
    // least of all in an update, where a model written now never gets its picture again.
    QStringList watched{};
    // An update run from a CSV source: the category ids as the catalogue has them.
    const CatalogueCategoryIds* categoryIds = nullptr;
    // What the catalogue this run replaces holds, and the record of the one it writes.
    PreviousPictures* previous = nullptr;
    PictureRecordWriter* record = nullptr;
    // A picture file as it was when its model was planned, and where the catalogue being
    // replaced holds what it gave, if it does.
    struct PicturePlan {
        QString file;
        FileStamp stamp;
        std::optional<RecordedBytes> recorded;
    };
    QHash<int, PicturePlan> plans; // model position → its picture file, planned ahead

    void watch(const QString& folder) {
        if (!folder.isEmpty() && folderReachable(folder)) watched << folder;
    }
    // Asked only when a file the folder was seen to hold cannot be found or read.
    // gone: kPictureFolderGone or kAnimationFolderGone.
    void ensureStillThere(const QString& folder, const char* gone) const {
        if (!watched.contains(folder) || folderReachable(folder)) return;
        throw FolderGone(sentence(gone, QDir::toNativeSeparators(folder), run.folderText()));
    }
    const QString& animationFolder() const {
        return run.m_in.source.animationsInAnimationPath ? run.m_in.animationPath : run.m_in.imagePath;
    }

    bool wantsPicture(const QString& file) const {
        return modelGetsPicture(file, run.m_in.noImagePath, run.m_in.noImagePlaceholder);
    }

    // Queue the pictures of the models up to `last` that will be inserted. Whether a
    // model is new is known only at its turn; a model found in the catalogue now will
    // still be there then (the loop deletes nothing), so only models not found now are
    // queued. A duplicate key later in the selection may waste one preparation.
    void planAhead(int last) {
        if (run.m_in.pictureWorkers <= 0) return;
        for (; nextToPlan < count && nextToPlan <= last; ++nextToPlan) {
            const ModelRow& row = run.m_table.visibleRow(nextToPlan);
            const ModelFile found = pictureFileOf(row, run.m_in.imagePath, run.m_in.noImagePath, paths);
            pictureFiles.insert(nextToPlan, found);
            const QString& file = found.file;
            if (!wantsPicture(file) || pictureFormatOf(file) == PictureFormat::None) continue;
            bool present = false;
            try {
                present = db.existsWith(QLatin1String(modelLookupStatement()), binder.key(row));
            } catch (const SqlError&) {
                // Nothing is known of this model yet: its own look-up runs at its turn
                // and meets (and reports) the problem.
                continue;
            }
            if (present) {
                knownPresent.insert(nextToPlan);
                continue;
            }
            const PicturePlan& plan = *plans.insert(nextToPlan, planPicture(file));
            if (plan.recorded) continue; // to be taken over, not prepared
            if (!prefetcher) {
                initImaging();
                prefetcher = std::make_unique<PicturePrefetcher>(run.m_in.pictureWorkers, run.m_in.imageQuality,
                                                                 run.m_maxPixelArea);
                prefetcher->setWhileWaiting([&fb = run.m_feedback] { fb.keepAlive(); });
            }
            prefetcher->submit(nextToPlan, file);
            submitted.insert(nextToPlan, file);
        }
    }

    void forget(int pos) {
        plans.remove(pos);
        if (prefetcher && submitted.remove(pos)) prefetcher->drop(pos);
    }

    // The file is looked at before anything reads it: a file that changes in between is
    // then recorded as it was before, and never taken for the one that was read.
    PicturePlan planPicture(const QString& file) {
        PicturePlan plan{file, fileStampOf(file), std::nullopt};
        plan.recorded = previous->find(StoredColumn::Picture, file, plan.stamp);
        return plan;
    }

    PreparedPicture picture(int pos, const QString& file) {
        const auto it = submitted.constFind(pos);
        if (it != submitted.constEnd()) {
            const bool same = *it == file;
            submitted.erase(it);
            if (same) return prefetcher->take(pos, file);
            prefetcher->drop(pos);
        }
        initImaging();
        return preparePicture(file, run.m_in.imageQuality, run.m_maxPixelArea);
    }

    // A picture to store, with the file's stamp, and the hash of its bytes when they
    // were taken over from the catalogue being replaced.
    struct ObtainedPicture {
        PreparedPicture picture;
        FileStamp stamp;
        std::optional<quint64> reusedHash;
    };
    ObtainedPicture obtainPicture(int pos, const QString& file) {
        PicturePlan plan = plans.take(pos);
        if (plan.file != file) plan = planPicture(file);
        ObtainedPicture got{{}, plan.stamp, std::nullopt};
        if (plan.recorded) {
            if (std::optional<QByteArray> bytes = previous->read(StoredColumn::Picture, *plan.recorded)) {
                got.picture.bytes = std::move(*bytes);
                got.reusedHash = plan.recorded->hash;
                return got;
            }
        }
        got.picture = picture(pos, file);
        return got;
    }

    // Runs a statement that stores a picture or an animation, and notes in the record
    // which rows now hold what the file gave.
    bool storeBytes(StoredColumn column, const QString& statement, const QByteArray& bytes, const QString& suffix,
                    const QString& file, const FileStamp& stamp, std::optional<quint64> knownHash = std::nullopt) {
        std::vector<qint64> rows;
        struct Collect {
            CatalogueDatabase& db;
            Collect(CatalogueDatabase& d, std::vector<qint64>* r) : db(d) { db.collectUpdatedRows("ANT_ART_PAD_FIG", r); }
            ~Collect() { db.collectUpdatedRows(nullptr, nullptr); }
        };
        bool ok = false;
        {
            const Collect collect(db, &rows);
            ok = db.executeWithBlobLogged(statement, bytes, suffix);
        }
        if (ok && !bytes.isEmpty())
            record->add(column, rows, file, stamp, bytes.size(), knownHash ? *knownHash : storedBytesHash(bytes));
        return ok;
    }

    // The picture of a model whose INSERT failed updates no row: it is not counted as stored.
    void storePicture(int pos, const ModelRow& row, const QString& file, bool rowInserted) {
        Feedback& fb = run.m_feedback;
        const ObtainedPicture got = obtainPicture(pos, file);
        const PreparedPicture& pic = got.picture;
        RunReport& report = *run.m_report;
        if (pic.status == PreparedPicture::Status::LoadFailed) {
            ensureStillThere(run.m_in.imagePath, kPictureFolderGone);
            report.picturesRefused << file;
            fb.logLine(pic.error + QStringLiteral(" on LoadFromFile di ") + file);
            return;
        }
        if (pic.status == PreparedPicture::Status::EncodeFailed) {
            report.picturesRefused << file;
            fb.logLine(pic.error + QStringLiteral(" on SaveToStreamJpeg di ") + file);
            return;
        }
        const QString statement = pictureStatement(row);
        if (run.m_in.debug) fb.logLine(row.text(Field::ARTICOLO) + QStringLiteral(" -> ") + statement);
        if (storeBytes(StoredColumn::Picture, statement, pic.bytes, QStringLiteral(" on SaveToStreamJpeg di ") + file,
                       file, got.stamp, got.reusedHash) &&
            rowInserted) {
            ++report.picturesStored;
            if (got.reusedHash) ++report.picturesReused;
        }
    }

    void storeAnimation(const ModelRow& row) {
        const ModelFile animation =
            animationFileOf(row, run.m_in.source, run.m_in.imagePath, run.m_in.animationPath, paths);
        if (!animation.logLine.isEmpty()) run.m_feedback.logLine(animation.logLine);
        const QString& file = animation.file;
        const QString suffix = QStringLiteral(" on TMemoryStream di ") + file;
        // Looked at before it is read, as a picture file is.
        const FileStamp stamp = fileStampOf(file);
        std::optional<QByteArray> kept;
        if (const std::optional<RecordedBytes> recorded = previous->find(StoredColumn::Animation, file, stamp))
            kept = previous->read(StoredColumn::Animation, *recorded);
        QByteArray bytes;
        QString statement;
        try {
            if (kept) {
                bytes = std::move(*kept);
            } else {
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly))
                    throw UserError(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
                bytes = f.readAll();
                if (f.error() != QFileDevice::NoError)
                    throw UserError(QStringLiteral("Cannot read file \"%1\". %2").arg(file, f.errorString()));
            }
            statement = animationStatement(row);
        } catch (const UserError& e) {
            ensureStillThere(animationFolder(), kAnimationFolderGone);
            run.m_feedback.logLine(e.message() + suffix);
            return;
        }
        storeBytes(StoredColumn::Animation, statement, bytes, suffix, file, stamp);
    }

    void writeModel(int pos) {
        Feedback& fb = run.m_feedback;
        const GenerationInputs& in = run.m_in;
        const ModelRow& row = run.m_table.visibleRow(pos);
        const QString articolo = row.text(Field::ARTICOLO);
        if (in.debug)
            fb.logLine(QStringLiteral("==>") + articolo + QLatin1Char(',') + row.text(Field::ID_ANB_ART_METALLI) +
                       QLatin1Char(',') + row.text(Field::TITOLO) + QLatin1Char(',') +
                       row.text(Field::ID_ANB_ART_COLORI) + QStringLiteral("<=="));
        planAhead(pos + kLookAhead);
        const ModelFile found = pictureFiles.contains(pos) ? pictureFiles.take(pos)
                                                           : pictureFileOf(row, in.imagePath, in.noImagePath, paths);
        const QString& pictureFile = found.file;

        // A model found ahead of its turn is still there: the loop deletes nothing.
        const bool present = knownPresent.remove(pos) || db.existsWith(QLatin1String(modelLookupStatement()), binder.key(row));
        // The model statements are prepared once and run with their values bound:
        // parsing a fresh text per model would cost more than the rest.
        ModelRow renumbered;
        const ModelRow& written = categoryIds ? (renumbered = categoryIds->mapped(row)) : row;
        const BoundValues& values = binder.columns(written, run.m_sortCounter);
        RunReport& report = *run.m_report;
        if (!present) {
            const bool inserted = db.executeBound(boundTemplateText(false), values, SqlMode::Logged);
            ++(inserted ? report.modelsInserted : report.modelsSkipped);
            // Picture and animation are tried even when the INSERT failed.
            if (!found.logLine.isEmpty()) fb.logLine(found.logLine);
            // A model that names a picture the Image Path does not hold (or holds in
            // several letter cases) is missing its picture, placeholder or not.
            const QString relative = row.text(Field::PATH_RELATIVA);
            if (!relative.isEmpty() && pictureFile == in.noImagePath) {
                if (found.vanished) ensureStillThere(in.imagePath, kPictureFolderGone);
                report.picturesMissing << missingPictureOf(row, in.imagePath);
            }
            if (wantsPicture(pictureFile)) storePicture(pos, row, pictureFile, inserted);
            else forget(pos);
            if (modelHasAnimation(row, in.source)) storeAnimation(row);
        } else {
            forget(pos);
            if (db.executeBound(boundTemplateText(true), values, SqlMode::Logged)) ++report.modelsUpdated;
            else ++report.modelsSkipped;
        }
        if (in.debug) fb.logLine(QString::number(pos + 1) + QStringLiteral(" - ") + articolo);
        fb.showProgress(pos + 1, count);
    }
};

void GenerateDatabase::writeModels(CatalogueDatabase& db, const CatalogueCategoryIds* categoryIds) {
    const int count = m_table.visibleCount();
    // The grid is not redrawn for every model the loop passes.
    m_table.beginUpdate();
    struct EndUpdate {
        ModelTable& t;
        ~EndUpdate() { t.endUpdate(); }
    } endUpdate{m_table};
    if (m_in.previewOff) m_in.previewOff();

    Loop loop{*this, db, count, ModelRowBinder{m_in.prices}, nullptr, {}, {}, {}, 0};
    loop.categoryIds = categoryIds;
    PreviousPictures previous;
    loop.previous = &previous;
    loop.record = &startPictureRecord(db, previous);
    loop.watch(m_in.imagePath);
    loop.watch(loop.animationFolder());
    const int replays = db.replays();
    db.beginBatch();
    for (int pos = 0; pos < count; ++pos) {
        checkStop();
        loop.writeModel(pos);
    }
    db.commitBatch();
    // Statements run again after a lost transaction may have ended otherwise than the
    // record followed them.
    if (db.replays() != replays) loop.record->giveUp(QStringLiteral("statements were run again after a lost transaction"));
}

PictureRecordWriter& GenerateDatabase::startPictureRecord(CatalogueDatabase& db, PreviousPictures& previous) {
    const QString preparation = picturePreparation(m_in.imageQuality, m_maxPixelArea, m_in.pictureCodeVersion);
    const QString catalogue = m_in.paths.catalogueDatabasePath();
    const QString recordPath = pictureRecordOf(m_in.paths.outputFolder());
    // Whatever the database option, the catalogue in place until this run publishes
    // holds what earlier runs prepared.
    previous.open(catalogue, recordPath, preparation);
    if (!previous.refusal().isEmpty())
        m_feedback.logLine(QStringLiteral("Pictures of the previous catalogue are prepared afresh: ") + previous.refusal());
    auto writer = std::make_unique<PictureRecordWriter>(
        m_feedback,
        workFolderOf(m_in.paths.outputFolder()) + QLatin1Char('/') + QFileInfo(recordPath).fileName() +
            QStringLiteral(".partial"),
        recordPath, preparation);
    PictureRecordWriter& record = *writer;
    db.addCompanion(std::move(writer));
    // An update keeps the rows of the catalogue it was copied from, and with them what
    // they hold and where it came from.
    if (record.start() && previous.recordUsable() && !m_in.database.startNewDatabase &&
        !m_in.database.deletePreviousData)
        record.carryOver(recordPath, previous.picturesUsable());
    return record;
}

void GenerateDatabase::finishingSteps(CatalogueDatabase& db) {
    checkStop();
    writeGeneralSettings(db, m_feedback, m_in.logoFile, m_in.homePage, m_in.currencyCode);
    checkStop();
    reindexDatabase(db, m_feedback);
    checkStop();
    buildCategoryTable(db, m_feedback, m_in.source.categoryPictures, m_in.photoCatalogue);
    checkStop();
    createBarcodes(db, m_feedback);
    checkStop();
    VariantCounts variants;
    importVariants(db, m_feedback, m_in.source.variants, m_in.variantsFile, m_in.currencyCode, m_in.photoCatalogue,
                   &variants);
    m_report->variantsImported = variants.imported;
    m_report->variantLinesRefused = variants.refused;
    checkStop();
    setVersion(db, m_in.database.startNewDatabase);
    checkStop();
    if (m_in.database.finalVacuum) runFinalVacuum(db, m_feedback);
    checkStop();
    makeAllSplashScreens(m_in.splashScreenHorizontal, m_in.splashScreenVertical, m_in.paths.outputFolder(),
                         m_feedback, &db);
}

void GenerateDatabase::cancel() {
    if (m_active) m_cancelRequested = true;
}

void GenerateDatabase::checkStop() const {
    if (g_stopRequested.load() || m_cancelRequested) throw RunStopped{};
}

void requestGenerationStop() { g_stopRequested.store(true); }
bool generationStopRequested() { return g_stopRequested.load(); }

void installStopSignals(int wakeFd) {
    g_wakeFd = wakeFd;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool catalogueReplaced(const GenerationOutcome& outcome) {
    return outcome.started && !outcome.cancelled && !outcome.stopped && !outcome.failed;
}

void finishGenerationRun(const GenerationOutcome& outcome, PlatformUi& ui, const std::function<void()>& moveToNextPage) {
    if (outcome.stopped) return;
    if (outcome.started && !outcome.cancelled) {
        if (moveToNextPage) moveToNextPage();
        ui.showInFileManager(outcome.catalogueDatabasePath);
    }
    if (!outcome.errorMessage.isEmpty()) ui.error(outcome.errorMessage);
}

} // namespace brevant
