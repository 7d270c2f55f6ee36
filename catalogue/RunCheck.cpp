/*
 * Estimates, without writing anything, what a generation run will do. computeRunCheck walks the
 * selected models once and drops repeats by the bytes of their bound key. In update mode it looks
 * each new key up in the existing catalogue, sorts every new model's picture into found,
 * other-case, ambiguous or missing, and adds up animation files. From these it derives the bytes
 * the work copy and an optional vacuum copy need, against the free space on the output folder's
 * disk. runCheckText turns the result into translated text for the window, or plain English with
 * bare digits for the run log.
 */
#include "RunCheck.h"

#include "CatalogueDatabase.h"
#include "CatalogueReader.h"
#include "GenerationRun.h"
#include "ModelRowWriter.h"
#include "Pictures.h"
#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>
#include <mutex>

namespace brevant {

namespace {

// Shared by setFreeSpaceProbe and freeSpaceFor, which may run on different threads, so it is only
// touched under g_probeMutex.
std::mutex g_probeMutex;
FreeSpaceProbe g_probe;

// The window gets the translation under the RunCheck context, and the run log gets the English
// source as written. Callers mark their strings with QT_TRANSLATE_NOOP so that translate can find
// them.
QString wording(const char* text, ReportReader reader) {
    return reader == ReportReader::User ? QCoreApplication::translate("brevant::RunCheck", text)
                                        : QString::fromUtf8(text);
}

// The user gets locale digit grouping, while the log gets bare digits such as 12345.
QString number(qint64 n, ReportReader reader) {
    return reader == ReportReader::User ? QLocale().toString(n) : QString::number(n);
}

/// Two models with these bytes write the same catalogue row: the key's values as the
/// run's look-up binds them.
QByteArray keyBytes(const BoundValues& key) {
    // Each value adds its type as one byte. Text then adds its length, ':' and its bytes; integers
    // add their digits and ';'; reals add 17 significant digits (enough to tell any two doubles
    // apart) and ';'; null adds nothing more. The length prefix keeps "ab","c" (2:ab then 1:c)
    // apart from "a","bc" (1:a then 2:bc).
    QByteArray out;
    for (int i = 0; i < key.size(); ++i) {
        out += char(key.type(i));
        switch (key.type(i)) {
        case BoundValues::Type::Text: {
            const std::string_view text = key.text(i);
            out += QByteArray::number(qsizetype(text.size())) + ':';
            out.append(text.data(), qsizetype(text.size()));
            break;
        }
        case BoundValues::Type::Integer: out += QByteArray::number(key.integer(i)) + ';'; break;
        case BoundValues::Type::Real: out += QByteArray::number(key.real(i), 'g', 17) + ';'; break;
        case BoundValues::Type::Null: break;
        }
    }
    return out;
}

// How many pictures of the catalogue give its average: enough to smooth a few odd
// ones, few enough to read in a moment.
constexpr int kPicturesMeasured = 200;

} // namespace

RunCheckInputs runCheckInputsOf(const GenerationInputs& in, const SourceOffer& source, RunRates rates) {
    RunCheckInputs c;
    c.imagePath = in.imagePath;
    c.animationPath = in.animationPath;
    c.source = source;
    c.imageQuality = in.imageQuality;
    c.database = in.database;
    c.noImagePlaceholder = in.noImagePlaceholder;
    c.paths = in.paths;
    c.noImagePath = in.noImagePath;
    c.rates = std::move(rates);
    return c;
}

// Collects the visible rows in display order into a new shared vector, reserved once for their
// count.
SelectedModels selectedModelsOf(const ModelTable& table) {
    auto rows = std::make_shared<std::vector<ModelRow>>();
    const int count = table.visibleCount();
    rows->reserve(size_t(count));
    for (int i = 0; i < count; ++i) rows->push_back(table.visibleRow(i));
    return rows;
}

void setFreeSpaceProbe(FreeSpaceProbe probe) {
    const std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probe = std::move(probe);
}

// A probe set through setFreeSpaceProbe wins. The lock is held only while the probe is read and
// called, not while the disk is queried.
qint64 freeSpaceFor(const QString& folder) {
    {
        const std::lock_guard<std::mutex> lock(g_probeMutex);
        if (g_probe) return g_probe(folder);
    }
    // The output folder is made by the first run: its nearest existing parent is on
    // the disk it will be made on.
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    // Walks up from the absolute, cleaned path to the first existing folder. For out/a/b where
    // only out exists, it tries b, then a, then stops at out; at a root, whose parent is itself,
    // it stops anyway.
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing) break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    // An invalid or unready volume reports -1, which the text shows as unknown free space and
    // roomShort ignores.
    if (!storage.isValid() || !storage.isReady()) return -1;
    return storage.bytesAvailable();
}

