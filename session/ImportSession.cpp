/*
 * Holds one model store and one ModelSource for each source line, and runs a load and a generation
 * through the source chosen by the import type. The calls go in order: setImportType, beginLoad,
 * load, finishLoad, then selectEverything or selectCategories, then generate. The load leaves
 * behind the currency, the active language and the load-complete flag. The selection adds the
 * category filter, the languages and the price switches. generate combines these with the
 * GenerationInputs that generationInputsFrom builds from a Configuration.
 */
#include "ImportSession.h"

#include "catalogue/Pictures.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "selection/CategoryFilter.h"
#include "selection/CategoryTree.h"

#include <QScopeGuard>

namespace brevant {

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

ImportSession::ImportSession(Feedback& feedback, PlatformUi& ui) : m_feedback(feedback), m_ui(ui) {
    const SourceContext context{m_models, feedback, ui};
    // The sources are stored in the same order as sourceLines(), because chosen() indexes them by
    // import type.
    for (const SourceLine& line : sourceLines()) m_sources.push_back(line.make(context));
    // The language list starts with "-1": no language filter until a CSV load.
    m_models.lcidList() = QStringList{QStringLiteral("-1")};
    // "-1" converts to the LCID -1, so the active language starts as none.
    m_activeLanguageLcid = m_models.lcidList().first().toInt();
}

ImportSession::~ImportSession() = default;

ModelSource* ImportSession::chosen() const {
    // sourceKindOf guards the index, so an unknown type gives null and not an out-of-range access.
    return sourceKindOf(m_importType) ? m_sources[size_t(m_importType)].get() : nullptr;
}

void ImportSession::setImportType(int type) {
    m_importType = type;
    // A new type discards the mark that a load was kept.
    m_loadKept = false;
}

QString ImportSession::checkSettings(const Configuration& c) const {
    const ModelSource* source = chosen();
    return source ? source->checkSettings(c) : QString();
}

void ImportSession::beginLoad() {
    m_models.setLoadComplete(false);
    // Each load numbers its sort order from 1 again.
    m_sortCounter = 1;
}

ImportSession::LoadResult ImportSession::load(const Configuration& c) {
    ModelSource* source = chosen();
    if (!source) return {};
    // Without regional settings set on the session, the system's settings are used.
    const LoadResult result = source->load(c, {m_regional.value_or(RegionalSettings::system()), m_busyHook});
    if (result.currency) m_currencyCode = *result.currency;
    if (result.languageLcid) m_activeLanguageLcid = *result.languageLcid;
    return result;
}

std::vector<CategoryTriple> ImportSession::treeTriples() {
    ModelSource* source = chosen();
    return source ? source->treeTriples() : std::vector<CategoryTriple>{};
}

void ImportSession::finishLoad() {
    if (const SourceLine* line = source(); line && line->keptUntilSourcePage) m_loadKept = true;
    m_models.setLoadComplete(true);
}

void ImportSession::selectCategories(const QStringList& keys) {
    m_categoryKeys = keys;
    // When the same keys already give the active filter text, the tables are left untouched.
    if (m_models.isFiltered() && m_models.categoryFilterText() == buildCategoryFilterText(keys)) return;
    setCategoryFilterOnTables(m_models, keys);
}

bool ImportSession::selectEverything(const QString& treePath, QString* error) {
    // The tree the page would show, every node ticked.
    CategoryTreeBuild built;
    try {
        built = buildCategoryTree(treeTriples(), treePath);
    } catch (const UserError& e) {
        if (error) *error = e.message();
        return false;
    }
    // The category filter is applied before the tree error is tested, so it stays set even when
    // false is returned.
    selectCategories(everyCategoryKey(built));
    if (built.tree.error) {
        if (error) *error = *built.tree.error;
        return false;
    }
    // Created once and reused by later selections.
    if (!m_languages) m_languages = std::make_unique<LanguageSelection>(m_models);
    // Only a source with languages fills the language list; the others filter on none.
    if (const SourceLine* line = source(); line && line->languages) {
        m_languages->fill();
        m_activeLanguageLcid = m_languages->activeLcid();
    }
    // Every selection starts with the default price switches.
    m_prices = PriceSwitches{};
    return true;
}

SourceOffer ImportSession::offer() const {
    const SourceLine* line = source();
    // Without a source line, the offer has no variants.
    return line ? line->offer : SourceOffer{.variants = VariantsOrigin::None};
}

GenerationOutcome ImportSession::generate(GenerationInputs inputs) {
    inputs.source = offer();
    inputs.prices = m_prices;
    inputs.currencyCode = m_currencyCode;
    ModelSource* chosenSource = chosen();
    inputs.photoCatalogue = chosenSource ? chosenSource->runConnection() : nullptr;
    GenerateDatabase run(std::move(inputs), m_models, m_sortCounter, m_feedback, m_ui);
    // m_run points at the local run only while it runs; the scope guard clears it on return or on
    // an exception.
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
