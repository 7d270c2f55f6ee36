#pragma once
// The generation run: checks the options, prepares the catalogue database, writes
// every model the selection lets through (with the pictures and animations of new
// models), then runs the finishing steps and closes the catalogue.
#include "ModelRowWriter.h"
#include "Pictures.h"
#include "Preparation.h"
#include "RunReport.h"
#include "core/AppPaths.h"
#include "sources/SourceOffer.h"

#include <QString>
#include <functional>

namespace brevant {

class CatalogueCategoryIds;
class CatalogueDatabase;
struct CatalogueUnwritable;
class Feedback;
class ModelRow;
class PictureRecordWriter;
class PreviousPictures;
class ModelTable;
class PhotoCatalogueConnection;
struct RunMessage;
class PlatformUi;

/// One worker per core and one more, at most four: the window's thread writes each
/// picture into the catalogue in between, and a core left waiting for it is a picture
/// not prepared. More would only wait, as the run looks only a few models ahead.
int defaultPictureWorkers();

/// Everything the run reads from the window, given explicitly.
struct GenerationInputs {
    // Options page
    QString imagePath;          ///< "Image Path"
    QString animationPath;      ///< "Animation Path"
    int imageQuality = 0;       ///< index of "Image Quality" (see ImageQualityIndex)
    QString maxPixelAreaText;   ///< the maximum pixel area as plain digits, no grouping ("500000")
    QString logoFile;           ///< "Logo Image"
    QString homePage;           ///< "Home Page"
    QString splashScreenHorizontal;
    QString splashScreenVertical;
    DatabaseOptions database;
    bool noImagePlaceholder = false; ///< "No Image Placeholder"

    // Selection page and sources
    PriceSwitches prices;
    SourceOffer source;          ///< what the source offers the run (a CSV file's by default)
    QString variantsFile;        ///< "Variants File" (read when the source offers a variants file)
    QString currencyCode;        ///< the loaders' currency code
    PhotoCatalogueConnection* photoCatalogue = nullptr; ///< the source's connection, if it has one
    bool debug = false;          ///< configuration key Debug: per-model run-log lines

    AppPaths paths;              ///< where the catalogue, the template and no-image.jpg are
    QString noImagePath;         ///< empty: paths.noImagePath()

    /// The version of the picture code the run stands for (a test raises it to stand for
    /// a newer program, whose pictures differ from those of the catalogue it replaces).
    int pictureCodeVersion = kPictureCodeVersion;

    /// Worker threads that prepare pictures ahead of the model being written (0: none,
    /// every picture is prepared at its model's turn).
    int pictureWorkers = defaultPictureWorkers();

    // Window hooks, all optional.
    /// true: hourglass cursor and options page disabled; false: both restored.
    std::function<void(bool running)> setRunning;
    /// The user answered No to the overwrite question: tick "Update Existing Database".
    std::function<void()> tickUpdateExisting;
    /// The model loop starts: switch the model preview off until the next load.
    std::function<void()> previewOff;
    /// A folder was listed to find a file named in another letter case.
    std::function<void(const QString& folder)> folderListed;
    /// Test hook: the work copy is open and prepared, the model loop comes next.
    std::function<void(CatalogueDatabase&)> catalogueOpened;
};

/// What the window does after a run (see finishGenerationRun).
struct GenerationOutcome {
    bool started = false;    ///< the input checks passed and the closing steps ran
    bool cancelled = false;  ///< Cancel in the overwrite question
    bool stopped = false;    ///< the run was stopped before its end (a signal, or Cancel); nothing
                             ///< published, the work copy removed
    bool stoppedByUser = false; ///< stopped by Cancel during the run, not by a signal
    bool failed = false;     ///< the catalogue was not replaced: it could not be written,
                             ///< the run log took no more entries, the new copy could not
                             ///< be put in place, or another run holds the catalogue
    QString errorMessage;    ///< an error that ended the run, to show after the closing steps
    QString refusal;         ///< the input check that refused the run (started false), as shown
    QString catalogueDatabasePath;
    bool startNewDatabase = true; ///< the option after the run (false after No)
    int modelCount = 0;      ///< models visited
    /// What the run did; write it to the run log with writeRunReport once run() returns.
    RunReport report;
};

/// True when the run put its new catalogue in place of the old one (a splash screen
/// that could not follow it aside); false when the old catalogue, if any, stays.
bool catalogueReplaced(const GenerationOutcome& outcome);

/// The run. Construct, call run() once.
class GenerateDatabase {
public:
    /// sortCounter is the window's counter of generated sort keys; the run advances it.
    GenerateDatabase(GenerationInputs inputs, ModelTable& table, int& sortCounter, Feedback& feedback,
                     PlatformUi& ui);