// The base is 90 KiB per picture (92,160 bytes). Fine doubles it to 184,320, Excellent quadruples
// it to 368,640, the two full-size qualities count 2 MiB, and every other index falls back to the
// base.
qint64 defaultStoredPictureBytes(int imageQuality) {
    switch (ImageQualityIndex(imageQuality)) {
    case ImageQualityIndex::Fine: return 2 * 90 * 1024;
    case ImageQualityIndex::Excellent: return 4 * 90 * 1024;
    case ImageQualityIndex::OneToOne:
    case ImageQualityIndex::NoResample: return 2 * 1024 * 1024;
    default: return 90 * 1024;
    }
}

// The catalogue is opened only when the file exists. Its average picture size is measured in every
// mode, but models are looked up only when the run updates without deleting and that measurement
// succeeded.
RunCheckResult computeRunCheck(const RunCheckInputs& in, const std::vector<ModelRow>& models,
                               const std::function<bool()>& stopRequested,
                               const std::function<void(int, int)>& progress) {
    QElapsedTimer clock;
    clock.start();
    RunCheckResult r;
    r.models = int(models.size());
    const QString noImagePath = in.noImagePath.isEmpty() ? in.paths.noImagePath() : in.noImagePath;
    const QString catalogue = in.paths.catalogueDatabasePath();
    r.catalogueExists = QFileInfo(catalogue).isFile();
    const bool startNew = in.database.startNewDatabase;
    // Start New with a file in place means replacement; Delete Previous Data counts only in update
    // mode.
    r.replacesCatalogue = startNew && r.catalogueExists;
    r.deletesPreviousData = !startNew && in.database.deletePreviousData;
    r.updatesMissingCatalogue = !startNew && !r.catalogueExists;

    CatalogueReader reader;
    bool lookUp = false;
    if (r.catalogueExists) {
        QString error;
        if (reader.open(catalogue, &error)) {
            try {
                const CatalogueReader::PictureAverage average = reader.averagePicture(kPicturesMeasured);
                r.pictureBytes = average.bytes;
                r.picturesMeasured = average.measured;
                lookUp = !startNew && !r.deletesPreviousData;
            } catch (const SqlError& e) {
                error = e.message();
            }
        }
        // The error is kept only in plain update mode, where the lookups depend on the catalogue;
        // a catalogue that is replaced or emptied does not change the counts.
        if (!error.isEmpty() && !startNew && !r.deletesPreviousData) r.catalogueError = error;
    }

    // The look-ups of all models see one state of the catalogue and lock it once.
    if (lookUp) reader.beginReading();
    ModelRowBinder binder{PriceSwitches{}};
    CaseInsensitivePaths paths;
    QSet<QByteArray> seen;
    seen.reserve(r.models);
    qint64 ownPictureBytes = 0;
    qint64 animationBytes = 0;
    for (int i = 0; i < r.models; ++i) {
        if (stopRequested && stopRequested()) {
            r.cancelled = true;
            return r;
        }
        // Progress is reported at models 0, 512, 1024 and so on, and once more with the total at
        // the end.
        if (progress && i % 512 == 0) progress(i, r.models);
        const ModelRow& row = models[size_t(i)];
        const BoundValues& key = binder.key(row);
        const QByteArray bytes = keyBytes(key);
        // A repeated key counts only as repeated, never as new or existing, and is neither looked
        // up nor checked for pictures; the first model with that key decides.
        if (seen.contains(bytes)) {
            ++r.repeatedKeys;
            continue;
        }
        seen.insert(bytes);
        if (lookUp) {
            try {
                if (reader.hasModel(key)) {
                    ++r.existingModels;
                    continue;
                }
            } catch (const SqlError& e) {
                // A catalogue the run could not look models up in either: the run would
                // end at its first model, so the rest is counted as it would be written.
                r.catalogueError = e.message();
                // The model whose lookup failed falls through and is counted as new, as is every
                // later one.
                lookUp = false;
            }
        }
        ++r.newModels;

        const QString relative = row.text(Field::PATH_RELATIVA);
        QString pictureFile = noImagePath;
        if (relative.isEmpty()) {
            ++r.picturesNotNamed;
        } else {
            PictureCheck check{modelKeyText(row), joinPath(in.imagePath, relative), {}};
            // Without an Image Path the run does not start; nothing is looked for.
            const PathMatch match = in.imagePath.isEmpty() ? PathMatch{} : paths.find(in.imagePath, relative);
            if (!match.path.isEmpty()) {
                pictureFile = match.path;
                check.files << match.path;
                // File sizes are added only when the quality stores pictures unresized. A match
                // equal to the written path counts as found; any other counts as another letter
                // case.
                if (!qualityResizes(in.imageQuality)) ownPictureBytes += QFileInfo(match.path).size();
                (match.path == check.written ? r.picturesFound : r.picturesOtherCase).push_back(std::move(check));
            } else if (!match.several.isEmpty()) {
                check.files = match.several;
                r.picturesAmbiguous.push_back(std::move(check));
            } else {
                r.picturesMissing.push_back(std::move(check));
            }
        }
        // Counted from the picture actually chosen, so the count can include models that fall back
        // to the no-image file when modelGetsPicture allows it.
        if (modelGetsPicture(pictureFile, noImagePath, in.noImagePlaceholder)) ++r.picturesStored;
        // Animations are counted only for new, non-repeated models; a missing file adds nothing to
        // the bytes.
        if (modelHasAnimation(row, in.source)) {
            ++r.animations;
            const ModelFile animation = animationFileOf(row, in.source, in.imagePath, in.animationPath, paths);
            const QFileInfo file(animation.file);
            if (file.isFile()) animationBytes += file.size();
            else ++r.animationsMissing;
        }
    }
    reader.endReading();
    if (progress) progress(r.models, r.models);

    // The room per picture: what the catalogue's own pictures take; else, at their own
    // size, what the files take; else the stated default.
    const int ownPictures = int(r.picturesFound.size() + r.picturesOtherCase.size());
    // For example, three found pictures totalling 600,000 bytes give 200,000 each. With none
    // found, or at a resizing quality where no sizes were added, the quality's default applies.
    if (r.picturesMeasured == 0)
        r.pictureBytes = ownPictureBytes > 0 && ownPictures > 0 ? ownPictureBytes / ownPictures
                                                                 : defaultStoredPictureBytes(in.imageQuality);
    // For example, 1,000 new models and 800 stored pictures at 92,160 bytes add 2,048,000 +
    // 73,728,000 = 75,776,000 bytes, plus the animation files.
    const qint64 added = qint64(r.newModels) * kModelRowBytes + qint64(r.picturesStored) * r.pictureBytes + animationBytes;
    const qint64 templateBytes = qMax<qint64>(0, QFileInfo(in.paths.templateDatabasePath()).size());
    // With Delete Previous Data, the larger of the existing file and the template plus additions
    // counts: a 500 MB catalogue, a 1 MB template and 100 MB added need 500 MB.
    const qint64 existingBytes = r.catalogueExists ? QFileInfo(catalogue).size() : 0;
    // The work copy starts from the template or from the catalogue as it is; emptied
    // pages of deleted models are used again before the file grows.
    if (startNew || !r.catalogueExists) r.workCopyBytes = templateBytes + added;
    else if (r.deletesPreviousData) r.workCopyBytes = qMax(existingBytes, templateBytes + added);
    else r.workCopyBytes = existingBytes + added;
    // A final vacuum writes a second full copy, so a 101 MB work copy means 202 MB needed.
    r.vacuumBytes = in.database.finalVacuum ? r.workCopyBytes : 0;
    r.bytesNeeded = r.workCopyBytes + r.vacuumBytes;
    r.measuredFolder = in.paths.outputFolder();
    // Measured where the work copy is written.
    r.bytesFree = freeSpaceFor(r.measuredFolder);

    // Time is estimated from every model the run visits, not only the new ones, and from the
    // stored pictures.
    r.time = in.rates.estimate(r.models, r.picturesStored);
    r.checkMs = clock.elapsed();
    return r;
}

