/*
 * Keeps the state between loading a source and generating a catalogue: the model table, the
 * photo-catalogue database and its loader, the import type, the currency, the active language and
 * the price switches. A load goes through beginLoad, load, treeTriples and finishLoad. A category
 * selection comes next, and generate comes last. load picks the database loader or the CSV loader
 * by import type. generate hands the gathered state and the sort counter to a GenerateDatabase run
 * and keeps the outcome.
 */
#include "ImportSession.h"

#include "catalogue/Pictures.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "selection/CategoryFilter.h"
#include "selection/CategoryTree.h"

namespace brevant {

// Copies the configuration field by field into run inputs. A quality outside 0 to 4 becomes -1,
// for example 7 gives -1.
GenerationInputs generationInputsFrom(const Configuration& c, const AppPaths& paths) {
    GenerationInputs in;
    in.imagePath = c.imagePath;
    in.animationPath = c.animationPath;
    // The quality box holds one of its five items or none.
    in.imageQuality = c.imageQuality >= 0 && c.imageQuality <= 4 ? c.imageQuality : -1;
    // The area only counts for the qualities that resize, and those set it.
    in.maxPixelAreaText = QString::number(imageQualityChanged(in.imageQuality).maxPixelArea.value_or(0));
    in.logoFile = c.logo;
    in.homePage = c.logoLink;
    in.splashScreenHorizontal = c.splashScreenHorizontal;
    in.splashScreenVertical = c.splashScreenVertical;
    // Only the StartNew choice sets startNewDatabase; every other database choice leaves it false.
    in.database.startNewDatabase = c.databaseChoice() == Configuration::DatabaseChoice::StartNew;
    in.database.deletePreviousData = c.deletePreviousData;
    in.database.finalVacuum = c.finalVacuum;
    in.noImagePlaceholder = c.noImagePlaceholder;
    in.variantsFile = c.pathVariants;
    in.debug = c.debug;
    in.paths = paths;
    in.noImagePath = paths.noImagePath();
    return in;
}

ImportSession::ImportSession(Feedback& feedback, PlatformUi& ui)
    : m_feedback(feedback), m_ui(ui), m_csvLoader(m_models, feedback, ui), m_photoLoader(m_photoDb) {
    // The language list starts with "-1": no language filter until a CSV load.
    m_models.lcidList() = QStringList{QStringLiteral("-1")};
    // "-1" parses to -1, the no-filter language, until a CSV load sets another one.
    m_activeLanguageLcid = m_models.lcidList().first().toInt();
}

void ImportSession::setImportType(int type) {
    m_importType = type;
    // A new import type clears the flag that finishLoad sets after a database load.
    m_databaseLoaded = false;
}

void ImportSession::beginLoad() {
    m_models.setLoadComplete(false);
    m_sortCounter = 1;
}

void ImportSession::setBusyHook(std::function<void(bool busy)> hook) {
    // One copy of the hook stays here for the CSV path, and the other moves into the photo loader.
    m_busyHook = hook;
    m_photoLoader.setBusyHook(std::move(hook));
}

ImportSession::LoadResult ImportSession::load(const Configuration& c) {
    LoadResult result;
    if (m_importType == kPhotoCatalogueDatabase) {
        PhotoCatalogueLoadSettings settings;
        settings.login = {c.database, c.databaseUserName, c.databasePassword};
        settings.databaseQueryDove = c.databaseQueryDove;
        settings.creationDateFrom = c.creationDateFrom;
        settings.creationDateTo = c.creationDateTo;
        result.reachedTable = m_photoLoader.loadModelsFromDatabase(settings, m_models, m_feedback, m_ui);
        // For a database, reaching the table and completing are the same thing. The currency is
        // taken only from a completed load.
        result.complete = result.reachedTable;
        if (result.complete) m_currencyCode = m_photoLoader.currency();
    } else if (m_importType == kTvlCsvExport || m_importType == kCustomCsv) {
        CsvLoadOptions options;
        options.utf8Encoding = c.utf8Encoding;
        options.trimFields = c.trimFields;
        options.debug = c.debug;
        options.regional = m_regional.value_or(RegionalSettings::system());
        if (m_busyHook) m_busyHook(true);
        // The guard calls hook(false) when the scope ends, so the wait cursor is restored even
        // when the CSV load throws. It refers to m_busyHook and does not hold a copy.
        struct NotBusy {
            const std::function<void(bool)>& hook;
            ~NotBusy() {
                if (hook) hook(false);
            }
        } notBusy{m_busyHook};
        const CsvLoadResult loaded =
            m_csvLoader.load(m_importType == kTvlCsvExport ? c.pathExportTVL3 : c.pathExportCSV, options);
        // A file load always counts as having reached the table, even when it stopped partway. Its
        // currency is taken either way, but the active language only after a completed load.
        result.reachedTable = true;
        result.complete = loaded.completed;
        if (loaded.currency) m_currencyCode = *loaded.currency;
        if (loaded.completed) m_activeLanguageLcid = loaded.activeLanguageLcid;
    }
    return result;
}

std::vector<CategoryTriple> ImportSession::treeTriples() {
    return m_importType == kPhotoCatalogueDatabase ? m_photoLoader.familyTriples() : m_models.triples().sortedByDescription();
}

void ImportSession::finishLoad() {
    if (m_importType == kPhotoCatalogueDatabase) m_databaseLoaded = true;
    m_models.setLoadComplete(true);
}

void ImportSession::selectCategories(const QStringList& keys) {
    m_categoryKeys = keys;
    // The keys are stored every time. Filtering the tables again is skipped when they are already
    // filtered with the same text.
    if (m_models.isFiltered() && m_models.categoryFilterText() == buildCategoryFilterText(keys)) return;
    setCategoryFilterOnTables(m_models, keys);
}

bool ImportSession::selectEverything(const QString& treePath, QString* error) {
    // The tree the page would show: the database's families in its order, or the CSV
    // load's triples sorted by their descriptions.
    const CategoryTreeLines built = buildCategoryTreeLines(treeTriples());
    // The tree file is written before anything is selected, so a failed write returns with the
    // selection unchanged.
    try {
        writeCategoryTreeFile(treePath, built.lines);
    } catch (const UserError& e) {
        if (error) *error = e.message();
        return false;
    }
    const IndentedTree parsed = parseIndentedLines(built.lines);
    QStringList keys;
    // Each parsed node's key comes from the built ids, its index and its depth. The selection is
    // applied even when parsing reported an error, and false is returned afterwards.
    for (int i = 0; i < int(parsed.nodes.size()); ++i) keys << nodeCategoryKey(built.ids, i, parsed.nodes[size_t(i)].depth);
    selectCategories(keys);
    if (parsed.error) {
        if (error) *error = *parsed.error;
        return false;
    }
    // The language selection is created once, on first use, and kept for later calls.
    if (!m_languages) m_languages = std::make_unique<LanguageSelection>(m_models);
    // Only a CSV load fills the language list; a database load filters on no language.
    if (m_importType != kPhotoCatalogueDatabase) {
        m_languages->fill();
        m_activeLanguageLcid = m_languages->activeLcid();
    }
    // Selecting everything puts the price switches back to their defaults.
    m_prices = PriceSwitches{};
    return true;
}

GenerationOutcome ImportSession::generate(GenerationInputs inputs) {
    inputs.importType = m_importType;
    inputs.prices = m_prices;
    inputs.currencyCode = m_currencyCode;
    // The photo database is passed only for database imports; CSV runs get nullptr.
    inputs.photoCatalogue = m_importType == kPhotoCatalogueDatabase ? &m_photoDb : nullptr;
    GenerateDatabase run(std::move(inputs), m_models, m_sortCounter, m_feedback, m_ui);
    GenerationOutcome outcome = run.run();
    // The account of the run closes its lines in the log; a run refused by its input
    // checks or by the overwrite question did nothing to account for.
    if (outcome.started && !outcome.cancelled) writeRunReport(outcome.report, m_feedback);
    m_lastOutcome = outcome;
    return outcome;
}

} // namespace brevant
