/*
 * Readies the catalogue database for a generation run. Two function-local static lists hold the
 * statements that bring an older catalogue up to date: ALTER TABLE additions to ANT_ART_PAD_FIG
 * and CREATE INDEX statements. prepareCatalogueDatabase makes the output folder and locks the
 * catalogue. It then chooses whether the run starts from the template or from the file as it is,
 * asking first when a new database would replace an existing one. Finally it opens the staged
 * database, optionally empties the model table and runs both lists. The lock comes first and the
 * question comes before the open, so a refused or cancelled run opens nothing.
 */
#include "Preparation.h"

#include "CatalogueDatabase.h"
#include "core/AppPaths.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brevant {

// Built once on first call and returned by reference. The ADD statements carry no existence check,
// so on a catalogue that already has the columns each one fails, which is why the caller runs them
// quietly. The defaults fill the new columns of existing rows: for example, COSTO gets 0 and the
// currency columns get 'EUR'.
const QStringList& upgradeStatements() {
    static const QStringList statements = {
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD COSTO NUMERIC(9,2) DEFAULT 0"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD COEFF_DI_CALO_1 NUMERIC(9,2) DEFAULT 0"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD COEFF_DI_CALO_2 NUMERIC(9,2) DEFAULT 0"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD COEFF_DI_CALO_3 NUMERIC(9,2) DEFAULT 0"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD COEFF_DI_CALO_C NUMERIC(9,2) DEFAULT 0"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD UNITA_CALCOLO_MANIF_1 VARCHAR(2) DEFAULT 'P'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD UNITA_CALCOLO_MANIF_2 VARCHAR(2) DEFAULT 'P'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD UNITA_CALCOLO_MANIF_3 VARCHAR(2) DEFAULT 'P'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD UNITA_CALCOLO_MANIF_C VARCHAR(2) DEFAULT 'P'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ID_ANB_MONETE_1 VARCHAR(6) DEFAULT 'EUR'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ID_ANB_MONETE_2 VARCHAR(6) DEFAULT 'EUR'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ID_ANB_MONETE_3 VARCHAR(6) DEFAULT 'EUR'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ID_ANB_MONETE_C VARCHAR(6) DEFAULT 'EUR'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD SIMBOLO_1 VARCHAR(6) DEFAULT '€'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD SIMBOLO_2 VARCHAR(6) DEFAULT '€'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD SIMBOLO_3 VARCHAR(6) DEFAULT '€'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD SIMBOLO_C VARCHAR(6) DEFAULT '€'"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ITEMSORT VARCHAR(16)"),
        QStringLiteral("ALTER TABLE ANT_ART_PAD_FIG ADD ANIMATION_BLOB BLOB"),
    };
    return statements;
}