    /// Runs the input checks (a failing one shows its message and returns with
    /// started false), the preparation, the model loop, the finishing steps and the
    /// closing steps. Errors that end the run come back in errorMessage. A fatal
    /// statement ends the program inside Feedback::writeLog; if that returns by
    /// throwing (test doubles), the catalogue is closed first and the exception goes on.
    GenerationOutcome run();

    /// The input checks alone: the message of the first that fails, or empty.
    /// maxPixelArea receives the run's maximum pixel area when all pass.
    static QString checkInputs(const GenerationInputs& inputs, int* maxPixelArea);

    /// The user's Cancel: the run stops at its next model or step the way a stop
    /// request stops it. Does nothing unless the run is active.
    void cancel();
    /// True while run() is between its input checks and the end of its closing steps.
    bool isActive() const { return m_active; }

private:
    struct Loop;
    /// Throws RunStopped once a stop or this run's Cancel was requested.
    void checkStop() const;
    /// The work between the input checks and the closing steps: the preparation (with
    /// the overwrite question), the model loop and the finishing steps.
    void writeCatalogue(CatalogueDatabase& db, GenerationOutcome& outcome);
    void writeModels(CatalogueDatabase& db, const CatalogueCategoryIds* categoryIds);
    /// Opens what the catalogue being replaced holds, and starts the record of the new
    /// one, which follows the catalogue into place.
    PictureRecordWriter& startPictureRecord(CatalogueDatabase& db, PreviousPictures& previous);
    void finishingSteps(CatalogueDatabase& db);
    /// The error being handled ended the run: the outcome's message, and the run log's.
    void recordFailure(GenerationOutcome& outcome);
    /// The run failed with message, which is shown and not logged.
    void fail(GenerationOutcome& outcome, const QString& message);
    /// The run failed with message, which is shown and logged (in English).
    void fail(GenerationOutcome& outcome, const RunMessage& message);
    RunMessage unwritableMessage(const CatalogueUnwritable& e) const;
    /// Publishes what a run that got to its end wrote, else removes it, says what could
    /// not be put in place, and ends the run's report, log and status line.
    void closingSteps(CatalogueDatabase& db, GenerationOutcome& outcome, qint64 elapsedMs);
    void closeCatalogue(CatalogueDatabase& db, GenerationOutcome& outcome);
    void reportPublishing(const CatalogueDatabase& db, GenerationOutcome& outcome) const;
    void endRun(GenerationOutcome& outcome, qint64 elapsedMs);
    QString folderText() const;

    GenerationInputs m_in;
    ModelTable& m_table;
    int& m_sortCounter;
    Feedback& m_feedback;
    PlatformUi& m_ui;
    int m_maxPixelArea = 0;
    RunReport* m_report = nullptr; ///< the outcome's report while run() runs
    bool m_active = false;
    bool m_cancelRequested = false;
};

/// The window's part after run(): unless the run stopped at its checks, was
/// cancelled or was stopped (a signal, or Cancel), move to the last page
/// (moveToNextPage) and show the catalogue in the file manager; then show the error,
/// if any, in an error box. A stopped run shows nothing: the program is ending, or the
/// user asked for the stop and the status line says how it ended.
void finishGenerationRun(const GenerationOutcome& outcome, PlatformUi& ui, const std::function<void()>& moveToNextPage);

/// Asks a running generation run to stop before its next model or step: nothing is
/// published and the work copy is removed. Async-signal-safe; the request stays.
void requestGenerationStop();
bool generationStopRequested();
/// Makes SIGTERM, SIGINT and SIGHUP (the end of a session) call requestGenerationStop
/// and then write one byte to wakeFd (when not -1), so that an event loop learns of it.
void installStopSignals(int wakeFd);

} // namespace brevant
