#include "ImportSession.h"

#include "core/Feedback.h"
#include "core/PlatformUi.h"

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

GenerationOutcome ImportSession::generate(GenerationInputs inputs) {
    inputs.importType = m_importType;
    inputs.currencyCode = m_currencyCode;
    inputs.photoCatalogue = m_importType == kPhotoCatalogueDatabase ? &m_photoDb : nullptr;
    GenerateDatabase run(std::move(inputs), m_models, m_sortCounter, m_feedback, m_ui);
    GenerationOutcome outcome = run.run();
    // The account of the run closes its lines in the log; a run refused by its input
    // checks or by the overwrite question did nothing to account for.
    if (outcome.started && !outcome.cancelled) writeRunReport(outcome.report, m_feedback);
    return outcome;
}

} // namespace brevant