// Unlike the column list, these carry IF NOT EXISTS, so an index that is already present is left
// as it is instead of raising an error.
const QStringList& indexStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_2 ON ANT_ART_PAD_FIG (ID_ANB_ART_FAMIGL ASC, ID_ANB_ART_GRUPPI ASC, ID_ANB_ART_SOT_GRU ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_3 ON ANT_ART_PAD_FIG (ID_ANB_ART_METALLI ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_4 ON ANT_ART_PAD_FIG (CODICE_BARRE ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_5 ON ANT_ART_PAD_FIG (ID_ANB_ART_METALLI ASC, ARTICOLO ASC, TITOLO ASC, ID_ANB_ART_COLORI ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_6 ON ANT_ART_PAD_FIG (DESCRIZIONE_METALLO ASC, DESCRIZIONE_ARTICOLO ASC, DESCRIZIONE_FAMIGLIA ASC, DESCRIZIONE_GRUPPO ASC, DESCRIZIONE_SOTTOGRUPPO ASC, DESCRIZIONE_ATTRIBUTO1 ASC,DESCRIZIONE_ATTRIBUTO2 ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_7 ON ANT_ART_PAD_FIG (ARTICOLO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_8 ON ANT_ART_PAD_FIG (ARTICOLO ASC,DESCRIZIONE_METALLO ASC, TITOLO ASC, ID_ANB_ART_COLORI ASC, CODICE_BARRE ASC )"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_9 ON ANT_ART_PAD_FIG (ARTICOLO ASC,DESCRIZIONE_METALLO ASC,DESCRIZIONE_ARTICOLO ASC, DESCRIZIONE_FAMIGLIA ASC, DESCRIZIONE_GRUPPO ASC,DESCRIZIONE_SOTTOGRUPPO ASC,DESCRIZIONE_ATTRIBUTO1 ASC, DESCRIZIONE_ATTRIBUTO2 ASC, TITOLO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_10 ON ANT_ART_PAD_FIG (ARTICOLO ASC,DESCRIZIONE_METALLO ASC, TITOLO ASC, ID_ANB_ART_COLORI ASC )"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_11 ON ANT_ART_PAD_FIG (DESCRIZIONE_METALLO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_12 ON ANT_ART_PAD_FIG (DESCRIZIONE_ARTICOLO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_13 ON ANT_ART_PAD_FIG (DESCRIZIONE_FAMIGLIA ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_14 ON ANT_ART_PAD_FIG (DESCRIZIONE_GRUPPO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_15 ON ANT_ART_PAD_FIG (DESCRIZIONE_SOTTOGRUPPO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_16 ON ANT_ART_PAD_FIG (DESCRIZIONE_ATTRIBUTO1 ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_17 ON ANT_ART_PAD_FIG (DESCRIZIONE_ATTRIBUTO2 ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_18 ON ANT_ART_PAD_FIG (TITOLO ASC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ANT_ART_PAD_FIG_73 ON ANT_ART_PAD_FIG (ARTICOLO ASC, ID_ANB_ART_METALLI ASC, TITOLO ASC, ID_ANB_ART_COLORI ASC)"),
    };
    return statements;
}

PreparationResult prepareCatalogueDatabase(CatalogueDatabase& db, const AppPaths& paths, DatabaseOptions& options,
                                           Feedback& feedback, PlatformUi& ui,
                                           const std::function<void()>& onUpdateExistingTicked) {
    // One path serves the lock, the existence test and the open, so all three concern the same
    // file.
    const QString catalogue = paths.catalogueDatabasePath();
    // Creates every missing parent of the output folder; an existing folder is left alone, and the
    // result is not checked.
    QDir().mkpath(paths.outputFolder());
    // One run per catalogue: a second one is refused before it asks or touches anything.
    db.lockForRun(catalogue);

    // Which file the run starts from: the empty template, or the catalogue as it is.
    QString seed;
    // With Update Existing Database, seed stays empty and the catalogue is opened as it stands.
    if (options.startNewDatabase) {
        // Only an existing file raises the question; without one, the template is used with no
        // prompt.
        if (QFileInfo::exists(catalogue)) {
            // No keeps more than its word says (the option stays switched for later runs),
            // so the box says what each answer does, and Enter alone writes nothing.
            const QString explanation = QCoreApplication::translate(
                "brevant::GenerationRun",
                "Yes: a new catalogue replaces it. No: the existing catalogue is updated, and stays the choice for "
                "later runs. Cancel: nothing is written.");
            switch (ui.questionYesNoCancel(QCoreApplication::translate("brevant::GenerationRun", "Overwrite existing database?"),
                                           explanation, PlatformUi::Answer::Cancel)) {
            case PlatformUi::Answer::Yes:
                seed = paths.templateDatabasePath();
                break;
            case PlatformUi::Answer::No:
                // options belongs to the caller, so update mode outlives this call. The callback
                // is optional and is called only when set, which lets the window mirror the
                // switch.
                options.startNewDatabase = false;
                if (onUpdateExistingTicked) onUpdateExistingTicked();
                break;
            // Cancel, and any other answer, ends here before the database is opened.
            default:
                return PreparationResult::Cancelled;
            }
        } else {
            seed = paths.templateDatabasePath();
        }
    }

    // Opened only once the starting file is settled: the template path for a new catalogue, or
    // empty to keep the existing one.
    db.openStaged(catalogue, seed);

    // Runs in both modes and before the upgrade statements. It runs as Fatal, unlike the quiet
    // statements below, so a failed delete is not passed over.
    if (options.deletePreviousData) {
        feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Deleting SQLite models"));
        db.executeSQL(QStringLiteral("DELETE FROM ANT_ART_PAD_FIG"), SqlMode::Fatal);
    }
    // An older catalogue gains the newer columns and indexes; where they exist
    // already the statements fail, which is expected and not reported.
    for (const QString& sql : upgradeStatements()) db.executeSQL(sql, SqlMode::Quiet);
    for (const QString& sql : indexStatements()) db.executeSQL(sql, SqlMode::Quiet);
    // Ready is returned whatever the quiet statements did.
    return PreparationResult::Ready;
}

} // namespace brevant
