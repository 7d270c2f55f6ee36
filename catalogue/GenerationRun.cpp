#include "GenerationRun.h"

#include "CatalogueDatabase.h"
#include "FinishingSteps.h"
#include "Imaging.h"
#include "PicturePrefetcher.h"
#include "Pictures.h"
#include "app/shell/Feedback.h"
#include "app/shell/PlatformUi.h"
#include "sources/ModelTable.h"
#include "sources/PhotoCatalogue.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <memory>

namespace brevant {

namespace {

// How many models ahead the pictures are prepared: enough to keep two workers busy
// while the run writes, few enough that only a handful of pictures are in memory.
constexpr int kLookAhead = 4;

// The look-up of lookupStatement() with its values bound: the same rows found, without
// parsing a new text for every model.
const char* const kBoundLookup =
    "select ARTICOLO FROM ANT_ART_PAD_FIG WHERE ARTICOLO = ?1 and ID_ANB_ART_METALLI = ?2 and TITOLO = ?3 and "
    "ID_ANB_ART_COLORI = ?4";

QVariantList lookupValues(const ModelRow& row) {
    return {row.text(Field::ARTICOLO), row.text(Field::ID_ANB_ART_METALLI),
            BoundValue({QString(), SqlParamKind::Number, FormatFloatDot(QStringLiteral("0.####"), row.number(Field::TITOLO))}),
            row.text(Field::ID_ANB_ART_COLORI)};
}

QVariantList boundValues(const std::vector<SqlParam>& params) {
    QVariantList values;
    values.reserve(qsizetype(params.size()));
    for (const SqlParam& p : params) values.push_back(BoundValue(p));
    return values;
}

} // namespace

GenerateDatabase::GenerateDatabase(GenerationInputs inputs, ModelTable& table, int& sortCounter, Feedback& feedback,
                                   PlatformUi& ui)
    : m_in(std::move(inputs)), m_table(table), m_sortCounter(sortCounter), m_feedback(feedback), m_ui(ui) {
    if (m_in.noImagePath.isEmpty()) m_in.noImagePath = m_in.paths.noImagePath();
    // The finishing steps ask the feedback; either switch turns the lines on.
    m_in.debug = m_in.debug || feedback.debugEnabled();
}

QString GenerateDatabase::checkInputs(const GenerationInputs& in, int* maxPixelArea) {
    if (in.imagePath.isEmpty()) return QStringLiteral("Insert image path");
    if (in.importType == 0 && in.animationPath.isEmpty()) return QStringLiteral("Insert animation path for Orvex Import");
    const bool resizes = in.imageQuality >= QualityNormal && in.imageQuality <= QualityExcellent;
    if (resizes) {
        bool ok = false;
        const double value = in.maxPixelAreaText.trimmed().toDouble(&ok);
        if (in.maxPixelAreaText.isEmpty() || !ok || !(value > 0)) return QStringLiteral("Insert the Max Pixel Area");
    }
    if (in.homePage.isEmpty()) return QStringLiteral("Insert your homepage into Logo Link field");
    bool ok = false;
    const int area = in.maxPixelAreaText.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("Insert correctly the pixel number");
    if (maxPixelArea) *maxPixelArea = area;
    return QString();
}

QString GenerateDatabase::lookupStatement(const ModelRow& row) {
    return QStringLiteral("select ARTICOLO FROM ANT_ART_PAD_FIG WHERE ARTICOLO = '%1' and ID_ANB_ART_METALLI = '%2' "
                          "and TITOLO = %3 and ID_ANB_ART_COLORI = '%4'")
        .arg(quoteSql(row.text(Field::ARTICOLO)), quoteSql(row.text(Field::ID_ANB_ART_METALLI)),
             FormatFloatDot(QStringLiteral("0.####"), row.number(Field::TITOLO)),
             quoteSql(row.text(Field::ID_ANB_ART_COLORI)));
}

GenerationOutcome GenerateDatabase::run() {
    GenerationOutcome outcome;
    outcome.catalogueDatabasePath = m_in.paths.catalogueDatabasePath();
    outcome.startNewDatabase = m_in.database.startNewDatabase;

    const QString problem = checkInputs(m_in, &m_maxPixelArea);
    if (!problem.isEmpty()) {
        m_feedback.writeLog(problem, false, true, true);
        return outcome;
    }
    outcome.started = true;
    if (m_in.setRunning) m_in.setRunning(true);

    CatalogueDatabase db(m_feedback);
    auto closingSteps = [&] {
        db.close();
        if (m_in.setRunning) m_in.setRunning(false);
        m_feedback.setStatusText(QString());
    };

    try {
        const PreparationResult prepared = PrepareCatalogueDatabase(
            db, m_in.paths, m_in.database, m_feedback, m_ui, [this] {
                if (m_in.tickUpdateExisting) m_in.tickUpdateExisting();
            });
        outcome.startNewDatabase = m_in.database.startNewDatabase;
        if (prepared == PreparationResult::Cancelled) {
            outcome.cancelled = true;
        } else {
            m_feedback.setStatusText(QStringLiteral("Check selected Family-Group-Subgroup..."));
            m_feedback.setStatusText(QStringLiteral("Models import"));
            m_feedback.setStatusText(QStringLiteral("Models counting"));
            outcome.modelCount = m_table.visibleCount();
            writeModels(db);
            finishingSteps(db);
        }
    } catch (const ProgramHalted&) {
        closingSteps();
        throw;
    } catch (const SqlError& e) {
        outcome.errorMessage = e.message();
    } catch (const SourceError& e) {
        outcome.errorMessage = e.message();
    } catch (const UserError& e) {
        outcome.errorMessage = e.message();
    } catch (const ValueConversionError& e) {
        outcome.errorMessage = e.message();
    } catch (const std::exception& e) {
        outcome.errorMessage = QString::fromUtf8(e.what());
    }
    closingSteps();
    return outcome;
}

// The model loop. The pictures of the next few new models are prepared on worker
// threads; everything that touches the catalogue or the run log happens here, in
// model order, exactly as a one-by-one run would do it.
struct GenerateDatabase::Loop {
    GenerateDatabase& run;
    CatalogueDatabase& db;
    const int count;
    std::unique_ptr<PicturePrefetcher> prefetcher;
    QHash<int, QString> submitted;   // model position → picture file queued for it
    QHash<int, ModelFile> pictureFiles; // model position → its picture file, worked out ahead
    QSet<int> knownPresent;           // models already found in the catalogue ahead of their turn
    int nextToPlan = 0;
    // Folder listings for finding files named in another letter case, kept for the run.
    CaseInsensitivePaths paths{run.m_in.folderListed};