// The run log uses the C locale, so its decimal point never depends on the user's language. Sizes
// have one decimal place in the traditional format with 1024-byte units.
QString formatBytes(qint64 bytes, ReportReader reader) {
    const QLocale locale = reader == ReportReader::User ? QLocale() : QLocale::c();
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString formatDuration(qint64 ms, ReportReader reader) {
    // Minutes are rounded to the nearest whole: 90,000 ms gives 2 min, and 3,570,000 ms gives 60,
    // which reads "about 1 h 0 min"; under 60,000 ms no number is shown.
    const qint64 minutes = (ms + 30'000) / 60'000;
    if (ms < 60'000) return wording(QT_TRANSLATE_NOOP("brevant::RunCheck", "under a minute"), reader);
    if (minutes < 60)
        return wording(QT_TRANSLATE_NOOP("brevant::RunCheck", "about %1 min"), reader).arg(minutes);
    return wording(QT_TRANSLATE_NOOP("brevant::RunCheck", "about %1 h %2 min"), reader)
        .arg(minutes / 60)
        .arg(minutes % 60);
}

QString roomShortLine(const RunCheckResult& r, ReportReader reader) {
    return wording(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                     "The disk of \"%1\" may not have room for this run: it needs about %2 and %3 "
                                     "is free."),
                   reader)
        .arg(QDir::toNativeSeparators(r.measuredFolder), formatBytes(r.bytesNeeded, reader),
             formatBytes(r.bytesFree, reader));
}

// The first model line takes the first case that applies: replacing, deleting, a missing catalogue
// in update mode, no catalogue, then the real new and existing counts. A read error and repeated
// keys add lines of their own after it.
RunCheckText runCheckText(const RunCheckResult& r, ReportReader reader) {
    const auto text = [reader](const char* source) { return wording(source, reader); };
    const auto n = [reader](qint64 value) { return number(value, reader); };
    RunCheckText out;
    QStringList& lines = out.models;
    if (r.replacesCatalogue)
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "Models: %1 to write, all new: \"Start New Database\" replaces the existing "
                                        "catalogue (the run asks first)."))
                     .arg(n(r.models));
    else if (r.deletesPreviousData)
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "Models: %1 to write, all new: \"Delete Previous Data\" empties the catalogue "
                                        "first."))
                     .arg(n(r.models));
    else if (!r.catalogueExists && r.updatesMissingCatalogue)
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "Models: %1 to write, but \"Update Existing Database\" finds no catalogue to "
                                        "update: the run will stop at the first model."))
                     .arg(n(r.models));
    else if (!r.catalogueExists)
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Models: %1 to write, all new: there is no catalogue yet."))
                     .arg(n(r.models));
    else
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Models: %1 to write, %2 new, %3 already in the catalogue."))
                     .arg(n(r.models), n(r.newModels), n(r.existingModels));
    if (!r.catalogueError.isEmpty())
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "The existing catalogue could not be read (%1): the models not looked up are "
                                        "counted as new."))
                     .arg(r.catalogueError);
    if (r.repeatedKeys > 0)
        lines << text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "%1 models repeat the key of a model before them and only update it."))
                     .arg(n(r.repeatedKeys));
    out.pictures = text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                    "Pictures of the new models: %1 found, %2 missing, %3 only in another letter case, "
                                    "%4 in several letter cases (none of them used), %5 name no picture."))
                 .arg(n(qint64(r.picturesFound.size())), n(qint64(r.picturesMissing.size())),
                      n(qint64(r.picturesOtherCase.size())), n(qint64(r.picturesAmbiguous.size())),
                      n(r.picturesNotNamed));
    if (r.animations > 0)
        out.animations = text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Animations of the new models: %1, %2 of them missing."))
                     .arg(n(r.animations), n(r.animationsMissing));

    const QString perPicture =
        r.picturesMeasured > 0
            ? text(QT_TRANSLATE_NOOP("brevant::RunCheck", "%1 per picture, the average of %2 in the catalogue"))
                  .arg(formatBytes(r.pictureBytes, reader), n(r.picturesMeasured))
            : text(QT_TRANSLATE_NOOP("brevant::RunCheck", "%1 per picture, a first estimate"))
                  .arg(formatBytes(r.pictureBytes, reader));
    const QString needed =
        r.vacuumBytes > 0
            ? text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                     "about %1 (the new catalogue beside the old one, %2, and its copy for the final "
                                     "vacuum; %3)"))
                  .arg(formatBytes(r.bytesNeeded, reader), formatBytes(r.workCopyBytes, reader), perPicture)
            : text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                     "about %1 (the new catalogue beside the old one until it takes its place; %2)"))
                  .arg(formatBytes(r.bytesNeeded, reader), perPicture);
    const QString folder = QDir::toNativeSeparators(r.measuredFolder);
    // Unknown free space is checked first, since roomShort is false whenever bytesFree is
    // negative.
    if (r.bytesFree < 0)
        out.room = text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Room: %1 needed; the free space of \"%2\" is not known."))
                     .arg(needed, folder);
    else if (r.roomShort())
        out.room = text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "Not enough room: %1 needed, only %2 free on the disk of \"%3\"."))
                     .arg(needed, formatBytes(r.bytesFree, reader), folder);
    else
        out.room = text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Room: %1 needed, %2 free on the disk of \"%3\"."))
                     .arg(needed, formatBytes(r.bytesFree, reader), folder);

    const QString duration = formatDuration(r.time.ms, reader);
    // With no measured runs, the default costs are shown as rates per second, 1000 divided by the
    // milliseconds per item, so 4 ms per model would read as 250.
    if (r.time.runsMeasured > 0)
        out.time = text(QT_TRANSLATE_NOOP("brevant::RunCheck", "Time: %1, from the last %2 runs on this computer."))
                     .arg(duration, n(r.time.runsMeasured));
    else
        out.time = text(QT_TRANSLATE_NOOP("brevant::RunCheck",
                                        "Time: %1, a first estimate (%2 models and %3 pictures a second); the runs on "
                                        "this computer will tell better."))
                     .arg(duration, n(qRound64(1000.0 / RunRates::kDefaultMsPerModel)),
                          n(qRound64(1000.0 / RunRates::kDefaultMsPerPicture)));
    return out;
}

QStringList runCheckLines(const RunCheckResult& result, ReportReader reader) {
    const RunCheckText text = runCheckText(result, reader);
    QStringList lines = text.models;
    lines << text.pictures;
    if (!text.animations.isEmpty()) lines << text.animations;
    lines << text.room << text.time;
    return lines;
}

} // namespace brevant
