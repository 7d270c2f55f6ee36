#pragma once
// What a generation run is about to do, told before it starts: how many models it
// writes and how many of them are new, which pictures it will find, the room the new
// catalogue needs against the free space of its disk, and how long it will take.
// Reading only: nothing here changes the catalogue, the pictures or the run.
#include "Preparation.h"
#include "RunRates.h"
#include "RunReport.h"
#include "core/AppPaths.h"
#include "sources/SourceOffer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace brevant {

class ModelRow;
class ModelTable;
struct GenerationInputs;

/// The options the check reads: those of the run that decide what it writes.
struct RunCheckInputs {
    QString imagePath;
    QString animationPath;
    SourceOffer source;
    int imageQuality = 0;
    DatabaseOptions database;
    bool noImagePlaceholder = false;
    AppPaths paths;
    QString noImagePath; ///< empty: paths.noImagePath()
    RunRates rates;      ///< the last runs on this computer
};

/// The check's inputs from the run's own and what the chosen source offers the run.
RunCheckInputs runCheckInputsOf(const GenerationInputs& in, const SourceOffer& source, RunRates rates);

/// The models the selection lets through, copied so that the check can read them on a
/// thread of its own while the window goes on.
using SelectedModels = std::shared_ptr<const std::vector<ModelRow>>;
SelectedModels selectedModelsOf(const ModelTable& table);

/// A model whose picture the run looks for, and what it found.
struct PictureCheck {
    QString model;     ///< the model key as the grid shows it
    QString written;   ///< Image Path + PATH_RELATIVA as the model names it
    QStringList files; ///< the file found (one), or the files that differ only in letter case
};

/// The free bytes for new files in folder, or in its nearest existing parent; -1 when
/// the system does not say.
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
/// Replaces how free space is measured (a test's full disk); empty restores the
/// file system's own figure.
void setFreeSpaceProbe(FreeSpaceProbe probe);
qint64 freeSpaceFor(const QString& folder);

/// Room for a stored picture when the catalogue has none to measure: a picture
/// stored at "Normal" (816 × 612) of a camera's photo is about this size, and the
/// larger qualities store up to two and four times its pixels.
qint64 defaultStoredPictureBytes(int imageQuality);
/// Room for a model's row and its index entries in the catalogue, without its picture.
constexpr qint64 kModelRowBytes = 2048;

struct RunCheckResult {
    bool cancelled = false;
    int models = 0;         ///< the models the run visits
    int newModels = 0;      ///< inserted (with their pictures)
    int existingModels = 0; ///< already in the catalogue: updated, pictures kept
    int repeatedKeys = 0;   ///< models whose key came earlier in the selection: they update that one
    bool catalogueExists = false;
    /// "Start New Database" with a catalogue in place: the run asks, then replaces it.
    bool replacesCatalogue = false;
    /// "Delete Previous Data": every model is written anew.
    bool deletesPreviousData = false;
    /// "Update Existing Database" without a catalogue: the run stops at its first model.
    bool updatesMissingCatalogue = false;
    /// The existing catalogue could not be read; every model was counted as new.
    QString catalogueError;

    // Pictures of the new models (the only ones the run reads).
    std::vector<PictureCheck> picturesFound;     ///< as written
    std::vector<PictureCheck> picturesOtherCase; ///< found only in another letter case
    std::vector<PictureCheck> picturesAmbiguous; ///< several files differ only in letter case: none is used
    std::vector<PictureCheck> picturesMissing;   ///< no file at all
    int picturesNotNamed = 0;                    ///< new models that name no picture
    int picturesStored = 0;                      ///< pictures the run will prepare and store
    int animations = 0;                          ///< new models with an animation
    int animationsMissing = 0;

    // Room, in bytes, on the disk of the output folder.
    qint64 workCopyBytes = 0;   ///< the new catalogue, written beside the old one
    qint64 vacuumBytes = 0;     ///< its VACUUM INTO copy ("Final Vacuum")
    qint64 bytesNeeded = 0;
    qint64 bytesFree = -1;      ///< -1: not known
    QString measuredFolder;     ///< the folder whose disk was measured
    qint64 pictureBytes = 0;    ///< room counted per stored picture
    int picturesMeasured = 0;   ///< stored pictures of the catalogue that gave it; 0: the default
    bool roomShort() const { return bytesFree >= 0 && bytesNeeded > bytesFree; }

    RunTimeEstimate time;
    qint64 checkMs = 0; ///< how long the check took
};

/// The check. Reads the catalogue read-only, the picture folders and the selected
/// models; runs on any thread. Asks stopRequested before each model and gives up when
/// it says so (cancelled in the result); calls progress(done, total) now and then.
RunCheckResult computeRunCheck(const RunCheckInputs& inputs, const std::vector<ModelRow>& models,
                               const std::function<bool()>& stopRequested = {},
                               const std::function<void(int done, int total)>& progress = {});

/// The check in words, part by part (the run log's and the unattended run's in
/// English, the window's in the user's language).
struct RunCheckText {
    QStringList models;  ///< what is written, and what the options do to the catalogue
    QString pictures;    ///< the four picture counts and the models that name none
    QString animations;  ///< empty when no new model has one
    QString room;
    QString time;
};
RunCheckText runCheckText(const RunCheckResult& result, ReportReader reader = ReportReader::RunLog);
/// The same as lines: models, pictures, animations, room, time.
QStringList runCheckLines(const RunCheckResult& result, ReportReader reader = ReportReader::RunLog);
/// The one line of a check whose room is short: what is needed and what is free.
QString roomShortLine(const RunCheckResult& result, ReportReader reader = ReportReader::RunLog);
/// A size as "12.5 MB" ("12,5 MB" in a language with a decimal comma for the user).
QString formatBytes(qint64 bytes, ReportReader reader);
/// A duration as "about 12 minutes", "about 40 seconds", "about 2 hours 5 minutes".
QString formatDuration(qint64 ms, ReportReader reader);

} // namespace brevant
