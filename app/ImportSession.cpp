#include "ImportSession.h"

#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "selection/CategoryFilter.h"
#include "selection/CategoryTree.h"

#include <QScopeGuard>

namespace brevant {

ImportSession::ImportSession(Feedback& feedback, PlatformUi& ui)
    : m_feedback(feedback), m_ui(ui), m_csvLoader(m_models, feedback, ui), m_photoLoader(m_photoDb) {
    // The language list starts with "-1": no language filter until a CSV load.
    m_models.lcidList() = QStringList{QStringLiteral("-1")};
    m_activeLanguageLcid = m_models.lcidList().first().toInt();
}

void ImportSession::setImportType(int type) {
    m_importType = type;
    m_databaseLoaded = false;
}

void ImportSession::beginLoad() {
    m_models.setLoadComplete(false);
    m_sortCounter = 1;
}

bool ImportSession::loadFromDatabase(const PhotoCatalogueLoadSettings& settings) {
    if (!m_photoLoader.loadModelsFromDatabase(settings, m_models, m_feedback, m_ui)) return false;
    m_currencyCode = m_photoLoader.currency();
    return true;
}

bool ImportSession::loadFromCsv(const QString& fileName, const CsvLoadOptions& options) {
    const CsvLoadResult result = m_csvLoader.load(fileName, options);
    if (result.currency) m_currencyCode = *result.currency;
    if (!result.completed) return false;
    m_activeLanguageLcid = result.activeLanguageLcid;
    return true;
}

void ImportSession::finishLoad() {
    if (m_importType == kPhotoCatalogueDatabase) m_databaseLoaded = true;
    m_models.setLoadComplete(true);
}

void ImportSession::selectCategories(const QStringList& keys) {
    m_categoryKeys = keys;
    if (m_models.isFiltered() && m_models.categoryFilterText() == buildCategoryFilterText(keys)) return;
    setCategoryFilterOnTables(m_models, keys);
}

bool ImportSession::selectEverything(const QString& treePath, QString* error) {
    // The tree the page would show: the database's families in its order, or the CSV
    // load's triples sorted by their descriptions.
    const CategoryTreeLines built = buildCategoryTreeLines(
        m_importType == kPhotoCatalogueDatabase ? familyTriples() : m_models.triples().sortedByDescription());
    try {
        writeCategoryTreeFile(treePath, built.lines);
    } catch (const UserError& e) {
        if (error) *error = e.message();
        return false;
    }
    const IndentedTree parsed = parseIndentedLines(built.lines);
    QStringList keys;
    for (int i = 0; i < int(parsed.nodes.size()); ++i) keys << nodeCategoryKey(built.ids, i, parsed.nodes[size_t(i)].depth);
    selectCategories(keys);
    if (parsed.error) {
        if (error) *error = *parsed.error;
        return false;
    }
    if (!m_languages) m_languages = std::make_unique<LanguageSelection>(m_models);
    // Only a CSV load fills the language list; a database load filters on no language.
    if (m_importType != kPhotoCatalogueDatabase) {
        m_languages->fill();
        m_activeLanguageLcid = m_languages->activeLcid();
    }
    m_prices = PriceSwitches{};
    return true;
}

GenerationOutcome ImportSession::generate(GenerationInputs inputs) {
    inputs.importType = m_importType;
    inputs.prices = m_prices;
    inputs.currencyCode = m_currencyCode;
    inputs.photoCatalogue = m_importType == kPhotoCatalogueDatabase ? &m_photoDb : nullptr;
    GenerateDatabase run(std::move(inputs), m_models, m_sortCounter, m_feedback, m_ui);
    m_run = &run;
    const auto endRun = qScopeGuard([this] { m_run = nullptr; });
    GenerationOutcome outcome = run.run();
    // The account of the run closes its lines in the log; a run refused by its input
    // checks or by the overwrite question did nothing to account for.
    if (outcome.started && !outcome.cancelled) writeRunReport(outcome.report, m_feedback);
    m_lastOutcome = outcome;
    return outcome;
}

} // namespace brevant