    bool wantsPicture(const QString& file) const {
        return ModelGetsPicture(file, run.m_in.noImagePath, run.m_in.noImagePlaceholder);
    }

    // Queue the pictures of the models up to `last` that will be inserted. Whether a
    // model is new is known only at its turn; a model found in the catalogue now will
    // still be there then (the loop deletes nothing), so only models not found now are
    // queued. A duplicate key later in the selection may waste one preparation.
    void planAhead(int last) {
        if (run.m_in.pictureWorkers <= 0) return;
        for (; nextToPlan < count && nextToPlan <= last; ++nextToPlan) {
            const ModelRow& row = run.m_table.visibleRow(nextToPlan);
            const ModelFile found = PictureFileOf(row, run.m_in.imagePath, run.m_in.noImagePath, paths);
            pictureFiles.insert(nextToPlan, found);
            const QString& file = found.file;
            if (!wantsPicture(file) || PictureFormatOf(file) == PictureFormat::None) continue;
            bool present = true;
            try {
                present = db.existsWith(QLatin1String(kBoundLookup), lookupValues(row));
            } catch (const SqlError&) {
                // The model's own look-up will meet the same problem and end the run.
            }
            if (present) {
                knownPresent.insert(nextToPlan);
                continue;
            }
            if (!prefetcher) {
                InitImaging();
                prefetcher = std::make_unique<PicturePrefetcher>(run.m_in.pictureWorkers, run.m_in.imageQuality,
                                                                 run.m_maxPixelArea);
            }
            prefetcher->submit(nextToPlan, file);
            submitted.insert(nextToPlan, file);
        }
    }

    void forget(int pos) {
        if (prefetcher && submitted.remove(pos)) prefetcher->drop(pos);
    }

    PreparedPicture picture(int pos, const QString& file) {
        const auto it = submitted.constFind(pos);
        if (it != submitted.constEnd()) {
            const bool same = *it == file;
            submitted.erase(it);
            if (same) return prefetcher->take(pos, file);
            prefetcher->drop(pos);
        }
        InitImaging();
        return PreparePicture(file, run.m_in.imageQuality, run.m_maxPixelArea);
    }

