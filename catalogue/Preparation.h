#pragma once
// Getting the catalogue database ready for a generation run: output folder, new or
// existing file (with the overwrite question), the connection, "Delete Previous Data"
// and the statements that bring an older catalogue up to the current columns and
// indexes.
#include <QStringList>
#include <functional>

namespace brevant {

class CatalogueDatabase;
class Feedback;
class PlatformUi;
struct AppPaths;

/// The database options of the options page.
struct DatabaseOptions {
    bool startNewDatabase = true;    ///< "Start New Database"; false means "Update Existing Database"
    bool deletePreviousData = false; ///< "Delete Previous Data"
    bool finalVacuum = false;        ///< "Final Vacuum"
};

/// The nineteen ALTER TABLE statements that add the newer model columns (each quiet).
const QStringList& upgradeStatements();
/// The eighteen CREATE INDEX IF NOT EXISTS statements on ANT_ART_PAD_FIG (each quiet).
const QStringList& indexStatements();

enum class PreparationResult { Ready, Cancelled };

/// Runs the preparation on db, which it opens on paths.catalogueDatabasePath().
/// With "Start New Database" and an existing catalogue the user is asked "Overwrite
/// existing database?", with a line under it that explains the answers and Cancel as
/// the default: Yes starts from the empty template, No keeps the file and
/// switches options.startNewDatabase off (and calls onUpdateExistingTicked so the
/// window can tick "Update Existing Database"), Cancel returns Cancelled before any
/// file or statement is touched. Throws CatalogueBusy, before asking anything, when
/// another run holds the catalogue; SqlError when the catalogue cannot be opened;
/// a failing "Delete Previous Data" ends the program through the feedback.
PreparationResult prepareCatalogueDatabase(CatalogueDatabase& db, const AppPaths& paths, DatabaseOptions& options,
                                           Feedback& feedback, PlatformUi& ui,
                                           const std::function<void()>& onUpdateExistingTicked = {});

} // namespace brevant