    void storePicture(int pos, const ModelRow& row, const QString& file) {
        Feedback& fb = run.m_feedback;
        const PreparedPicture pic = picture(pos, file);
        if (pic.status == PreparedPicture::Status::LoadFailed) {
            fb.logLine(pic.error + QStringLiteral(" on LoadFromFile di ") + file);
            return;
        }
        if (pic.status == PreparedPicture::Status::EncodeFailed) {
            fb.logLine(pic.error + QStringLiteral(" on SaveToStreamJpeg di ") + file);
            return;
        }
        const QString statement = PictureStatement(row);
        if (run.m_in.debug) fb.logLine(row.text(Field::ARTICOLO) + QStringLiteral(" -> ") + statement);
        db.executeWithBlobLogged(statement, pic.bytes, QStringLiteral(" on SaveToStreamJpeg di ") + file);
    }

    void storeAnimation(const ModelRow& row) {
        const ModelFile animation =
            AnimationFileOf(row, run.m_in.importType, run.m_in.imagePath, run.m_in.animationPath, paths);
        if (!animation.logLine.isEmpty()) run.m_feedback.logLine(animation.logLine);
        const QString& file = animation.file;
        const QString suffix = QStringLiteral(" on TMemoryStream di ") + file;
        QByteArray bytes;
        QString statement;
        try {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw UserError(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
            bytes = f.readAll();
            if (f.error() != QFileDevice::NoError)
                throw UserError(QStringLiteral("Cannot read file \"%1\". %2").arg(file, f.errorString()));
            statement = AnimationStatement(row);
        } catch (const UserError& e) {
            run.m_feedback.logLine(e.message() + suffix);
            return;
        }
        db.executeWithBlobLogged(statement, bytes, suffix);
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
                                                           : PictureFileOf(row, in.imagePath, in.noImagePath, paths);
        const QString& pictureFile = found.file;

        // A model found ahead of its turn is still there: the loop deletes nothing.
        const bool present = knownPresent.remove(pos) || db.existsWith(QLatin1String(kBoundLookup), lookupValues(row));
        // The statements of BuildModelRowSQL, run with their values bound (same rows,
        // same errors) because parsing a fresh text per model costs more than the rest.
        const std::vector<SqlParam> params = ModelRowParams(row, in.prices, run.m_sortCounter);
        const QVariantList values = boundValues(params);
        if (!present) {
            db.executeBound(BoundTemplateText(false), values, SqlMode::Logged);
            // Picture and animation are tried even when the INSERT failed.
            if (!found.logLine.isEmpty()) fb.logLine(found.logLine);
            if (wantsPicture(pictureFile)) storePicture(pos, row, pictureFile);
            else forget(pos);
            if (ModelHasAnimation(row, in.importType)) storeAnimation(row);
        } else {
            forget(pos);
            db.executeBound(BoundTemplateText(true), values, SqlMode::Logged);
        }
        if (in.debug) fb.logLine(QString::number(pos + 1) + QStringLiteral(" - ") + articolo);
        fb.showProgress(pos + 1, count);
    }
};

void GenerateDatabase::writeModels(CatalogueDatabase& db) {
    const int count = m_table.visibleCount();
    // The grid is not redrawn for every model the loop passes.
    m_table.beginUpdate();
    struct EndUpdate {
        ModelTable& t;
        ~EndUpdate() { t.endUpdate(); }
    } endUpdate{m_table};
    if (m_in.previewOff) m_in.previewOff();

    Loop loop{*this, db, count, nullptr, {}, {}, {}, 0};
    db.beginBatch();
    for (int pos = 0; pos < count; ++pos) loop.writeModel(pos);
    db.commitBatch();
}

void GenerateDatabase::finishingSteps(CatalogueDatabase& db) {
    WriteGeneralSettings(db, m_feedback, m_in.logoFile, m_in.homePage, m_in.currencyCode);
    ReindexDatabase(db, m_feedback);
    BuildCategoryTable(db, m_feedback, m_in.importType, m_in.photoCatalogue);
    CreateBarcodes(db, m_feedback);
    ImportVariants(db, m_feedback, m_in.importType, m_in.variantsFile, m_in.currencyCode, m_in.photoCatalogue);
    SetVersion(db, m_in.database.startNewDatabase);
    if (m_in.database.finalVacuum) FinalVacuum(db, m_feedback);
    MakeAllSplashScreens(m_in.splashScreenHorizontal, m_in.splashScreenVertical, m_in.paths.outputFolder(),
                         m_feedback);
}

void FinishGenerationRun(const GenerationOutcome& outcome, PlatformUi& ui, const std::function<void()>& moveToNextPage) {
    if (outcome.started && !outcome.cancelled) {
        if (moveToNextPage) moveToNextPage();
        ui.showInFileManager(outcome.catalogueDatabasePath);
    }
    if (!outcome.errorMessage.isEmpty()) ui.error(outcome.errorMessage);
}

} // namespace brevant
